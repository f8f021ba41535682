#!/bin/bash
# Runs atspi_check.py against the window's program HARNESS on a private X server and a private
# D-Bus session, with the system's Python, where pyatspi lives (see atspi-session.sh).
set -u
harness=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/atspi-session.sh"

need_atspi
start_xvfb
DISPLAY=":$display" dbus-run-session -- /usr/bin/python3 "$here/atspi_check.py" "$harness"
check_status $?
