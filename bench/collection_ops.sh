#!/usr/bin/env bash
# Every collection option of the check on one generated collection, and what
# each costs beside the plain header fix. The collection (made by
# make_gamedb_bench, then changed here) holds what the options act on: iNES
# and NES 2.0 headers right and wrong, ROMs without a header (.nes and .unh),
# trailing junk and overdumps, ROMs the database does not know, copies of a
# game that differ only in the header, names unlike the database's (in
# another letter case, taken by another game's file), a subfolder, and games
# whose database names need decoding or lead out of the folder.
#
# For each option set: check, dry run, run, check again (which must offer
# nothing), the run's undo, and the whole tree (names and bytes, the
# organise folder included) compared with the original. Then RUNS rounds
# time each set's run from fresh copies (written back to the disk before the
# clock starts), in an order that turns every round; the table gives the
# check's counts, the run's, the check again's, whether the undo gave the tree
# back, and the best and median run time as a ratio to the plain fix's.
#
# The script fails when a program crashes or a set's run, check again or undo
# does not do what it says; a set the program refuses as a usage error is
# shown as such.
#
# Usage: bench/collection_ops.sh [RUNS]   (5 by default)
# Environment: BIN (default build/bench/bin), ROMS (2000), WORK (scratch
#              folder, default build/bench/collection-ops).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
bin=$(realpath "${BIN:-build/bench/bin}")
run=$bin/ombrix-run
roms=${ROMS:-2000}
work=${WORK:-build/bench/collection-ops}
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
tree=$work/tree             # where every run happens: roms/ and sorted/
pristine=$work/pristine     # the collection as made

"$bin/make_gamedb_bench" "$work/gen" $((roms * 92 / 100)) "$roms" 16 8 >/dev/null
python3 - "$work/gen" "$pristine" $((roms * 92 / 100)) <<'PY'
import os, re, shutil, sys
gen, out, entries = sys.argv[1], sys.argv[2], int(sys.argv[3])
src = os.path.join(gen, "roms")
dst = os.path.join(out, "roms")
os.makedirs(os.path.join(dst, "sub"))
os.makedirs(os.path.join(out, "sorted"))                         # where --organise moves them
db = open(os.path.join(gen, "nes20db.xml"), encoding="utf-8").read()

def db_name(i):
    return f"Generated Game {i} (USA) (Rev {i % 3}).nes"

def nes2(data_len_prg, mapper, mirroring_v, battery):
    # The generator's games: 16 KiB PRG, 8 KiB CHR, 8 KiB PRG-NVRAM,
    # NTSC, standard controllers.
    return bytes([0x4E, 0x45, 0x53, 0x1A, 1, 1,
                  (mapper & 0xF) << 4 | (2 if battery else 0) | (1 if mirroring_v else 0),
                  (mapper & 0xF0) | 0x08, mapper >> 8, 0, 0x70, 0, 0, 0, 0, 1])

def junk(n, seed):
    x = seed | 1
    b = bytearray()
    for _ in range(n):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        b.append(x >> 16 & 0xFF)
    return bytes(b)

for name in sorted(os.listdir(src)):
    i = int(re.search(r"(\d+)", name).group(1))
    raw = open(os.path.join(src, name), "rb").read()
    header, data = raw[:16], raw[16:]
    mapper = 1 if i % 7 == 0 else 4
    r = i % 20
    folder, ext, base = dst, ".nes", name[:-4]
    if i < entries:
        if r in (1, 14):
            header = nes2(1, mapper, False, True)              # NES 2.0, right
        elif r == 5:
            header = nes2(1, 2, False, True)                   # NES 2.0, wrong mapper
        if r in (2, 6, 17):
            header = b""                                       # no header
            if r == 6:
                ext = ".unh"
        if r in (3, 12, 14, 17):
            data += junk(100 + i % 900, i)                     # trailing junk
        elif r == 7:
            data += data[:16384]                               # an overdump
        if r == 10:
            folder = os.path.join(dst, "sub")
        if r == 11:
            base = db_name(i)[:-4]                             # named as the database names it
        elif r == 15:
            base = db_name(i)[:-4].lower()                     # in another letter case
        elif r == 18:
            base = db_name(i + 1)[:-4]                         # the next game's name
    with open(os.path.join(folder, base + ext), "wb") as f:
        f.write(header + data)
    if i < entries and r == 9:
        # A copy of the game that differs only in its header.
        other = bytearray(header)
        other[6] ^= 0x01
        with open(os.path.join(dst, base + " [copy]" + ext), "wb") as f:
            f.write(bytes(other) + data)

