#!/usr/bin/env bash
# Installs the Debian packages that are missing for the given purpose ("build" or "test").
#
# LibreOffice 25.2 is Debian 13's own. On Debian 12 the same version comes from Debian's own
# bookworm-backports, which this script then enables (Debian takes packages from backports only
# when asked); KOLVENT_LIBREOFFICE=system keeps Debian 12's own 7.4.
set -euo pipefail

office_pkgs=(libreoffice-writer libreoffice-math libreoffice-l10n-de libreoffice-dev)
build_pkgs=(cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-translations-l10n libgl-dev libxcb1-dev libfontconfig-dev libfreetype-dev
    # What documents' pages need, as the package depends on and recommends it (cmake/Packaging.cmake):
    # the metric twins, the measured stand-ins, fonts for every script, hyphenation patterns.
    fonts-crosextra-carlito fonts-liberation2 fonts-dejavu-core fonts-freefont-ttf fonts-urw-base35
    fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji fonts-roboto-unhinted fonts-anonymous-pro
    fonts-clear-sans fonts-wqy-zenhei fonts-ipafont-mincho fonts-ipafont-gothic fonts-arphic-gbsn00lp
    fonts-arphic-uming fonts-nanum fonts-unfonts-core fonts-comic-neue fonts-lindenhill fonts-isabella
    fonts-adf-gillius
    # Free families that documents name, set as themselves.
    fonts-paratype fonts-open-sans fonts-lato
    hyphen-de hyphen-en-us hyphen-en-gb hyphen-fr hyphen-it hyphen-es)
test_pkgs=(clang-format xvfb xauth x11-utils xdotool zip unzip desktop-file-utils binutils e2fsprogs cups cups-bsd
    printer-driver-cups-pdf poppler-utils file lintian appstream man-db dbus-daemon
    sway xwayland qt6-wayland x11-xserver-utils python3-pyatspi at-spi2-core)

want=("${build_pkgs[@]}")
if [ "${1:-build}" = test ]; then
    want+=("${test_pkgs[@]}")
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
# Liberation Sans Narrow, Arial Narrow's twin: Debian 13 packages it on its own, Debian 12 only
# with Liberation's first version.
if [ "$codename" = bookworm ]; then
    want+=(fonts-liberation)
else
    want+=(fonts-liberation-sans-narrow)
fi
backports=""
if [ "$codename" = bookworm ] && [ "${KOLVENT_LIBREOFFICE:-backports}" != system ]; then
    backports=bookworm-backports
fi

missing=()
for p in "${want[@]}"; do
    installed "$p" || missing+=("$p")
done
# An office older than 25.2 counts as missing where backports bring 25.2.
office_missing=()
for p in "${office_pkgs[@]}"; do
    if ! installed "$p"; then
        office_missing+=("$p")
    elif [ -n "$backports" ] &&
        dpkg --compare-versions "$(dpkg-query -W -f='${Version}' "$p")" lt 4:25.2; then
        office_missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && [ ${#office_missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt_install() { DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$@"; }

if [ -n "$backports" ] && ! apt-cache policy 2>/dev/null | grep -q " $backports/main "; then
    # The same mirror the release itself comes from.
    mirror=$(apt-cache policy 2>/dev/null | awk '$3 == "bookworm/main" { print $2; exit }')
    echo "Enabling $backports (${mirror:=http://deb.debian.org/debian}) for LibreOffice 25.2"
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
        "$mirror" "$backports" /usr/share/keyrings/debian-archive-keyring.gpg |
        "${sudo[@]}" tee /etc/apt/sources.list.d/kolvent-$backports.sources >/dev/null
fi

echo "Installing: ${missing[*]} ${office_missing[*]}"
"${sudo[@]}" apt-get update -qq
[ ${#missing[@]} -eq 0 ] || apt_install "${missing[@]}"
if [ ${#office_missing[@]} -gt 0 ]; then
    if [ -n "$backports" ]; then
        # As Debian's backports are meant to be used: what this one install brings (the office
        # and what it pulls in) comes from backports where they have it; nothing else changes.
        apt_install -t "$backports" "${office_pkgs[@]}"
    else
        apt_install "${office_pkgs[@]}"
    fi
fi
