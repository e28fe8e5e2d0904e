#!/usr/bin/env bash
# Fails when an #include crosses the dependency graph of tools/layers.txt the wrong way:
# a folder including a header of a folder above it or beside it, Qt outside the folders
# allowed to use it, or code in a folder the table does not know. And fails when the link
# lines disagree with the table: the libraries a folder's targets link, and what those
# link in turn, must be the folders its line lets it use, no more and no fewer (tests/X
# may link less). LINK_GRAPH is the record a configured build writes (link-graph.txt):
# "FOLDER<tab>TARGET<tab>LINKED FOLDER..." a line.
# Usage: tools/check-layering.sh SOURCE_DIR LINK_GRAPH
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 SOURCE_DIR LINK_GRAPH" >&2; exit 2; }
graph=$(realpath "$2")
cd "$1"

files=()
while IFS= read -r -d '' file; do
    files+=("$file")
done < <(tools/source-files.sh . '*.cpp' '*.h' '*.h.in')
# No file found means the listing failed, not that all is well.
[ ${#files[@]} -gt 0 ] || { echo \"no C++ files found\" >&2; exit 1; }

# "path:line:#include ..." for every include, then one awk pass over the table and them.
grep -H -n -E '^[[:space:]]*#[[:space:]]*include' "${files[@]}" /dev/null |
    awk -v table=tools/layers.txt -v graph="$graph" '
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
            lined[folder] = 1
        }
        for (folder in layer) { allow(folder, folder) }
        faults = 0
        checkLinks()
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
    function reachAll(start, from,    n, parts, i) {
        n = split(linksOf[from], parts, " ")
        for (i = 1; i <= n; i++)
            if (!((start, parts[i]) in reached)) {
                reached[start, parts[i]] = 1
                reachAll(start, parts[i])
            }
    }
    # The folders (and Qt) each folder links, through the libraries it links, beside the
    # folders its line lets it use.
    function checkLinks(    line, n, field, from, to, parts, i, key, pair, status, targets) {
        while ((status = getline line < graph) > 0) {
            n = split(line, field, "\t")
            from = home(field[1] "/")
            if (from == "") {
                print field[1] "/: holds the target " field[2] " but has no line in " table
                faults++; continue
            }
            configured[from] = 1
            targets++
            n = split(field[3], parts, " ")
            for (i = 1; i <= n; i++) {
                to = parts[i] == "Qt" ? "Qt" : home(parts[i] "/")
                if (to == "") {
                    print field[1] "/: its target " field[2] " links a library of " parts[i] \
                        "/, a folder with no line in " table
                    faults++
                } else if (to != from && !((from, to) in linked)) {
                    linked[from, to] = 1
                    linksOf[from] = linksOf[from] " " to
                }
            }
        }
        if (status < 0) { print graph ": cannot be read"; faults++; return }
        if (!targets) { print graph ": names no target"; faults++; return }
        for (from in configured) reachAll(from, from)
        for (key in reached) {
            split(key, pair, SUBSEP)
            if (pair[1] != pair[2] && !(key in allowed)) {
                print pair[1] ": its link lines reach " pair[2] ", which " table \
                    " does not let it use"
                faults++
            }
        }
        for (key in allowed) {
            split(key, pair, SUBSEP)
            if (pair[1] in configured && pair[1] in lined && pair[1] != pair[2] && !(key in reached)) {
                print pair[1] ": " table " lets it use " pair[2] ", which no link line of " \
                    pair[1] "/ reaches"
                faults++
            }
        }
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
        if (faults) { print faults " include(s) or link(s) cross the layers of " table; exit 1 }
        print "every #include and every link line keeps to the layers of " table
    }'
