# Sourced by the accessibility checks' scripts: what they need, and a private X server (the xcb
# platform: offscreen has no accessibility bridge). Without AT-SPI a check is skipped (status
# 77), except in CI (CI=true), where that is a failure.

# The checks import their shared module from the source folder: nothing is written there.
export PYTHONDONTWRITEBYTECODE=1

cannot() {
    echo "AT-SPI cannot start: $1"
    [ "${CI:-}" = true ] && exit 1
    exit 77
}

need_atspi() {
    command -v Xvfb >/dev/null || cannot "no Xvfb"
    command -v dbus-run-session >/dev/null || cannot "no dbus-run-session"
    [ -x /usr/bin/python3 ] || cannot "no /usr/bin/python3"
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || cannot "no pyatspi for /usr/bin/python3"
    [ -x /usr/libexec/at-spi-bus-launcher ] || cannot "no at-spi2-core"
}

# Starts Xvfb on a free display, whose number it leaves in $display; $work is a scratch folder.
# Both go when the script exits.
start_xvfb() {
    work=$(mktemp -d)
    xvfb=
    # The server is waited for, so that no check leaves one behind that is still ending.
    trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb"; rm -rf "$work"' EXIT
    # Xvfb writes the display's number once it takes connections.
    mkfifo "$work/display"
    # -noreset: by default the server resets when its last client goes, and refuses connections
    # meanwhile, so a program that connects just after another left (the bus launcher) fails.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
        2>"$work/xvfb.log" &
    xvfb=$!
    read -r -t 60 display <"$work/display" || cannot "Xvfb did not start: $(cat "$work/xvfb.log")"
}

# A check's own status, where 77 (skipped from inside) is a failure in CI.
check_status() {
    local status=$1
    [ "$status" = 77 ] && [ "${CI:-}" = true ] && status=1
    return "$status"
}
