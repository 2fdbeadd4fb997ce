#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
set -euo pipefail
pkgs=(
  build-essential cmake pkg-config git
  libsdl2-dev libpng-dev libdeflate-dev zlib1g-dev libvorbis-dev libogg-dev libmpg123-dev
  libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-ipafont-gothic libmp3lame-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth imagemagick
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
