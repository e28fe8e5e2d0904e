#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what clang-format makes of it.
# Every tracked or new .cpp and .h file is checked (tools/source-files.sh), so a file added
# later is covered without a list to keep. Changes nothing.
# Usage: tools/format-check.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

files=()
while IFS= read -r -d '' file; do
    files+=("$file")
done < <(tools/source-files.sh . '*.cpp' '*.h')
# No file found means the listing failed, not that all is well.
[ ${#files[@]} -gt 0 ] || { echo \"no C++ files found\" >&2; exit 1; }
printf '%s\0' "${files[@]}" | xargs -0 -r -n 16 -P "$(nproc)" clang-format --dry-run --Werror
echo "all ${#files[@]} C++ files are formatted as .clang-format says"
