#!/usr/bin/env bash
# Time from starting Kolvent to its main window being mapped on an X display, over a few starts.
# Usage: bench/startup.sh [path/to/Kolvent]; needs Xvfb and xdotool.
set -euo pipefail
bin=${1:-build/default/app/Kolvent}
export DISPLAY=:94
Xvfb $DISPLAY -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
for run in 1 2 3 4 5; do
    start=$(date +%s%N)
    QT_QPA_PLATFORM=xcb "$bin" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name '^Kolvent V 2\.0$' >/dev/null 2>&1; do sleep 0.005; done
    shown=$(date +%s%N)
    echo "start $run: window shown after $(( (shown - start) / 1000000 )) ms"
    kill $pid; wait $pid 2>/dev/null || true
done
