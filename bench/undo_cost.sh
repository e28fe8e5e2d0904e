#!/usr/bin/env bash
# What the undo costs a fix run: a fix script of 1000 entries (two head lines
# and 199 blocks of REM, EXPECT, OPEN, SET MAP, SAVE over ROMs of 256 KiB)
# run as the check writes it, which plans the run and writes fix.undo.crs
# first, beside the same entries without the head line, a plain script that
# writes no undo. Alternately RUNS times each from fresh copies of the ROMs
# (written back to the disk before the clock starts, so that no run pays for
# the copy); the best and median of each and their ratios are shown, and
# every run must leave the same ROMs.
#
# Other builds run the same two scripts in the same rounds, for a ratio
# between builds: OTHER="before=/path/to/bin ba43416=/path/to/other/bin"
# (each a folder holding an ombrix-run).
#
# Usage: bench/undo_cost.sh [RUNS]   (7 by default)
# Environment: BIN (default build/bench/bin), WORK (scratch folder, default
#              build/bench/undo-cost), ROMS (199), SIZE (KiB of data a ROM, 256),
#              OTHER (above).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-7}
declare -A bins=([this]=$(realpath "${BIN:-build/bench/bin}"))
labels=(this)
for other in ${OTHER:-}; do
    bins[${other%%=*}]=$(realpath "${other#*=}")
    labels+=("${other%%=*}")
done
run=${bins[this]}/ombrix-run
work=${WORK:-build/bench/undo-cost}
roms=${ROMS:-199}
size=${SIZE:-256}
rm -rf "$work"
mkdir -p "$work/pristine"
work=$(realpath "$work")

# The ROMs (distinct data each, so no CRC-32 is cached by anything) and both scripts.
python3 - "$work" "$roms" "$size" <<'PY'
import os, sys, zlib
work, roms, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]) * 1024
header = b"NES\x1a\x10\x00\x00\x00" + bytes(8)
blocks = []
for r in range(roms):
    data = bytes((i * 7 + r) & 0xFF for i in range(256)) * (size // 256)
    name = f"game {r}.nes"
    with open(os.path.join(work, "pristine", name), "wb") as f:
        f.write(header + data)
    path = os.path.join(work, "roms", name)
    crc = f"{zlib.crc32(data):08X}"
    blocks.append(f"REM game {r}\nEXPECT {path} {header.hex().upper()} {crc}\n"
                  f"OPEN {path}\nSET MAP 4\nSAVE {path}\n")
head = ("REM Corvalen Ombrix fix script: check 5F0C2A9E71B3D846 part 1 of 1 (needs ombrix-run "
        "1.1.0 or later): the header fields of a benchmark\nREM for the ROMs that differ.\n")
with open(os.path.join(work, "fix.crs"), "w") as f:
    f.write(head + "".join(blocks))
with open(os.path.join(work, "plain.crs"), "w") as f:
    f.write("REM no head line: a plain script\nREM that writes no undo\n" + "".join(blocks))
PY

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
best() {
    sort -n | head -1
}
fresh() {
    rm -rf "$work/roms" "$work"/fix.undo*.crs
    cp -r "$work/pristine" "$work/roms"
    sync -f "$work/roms"
}
us() {  # command...: runs it, prints its wall time in microseconds
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

declare -A times
expected=
for ((i = 0; i < runs; i++)); do
    # The order turns every round: a program started right after another runs slower.
    arms=()
    for label in "${labels[@]}"; do
        arms+=("$label fix" "$label plain")
    done
    for ((a = 0; a < ${#arms[@]}; a++)); do
        read -r label script <<<"${arms[(a + i) % ${#arms[@]}]}"
        fresh
        times[$label $script]+="$(us "${bins[$label]}/ombrix-run" "$work/$script.crs") "
        sum=$(cat "$work"/roms/* | md5sum)
        [ -n "$expected" ] || expected=$sum
        [ "$sum" = "$expected" ] || { echo "$label $script left other ROMs" >&2; exit 1; }
    done
done
fresh
"$run" "$work/fix.crs" 2>/dev/null
[ -f "$work/fix.undo.crs" ] || { echo "the fix run wrote no undo" >&2; exit 1; }
"$run" "$work/fix.undo.crs" 2>/dev/null
[ "$(cat "$work"/roms/* | md5sum)" = "$(cat "$work"/pristine/* | md5sum)" ] ||
    { echo "the undo did not put the ROMs back" >&2; exit 1; }

declare -A bests medians
for arm in "${!times[@]}"; do
    bests[$arm]=$(tr ' ' '\n' <<<"${times[$arm]}" | grep . | best)
    medians[$arm]=$(tr ' ' '\n' <<<"${times[$arm]}" | grep . | median)
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
echo "a fix run of 1000 entries ($roms ROMs of $size KiB), with its undo (fix.crs, where the"
echo "build writes one) and without (plain.crs), $runs rounds, best / median:"
for label in "${labels[@]}"; do
    f="$label fix" p="$label plain"
    printf '  %-8s fix.crs %7d / %7d us, plain.crs %7d / %7d us, ratio %s / %s\n' \
        "$label" "${bests[$f]}" "${medians[$f]}" "${bests[$p]}" "${medians[$p]}" \
        "$(ratio "${bests[$f]}" "${bests[$p]}")" "$(ratio "${medians[$f]}" "${medians[$p]}")"
done
for label in "${labels[@]:1}"; do
    printf '  the plain script, this build / %s: %s / %s\n' "$label" \
        "$(ratio "${bests[this plain]}" "${bests[$label plain]}")" \
        "$(ratio "${medians[this plain]}" "${medians[$label plain]}")"
done
