# Services the tests need: an X server for the preview test and a print queue for the print test.
start_services() {
    if [ -z "${KOLVENT_TEST_DISPLAY:-}" ] || ! xdpyinfo -display "$KOLVENT_TEST_DISPLAY" >/dev/null 2>&1; then
        # Xvfb picks a free display itself, so a stale socket of an earlier run cannot get in
        # the way. Without -noreset it starts afresh whenever its last client leaves, and a client
        # that connects just then (a test right after a helper such as the accessibility bus's
        # launcher let go) is refused.
        local fdfile
        fdfile=$(mktemp)
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fdfile" >/tmp/kolvent-xvfb.log 2>&1 &
        KOLVENT_STARTED_PIDS+=" $!"
        for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.1; done
        if [ -s "$fdfile" ]; then
            export KOLVENT_TEST_DISPLAY=":$(tr -d '[:space:]' <"$fdfile")"
        else
            echo "start_services: Xvfb did not start (see /tmp/kolvent-xvfb.log)" >&2
            unset KOLVENT_TEST_DISPLAY
        fi
        rm -f "$fdfile"
    fi
    start_print_queue || echo "start_services: no print queue, the print test will be skipped" >&2
}

# A CUPS daemon with a PDF printer (cups-pdf) as the default queue, for the print test. The
# printed PDFs land in the folder the "Out" setting of /etc/cups/cups-pdf.conf names (for root:
# /root/PDF).
start_print_queue() {
    local socket=/run/cups/cups.sock
    cups_running() { LC_ALL=C lpstat -r 2>/dev/null | grep -q 'is running'; }
    if ! cups_running; then
        mkdir -p /run/cups
        cupsd >/tmp/kolvent-cupsd.log 2>&1 || true
        for _ in $(seq 100); do
            [ -S "$socket" ] && cups_running && break
            sleep 0.1
        done
    fi
    if ! cups_running; then
        echo "start_print_queue: cupsd does not answer (see /tmp/kolvent-cupsd.log)" >&2
        return 1
    fi
    if ! lpstat -p Kolvent-PDF >/dev/null 2>&1; then
        local model
        model=$(lpinfo -m 2>/dev/null | awk 'tolower($0) ~ /cups-pdf/ { print $1; exit }')
        [ -n "$model" ] || model=lsb/usr/cups-pdf/CUPS-PDF_opt.ppd
        lpadmin -p Kolvent-PDF -v cups-pdf:/ -m "$model" -E
    fi
    cupsenable Kolvent-PDF 2>/dev/null || true
    cupsaccept Kolvent-PDF 2>/dev/null || true
    lpadmin -d Kolvent-PDF
}

