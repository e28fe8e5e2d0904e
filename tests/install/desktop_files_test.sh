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

# A file manager opens a .nes file with the program: the entry runs an installed program
# with the file, the desktop's MIME database names .nes files application/x-nes-rom, and
# xdg-mime, asked on the staged tree alone (no setting of this machine's user or
# desktop), answers with the entry.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$stage/root/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line runs no installed program"
[[ " $exec_line " == *" %f "* ]] || fail "Exec=$exec_line is not given the file"
mime_type=$(sed -n 's/^MimeType=\([^;]*\);$/\1/p' "$desktop")
[ "$mime_type" = application/x-nes-rom ] || fail "the desktop file opens \"$mime_type\""
grep -qx "$mime_type:\*\.nes" /usr/share/mime/globs ||
    fail "the MIME database does not name *.nes files $mime_type (shared-mime-info)"
update-desktop-database "$share/applications"
mkdir -p "$stage/home/data" "$stage/home/config"
answer=$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION \
    -u GNOME_DESKTOP_SESSION_ID XDG_DATA_HOME="$stage/home/data" XDG_DATA_DIRS="$share" \
    XDG_CONFIG_HOME="$stage/home/config" XDG_CONFIG_DIRS="$stage/home/config" \
    xdg-mime query default "$mime_type") || fail "xdg-mime failed"
[ "$answer" = "$(basename "$desktop")" ] || fail "xdg-mime opens $mime_type with \"$answer\""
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
# A software centre tells what the program opens from the metainfo, the desktop from the entry.
grep -q "<mediatype>$mime_type</mediatype>" "$metainfo" ||
    fail "the metainfo does not say the program opens $mime_type"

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
