#!/usr/bin/env bash
# Qt for Windows configures from a checkout under a folder named in Korean with a space,
# with its cache and its build folder under such folders too: runs the configure step of
# tools/windows_qt.sh alone (the whole build would take many minutes) and checks that Qt's
# configure handed CMake those paths whole, from the source files in the cache, fetched
# nothing and wrote nothing into the cache. Then a cached source file is changed: the
# script must fetch it again (here without the network, so it fails) rather than build
# from it.
# usage: check_qt_paths.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$(dirname "$0")/package_checks.sh"

checkout="$scratch/바탕 화면/플레이스토어 복구"
mkdir -p "$checkout/tools" "$checkout/cmake" "$scratch/캐시 폴더" "$scratch/임시 폴더"
cp "$source_dir/tools/windows_qt.sh" "$source_dir/tools/qt_attributions.py" "$checkout/tools/"
cp "$source_dir/cmake/mingw-w64-x86_64.cmake" "$checkout/cmake/"
chmod 755 "$scratch" "$scratch/임시 폴더" # apt fetches the source as its own user
# The source files fetched once already, by the build of Qt for Windows before the tests:
# nothing is fetched again.
downloads="$scratch/캐시 폴더/playstore-recovery/downloads"
built_downloads=${XDG_CACHE_HOME:-$HOME/.cache}/playstore-recovery/downloads
[[ -n $(ls "$built_downloads"/qt6-base_*.dsc 2>/dev/null) ]] ||
    fail "no Qt source in $built_downloads: tools/windows_qt.sh keeps it there"
mkdir -p "$downloads"
cp -p "$built_downloads"/* "$downloads/"
before=$(cd "$scratch/캐시 폴더" && find . -printf '%p %s %T@\n' | LC_ALL=C sort)

XDG_CACHE_HOME="$scratch/캐시 폴더" TMPDIR="$scratch/임시 폴더" \
    bash "$checkout/tools/windows_qt.sh" --configure-only >"$scratch/out" 2>"$scratch/log" ||
    { tail -40 "$scratch/log"; fail "Qt's configure failed from $checkout"; }
cat "$scratch/out"
qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
grep -qxF "CMAKE_TOOLCHAIN_FILE=$checkout/cmake/mingw-w64-x86_64.cmake" "$scratch/out" ||
    fail "Qt's configure did not hand CMake the toolchain file's path whole"
grep -qxF "CMAKE_INSTALL_PREFIX=$scratch/캐시 폴더/playstore-recovery/qt-${qt_version%%+*}-mingw64" \
    "$scratch/out" || fail "Qt's configure did not hand CMake the install prefix whole"
[[ -z $(ls -A "$scratch/임시 폴더") ]] || fail "the configure step left its build folder behind"
[[ $(cd "$scratch/캐시 폴더" && find . -printf '%p %s %T@\n' | LC_ALL=C sort) == "$before" ]] ||
    fail "the configure step fetched the source again, or wrote into the cache"
echo "Qt configures from $checkout, with its cache and build folder under Korean names with spaces"

# A cached source file changed: never built from, but fetched again; here, without the
# network, that fails.
printf 'changed' >>"$(ls "$downloads"/qt6-base_*.orig.tar.*)"
offline=(unshare -n)
((EUID == 0)) || offline=(unshare -rn)
if XDG_CACHE_HOME="$scratch/캐시 폴더" TMPDIR="$scratch/임시 폴더" "${offline[@]}" \
    bash "$checkout/tools/windows_qt.sh" --configure-only >"$scratch/out" 2>"$scratch/log"; then
    fail "Qt configured from a cached source that is not what its .dsc names"
fi
grep -q "The cached source of qt6-base=.* is not what its .dsc names: fetching it again" "$scratch/log" ||
    { tail -20 "$scratch/log"; fail "a changed cached source was not fetched again"; }
! grep -q "^CMAKE_TOOLCHAIN_FILE=" "$scratch/out" || fail "Qt configured from a changed source"
echo "a changed cached source is fetched again, not built from"
