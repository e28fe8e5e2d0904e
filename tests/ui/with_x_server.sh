#!/usr/bin/env bash
# Runs a command on a private X server with a window manager, on Qt's xcb
# platform: focus, pop-ups and real dialogs behave there as on a desktop.
# Exits 77 (a skip) when no X server can be started, except on CI, where
# the test must run.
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

# The server picks a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "${pids[0]}" 2>/dev/null || cannot_run "Xvfb ended: $(tail -n 3 "$work/xvfb.log")"
    sleep 0.1
done
[ -s "$work/display" ] || cannot_run "Xvfb gave no display number"
export DISPLAY=":$(head -n 1 "$work/display")"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
    cannot_run "openbox did not start: $(tail -n 3 "$work/openbox.log")"

export QT_QPA_PLATFORM=xcb
"$@"
