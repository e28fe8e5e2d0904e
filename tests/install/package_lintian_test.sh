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
# What a sanitizer build cannot pass, and only the package build is held to: FORTIFY needs
# an optimised build and the sanitizers replace the functions it checks; bindnow comes from
# dpkg-buildflags, which only the package build takes. The package's overrides are for the
# code the package build generates (one accepts a false spelling error read from machine
# code): here they are left out with the tag they accept, and `make package` holds the
# package build to them.
accepted=undeclared-elf-prerequisites,hardening-no-fortify-functions,hardening-no-bindnow
accepted+=,spelling-error-in-binary
"$source/tools/lint-package.sh" --no-override --suppress-tags "$accepted" "$out"/*.deb
echo "the package passes lintian"
