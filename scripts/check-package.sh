#!/usr/bin/env bash
# Builds the .deb from a build folder, unpacks it into a scratch root, checks the package's
# metadata and desktop entry, then starts the installed Kolvent on an X display, waits for its
# window and closes it with Alt+S as a user would.
set -euo pipefail
build=${1:?build folder}
display=${KOLVENT_TEST_DISPLAY:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null)
deb=$(ls "$scratch"/out/kolvent_*.deb)
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6widgets6 libreoffice-writer qt6-translations-l10n; do
    grep -q "$need" <<<"$depends" || { echo "Depends lacks $need: $depends"; exit 1; }
done
# The office's German texts, so that the preview speaks the program's language.
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q libreoffice-l10n-de <<<"$recommends" || { echo "Recommends lacks libreoffice-l10n-de: $recommends"; exit 1; }

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/Kolvent usr/share/applications/kolvent.desktop \
    usr/share/icons/hicolor/scalable/apps/kolvent.svg usr/share/icons/hicolor/48x48/apps/kolvent.png; do
    [ -e "$root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/kolvent.desktop"
grep -q '^Exec=Kolvent$' "$root/usr/share/applications/kolvent.desktop"
runpath=$(readelf -d "$root/usr/bin/Kolvent" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
echo "run path: ${runpath:-none}"

if [ -z "$display" ]; then
    echo "no X display for the start test (KOLVENT_TEST_DISPLAY unset)"
    exit 0
fi
export DISPLAY=$display
home=$scratch/home
mkdir -p "$home"
# The window must reach a real X server, whatever platform the other tests use.
HOME=$home QT_QPA_PLATFORM=xcb "$root/usr/bin/Kolvent" &
pid=$!
win=
for _ in $(seq 300); do
    win=$(xdotool search --onlyvisible --name '^Kolvent V 2\.0$' 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && break
    # A report shown before the window (no word processor) is dismissed like a user would.
    box=$(xdotool search --onlyvisible --name '^Kolvent$' 2>/dev/null | head -n 1 || true)
    if [ -n "$box" ]; then
        xdotool windowfocus --sync "$box" 2>/dev/null && sleep 0.3 && xdotool key Return || true
    fi
    sleep 0.1
done
[ -n "$win" ] || { kill "$pid" 2>/dev/null; echo "the installed Kolvent showed no window"; exit 1; }
echo "window shown: $(xdotool getwindowname "$win")"
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    xdotool windowfocus --sync "$win" 2>/dev/null && sleep 0.3 && xdotool key alt+s || true
    sleep 0.5
done
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    echo "Alt+S did not close the installed Kolvent"
    exit 1
fi
wait "$pid"
echo "installed Kolvent closed with Alt+S"
