#!/usr/bin/env bash
# A brand-new minimal Debian in a folder, with a clean clone of this repository in it, to try the
# README's commands as a newcomer on that Debian would. Needs root, debootstrap and git.
#
#   debian-chroot.sh create <suite> <dir>   debootstrap's minbase of bookworm or trixie, the clone
#                                           at this repository's own path inside <dir>
#   debian-chroot.sh run <dir> <cmd...>     runs <cmd> in the clone, with the machine's network
#   debian-chroot.sh test <dir> <cmd...>    the same without a network but loopback, so that the
#                                           services the tests start (X, CUPS on port 631, the
#                                           test web server) never meet the machine's own
#   debian-chroot.sh show <dir>             starts the program with `bash scripts/run` on an X
#                                           server of the machine's and waits for its main window
#
# Every command runs in namespaces of its own: its mounts and its processes (an office, an X
# server, CUPS) end with it.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
self=$here/scripts/debian-chroot.sh

mirror() {
    apt-cache policy 2>/dev/null | awk '$3 ~ /^(bookworm|trixie)\/main$/ { print $2; exit }' |
        grep . || echo http://deb.debian.org/debian
}

create() {
    local suite=$1 dir=$2 cache=${KOLVENT_CHROOT_CACHE:-}
    rm -rf "$dir"
    mkdir -p "$dir"
    local args=(--variant=minbase)
    [ -n "$cache" ] && mkdir -p "$cache" && args+=(--cache-dir="$(realpath "$cache")")
    debootstrap "${args[@]}" "$suite" "$dir" "$(mirror)" >"$dir.debootstrap.log" 2>&1 || {
        tail -n 30 "$dir.debootstrap.log" >&2
        return 1
    }
    # Services that packages install are not started inside (no init runs there); the tests
    # start what they need themselves.
    printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
    chmod 0755 "$dir/usr/sbin/policy-rc.d"
    # At the same path as here, so that the compiler cache of the machine serves the chroot's
    # builds of the same Debian.
    mkdir -p "$dir$(dirname "$here")"
    git clone -q --no-hardlinks "$here" "$dir$here"
}

# Mounts the system's folders in <dir> and runs the rest in the clone, as root with a login's
# environment. Runs inside the namespaces that run and test make.
enter() {
    local dir=$1
    shift
    mount --rbind /dev "$dir/dev"
    mount --make-rslave "$dir/dev"
    mount -t proc proc "$dir/proc"
    mount -t sysfs sys "$dir/sys"
    mount -t tmpfs tmpfs "$dir/run"
    mount -t tmpfs -o mode=1777 tmpfs "$dir/dev/shm"
    cp -L /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
    # Packages downloaded once serve every chroot of the same Debian.
    if [ -n "${KOLVENT_CHROOT_APT_CACHE:-}" ]; then
        mkdir -p "$KOLVENT_CHROOT_APT_CACHE/partial"
        mount --bind "$KOLVENT_CHROOT_APT_CACHE" "$dir/var/cache/apt/archives"
    fi
    if [ -n "${KOLVENT_CHROOT_CCACHE:-}" ]; then
        mkdir -p "$KOLVENT_CHROOT_CCACHE" "$dir/root/.cache/ccache"
        mount --bind "$KOLVENT_CHROOT_CCACHE" "$dir/root/.cache/ccache"
    fi
    if [ -n "${KOLVENT_CHROOT_X11:-}" ]; then
        mkdir -p "$dir/tmp/.X11-unix"
        mount --bind /tmp/.X11-unix "$dir/tmp/.X11-unix"
    fi
    exec chroot "$dir" /usr/bin/env -i HOME=/root USER=root LOGNAME=root TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        ${DISPLAY:+DISPLAY=$DISPLAY} ${KOLVENT_LIBREOFFICE:+KOLVENT_LIBREOFFICE=$KOLVENT_LIBREOFFICE} \
        ${KOLVENT_TEST_PRESETS:+KOLVENT_TEST_PRESETS=$KOLVENT_TEST_PRESETS} \
        /bin/bash -c 'cd "$0" && exec "$@"' "$here" "$@"
}

case "${1:-}" in
create)
    create "$2" "$3"
    ;;
run)
    dir=$(realpath "$2")
    shift 2
    exec unshare --mount --pid --fork --kill-child bash "$self" enter "$dir" "$@"
    ;;
test)
    dir=$(realpath "$2")
    shift 2
    exec unshare --mount --pid --net --fork --kill-child \
        bash -c 'ip link set lo up && exec bash "$0" enter "$@"' "$self" "$dir" "$@"
    ;;
enter)
    shift
    enter "$@"
    ;;
show)
    dir=$(realpath "$2")
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >"$dir.xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.1; done
    display=":$(tr -d '[:space:]' <"$fdfile")"
    rm -f "$fdfile"
    DISPLAY=$display KOLVENT_CHROOT_X11=1 bash "$self" run "$dir" bash scripts/run >"$dir.run.log" 2>&1 &
    program=$!
    began=$(date +%s)
    status=1
    # Installing and building come first: a newcomer waits for them too.
    for _ in $(seq 1800); do
        if DISPLAY=$display xdotool search --onlyvisible --name '^Kolvent V 2\.0$' >/dev/null 2>&1; then
            status=0
            break
        fi
        kill -0 "$program" 2>/dev/null || break
        sleep 1
    done
    if [ $status = 0 ]; then
        echo "show: the main window is up after $(($(date +%s) - began)) s"
        [ -n "${KOLVENT_CHROOT_SHOT:-}" ] && command -v import >/dev/null &&
            DISPLAY=$display import -window root "$KOLVENT_CHROOT_SHOT" || true
    else
        echo "show: no main window; the end of what scripts/run said:" >&2
        tail -n 40 "$dir.run.log" >&2
    fi
    # unshare ignores SIGTERM while it waits for its child; SIGKILL ends it, and with it
    # (--kill-child) everything in its namespace.
    kill -KILL "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    exit $status
    ;;
*)
    sed -n '2,16p' "$self" >&2
    exit 2
    ;;
esac
