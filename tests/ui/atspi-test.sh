#!/bin/bash
# Runs atspi_check.py against the window's program HARNESS on a private X server (the xcb
# platform: offscreen has no accessibility bridge) and a private D-Bus session, with the
# system's Python, where pyatspi lives. Without AT-SPI the test is skipped (status 77), except
# in CI (CI=true), where that is a failure.
set -u
harness=$1
here=$(cd "$(dirname "$0")" && pwd)

cannot() {
    echo "AT-SPI cannot start: $1"
    [ "${CI:-}" = true ] && exit 1
    exit 77
}
command -v Xvfb >/dev/null || cannot "no Xvfb"
command -v dbus-run-session >/dev/null || cannot "no dbus-run-session"
[ -x /usr/bin/python3 ] || cannot "no /usr/bin/python3"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || cannot "no pyatspi for /usr/bin/python3"
[ -x /usr/libexec/at-spi-bus-launcher ] || cannot "no at-spi2-core"

work=$(mktemp -d)
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
# Xvfb picks a free display and writes its number once it takes connections.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
read -r -t 60 display <"$work/display" || cannot "Xvfb did not start: $(cat "$work/xvfb.log")"

DISPLAY=":$display" dbus-run-session -- /usr/bin/python3 "$here/atspi_check.py" "$harness"
status=$?
[ "$status" = 77 ] && [ "${CI:-}" = true ] && status=1
exit "$status"