# A headless Wayland session for the Wayland run of the window tests: sway on its headless
# backend with a software renderer. Unlike weston's headless backend it always has an input
# seat, as every real session has (without one, Qt 6.4's Wayland plugin crashes as soon as a
# line edit paints its cursor). XWayland comes with it, for the office's windows. Sway will not
# run as root, so for root it runs as an unprivileged user and lets root's clients in.
# Exports KOLVENT_TEST_WAYLAND_DISPLAY (the socket's path), KOLVENT_TEST_WAYLAND_RUNTIME (a
# runtime folder for the clients), KOLVENT_TEST_XWAYLAND_DISPLAY, KOLVENT_TEST_SWAYSOCK and
# KOLVENT_TEST_WAYLAND_LOG (sway's log).
start_wayland() {
    if [ -n "${KOLVENT_TEST_WAYLAND_DISPLAY:-}" ] && [ -S "$KOLVENT_TEST_WAYLAND_DISPLAY" ]; then
        return 0
    fi
    local need
    for need in sway Xwayland xhost swaymsg; do
        command -v "$need" >/dev/null || { echo "start_wayland: $need is not installed" >&2; return 1; }
    done
    local dir user=${KOLVENT_WAYLAND_USER:-nobody} run=(env)
    dir=$(mktemp -d /tmp/kolvent-wayland.XXXXXX)
    KOLVENT_STARTED_DIRS+=" $dir"
    chmod 0711 "$dir"
    install -d -m 0700 "$dir/run" "$dir/sway"
    # XWayland ends with its last client and starts afresh for the next, without the access
    # granted here: a client of its own (xprop) keeps it, and the grant, for the session. Should
    # XWayland end all the same (it crashed, or its keeper did), the keeper brings it back with
    # the grant at once and says so in sway's log, so that one lost display fails one test only.
    # It ends with the session's folder.
    printf '%s\n' "while [ -d $dir/sway ]; do" \
        "    if xhost +si:localuser:$(id -un) >/dev/null 2>&1; then" \
        "        echo \"\$DISPLAY\" >$dir/sway/display" \
        '        xprop -root -spy >/dev/null 2>&1' \
        '        echo "keep-xwayland: $(date +%T): XWayland or xprop ended, connecting again" >&2' \
        '    fi' \
        '    sleep 0.2' \
        'done' >"$dir/sway/keep-xwayland"
    printf '%s\n' 'xwayland enable' 'output HEADLESS-1 resolution 1280x1024' \
        "exec sh $dir/sway/keep-xwayland" >"$dir/sway/config"
    if [ "$(id -u)" = 0 ]; then
        chown -R "$user:" "$dir/sway"
        run=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups env)
    fi
    "${run[@]}" -i PATH=/usr/bin:/bin HOME="$dir/sway" XDG_RUNTIME_DIR="$dir/sway" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$dir/sway/config" >/tmp/kolvent-sway.log 2>&1 </dev/null &
    local pid=$! socket="" xdisplay="" ipc=""
    KOLVENT_STARTED_PIDS+=" $pid"
    for _ in $(seq 150); do
        socket=$(ls "$dir"/sway/wayland-[0-9] 2>/dev/null | head -n1)
        ipc=$(ls "$dir"/sway/sway-ipc.*.sock 2>/dev/null | head -n1)
        [ -s "$dir/sway/display" ] && xdisplay=$(tr -d '[:space:]' <"$dir/sway/display")
        [ -S "$socket" ] && [ -S "$ipc" ] && [ -n "$xdisplay" ] && break
        sleep 0.1
    done
    if [ ! -S "$socket" ] || [ ! -S "$ipc" ] || [ -z "$xdisplay" ] ||
        ! DISPLAY=$xdisplay xhost >/dev/null 2>&1; then
        echo "start_wayland: sway or its XWayland did not come up (see /tmp/kolvent-sway.log)" >&2
        kill "$pid" 2>/dev/null || true
        return 1
    fi
    # swaymsg as root reaches the socket of the unprivileged sway.
    chmod 0711 "$dir/sway"
    export KOLVENT_TEST_WAYLAND_DISPLAY=$socket KOLVENT_TEST_WAYLAND_RUNTIME=$dir/run \
        KOLVENT_TEST_XWAYLAND_DISPLAY=$xdisplay KOLVENT_TEST_SWAYSOCK=$ipc \
        KOLVENT_TEST_WAYLAND_LOG=/tmp/kolvent-sway.log
}

# Ends the display servers that start_services and start_wayland started in this shell and
# removes the Wayland session's folder (the print queue stays: it is the system's).
stop_services() {
    local pid
    for pid in ${KOLVENT_STARTED_PIDS:-}; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in ${KOLVENT_STARTED_PIDS:-}; do
        wait "$pid" 2>/dev/null || true
    done
    # The Wayland session's folder: its sockets and sway's configuration.
    local dir
    for dir in ${KOLVENT_STARTED_DIRS:-}; do
        rm -rf "$dir"
    done
    KOLVENT_STARTED_PIDS="" KOLVENT_STARTED_DIRS=""
}
