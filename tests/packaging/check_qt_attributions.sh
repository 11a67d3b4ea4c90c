#!/usr/bin/env bash
# tools/qt_attributions.py on a small build of its own, as CMake's Ninja generator writes
# it for MinGW-w64: libalpha.dll holds the component Alpha; libbeta.dll holds Beta and a
# static library with Gamma, and links against libalpha.dll through its import library.
# Each library is credited with what is compiled into it: Beta gets Gamma, not Alpha.
# usage: check_qt_attributions.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
. "$source_dir/tests/packaging/package_checks.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fixture=$scratch/source
component() { # component FOLDER ID NAME: a component's code and its qt_attribution.json
    mkdir -p "$fixture/$1"
    printf 'int %s() { return 1; }\n' "$2" >"$fixture/$1/$2.cpp"
    printf '{ "Id": "%s", "Name": "%s", "QtUsage": "test", "License": "MIT" }\n' "$2" "$3" \
        >"$fixture/$1/qt_attribution.json"
}
component 3rdparty/alpha alpha Alpha
component 3rdparty/beta beta Beta
component 3rdparty/gamma gamma Gamma
cat >"$fixture/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(fixture CXX)
add_library(alpha SHARED 3rdparty/alpha/alpha.cpp)
add_library(gamma STATIC 3rdparty/gamma/gamma.cpp)
add_library(beta SHARED 3rdparty/beta/beta.cpp)
target_link_libraries(beta PRIVATE alpha gamma)
CMAKE
cmake -S "$fixture" -B "$scratch/build" -G Ninja -DCMAKE_SYSTEM_NAME=Windows \
    -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++ >/dev/null
cmake --build "$scratch/build" >/dev/null
# Read whole before it is searched: ninja writes line by line, and a search that stops at
# the match would end it with SIGPIPE before its last line, failing the pipeline.
inputs=$(ninja -C "$scratch/build" -t query libbeta.dll)
grep -qF '| libalpha.dll.a' <<<"$inputs" ||
    fail "the fixture's libbeta.dll does not name libalpha.dll's import library as an input"
python3 "$source_dir/tools/qt_attributions.py" "$scratch/build" "$fixture" "$scratch/out"
found=$(python3 -c 'import json, sys; print(json.dumps(json.load(open(sys.argv[1]))["binaries"], sort_keys=True))' \
    "$scratch/out/attributions.json")
[[ $found == '{"libalpha.dll": ["alpha"], "libbeta.dll": ["beta", "gamma"]}' ]] ||
    fail "qt_attributions.py credits: $found"
echo "qt_attributions.py: each library holds its own components and its static libraries', not those of a DLL it links against"
