#!/usr/bin/env bash
# On Debian 12: cross-builds Debian's own Qt 6 (qtbase) for 64-bit Windows with MinGW-w64,
# once, into a cache outside the checkout, and prints the prefix it is installed in. Beside
# Qt it keeps the licence texts of what a Windows package ships from it and from the
# toolchain, in licenses/ under the prefix: qt/ says which of Qt's third-party components
# each library has compiled in (tools/qt_attributions.py), with their licences.
#
# Beside them, in source/ under the prefix, it keeps the source files Qt was built from
# (Debian's qt6-base source package), which a release ships as they are. Downloaded files
# are kept in the cache's downloads/, so that each is fetched once.
#
# The build is keyed on what goes into it (the Qt source and toolchain package versions,
# this script, the attribution script, the toolchain file and the options), so a change to
# any of them builds it anew and nothing else does. Only what the program and its tests use
# is built.
#
# usage: windows_qt.sh [--configure-only]
# --configure-only runs Qt's configure step alone in a temporary folder and prints the
# toolchain file and install prefix it handed to CMake; the cache is left as it is.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
toolchain="$repo/cmake/mingw-w64-x86_64.cmake"
attributions="$repo/tools/qt_attributions.py"
configure_only=
[[ ${1:-} == --configure-only ]] && configure_only=yes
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
    qt6-base-dev xz-utils bzip2 python3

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
            mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 gcc-mingw-w64-base
        # The toolchain file by its contents: the checkout's place does not matter, as users
        # of the cache point Qt's toolchain file at their own copy.
        echo "${options[*]} ${cmake_options[*]/#-DCMAKE_TOOLCHAIN_FILE=*/toolchain file}"
        cat "$0" "$attributions" "$toolchain"
    } | sha256sum | cut -c1-16
)
prefix="$cache_root/qt-${qt_version%%+*}-mingw64"
if [[ -z $configure_only && -f $prefix/build-key && $(<"$prefix/build-key") == "$key" ]]; then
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

