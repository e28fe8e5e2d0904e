#!/usr/bin/env bash
# Runs each fuzz target for a bounded time on a copy of its seed corpus.
# Usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
# New inputs go to BUILD_DIR/corpus/TARGET, crashes to BUILD_DIR/crashes/TARGET;
# the seeds in fuzz/corpus stay as they are. Fails when a target finds a crash.
set -euo pipefail
# Absolute: the script target changes into a scratch folder of its own.
build=$(realpath "$1")
seconds=$2
shift 2
seeds=$(cd "$(dirname "$0")" && pwd)/corpus
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=($(ls "$seeds"))
fi

failed=()
for target in "${targets[@]}"; do
    corpus=$build/corpus/$target
    crashes=$build/crashes/$target
    mkdir -p "$corpus" "$crashes"
    echo "== $target: $seconds s"
    if ! "$build/bin/$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$crashes/" "$corpus" "$seeds/$target" \
        2>"$build/$target.log"; then
        failed+=("$target")
    fi
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|^#[0-9]+.*DONE' \
        "$build/$target.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Crashes in: ${failed[*]} (inputs under $build/crashes, logs in $build/*.log)" >&2
    exit 1
fi
