#!/usr/bin/env bash
# Usage: staged_install_test.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage/root" cmake --install "$build" --prefix /usr >/dev/null

root=$stage/root/usr
for file in lib/corvalen-ombrix/ombrix lib/corvalen-ombrix/ombrix-run \
            lib/corvalen-ombrix/mappers.dat lib/corvalen-ombrix/scripts.txt \
            share/applications/corvalen-ombrix.desktop share/man/man1/ombrix.1.gz \
            share/man/man1/ombrix-run.1.gz share/doc/corvalen-ombrix/copyright \
            share/doc/corvalen-ombrix/changelog.gz share/icons/hicolor/32x32/apps/corvalen-ombrix.png; do
    [ -f "$root/$file" ] || fail "$file is not installed"
done
for program in ombrix ombrix-run; do
    [ -L "$root/bin/$program" ] || fail "bin/$program is no symlink"
    [ "$(readlink "$root/bin/$program")" = "../lib/corvalen-ombrix/$program" ] ||
        fail "bin/$program points to $(readlink "$root/bin/$program")"
done

desktop-file-validate "$root/share/applications/corvalen-ombrix.desktop" ||
    fail "the desktop file does not validate"

# A real script, run through the symlink from an unrelated working directory.
work=$stage/work
mkdir -p "$work/roms"
printf 'NES\032\002\001\100\000DiskDude' >"$work/roms/Game.nes"
printf 'OPEN roms/game.nes\r\nSET MAP 4\r\nIS GAME roms/game.txt\r\nSAVE roms/game.nes\r\n' >"$work/fix.crs"
cd /
status=0
"$root/bin/ombrix-run" "$work/fix.crs" 2>"$stage/stderr" || status=$?
[ "$status" -eq 0 ] || fail "ombrix-run exited with $status: $(cat "$stage/stderr")"
[ ! -s "$stage/stderr" ] || fail "ombrix-run printed: $(cat "$stage/stderr")"
grep -q $'^Mapper: #4, MMC3\r$' "$work/roms/GAME.TXT" || fail "the infosheet names no mapper"
[ "$(od -An -tx1 -j4 -N4 "$work/roms/Game.nes" | tr -d ' ')" = "02014000" ] ||
    fail "the header was not written"
echo "installed layout and ombrix-run through its symlink work"
