#!/usr/bin/env bash
# On Debian 12: installs whatever the build lacks, builds, then opens the program
# ("run", the default), runs every test ("test"), runs the benchmarks ("bench"), makes the
# Debian package ("deb"), builds the program for Windows and makes its ZIP and installer
# ("windows"), or makes a release ("release"). Packages are written with a SHA256SUMS
# beside them.
#
# "release" builds every package from a clean checkout into dist/: the Windows ZIP and
# installer, the ones with the ADB client's files when $ADB_PLATFORM_TOOLS_DIR is set, the
# Debian package, and the source of the Qt that the Windows packages ship (Debian's
# qt6-base source package), with one SHA256SUMS for all of them. A work tree with changes
# is refused: its packages could not be built again by anyone else from the commit. With a
# certificate (SIGN_PKCS12_FILE, SIGN_PASSWORD_FILE: tools/sign_windows.sh) the Windows
# programs are signed, and the signatures kept in dist/signatures/.
#
# "test", "bench", "windows" and "release" also build Qt for Windows once
# (tools/windows_qt.sh, cached outside the checkout) and the program with it, in
# build-windows/ ("release": build-windows-release*/). "windows" then makes the packages
# there, with the ADB client files from $ADB_PLATFORM_TOOLS_DIR when that is set; "test"
# builds the tests too and runs them under Wine, after the Linux ones in build/.
set -euo pipefail
# Paths a caller gives are taken from where the command was started.
for variable in ADB_PLATFORM_TOOLS_DIR SIGN_PKCS12_FILE SIGN_PASSWORD_FILE SIGN_SIGNATURES_FROM \
    SIGN_SIGNATURES_TO; do
    [[ -n ${!variable:-} ]] && export "$variable=$(realpath -m -- "${!variable}")"
done
cd "$(dirname "$0")/.."
# Korean file and folder names (the guide, a checkout under 바탕 화면) need a UTF-8 locale:
# in the C locale CPack's archiver cannot read 사용법.txt and Wine garbles the folders.
[[ $(locale charmap 2>/dev/null) == UTF-8 ]] || export LC_ALL=C.UTF-8
# What is built and packaged gets the usual permissions, whatever the caller's umask: a
# package's folders must be open to every user, and its bytes the same for everyone.
umask 022

mode=${1:-run}
case "$mode" in
run | test | bench | deb | windows | release) ;;
*) echo "usage: $0 [run|test|bench|deb|windows|release]" >&2; exit 2 ;;
esac
if [[ $mode == release && -n $(git status --porcelain) ]]; then
    echo "The work tree has changes that are not committed:" >&2
    git status --short >&2
    echo "A release is built from a commit alone, so that anyone can build the same bytes" \
        "from it: commit or stash them first." >&2
    exit 1
fi

packages=(g++ make cmake git qt6-base-dev qt6-qpa-plugins adb fonts-nanum)
# The Debian package: its dependencies are worked out with dpkg-shlibdeps.
[[ $mode == test || $mode == deb || $mode == release ]] && packages+=(dpkg-dev file)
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
# (docs/wine-tests.md).
[[ $mode == test ]] && packages+=(wine wine64 wine64-preloader unzip icoutils x11-utils)
# The Windows installer is made with NSIS; releases may be signed with osslsigncode, and the
# tests sign with a throwaway certificate made by openssl. The ADB client's signatures are
# verified against Debian's ca-certificates.
[[ $mode == test || $mode == windows || $mode == release ]] &&
    packages+=(nsis osslsigncode ca-certificates)
[[ $mode == test ]] && packages+=(openssl)
# strace shows that the installer writes every file through to the disk before its point
# of no return: under Wine, FlushFileBuffers is an fsync of the file.
[[ $mode == test ]] && packages+=(strace)
# The forge workflow is checked offline with action-validator, from npm.
[[ $mode == test ]] && ! command -v npm >/dev/null && packages+=(npm)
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

