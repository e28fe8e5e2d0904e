#!/usr/bin/env bash
# The collection window's check of a folder beside ombrix-run --check of the
# same folder: ROMS small ROMs (16 KiB PRG, 8 KiB CHR; 92 % of them games of
# the database, every fourth of those with a wrong header, the rest unknown)
# and a database of their games, made in a temporary folder that goes at the
# end. RUNS rounds run the two alternately, the first of a round turning; the
# window's time is from Check to Finished in collection_window_probe
# (offscreen), ombrix-run's the whole run with its report to /dev/null. Shown:
# best and median of each, their ratio, and the longest stall of the window's
# event loop (a timer ticking every 4 ms) over all rounds, and the longest the
# window took after the check to answer a sort, a search keystroke or a Show:
# choice over all the rows. The targets (at most 1.3x, under 100 ms) are
# reported, not judged; the script fails when a
# program fails, when ombrix-run's status is not that of ROMs that differ and
# ROMs unknown (1 + 4), or when the window's table lacks a row for every ROM.
#
# Usage: bench/collection_window.sh [RUNS]   (7 by default)
# Environment: BIN (default build/bench/bin), ROMS (25000), TMPDIR.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-7}
bin=$(realpath "${BIN:-build/bench/bin}")
roms=${ROMS:-25000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/make_gamedb_bench" "$work" $((roms * 92 / 100)) "$roms" 16 8 >/dev/null
database=$work/nes20db.xml
folder=$work/roms
echo "$roms ROMs of 24 KiB, $(du -sm "$folder" | cut -f1) MiB; $(nproc) cores," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"

cli() {  # prints the milliseconds of one ombrix-run --check
    local start end status=0
    start=$EPOCHREALTIME
    "$bin/ombrix-run" --check --db "$database" "$folder" >/dev/null 2>"$work/cli.err" || status=$?
    end=$EPOCHREALTIME
    if [ "$status" -ne 5 ]; then
        cat "$work/cli.err" >&2
        echo "ombrix-run --check ended with status $status, not 5 (some differ, some unknown)" >&2
        return 1
    fi
    awk -v us=$((${end/./} - ${start/./})) 'BEGIN { printf "%.1f\n", us / 1000 }'
}

window() {  # prints the probe's "milliseconds stall rows answer what"
    QT_QPA_PLATFORM=offscreen "$bin/collection_window_probe" "$database" "$folder" "$roms" \
        2>"$work/window.err" || {
        cat "$work/window.err" >&2
        echo "collection_window_probe failed" >&2
        return 1
    }
}

# Warms the page cache and checks that both run through.
cli >/dev/null
window >/dev/null
: >"$work/cli.times"
: >"$work/window.times"
for ((k = 0; k < runs; k++)); do
    if ((k % 2 == 0)); then
        cliTime=$(cli)
        windowLine=$(window)
    else
        windowLine=$(window)
        cliTime=$(cli)
    fi
    read -r windowTime stall rows answer what <<<"$windowLine"
    echo "$cliTime" >>"$work/cli.times"
    echo "$windowTime $stall $answer $what" >>"$work/window.times"
    printf 'round %d: ombrix-run --check %8.1f ms   window %8.1f ms, %d rows, longest stall %6.1f ms, slowest answer %6.1f ms (%s)\n' \
        $((k + 1)) "$cliTime" "$windowTime" "$rows" "$stall" "$answer" "$what"
done

stats() {  # file: "best median" of the first column
    sort -g "$1" | awk '{ t[NR] = $1 } END { print t[1], t[int((NR + 1) / 2)] }'
}
read -r cliBest cliMedian < <(stats "$work/cli.times")
read -r windowBest windowMedian < <(stats "$work/window.times")
stall=$(awk '$2 > m { m = $2 } END { print m }' "$work/window.times")
answer=$(awk '$3 > m { m = $3; $1 = $2 = $3 = ""; w = $0 } END { sub(/^ +/, "", w); print m " ms (" w ")" }' \
    "$work/window.times")
awk -v cb="$cliBest" -v cm="$cliMedian" -v wb="$windowBest" -v wm="$windowMedian" \
    -v stall="$stall" -v runs="$runs" 'BEGIN {
    printf "ombrix-run --check   best %8.1f ms, median %8.1f ms\n", cb, cm
    printf "window Check         best %8.1f ms, median %8.1f ms\n", wb, wm
    printf "window / ombrix-run: best %.2fx, median %.2fx (target: at most 1.3x)\n", wb / cb, wm / cm
    printf "longest stall of the window over %d rounds: %.1f ms (target: under 100 ms)\n", runs, stall
}'
echo "slowest answer of the window to a sort, a search keystroke or a Show: choice: $answer" \
    "(target: under 100 ms)"
echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
