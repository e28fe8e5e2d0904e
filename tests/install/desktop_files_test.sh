#!/usr/bin/env bash
# What a desktop and a software centre read from an installation: the desktop entry, the
# icon it names at every size they ask for, and the AppStream metainfo, whose releases are
# the changelog's (as Debian's own changelog parser reads it).
# Usage: desktop_files_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage/root" cmake --install "$build" --prefix /usr >/dev/null
share=$stage/root/usr/share

desktop=$share/applications/corvalen-ombrix.desktop
desktop-file-validate "$desktop" || fail "the desktop file does not validate"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -n "$icon" ] || fail "the desktop file names no icon"
for size in 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x$size/apps/$icon.png
    [ -f "$png" ] || fail "no $size px icon $png"
    file -b "$png" | grep -q "^PNG image data, $size x $size," ||
        fail "the $size px icon is $(file -b "$png")"
done
svg=$share/icons/hicolor/scalable/apps/$icon.svg
[ -f "$svg" ] || fail "no scalable icon $svg"
# Drawn, not a picture wrapped in SVG.
! grep -q '<image' "$svg" || fail "the scalable icon holds a bitmap"
grep -q '<path' "$svg" || fail "the scalable icon has no path"

metainfo=$(find "$share/metainfo" -name '*.metainfo.xml')
[ "$(wc -l <<<"$metainfo")" -eq 1 ] || fail "metainfo files: $metainfo"
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "$metainfo is not named after its id $id"
appstreamcli validate --no-net "$metainfo" >"$stage/validate" 2>&1 ||
    fail "appstreamcli does not validate the metainfo: $(cat "$stage/validate")"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $(basename "$desktop")"
grep -q "<icon type=\"stock\">$icon</icon>" "$metainfo" || fail "the metainfo names another icon"

expected=$(dpkg-parsechangelog -l "$source_dir/data/changelog" --format rfc822 --all |
    sed -n 's/^\(Version\|Timestamp\): //p' | paste - - | while read -r version stamp; do
        printf '<release version="%s" date="%s"/>\n' "$version" "$(date -u -d "@$stamp" +%F)"
    done)
[ -n "$expected" ] || fail "dpkg-parsechangelog found no entry in the changelog"
listed=$(grep -o '<release [^>]*>' "$metainfo")
[ "$listed" = "$expected" ] || fail "the metainfo lists the releases
$listed
instead of
$expected"
echo "the desktop entry, its icons and the metainfo are installed and valid"
