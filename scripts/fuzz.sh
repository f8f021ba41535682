#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang into build-fuzz/ (or $FUZZ_BUILD_DIR) and runs
# each for a bounded number of inputs from its committed seed corpus (fuzz/corpus/<target>/).
# Fails on a crash, a sanitizer report, a hang past the per-input time-out or a build error.
# Usage: scripts/fuzz.sh   (FUZZ_RUNS=N sets the inputs for every target)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$here/build-fuzz}"
# Inputs per target, sized for about a minute in all on two cores: the page parser runs its
# regular expressions over whole pages and is the slowest per input.
declare -A default_runs=([pageparsing]=100000 [releaselist]=300000 [linkreply]=500000
    [entryrules]=300000 [wireparser]=500000)

. "$here/scripts/timing.sh"
timed packages "$here/scripts/deps.sh" fuzz
cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" >/dev/null
timed "fuzz build" cmake --build "$build" --parallel "$(nproc)"

# The runs are one step: from here to the script's end, a failed one's too.
runs_started=$SECONDS
trap 'timed_note "fuzz runs" $((SECONDS - runs_started)) $?' EXIT
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
for target in pageparsing releaselist linkreply entryrules wireparser; do
    # New inputs go to a scratch folder, so the committed corpus stays as it is.
    runs="${FUZZ_RUNS:-${default_runs[$target]}}"
    work="$build/corpus/$target"
    rm -rf "$work"
    mkdir -p "$work" "$build/artifacts/$target"
    echo "fuzz_$target: $runs inputs"
    "$build/fuzz_$target" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target/" \
        "$work" "$here/fuzz/corpus/$target" 2>"$build/fuzz_$target.log" || {
        tail -n 60 "$build/fuzz_$target.log" >&2
        echo "fuzz_$target failed; the input is in $build/artifacts/$target/" >&2
        exit 1
    }
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/fuzz_$target.log" || true
done
