#!/usr/bin/env bash
# Time from process start to the window shown, and memory at that moment, of
# the ombrix window beside a bare Qt Widgets window from the same toolchain,
# and beside one with a menu and a line edit (text costs fonts, which a bare
# window never loads). All run alternately in one session of one X server (Xvfb unless DISPLAY is
# set); the medians of RUNS runs each are compared.
#
# Usage: bench/window_startup.sh [RUNS]   (11 by default)
# Environment: PROBES (folder of the two probes, default build/bench/bin).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

runs=${1:-11}
probes=$(realpath "${PROBES:-build/bench/bin}")
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# One run: start time, then the probe's "shown-at rss hwm" line.
measure() {  # probe
    local start line
    start=$(date +%s%N)
    line=$("$probes/$1" 2>/dev/null)
    set -- $line
    echo "$(( ($1 - start) / 1000 )) $2 $3"
}

for probe in ombrix_startup_probe minimal_window_probe text_window_probe; do
    "$probes/$probe" >/dev/null 2>&1  # warm the page cache for both
done
# A probe started right after another is slower by as much as the whole
# difference being measured (the X server is still taking the last window
# down): the order turns every run, so each probe follows each other as often,
# and a short pause lets the server settle.
probes_in_order=(ombrix_startup_probe minimal_window_probe text_window_probe)
names_in_order=(ombrix minimal text)
for ((i = 0; i < runs; i++)); do
    for ((k = 0; k < 3; k++)); do
        j=$(((i + k) % 3))
        sleep 0.1
        measure "${probes_in_order[j]}" >>"$results/${names_in_order[j]}"
    done
done

median() {  # file column
    sort -n -k"$2,$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

printf '%-22s %16s %12s %12s\n' window "to shown (us)" "RSS (KiB)" "peak (KiB)"
for name in ombrix minimal text; do
    printf '%-22s %16s %12s %12s\n' "$name" "$(median "$results/$name" 1)" \
        "$(median "$results/$name" 2)" "$(median "$results/$name" 3)"
done
# The targets: against the bare widget 1.3x and 1.2x; against the window with
# text, which loads the same fonts, 1.1x for both.
for row in "minimal 1.3 1.2" "text 1.1 1.1"; do
    set -- $row
    awk -v name="$1" -v tt="$2" -v mt="$3" -v t1="$(median "$results/ombrix" 1)" \
        -v t2="$(median "$results/$1" 1)" -v m1="$(median "$results/ombrix" 2)" \
        -v m2="$(median "$results/$1" 2)" 'BEGIN {
            printf "ombrix / %s: time %.2fx (target %sx), RSS %.2fx (target %sx)\n", name, t1 / t2, tt, m1 / m2, mt
        }'
done