# source_checksums DSC: "SHA-256  NAME" for each file a source package's .dsc names, as
# sha256sum -c reads them; source_files DSC: their names.
source_checksums() {
    sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ \([0-9a-f]\{64\}\) [0-9]\+ /\1  /p' "$1"
}
source_files() { source_checksums "$1" | cut -c67-; }
# download_source PACKAGE=VERSION: that source package's files, fetched into the cache's
# downloads/ unless they are there whole (apt checks them against the archive's signed
# index as it fetches, and the .dsc's checksums here); prints the path of its .dsc.
downloads=$cache_root/downloads
download_source() {
    local version=${1#*=} dsc fetch
    dsc=$downloads/${1%%=*}_${version#*:}.dsc
    if [[ -f $dsc ]]; then
        if (cd "$downloads" && source_checksums "$dsc" | sha256sum --quiet -c - >/dev/null 2>&1); then
            echo "$dsc"
            return
        fi
        echo "The cached source of $1 is not what its .dsc names: fetching it again" >&2
    fi
    fetch=$(mktemp -d "$work/fetch.XXXXXX")
    chmod 755 "$fetch" # apt fetches as its own user
    (cd "$fetch" && apt-get source --download-only "$1" >&2)
    mkdir -p "$downloads"
    mv -f "$fetch"/* "$downloads/"
    echo "$dsc"
}

# The same bytes from a build anywhere, at any time: the build folder's name stays out of
# the libraries (Qt names some of its source files in messages), and the linker writes no
# time stamp into their export tables.
# The flags reach the compiler through a shell, quoted, as the folder may hold a space.
prefix_map="-ffile-prefix-map='${work//\'/\'\\\'\'}/'="
cmake_options+=(-DCMAKE_C_FLAGS="$prefix_map" -DCMAKE_CXX_FLAGS="$prefix_map")
for kind in SHARED MODULE EXE; do
    cmake_options+=(-DCMAKE_${kind}_LINKER_FLAGS=-Wl,--no-insert-timestamp)
done
cd "$work"
echo "$([[ -n $configure_only ]] && echo Configuring || echo Building) Qt $qt_version for" \
    "Windows into $prefix" >&2
qt_dsc=$(download_source "qt6-base=$qt_version")
dpkg-source --no-check --no-copy -x "$qt_dsc" >&2
source_dir=$(find . -maxdepth 1 -type d -name 'qt6-base-*' -print -quit)

# Qt's configure hands its arguments to CMake through a file that it reads back with
# file(STRINGS), which keeps ASCII only: a path with a Korean folder name in it (the
# checkout's, the cache's or the build folder's) came back cut in two at that name.
arguments_reader="$source_dir/cmake/QtProcessConfigureArgs.cmake"
grep -qx 'file(STRINGS "${OPTFILE}" configure_args)' "$arguments_reader" ||
    { echo "Qt's configure no longer reads its arguments as expected" >&2; exit 1; }
sed -i 's/^file(STRINGS "${OPTFILE}" configure_args)$/file(STRINGS "${OPTFILE}" configure_args ENCODING UTF-8)/' \
    "$arguments_reader"

[[ -n $configure_only ]] || rm -rf "$prefix"
mkdir -p build
cd build
# Started by a relative path: configure takes its own folder from an unquoted $0.
"../$source_dir/configure" -prefix "$prefix" "${options[@]}" -- "${cmake_options[@]}" >&2
if [[ -n $configure_only ]]; then
    sed -n 's/^\(CMAKE_TOOLCHAIN_FILE\|CMAKE_INSTALL_PREFIX\|QT_CHAINLOAD_TOOLCHAIN_FILE\):[A-Z]*=/\1=/p' \
        CMakeCache.txt
    exit 0
fi
cmake --build . --parallel "$(nproc)" >&2
cmake --install . >&2

# The licences of what a package ships from here: Qt's, its components' ...
licenses="$prefix/licenses"
python3 "$attributions" . "$work/$source_dir" "$licenses/qt"
cp "$work/$source_dir/LICENSES/LGPL-3.0-only.txt" "$work/$source_dir/LICENSES/GPL-3.0-only.txt" \
    "$licenses/"
# ... and the toolchain's: the GCC runtime libraries' exception to the GPL (the text of
# Debian's package of them), winpthreads' and the MinGW-w64 runtime's, from its source.
mkdir -p "$licenses/mingw-w64"
awk '/^GCC RUNTIME LIBRARY EXCEPTION$/ { on = 1 } on && /^libquadmath/ { exit } on' \
    /usr/share/doc/gcc-mingw-w64-base/copyright | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' \
    >"$licenses/mingw-w64/GCC-exception-3.1.txt"
grep -q '^2. No Weakening of GCC Copyleft.$' "$licenses/mingw-w64/GCC-exception-3.1.txt" ||
    { echo "No GCC runtime library exception in gcc-mingw-w64-base's copyright" >&2; exit 1; }
mingw_version=$(dpkg-query -W -f='${source:Version}' mingw-w64-x86-64-dev)
mingw_dsc=$(download_source "mingw-w64=$mingw_version")
tar -xf "$downloads/$(source_files "$mingw_dsc" | grep '\.orig\.tar\.[a-z0-9]*$')" -C "$work" --wildcards \
    '*/COPYING.MinGW-w64-runtime/COPYING.MinGW-w64-runtime.txt' \
    '*/mingw-w64-libraries/winpthreads/COPYING'
cp "$work"/mingw-w64-*/COPYING.MinGW-w64-runtime/COPYING.MinGW-w64-runtime.txt \
    "$licenses/mingw-w64/MinGW-w64-runtime.txt"
cp "$work"/mingw-w64-*/mingw-w64-libraries/winpthreads/COPYING \
    "$licenses/mingw-w64/winpthreads.txt"
{
    echo "qt6-base $qt_version"
    echo "mingw-w64 $mingw_version"
    dpkg-query -W -f='gcc-mingw-w64 ${source:Version}\n' gcc-mingw-w64-x86-64-posix-runtime
} >"$licenses/sources.txt"
# The source Qt was built from, for a release to ship: the .dsc and the files it names.
mkdir "$prefix/source"
cp "$qt_dsc" "$prefix/source/"
source_files "$qt_dsc" | while read -r name; do cp "$downloads/$name" "$prefix/source/"; done
echo "$key" >"$prefix/build-key"
echo "$prefix"
