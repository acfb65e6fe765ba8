#!/usr/bin/env bash
# Builds the .deb from a build folder, runs lintian on it, unpacks it into a scratch root, checks
# the package's metadata, desktop entry, AppStream metadata, manual pages and debug symbols, then
# starts the installed Kolvent on an X display, waits for its window and closes it with Alt+S as
# a user would.
set -euo pipefail
build=${1:?build folder}
display=${KOLVENT_TEST_DISPLAY:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null)
deb=$(ls "$scratch"/out/kolvent_*.deb)
dbgsym=$(ls "$scratch"/out/kolvent-dbgsym_*.ddeb)
echo "package: $(basename "$deb") $(basename "$dbgsym")"
version=$(dpkg-deb -f "$deb" Version)

# Errors fail the test; warnings and infos are printed for whoever reads the log. As root lintian
# warns about itself on stderr, which does not change its status.
lintian --fail-on error --display-info "$deb" "$dbgsym"

depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6widgets6 libreoffice-writer libreoffice-math qt6-translations-l10n fonts-crosextra-carlito \
    fonts-liberation2 fonts-freefont-ttf hyphen-de hyphen-en-us; do
    grep -q "$need" <<<"$depends" || { echo "Depends lacks $need: $depends"; exit 1; }
done
# The office's German texts, so that the preview speaks the program's language.
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q libreoffice-l10n-de <<<"$recommends" || { echo "Recommends lacks libreoffice-l10n-de: $recommends"; exit 1; }
# The native platform on a Wayland session.
grep -q qt6-wayland <<<"$recommends" || { echo "Recommends lacks qt6-wayland: $recommends"; exit 1; }

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/Kolvent usr/share/applications/kolvent.desktop \
    usr/share/icons/hicolor/scalable/apps/kolvent.svg usr/share/icons/hicolor/48x48/apps/kolvent.png \
    usr/share/metainfo/invalid.kolvent.kolvent.metainfo.xml \
    usr/share/man/man1/Kolvent.1.gz usr/share/man/de/man1/Kolvent.1.gz \
    usr/share/doc/kolvent/copyright usr/share/doc/kolvent/changelog.gz; do
    [ -e "$root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done
# Free software under the GPL, version 3 or later, as the copyright file and the metadata say.
grep -q '^License: GPL-3+$' "$root/usr/share/doc/kolvent/copyright" || { echo "copyright names no GPL-3+"; exit 1; }
grep -q '<project_license>GPL-3.0-or-later</project_license>' \
    "$root/usr/share/metainfo/invalid.kolvent.kolvent.metainfo.xml" || { echo "metadata names no GPL-3.0-or-later"; exit 1; }
desktop-file-validate "$root/usr/share/applications/kolvent.desktop"
grep -q '^Exec=Kolvent$' "$root/usr/share/applications/kolvent.desktop"
# The metadata together with the desktop entry it launches, as software centres read them.
bash "$(dirname "$0")/validate-metainfo.sh" tree "$root"

# The changelog and the metadata name the version being packaged.
latest=$(zcat "$root/usr/share/doc/kolvent/changelog.gz" | sed -n 1p)
grep -q "^kolvent ($version) " <<<"$latest" || { echo "changelog.gz starts with: $latest"; exit 1; }
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/invalid.kolvent.kolvent.metainfo.xml" ||
    { echo "the metainfo lacks release $version"; exit 1; }

# Lintian reports what groff says about a manual page as a warning at most; here it fails.
for page in usr/share/man/man1/Kolvent.1.gz usr/share/man/de/man1/Kolvent.1.gz; do
    complaints=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/$page" 2>&1 >/dev/null)
    [ -z "$complaints" ] || { echo "$page: $complaints"; exit 1; }
done

# The debug symbols of exactly this binary are in the dbgsym package.
build_id=$(readelf -n "$root/usr/bin/Kolvent" | sed -n 's/.*Build ID: \([0-9a-f]*\)/\1/p')
dbgroot=$scratch/dbgsym
dpkg-deb -x "$dbgsym" "$dbgroot"
debug=$dbgroot/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
[ -n "$build_id" ] && [ -f "$debug" ] || { echo "no debug file for build id '$build_id'"; exit 1; }
# (readelf complains about the program interpreter, which a debug file keeps only as a header.)
sections=$(readelf -S "$debug" 2>/dev/null)
grep -q '\.debug_info' <<<"$sections" || { echo "$debug holds no debug information"; exit 1; }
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
