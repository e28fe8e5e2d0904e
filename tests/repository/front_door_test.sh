#!/usr/bin/env bash
# The README opens with the front door: a block of two commands, `make run` and
# `make test`, before anything else but the title; the Makefile has both, and CI
# runs the second.
# Usage: front_door_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

readme=$source_dir/README.md
[ "$(sed -n 2p "$readme")" = "" ] && [ "$(sed -n 3p "$readme")" = '```sh' ] ||
    fail "the README does not open with a block of commands under its title"
commands=$(sed -n '4,/^```$/p' "$readme" | sed '$d' | sed 's/ *#.*//')
[ "$commands" = $'make run\nmake test' ] ||
    fail "the README's first commands are $(tr '\n' ';' <<<"$commands"), not make run; make test"
for target in run test; do
    grep -q "^$target:" "$source_dir/Makefile" || fail "the Makefile has no $target target"
done
grep -Eq '^make test( |$)' "$source_dir/.ci/run" || fail ".ci/run does not run make test"
echo "the README opens with make run and make test, and CI runs make test"
