#!/usr/bin/env bash
# Builds everything with AddressSanitizer (leak checking on) and UndefinedBehaviorSanitizer
# into build-sanitized/ (or $SANITIZED_BUILD_DIR) and runs every test there; fails when a test
# fails or a sanitizer reports anything that .ci/sanitizers/lsan.supp does not name.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SANITIZED_BUILD_DIR:-$here/build-sanitized}"
"$here/scripts/deps.sh" test
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCARTWHEEL_SANITIZE=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:strict_string_checks=0"
export LSAN_OPTIONS="suppressions=$here/.ci/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/.ci/sanitizers/ubsan.supp"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
