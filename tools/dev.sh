#!/usr/bin/env bash
# On Debian 12: installs whatever the build lacks, builds, then opens the program
# ("run", the default), runs every test ("test") or runs the benchmarks ("bench").
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
case "$mode" in
run | test | bench) ;;
*) echo "usage: $0 [run|test|bench]" >&2; exit 2 ;;
esac

packages=(g++ make cmake qt6-base-dev qt6-qpa-plugins adb fonts-nanum)
# The tests also build the Debian package and start it under Xvfb, and run the real
# ADB client against a phone emulated in Python.
[[ $mode == test ]] && packages+=(dpkg-dev file xvfb xdotool python3)
# The tests build the benchmarks too, to prove they compile.
[[ $mode != run ]] && packages+=(libbenchmark-dev)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    as_root=()
    ((EUID == 0)) || as_root=(sudo)
    echo "Installing ${missing[*]}"
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build --parallel "$(nproc)"

if [[ $mode == run ]]; then
    exec build/src/app/playstore_recovery
fi
if [[ $mode == bench ]]; then
    exec build/bench/bench_adb --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
fi
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
