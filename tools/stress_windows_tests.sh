#!/usr/bin/env bash
# Runs the Windows tests under Wine as CI runs them, but COPIES times at once, each copy on
# two cores of its own beside a busy loop on each, ROUNDS times over, with no retry, and
# counts the runs that failed. Each copy is a build tree of its own,
# build-windows-stress-N, configured like build-windows.
# usage: tools/stress_windows_tests.sh [COPIES [ROUNDS]]   (needs 2 x COPIES cores)
set -euo pipefail
cd "$(dirname "$0")/.."
copies=${1:-3}
rounds=${2:-2}
((2 * copies <= $(nproc))) || { echo "needs $((2 * copies)) cores" >&2; exit 2; }

for copy in $(seq "$copies"); do
    bash tools/configure_windows.sh "build-windows-stress-$copy" \
        -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=ON >/dev/null
    cmake --build "build-windows-stress-$copy" --parallel "$(nproc)" >/dev/null
done

busy=()
trap 'kill "${busy[@]}" 2>/dev/null || true' EXIT
for core in $(seq 0 $((2 * copies - 1))); do
    taskset -c "$core" bash -c 'while :; do :; done' &
    busy+=($!)
done
failed=0
for round in $(seq "$rounds"); do
    runs=()
    for copy in $(seq "$copies"); do
        cores=$((2 * copy - 2)),$((2 * copy - 1))
        (cd "build-windows-stress-$copy" &&
            taskset -c "$cores" ctest --output-on-failure --parallel 2 \
                >"ctest-round-$round.log" 2>&1) &
        runs+=($!)
    done
    for copy in $(seq "$copies"); do
        if wait "${runs[copy - 1]}"; then result=passed; else result=FAILED; failed=$((failed + 1)); fi
        echo "round $round, copy $copy: $result ($(grep -o 'tests passed, [0-9]* tests failed out of [0-9]*' \
            "build-windows-stress-$copy/ctest-round-$round.log"))"
    done
done
echo "$failed of $((copies * rounds)) runs failed"
((failed == 0))
