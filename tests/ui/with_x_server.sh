#!/usr/bin/env bash
# Runs a command on a private X server with a window manager, on Qt's xcb
# platform: focus, pop-ups and real dialogs behave there as on a desktop.
# Exits 77 (a skip) when no X server can be started, except on CI, where
# the test must run.
# OMBRIX_TEST_SCREEN sets the screen's size in pixels, 1280x1024 unless given.
# Usage: with_x_server.sh COMMAND [ARGUMENT...]
set -euo pipefail

cannot_run() {
    echo "No private X server: $1" >&2
    if [ -n "${CI:-}" ]; then
        exit 1
    fi
    echo "Skipping the real-window test." >&2
    exit 77
}

for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null 2>&1 || cannot_run "$tool is not installed"
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number. Under a heavy
# load a fresh server or the window manager now and then fails to come up, so
# a start is tried a few times before the test gives up.
start_x() {
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 "${OMBRIX_TEST_SCREEN:-1280x1024}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    pids+=("$xvfb")
    for _ in $(seq 200); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb" 2>/dev/null || { failure="Xvfb ended: $(tail -n 3 "$work/xvfb.log")"; return 1; }
        sleep 0.1
    done
    [ -s "$work/display" ] || { failure="Xvfb gave no display number"; return 1; }
    export DISPLAY=":$(head -n 1 "$work/display")"

    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    pids+=("$wm")
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
    done
    failure="openbox did not start: $(tail -n 3 "$work/openbox.log")"
    kill "$wm" "$xvfb" 2>/dev/null || true
    wait "$wm" "$xvfb" 2>/dev/null || true
    return 1
}

failure=""
started=false
for _ in 1 2 3; do
    if start_x; then
        started=true
        break
    fi
    echo "Retrying the private X server: $failure" >&2
done
$started || cannot_run "$failure"

export QT_QPA_PLATFORM=xcb
"$@"
