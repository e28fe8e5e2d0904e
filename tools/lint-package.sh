#!/usr/bin/env bash
# Fails on any lintian error or warning in the given .deb files; notes are shown, not fatal.
# Usage: tools/lint-package.sh [LINTIAN_OPTION...] DEB...
set -euo pipefail
# Lintian only warns that it runs as root, which CI does; that line is noise.
lintian --fail-on error,warning --info "$@" 2> >(grep -v 'running with root privileges' >&2)
