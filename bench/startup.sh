#!/usr/bin/env bash
# Time from starting Kolvent to its main window being mapped and drawn, beside a plain Qt window
# of the same size and caption with one label, on a private Xvfb display with a black root. Each
# start is timed by startup_probe from the spawn to the X server's MapNotify of the window and to
# its first frame on the screen; the medians and their ratios come last.
# Usage: bench/startup.sh [build folder] [starts]
set -euo pipefail
build=${1:-build/default}
runs=${2:-15}
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -br -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$fdfile"' EXIT
for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '[:space:]' <"$fdfile")" QT_QPA_PLATFORM=xcb
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Each start's line: "start N: mapped after M ms, drawn after D ms".
starts() { "$build/bench/startup_probe" "$runs" 'Kolvent V 2.0' "$@" | tee /dev/stderr; }
mapped() { awk '{ print $5 }' <<<"$1" | median; }
drawn() { awk '{ print $(NF - 1) }' <<<"$1" | median; }
ratio() { awk -v k="$1" -v b="$2" 'BEGIN { printf "%.2f", k / b }'; }
# One start each first, so that both find their libraries in the page cache.
"$build/bench/startup_probe" 1 'Kolvent V 2.0' "$build/bench/bare_window" >/dev/null
"$build/bench/startup_probe" 1 'Kolvent V 2.0' "$build/app/Kolvent" >/dev/null
echo "plain Qt window:"
bare=$(starts "$build/bench/bare_window")
echo "Kolvent:"
kolvent=$(starts "$build/app/Kolvent")
bm=$(mapped "$bare") km=$(mapped "$kolvent") bd=$(drawn "$bare") kd=$(drawn "$kolvent")
echo "median mapped: plain Qt window $bm ms, Kolvent $km ms, ratio $(ratio "$km" "$bm")"
echo "median drawn:  plain Qt window $bd ms, Kolvent $kd ms, ratio $(ratio "$kd" "$bd") (goal <= 1.5)"
