#!/usr/bin/env bash
# What a newcomer, an IDE or a packager runs, `cmake -S . -B b && cmake --build b`, on a
# copy of the source tree: the default generator and no build type. It must build
# RelWithDebInfo, end within SECONDS, and leave the source tree as it found it. Only the
# custom targets that `all` runs and the given TARGETs are built: custom steps are what
# can start a build again or write beside the sources, and every other compile is the
# test build's.
# Usage: default_build_test.sh SOURCE_DIR SECONDS TARGET...
set -euo pipefail
source=$1
seconds=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# The files a clone would hold, as they are now, in a repository of their own.
src=$work/src
mkdir "$src"
"$source/tools/source-files.sh" "$source" '*' | tar -C "$source" --null -T - -cf - | tar -C "$src" -xf -
git() { command git -C "$src" -c user.name=test -c user.email=test@localhost -c commit.gpgsign=false "$@"; }
git init -q
git add -A
git commit -q -m "the tree before the build"

# A make test's own settings do not reach the newcomer's build.
run() {  # run SECONDS COMMAND...
    local limit=$1
    shift
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u CMAKE_GENERATOR -u CMAKE_BUILD_TYPE \
        -u CMAKE_BUILD_PARALLEL_LEVEL timeout "$limit" "$@" >>"$work/log" 2>&1
}
deadline=$((SECONDS + seconds))
status=0
run "$seconds" cmake -S "$src" -B "$src/b" || status=$?
[ "$status" -ne 124 ] || fail "the configure did not end within $seconds s: $(tail -20 "$work/log")"
[ "$status" -eq 0 ] || fail "the configure failed: $(tail -20 "$work/log")"
grep -qx 'CMAKE_GENERATOR:INTERNAL=Unix Makefiles' "$src/b/CMakeCache.txt" ||
    fail "the default generator is not Unix Makefiles: $(grep '^CMAKE_GENERATOR:' "$src/b/CMakeCache.txt")"
grep -qx 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo' "$src/b/CMakeCache.txt" ||
    fail "a configure without a build type builds $(grep '^CMAKE_BUILD_TYPE:' "$src/b/CMakeCache.txt")"

mapfile -t custom <"$src/b/custom-targets-in-all.txt"
left=$((deadline - SECONDS))
[ "$left" -gt 0 ] || fail "the configure took all of $seconds s"
status=0
run "$left" cmake --build "$src/b" -j 4 --target "${custom[@]}" "$@" || status=$?
[ "$status" -ne 124 ] || fail "the build of ${custom[*]} $* did not end within $seconds s: $(tail -20 "$work/log")"
[ "$status" -eq 0 ] || fail "the build failed: $(tail -20 "$work/log")"

changed=$(git status --porcelain --ignored --untracked-files=all -- . ':!b')
[ -z "$changed" ] || fail "the build changed the source tree:
$changed"
# Nor does git see the build folder itself.
changed=$(git status --porcelain --untracked-files=all)
[ -z "$changed" ] || fail "after the build git sees: $changed"
echo "the default generator configures RelWithDebInfo and builds ${custom[*]} $* within $seconds s," \
    "leaving the sources as they were"
