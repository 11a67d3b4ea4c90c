#!/usr/bin/env bash
# On Debian 12: cross-builds Debian's own Qt 6 (qtbase) for 64-bit Windows with MinGW-w64,
# once, into a cache outside the checkout, and prints the prefix it is installed in.
#
# The build is keyed on what goes into it (the Qt source and toolchain package versions,
# this script, the toolchain file and the options), so a change to any of them builds it
# anew and nothing else does. Only what the program and its tests use is built.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
toolchain="$repo/cmake/mingw-w64-x86_64.cmake"
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/playstore-recovery

as_root=()
((EUID == 0)) || as_root=(sudo)
apt_install() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    echo "Installing ${missing[*]}" >&2
    "${as_root[@]}" apt-get update >&2
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}" >&2
}

# Debian's own Qt of the same version serves as the host tools (moc, uic, rcc).
apt_install g++-mingw-w64-x86-64-posix mingw-w64-tools ninja-build dpkg-dev cmake \
    qt6-base-dev xz-utils

qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
# No built-in MIME database: the program uses none, and Qt would store it gzipped with the
# build's time in its header.
options=(
    -release -shared -nomake examples -nomake tests
    -qt-host-path /usr
    -no-opengl -no-dbus -no-vulkan -no-icu -no-openssl -no-zstd
    -no-feature-network -no-feature-sql -no-feature-xml -no-feature-printsupport
    -no-feature-concurrent -no-feature-testlib_selfcover -no-feature-mimetype-database
    -no-feature-direct2d -no-feature-directwrite3 -no-feature-tabletevent
    -no-feature-androiddeployqt
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion
)
cmake_options=(
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
)
key=$(
    {
        echo "qt6-base $qt_version"
        dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix \
            mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
        # The toolchain file by its contents: the checkout's place does not matter, as users
        # of the cache point Qt's toolchain file at their own copy.
        echo "${options[*]} ${cmake_options[*]/#-DCMAKE_TOOLCHAIN_FILE=*/toolchain file}"
        cat "$0" "$toolchain"
    } | sha256sum | cut -c1-16
)
prefix="$cache_root/qt-${qt_version%%+*}-mingw64"
if [[ -f $prefix/build-key && $(<"$prefix/build-key") == "$key" ]]; then
    echo "$prefix"
    exit 0
fi

# The source package, from the archive the machine already uses: where no deb-src entry is
# configured, one is derived from the machine's own entries for its release.
if ! apt-get source --print-uris "qt6-base=$qt_version" >/dev/null 2>&1; then
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    entries=/etc/apt/sources.list.d/playstore-recovery-deb-src
    {
        for file in /etc/apt/sources.list.d/*.sources; do
            [[ -f $file && $file != "$entries.sources" ]] || continue
            awk -v codename="$codename" 'BEGIN { RS = ""; ORS = "\n\n" }
                $0 ~ "(^|\n)Types:[^\n]*deb" && $0 ~ "(^|\n)Suites:[^\n]*" codename {
                    sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$file"
        done
    } | "${as_root[@]}" tee "$entries.sources" >/dev/null
    if [[ -f /etc/apt/sources.list ]]; then
        sed -n "s/^deb \(.* $codename\( .*\)\?\)$/deb-src \1/p" /etc/apt/sources.list
    fi | "${as_root[@]}" tee "$entries.list" >/dev/null
    "${as_root[@]}" apt-get update >&2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qt-mingw64.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work" # apt fetches as its own user
# The same bytes from a build anywhere, at any time: the build folder's name stays out of
# the libraries (Qt names some of its source files in messages), and the linker writes no
# time stamp into their export tables.
prefix_map="-ffile-prefix-map=$work/="
cmake_options+=(-DCMAKE_C_FLAGS="$prefix_map" -DCMAKE_CXX_FLAGS="$prefix_map")
for kind in SHARED MODULE EXE; do
    cmake_options+=(-DCMAKE_${kind}_LINKER_FLAGS=-Wl,--no-insert-timestamp)
done
cd "$work"
echo "Building Qt $qt_version for Windows into $prefix" >&2
apt-get source "qt6-base=$qt_version" >&2
source_dir=$(find . -maxdepth 1 -type d -name 'qt6-base-*' -print -quit)

rm -rf "$prefix"
mkdir -p build
cd build
"$work/$source_dir/configure" -prefix "$prefix" "${options[@]}" -- "${cmake_options[@]}" >&2
cmake --build . --parallel "$(nproc)" >&2
cmake --install . >&2
echo "$key" >"$prefix/build-key"
echo "$prefix"
