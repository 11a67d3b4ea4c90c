#!/usr/bin/env bash
# Configures a build tree for 64-bit Windows with Qt for Windows (tools/windows_qt.sh, built
# once and cached) and the MinGW-w64 toolchain file, for the Ninja generator.
# usage: tools/configure_windows.sh BUILD_DIR [CMAKE_OPTION...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$1
shift
qt_prefix=$(bash tools/windows_qt.sh)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" "$@"
