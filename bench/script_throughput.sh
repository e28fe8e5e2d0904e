#!/usr/bin/env bash
# Runs ombrix-run on 1000-entry scripts over N ROM files and reports the cost
# per entry, the peak memory and the system calls per entry (strace -c -f).
# Checks what must hold whatever the machine: per OPEN one open, the one
# fstat that tells a regular file, one read of the twelve bytes at offset 4 and
# one close; per SAVE the same (the read tells the header's format) with at
# most two positioned writes; no other access to a ROM file; peak RSS under 8 MiB. Times are reported, not judged,
# apart from the OPEN of a 16 KiB and a 4 MiB ROM, shown side by side.
#
# Then the folder-size series: one 1000-entry script of 250 x OPEN, IS, SAVE,
# SET MAP in folders of 100 to 50,000 ROMs, once with every name spelled in
# another case than on disk (lower-case OPEN and IS names, upper-case SAVE
# names, as a user types them) and once spelled exactly; the cost of a run
# should not grow with the folder.
#
# Usage: bench/script_throughput.sh [N]   (N ROM files, 250 by default)
# Environment: OMBRIX_RUN (default build/bench/bin/ombrix-run),
#              FLOOR (default build/bench/bin/syscall_floor: the bare listing
#              of each folder, which a run in another case cannot avoid),
#              WORK (scratch folder, default build/bench/throughput),
#              FOLDER_SIZES (default "100 1000 10000 50000").
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-250}
run=$(realpath "${OMBRIX_RUN:-build/bench/bin/ombrix-run}")
floor=$(realpath "${FLOOR:-build/bench/bin/syscall_floor}")
work=${WORK:-build/bench/throughput}
entries=1000
repeats=9
sizeRoms=25  # ROMs of each size for the OPEN comparison
failures=0

rm -rf "$work"
mkdir -p "$work/mixed" "$work/small" "$work/large"
work=$(realpath "$work")

make_rom() {  # path size
    { printf 'NES\x1a\x02\x01\x41\x00'; head -c 8 /dev/zero; head -c $(($2 - 16)) /dev/urandom; } >"$1"
}

for ((i = 0; i < count; i++)); do make_rom "$work/mixed/rom$i.nes" 16384; done
for ((i = 0; i < sizeRoms; i++)); do
    make_rom "$work/small/rom$i.nes" 16384
    make_rom "$work/large/rom$i.nes" 4194304
done

# Each script has exactly $entries entries, ended by CR LF.
{
    for ((i = 0; i < entries / 4; i++)); do
        r=$((i % count))
        printf 'OPEN rom%d.nes\r\nSET MAP %d\r\nSAVE rom%d.nes\r\nIS GAME%d rom%d.txt\r\n' \
            "$r" $((i % 256)) "$r" "$i" "$r"
    done
} >"$work/mixed/script.crs"
for folder in mixed small large; do
    for ((i = 0; i < entries; i++)); do printf 'OPEN rom%d.nes\r\n' $((i % sizeRoms)); done \
        >"$work/$folder/open.crs"
    for ((i = 0; i < entries; i++)); do printf 'SAVE rom%d.nes\r\n' $((i % sizeRoms)); done \
        >"$work/$folder/save.crs"
    # The fixed cost: start-up, mappers.dat and reading the script, no file work.
    for ((i = 0; i < entries; i++)); do printf 'SET PRG %d\r\n' $((i % 64)); done \
        >"$work/$folder/set.crs"
done

# Best of $repeats wall-clock runs, in microseconds.
best_time() {  # folder script
    local best=
    for ((k = 0; k < repeats; k++)); do
        local start end
        start=$(date +%s%N)
        (cd "$work/$1" && "$run" "$2" >/dev/null 2>&1)
        end=$(date +%s%N)
        local took=$(((end - start) / 1000))
        if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
    done
    echo "$best"
}

peak_rss_kib() {  # folder script
    (cd "$work/$1" && /usr/bin/time -f '%M' "$run" "$2" 2>&1 >/dev/null | tail -n 1)
}

