#!/usr/bin/env bash
# ombrix-run against the system-call floor (bench/syscall_floor.c) on the same
# 1000-entry script: 250 x OPEN, SET MAP, SET PRG, SAVE over 250 ROMs of
# 40 KiB, every name spelled as on disk. The floor runs twice: with only the
# open, the four-byte read or write and the close of each ROM, and "checked",
# with the fstat that tells a regular file from a pipe or a device, which
# ombrix-run must make. All three run alternately RUNS times, in an order that
# turns; the best and the median of each are compared, and ombrix-run's peak
# RSS shown. Also the system calls each makes (strace -c -f), so the
# difference is seen.
#
# Usage: bench/runner_floor.sh [RUNS]   (101 by default)
# Environment: OMBRIX_RUN (default build/bench/bin/ombrix-run),
#              FLOOR (default build/bench/bin/syscall_floor),
#              WORK (scratch folder, default build/bench/floor).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-101}
run=$(realpath "${OMBRIX_RUN:-build/bench/bin/ombrix-run}")
floor=$(realpath "${FLOOR:-build/bench/bin/syscall_floor}")
mappers=$(dirname "$run")/mappers.dat
work=${WORK:-build/bench/floor}
roms=250

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
{ printf 'NES\x1a\x02\x01\x41\x00'; head -c 8 /dev/zero; head -c $((40 * 1024 - 16)) /dev/urandom; } \
    >"$work/template"
for ((i = 0; i < roms; i++)); do echo "$work/rom$i.nes"; done |
    xargs -d '\n' sh -c 'for f; do cp "$0" "$f"; done' "$work/template"
rm "$work/template"
for ((i = 0; i < roms; i++)); do
    printf 'OPEN rom%d.nes\r\nSET MAP %d\r\nSET PRG 2\r\nSAVE rom%d.nes\r\n' "$i" $((i % 256)) "$i"
done >"$work/script.crs"

cd "$work"
"$run" script.crs && "$floor" "$mappers" script.crs && "$floor" --checked "$mappers" script.crs  # warm the page cache, check all run through
: >ombrix.times
: >floor.times
: >checked.times
timed() {  # file program...
    local file=$1 start end
    shift
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
    echo $((${end/./} - ${start/./})) >>"$file"
}
# The order turns every run, so that each program follows each other as often.
run_one() {  # 0 ombrix-run, 1 floor, 2 checked floor
    case $1 in
        0) timed ombrix.times "$run" script.crs ;;
        1) timed floor.times "$floor" "$mappers" script.crs ;;
        2) timed checked.times "$floor" --checked "$mappers" script.crs ;;
    esac
}
for ((k = 0; k < runs; k++)); do
    for ((j = 0; j < 3; j++)); do run_one $(((k + j) % 3)); done
done

stat_of() {  # file best|median
    sort -n "$1" | awk -v what="$2" '{ v[NR] = $1 } END { print what == "best" ? v[1] : v[int((NR + 1) / 2)] }'
}

calls() {  # program...
    strace -f -c -o calls.strace "$@" >/dev/null 2>&1 || true
    awk '$NF == "total" { print $4 }' calls.strace
}

printf '%-12s %10s %12s %8s\n' program "best (us)" "median (us)" calls
printf '%-12s %10s %12s %8s\n' ombrix-run "$(stat_of ombrix.times best)" "$(stat_of ombrix.times median)" \
    "$(calls "$run" script.crs)"
printf '%-12s %10s %12s %8s\n' floor "$(stat_of floor.times best)" "$(stat_of floor.times median)" \
    "$(calls "$floor" "$mappers" script.crs)"
printf '%-12s %10s %12s %8s\n' "floor checked" "$(stat_of checked.times best)" \
    "$(stat_of checked.times median)" "$(calls "$floor" --checked "$mappers" script.crs)"
for reference in floor checked; do
    awk -v name="$reference" -v ob="$(stat_of ombrix.times best)" -v fb="$(stat_of $reference.times best)" \
        -v om="$(stat_of ombrix.times median)" -v fm="$(stat_of $reference.times median)" 'BEGIN {
            printf "ombrix-run / %s: best %.2fx, median %.2fx (target 1.3x)\n", name, ob / fb, om / fm
        }'
done
rss=$(/usr/bin/time -f '%M' "$run" script.crs 2>&1 >/dev/null | tail -n 1)
echo "ombrix-run peak RSS: $rss KiB (target under 8192 KiB)"
