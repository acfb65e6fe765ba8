# Services the tests need: an X server for the preview test and a print queue for the print test.
start_services() {
    if [ -z "${KOLVENT_TEST_DISPLAY:-}" ] || ! xdpyinfo -display "$KOLVENT_TEST_DISPLAY" >/dev/null 2>&1; then
        # Xvfb picks a free display itself, so a stale socket of an earlier run cannot get in
        # the way.
        local fdfile
        fdfile=$(mktemp)
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/tmp/kolvent-xvfb.log 2>&1 &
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