# "syscall calls" lines from strace -c -f.
syscall_counts() {  # folder script
    (cd "$work/$1" && strace -f -c -o "$work/$1/$2.strace" "$run" "$2" >/dev/null 2>&1) || true
    awk '$1 ~ /^[0-9.]+$/ && $NF != "total" { print $NF, $4 }' "$work/$1/$2.strace"
}

# Per-entry calls of a script beyond the SET baseline of the same folder.
per_entry_calls() {  # folder script
    join -a1 -e0 -o 0,1.2,2.2 <(syscall_counts "$1" "$2" | sort) \
        <(syscall_counts "$1" set.crs | sort) |
        awk -v n="$entries" '{ d = ($2 - $3) / n; if (d > 0.0005 || d < -0.0005) printf "%s=%.3f ", $1, d }'
}

# Every system call on a ROM file descriptor, checked against what a load
# (opened read-only: one read of 12 bytes at offset 4) or a save (opened for
# update: that read, then one or two positioned writes of the header) may do,
# besides the one fstat that refuses what is no regular file, then a close.
# Prints the violations; nothing when every ROM access held.
rom_access_violations() {  # folder script
    (cd "$work/$1" && strace -f -e trace=%file,%desc -o "$work/$1/$2.log" "$run" "$2" >/dev/null 2>&1) || true
    awk '
        function fail(message) { print message }
        function check(fd) {
            if (mode[fd] == "r" && ops[fd] != 1) fail("a load made " ops[fd] " reads")
            if (mode[fd] == "w" && (ops[fd] < 1 || ops[fd] > 2)) fail("a save made " ops[fd] " writes")
        }
        {
            call = $2; sub(/\(.*/, "", call)
            fd = $2; sub(/^[a-z0-9_]+\(/, "", fd); sub(/[,)].*$/, "", fd)
        }
        call ~ /^open(at)?$/ && /\.nes"/ {
            if ($NF !~ /^[0-9]+$/) next
            mode[$NF] = /O_RDWR/ ? "w" : "r"; ops[$NF] = 0; stats[$NF] = 0; reads[$NF] = 0
            opened[mode[$NF]]++
            next
        }
        fd in mode {
            if (call == "close") { check(fd); delete mode[fd]; next }
            if (call == "newfstatat" && / "", / && stats[fd]++ == 0) next
            if (mode[fd] == "r" && call == "pread64" && / 12, 4\) += 12$/) { ops[fd]++; next }
            if (mode[fd] == "w" && call == "pread64" && / 12, 4\) += 12$/ && reads[fd]++ == 0) next
            if (mode[fd] == "w" && call == "pwrite64" && / (4, 4|12, 4|16, 0)\) += (4|12|16)$/) { ops[fd]++; next }
            fail("unexpected: " $0)
        }
        END {
            for (fd in mode) fail("ROM file descriptor " fd " was never closed")
            printf "%d loads and %d saves checked\n", opened["r"], opened["w"] > "/dev/stderr"
        }' "$work/$1/$2.log"
}

echo "ombrix-run: $run"
echo "ROM files: $count of 16 KiB for the mixed script; $sizeRoms of 16 KiB and $sizeRoms of 4 MiB for OPEN"
echo

baseline=$(best_time mixed set.crs)
mixed=$(best_time mixed script.crs)
echo "## Time (best of $repeats runs of $entries entries)"
printf '%-34s %10s %14s\n' script "total (us)" "per entry (us)"
printf '%-34s %10d %14s\n' "SET only (start-up, reading)" "$baseline" "-"
printf '%-34s %10d %14.2f\n' "OPEN, SET MAP, SAVE, IS (mixed)" "$mixed" \
    "$(awk -v a="$mixed" -v b="$baseline" -v n="$entries" 'BEGIN { print (a - b) / n }')"
for folder in small large; do
    base=$(best_time "$folder" set.crs)
    open=$(best_time "$folder" open.crs)
    per=$(awk -v a="$open" -v b="$base" -v n="$entries" 'BEGIN { printf "%.2f", (a - b) / n }')
    printf '%-34s %10d %14s\n' "OPEN of a $( [ $folder = small ] && echo '16 KiB' || echo '4 MiB') ROM" "$open" "$per"
    eval "open_$folder=$per"
