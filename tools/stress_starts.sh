#!/usr/bin/env bash
# Starts the fake ADB client the way the program does (run_adb) RUNS times in each of
# COPIES processes at once, and reports the runs that failed to start and those whose
# output was not what the client printed, per 10,000 starts. Uses the test builds of
# `bash tools/dev.sh test`: build/ on Linux, build-windows/ under Wine.
# usage: tools/stress_starts.sh [--windows] [--gui] [--busy[=A,B]] [RUNS [COPIES]]
#   --windows  the Windows build, under Wine (a prefix of its own, made afresh)
#   --gui      the Windows-subsystem build of the fake client (Windows only): Wine starts
#              no console host for it, unlike for the real client and the tests' fake one
#   --busy     all copies pinned to two cores, 0 and 1 or A and B, with a busy loop on each
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
windows= client= busy=
cores=0,1
while [[ ${1:-} == --* ]]; do
    case $1 in
    --windows) windows=yes ;;
    --gui) client=fake_adb_gui.exe ;;
    --busy) busy=yes ;;
    --busy=*,*) busy=yes cores=${1#--busy=} ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
runs_per_copy=${1:-1000}
copies=${2:-4}
[[ -z $client || -n $windows ]] || { echo "--gui needs --windows" >&2; exit 2; }

scratch=$(mktemp -d)
dll_path=
busy_pids=()
cleanup() {
    for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [[ -n $windows ]] && bash "$repo/tests/wine/run_in_wine.sh" end "$scratch/prefix" "$dll_path"
    rm -rf "$scratch"
}
trap cleanup EXIT

if [[ -n $windows ]]; then
    tests=$repo/build-windows/tests
    suffix=.exe
    # Where the Windows tests find their DLLs, as ctest hands it to the Wine runner.
    dll_path=$(sed -n 's/.*run_in_wine\.sh" "run" "[^"]*" "\([^"]*\)".*/\1/p' \
        "$tests/CTestTestfile.cmake" | head -n 1)
    [[ -n $dll_path ]] || { echo "no Windows test build in $tests" >&2; exit 1; }
    bash "$repo/tests/wine/run_in_wine.sh" create "$scratch/prefix" "$dll_path"
    launcher=(bash "$repo/tests/wine/run_in_wine.sh" run "$scratch/prefix" "$dll_path")
else
    tests=$repo/build/tests
    suffix=
    launcher=()
fi
pin=()
if [[ -n $busy ]]; then
    pin=(taskset -c "$cores")
    for core in ${cores/,/ }; do
        taskset -c "$core" bash -c 'while :; do :; done' &
        busy_pids+=($!)
    done
fi

for copy in $(seq "$copies"); do
    mkdir "$scratch/$copy"
    cp "$tests"/stress/* "$scratch/$copy/"
done
started=$(date +%s)
copy_pids=()
for copy in $(seq "$copies"); do
    "${pin[@]}" "${launcher[@]}" "$scratch/$copy/stress_starts$suffix" "$runs_per_copy" $client \
        >"$scratch/$copy.out" 2>&1 &
    copy_pids+=($!)
done
wait "${copy_pids[@]}"
seconds=$(($(date +%s) - started))

total=0 failed=0 mismatched=0
for copy in $(seq "$copies"); do
    grep -v '^runs=' "$scratch/$copy.out" | sed "s/^/copy $copy: /" || true
    line=$(grep '^runs=' "$scratch/$copy.out") || { echo "copy $copy reported nothing" >&2; exit 1; }
    eval "${line// /;}" # runs=.. failed_starts=.. mismatches=.. client_runs=..
    total=$((total + runs)) failed=$((failed + failed_starts))
    mismatched=$((mismatched + mismatches))
done
echo "$([[ -n $windows ]] && echo "Windows build under Wine" || echo Linux)," \
    "client ${client:-fake_adb$suffix}, $copies copies${busy:+ on cores $cores beside a busy loop on each}:" \
    "$total starts in ${seconds}s"
awk -v total="$total" -v failed="$failed" -v mismatched="$mismatched" 'BEGIN {
    printf "failed starts: %d (%.1f per 10,000); output mismatches: %d (%.1f per 10,000)\n",
        failed, failed * 10000 / total, mismatched, mismatched * 10000 / total }'
