#!/usr/bin/env bash
# Runs the suite (scripts/test.sh), the sanitized suite (scripts/test-sanitized.sh) or both,
# each test three times in a row, while twice as many busy processes as there are cores keep
# those cores loaded: a test that fails by chance on a slow machine fails here. The load
# starts once everything is built and stops when the script ends, however it ends.
#
# Usage: scripts/test-under-load.sh [plain|sanitized|both] [ctest arguments...]
#   LOAD_CORES=10-13  the cores the tests and the load share (taskset's list; default: every
#                     core this script may use); the tests run as many at once as there are
#   LOAD_BUSY=N       busy processes (default: twice the cores)
#   LOAD_REPEAT=N     ctest --repeat until-fail:N (default 3)
#   BUILD_DIR, SANITIZED_BUILD_DIR as for test.sh and test-sanitized.sh.
# At the end it prints each suite's time and its slowest waits (support/Patience.h), which the
# tests' patience is sized from.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
which="${1:-both}"
[ $# -gt 0 ] && shift
case "$which" in
  plain) suites=(test.sh) ;;
  sanitized) suites=(test-sanitized.sh) ;;
  both) suites=(test.sh test-sanitized.sh) ;;
  *) echo "usage: $0 [plain|sanitized|both] [ctest arguments...]" >&2; exit 2 ;;
esac

"$here/scripts/deps.sh" load
cores="${LOAD_CORES:-$(taskset -cp $$ | sed 's/.*: //')}"
count="$(taskset -c "$cores" nproc)"
busy="${LOAD_BUSY:-$((2 * count))}"
repeat="${LOAD_REPEAT:-3}"
logs="$(mktemp -d)"

load_pid=""
stop_load() {
  if [ -n "$load_pid" ]; then
    kill -TERM -- "-$load_pid" 2>/dev/null || true
    wait "$load_pid" 2>/dev/null || true
    load_pid=""
  fi
}
trap stop_load EXIT
trap 'exit 130' INT TERM

# Built first, without the load; the scripts' own build steps then find nothing to do. nproc
# inside taskset is the size of the core set, so both build and test that many at once.
for suite in "${suites[@]}"; do
  taskset -c "$cores" "$here/scripts/$suite" -N >/dev/null
done

echo "Load: $busy busy processes on cores $cores ($count); each test up to $repeat times"
# A session of its own, so that stopping it stops every worker.
setsid stress-ng --cpu "$busy" --taskset "$cores" --quiet >/dev/null 2>&1 &
load_pid=$!

status=0
for suite in "${suites[@]}"; do
  start=$(date +%s)
  if CARTWHEEL_TEST_WAIT_LOG="$logs/$suite.waits" taskset -c "$cores" \
      "$here/scripts/$suite" --repeat "until-fail:$repeat" "$@"; then
    result=passed
  else
    result=FAILED
    status=1
  fi
  echo "$suite under load: $result in $(($(date +%s) - start)) s"
  if [ -s "$logs/$suite.waits" ]; then
    echo "  slowest waits (ms, test function, what):"
    sort -rn "$logs/$suite.waits" | sed -n '1,5s/^/    /p' # reads all: no SIGPIPE
  fi
done
stop_load
rm -rf "$logs"
exit "$status"
