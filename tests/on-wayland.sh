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
exec "$@"
