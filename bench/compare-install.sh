#!/usr/bin/env bash
# The whole install comparison in one run: an earlier build and this one, each `cartwheel update`
# (AppImage form, 16 MiB to 1 GiB) against the limit of the same round, and the zip form against
# curl + bsdtar, with peak memory against curl's and a bare Qt download's.
#
#   bench/compare-install.sh BEFORE [AFTER]
#
# BEFORE: a folder holding an earlier build's programs (cartwheel, cartwheel-cli, cartwheel-window,
# bench_install), or a commit, which is exported with `git archive` and built in a temporary
# folder. AFTER: such a folder; by default $BUILD_DIR/bin (build/bin). Environment: CORES, the
# cores the run is pinned to (default 10-13; say how many with the figures), RUNS (default 20),
# MIB (default 16,64,256,1024), JOBS for building a commit (default 4).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
before=${1:?usage: bench/compare-install.sh BEFORE [AFTER]}
after=${2:-${BUILD_DIR:-$here/build}/bin}
cores=${CORES:-10-13}
runs=${RUNS:-20}
mib=${MIB:-16,64,256,1024}

if [[ ! -d $before ]]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    git -C "$here" archive "$before" | tar -x -C "$work"
    cmake -S "$work" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$work/build" -j "${JOBS:-4}" --target cartwheel cartwheel-cli bench_install >/dev/null
    before=$work/build/bin
fi
for program in "$before/cartwheel" "$before/bench_install" "$after/cartwheel" "$after/bench_install"; do
    [[ -x $program ]] || { echo "missing: $program" >&2; exit 1; }
done

echo "before: $before"
echo "after:  $after"
echo "pinned to cores $cores; $runs rounds"
taskset -c "$cores" "$after/bench_install" --runs "$runs" --mib "$mib" --tls \
    --program "$before/cartwheel" --program "$after/cartwheel" \
    --mac-cli "$before/bench_install" --mac-cli "$after/bench_install"
