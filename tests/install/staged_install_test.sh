#!/usr/bin/env bash
# Usage: staged_install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage/root" cmake --install "$build" --prefix /usr >/dev/null

root=$stage/root/usr
# Programs where users run them, the helper they do not, the data apart from both.
for file in bin/ombrix bin/ombrix-run libexec/corvalen-ombrix/ombrix-check \
            share/corvalen-ombrix/mappers.dat share/corvalen-ombrix/mappers-above-255.dat share/doc/corvalen-ombrix/scripts.txt \
            share/applications/corvalen-ombrix.desktop share/man/man1/ombrix.1.gz \
            share/man/man1/ombrix-run.1.gz share/doc/corvalen-ombrix/copyright \
            share/doc/corvalen-ombrix/changelog.gz share/icons/hicolor/32x32/apps/corvalen-ombrix.png; do
    [ -f "$root/$file" ] && [ ! -L "$root/$file" ] || fail "$file is not installed as a file"
done
for program in bin/ombrix bin/ombrix-run libexec/corvalen-ombrix/ombrix-check; do
    [ -x "$root/$program" ] || fail "$program is not executable"
done
[ ! -e "$root/lib" ] || fail "something is installed in lib: $(find "$root/lib" -mindepth 1)"
while IFS= read -r -d '' data; do
    fail "data file $data is executable"
done < <(find "$root/share" -type f -perm /111 -print0)

# Each program's bash completion lies where bash-completion looks for it on the
# program's first use, and names the program it completes.
completions=share/bash-completion/completions
if completionsdir=$(pkg-config --variable=completionsdir bash-completion 2>/dev/null); then
    [ "$completionsdir" = "/usr/$completions" ] || fail "bash-completion looks in $completionsdir"
fi
for program in ombrix ombrix-run; do
    [ -f "$root/$completions/$program" ] || fail "$completions/$program is not installed"
    bash --norc --noprofile -c "source '$root/$completions/$program' && complete -p $program" \
        >/dev/null || fail "$completions/$program completes no $program"
done

# Every program installed is named in the README's table of where files live.
table=$(sed -n '/^## Where files live/,/^## /p' "$source_dir/README.md")
while IFS= read -r -d '' program; do
    name=$(basename "$program")
    grep -q -e "\`[^\`]*$name\`" <<<"$table" || fail "README's file table does not name $name"
done < <(find "$root" -type f -perm -u+x -print0)


# A real script, run by the installed program from an unrelated working directory.
work=$stage/work
mkdir -p "$work/roms"
printf 'NES\032\002\001\100\000DiskDude' >"$work/roms/Game.nes"
printf 'OPEN roms/game.nes\r\nSET MAP 4\r\nIS GAME roms/game.txt\r\nSAVE roms/game.nes\r\n' >"$work/fix.crs"
cd /

# The dry run first: it says what each entry would do, writes nothing, and ends as the
# real run will.
status=0
"$root/bin/ombrix-run" --dry-run "$work/fix.crs" >"$stage/stdout" 2>"$stage/stderr" || status=$?
[ "$status" -eq 0 ] || fail "the dry run exited with $status: $(cat "$stage/stderr")"
[ ! -s "$stage/stderr" ] || fail "the dry run printed: $(cat "$stage/stderr")"
expected="entry 1, OPEN roms/game.nes: reads $work/roms/Game.nes
entry 2, SET MAP 4: sets MAP to \"4\"
entry 3, IS GAME roms/game.txt: writes the infosheet $work/roms/GAME.TXT (SIZE bytes, a new file)
entry 4, SAVE roms/game.nes: writes $work/roms/Game.nes: header 4E 45 53 1A 02 01 40 00 44 69 73 6B 44 75 64 65 -> 4E 45 53 1A 02 01 40 00 44 69 73 6B 44 75 64 65"
# The sheet's size is checked against the real run's below.
said=$(sed -E 's/\(([0-9]+) bytes, a new file\)/(SIZE bytes, a new file)/' "$stage/stdout")
dry_sheet_size=$(sed -nE 's/.*GAME\.TXT \(([0-9]+) bytes.*/\1/p' "$stage/stdout")
[ "$said" = "$expected" ] || fail "the dry run said:
$said
instead of:
$expected"
[ "$(ls "$work/roms")" = "Game.nes" ] || fail "the dry run made files: $(ls "$work/roms")"
[ "$(od -An -tx1 -N8 "$work/roms/Game.nes" | tr -d ' ')" = "4e45531a02014000" ] ||
    fail "the dry run wrote the header"