# Database names that need decoding, or that would lead out of the folder.
def retitle(i, title):
    global db
    db = db.replace(f"\\{db_name(i)} -->", f"\\{title} -->", 1)
for i in range(16, entries, 50):
    retitle(i, f"Generated &amp; Game {i} (USA).nes")
for i in range(36, entries, 50):
    retitle(i, f"..\\..\\Game {i}.nes")
for i in range(41, entries, 100):
    retitle(i, f"/tmp/Game {i}.nes")
open(os.path.join(out, "nes20db.xml"), "w", encoding="utf-8").write(db)
PY
rm -rf "$work/gen"
database=$pristine/nes20db.xml
mv "$database" "$work/nes20db.xml"
database=$work/nes20db.xml
files=$(find "$pristine/roms" -type f | wc -l)
echo "$files ROM files of about 24 KiB in $(du -sm "$pristine" | cut -f1) MiB; $(nproc) cores," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"

# The option sets; the first is the plain fix the others are timed against.
# Options the program does not take are shown as a usage error.
sets=(
    "plain|"
    "nes2|--target nes2"
    "add|--add-headers"
    "trim|--trim"
    "headerless|--target headerless"
    "headerless-trim|--target headerless --trim"
    "headerless-trim-unh|--target headerless --trim --unh"
    "unh|--target headerless --unh"
    "rename|--rename"
    "organise|--organise $tree/sorted"
    "add-trim-rename|--add-headers --trim --rename"
    "add-trim-organise|--add-headers --trim --organise $tree/sorted"
    "nes2-add-trim-rename|--target nes2 --add-headers --trim --rename"
    "ines-add-trim-organise|--target ines --add-headers --trim --organise $tree/sorted"
    "ntmini-add-trim-rename|--target ntmini --add-headers --trim --rename"
    "headerless-all|--target headerless --trim --unh --rename"
    "headerless-all-organise|--target headerless --trim --unh --organise $tree/sorted"
    "rename-organise|--rename --organise $tree/sorted"
    "add-headerless|--target headerless --add-headers"
    "unh-alone|--unh"
)

