#!/usr/bin/env bash
# Builds the Debian package, checks what it holds and declares and that lintian finds no
# fault in it (no error, no warning), checks that
# `cmake --install` lays out the same files, and starts the unpacked program under Xvfb
# with the fake ADB client beside it to see it answer the "adb 연결" button.
# usage: check_package.sh BUILD_DIR FAKE_ADB
set -euo pipefail
. "$(dirname "$0")/../support/fake_adb.sh"
. "$(dirname "$0")/package_checks.sh"
build=$1
fake_adb=$2
scratch=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    set +e # everything is ended and removed, whatever has gone before
    [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >/dev/null
deb=$(ls "$scratch"/out/playstore-recovery_*.deb)
echo "built $(basename "$deb")"
check_checksums "$scratch/out" "$(basename "$deb")"

# Debian 12's own judge of a package; its infos are listed too, but only errors and
# warnings fail.
lintian_output=$(lintian --info --display-info --fail-on error,warning "$deb" 2>&1) ||
    fail "lintian finds fault with $(basename "$deb"):"$'\n'"$lintian_output"
echo "lintian: no error, no warning${lintian_output:+$'\n'}$lintian_output"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in adb libqt6widgets6 qt6-qpa-plugins; do
    [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] ||
        fail "the package does not depend on $needed"
done

listing() { (cd "$1" && find . -mindepth 1 \( -type l -printf '%p -> %l\n' \) -o -printf '%p\n' | LC_ALL=C sort); }
dpkg-deb -x "$deb" "$scratch/deb"
expected='./bin
./bin/playstore-recovery -> ../lib/playstore-recovery/playstore_recovery
./lib
./lib/playstore-recovery
./lib/playstore-recovery/adb.exe -> ../../bin/adb
./lib/playstore-recovery/playstore_recovery
./share
./share/applications
./share/applications/playstore-recovery.desktop
./share/doc
./share/doc/playstore-recovery
./share/doc/playstore-recovery/changelog.gz
./share/doc/playstore-recovery/copyright
./share/doc/playstore-recovery/사용법.txt
./share/icons
./share/icons/hicolor
./share/icons/hicolor/scalable
./share/icons/hicolor/scalable/apps
./share/icons/hicolor/scalable/apps/playstore-recovery.svg
./share/man
./share/man/man1
./share/man/man1/playstore-recovery.1.gz'
[[ $(listing "$scratch/deb/usr") == "$expected" ]] ||
    fail "unexpected package contents:"$'\n'"$(listing "$scratch/deb/usr")"
[[ -z $(ls -A "$scratch/deb" | grep -v '^usr$') ]] || fail "files outside /usr"
grep -qx 'Name=플레이 스토어 복구 프로그램' "$scratch/deb/usr/share/applications/playstore-recovery.desktop" ||
    fail "the desktop entry lacks the program's title"
grep -qx 'Exec=playstore-recovery' "$scratch/deb/usr/share/applications/playstore-recovery.desktop" ||
    fail "the desktop entry does not start the launcher"
grep -qx 'Icon=playstore-recovery' "$scratch/deb/usr/share/applications/playstore-recovery.desktop" ||
    fail "the desktop entry does not show the program's icon"
echo "package contents as expected"
check_user_guide "$scratch/deb/usr/share/doc/playstore-recovery/사용법.txt"

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
[[ $(listing "$scratch/prefix") == "$expected" ]] ||
    fail "cmake --install laid out:"$'\n'"$(listing "$scratch/prefix")"
echo "cmake --install lays out the same files"

# The unpacked program, started through its launcher, with the fake client beside it.
program_dir="$scratch/deb/usr/lib/playstore-recovery"
rm "$program_dir/adb.exe"
cp "$fake_adb" "$program_dir/adb.exe"
fake_adb_lists_ready_phone "$program_dir" PKG0001

exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$scratch/display")
QT_QPA_PLATFORM=xcb "$scratch/deb/usr/bin/playstore-recovery" >/dev/null 2>&1 &
program_pid=$!

window=$(wait_for_window '^플레이 스토어 복구 프로그램$' 30) ||
    fail "the program's window never appeared"
sleep 1
press_adb_connect "$window" "$program_dir" || exit 1
echo "the unpacked program ran the adb.exe beside it and reported a ready phone"
