#!/usr/bin/env bash
# Builds everything and watches a whole first run against local stand-ins, offline.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh" test
"$here/scripts/build.sh" -DCARTWHEEL_TESTS=ON # the demo is built with the test support
exec "${BUILD_DIR:-$here/build}/bin/cartwheel-demo" "$@"
