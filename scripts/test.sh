#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; fails when one fails.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/timing.sh"
timed packages "$here/scripts/deps.sh" test
timed build "$here/scripts/build.sh" -DCARTWHEEL_TESTS=ON
cd "${BUILD_DIR:-$here/build}"
# Twice as many tests as cores: a test spends most of its time waiting for the processes and
# servers it starts (one test a core, the suite kept two cores busy less than a tenth of the
# time, the sanitized suite a third). Arguments go to CTest; a later --parallel N wins.
timed suite ctest --output-on-failure --parallel $((2 * $(nproc))) "$@"
