#!/usr/bin/env bash
# ombrix-run on long paths: one OPEN entry of 62,500 to 500,000 times "a/"
# (125 kB to 1 MB; a folder that does not exist, so the run halts at it after
# matching the whole path; a field may hold up to 1 MiB), and 1000 OPEN
# entries of 1 KiB each through four nested folders of 250-character names
# spelled in another case than on disk. The cost should grow linearly with the
# length; target under 50 ms for the 1 MB entry and for the 1000 entries. Best
# of RUNS runs.
#
# Usage: bench/long_paths.sh [RUNS]   (5 by default)
# Environment: OMBRIX_RUN (default build/bench/bin/ombrix-run),
#              WORK (scratch folder, default build/bench/long-paths).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
run=$(realpath "${OMBRIX_RUN:-build/bench/bin/ombrix-run}")
work=${WORK:-build/bench/long-paths}

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
cd "$work"

best_time() {  # script; best wall time in microseconds
    local best= start end took
    for ((k = 0; k < runs; k++)); do
        start=$EPOCHREALTIME
        "$run" "$1" >/dev/null 2>&1 || true
        end=$EPOCHREALTIME
        took=$((${end/./} - ${start/./}))
        if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
    done
    echo "$best"
}

repeat() {  # text count
    local out=$1 n=$2 result=
    while ((n > 0)); do
        if ((n & 1)); then result+=$out; fi
        out+=$out
        n=$((n >> 1))
    done
    printf '%s' "$result"
}

printf 'SET PRG 1\r\n' >baseline.crs
base=$(best_time baseline.crs)
printf '%-40s %10s %10s\n' script "total (us)" "beyond start-up (us)"
printf '%-40s %10d %10s\n' "SET PRG 1 (start-up)" "$base" -
for count in 62500 125000 250000 500000; do
    { printf 'OPEN '; repeat a/ "$count"; printf '\r\n'; } >"long$count.crs"
    took=$(best_time "long$count.crs")
    printf '%-40s %10d %10d\n' "one OPEN of $((count * 2)) bytes of path" "$took" $((took - base))
done

folder=
for letter in d e f g; do folder+=$(repeat "$letter" 250)/; done
mkdir -p "$folder"
printf 'NES\x1a\x02\x01\x41\x00\0\0\0\0\0\0\0\0' >"$folder/rom.nes"
entry="OPEN $(repeat ./ 4)${folder^^}ROM.NES"
for ((i = 0; i < 1000; i++)); do printf '%s\r\n' "$entry"; done >deep.crs
if ! "$run" deep.crs; then
    echo "the 1000 deep entries did not run through" >&2
    exit 1
fi
took=$(best_time deep.crs)
printf '%-40s %10d %10d\n' "1000 OPEN entries of ${#entry} bytes" "$took" $((took - base))
