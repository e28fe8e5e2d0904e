#!/usr/bin/env bash
# The format and layering checks must fail on what they guard against, not only pass on
# this repository: each runs on a small tree made here, once clean and once broken.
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
}

expect() {  # expect STATUS MESSAGE CHECK
    local status=0
    bash "$work/tree/tools/$3" "$work/tree" >"$work/out" 2>&1 || status=$?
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

tree
printf 'int  Rom( ) { return 1; }\n' >"$work/tree/rom/rom.cpp"
expect fail "a misformatted file" format-check.sh "rom/rom.cpp"

echo "the format and layering checks fail on each fault they guard against"
