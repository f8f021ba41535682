#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Usage: scripts/deps.sh [build|test|load|bench|fuzz]   ("test" adds what the test suite needs,
# "load" that and the busy processes of scripts/test-under-load.sh, "bench" that and what the
# benchmarks compare against, "fuzz" the compiler and runtime of the fuzz targets)
set -euo pipefail

build_pkgs=(
  build-essential cmake ninja-build mold pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-qpa-plugins
  qcoro-qt6-dev libarchive-dev libplist-dev libssl-dev zlib1g-dev
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel libqt6svg6 librsvg2-bin
  fonts-comfortaa
)
test_pkgs=(qml6-module-qttest xvfb xauth curl ares dbus-daemon libxcb1-dev
  desktop-file-utils appstream man-db dpkg-dev file bash-completion zsh strace
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0)
load_pkgs=(stress-ng)
bench_pkgs=(nginx libarchive-tools openssl)
fuzz_pkgs=(clang libclang-rt-14-dev)

want=("${build_pkgs[@]}")
[ "${1:-build}" = test ] && want+=("${test_pkgs[@]}")
[ "${1:-build}" = load ] && want+=("${test_pkgs[@]}" "${load_pkgs[@]}")
[ "${1:-build}" = bench ] && want+=("${test_pkgs[@]}" "${bench_pkgs[@]}")
[ "${1:-build}" = fuzz ] && want+=("${fuzz_pkgs[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
