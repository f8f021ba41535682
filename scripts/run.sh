#!/usr/bin/env bash
# Installs what is missing, builds, and starts Cartwheel with any arguments given.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh" build
"$here/scripts/build.sh"
exec "${BUILD_DIR:-$here/build}/bin/cartwheel" "$@"
