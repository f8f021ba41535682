#!/bin/bash
# Usage: homeless-window.sh SENTENCE WORKDIR PROGRAM [ARGUMENT...]
# Runs homeless_window.py against the window's program PROGRAM (started with the ARGUMENTs in
# the working folder WORKDIR) as an account whose home in the password database is "/", which
# counts as none, with HOME unset as well: on a private X server and a private D-Bus session of
# that account, with the system's Python, where pyatspi lives (see atspi-session.sh). Skipped
# (status 77) without root or without such an account.
set -u
sentence=$1
workdir=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/atspi-session.sh"

skip() {
    echo "skipped: $1"
    exit 77
}
[ "$(id -u)" = 0 ] || skip "switching to an account without a home needs root"
command -v setpriv >/dev/null || skip "no setpriv"
account=$(getent passwd | awk -F: '$6 == "/" && $3 != 0 { print $3 ":" $4; exit }')
[ -n "$account" ] || skip "no account whose home is /"
need_atspi

start_xvfb
# The account reaches its bus folder inside the scratch folder.
chmod 755 "$work"
# The bus and the checker keep their own folders in the scratch folder; only the window's
# program runs without any.
bus="$work/bus"
mkdir -m 700 "$bus" && chown "${account%%:*}:${account##*:}" "$bus"
env -u HOME DISPLAY=":$display" XDG_RUNTIME_DIR="$bus" XDG_CACHE_HOME="$bus" \
    XDG_CONFIG_HOME="$bus" XDG_DATA_HOME="$bus" \
    setpriv --reuid="${account%%:*}" --regid="${account##*:}" --clear-groups \
    dbus-run-session -- /usr/bin/python3 "$here/homeless_window.py" "$sentence" "$workdir" "$@"
check_status $?
