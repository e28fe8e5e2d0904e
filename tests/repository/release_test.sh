#!/usr/bin/env bash
# The changelog's newest entry is the release: its trailer's date is a real day
# (the weekday it names included), and both man pages' headers name its version
# and its month. Read here with date(1), apart from the build's own reading.
# Usage: release_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

changelog=$source_dir/data/changelog
version=$(sed -n '1s/^corvalen-ombrix (\([^)]*\)) .*/\1/p' "$changelog")
[ -n "$version" ] || fail "the changelog's first line names no version: $(head -1 "$changelog")"
when=$(sed -n 's/^ -- .*>  //p' "$changelog" | head -1)
[ "$(LC_ALL=C date -u -d "$when" '+%a, %d %b %Y %H:%M:%S %z')" = "$when" ] ||
    fail "the newest entry's date \"$when\" is no day as written"
month=$(LC_ALL=C date -u -d "$when" '+%B %Y')
for page in ombrix ombrix-run; do
    name=$(tr '[:lower:]' '[:upper:]' <<<"$page")
    expected=".TH $name 1 \"$month\" \"Corvalen Ombrix $version\" \"User Commands\""
    header=$(head -1 "$source_dir/data/$page.1")
    [ "$header" = "$expected" ] || fail "data/$page.1 begins $header, not $expected"
done
echo "the man pages name release $version of $month"
