#!/bin/bash
# Usage: homeless-window.sh SENTENCE WORKDIR PROGRAM [ARGUMENT...]
# Runs homeless_window.py against the window's program PROGRAM (started with the ARGUMENTs in
# the working folder WORKDIR) as an account whose home in the password database is "/", which
# counts as none, with HOME unset as well: on a private X server and a private D-Bus session of
# that account, with the system's Python, where pyatspi lives. Skipped (status 77) without
# root or without such an account; without AT-SPI too, except in CI (CI=true), where that is a
# failure, as for the window's own test.
set -u
sentence=$1
workdir=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

skip() {
    echo "skipped: $1"
    exit 77
}
cannot() {
    echo "AT-SPI cannot start: $1"
    [ "${CI:-}" = true ] && exit 1
    exit 77
}
[ "$(id -u)" = 0 ] || skip "switching to an account without a home needs root"
command -v setpriv >/dev/null || skip "no setpriv"
account=$(getent passwd | awk -F: '$6 == "/" && $3 != 0 { print $3 ":" $4; exit }')
[ -n "$account" ] || skip "no account whose home is /"
command -v Xvfb >/dev/null || cannot "no Xvfb"
command -v dbus-run-session >/dev/null || cannot "no dbus-run-session"
[ -x /usr/bin/python3 ] || cannot "no /usr/bin/python3"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || cannot "no pyatspi for /usr/bin/python3"
[ -x /usr/libexec/at-spi-bus-launcher ] || cannot "no at-spi2-core"

work=$(mktemp -d)
chmod 755 "$work"
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
read -r -t 60 display <"$work/display" || cannot "Xvfb did not start: $(cat "$work/xvfb.log")"

# The bus and the checker keep their own folders in the scratch folder; only the window's
# program runs without any.
bus="$work/bus"
mkdir -m 700 "$bus" && chown "${account%%:*}:${account##*:}" "$bus"
env -u HOME DISPLAY=":$display" XDG_RUNTIME_DIR="$bus" XDG_CACHE_HOME="$bus" \
    XDG_CONFIG_HOME="$bus" XDG_DATA_HOME="$bus" \
    setpriv --reuid="${account%%:*}" --regid="${account##*:}" --clear-groups \
    dbus-run-session -- /usr/bin/python3 "$here/homeless_window.py" "$sentence" "$workdir" "$@"
status=$?
[ "$status" = 77 ] && [ "${CI:-}" = true ] && status=1
exit "$status"
