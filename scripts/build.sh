#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR); arguments go to the configure step,
# e.g. -DCARTWHEEL_TESTS=OFF.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
# CARTWHEEL_WERROR=1 (CI): a compiler warning fails the build.
werror=()
[ -n "${CARTWHEEL_WERROR:-}" ] && werror=(-DCARTWHEEL_WERROR=ON)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    "${werror[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
