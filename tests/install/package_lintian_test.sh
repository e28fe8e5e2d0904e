#!/usr/bin/env bash
# Builds the Debian package from this build tree into a scratch directory and lints it,
# so a packaging fault fails make test and not only `make package`. The dependencies of
# a sanitizer build are not the release's, so they are not computed here (that alone
# takes seconds); `make package` computes and lints them on the real package.
# Usage: package_lintian_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$out" -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF \
    >"$out/cpack.log" || { cat "$out/cpack.log" >&2; exit 1; }
"$source/tools/lint-package.sh" --suppress-tags undeclared-elf-prerequisites "$out"/*.deb
echo "the package passes lintian"
