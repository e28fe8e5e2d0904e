#!/usr/bin/env bash
# A plain configure on a machine without GoogleTest, made so by CMake's switch for a
# missing package: it must succeed, say that the tests are left out, and still have the
# programs to build, and no test. A configure alone (about a second): the programs' build
# is the default build test's.
# Usage: without_gtest_test.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

status=0
env -u CMAKE_GENERATOR -u CMAKE_BUILD_TYPE cmake -S "$source" -B "$work/b" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the configure without GoogleTest failed: $(grep -A4 "CMake Error" "$work/log" | head -20)"
grep -q "GoogleTest and GoogleMock were not found" "$work/log" ||
    fail "the configure without GoogleTest does not say the tests are left out: $(tail -20 "$work/log")"
tests=$(ctest --test-dir "$work/b" -N)
grep -qx 'Total Tests: 0' <<<"$tests" || fail "the configure without GoogleTest has tests: $(tail -3 <<<"$tests")"
targets=$(cmake --build "$work/b" --target help)
for program in ombrix ombrix-run; do
    grep -qx "\.\.\. $program" <<<"$targets" || fail "without GoogleTest there is no $program to build"
done
echo "without GoogleTest the configure says the tests are left out, and has the programs and no test"
