#!/usr/bin/env bash
# Takes the README's screenshots from the real program under Xvfb with a small window manager:
# the main window with a folder of documents, the progress window of a PDF run, and a preview.
# Needs a build (build/default) and the packages xvfb, openbox, xdotool, imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/default/app/Kolvent}
out=docs
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

export DISPLAY=:93
Xvfb $DISPLAY -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
openbox >/dev/null 2>&1 &
sleep 1

# A few documents made by LibreOffice itself.
mkdir -p "$work/Briefe/Archiv" "$work/profile"
for n in "Angebot Müller" "Rechnung 2026-118" "Mahnung" "Protokoll Sitzung"; do
    printf 'Kolvent\n\n%s\n' "$n" >"$work/$n.txt"
done
soffice -env:UserInstallation=file://$work/profile --headless --convert-to docx --outdir "$work/Briefe" \
    "$work/Angebot Müller.txt" "$work/Rechnung 2026-118.txt" >/dev/null 2>&1
soffice -env:UserInstallation=file://$work/profile --headless --convert-to doc:"MS Word 97" \
    --outdir "$work/Briefe/Archiv" "$work/Mahnung.txt" "$work/Protokoll Sitzung.txt" >/dev/null 2>&1

# Enough documents for the progress window to be seen for a while.
for i in $(seq 1 120); do
    cp "$work/Briefe/Angebot Müller.docx" "$work/Briefe/Archiv/Angebot $i.docx"
done

HOME=$work QT_QPA_PLATFORM=xcb "$bin" >/dev/null 2>&1 &
win=$(xdotool search --sync --onlyvisible --name '^Kolvent V 2\.0$' | head -n 1)
sleep 1
click() { # a point inside the border, as the layout gives it
    xdotool mousemove --window "$win" $((8 + $1)) $((8 + $2)) click 1
}
shot() { # the window with its frame
    local id
    id=$(xdotool search --onlyvisible --name "$1" | head -n 1)
    import -frame -window "$id" "$2"
}

click 406 107 # < Ordner wählen
sleep 1.5
xdotool type --delay 20 "$work/Briefe"
xdotool key Return
sleep 1.5
shot '^Kolvent V 2\.0$' "$out/main-window.png"

click 406 288 # in PDF drucken
xdotool search --sync --onlyvisible --name '^drucken\.\.\.$' >/dev/null
sleep 0.4
import -window root "$work/run.png"
convert "$work/run.png" -crop 560x420+232+174 +repage "$out/progress-window.png"
sleep 8

click 406 226 # Vorschau
xdotool search --sync --onlyvisible --name '^Bestätigen$' >/dev/null
sleep 3
import -window root "$out/preview.png"
for _ in 1 2 3 4; do
    xdotool search --sync --onlyvisible --name '^Bestätigen$' windowactivate --sync >/dev/null 2>&1 || true
    sleep 0.5
    xdotool key alt+n
    break
done
sleep 1
echo "screenshots in $out/"
