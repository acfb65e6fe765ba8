#!/usr/bin/env bash
# Time from starting Kolvent to its main window being mapped, beside a bare Qt window with the
# same caption, on a private Xvfb display. Each start is timed by startup_probe from the spawn to
# the X server's MapNotify of the window; the medians and their ratio come last.
# Usage: bench/startup.sh [build folder] [starts]
set -euo pipefail
build=${1:-build/default}
runs=${2:-15}
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$fdfile"' EXIT
for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '[:space:]' <"$fdfile")" QT_QPA_PLATFORM=xcb
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
times() { "$build/bench/startup_probe" "$runs" 'Kolvent V 2.0' "$@" | tee /dev/stderr | awk '{ print $(NF - 1) }'; }
# One start each first, so that both find their libraries in the page cache.
"$build/bench/startup_probe" 1 'Kolvent V 2.0' "$build/bench/bare_window" >/dev/null
"$build/bench/startup_probe" 1 'Kolvent V 2.0' "$build/app/Kolvent" >/dev/null
echo "bare Qt window:"
bare=$(times "$build/bench/bare_window" | median)
echo "Kolvent:"
kolvent=$(times "$build/app/Kolvent" | median)
echo "median: bare Qt window $bare ms, Kolvent $kolvent ms, ratio $(awk -v k="$kolvent" -v b="$bare" 'BEGIN { printf "%.2f", k / b }')"
