#!/usr/bin/env bash
# On Debian 12: installs whatever the build lacks, builds, then opens the program
# ("run", the default), runs every test ("test"), runs the benchmarks ("bench"), makes the
# Debian package ("deb") or builds the program for Windows and makes its ZIP ("windows").
# Packages are written with a SHA256SUMS beside them.
#
# "test", "bench" and "windows" also build Qt for Windows once (tools/windows_qt.sh, cached outside
# the checkout) and the program with it in build-windows/. "windows" then makes the ZIP
# there, with the ADB client files from $ADB_PLATFORM_TOOLS_DIR when that is set; "test"
# builds the tests too and runs them under Wine, after the Linux ones in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
case "$mode" in
run | test | bench | deb | windows) ;;
*) echo "usage: $0 [run|test|bench|deb|windows]" >&2; exit 2 ;;
esac

packages=(g++ make cmake git qt6-base-dev qt6-qpa-plugins adb fonts-nanum)
# The Debian package: its dependencies are worked out with dpkg-shlibdeps.
[[ $mode == test || $mode == deb ]] && packages+=(dpkg-dev file)
# The tests also start the packaged program under Xvfb, run the real ADB client against a
# phone emulated in Python, and show with diffoscope where two builds differ, should they.
[[ $mode == test ]] && packages+=(xvfb xdotool python3 diffoscope-minimal lintian)
# The tests build the benchmarks too, to prove they compile.
[[ $mode == test || $mode == bench ]] && packages+=(libbenchmark-dev)
# The start-up benchmark shows both builds' windows on a virtual display, Windows' in Wine.
[[ $mode == bench ]] && packages+=(xvfb wine wine64 wine64-preloader)
# The Windows tests run under Wine; the ZIP is unzipped, started and looked into. Wine's
# preloader, which Debian only suggests, reserves the address ranges a Windows process
# needs before anything else can take them: without it about one start in 5,000 fails
# (README, "The Windows tests, under Wine").
[[ $mode == test ]] && packages+=(wine wine64 wine64-preloader unzip icoutils x11-utils)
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

build_for_windows() {
    bash tools/configure_windows.sh build-windows \
        -DBUILD_TESTING="$([[ $mode == test ]] && echo ON || echo OFF)" \
        -DBUILD_BENCHMARKS="$([[ $mode == windows ]] && echo OFF || echo ON)" \
        -DADB_PLATFORM_TOOLS_DIR="${ADB_PLATFORM_TOOLS_DIR:-}"
    cmake --build build-windows --parallel "$(nproc)"
}

if [[ $mode == windows ]]; then
    build_for_windows
    cd build-windows
    exec cpack -G ZIP
fi
if [[ $mode == deb ]]; then
    # A tree of its own, without the tests and benchmarks, which the package does not hold.
    cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
        -DBUILD_BENCHMARKS=OFF
    cmake --build build-deb --parallel "$(nproc)"
    cd build-deb
    exec cpack -G DEB
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build --parallel "$(nproc)"

if [[ $mode == run ]]; then
    exec build/src/app/playstore_recovery
fi
if [[ $mode == bench ]]; then
    build/bench/bench_adb --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
    build_for_windows
    exec bash bench/startup_map.sh build build-windows
fi
build_for_windows
status=0
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)") ||
    status=$?
echo "Windows build, under Wine:"
(cd build-windows && ctest --output-on-failure --parallel "$(nproc)") || status=$?
exit "$status"
