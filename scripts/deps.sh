#!/usr/bin/env bash
# Installs the Debian packages that are missing for the given purpose ("build" or "test").
set -euo pipefail

build_pkgs=(cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-translations-l10n libgl-dev libxcb1-dev libfontconfig-dev
    libreoffice-writer libreoffice-math libreoffice-l10n-de libreoffice-dev
    # What documents' pages need, as the package depends on and recommends it (cmake/Packaging.cmake):
    # the metric twins, the measured stand-ins, fonts for every script, hyphenation patterns.
    fonts-crosextra-carlito fonts-liberation2 fonts-dejavu-core fonts-freefont-ttf fonts-urw-base35
    fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji fonts-roboto-unhinted fonts-anonymous-pro
    fonts-clear-sans fonts-wqy-zenhei fonts-ipafont-mincho fonts-arphic-gbsn00lp
    hyphen-de hyphen-en-us hyphen-en-gb hyphen-fr hyphen-it hyphen-es)
test_pkgs=(clang-format xvfb xauth x11-utils xdotool zip unzip desktop-file-utils binutils e2fsprogs cups cups-bsd
    printer-driver-cups-pdf poppler-utils file lintian appstream man-db dbus-daemon
    sway xwayland qt6-wayland x11-xserver-utils python3-pyatspi at-spi2-core)

want=("${build_pkgs[@]}")
if [ "${1:-build}" = test ]; then
    want+=("${test_pkgs[@]}")
fi

missing=()
for p in "${want[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
