#!/usr/bin/env bash
# Fails when a source file includes a header of a floor above its own. The floors, from the ground up:
#   kit -> archive -> services -> player units fx stage story (peers) -> shell -> tools
# Usage: floors_check.sh SOURCE_ROOT
set -u
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
floor_of() {
    case "$1" in
        kit) echo 0 ;;
        archive) echo 1 ;;
        services) echo 2 ;;
        player|units|fx|stage|story) echo 3 ;;
        shell) echo 4 ;;
        tools) echo 5 ;;
        *) echo -1 ;;
    esac
}
bad=0
cd "$root" || exit 2
for folder in kit archive services player units fx stage story shell tools; do
    own=$(floor_of "$folder")
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}; rest=${rest#*:}
        target=$(printf '%s\n' "$rest" | sed -E 's/.*#include "([^/"]+)\/.*/\1/')
        theirs=$(floor_of "$target")
        if [ "$theirs" -gt "$own" ]; then
            echo "$file includes $target/ from a floor above its own: $rest"
            bad=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include "[^/"]+/' --include='*.cpp' --include='*.h' "$folder")
done
if [ "$bad" -ne 0 ]; then
    echo "floors: a file reaches up; ask through a request or a call the shared floor declares"
    exit 1
fi
echo "floors: every include points at its own floor or one beneath it"
