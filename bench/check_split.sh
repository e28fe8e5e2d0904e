#!/usr/bin/env bash
# What a short script run would pay if ombrix-run held the database check
# itself instead of becoming ombrix-check for --check: ombrix-run as built,
# beside ombrix-run-folded, the same program linked with the check's code and
# libraries (expat, zlib, nettle), as folding --check into it would make it.
# Both run a three-entry script (OPEN, SET MAP, SAVE of one 40 KiB ROM)
# alternately RUNS times, in an order that turns; the best and the median of
# each are shown, and the instructions of one run (valgrind), when it is there.
#
# Usage: bench/check_split.sh [RUNS]   (1001 by default)
# Environment: BUILD (a release build made with Ninja, default build/bench),
#              WORK (scratch folder, default $BUILD/check-split).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-1001}
build=$(realpath "${BUILD:-build/bench}")
work=${WORK:-$build/check-split}
cmake --build "$build" --target ombrix-run ombrix-check >/dev/null

# The link line of ombrix-run, ending in the libraries of ombrix-check, with
# the check's entry point pulled in as a call from main would pull it.
runLink=$(ninja -C "$build" -t commands bin/ombrix-run | tail -1)
checkLibraries=$(ninja -C "$build" -t commands bin/ombrix-check | tail -1 |
    grep -o 'cli/libombrix_check_command\.a.*' | sed 's/ && :$//')
entry=$(nm --defined-only "$build/cli/libombrix_check_command.a" |
    awk '!found && / T .*RunCheckCommand/ { print $3; found = 1 }')
folded=$(sed "s# -o bin/ombrix-run .*# -o bin/ombrix-run-folded -Wl,-u,$entry $checkLibraries#" <<<"$runLink")
(cd "$build" && eval "${folded% && :}")

rm -rf "$work"
mkdir -p "$work"
cd "$work"
{ printf 'NES\x1a\x02\x01\x41\x00'; head -c 8 /dev/zero; head -c $((40 * 1024 - 16)) /dev/urandom; } >rom.nes
printf 'OPEN rom.nes\r\nSET MAP 4\r\nSAVE rom.nes\r\n' >short.crs
programs=(ombrix-run ombrix-run-folded)
for program in "${programs[@]}"; do
    "$build/bin/$program" short.crs  # warm the page cache, check that it runs through
    : >"$program.times"
done
for ((k = 0; k < runs; k++)); do
    for ((j = 0; j < ${#programs[@]}; j++)); do
        program=${programs[$(((k + j) % ${#programs[@]}))]}
        start=$EPOCHREALTIME
        "$build/bin/$program" short.crs
        end=$EPOCHREALTIME
        echo $((${end/./} - ${start/./})) >>"$program.times"
    done
done
for program in "${programs[@]}"; do
    sort -n "$program.times" | awk -v p="$program" '{ t[NR] = $1 }
        END { printf "%-18s best %.3f ms, median %.3f ms\n", p, t[1] / 1000, t[int((NR + 1) / 2)] / 1000 }'
done
if command -v valgrind >/dev/null; then
    for program in "${programs[@]}"; do
        printf '%-18s %s instructions\n' "$program" "$(valgrind --tool=callgrind \
            --callgrind-out-file=/dev/null "$build/bin/$program" short.crs 2>&1 |
            sed -n 's/.*Collected : //p')"
    done
fi
