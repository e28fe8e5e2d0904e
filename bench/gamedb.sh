#!/usr/bin/env bash
# The NES 2.0 database benchmarks:
# - loading a database: a real release when NES20DB names one (it is never part of
#   the repository), and 20,000 generated games (about 10 MB): games, median time
#   of 5 loads, peak RSS;
# - ombrix-run --check over 2,000 generated ROMs of 512 KiB (1 GiB in all) beside
#   cat of the same files to /dev/null, with a warm page cache and, where this
#   user may drop the caches, a cold one; the CPU time over the wall time says how
#   many cores the check kept busy.
# Times are reported, not judged.
#
# Usage: bench/gamedb.sh
# Environment: BIN (default build/bench/bin), WORK (scratch folder, default
#              build/bench/gamedb), NES20DB (a real nes20db.xml, optional),
#              ENTRIES (20000), ROMS (2000).
set -euo pipefail
cd "$(dirname "$0")/.."

bin=$(realpath "${BIN:-build/bench/bin}")
work=${WORK:-build/bench/gamedb}
entries=${ENTRIES:-20000}
roms=${ROMS:-2000}
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

load() {  # label database
    local times rss games
    games=$("$bin/database_load_probe" "$2" | awk '{ print $1 }')
    times=$(for _ in 1 2 3 4 5; do "$bin/database_load_probe" "$2" | awk '{ print $(NF - 1) }'; done)
    rss=$( { /usr/bin/time -f '%M' "$bin/database_load_probe" "$2" >/dev/null; } 2>&1)
    printf '%-28s %6s games  %7s bytes  %6s ms  peak RSS %5.1f MiB\n' "$1" "$games" \
        "$(stat -c %s "$2")" "$(median <<<"$times")" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
}

echo "== loading a database"
if [ -n "${NES20DB:-}" ]; then
    load "real release" "$NES20DB"
fi
"$bin/make_gamedb_bench" "$work/load" "$entries" 0 >/dev/null
load "$entries generated games" "$work/load/nes20db.xml"

echo "== ombrix-run --check over $roms ROMs beside cat"
"$bin/make_gamedb_bench" "$work/check" "$roms" "$roms" >/dev/null
files=("$work"/check/roms/*.nes)
total=$(du -cb "${files[@]}" | tail -1 | cut -f1)
echo "$roms files, $((total / 1024 / 1024)) MiB"

timed() {  # prints "wall user system" of the command
    { /usr/bin/time -f "%e %U %S" "$@" >/dev/null || true; } 2>&1 | tail -1
}
check=("$bin/ombrix-run" --check --db "$work/check/nes20db.xml" "$work/check/roms")
may_drop=false
if [ -w /proc/sys/vm/drop_caches ] && { sync && echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null; then
    may_drop=true
fi

report() {  # cache cat-times check-times
    local cat_wall check_wall cores
    cat_wall=$(awk '{ print $1 }' <<<"$2" | median)
    check_wall=$(awk '{ print $1 }' <<<"$3" | median)
    cores=$(awk '{ print ($2 + $3) / ($1 > 0 ? $1 : 0.001) }' <<<"$3" | median)
    printf '%-5s cache: cat %6.2f s   check %6.2f s   ratio %4.2f   check CPU/wall %4.1f cores\n' \
        "$1" "$cat_wall" "$check_wall" "$(awk -v a="$check_wall" -v b="$cat_wall" 'BEGIN { print a / b }')" \
        "$cores"
}

cat "${files[@]}" >/dev/null
"${check[@]}" >/dev/null || true
warm_cat=$(for _ in 1 2 3 4 5; do timed cat "${files[@]}"; done)
warm_check=$(for _ in 1 2 3 4 5; do timed "${check[@]}"; done)
report warm "$warm_cat" "$warm_check"
if $may_drop; then
    cold_cat=$(for _ in 1 2 3; do sync; echo 3 >/proc/sys/vm/drop_caches; timed cat "${files[@]}"; done)
    cold_check=$(for _ in 1 2 3; do sync; echo 3 >/proc/sys/vm/drop_caches; timed "${check[@]}"; done)
    report cold "$cold_cat" "$cold_check"
else
    echo "cold cache: not measured, this user may not write /proc/sys/vm/drop_caches"
fi
"${check[@]}" | tail -1