# The signing test keeps signatures with one osslsigncode and attaches them with another:
# Debian 12's own 2.5 beside its backports' 2.9, whichever is installed, where apt offers
# the other. That one is unpacked into the cache, not installed.
if [[ $mode == test ]]; then
    installed=$(dpkg-query -W -f='${Version}' osslsigncode)
    for version in $(apt-cache madison osslsigncode | awk '{ print $3 }'); do
        [[ $version == "$installed" ]] && continue
        other=${XDG_CACHE_HOME:-$HOME/.cache}/playstore-recovery/osslsigncode-$version
        [[ -x $other/usr/bin/osslsigncode ]] && break
        fetch=$(mktemp -d)
        # As root, apt downloads as its own user, who must be able to write there.
        ((EUID)) || chown _apt "$fetch"
        (cd "$fetch" && apt-get download "osslsigncode=$version" >/dev/null &&
            dpkg-deb -x osslsigncode_*.deb unpacked && rm -rf "$other" &&
            mkdir -p "$(dirname "$other")" && mv unpacked "$other") || echo "Could not unpack osslsigncode $version"
        rm -rf "$fetch"
        break
    done
fi

# action-validator, at the versions tools/action-validator pins, installed once into the
# cache.
[[ $mode == test ]] && bash tools/action_validator.sh >/dev/null

# build_for_windows [DIR [ADB_PLATFORM_TOOLS_DIR]]: the Windows build tree, build-windows
# unless named, with the ADB client's files from $ADB_PLATFORM_TOOLS_DIR unless given.
# A release configures its trees afresh, so that no setting of an earlier build leaks in.
fresh=()
[[ $mode == release ]] && fresh=(--fresh)

build_for_windows() {
    local dir=${1:-build-windows}
    bash tools/configure_windows.sh "$dir" "${fresh[@]}" \
        -DBUILD_TESTING="$([[ $mode == test ]] && echo ON || echo OFF)" \
        -DBUILD_BENCHMARKS="$([[ $mode == windows || $mode == release ]] && echo OFF || echo ON)" \
        -DADB_PLATFORM_TOOLS_DIR="${2-${ADB_PLATFORM_TOOLS_DIR:-}}"
    cmake --build "$dir" --parallel "$(nproc)"
}
# The Debian package's tree, without the tests and benchmarks, which the package does not
# hold.
build_deb() {
    cmake -S . -B build-deb "${fresh[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
        -DBUILD_BENCHMARKS=OFF
    cmake --build build-deb --parallel "$(nproc)"
    (cd build-deb && cpack -G DEB)
}

if [[ $mode == windows ]]; then
    build_for_windows
    cd build-windows
    exec cpack # the ZIP and the installer
fi
if [[ $mode == deb ]]; then
    build_deb
    exit
fi
if [[ $mode == release ]]; then
    rm -rf dist
    mkdir dist
    # A signed release also gives its signatures, each file's made once, with which
    # anyone's own build of the commit gives the same bytes (tools/check_signed_release.sh).
    [[ -n ${SIGN_PKCS12_FILE:-} ]] && export SIGN_SIGNATURES_TO=$PWD/dist/signatures
    build_deb
    cp build-deb/playstore-recovery_*.deb dist/
    build_for_windows build-windows-release ""
    (cd build-windows-release && cpack)
    cp build-windows-release/playstore-recovery-*-win64{.zip,-setup.exe} dist/
    if [[ -n ${ADB_PLATFORM_TOOLS_DIR:-} ]]; then
        build_for_windows build-windows-release-with-adb "$ADB_PLATFORM_TOOLS_DIR"
        (cd build-windows-release-with-adb && cpack)
        cp build-windows-release-with-adb/playstore-recovery-*-win64-with-adb{.zip,-setup.exe} dist/
    fi
    # The Qt libraries in the ZIPs are under the LGPL, whose source goes with them: the
    # files of the source package they were built from, kept beside them
    # (tools/windows_qt.sh says how).
    cp "$(bash tools/windows_qt.sh)"/source/qt6-base_* dist/
    (cd dist && find . -type f ! -path ./SHA256SUMS -printf '%P\0' | LC_ALL=C sort -z |
        xargs -0 sha256sum >SHA256SUMS)
    echo "dist/SHA256SUMS:"
    cat dist/SHA256SUMS
    exit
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
