#!/usr/bin/env bash
# Installs what is missing, builds only what running needs (no tests) into build-run/, and
# starts Cartwheel with any arguments given.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$here/build-run}"
"$here/scripts/deps.sh" build
"$here/scripts/build.sh" -DCARTWHEEL_TESTS=OFF
exec "$BUILD_DIR/bin/cartwheel" "$@"
