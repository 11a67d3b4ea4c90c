#!/usr/bin/env bash
# Checks the Windows installer as users run it, under Wine on a virtual display. Files are
# checked, not only the installer's exit status: a 32-bit installer, say, exits 0 under a
# 64-bit Wine having installed nothing.
#
# fresh: the installer made beside the ZIP of BUILD_DIR. Its manifest asks for no
# administrator rights, and it carries an icon and version information; a silent install
# (/S) into the default folder gives exactly the ZIP's program folder plus the uninstaller,
# the Start-menu shortcut and the uninstall key with its values; the installed program runs
# the adb.exe beside it; installing again over it replaces it; a silent install into a
# folder named in Korean with a space, with the desktop shortcut (/DESKTOP); and each
# silent uninstall leaves no file, shortcut or key behind.
#
# upgrade: a computer where the ADB server runs. Two releases with the ADB client's files
# (the fake client, which here keeps a server as the real one does, and stand-ins for its
# libraries), built from SOURCE_DIR: an earlier one (0.9.0, other client files) and this
# one. The earlier one is installed into a folder named in Korean with a space, with the
# desktop shortcut, and used: "adb 연결" leaves the server holding the folder's files.
# With the program's window open, a silent install or uninstall changes nothing and exits
# with status 2. Closed, the server stays; this release installed over it (/S, no folder
# named) ends the server and gives exactly its own files in that folder, keeps the
# shortcut, and the key gives the new version; the program runs and answers "adb 연결";
# uninstalling after that leaves nothing.
#
# Also, each of which changes nothing and exits with status 2: on Windows 7, and when an
# earlier version's uninstaller refuses (fresh); over a server that never answers, whose
# kill-server is ended after its time limit (upgrade). A file held for a moment, as
# antivirus tools do, is waited out (fresh); a package without the ADB files leaves a
# user's own adb.exe and its server alone (fresh).
#
# read-only: as a plain user (when run as root, as the user nobody), for whom, unlike for
# root, a read-only file cannot be opened for writing: a read-only program file in the
# folder is no program in use, and an install over it replaces it.
# usage: check_installer.sh fresh BUILD_DIR VERSION FAKE_ADB
#        check_installer.sh upgrade SOURCE_DIR VERSION FAKE_ADB STANDIN_DLL
#        check_installer.sh read-only BUILD_DIR VERSION FAKE_ADB
set -euo pipefail
here=$(dirname "$0")
mode=$1
if [[ $mode == read-only && $EUID == 0 ]]; then
    # The checks and the packages, copied where the plain user can read them.
    user_copy=$(mktemp -d /tmp/playstore-recovery-read-only.XXXXXX) # where nobody may go
    trap 'rm -rf "$user_copy"' EXIT
    mkdir -p "$user_copy/tests/wine" "$user_copy/tests/support" "$user_copy/tests/packaging"
    cp "$here"/*.sh "$user_copy/tests/wine/"
    cp "$here/../support/fake_adb.sh" "$user_copy/tests/support/"
    cp "$here/../packaging/package_checks.sh" "$user_copy/tests/packaging/"
    cp "$4" "$user_copy/fake_adb.exe"
    cpack --config "$2/CPackConfig.cmake" -B "$user_copy/out" >"$user_copy/cpack.log" 2>&1 ||
        { cat "$user_copy/cpack.log"; echo "FAIL: cpack failed" >&2; exit 1; }
    chown -R nobody:nogroup "$user_copy"
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -u TMPDIR HOME="$user_copy" bash "$user_copy/tests/wine/check_installer.sh" \
        read-only "$user_copy/out" "$3" "$user_copy/fake_adb.exe"
    exit
fi
. "$here/wine_desktop.sh"
. "$here/../packaging/package_checks.sh"
version=$3
fake_adb=$4
begin_desktop_check

# make_packages BUILD_DIR OUT [CPACK_OPTION...]: the ZIP and the installer in OUT, which
# then also holds the ZIP's program folder as zip/ (what every install must hold, with the
# uninstaller); sets setup to the installer.
make_packages() {
    local build=$1 out=$2
    shift 2
    cpack --config "$build/CPackConfig.cmake" -B "$out" "$@" >"$out.log" 2>&1 ||
        { cat "$out.log"; fail "cpack failed"; }
    setup=$(echo "$out"/*-setup.exe)
    [[ -f $setup ]] || fail "cpack made no installer in $out"
    mkdir "$out/unzipped"
    unzip -q "$out"/*.zip -d "$out/unzipped"
    mv "$out"/unzipped/* "$out/zip"
}

# Both modes make their packages before the desktop starts.
case $mode in
fresh)
    build=$2
    make_packages "$build" "$scratch/out"
    name=playstore-recovery-$version-win64
    [[ $(basename "$setup") == "$name-setup.exe" ]] || fail "the installer is named $(basename "$setup")"
    echo "built $(basename "$setup"), $(stat -c %s "$setup") bytes"
    check_checksums "$scratch/out" "$name-setup.exe"
    check_checksums "$scratch/out" "$name.zip"
    ;;
read-only) # the packages made already, by the same script as root
    setup=$(echo "$2"/*-setup.exe)
    mkdir "$scratch/out"
    unzip -q "$2"/*.zip -d "$scratch/out/unzipped"
    mv "$scratch"/out/unzipped/* "$scratch/out/zip"
    ;;
upgrade)
    source_dir=$2 standin_dll=$5
    # The ADB client's files as a release gets them, here the fake client and stand-ins
    # for its libraries; with a text appended for the earlier release, so that the two
    # releases carry other files.
    platform_tools=$scratch/platform-tools
    make_platform_tools() { platform_tools_standins "$platform_tools" "$fake_adb" "$standin_dll" "$1"; }
    make_platform_tools ""
    build=$scratch/build
    (bash "$source_dir/tools/configure_windows.sh" "$build" -DBUILD_TESTING=OFF \
        -DBUILD_BENCHMARKS=OFF -DADB_PLATFORM_TOOLS_DIR="$platform_tools" &&
        cmake --build "$build" --parallel "$(nproc)") >"$scratch/build.log" 2>&1 ||
        { cat "$scratch/build.log"; fail "the build with the ADB client's files failed"; }
    # cpack installs the client's files from the folder as they are when it runs.
    make_platform_tools "an earlier release's client"
    make_packages "$build" "$scratch/earlier" -D CPACK_PACKAGE_VERSION=0.9.0
    earlier_setup=$setup
    make_platform_tools ""
    make_packages "$build" "$scratch/out"
    cmp -s "$scratch/earlier/zip/adb.exe" "$scratch/out/zip/adb.exe" &&
        fail "the two releases carry the same adb.exe"
    echo "built two releases with the ADB client's files: 0.9.0 and $version"
    ;;
*) fail "unknown mode $mode" ;;
esac

start_wine_desktop "$scratch"
user_dir=$WINEPREFIX/drive_c/users/$(id -un)
default_dir=$user_dir/AppData/Local/Programs/playstore-recovery
korean_dir="$user_dir/바탕 화면/플레이스토어 복구"
start_menu=$user_dir/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
shortcut="플레이 스토어 복구 프로그램.lnk"
desktop_shortcut=$user_dir/Desktop/$shortcut
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\playstore-recovery'

# run_cmd PROGRAM ARGUMENTS: PROGRAM with ARGUMENTS as they are written, through cmd, for
# its exit status. Wine quotes an argument that holds a space, and NSIS then ignores /D=
# and _?=; and cmd takes no quoted program inside its one quoted argument (Wine writes the
# inner quotes as \"). So the program is started from C:\downloads, a folder without a
# space, as a user starts it from theirs, whatever folder the test runs in.
run_cmd() {
    mkdir -p "$WINEPREFIX/drive_c/downloads"
    cp "$1" "$WINEPREFIX/drive_c/downloads/"
    wine cmd /c "C:\\downloads\\$(basename "$1") $2" </dev/null >/dev/null 2>&1
}
# run_setup SETUP [OPTION...]: a silent install; its exit status is the installer's.
run_setup() {
    local setup=$1
    shift
    run_cmd "$setup" "/S $*"
}
# A value of the uninstall key, as regedit exports it (the console would lose the Korean):
# a string unquoted with its backslashes undoubled, a DWORD as dword:00000001.
registry_value() {
    rm -f "$scratch/key.reg"
    wine reg export "$key" "$(winepath -w "$scratch/key.reg")" /y </dev/null >/dev/null 2>&1
    [[ -f $scratch/key.reg ]] || return 0
    iconv -f UTF-16 -t UTF-8 "$scratch/key.reg" | tr -d '\r' |
        sed -n "s/^\"$1\"=//p" | sed 's/^"\(.*\)"$/\1/; s/\\\\/\\/g; s/\\"/"/g'
}
# check_installed DIR PACKAGES VERSION: DIR holds exactly the files of the ZIP in PACKAGES
# (make_packages), byte for byte, and the uninstaller; the shortcut and the key give DIR
# and VERSION.
check_installed() {
    local dir=$1 zip=$2/zip version=$3 expected
    [[ -d $dir ]] || fail "nothing was installed into $dir"
    expected=$( (file_names "$zip"; echo uninstall.exe) | LC_ALL=C sort)
    [[ $(file_names "$dir") == "$expected" ]] ||
        fail "the installed files differ from the ZIP's:"$'\n'"$(diff <(echo "$expected") <(file_names "$dir"))"
    diff -rq -x uninstall.exe "$zip" "$dir" >&2 || fail "installed files differ from the ZIP's bytes"
    [[ -f $start_menu/$shortcut ]] || fail "no Start-menu shortcut '$shortcut'"
    local windows_dir value
    windows_dir=$(winepath -w "$dir")
    [[ $(registry_value DisplayName) == "플레이 스토어 복구 프로그램" ]] ||
        fail "uninstall key: DisplayName '$(registry_value DisplayName)'"
    [[ $(registry_value DisplayVersion) == "$version" ]] ||
        fail "uninstall key: DisplayVersion '$(registry_value DisplayVersion)', not $version"
    [[ -n $(registry_value Publisher) ]] || fail "uninstall key: no Publisher"
    [[ $(registry_value InstallLocation) == "$windows_dir" ]] ||
        fail "uninstall key: InstallLocation '$(registry_value InstallLocation)'"
    [[ $(registry_value DisplayIcon) == "$windows_dir\\playstore_recovery.exe" ]] ||
        fail "uninstall key: DisplayIcon '$(registry_value DisplayIcon)'"
    [[ $(registry_value UninstallString) == "\"$windows_dir\\uninstall.exe\"" ]] ||
        fail "uninstall key: UninstallString '$(registry_value UninstallString)'"
    [[ $(registry_value QuietUninstallString) == "\"$windows_dir\\uninstall.exe\" /S" ]] ||
        fail "uninstall key: QuietUninstallString '$(registry_value QuietUninstallString)'"
    for value in NoModify NoRepair; do
        [[ $(registry_value $value) == dword:00000001 ]] || fail "uninstall key: $value '$(registry_value $value)'"
    done
    value=$((16#$(registry_value EstimatedSize | sed 's/^dword://')))
    (($(du -sk "$dir" | cut -f1) / 2 < value && value < 2 * $(du -sk "$dir" | cut -f1))) ||
        fail "uninstall key: EstimatedSize $value KB for $(du -sk "$dir" | cut -f1) KB of files"
    echo "installed $version into $windows_dir: exactly the ZIP's files and the uninstaller, the shortcut, the key"
}
uninstall() {
    local dir=$1
    # The uninstaller copies itself away and runs from there, so it is waited for: it
    # removes the folder last.
    wine "$(winepath -w "$dir/uninstall.exe")" /S </dev/null >/dev/null 2>&1
    for _ in $(seq 120); do [[ -e $dir ]] || break; sleep 0.5; done
    [[ ! -e $dir ]] || fail "uninstalling left behind:"$'\n'"$(cd "$dir" && find .)"
    [[ ! -e $start_menu/$shortcut && ! -e $desktop_shortcut ]] ||
        fail "uninstalling left a shortcut behind"
    if wine reg query "$key" </dev/null >/dev/null 2>&1; then fail "uninstalling left the key behind"; fi
    echo "uninstalled from $(basename "$dir"): no file, shortcut or key left"
}

# What a run that changes nothing leaves as it was: every file of folder $1, the key and
# the shortcuts.
state() {
    (cd "$1" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
    registry_value DisplayVersion
    ls "$start_menu/$shortcut" "$desktop_shortcut" 2>&1 || true
}
# refused WHAT SETUP [OPTION...]: a silent install that must change nothing in folder $dir
# and exit with status 2.
refused() {
    local what=$1 before status=0
    shift
    before=$(state "$dir")
    run_setup "$@" || status=$?
    ((status == 2)) || fail "a silent install $what exited with $status, not 2"
    [[ $(state "$dir") == "$before" ]] || fail "a silent install $what changed the installation"
}

# servers_end WHAT: the fake client's servers, ended, are gone within 5 s, and have let go
# of their files, which they do a moment after their port.
servers_end() {
    for _ in $(seq 50); do [[ -z $(fake_adb_servers) ]] && break; sleep 0.1; done
    [[ -z $(fake_adb_servers) ]] || fail "$1 did not end"
    sleep 1
}

if [[ $mode == read-only ]]; then
    run_setup "$setup" || fail "installing as $(id -un) exited with $?"
    check_installed "$default_dir" "$scratch/out" "$version"
    wine cmd /c attrib +r "$(winepath -w "$default_dir/playstore_recovery.exe")" </dev/null >/dev/null 2>&1
    [[ ! -w $default_dir/playstore_recovery.exe ]] || fail "attrib +r left the program writable"
    run_setup "$setup" || fail "installing over a read-only program file exited with $?"
    check_installed "$default_dir" "$scratch/out" "$version"
    echo "as $(id -un): a read-only program file is no program in use; installing over it replaced it"
    uninstall "$default_dir"
    exit 0
fi

if [[ $mode == fresh ]]; then
    [[ $(windows_execution_level "$setup") == 'level="asInvoker" uiAccess="false"' ]] ||
        fail "the installer asks to run as: $(windows_execution_level "$setup")"
    echo "the installer's manifest asks for no administrator rights"
    [[ -n $(wrestool --list --type=14 "$setup") ]] || fail "the installer has no icon"
    [[ $(windows_version_value "$setup" ProductName) == "플레이 스토어 복구 프로그램" &&
       $(windows_version_value "$setup" ProductVersion) == "$version" ]] ||
        fail "the installer's version information does not give the program and $version"
    echo "the installer carries an icon and version information ($version)"

    run_setup "$setup"
    check_installed "$default_dir" "$scratch/out" "$version"
    [[ ! -e $desktop_shortcut ]] || fail "a desktop shortcut nobody asked for"

    # The installed program, with the fake client beside it, as the Start menu starts it.
    program_folder=$default_dir
    cp "$fake_adb" "$program_folder/adb.exe"
    fake_adb_lists_ready_phone "$program_folder" SETUP001
    start_program || fail "the installed program's window never appeared"
    press_adb_connect "$window" "$program_folder" || exit 1
    echo "the installed program ran the adb.exe beside it and reported a ready phone"
    end_program
    rm -f "$program_folder"/adb{.exe,_script.txt,_calls.txt} # what the user had put there

    run_setup "$setup" # over the installed version
    check_installed "$default_dir" "$scratch/out" "$version"
    echo "installing again replaced the installed version"
    uninstall "$default_dir"

    run_setup "$setup" /DESKTOP "/D=$(winepath -w "$korean_dir")"
    check_installed "$korean_dir" "$scratch/out" "$version"
    [[ -f $desktop_shortcut ]] || fail "no desktop shortcut with /DESKTOP"
    echo "the desktop shortcut, asked for with /DESKTOP"
    uninstall "$korean_dir"

    # On Windows 7, where Qt 6 does not run, nothing is installed.
    winecfg -v win7 </dev/null >/dev/null 2>&1
    status=0
    run_setup "$setup" || status=$?
    winecfg -v win10 </dev/null >/dev/null 2>&1
    ((status == 2)) || fail "the installer on Windows 7 exited with $status, not 2"
    [[ ! -e $default_dir && ! -e $start_menu/$shortcut ]] || fail "the installer installed on Windows 7"
    if wine reg query "$key" </dev/null >/dev/null 2>&1; then fail "the installer wrote its key on Windows 7"; fi
    echo "on Windows 7 the installer installs nothing and exits with 2"

    dir=$default_dir
    run_setup "$setup" || fail "installing into the default folder again exited with $?"
    # An earlier version's uninstaller that refuses: here the fake client, which has no
    # answer for "/S _?=…" and exits with 99.
    cp "$dir/uninstall.exe" "$scratch/uninstall.exe"
    cp "$fake_adb" "$dir/uninstall.exe"
    refused "over an earlier version whose uninstaller refuses" "$setup"
    cp "$scratch/uninstall.exe" "$dir/uninstall.exe"
    echo "an earlier uninstaller that refuses: the installer changes nothing and exits with 2"

    # A file held for a moment, as antivirus and backup tools do, is not a running program.
    wine "$fake_adb" --fake-adb-hold-file "$(winepath -w "$dir/playstore_recovery.exe")" 1500 \
        </dev/null >"$scratch/holding" 2>/dev/null &
    holder=$!
    for _ in $(seq 100); do grep -q holding "$scratch/holding" && break; sleep 0.1; done
    grep -q holding "$scratch/holding" || fail "the stand-in tool never held the program file"
    run_setup "$setup" || fail "installing while a tool held the program file for a moment exited with $?"
    wait "$holder"
    check_installed "$dir" "$scratch/out" "$version"
    echo "a program file held for a moment is waited out"

    # A user's own ADB client in the folder, with its server running: this package has no
    # ADB files, and leaves both alone.
    cp "$fake_adb" "$dir/adb.exe"
    fake_adb_lists_ready_phone "$dir" OWN00001
    fake_adb_models_server "$dir"
    wine "$(winepath -w "$dir/adb.exe")" devices </dev/null >/dev/null 2>&1
    [[ -n $(fake_adb_servers) ]] || fail "the user's own client left no server running"
    rm -f "$dir"/adb_{script,calls}.txt
    run_setup "$setup" || fail "installing beside a user's own ADB server exited with $?"
    [[ -n $(fake_adb_servers) ]] || fail "the package without ADB files ended the user's ADB server"
    cmp -s "$fake_adb" "$dir/adb.exe" || fail "the package without ADB files changed the user's adb.exe"
    echo "the package without ADB files leaves a user's own adb.exe and its server alone"
    wine "$(winepath -w "$dir/adb.exe")" kill-server </dev/null >/dev/null 2>&1
    servers_end "the user's own ADB server"
    rm -f "$dir/adb.exe"
    uninstall "$dir"
    exit 0
fi

# use_program: starts the installed program as the Start menu does and presses
# "adb 연결", with the client scripted to list a phone and keep a server; the server stays.
use_program() {
    program_folder=$korean_dir
    fake_adb_lists_ready_phone "$program_folder" UPGRADE1
    fake_adb_models_server "$program_folder"
    start_program || fail "the installed program's window never appeared"
    press_adb_connect "$window" "$program_folder" || exit 1
    [[ -n $(fake_adb_servers) ]] || fail "'adb 연결' left no ADB server running"
}
run_setup "$earlier_setup" /DESKTOP "/D=$(winepath -w "$korean_dir")"
check_installed "$korean_dir" "$scratch/earlier" 0.9.0
[[ -f $desktop_shortcut ]] || fail "no desktop shortcut with /DESKTOP"
dir=$korean_dir

# A server that never answers, not even kill-server, holds the folder's files: the
# installer ends its own kill-server after the time limit, waits for the files, gives up
# and changes nothing, within a bound: 10 s for kill-server, 15 s for the files and a few
# seconds of retries.
fake_adb_lists_ready_phone "$dir" WEDGED01
fake_adb_models_server "$dir" wedged
wine "$(winepath -w "$dir/adb.exe")" devices </dev/null >/dev/null 2>&1
wedged=$(fake_adb_servers)
[[ -n $wedged ]] || fail "no wedged server started"
rm -f "$dir"/adb_{script,calls}.txt
started=$SECONDS
refused "over a server that never answers" "$setup" &
refusal=$!
for _ in $(seq 1200); do kill -0 "$refusal" 2>/dev/null || break; sleep 0.1; done
kill -0 "$refusal" 2>/dev/null && fail "a silent install over a server that never answers had not returned after 120 s"
wait "$refusal" || exit 1
echo "over a server that never answers: nothing changed, status 2, after $((SECONDS - started)) s"
[[ -z $(wine_processes 'adb\.exe"? kill-server') ]] || fail "the installer left its kill-server running"
kill $wedged
servers_end "the wedged server"

use_program
# As the real server does, it holds the client's files: Windows (and Wine) refuse to
# remove them.
wine cmd /c del "$(winepath -w "$korean_dir/AdbWinApi.dll")" </dev/null >/dev/null 2>&1 || true
[[ -f $korean_dir/AdbWinApi.dll ]] || fail "the fake client's server does not hold its files"
echo "0.9.0 installed with the desktop shortcut, used: its ADB server holds the folder's files"

# The window open: nothing changes, and a silent run says so.
refused "over the open program" "$setup"
# The uninstaller as it runs itself: a copy outside the folder, given the folder by _?=.
before=$(state "$dir")
cp "$korean_dir/uninstall.exe" "$scratch/uninstall-copy.exe"
status=0
run_cmd "$scratch/uninstall-copy.exe" "/S _?=$(winepath -w "$korean_dir")" || status=$?
((status == 2)) || fail "a silent uninstall with the program open exited with $status, not 2"
[[ $(state "$dir") == "$before" ]] || fail "a silent uninstall with the program open changed the installation"
echo "with the window open, a silent install or uninstall changes nothing and exits with 2"

end_program
[[ -n $(fake_adb_servers) ]] || fail "the ADB server ended with the program"
rm -f "$korean_dir"/adb_{script,calls}.txt # the test's, not the user's
echo "the program closed; its ADB server runs on"

run_setup "$setup" || fail "installing $version over the used 0.9.0 exited with $?"
[[ -z $(fake_adb_servers) ]] || fail "the installer left the ADB server running"
check_installed "$korean_dir" "$scratch/out" "$version"
[[ -f $desktop_shortcut ]] || fail "the upgrade removed the desktop shortcut"
[[ ! -e $default_dir ]] || fail "the upgrade installed a second copy into $default_dir"
echo "$version over the used 0.9.0: the server ended, exactly the new files in the folder chosen, the desktop shortcut kept"

use_program
echo "the upgraded program ran its adb.exe and reported a ready phone"
end_program
rm -f "$korean_dir"/adb_{script,calls}.txt
uninstall "$korean_dir"
[[ -z $(fake_adb_servers) ]] || fail "the uninstaller left the ADB server running"
echo "uninstalled after use, with the ADB server running: it ended, nothing left"
