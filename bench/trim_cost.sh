#!/usr/bin/env bash
# What --trim costs a collection's fix beside the plain header fix: a
# database and ROMS generated ROMs (make_gamedb_bench: a fourth with the
# wrong mapper), of which one in 33 gets up to 1 KiB of junk behind its data
# and one in 100 a 32 KiB overdump; five ROMs the database does not know and
# two with a second hard link carry junk too. Each round checks a fresh copy
# with and without --trim and runs the fix script the check wrote (its undo
# first); the best and median of each and their ratios are shown. Then the
# trimmed copy is checked again (no trim may be offered) and undone, and
# every ROM must be as it was, byte for byte.
#
# Usage: bench/trim_cost.sh [RUNS]   (5 by default)
# Environment: BIN (default build/bench/bin), WORK (scratch folder, default
#              build/bench/trim-cost), ROMS (1000), PRG (KiB, 32), CHR (KiB, 8).
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."

runs=${1:-5}
bin=$(realpath "${BIN:-build/bench/bin}")
run=$bin/ombrix-run
work=${WORK:-build/bench/trim-cost}
roms=${ROMS:-1000}
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
"$bin/make_gamedb_bench" "$work/pristine" "$((roms * 2))" "$roms" "${PRG:-32}" "${CHR:-8}" >/dev/null
python3 - "$work/pristine" <<'PY'
import os, random, sys
root = sys.argv[1]
folder = os.path.join(root, "roms")
random.seed(7)
names = sorted(os.listdir(folder))
for i, name in enumerate(names):
    path = os.path.join(folder, name)
    if i % 33 == 5:
        with open(path, "ab") as f:
            f.write(bytes(random.randrange(256) for _ in range(random.randrange(1, 1024))))
    elif i % 100 == 7:
        with open(path, "rb") as f:
            data = f.read()
        with open(path, "ab") as f:
            f.write(data[16:16 + 32768])
for i in range(5):
    data = bytes((j * 13 + i) & 0xFF for j in range(40960))
    with open(os.path.join(folder, f"Unknown {i}.nes"), "wb") as f:
        f.write(b"NES\x1a\x02\x01\x00\x00" + bytes(8) + data + b"junk" * 50)
os.makedirs(os.path.join(root, "links"))
for i in (5, 38):
    os.link(os.path.join(folder, names[i]), os.path.join(root, "links", names[i]))
PY

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
best() {
    sort -n | head -1
}
fresh() {
    rm -rf "$work/gen"
    cp -a "$work/pristine" "$work/gen"
    sync -f "$work/gen"
}
us() {  # command...: runs it, prints its wall time in microseconds
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}
parts() {  # the fix script's parts, part 1 first
    printf '%s\n' "$work/gen/fix.crs" "$work"/gen/fix-[0-9]*.crs | sort -V
}

declare -A check fix
for ((i = 0; i < runs; i++)); do
    # The order turns every round: a program started right after another runs slower.
    for arm in $( ((i % 2)) && echo "trim plain" || echo "plain trim"); do
        fresh
        options=()
        [ "$arm" = trim ] && options=(--trim)
        check[$arm]+="$(us "$run" --check --db "$work/gen/nes20db.xml" "${options[@]}" \
            --fix-script "$work/gen/fix.crs" "$work/gen/roms") "
        # shellcheck disable=SC2046
        fix[$arm]+="$(us "$run" $(parts)) "
    done
done

# A trimmed copy: its counts, a check after the run, and the undo.
fresh
"$run" --check --db "$work/gen/nes20db.xml" --trim --fix-script "$work/gen/fix.crs" \
    "$work/gen/roms" >"$work/check.out" 2>&1 || true
# shellcheck disable=SC2046,SC2002
trims=$(cat $(parts) | grep -c '^"\?TRIM ' || true)  # one count for all the parts
# shellcheck disable=SC2046
"$run" $(parts) >/dev/null 2>&1
"$run" --check --db "$work/gen/nes20db.xml" --trim --fix-script "$work/gen/again.crs" \
    "$work/gen/roms" >"$work/again.out" 2>&1 || true
# shellcheck disable=SC2046
"$run" $(printf '%s\n' "$work/gen/fix.undo.crs" "$work"/gen/fix.undo-[0-9]*.crs | sort -V) \
    >/dev/null 2>&1
[ "$(cd "$work/gen" && cat roms/* links/* | md5sum)" = \
    "$(cd "$work/pristine" && cat roms/* links/* | md5sum)" ] ||
    { echo "the undo did not give every ROM back" >&2; exit 1; }
# shellcheck disable=SC2002
offered=$(cat "$work"/gen/again*.crs | grep -c '^"\?TRIM ' || true)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
grep -E '^[0-9]+ ROMs:|^Fix script:' "$work/check.out"
echo "$trims ROMs trimmed; a check after the run offers $offered trims; the undo gave every ROM back"
echo "$runs rounds, best / median, with --trim and without:"
for step in check fix; do
    declare -n times=$step
    tb=$(tr ' ' '\n' <<<"${times[trim]}" | grep . | best)
    tm=$(tr ' ' '\n' <<<"${times[trim]}" | grep . | median)
    pb=$(tr ' ' '\n' <<<"${times[plain]}" | grep . | best)
    pm=$(tr ' ' '\n' <<<"${times[plain]}" | grep . | median)
    printf '  %-6s --trim %7d / %7d us, plain %7d / %7d us, ratio %s / %s\n' "$step" \
        "$tb" "$tm" "$pb" "$pm" "$(ratio "$tb" "$pb")" "$(ratio "$tm" "$pm")"
done