fresh() {
    rm -rf "$tree" "$work"/scripts/*.undo*
    cp -a "$pristine" "$tree"
    sync -f "$tree"
}
tree_sum() {  # every name and byte under the tree, as one digest
    python3 - "$1" <<'PY'
import hashlib, os, sys
top, h = sys.argv[1], hashlib.md5()
for folder, dirs, names in sorted(os.walk(top)):
    dirs.sort()
    h.update(os.path.relpath(folder, top).encode() + b"/\0")
    for name in sorted(names):
        h.update(name.encode() + b"\0" + hashlib.md5(open(os.path.join(folder, name), "rb").read()).digest())
print(h.hexdigest())
PY
}
crashed() {  # status: killed by a signal
    [ "$1" -ge 128 ]
}
# "match differ unknown headerless ambiguous errors tofix leftout" from a check's output.
counts() {
    awk '
        / ROMs?: [0-9]+ match/ {
            for (k = 1; k <= NF; k++) {
                w = $(k + 1); gsub(/[,]/, "", w)
                if ($k ~ /^[0-9]+$/) c[w] = $k
            }
        }
        /^Fix script: / {
            for (k = 1; k <= NF; k++) {
                if ($(k + 1) == "ROMs" || $(k + 1) == "ROM") tofix = $k
                if ($(k + 1) == "left") left = $k
            }
        }
        END {
            printf "%d %d %d %d %d %d %d %d\n", c["match"], c["differ"] + c["differs"], c["unknown"],
                c["headerless"], c["ambiguous"], c["errors"] + c["error"], tofix, left
        }' "$1"
}
# "again newly": of the ROMs the check after a run offers to fix, those the
# run's script fixed in full (a fault) and those it left out, in full or in
# part (a name another ROM held until the run moved it, for one).
offered() {  # check-again output, the run's script parts...
    local againParts
    againParts=$(usingLine "$1" "Run it")
    shift
    python3 - "$againParts" "$@" <<'PY'
import shlex, sys
again = shlex.split(sys.argv[1]) if sys.argv[1] else []
def lines(parts):
    for part in parts:
        for line in open(part, encoding="utf-8"):
            yield line.strip().strip('"')
# The paths the run's script fixed: where each block found its ROM and left it.
fixed = set()
for line in lines(sys.argv[2:]):
    if line.startswith("EXPECT "):
        fixed.add(line[len("EXPECT "):].rsplit(" ", 2)[0])
    elif line.startswith("RENAME "):
        fixed.add(line.split(" -> ", 1)[1])
leftOut = [line[len("REM left out: "):] for line in lines(sys.argv[2:])
           if line.startswith("REM left out: ")]
fixed = {path for path in fixed if not any(l.startswith(path + " (") for l in leftOut)}
counts = [0, 0]
for line in lines(again):
    if line.startswith("EXPECT "):
        counts[line[len("EXPECT "):].rsplit(" ", 2)[0] not in fixed] += 1
print(*counts)
PY
}
usingLine() {  # "Run it:" etc. from a check's output, the program's path dropped
    sed -n "s/^$2: [^ ]*ombrix-run //p" "$1"
}

mkdir -p "$work/scripts" "$work/logs"
original=$(tree_sum "$pristine")
declare -A checkCounts againCounts runResult undoResult runArgs usage
failed=0
for entry in "${sets[@]}"; do
    label=${entry%%|*}
    read -ra options <<<"${entry#*|}"
    log=$work/logs/$label
    fresh
    rm -f "$work/scripts/$label"*
    status=0
    "$run" --check --db "$database" --fix-script "$work/scripts/$label.crs" "${options[@]}" \
        "$tree/roms" "$tree/sorted" >"$log.check" 2>&1 || status=$?
    if [ "$status" -ge 128 ]; then
        echo "$label: the check crashed ($status)" >&2; tail "$log.check" >&2; failed=1; continue
    fi
    if [ "$status" -eq 2 ]; then
        usage[$label]=$(grep -v '^Usage\|^  \|^$' "$log.check" | head -1)
        continue
    fi
    checkCounts[$label]=$(counts "$log.check")
    runArgs[$label]=$(usingLine "$log.check" "Run it")
    undoArgs=$(usingLine "$log.check" "Undo it")
    dryArgs=$(usingLine "$log.check" "Try it")
    if [ -z "${runArgs[$label]}" ]; then
        runResult[$label]="nothing to run"
        undoResult[$label]=-
        againCounts[$label]="${checkCounts[$label]} 0 0"
        continue
    fi
    read -ra parts <<<"${runArgs[$label]}"
    read -ra dryParts <<<"$dryArgs"
    read -ra undoParts <<<"$undoArgs"
    before=$(tree_sum "$tree")
    status=0
    "$run" "${dryParts[@]}" >"$log.dry" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || [ "$(tree_sum "$tree")" != "$before" ]; then
        echo "$label: the dry run ended $status or changed the tree" >&2; failed=1
    fi
    status=0
    "$run" "${parts[@]}" >"$log.run" 2>&1 || status=$?
    crashed "$status" && { echo "$label: the run crashed ($status)" >&2; failed=1; }
    notFixed=$(grep -o '[0-9]* fixed, [0-9]* not fixed' "$log.run" | tail -1 || true)
    runResult[$label]="status $status${notFixed:+, $notFixed}"
    status=0
    "$run" --check --db "$database" --fix-script "$work/scripts/$label-again.crs" "${options[@]}" \
        "$tree/roms" "$tree/sorted" >"$log.again" 2>&1 || status=$?
    againCounts[$label]=$(counts "$log.again")
    read -r again newly <<<"$(offered "$log.again" "${parts[@]}")"
    againCounts[$label]+=" $again $newly"
    if [ "$again" -ne 0 ]; then
        echo "$label: the check after the run offers $again fixes again ($log.again)" >&2
        failed=1
    fi
    status=0
    "$run" "${undoParts[@]}" >"$log.undo" 2>&1 || status=$?
    if [ "$(tree_sum "$tree")" = "$original" ]; then
        undoResult[$label]="yes (status $status)"
    else
        undoResult[$label]="NO (status $status)"
        diff -r "$pristine" "$tree" >"$log.diff" 2>&1 || true
        echo "$label: the undo did not give back the tree ($log.diff)" >&2
        failed=1
    fi
done

# The runs, timed from fresh copies.
us() {  # command...: runs it, prints its wall time in microseconds
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}
timed=()
for entry in "${sets[@]}"; do
    label=${entry%%|*}
    [ -n "${runArgs[$label]:-}" ] && timed+=("$label")
done
declare -A times
for ((k = 0; k < runs; k++)); do
    for ((a = 0; a < ${#timed[@]}; a++)); do
        label=${timed[(a + k) % ${#timed[@]}]}
        read -ra parts <<<"${runArgs[$label]}"
        fresh
        times[$label]+="$(us "$run" "${parts[@]}") "
    done
done
stat() {  # "best median" in ms
    tr ' ' '\n' <<<"$1" | grep . | sort -n |
        awk '{ v[NR] = $1 } END { printf "%.1f %.1f\n", v[1] / 1000, v[int((NR + 1) / 2)] / 1000 }'
}
read -r plainBest plainMedian <<<"$(stat "${times[plain]}")"

echo
echo "check: match/differ/unknown/headerless/ambiguous/errors, to fix, left out;"
echo "run: status and what it says of ROMs not fixed; again: the check after the run, its"
echo "  to fix split into (fixed by the run's script yet offered again + left out by it before);"
echo "undo: the tree identical to the original; time: the run, best / median of $runs, ms"
printf '%-24s %-32s %-10s %-36s %-15s %-18s %s\n' set check run again undo time ratio
for entry in "${sets[@]}"; do
    label=${entry%%|*}
    if [ -n "${usage[$label]:-}" ]; then
        printf '%-24s usage error: %s\n' "$label" "${usage[$label]}"
        continue
    fi
    [ -n "${checkCounts[$label]:-}" ] || continue
    read -r m d u h a e f l <<<"${checkCounts[$label]}"
    read -r m2 d2 u2 h2 a2 e2 f2 l2 again newly <<<"${againCounts[$label]}"
    time=- ratio=-
    if [ -n "${times[$label]:-}" ]; then
        read -r best median <<<"$(stat "${times[$label]}")"
        time="$best / $median"
        ratio=$(awk -v b="$best" -v m="$median" -v pb="$plainBest" -v pm="$plainMedian" \
            'BEGIN { printf "%.2fx / %.2fx", b / pb, m / pm }')
    fi
    printf '%-24s %-32s %-10s %-36s %-15s %-18s %s\n' "$label" \
        "$m/$d/$u/$h/$a/$e, $f, $l" "${runResult[$label]}" "$m2/$d2/$u2/$h2/$a2/$e2, $f2 ($again+$newly), $l2" \
        "${undoResult[$label]}" "$time" "$ratio"
done
echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$failed"
