#!/usr/bin/env bash
# Fails on any lintian tag of any level, errors down to pedantic, informational and
# experimental ones, that the package's own overrides (data/lintian-overrides, each with
# its reason) do not accept; an override that no longer matches fails too.
# Usage: tools/lint-package.sh [LINTIAN_OPTION...] DEB...
set -euo pipefail
# Lintian only warns that it runs as root, which CI does; that line is noise.
lintian --pedantic --display-info --display-experimental \
    --fail-on error,warning,info,pedantic,experimental "$@" \
    2> >(grep -v 'running with root privileges' >&2)
