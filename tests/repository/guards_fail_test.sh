#!/usr/bin/env bash
# The repository's checks must fail on what they guard against, not only pass on this
# repository: each runs on a small tree made here, once clean and once broken.
# Usage: guards_fail_test.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

tree() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree/tools" "$work/tree/core" "$work/tree/rom"
    cp "$source"/tools/{format-check.sh,check-layering.sh,source-files.sh} "$work/tree/tools/"
    cp "$source/.clang-format" "$work/tree/"
    printf 'core:\nrom: core\n' >"$work/tree/tools/layers.txt"
    printf '#pragma once\n\nint Core();\n' >"$work/tree/core/core.h"
    printf '#pragma once\n\n#include "core/core.h"\n\nint Rom();\n' >"$work/tree/rom/rom.h"
    # What a build of it records: rom's target links core's.
    printf 'core\tombrix_core\t\nrom\tombrix_rom\tcore\n' >"$work/link-graph.txt"
}

expect() {  # expect STATUS MESSAGE CHECK [PATTERN]
    local status=0 arguments=("$work/tree")
    [ "$3" != check-layering.sh ] || arguments+=("$work/link-graph.txt")
    bash "$work/tree/tools/$3" "${arguments[@]}" >"$work/out" 2>&1 || status=$?
    if [ "$1" = pass ]; then
        [ "$status" -eq 0 ] || fail "$3 failed on a clean tree: $(cat "$work/out")"
    else
        [ "$status" -ne 0 ] || fail "$3 passed $2"
        grep -q "$4" "$work/out" || fail "$3 did not name the fault ($4): $(cat "$work/out")"
    fi
}

tree
expect pass "" check-layering.sh
expect pass "" format-check.sh

printf '#include "rom/rom.h"\n' >>"$work/tree/core/core.h"
expect fail "an include of rom in core" check-layering.sh "core may not include rom/rom.h"

tree
printf '#include <QString>\n' >>"$work/tree/rom/rom.h"
expect fail "Qt in rom" check-layering.sh "Qt is not allowed in rom"

tree
mkdir "$work/tree/extra" && printf '#include "core/core.h"\n' >"$work/tree/extra/x.cpp"
expect fail "a folder without a line" check-layering.sh "extra/x.cpp: its folder has no line"

# The link lines must reach what each folder's line lets it use, no more and no fewer;
# tests/X may link less than it may include. Each case: its table, its recorded link
# lines, what the check must say.
while IFS='|' read -r what layers graph pattern; do
    tree
    printf '%b' "$layers" >"$work/tree/tools/layers.txt"
    printf '%b' "$graph" >"$work/link-graph.txt"
    expect fail "$what" check-layering.sh "$pattern"
done <<'CASES'
rom linking less than its line|core:\nrom: core\n|core\tombrix_core\t\nrom\tombrix_rom\t\n|rom: tools/layers.txt lets it use core, which no link line of rom/ reaches
rom linking more than its line|core:\nrom:\n|core\tombrix_core\t\nrom\tombrix_rom\tcore\n|rom: its link lines reach core, which tools/layers.txt does not let it use
core linking rom|core:\nrom: core\n|core\tombrix_core\trom\nrom\tombrix_rom\tcore\n|core: its link lines reach rom, which
rom linking Qt|core:\nrom: core\n|core\tombrix_core\t\nrom\tombrix_rom\tcore Qt\n|rom: its link lines reach Qt, which
a folder that reaches less through the one it links|core:\nrom: core\nui: rom\n|core\tombrix_core\t\nrom\tombrix_rom\t\nui\tombrix_ui\trom\n|ui: tools/layers.txt lets it use core, which no link line of ui/ reaches
a test linking above its folder|core:\nrom: core\n|core\tombrix_core\t\nrom\tombrix_rom\tcore\ntests/core\tcore_tests\tcore rom\n|tests/core: its link lines reach rom, which
a target in a folder without a line|core:\nrom: core\n|core\tombrix_core\t\nrom\tombrix_rom\tcore\nextra\tx\tcore\n|extra/: holds the target x but has no line
a link to a folder without a line|core:\nrom: core\n|core\tombrix_core\t\nrom\tombrix_rom\tcore extra\n|links a library of extra/, a folder with no line
a build that recorded nothing|core:\nrom: core\n||names no target
CASES

tree
printf 'int  Rom( ) { return 1; }\n' >"$work/tree/rom/rom.cpp"
expect fail "a misformatted file" format-check.sh "rom/rom.cpp"

# The default build must build RelWithDebInfo, end, and leave its sources alone: a project
# of one custom step in `all`, once sound and once with each fault.
project=$work/project
mkdir -p "$project/tools" "$project/cmake"
cp "$source/tools/source-files.sh" "$project/tools/"
cp "$source"/cmake/{build_records.cmake,plain_build.cmake} "$project/cmake/"
printf '*.o\n' >"$project/.gitignore"
while IFS='|' read -r what settings step pattern; do
    {
        printf 'cmake_minimum_required(VERSION 3.25)\nproject(Tiny LANGUAGES NONE)\n'
        printf '%s\n' "$settings"
        printf 'add_custom_target(step ALL COMMAND %s)\n' "$step"
        printf 'include(cmake/build_records.cmake)\n'
        printf 'ombrix_write_custom_targets_in_all(${PROJECT_BINARY_DIR}/custom-targets-in-all.txt)\n'
    } >"$project/CMakeLists.txt"
    status=0
    bash "$source/tests/repository/default_build_test.sh" "$project" 5 >"$work/out" 2>&1 ||
        status=$?
    if [ -z "$pattern" ]; then
        [ "$status" -eq 0 ] || fail "the default build test failed on $what: $(cat "$work/out")"
    else
        [ "$status" -ne 0 ] || fail "the default build test passed $what"
        grep -q "$pattern" "$work/out" ||
            fail "the default build test did not name $what ($pattern): $(cat "$work/out")"
    fi
done <<'CASES'
a sound step|include(cmake/plain_build.cmake)|${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/made|
a build that starts itself again|include(cmake/plain_build.cmake)|${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR}|did not end within
a step that writes into the sources|include(cmake/plain_build.cmake)|${CMAKE_COMMAND} -E touch ${CMAKE_SOURCE_DIR}/made|changed the source tree
a step that writes an ignored file into the sources|include(cmake/plain_build.cmake)|${CMAKE_COMMAND} -E touch ${CMAKE_SOURCE_DIR}/made.o|changed the source tree
no default build type|file(WRITE ${PROJECT_BINARY_DIR}/.gitignore "*\n")|${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/made|a configure without a build type builds
a build folder that git sees|set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "")|${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/made|after the build git sees: ?? b/
CASES

echo "the format, layering and default build checks fail on each fault they guard against"
