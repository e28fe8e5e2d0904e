#!/usr/bin/env bash
# The parts of a long fix script run in one call of ombrix-run, beside a shell
# loop that starts it once a part, as users did before it took several
# scripts: PARTS scripts of 999 entries (OPEN, SET MAP, SAVE of 333 ROMs of
# 16 KiB each), run for real and with --dry-run, alternately RUNS times each
# from fresh copies of the ROMs; the median of each is shown. Both ways must
# leave the same files. Times are reported, not judged.
#
# Usage: bench/several_scripts.sh [RUNS]   (5 by default)
# Environment: BIN (default build/bench/bin), WORK (scratch folder, default
#              build/bench/several-scripts), PARTS (8).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
run=$(realpath "${BIN:-build/bench/bin}")/ombrix-run
work=${WORK:-build/bench/several-scripts}
parts=${PARTS:-8}
rm -rf "$work"
mkdir -p "$work/pristine"
work=$(realpath "$work")

scripts=()
for ((p = 1; p <= parts; p++)); do
    script=$work/part-$p.crs
    for ((r = 0; r < 333; r++)); do
        rom="roms/part $p game $r.nes"
        { printf 'NES\032\001\001\000\000'; head -c 8 /dev/zero; head -c 16384 /dev/zero; } \
            >"$work/pristine/${rom#roms/}"
        printf 'OPEN %s\r\nSET MAP 4\r\nSAVE %s\r\n' "$rom" "$rom"
    done >"$script"
    scripts+=("$script")
done

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
fresh() {
    rm -rf "$work/roms"
    cp -r "$work/pristine" "$work/roms"
}
ms() {  # command...: runs it, prints its wall time in ms
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}
loop() {
    local script
    for script in "${scripts[@]}"; do
        "$run" "$@" "$script"
    done
}

declare -A times sums
for ((i = 0; i < runs; i++)); do
    for way in loop one; do
        for mode in run dry; do
            fresh
            option=()
            [ "$mode" = dry ] && option=(--dry-run)
            if [ "$way" = loop ]; then
                times[$way-$mode]+="$(ms loop "${option[@]}") "
            else
                times[$way-$mode]+="$(ms "$run" "${option[@]}" "${scripts[@]}") "
            fi
            sum=$(cat "$work"/roms/* | md5sum)
            sums[$mode]=${sums[$mode]:-$sum}
            [ "$sum" = "${sums[$mode]}" ] || { echo "the two ways left different ROMs" >&2; exit 1; }
        done
    done
done
[ "${sums[run]}" != "${sums[dry]}" ] || { echo "the real run changed nothing" >&2; exit 1; }

echo "$parts scripts of 999 entries ($((parts * 333)) ROMs), median of $runs:"
for mode in run dry; do
    printf '  %-9s loop of %d calls %5s ms   one call %5s ms\n' "$mode" "$parts" \
        "$(tr ' ' '\n' <<<"${times[loop-$mode]}" | grep . | median)" \
        "$(tr ' ' '\n' <<<"${times[one-$mode]}" | grep . | median)"
done