# A failure: the messages, then the reason, in a dry run as in a real one.
printf 'SET PRG 1\r\nSET PRG 2\r\nOPEN roms/gone.nes\r\nSAVE roms/game.nes\r\n' >"$work/bad.crs"
for option in --dry-run ""; do
    status=0
    "$root/bin/ombrix-run" $option "$work/bad.crs" >"$stage/stdout" 2>"$stage/stderr" || status=$?
    [ "$status" -eq 1 ] || fail "ombrix-run $option on a failing script exited with $status"
    [ "$(cat "$stage/stderr")" = "Script Error: Script error, execution halted.
Line  3
ombrix-run: entry 3, OPEN roms/gone.nes: $work/roms/GONE.NES: No such file or directory" ] ||
        fail "ombrix-run $option on a failing script said: $(cat "$stage/stderr")"
done
[ "$(od -An -tx1 -N8 "$work/roms/Game.nes" | tr -d ' ')" = "4e45531a02014000" ] ||
    fail "a halted run wrote the header"

status=0
"$root/bin/ombrix-run" "$work/fix.crs" 2>"$stage/stderr" || status=$?
[ "$status" -eq 0 ] || fail "ombrix-run exited with $status: $(cat "$stage/stderr")"
[ ! -s "$stage/stderr" ] || fail "ombrix-run printed: $(cat "$stage/stderr")"
grep -q $'^Mapper: #4, MMC3\r$' "$work/roms/GAME.TXT" || fail "the infosheet names no mapper"
[ "$(wc -c <"$work/roms/GAME.TXT")" -eq "$dry_sheet_size" ] ||
    fail "the dry run announced a sheet of $dry_sheet_size bytes"
[ "$(od -An -tx1 -j4 -N4 "$work/roms/Game.nes" | tr -d ' ')" = "02014000" ] ||
    fail "the header was not written"
# The database check is a program of its own beside ombrix-run, which becomes it.
"$root/bin/ombrix-run" --check --help >"$stage/stdout" 2>"$stage/stderr" ||
    fail "ombrix-run --check --help failed: $(cat "$stage/stderr")"
grep -q -e "--check" "$stage/stdout" || fail "ombrix-run --check --help showed no usage"

# A database in the installed data folder is found; the check's
# fix script, run, makes the next check pass. Its hashes come from sha1sum and from
# gzip's trailer, not from the program.
head -c 16384 /dev/zero >"$stage/prg"
sha1=$(sha1sum "$stage/prg" | cut -d' ' -f1 | tr a-f A-F)
crc=$(gzip -c "$stage/prg" | tail -c8 | od -An -tx4 -N4 | tr -d ' ' | tr a-f A-F)
area="size=\"16384\" crc32=\"$crc\" sha1=\"$sha1\""
printf '%s\r\n' '<?xml version="1.0" encoding="UTF-8"?>' '<nes20db date="2026-12-01">' \
    $'\t<game><!-- Homebrew\\Blank UxROM.nes -->' $'\t\t<prgrom '"$area"' sum16="0000" />' \
    $'\t\t<rom '"$area"' />' $'\t\t<pcb mapper="2" submapper="0" mirroring="V" battery="0" />' \
    $'\t\t<console type="0" region="0" />' $'\t\t<expansion type="1" />' $'\t</game>' \
    '</nes20db>' >"$root/share/corvalen-ombrix/nes20db.xml"
{ printf 'NES\032\001\000\000\000'; head -c 8 /dev/zero; cat "$stage/prg"; } >"$work/roms/Blank.nes"
empty=$stage/empty
mkdir -p "$empty"
check() {
    HOME=$empty XDG_DATA_HOME=$empty "$root/bin/ombrix-run" --check "$@" "$work/roms/Blank.nes"
}
status=0
check --fix-script "$work/blank.crs" >"$stage/stdout" 2>"$stage/stderr" || status=$?
[ "$status" -eq 1 ] || fail "the check of a ROM that differs exited with $status: $(cat "$stage/stderr")"
grep -qx "differs $work/roms/Blank.nes: Blank UxROM: mapper 0->2, mirroring H->V" "$stage/stdout" ||
    fail "the check said: $(cat "$stage/stdout") $(cat "$stage/stderr")"
# The command the check prints runs the script as printed.
run_it=$(sed -n 's/^Run it: //p' "$stage/stdout")
[ "$run_it" = "$root/bin/ombrix-run $work/blank.crs" ] || fail "the check printed: $(cat "$stage/stdout")"
eval "$run_it" 2>"$stage/stderr" || fail "the fix script failed: $(cat "$stage/stderr")"
check >"$stage/stdout" 2>"$stage/stderr" || fail "the check after the fix said: $(cat "$stage/stdout")"
[ "$(od -An -tx1 -j4 -N4 "$work/roms/Blank.nes" | tr -d ' ')" = "01002100" ] ||
    fail "the fix wrote another header"
echo "installed layout, the installed ombrix-run, its dry run, its reasons and its check work"
