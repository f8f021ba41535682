#!/usr/bin/env bash
# Builds everything with AddressSanitizer (leak checking on) and UndefinedBehaviorSanitizer
# into build-sanitized/ (or $SANITIZED_BUILD_DIR) and runs every test there; fails when a test
# fails or a sanitizer reports anything that .ci/sanitizers/lsan.supp does not name.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SANITIZED_BUILD_DIR:-$here/build-sanitized}"
. "$here/scripts/timing.sh"
timed packages "$here/scripts/deps.sh" test
# The benchmarks are not run here; the plain build compiles them.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCARTWHEEL_SANITIZE=ON \
    -DCARTWHEEL_BENCHMARKS=OFF >/dev/null
timed "sanitized build" cmake --build "$build" --parallel "$(nproc)"

# Whole stacks on every allocation (Qt keeps no frame pointers), so suppressions can name the
# frames that matter.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:fast_unwind_on_malloc=0:malloc_context_size=16"
# A suppressed leak is not reported, nor counted on the program's stderr at exit: tests read what
# the command line prints there, and the OpenSSL entries match or not by the timing of a thread.
export LSAN_OPTIONS="suppressions=$here/.ci/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cd "$build"
# The longest tests start first. A new build has no times of its own yet: it takes the plain
# suite's, the same programs at about the same ratios.
costs=Testing/Temporary/CTestCostData.txt
plain="${BUILD_DIR:-$here/build}"
if [ ! -e "$costs" ] && [ -e "$plain/$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  cp "$plain/$costs" "$costs"
fi
# Twice as many tests as cores, as in scripts/test.sh.
timed "sanitized suite" ctest --output-on-failure --parallel $((2 * $(nproc))) "$@"
