#!/usr/bin/env bash
# Fails when an #include crosses the dependency graph of tools/layers.txt the wrong way:
# a folder including a header of a folder above it or beside it, Qt outside the folders
# allowed to use it, or code in a folder the table does not know.
# Usage: tools/check-layering.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

files=()
while IFS= read -r -d '' file; do
    files+=("$file")
done < <(tools/source-files.sh . '*.cpp' '*.h' '*.h.in')
# No file found means the listing failed, not that all is well.
[ ${#files[@]} -gt 0 ] || { echo \"no C++ files found\" >&2; exit 1; }

# "path:line:#include ..." for every include, then one awk pass over the table and them.
grep -H -n -E '^[[:space:]]*#[[:space:]]*include' "${files[@]}" /dev/null |
    awk -v table=tools/layers.txt '
    function allow(folder, below,    n, parts, i) {
        if ((folder, below) in allowed) return
        allowed[folder, below] = 1
        if (!(below in layer)) return
        n = split(layer[below], parts, " ")
        for (i = 1; i <= n; i++) allow(folder, parts[i])
    }
    BEGIN {
        while ((getline line < table) > 0) {
            sub(/#.*/, "", line)
            if (line !~ /:/) continue
            folder = line; sub(/:.*/, "", folder); gsub(/[[:space:]]/, "", folder)
            below = line; sub(/^[^:]*:/, "", below); gsub(/^[[:space:]]+|[[:space:]]+$/, "", below)
            layer[folder] = below
        }
        for (folder in layer) { allow(folder, folder) }
        faults = 0
    }
    # The folder whose rules hold for a file: the longest folder of the table that holds
    # it, or tests/X for a file under tests/X, which may use X, what X may and tests/support.
    function home(path,    best, folder, x) {
        best = ""
        for (folder in layer)
            if (index(path, folder "/") == 1 && length(folder) > length(best)) best = folder
        if (best == "" && path ~ /^tests\/[^\/]+\//) {
            x = path; sub(/^tests\//, "", x); sub(/\/.*/, "", x)
            if (x in layer) {
                best = "tests/" x
                if (!(best in layer)) {
                    layer[best] = x " tests/support"
                    allow(best, best)
                }
            }
        }
        return best
    }
    {
        split($0, f, ":"); path = f[1]; lineNo = f[2]
        text = $0; sub(/^[^:]*:[^:]*:/, "", text)
        folder = home(path)
        if (folder == "") {
            if (!(path in unknown)) print path ": its folder has no line in " table
            unknown[path] = 1; faults++; next
        }
        if (match(text, /"[^"]+"/)) {
            header = substr(text, RSTART + 1, RLENGTH - 2)
            target = home(header)
            if (target == "") {
                # Relative to the including file, as for a header beside it.
                dir = path; sub(/\/[^\/]*$/, "", dir)
                if (home(dir "/" header) == folder) next
                print path ":" lineNo ": " header " is in no folder of " table; faults++; next
            }
            if (!((folder, target) in allowed)) {
                print path ":" lineNo ": " folder " may not include " header; faults++
            }
        } else if (text ~ /<Q[A-Za-z]*>/ && !((folder, "Qt") in allowed)) {
            print path ":" lineNo ": Qt is not allowed in " folder; faults++
        }
    }
    END {
        if (faults) { print faults " include(s) cross the layers of " table; exit 1 }
        print "every #include keeps to the layers of " table
    }'
