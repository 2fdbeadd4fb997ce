#!/usr/bin/env bash
# Fails when the list in docs/ARCHITECTURE.md of the files that include another folder's local or internal
# header (`*_local.h`, `*_internal.h`) is not the list the sources give; the game's own folders are read too,
# and the list names none of them. A file under tests/<folder>/ belongs to <folder>.
# Usage: local_headers_check.sh SOURCE_ROOT
set -u
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 2
doc=docs/ARCHITECTURE.md

actual=$(grep -rnoE '^[[:space:]]*#[[:space:]]*include "[^"]+_(local|internal)\.h"' \
        --include='*.cpp' --include='*.h' kit archive services player units fx stage story shell tools tests bench |
    awk -F: '{
        file = $1
        header = $0; sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
        split(file, part, "/")
        own = part[1] == "tests" ? part[2] : part[1]
        split(header, target, "/")
        if (target[1] != own) print header " " file
    }' | sort -u)

# The list: "- HEADER: FILE, FILE." bullets (continued on indented lines) after the sentence that opens it,
# up to the first blank line.
listed=$(awk '
    /include another folder.s local or internal header/ { inside = 1; next }
    inside && /^[[:space:]]*$/ { if (seen) exit; next }
    inside && /^- / { seen = 1; if (item != "") print item; item = substr($0, 3); next }
    inside && /^  / { sub(/^ +/, " "); item = item $0; next }
    END { if (item != "") print item }' "$doc" |
    awk '{
        header = $1; sub(/:$/, "", header)
        $1 = ""
        n = split($0, files, ",")
        for (i = 1; i <= n; ++i) {
            f = files[i]; gsub(/[ .]+$/, "", f); gsub(/^ +/, "", f)
            # a note in parentheses after a file, such as "(below)", is not a file
            sub(/ *\(.*$/, "", f)
            if (f != "") print header " " f
        }
    }' | sort -u)

if [ "$actual" = "$listed" ]; then
    echo "local headers: $doc names every file that includes another folder's local or internal header"
    exit 0
fi
echo "local headers: $doc's list differs from the sources ('<' the sources, '>' the document):"
diff <(printf '%s\n' "$actual") <(printf '%s\n' "$listed") | grep '^[<>]'
echo "name the file under its header in $doc (or include the folder's public header instead)"
exit 1
