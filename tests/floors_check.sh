#!/usr/bin/env bash
# Fails when a source file includes a header of a floor above its own. The floors, from the ground up:
#   kit -> archive -> services -> player units fx stage story (peers) -> shell -> tools
# Usage: floors_check.sh SOURCE_ROOT
set -u
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 2
grep -rnE '^[[:space:]]*#[[:space:]]*include "[^/"]+/' --include='*.cpp' --include='*.h' \
    kit archive services player units fx stage story shell tools |
awk '
    function floor_of(f) {
        if (f == "kit") return 0
        if (f == "archive") return 1
        if (f == "services") return 2
        if (f == "player" || f == "units" || f == "fx" || f == "stage" || f == "story") return 3
        if (f == "shell") return 4
        if (f == "tools") return 5
        return -1
    }
    {
        file = $0; sub(/:.*/, "", file)
        own = file; sub(/\/.*/, "", own)
        line = $0; sub(/^[^:]*:[^:]*:/, "", line)
        target = line; sub(/^[^"]*"/, "", target); sub(/\/.*/, "", target)
        if (floor_of(target) > floor_of(own)) {
            print file " includes " target "/ from a floor above its own: " line
            bad = 1
        }
    }
    END {
        if (bad) {
            print "floors: a file reaches up; ask through a request or a call the shared floor declares"
            exit 1
        }
        print "floors: every include points at its own floor or one beneath it"
    }'
