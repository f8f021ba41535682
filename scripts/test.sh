#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; fails when one fails.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/timing.sh"
timed packages "$here/scripts/deps.sh" test
timed build "$here/scripts/build.sh" -DCARTWHEEL_TESTS=ON
cd "${BUILD_DIR:-$here/build}"
timed suite ctest --output-on-failure --parallel "$(nproc)" "$@"
