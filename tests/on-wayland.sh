#!/bin/sh
# Runs a test as a client of the test Wayland session (scripts/services.sh start_wayland),
# with the office's windows on its XWayland display.
if [ -z "${KOLVENT_TEST_WAYLAND_DISPLAY:-}" ]; then
    if [ -n "${KOLVENT_TEST_WAYLAND_REQUIRED:-}" ]; then
        echo "no test Wayland session, but one is required" >&2
        exit 1
    fi
    echo "no test Wayland session (scripts/services.sh start_wayland)"
    exit 0
fi
export WAYLAND_DISPLAY="$KOLVENT_TEST_WAYLAND_DISPLAY" XDG_RUNTIME_DIR="$KOLVENT_TEST_WAYLAND_RUNTIME" \
    DISPLAY="$KOLVENT_TEST_XWAYLAND_DISPLAY" KOLVENT_TEST_DISPLAY="$KOLVENT_TEST_XWAYLAND_DISPLAY" \
    SWAYSOCK="${KOLVENT_TEST_SWAYSOCK:-}" QT_QPA_PLATFORM=wayland
# XWayland as this test finds it: a test that follows a lost display waits for its keeper to
# bring it back rather than failing for the one before.
i=0
until xhost >/dev/null 2>&1 || [ $i -ge 50 ]; do
    sleep 0.1
    i=$((i + 1))
done
"$@"
status=$?
if [ $status -ne 0 ] && [ -r "${KOLVENT_TEST_WAYLAND_LOG:-}" ]; then
    # What sway said of XWayland, for a failure that only its display explains.
    echo "== sway's log on XWayland (${KOLVENT_TEST_WAYLAND_LOG}):"
    grep -v 'xcb error' "$KOLVENT_TEST_WAYLAND_LOG" | grep -i -E 'xwayland|keep-|xprop' | tail -n 20
    xhost >/dev/null 2>&1 || echo "== $DISPLAY does not answer"
fi
exit $status