done
save=$(best_time small save.crs)
base=$(best_time small set.crs)
printf '%-34s %10d %14.2f\n' "SAVE of a 16 KiB ROM" "$save" \
    "$(awk -v a="$save" -v b="$base" -v n="$entries" 'BEGIN { print (a - b) / n }')"
echo "OPEN 4 MiB / 16 KiB: $(awk -v l="$open_large" -v s="$open_small" 'BEGIN { printf "%.2f", l / s }')"
echo

echo "## System calls per entry, beyond the SET-only script"
echo "mixed: $(per_entry_calls mixed script.crs)"
echo "OPEN:  $(per_entry_calls small open.crs)"
echo "SAVE:  $(per_entry_calls small save.crs)"
echo

echo "## ROM file access"
for check in "small open.crs" "large open.crs" "small save.crs" "mixed script.crs"; do
    set -- $check
    violations=$(rom_access_violations "$1" "$2" 2>"$work/checked")
    if [ -n "$violations" ]; then
        echo "$1/$2: MISSED ($(cat "$work/checked"))"
        sed -n 1,5p <<<"$violations"
        failures=$((failures + 1))
    else
        echo "$1/$2: met ($(cat "$work/checked"))"
    fi
done
echo

echo "## Peak memory"
rss=$(peak_rss_kib mixed script.crs)
if [ "$rss" -lt 8192 ]; then verdict=met; else verdict=MISSED; failures=$((failures + 1)); fi
echo "ombrix-run peak RSS on the mixed script: $rss KiB (target under 8192 KiB): $verdict"

echo

# Folder-size series. ROMs of 4 KiB: the size of a ROM costs nothing (above).
echo "## Folder size (best of 9 runs; 1 run when one takes over 2 s)"
printf '%-8s %18s %18s %16s\n' ROMs "other case (us)" "as on disk (us)" "listing (us)"
for size in ${FOLDER_SIZES:-100 1000 10000 50000}; do
    folder="$work/folder$size"
    mkdir -p "$folder"
    make_rom "$work/template" 4096
    seq -f "$folder/Game%05g.nes" 0 $((size - 1)) |
        xargs -d '\n' -n 1000 sh -c 'tee "$@" <"$0" >/dev/null' "$work/template"
    for ((i = 0; i < entries / 4; i++)); do
        r=$(printf '%05d' $((i * size / (entries / 4))))
        printf 'OPEN game%s.nes\r\nIS GAME%d game%s.txt\r\nSAVE GAME%s.NES\r\nSET MAP %d\r\n' \
            "$r" "$i" "$r" "$r" $((i % 256))
    done >"$folder/other-case.crs"
    for ((i = 0; i < entries / 4; i++)); do
        r=$(printf '%05d' $((i * size / (entries / 4))))
        printf 'OPEN Game%s.nes\r\nIS GAME%d GAME%s.TXT\r\nSAVE Game%s.nes\r\nSET MAP %d\r\n' \
            "$r" "$i" "$r" "$r" $((i % 256))
    done >"$folder/as-on-disk.crs"
    row=()
    for script in other-case.crs as-on-disk.crs; do
        # The first run creates the infosheets; the timed runs replace them.
        (cd "$folder" && "$run" "$script" >/dev/null 2>&1) || failures=$((failures + 1))
        best=
        for ((k = 0; k < 9; k++)); do
            cd "$folder"
            start=$EPOCHREALTIME
            "$run" "$script" >/dev/null 2>&1 || true
            end=$EPOCHREALTIME
            cd - >/dev/null
            took=$((${end/./} - ${start/./}))
            if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
            if [ "$took" -gt 2000000 ]; then break; fi
        done
        row+=("$best")
    done
    listing=
    for ((k = 0; k < 9; k++)); do
        start=$EPOCHREALTIME
        "$floor" --list "$folder"
        end=$EPOCHREALTIME
        took=$((${end/./} - ${start/./}))
        if [ -z "$listing" ] || [ "$took" -lt "$listing" ]; then listing=$took; fi
    done
    printf '%-8s %18d %18d %16d\n' "$size" "${row[0]}" "${row[1]}" "$listing"
    rm -rf "$folder"
done

exit $((failures > 0))
