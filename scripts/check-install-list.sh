#!/usr/bin/env bash
# Fails when a library the build looks for is not installed by a package that install-deps.sh names, so a
# fresh machine never stops at CMake. Reads every CMakeLists.txt for pkg_check_modules modules,
# find_library / find_path results and find_package config files, and asks dpkg who owns each one found.
# Usage: scripts/check-install-list.sh SOURCE_DIR BUILD_DIR   (BUILD_DIR: a configured tree, for its cache)
set -uo pipefail
root="${1:?source folder}"
build="${2:?configured build folder}"
cache="$build/CMakeCache.txt"
[ -f "$cache" ] || { echo "no CMakeCache.txt in $build"; exit 2; }
command -v dpkg-query >/dev/null || { echo "dpkg-query missing: this check runs on Debian"; exit 2; }

# The script's list: the words between "pkgs=(" and ")".
mapfile -t listed < <(sed -n '/^pkgs=(/,/^)/p' "$root/scripts/install-deps.sh" | sed 's/pkgs=(//; s/)//; s/#.*//' |
                      tr -s ' \t' '\n' | sed '/^$/d')
[ ${#listed[@]} -gt 0 ] || { echo "no package list found in scripts/install-deps.sh"; exit 2; }

failures=0
checked=0

is_listed() {
  local p
  for p in "${listed[@]}"; do [ "$p" = "$1" ] && return 0; done
  return 1
}

# Each library found is noted here and its owners asked for all at once (dpkg is slow to start).
whats=()
files=()
note() {
  checked=$((checked + 1))
  if [ -z "$2" ] || [ ! -e "$2" ]; then
    echo "MISSING  $1: not installed on this machine (nothing found)"
    failures=$((failures + 1))
    return
  fi
  whats+=("$1")
  files+=("$2")
}

# The CMake files with comments removed and each command on one line.
mapfile -t cmake_files < <(find "$root" \( -name "build*" -o -name ".git" \) -prune -o -name CMakeLists.txt -print | sort)
commands=$(for f in "${cmake_files[@]}"; do sed 's/#.*//' "$f"; done | tr '\n' ' ' |
           grep -oE '(pkg_check_modules|find_library|find_path|find_package)[[:space:]]*\([^)]*\)')

keywords=" REQUIRED QUIET IMPORTED_TARGET GLOBAL NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NAMES PATHS HINTS
           PATH_SUFFIXES NO_DEFAULT_PATH CONFIG MODULE COMPONENTS OPTIONAL_COMPONENTS NAMES_PER_DIR "

while IFS= read -r cmd; do
  [ -n "$cmd" ] || continue
  name="${cmd%%(*}"; name="${name//[[:space:]]/}"
  args="${cmd#*(}"; args="${args%)}"
  read -r -a words <<<"$args"
  case "$name" in
    pkg_check_modules)
      for w in "${words[@]:1}"; do
        [[ "$keywords" == *" $w "* ]] && continue
        module="${w%%[<>=]*}"
        dir=$(pkg-config --variable=pcfiledir "$module" 2>/dev/null)
        note "pkg-config module $module" "${dir:+$dir/$module.pc}"
      done
      ;;
    find_library|find_path)
      var="${words[0]}"
      value=$(sed -n "s/^$var:[A-Z]*=//p" "$cache" | head -1)
      [[ "$value" == *-NOTFOUND ]] && value=""
      if [ "$name" = find_path ] && [ -n "$value" ]; then
        # the cache holds the folder; the header named after it is what must be installed
        header=""
        for w in "${words[@]:1}"; do [[ "$keywords" == *" $w "* ]] || { header="$w"; break; }; done
        value="$value/$header"
      fi
      note "$name $var" "$value"
      ;;
    find_package)
      pkg="${words[0]}"
      # Packages CMake finds by itself (PkgConfig, Threads) have no config file of their own.
      dir=$(sed -n "s/^${pkg}_DIR:PATH=//p" "$cache" | head -1)
      if [ -n "$dir" ] && [[ "$dir" != *-NOTFOUND ]]; then
        config=$(ls "$dir"/"${pkg}"Config.cmake "$dir"/"$(echo "$pkg" | tr 'A-Z' 'a-z')"-config.cmake 2>/dev/null | head -1)
        note "find_package $pkg" "$config"
      fi
      ;;
  esac
done <<<"$commands"

# "pkg1, pkg2:arch: /path" lines; merged /usr may list the other spelling of a path.
declare -A owners_of=()
if [ ${#files[@]} -gt 0 ]; then
  queries=("${files[@]}")
  for f in "${files[@]}"; do
    if [[ "$f" == /usr/* ]]; then queries+=("${f#/usr}"); else queries+=("/usr$f"); fi
  done
  while IFS= read -r line; do
    path="${line#*: }"
    pkgs_of=$(echo "${line%%: *}" | tr ',' '\n' | sed 's/^ *//; s/:.*//' | tr '\n' ' ')
    owners_of["$path"]+="$pkgs_of"
    if [[ "$path" == /usr/* ]]; then owners_of["${path#/usr}"]+="$pkgs_of"; else owners_of["/usr$path"]+="$pkgs_of"; fi
  done < <(dpkg-query -S "${queries[@]}" 2>/dev/null)
fi
for i in "${!files[@]}"; do
  found=0
  for owner in ${owners_of["${files[$i]}"]:-}; do
    if is_listed "$owner"; then found=1; break; fi
  done
  if [ "$found" -eq 0 ]; then
    echo "UNLISTED ${whats[$i]}: ${files[$i]} comes from '${owners_of["${files[$i]}"]:-no package}', which scripts/install-deps.sh does not install"
    failures=$((failures + 1))
  fi
done

if [ "$checked" -eq 0 ]; then
  echo "found no library look-ups in the CMake files"
  exit 2
fi
if [ "$failures" -gt 0 ]; then
  echo "$failures of $checked libraries the build looks for are not installed by scripts/install-deps.sh"
  exit 1
fi
echo "all $checked libraries the build looks for come from packages scripts/install-deps.sh installs"
