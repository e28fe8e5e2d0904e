#!/usr/bin/env bash
# Prints, NUL-separated, the files of the repository whose names match the patterns: every
# tracked or new (not ignored) file that exists, so the checks cover a file the moment it
# is added, without a list to keep. Outside a git checkout, every matching file outside
# build/ and the build folders (those holding a CMakeCache.txt).
# Usage: tools/source-files.sh SOURCE_DIR PATTERN...   (patterns such as '*.cpp')
set -euo pipefail
cd "$1"
shift
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- "$@" |
        while IFS= read -r -d '' file; do
            # A file deleted in the work tree but still in the index is not there to check.
            [ ! -e "$file" ] || printf '%s\0' "$file"
        done
else
    names=()
    for pattern in "$@"; do
        names+=(${names[0]+-o} -name "$pattern")
    done
    find . \( -path ./build -o -type d -exec test -e {}/CMakeCache.txt \; \) -prune -o \
        -type f \( "${names[@]}" \) -printf '%P\0'
fi
