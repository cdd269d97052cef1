#!/bin/sh
# Runs a test program on an X server of its own: xvfb-run starts Xvfb on the first display
# number no other server holds and names it in DISPLAY (never the machine's own display). The
# window managers the rows need are started by the test itself. Exits 77 (reported as skipped)
# when xvfb-run is missing.
set -u
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIPPED: xvfb-run is not installed (package xvfb)"
    exit 77
fi
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" "$@"
