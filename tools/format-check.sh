#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what clang-format makes of it.
# Every tracked or new (not ignored) .cpp and .h file is checked, so a file added later
# is covered without a list to keep. Changes nothing. Usage: tools/format-check.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    list() { git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h'; }
else
    list() { find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0; }
fi
files=()
while IFS= read -r -d '' file; do
    # A file deleted in the work tree but still in the index is not there to check.
    [ ! -e "$file" ] || files+=("$file")
done < <(list)
printf '%s\0' "${files[@]}" | xargs -0 -r -n 16 -P "$(nproc)" clang-format --dry-run --Werror
echo "all ${#files[@]} C++ files are formatted as .clang-format says"
