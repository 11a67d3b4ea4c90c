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
# folder named in Korean with a space, with the desktop shortcut (/DESKTOP), which the
# wizard over it, with that shortcut unticked, removes; and each silent uninstall leaves no
# file, shortcut or key behind.
#
# upgrade: a computer where the ADB server runs. Two releases with the ADB client's files
# (the fake client, which here keeps a server as the real one does, and stand-ins for its
# libraries), built from SOURCE_DIR: an earlier one (0.9.0, other client files) and this
# one. The earlier one is installed into a folder named in Korean with a space, with the
# desktop shortcut, and used: "adb 연결" leaves the server holding the folder's files.
# With the program's window open, a silent install or uninstall changes nothing and exits
# with status 2, also with the program started through another drive letter or by its
# short name, and leaves its ADB server running. Closed, the server stays; this release
# installed over it (/S, no folder named) ends the server and gives exactly its own files
# in that folder, keeps the shortcut, and the key gives the new version; the program runs
# and answers "adb 연결";
# uninstalling after that leaves nothing. A package without the ADB files (BUILD_DIR's),
# installed over it with the ADB server running, keeps that release's ADB files, and keeps
# them in its record: its uninstaller ends their server and removes them.
#
# Also, each of which changes nothing and exits with status 2: on Windows 7, 8 and 8.1; a
# folder given with /D= that is a drive's root, relative, or too long for the package's
# paths; another program's folder, whose uninstaller is not run; a program file held open
# by another program, in a silent and in an interactive upgrade ([취소] in its box); an
# upgrade on a disk too full for the new files, which puts the earlier release back; a
# first install on a drive too small; an installer or uninstaller while another one runs,
# and the two started together, which end whole or gone (fresh); over a server that never
# answers, whose kill-server is ended after its time limit (upgrade). A file held for a
# moment, as antivirus tools do, is waited out, and one held with full sharing is no file
# in use; a truncated earlier uninstaller is installed over; an installation in another
# folder is removed once the new one is whole; an uninstall that cannot remove everything
# keeps the key and the shortcuts; a package without the ADB files leaves a user's own
# adb.exe and its server alone; the program running from an unzipped copy elsewhere holds
# up nothing (fresh). The release of the upgrade is signed, as releases
# are, by a throwaway signer.
#
# read-only: as a plain user (when run as root, as the user nobody), for whom, unlike for
# root, a read-only file cannot be opened for writing: a read-only program file in the
# folder is no program in use, and an install over it replaces it; a Programs folder the
# user may not write gets nothing, no key and no shortcut, and exit status 2.
# folders: the installer and the uninstaller act only on what they have checked, with a
# user's files in the program folder, beside it and elsewhere. The installed folder
# reached through another drive letter, a link or its short name is upgraded in place, and
# a folder inside it so reached, or two levels inside, is refused, as are an empty drive's
# root and a folder around the installed one that holds the program; a record naming files
# outside the folder (or written in another encoding, cut short, with a line longer than a
# string, a wildcard, a part ending in a space or a forward slash, a device's name, a line
# repeated) is not used, and the files it names stay, as does a folder of the user's it
# names, also when the record is rewritten between its readings; an installation without
# its record is ours by its uninstaller; a stopped run's mark naming such a file stops the
# run, nothing changed; a key naming another program's folder leaves that folder alone, as
# do run values under the key naming another program's folder, a user's, or one that is
# gone; a copy of the folder uninstalls its own files only; a folder holding only the
# user's files is installed into; the folders an install made go with it once empty. An
# upgrade whose record cannot be written puts the earlier release back. A run stopped while it writes into another folder, or while it
# removes the earlier installation, is finished or undone by the next installer or
# uninstaller, and during a stopped upgrade the key and the shortcut name files that are
# there, and the uninstaller they name works.
#
# stopped: a silent run killed as the Task Manager kills it, at each of its marks: while it
# sets the earlier release aside, while it writes the new one, and past its point of no
# return; an upgrade in place and an install into another folder, each over an
# installation with a user's files, and an uninstall. After each, the next installer, or
# the uninstaller the key names, ends whole: the release installed, or nothing of it left,
# the user's files kept, no stopped run's marks anywhere. strace kills the run at its
# first use of a file that only that mark uses. A first install stopped at its first file
# is undone and installed by the next installer, also when its values under the key are
# lost; one into folders it made, the user's files then saved into the outer one, removes
# only what it made and is empty. An upgrade, or an install into a copy of the
# installation, stopped before it set anything aside is undone, not finished, by an
# installer that then finds Qt6Core.dll held and changes nothing more; an install
# elsewhere stopped as it lists the user's files left in the earlier folder is finished.
# An upgrade stopped whose marks under the key are lost is undone all the same by an
# install into another folder.
#
# power-cut: an upgrade over an installation with a user's files, and an uninstall, cut
# at each of their steps as a power cut leaves them: what was written and not flushed
# reads as zeros, or is cut back (tests/wine/power_cut.py). At the cut, every file of ours
# is named by the key, the record or a mark, and what they name is there; the next
# installer, the uninstaller the key names, and an installer that only finishes or undoes
# the stopped run then end whole. A flush that fails fails the upgrade, nothing changed,
# and the values under the key that name a run are written through before its first
# change.
# usage: check_installer.sh fresh BUILD_DIR VERSION FAKE_ADB
#        check_installer.sh folders BUILD_DIR VERSION FAKE_ADB
#        check_installer.sh stopped BUILD_DIR VERSION FAKE_ADB
#        check_installer.sh power-cut BUILD_DIR VERSION FAKE_ADB
#        check_installer.sh upgrade SOURCE_DIR VERSION FAKE_ADB STANDIN_DLL BUILD_DIR
#        check_installer.sh read-only BUILD_DIR VERSION FAKE_ADB
set -euo pipefail
here=$(dirname "$0")
mode=$1
# The fresh check mounts small drives of its own: in a mount namespace, which ends with it.
# Its mounts are made private there (private_mounts), not at its start: in a chroot the
# root is no mount point, and unshare could not change its propagation.
if [[ $mode == @(fresh|folders) && -z ${CHECK_INSTALLER_NAMESPACE:-} ]]; then
    as_root=()
    ((EUID == 0)) || as_root=(--map-root-user)
    CHECK_INSTALLER_NAMESPACE=1 exec unshare "${as_root[@]}" --mount --propagation unchanged \
        bash "$0" "$@"
fi
# private_mounts DIR: whether mounts under DIR stay in this namespace, never seen outside.
private_mounts() { mount --make-rprivate "$(findmnt -n -o TARGET -T "$1")" 2>/dev/null; }
if [[ $mode == read-only && $EUID == 0 ]]; then
    # The checks and the packages, copied where the plain user can read them, in the
    # temporary folder ($TMPDIR), which the plain user's run then keeps to.
    user_copy=$(mktemp -d -t playstore-recovery-read-only.XXXXXX)
    trap 'rm -rf "$user_copy"' EXIT
    mkdir -p "$user_copy/tests/wine" "$user_copy/tests/support" "$user_copy/tests/packaging" \
        "$user_copy/tmp"
    cp "$here"/*.sh "$user_copy/tests/wine/"
    cp "$here/../support/fake_adb.sh" "$user_copy/tests/support/"
    cp "$here/../packaging/package_checks.sh" "$user_copy/tests/packaging/"
    cp "$4" "$user_copy/fake_adb.exe"
    cpack --config "$2/CPackConfig.cmake" -B "$user_copy/out" >"$user_copy/cpack.log" 2>&1 ||
        { cat "$user_copy/cpack.log"; echo "FAIL: cpack failed" >&2; exit 1; }
    chown -R nobody:nogroup "$user_copy"
    as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    "${as_nobody[@]}" test -r "$user_copy/fake_adb.exe" ||
        { echo "FAIL: the user nobody cannot reach the temporary folder $(dirname "$user_copy"): set TMPDIR to one every user may open" >&2; exit 1; }
    "${as_nobody[@]}" env TMPDIR="$user_copy/tmp" HOME="$user_copy" \
        bash "$user_copy/tests/wine/check_installer.sh" read-only "$user_copy/out" "$3" \
        "$user_copy/fake_adb.exe"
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
folders | stopped | power-cut)
    make_packages "$2" "$scratch/out"
    ;;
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
    # Signed, as releases are: the signing must not lose what the package defines.
    . "$here/../packaging/test_signer.sh"
    make_test_signer "$scratch/signer"
    SIGN_PKCS12_FILE=$scratch/signer/publisher.p12 SIGN_PASSWORD_FILE=$scratch/signer/password \
        make_packages "$build" "$scratch/out"
    cmp -s "$scratch/earlier/zip/adb.exe" "$scratch/out/zip/adb.exe" &&
        fail "the two releases carry the same adb.exe"
    echo "built two releases with the ADB client's files: 0.9.0 and $version"
    release_setup=$setup
    make_packages "$6" "$scratch/without-adb"
    without_adb_setup=$setup setup=$release_setup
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
# space, as a user starts it from theirs, whatever folder the test runs in. Where
# run_under holds a command (strace and its options), the run is made under it; where
# run_errors names a file, Wine's messages go there.
run_under=()
run_errors=
run_cmd() {
    mkdir -p "$WINEPREFIX/drive_c/downloads"
    cp "$1" "$WINEPREFIX/drive_c/downloads/"
    "${run_under[@]}" wine cmd /c "C:\\downloads\\$(basename "$1") $2" </dev/null >/dev/null 2>"${run_errors:-/dev/null}"
}
# run_in_place PROGRAM ARGUMENTS: PROGRAM run where it is, for its exit status, as run_cmd
# runs it; its path may hold no space.
run_in_place() {
    [[ $1 != *" "* ]] || fail "run_in_place: $1 holds a space"
    wine cmd /c "$(winepath -w "$1") $2" </dev/null >/dev/null 2>&1
}
# unix_path_in_wine PATH: PATH outside the prefix's drives as Wine reaches it (Z:),
# without starting winepath, which takes a moment each time.
unix_path_in_wine() { echo "Z:${1//\//\\}"; }
# in_wine PATH: PATH as Windows spells it, a path on the prefix's drive C: without
# starting winepath. from_wine PATH: a path on drive C: as Windows spells it exactly (as
# the installer writes it under the key), as Unix spells it.
in_wine() {
    case $1 in
    "$WINEPREFIX"/drive_c/*)
        local inner=${1#"$WINEPREFIX"/drive_c/}
        echo "C:\\${inner//\//\\}"
        ;;
    *) winepath -w "$1" ;;
    esac
}
from_wine() {
    case $1 in
    C:\\*)
        local inner=${1#C:\\}
        echo "$WINEPREFIX/drive_c/${inner//\\//}"
        ;;
    *) winepath -u "$1" ;;
    esac
}
# run_setup SETUP [OPTION...]: a silent install; its exit status is the installer's.
run_setup() {
    local setup=$1
    shift
    run_cmd "$setup" "/S $*"
}
# A value of the uninstall key (reg_file_value); nothing where the key is not there. A key
# that is there and cannot be read (a full disk) gives unreadable_key, which no value is,
# so that no comparison passes on it.
unreadable_key="<the uninstall key could not be read>"
# set_registry_value NAME DATA: the string value NAME under the key, as a program of the
# user's would write it.
set_registry_value() {
    wine reg add "$key" /v "$1" /t REG_SZ /d "$2" /f </dev/null >/dev/null 2>&1
}
# key_read: where set, registry_value reads the key as last exported, as check_installed
# does for its many values.
key_read=
registry_value() {
    if [[ -n $key_read ]]; then
        [[ ! -f $scratch/key.reg ]] || reg_file_value "$scratch/key.reg" "$1"
        return 0
    fi
    rm -f "$scratch/key.reg"
    if ! wine reg export "$key" "$(unix_path_in_wine "$scratch/key.reg")" /y </dev/null >/dev/null 2>&1 ||
        [[ ! -f $scratch/key.reg ]]; then
        if wine reg query "$key" </dev/null >/dev/null 2>&1; then
            echo "FAIL: the uninstall key is there, and could not be exported" >&2
            echo "$unreadable_key"
        fi
        return 0
    fi
    reg_file_value "$scratch/key.reg" "$1"
}
record=playstore-recovery.files
kept_list=playstore-recovery.kept # what an uninstall left of a user's files
# recorded DIR: the files the record in DIR lists, sorted, with forward slashes.
recorded() {
    iconv -f UTF-16LE -t UTF-8 "$1/$record" | tr -d '\r' | grep -v '^;' | tr '\\' / | LC_ALL=C sort
}
# check_installed DIR PACKAGES VERSION [USER_FILE...]: DIR holds exactly the files of the
# ZIP in PACKAGES (make_packages), byte for byte, the uninstaller and the record, which
# lists them all (and the files of kept_ours, kept from an earlier release) and names
# VERSION, and the user's files given, relative to DIR; the shortcut and the key give DIR
# and VERSION.
kept_ours=()
check_installed() {
    local dir=$1 zip=$2/zip version=$3 expected ours
    shift 3
    [[ -d $dir ]] || fail "nothing was installed into $dir"
    ours=$( (file_names "$zip"; echo uninstall.exe; echo "$record"; printf '%s\n' "${kept_ours[@]}") |
        sed '/^$/d' | LC_ALL=C sort)
    expected=$( (echo "$ours"; printf '%s\n' "$@") | sed '/^$/d' | LC_ALL=C sort)
    [[ $(file_names "$dir") == "$expected" ]] ||
        fail "the installed files differ from the ZIP's:"$'\n'"$(diff <(echo "$expected") <(file_names "$dir"))"
    local excluded=(-x uninstall.exe -x "$record") file
    for file in "${kept_ours[@]}"; do excluded+=(-x "$file"); done
    for file in "$@"; do excluded+=(-x "${file%%/*}"); done
    diff -rq "${excluded[@]}" "$zip" "$dir" >&2 ||
        fail "installed files differ from the ZIP's bytes"
    [[ $(recorded "$dir") == "$ours" ]] ||
        fail "the record differs from what was installed:"$'\n'"$(diff <(echo "$ours") <(recorded "$dir"))"
    [[ $(iconv -f UTF-16LE -t UTF-8 "$dir/$record" | head -1 | tr -d '\r') == "; 플레이 스토어 복구 프로그램 $version" ]] ||
        fail "the record does not name $version"
    [[ -f $start_menu/$shortcut ]] || fail "no Start-menu shortcut '$shortcut'"
    local windows_dir value
    windows_dir=$(in_wine "$dir")
    registry_value DisplayName >/dev/null
    local key_read=1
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
    [[ -z $(registry_value RunUnderWay) ]] || fail "the key still names a run under way"
    echo "installed $version into $windows_dir: exactly the ZIP's files and the uninstaller, the shortcut, the key"
}
# uninstaller_ended: waits until no copy of the uninstaller runs. Run as users run it, the
# uninstaller copies itself away (~nsu….tmp\Un.exe in the temporary files) and runs from
# there; that copy holds the one-run mutex until it ends, after its folder and its windows
# are gone, and a run started before then refuses as one while another is under way.
uninstaller_ended() {
    for _ in $(seq 120); do [[ -n $(wine_processes '~nsu') ]] || return 0; sleep 0.5; done
    fail "the uninstaller's copy of itself was still running after a minute"
}
uninstall() {
    local dir=$1
    wine "$(winepath -w "$dir/uninstall.exe")" /S </dev/null >/dev/null 2>&1
    for _ in $(seq 120); do [[ -e $dir ]] || break; sleep 0.5; done
    uninstaller_ended
    [[ ! -e $dir ]] || fail "uninstalling left behind:"$'\n'"$(cd "$dir" && find .)"
    nothing_listed "uninstalling"
    echo "uninstalled from $(basename "$dir"): no file, shortcut or key left"
}

# What a run that changes nothing leaves as it was: every file of folder $1, the key and
# the shortcuts.
state() {
    files_state "$1"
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

# uninstall_refused WHAT: a silent uninstall of folder $dir that must change nothing and
# exit with status 2.
uninstall_refused() {
    local before status=0
    before=$(state "$dir")
    uninstall_status "$dir" || status=$?
    ((status == 2)) || fail "a silent uninstall $1 exited with $status, not 2"
    [[ $(state "$dir") == "$before" ]] || fail "a silent uninstall $1 changed the installation"
}
# nothing_listed WHAT: no shortcut and no key.
nothing_listed() {
    [[ ! -e $start_menu/$shortcut && ! -e $desktop_shortcut ]] || fail "$1 left a shortcut"
    if wine reg query "$key" </dev/null >/dev/null 2>&1; then fail "$1 left the key"; fi
    return 0
}
# nothing_installed WHAT DIR: no folder DIR, no shortcut and no key.
nothing_installed() {
    [[ ! -e $2 ]] || fail "$1 left $(basename "$2") behind"
    nothing_listed "$1"
}
# refused_first WHAT [OPTION...]: a silent install onto a computer without the program,
# which must exit with status 2 and install nothing anywhere.
refused_first() {
    local what=$1 status=0
    shift
    run_setup "$setup" "$@" || status=$?
    ((status == 2)) || fail "a silent install $what exited with $status, not 2"
    nothing_installed "a silent install $what" "$default_dir"
}
# hold_file PATH MS [shared]: the stand-in tool holds PATH for MS milliseconds, in the
# background (holder); without sharing writes, as a viewer or antivirus scan does, or
# sharing everything, as an indexer does.
hold_file() {
    rm -f "$scratch/holding"
    wine "$fake_adb" --fake-adb-hold-file "$(winepath -w "$1")" "$2" ${3:+"$3"} \
        </dev/null >"$scratch/holding" 2>/dev/null &
    holder=$!
    for _ in $(seq 100); do grep -qs holding "$scratch/holding" && break; sleep 0.1; done
    grep -qs holding "$scratch/holding" || fail "the stand-in tool never held $1"
}
# release_file: ends hold_file's holding before its time.
release_file() {
    kill "$holder" 2>/dev/null || true
    kill $(wine_processes 'fake-adb-hold-file') 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
}
# uninstall_status DIR: a silent uninstall of DIR as the uninstaller runs itself (a copy
# outside the folder, given the folder by _?=), for its exit status.
uninstall_status() {
    cp "$1/uninstall.exe" "$scratch/uninstall-copy.exe"
    run_cmd "$scratch/uninstall-copy.exe" "/S _?=$(winepath -w "$1")"
}
# start_wizard [OPTION]: the installer as a user starts it, in the background (wizard),
# once its first page shows.
start_wizard() {
    run_cmd "$setup" "${1:-}" &
    wizard=$!
    wait_for_window '^플레이 스토어 복구 프로그램 설치$' 60 >/dev/null || fail "the installer's window never appeared"
    sleep 1
}
# end_wizard: ends the installer's process that start_wizard started.
end_wizard() {
    kill $(wine_processes 'downloads.*-setup\.exe') 2>/dev/null || true
    wait "$wizard" 2>/dev/null || true
}

# servers_end WHAT: the fake client's servers, ended, are gone within 5 s, and have let go
# of their files, which they do a moment after their port.
servers_end() {
    for _ in $(seq 50); do [[ -z $(fake_adb_servers) ]] && break; sleep 0.1; done
    [[ -z $(fake_adb_servers) ]] || fail "$1 did not end"
    sleep 1
}

# The user's own files in a program folder, a file and a folder.
user_files=("메모.txt" "사진/여름 바다.jpg")
put_user_files() {
    mkdir -p "$1/사진"
    echo "the user's own notes" >"$1/메모.txt"
    printf 'a picture of the sea' >"$1/사진/여름 바다.jpg"
}
user_files_kept() {
    [[ $(cat "$1/메모.txt" 2>/dev/null) == "the user's own notes" &&
       $(cat "$1/사진/여름 바다.jpg" 2>/dev/null) == 'a picture of the sea' ]] ||
        fail "$2: the user's files in $(basename "$1") were not kept"
}
# spelled DIR SPELLING: DIR's Windows path, spelled another way.
spelled() {
    local path
    path=$(winepath -w "$1")
    case $2 in
    plain) echo "$path" ;;
    doubled) echo "${path%\\*}\\\\${path##*\\}" ;;
    dot) echo "$path\\." ;;
    dotdot) echo "$path\\x\\.." ;;
    trailing) echo "$path\\" ;;
    # By the 8.3 short name of its last part, as dir /x gives it.
    short)
        local listing short
        listing=$(wine cmd /c dir /x "${path%\\*}" </dev/null 2>/dev/null | tr -d '\r')
        short=$(awk -v name="${path##*\\}" '$NF == name && $(NF - 1) ~ /~/ { print $(NF - 1) }' <<<"$listing")
        [[ -n $short ]] || fail "dir /x gives no short name for ${path##*\\}:"$'\n'"$listing"
        echo "${path%\\*}\\$short"
        ;;
    esac
}
# shortcuts_point_at DIR WHAT [desktop]: the Start-menu shortcut, and the desktop one
# when named, point at DIR's program, which is there.
shortcuts_point_at() {
    local exe link
    exe=$(in_wine "$1/playstore_recovery.exe")
    [[ -f $1/playstore_recovery.exe ]] || fail "$2: no program in $(basename "$1")"
    for link in "$start_menu/$shortcut" ${3:+"$desktop_shortcut"}; do
        [[ -f $link ]] || fail "$2: no shortcut $(basename "$link")"
        # The link holds its target's folder as its working folder, in UTF-16.
        python3 -c 'import sys; data = open(sys.argv[1], "rb").read()
sys.exit(sys.argv[2].encode("utf-16-le") + b"\0\0" not in data)' "$link" "${exe%\\*}" ||
            fail "$2: $(basename "$link") does not point into ${exe%\\*}"
    done
}
# only_user_files DIR WHAT [KEPT]: DIR holds the user's files alone; with KEPT, and the
# uninstaller's list of them, which names each by its path.
only_user_files() {
    local expected=("${user_files[@]}") file
    [[ -n ${3:-} ]] && expected+=("$kept_list")
    [[ $(file_names "$1") == "$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)" ]] ||
        fail "$2 left more than the user's files:"$'\n'"$(file_names "$1")"
    user_files_kept "$1" "$2"
    if [[ -n ${3:-} ]]; then
        for file in "${user_files[@]}"; do
            iconv -f UTF-16LE -t UTF-8 "$1/$kept_list" | tr -d '\r' | tr '\\' / | grep -qxF "$file" ||
                fail "$2: the list of the files kept does not name $file"
        done
    fi
}

# fill_drive TAKEN: fills the drive $drive until its free room lies between what NSIS
# reckons the package's files need (whole kilobytes) and what the files of TAKEN take
# there (whole pages): the wizard's check of the room passes, and a file then fails.
fill_drive() {
    local reckoned taken free
    reckoned=$(find "$scratch/out/zip" -type f -printf '%s\n' | awk '{ s += int(($1 + 1023) / 1024) } END { print s }')
    taken=$(find "$1" -type f -printf '%s\n' | awk '{ s += int(($1 + 4095) / 4096) * 4 } END { print s }')
    free=$(df -k --output=avail "$drive" | tail -1)
    fallocate -l $(((free - (reckoned + taken) / 2) * 1024)) "$drive/filler"
}

# stop_wizard_while_writing WATCHED [OPTION]: the wizard, started with OPTION, stopped as by
# a power cut or the Task Manager at its box of a full disk, while it writes the new files
# into the folder WATCHED (its .earlier-release/new.files is there).
stop_wizard_while_writing() {
    local watched=$1
    shift
    start_wizard "$@"
    for _ in 1 2 3; do xdotool key Return; sleep 1.5; done # [다음], [다음], [설치]
    for _ in $(seq 60); do
        (($(xdotool search --name '^플레이 스토어 복구 프로그램 설치$' 2>/dev/null | wc -l) > 1)) && break
        sleep 0.5
    done
    [[ -e $watched/.earlier-release/new.files ]] ||
        fail "the wizard did not stop at a box while writing the new files:"$'\n'"$(cd "$(dirname "$watched")" && find . | head -20)"
    kill -9 $(wine_processes 'downloads.*-setup\.exe') 2>/dev/null || true
    wait "$wizard" 2>/dev/null || true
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
    # A Programs folder the user may not write, as an access-control list or Controlled
    # Folder Access denies it: nothing, not even the key or a shortcut.
    programs=$(dirname "$default_dir")
    mkdir -p "$programs" # the uninstall removed it, made by the install
    chmod a-w "$programs"
    refused_first "into a Programs folder the user may not write"
    chmod u+w "$programs"
    echo "as $(id -un): a Programs folder the user may not write gets nothing, exit status 2"
    exit 0
fi

# set_record_lines DIR LINE...: the record in DIR with LINEs put before its end line, as a
# user's program might write them.
set_record_lines() {
    local dir=$1
    shift
    { iconv -f UTF-16LE -t UTF-8 "$dir/$record" | tr -d '\r' | sed '$d'; printf '%s\n' "$@" '; end'; } |
        sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE >"$dir/$record.new"
    mv "$dir/$record.new" "$dir/$record"
}
# rewritten_while_read FILE FIRST OTHER COMMAND...: COMMAND run while a program of the
# user's rewrites FILE each time it has been read: it holds FIRST, then, after each reading
# of its bytes, the other of FIRST and OTHER. strace stops the run after each read of FILE
# until it is rewritten, and the reading gets what the file held when it was opened.
rewritten_while_read() {
    local file=$1 versions=("$2" "$3") log=$scratch/reads.log runner stops=0 next=1 count
    shift 3
    cp "${versions[0]}" "$file"
    : >"$log"
    run_under=(strace -f -qq -o "$log" -P "$file" -e trace=read -e inject=read:signal=STOP)
    "$@" &
    runner=$!
    run_under=()
    while kill -0 "$runner" 2>/dev/null; do
        count=$(grep -c -- '--- stopped by SIGSTOP ---' "$log")
        if ((count > stops)); then
            stops=$count
            if [[ $(grep ' read(' "$log" | tail -1) != *' = 0' ]]; then
                cp "${versions[next]}" "$file.new" && mv "$file.new" "$file"
                next=$((1 - next))
            fi
            kill -CONT "$(grep -- '--- stopped by SIGSTOP ---' "$log" | tail -1 | cut -d' ' -f1)"
        fi
        sleep 0.05
    done
    wait "$runner"
}
# utf16_file PATH LINE...: PATH holding LINEs, in UTF-16LE, as the installer writes its lists.
utf16_file() {
    local path=$1
    shift
    printf '%s\r\n' "$@" | iconv -f UTF-8 -t UTF-16LE >"$path"
}

if [[ $mode == power-cut ]]; then
    # A power cut is not a kill: the bytes of a file written and not flushed may read as
    # zeros afterwards (tests/wine/power_cut.py gives the model). A silent upgrade over
    # the user's files and a silent uninstall are traced whole, then killed at each cut
    # chosen by what the run does there, each killed state made what the cut would leave
    # (zeros, or cut back); then the next installer, the uninstaller the key names, and an
    # installer that only finishes or undoes the run (the folder it is given refused).
    # Each ends whole: a release byte for byte, or nothing of ours but the list of the
    # user's files; the user's files byte for byte; the key and the shortcuts (the
    # desktop's chosen at the first install) naming files that are there; no mark left. At
    # the cut itself, each file of ours is named by the key, the record or a mark, and what
    # the key and the shortcuts name is there.
    dir=$default_dir
    aside=.earlier-release
    model=(python3 "$here/power_cut.py")
    # The desktop shortcut as the run's calls name it: Wine links the desktop to a folder
    # of the home.
    desktop_file=$(readlink -f "$(dirname "$desktop_shortcut")")/$shortcut
    roots=("$dir" "$start_menu" "$(dirname "$desktop_file")")
    other_dir="$user_dir/다른 프로그램"
    mkdir -p "$other_dir"
    echo "another program's library" >"$other_dir/Qt6Core.dll"
    other_state=$(files_state "$other_dir")
    # save_state NAME, restore_state NAME: the folder, the shortcuts and the key, kept
    # aside as they are, and put back.
    save_state() {
        local to=$scratch/states/$1
        rm -rf "$to"
        mkdir -p "$to"
        [[ ! -e $dir ]] || cp -a "$dir" "$to/dir"
        [[ ! -e $start_menu/$shortcut ]] || cp -a "$start_menu/$shortcut" "$to/"
        [[ ! -e $desktop_shortcut ]] || cp -a "$desktop_shortcut" "$to/desktop.lnk"
        # No key, nothing exported.
        wine reg export "$key" "$(unix_path_in_wine "$to/key.reg")" /y </dev/null >/dev/null 2>&1 || rm -f "$to/key.reg"
    }
    restore_state() {
        local from=$scratch/states/$1
        rm -rf "$dir"
        rm -f "$start_menu/$shortcut" "$desktop_shortcut"
        mkdir -p "$(dirname "$dir")" "$start_menu"
        [[ ! -e $from/dir ]] || cp -a "$from/dir" "$dir"
        [[ ! -e $from/$shortcut ]] || cp -a "$from/$shortcut" "$start_menu/"
        [[ ! -e $from/desktop.lnk ]] || cp -a "$from/desktop.lnk" "$desktop_shortcut"
        wine reg delete "$key" /f </dev/null >/dev/null 2>&1 || true
        [[ ! -f $from/key.reg ]] || wine reg import "$(unix_path_in_wine "$from/key.reg")" </dev/null >/dev/null 2>&1 ||
            fail "the key could not be put back"
    }
    run_scenario() {
        case $1 in
        upgrade) run_setup "$setup" ;;
        uninstall)
            cp "$dir/uninstall.exe" "$scratch/uninstall-cut.exe"
            run_cmd "$scratch/uninstall-cut.exe" "/S _?=$(in_wine "$dir")"
            ;;
        esac
    }
    # A program of ours, whole: a Windows program's first bytes.
    program_whole() { [[ $(head -c 2 "$1" 2>/dev/null | tr -d '\0') == MZ ]]; }
    # named_at_cut WHAT: what the key and the shortcuts name is there, the uninstaller
    # whole (the program is, once the run is finished or undone), and each file of ours
    # in the folder is named by the key (the installation's values, or those of a run
    # under way there), the record or a mark. A shortcut cut short is there only while
    # the run that writes it is under way.
    named_at_cut() {
        local location named=0 file under_way=0 where link
        # Each mark in place is whole: written aside and flushed before it was renamed.
        for file in "$dir/$aside"/{earlier,new,remove}.files; do
            [[ ! -e $file || $(iconv -f UTF-16LE -t UTF-8 "$file" 2>/dev/null | tr -d '\r\0' | tail -1) == "; end" ]] ||
                [[ ${2:-} == torn && $file == */new.files ]] || fail "$1: its mark $(basename "$file") is not whole"
        done
        registry_value InstallLocation >/dev/null
        local key_read=1
        location=$(registry_value InstallLocation)
        if [[ -n $location ]]; then
            location=$(from_wine "$location")
            [[ -f $location/playstore_recovery.exe ]] || fail "$1: the key names a program that is not there"
            program_whole "$location/uninstall.exe" || fail "$1: the key names an uninstaller that is not there whole"
            [[ $location -ef $dir ]] && named=1
        fi
        # A run under way there, which the next run finishes or undoes, names them too.
        [[ $(registry_value RunUnderWay) == "$(in_wine "$dir")" ]] && named=1 under_way=1
        for where in Start-menu desktop; do
            link=$start_menu/$shortcut
            [[ $where == desktop ]] && link=$desktop_shortcut
            [[ -e $link ]] || continue
            # A shell link begins with the length of its header, 0x4C.
            if [[ $(head -c 4 "$link" | od -An -tx1 | tr -d ' ') != 4c000000 ]]; then
                ((under_way)) || fail "$1: the $where shortcut is cut short, and no run is under way"
            elif [[ $where == desktop ]]; then
                shortcuts_point_at "$dir" "$1" desktop
            else
                shortcuts_point_at "$dir" "$1"
            fi
        done
        [[ -f $dir/$record || -f $dir/$aside/earlier.files || -f $dir/$aside/remove.files ]] && named=1
        for file in playstore_recovery.exe uninstall.exe "$record"; do
            [[ ! -e $dir/$file ]] || ((named)) || fail "$1: $file is there, and nothing names it"
        done
        if [[ -e $dir/$kept_list && ! -e $dir/$aside ]] && ((!named)); then
            only_user_files "$dir" "$1" kept
        fi
    }
    # whole_after WHAT KIND STATUS [DESKTOP]: the end of the next run of KIND (installer,
    # uninstaller, recovering), which exited with STATUS; with DESKTOP, the desktop
    # shortcut was there before it, which an installer keeps.
    whole_after() {
        local what=$1 kind=$2 status=$3 desktop=${4:-}
        case $kind in
        recovering) ((status == 2)) || fail "$what: exited with $status, not 2" ;;
        *) ((status == 0)) || fail "$what: exited with $status" ;;
        esac
        [[ ! -e $dir/$aside ]] || fail "$what: $aside is left:"$'\n'"$(cd "$dir/$aside" && find . | head)"
        [[ $(files_state "$other_dir") == "$other_state" ]] || fail "$what: the refused folder changed"
        if [[ $kind == installer || ($kind == recovering && -n $(registry_value InstallLocation)) ]]; then
            check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}" >/dev/null
            shortcuts_point_at "$dir" "$what" $desktop
        else
            nothing_listed "$what"
            only_user_files "$dir" "$what" $([[ -e $dir/$kept_list ]] && echo kept)
        fi
    }

    run_setup "$setup" /DESKTOP || fail "installing first exited with $?"
    put_user_files "$dir"
    save_state installed
    # A file that cannot be written through (the disk fails each flush of Qt6Core.dll) is
    # one that could not be written: the upgrade is undone, exit 2, and nothing changed.
    before=$(state "$dir")
    run_under=(strace -f -qq -o /dev/null -P "$dir/Qt6Core.dll" -e inject=fsync,fdatasync:error=EIO)
    status=0
    run_setup "$setup" || status=$?
    run_under=()
    ((status == 2)) || fail "an upgrade that could not write Qt6Core.dll through exited with $status, not 2"
    [[ $(state "$dir") == "$before" && ! -e $dir/$aside ]] ||
        fail "an upgrade that could not write Qt6Core.dll through changed the installation"
    echo "an upgrade that could not write a file through to the disk: exit status 2, nothing changed"
    # The values under the key that name a run under way are written through before its
    # first change, so that no cut leaves a change that nothing names. Wine keeps the
    # registry in its server's memory (RegFlushKey does nothing there, and a kill loses
    # nothing), so the order is what its trace of the registry and the files gives.
    for scenario in upgrade uninstall; do
        restore_state installed
        run_errors=$scratch/order.log run_under=(env WINEDEBUG=trace+reg,trace+file)
        run_scenario $scenario || fail "the $scenario traced by Wine exited with $?"
        run_errors= run_under=()
        python3 - "$scratch/order.log" <<'PYTHON' || fail "the $scenario did not write the key through before its first change:"$'\n'"$(grep -aE 'RunMadeFolder|NtFlushKey|earlier-release' "$scratch/order.log" | head -5)"
import sys
lines = open(sys.argv[1], encoding="utf-8", errors="replace").read().splitlines()
marked = next(i for i, line in enumerate(lines) if "NtSetValueKey" in line and "RunMadeFolder" in line)
changed = next(i for i, line in enumerate(lines[marked:], marked) if "earlier-release" in line)
sys.exit(not any("NtFlushKey" in line for line in lines[marked:changed]))
PYTHON
    done
    echo "an upgrade and an uninstall write the key's mark of the run through before their first change"
    server=$(wine_processes wineserver)
    [[ $server =~ ^[0-9]+$ ]] || fail "no one Wine server to trace: '$server'"
    for scenario in upgrade uninstall; do
        restore_state installed
        client_log=$scratch/$scenario.client server_log=$scratch/$scenario.server
        strace -ttt -p "$server" -e trace=rename,renameat,renameat2,unlink,unlinkat \
            -o "$server_log" 2>"$scratch/tracer.err" &
        tracer=$!
        for _ in $(seq 50); do grep -qs attached "$scratch/tracer.err" && break; sleep 0.1; done
        grep -qs attached "$scratch/tracer.err" || fail "strace could not trace the Wine server"
        run_under=(strace -f -qq -ttt -y -s 0 -e trace=%file,%desc -e signal=none -o "$client_log")
        run_scenario $scenario || fail "the traced $scenario exited with $?"
        run_under=()
        kill -INT "$tracer"
        wait "$tracer" || true
        save_state "$scenario-ended"
        # The cuts: a path, and the call on it at which the run is cut, the first one after
        # the first call on the path after it, if any; "ended", after the whole run.
        if [[ $scenario == upgrade ]]; then
            cuts=("$dir/$aside/LICENSE.txt" # the earlier release listed, its files not yet aside
                "$dir/LICENSE.txt after $dir/$aside/new.files" # aside, the new ones listed
                "$dir/platforms/qwindows.dll after $dir/$aside/new.files" # half written
                "$dir/$aside/uninstall.new" # all written, not the uninstaller
                "$dir/uninstall.exe after renamed:$dir/$aside/uninstall.new" # the uninstaller replaced
                "$start_menu/$shortcut after $dir/$aside/remove.files" # past the point of no return
                "$desktop_file after $desktop_file" # the desktop shortcut half made
                ended)
        else
            cuts=("$dir/$aside/LICENSE.txt" # listed, not yet aside
                "$dir/$aside/remove.files" # all aside, the program and uninstaller copied
                "$dir/playstore_recovery.exe after $dir/$aside/remove.files" # removed, but the names
                "$dir/$kept_list" # the names gone, the user's files not yet listed
                ended)
        fi
        for cut in "${cuts[@]}"; do
            path=${cut%% after *} after=
            [[ $cut == *" after "* ]] && after=${cut#* after }
            windows_path=${path/#$WINEPREFIX\/drive_c/$WINEPREFIX/dosdevices/c:}
            if [[ $cut == ended ]]; then
                restore_state "$scenario-ended"
                at="the end"
            else
                read -r call k < <("${model[@]}" touch "$client_log" "$server_log" "$WINEPREFIX" "$path" ${after:+"$after"}) || fail "no cut at $cut"
                restore_state installed
                run_under=(strace -f -qq -o "$scratch/cut.log" -P "$path" -P "$windows_path"
                    -e trace=$call -e inject=$call:signal=KILL:when=$k)
                run_scenario $scenario || true
                run_under=()
                made=$(grep -cE "^[0-9]+ +$call\\(" "$scratch/cut.log" || true)
                ((made == k)) || fail "$scenario cut at $call $k on $path: the run made $made of them"$'\n'"$(tail -3 "$scratch/cut.log")"
                at=${path#"$WINEPREFIX"/drive_c/}
                at="$call $k on ${at#"$scratch"/}"
            fi
            save_state killed
            variants=(zeros cut-back)
            # Half written, as an earlier release left it: it wrote new.files in place and
            # flushed it only before its commit.
            [[ $cut == */qwindows.dll* ]] && variants+=(torn)
            in_place=1 # the state just saved is still there
            for variant in "${variants[@]}"; do
                # Nothing cut back where nothing was zeros: the same state again.
                [[ $variant == cut-back && $zeros_cut == 0 ]] && continue
                ((in_place)) || restore_state killed
                what="$scenario cut at $at, its unflushed bytes $variant"
                [[ $variant == torn ]] && what="$scenario cut at $at, its unflushed bytes zeros and new.files too"
                if [[ $cut == ended ]]; then
                    "${model[@]}" apply "$client_log" "$server_log" "$path" - 0 $variant "$WINEPREFIX" "${roots[@]}" >"$scratch/cut.txt" 2>&1 || true
                else
                    "${model[@]}" apply "$client_log" "$server_log" "$path" "$call" "$k" ${variant/torn/zeros} "$WINEPREFIX" "${roots[@]}" >"$scratch/cut.txt" 2>&1 ||
                        fail "$what: the model failed:"$'\n'"$(cat "$scratch/cut.txt")"
                fi
                if [[ $variant == torn ]]; then
                    [[ -s $dir/$aside/new.files ]] || fail "$what: no new.files"
                    truncate -s 0 "$dir/$aside/new.files.torn"
                    truncate -s "$(stat -c %s "$dir/$aside/new.files")" "$dir/$aside/new.files.torn"
                    mv "$dir/$aside/new.files.torn" "$dir/$aside/new.files"
                fi
                cut_files=$(wc -l <"$scratch/cut.txt")
                [[ $variant == zeros ]] && zeros_cut=$cut_files
                echo "$what ($cut_files files of ours cut):"
                named_at_cut "$what" $variant
                # An installer that only finishes or undoes has something to do only where
                # the key names a run under way.
                kinds=(installer)
                [[ $variant != cut-back ]] && kinds+=(uninstaller)
                [[ $variant != cut-back && -n $(registry_value RunUnderWay) ]] && kinds+=(recovering)
                save_state cut
                in_place=1
                for kind in "${kinds[@]}"; do
                    ((in_place)) || restore_state cut
                    in_place=0
                    status=0
                    desktop=
                    [[ ! -e $desktop_shortcut ]] || desktop=desktop
                    case $kind in
                    installer) run_setup "$setup" || status=$? ;;
                    uninstaller)
                        location=$(registry_value InstallLocation)
                        [[ -n $location ]] || continue
                        uninstall_status "$(from_wine "$location")" || status=$?
                        ;;
                    recovering) run_setup "$setup" "/D=$(in_wine "$other_dir")" || status=$? ;;
                    esac
                    whole_after "$what, then the $kind" $kind $status $desktop
                done
                echo "  whole after the next ${kinds[*]}"
            done
        done
    done
    exit 0
fi

if [[ $mode == stopped ]]; then
    dir=$default_dir
    # killed_at_first PROGRAM ARGUMENTS PATH...: PROGRAM run with ARGUMENTS as run_cmd runs
    # it, and killed by strace at its first system call on one of the PATHs; it has marked
    # its run under the key.
    killed_at_first() {
        local program=$1 arguments=$2 run_under=(strace -f -qq -o /dev/null) path
        shift 2
        for path; do run_under+=(-P "$path"); done
        run_under+=(-e inject=all:signal=KILL:when=1)
        run_cmd "$program" "$arguments" || true
        [[ -n $(registry_value RunUnderWay) ]] ||
            fail "$(basename "$program") $arguments, stopped at $(basename "$1"), left no mark under the key"
    }
    # killed_at PATH PROGRAM ARGUMENTS: killed_at_first at PATH, which must then be there.
    killed_at() {
        killed_at_first "$2" "$3" "$1"
        [[ -e $1 ]] || fail "the run was not stopped at $(basename "$1"): it is not there"
    }
    # next_run KIND: the next installer (silent, no folder named), or the uninstaller that
    # the key names.
    next_run() {
        if [[ $1 == installer ]]; then
            run_setup "$setup"
        else
            uninstall_status "$(winepath -u "$(registry_value InstallLocation)")"
        fi
    }
    aside=.earlier-release
    # what_is_there: the prefix's processes, the key, the folders, the room on its disk
    # and the temporary files, for a first install that failed; then the same install
    # again, which tells a state left from one of a moment.
    what_is_there() {
        local pid status=0
        echo "processes of the prefix:"
        for pid in $(wine_processes .); do echo "  $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"; done
        echo "the key:"
        wine reg query "$key" </dev/null 2>/dev/null | tr -d '\r' | sed 's/^/  /'
        echo "the folders:"
        find "$dir" "$korean_dir" 2>/dev/null | sed 's/^/  /'
        echo "the disk: $(df -h --output=avail,iavail "$WINEPREFIX" | tail -1)"
        echo "the temporary files: $(find "$user_dir/AppData/Local/Temp" -mindepth 1 -maxdepth 1 | wc -l)"
        run_setup "$setup" || status=$?
        echo "installing again: exit status $status"
    }
    for run in upgrade elsewhere uninstall; do
        case $run in
        upgrade) marks=("$dir/$aside/new.files.new" "$dir/$aside/uninstall.exe" "$dir/$aside/uninstall.new" "$dir/$aside/remove.files") ;;
        # Last, as it lists what is left in the earlier folder, its files removed.
        elsewhere) marks=("$korean_dir/$aside/earlier.files.new" "$korean_dir/$aside/new.files.new" "$korean_dir/$aside/uninstall.new" "$korean_dir/$aside/remove.files" "$dir/$kept_list") ;;
        uninstall) marks=("$dir/$aside/uninstall.exe" "$dir/$aside/remove.files") ;;
        esac
        for mark in "${marks[@]}"; do
            for next in installer uninstaller; do
                what="$run stopped at $(basename "$mark"), then the $next"
                run_setup "$setup" || fail "$what: installing first exited with $?"$'\n'"$(what_is_there)"
                put_user_files "$dir"
                case $run in
                upgrade) killed_at "$mark" "$setup" /S ;;
                elsewhere) killed_at "$mark" "$setup" "/S /D=$(winepath -w "$korean_dir")" ;;
                uninstall)
                    cp "$dir/uninstall.exe" "$scratch/uninstall-stopped.exe"
                    killed_at "$mark" "$scratch/uninstall-stopped.exe" "/S _?=$(winepath -w "$dir")"
                    ;;
                esac
                status=0
                next_run $next || status=$?
                ((status == 0)) || fail "$what: exited with $status"
                # Past its point of no return, an install elsewhere is finished: the key
                # names the new folder, and the earlier one is gone but for the user's files.
                installed=$dir
                [[ $run == elsewhere && $mark == @(*/remove.files|"$dir/$kept_list") ]] && installed=$korean_dir
                if [[ $next == installer ]]; then
                    if [[ $installed == "$dir" ]]; then
                        check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
                    else
                        check_installed "$korean_dir" "$scratch/out" "$version"
                        only_user_files "$dir" "$what" kept
                    fi
                    uninstall_status "$installed" || fail "$what: uninstalling after exited with $?"
                fi
                nothing_listed "$what"
                [[ ! -e $korean_dir ]] || fail "$what: $(basename "$korean_dir") is left:"$'\n'"$(cd "$korean_dir" && find . | head)"
                only_user_files "$dir" "$what" $([[ -e $dir/$kept_list ]] && echo kept)
                rm -rf "$dir" "$korean_dir"
                echo "$what: whole"
            done
        done
    done
    # A run stopped before it set anything aside, then the next silent installer while
    # another program holds Qt6Core.dll: the stopped run is undone, not finished (which
    # would remove the earlier release), and the installer changes nothing more; with the
    # file let go, the next one installs. An install elsewhere, into a copy of the
    # installation (a backup), stopped before its first change, its values under the key
    # written: the wine server makes folders, out of strace's reach, so it is stopped at
    # its first mark and .earlier-release is then taken away, as it was just before.
    for stopped in upgrade elsewhere; do
        what="an $stopped stopped before it set anything aside, then the installer with Qt6Core.dll held"
        run_setup "$setup" || fail "$what: installing first exited with $?"
        put_user_files "$dir"
        if [[ $stopped == upgrade ]]; then
            killed_at "$dir/$aside/earlier.files.new" "$setup" /S
        else
            mkdir -p "$(dirname "$korean_dir")"
            cp -a "$dir" "$korean_dir"
            copy=$(files_state "$korean_dir")
            killed_at "$korean_dir/$aside/earlier.files.new" "$setup" "/S /D=$(winepath -w "$korean_dir")"
            rm -r "$korean_dir/$aside"
        fi
        hold_file "$dir/Qt6Core.dll" 40000
        status=0
        run_setup "$setup" || status=$?
        release_file
        ((status == 2)) || fail "$what: exited with $status, not 2"
        while IFS= read -r file; do
            [[ -f $dir/$file || -f $dir/$aside/$file ]] || fail "$what: the earlier release's $file is gone"
        done < <(file_names "$scratch/out/zip")
        [[ $stopped == upgrade || $(files_state "$korean_dir") == "$copy" ]] ||
            fail "$what: the copy of the installation changed"
        run_setup "$setup" || fail "$what, then the installer with it let go: exited with $?"
        check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
        uninstall_status "$dir" || fail "$what: uninstalling after exited with $?"
        only_user_files "$dir" "$what" kept
        rm -rf "$dir" "$korean_dir"
        echo "$what: exit status 2, the earlier release kept; whole once it was let go"
    done

    # A first install stopped at the first file it writes, the program not there yet: the
    # next installer undoes it, not taking the folder for another program's, and installs;
    # also when the key's values of the run are lost, by its marks in the folder.
    package_files=()
    while IFS= read -r file; do package_files+=("$dir/$file"); done < <(file_names "$scratch/out/zip")
    for values in kept lost; do
        what="a first install stopped at its first file, its values under the key $values, then the installer"
        killed_at_first "$setup" /S "${package_files[@]}"
        first=$(file_names "$dir" | grep -v '^\.earlier-release/')
        [[ $first != *$'\n'* && ! -e $dir/playstore_recovery.exe ]] ||
            fail "$what: the run was not stopped at its first file, before the program:"$'\n'"$(file_names "$dir")"
        [[ $values == kept ]] || wine reg delete "$key" /f </dev/null >/dev/null 2>&1 ||
            fail "$what: the key could not be deleted"
        run_setup "$setup" || fail "$what: exited with $?"
        check_installed "$dir" "$scratch/out" "$version"
        uninstall "$dir"
        echo "$what, $first: whole"
    done
    # A first install stopped as it lists the files it will write: that list is written
    # aside and put in place whole, so no torn list stops the next run.
    what="a first install stopped at new.files.new, then the installer"
    killed_at "$dir/$aside/new.files.new" "$setup" /S
    run_setup "$setup" || fail "$what: exited with $?"
    check_installed "$dir" "$scratch/out" "$version"
    uninstall "$dir"
    echo "$what: whole"

    # A first install into folders that it made, stopped; the user then saves files into
    # the outer one, with another program's folder: undone, it removes only what it made
    # and is empty.
    tools=$WINEPREFIX/drive_c/Tools
    what="a first install into folders it made, stopped, the user's files then saved beside"
    package_files=()
    while IFS= read -r file; do package_files+=("$tools/pr/$file"); done < <(file_names "$scratch/out/zip")
    killed_at_first "$setup" '/S /D=C:\Tools\pr' "${package_files[@]}"
    mkdir -p "$tools/another-program"
    echo "the user's file in Tools" >"$tools/메모.txt"
    echo "another program's file" >"$tools/another-program/readme.txt"
    run_setup "$setup" || fail "$what, then the installer: exited with $?"
    [[ $(cd "$tools" && find . | LC_ALL=C sort) == $'.\n./another-program\n./another-program/readme.txt\n./메모.txt' &&
       $(cat "$tools/메모.txt") == "the user's file in Tools" &&
       $(cat "$tools/another-program/readme.txt") == "another program's file" ]] ||
        fail "$what, then the installer: Tools holds more or less than the user's files:"$'\n'"$(cd "$tools" && find .)"
    check_installed "$dir" "$scratch/out" "$version"
    uninstall "$dir"
    rm -rf "$tools"
    echo "$what: only the folders it made, empty, removed"

    # A stopped upgrade whose marks under the key are lost, as a registry cleaner removes
    # values it does not know: an install into another folder finds the stopped run in the
    # earlier folder all the same, and undoes it before it removes that installation.
    what="an upgrade stopped at uninstall.new, its marks under the key lost, then an install elsewhere"
    run_setup "$setup" || fail "$what: installing first exited with $?"
    put_user_files "$dir"
    killed_at "$dir/$aside/uninstall.new" "$setup" /S
    for value in RunUnderWay RunKind RunMadeFolder RunRemovesEarlier RunPastNoReturn; do
        wine reg delete "$key" /v $value /f </dev/null >/dev/null 2>&1 || true
    done
    [[ -z $(registry_value RunUnderWay) ]] || fail "$what: the marks under the key are still there"
    run_setup "$setup" "/D=$(winepath -w "$korean_dir")" || fail "$what: exited with $?"
    check_installed "$korean_dir" "$scratch/out" "$version"
    only_user_files "$dir" "$what" kept
    uninstall_status "$korean_dir" || fail "$what: uninstalling after exited with $?"
    nothing_installed "$what" "$korean_dir"
    rm -rf "$dir"
    echo "$what: whole"
    exit 0
fi

if [[ $mode == folders ]]; then
    dir=$default_dir
    programs=$(dirname "$dir")
    run_setup "$setup" || fail "installing into the default folder exited with $?"
    put_user_files "$dir"
    # The checks' own reading of the key: a failed read is no value.
    mkdir "$scratch/key.reg" # where the export would go
    [[ $(registry_value RunUnderWay 2>/dev/null) == "$unreadable_key" ]] ||
        fail "registry_value gives '$(registry_value RunUnderWay 2>/dev/null)' for a key it could not read"
    rmdir "$scratch/key.reg"

    # Before its point of no return, an upgrade writes every file it wrote through to the
    # disk, so that after a power cut a whole release holds what it says. No power can be
    # cut here; under Wine, FlushFileBuffers is an fsync of the file, which strace shows.
    run_under=(strace -f -qq -y -e trace=fsync,fdatasync -o "$scratch/flushed.log")
    run_setup "$setup" || fail "an upgrade under strace exited with $?"
    run_under=()
    check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
    # strace writes the bytes of a path that are not ASCII as octal escapes.
    flushed=$(python3 -c 'import re, sys
text = open(sys.argv[1], encoding="latin-1").read()
text = re.sub(r"\\([0-7]{3})", lambda m: chr(int(m.group(1), 8)), text)
sys.stdout.buffer.write(text.encode("latin-1"))' "$scratch/flushed.log")
    while IFS= read -r file; do
        [[ $flushed == *"<$dir/$file>"* ]] || fail "the upgrade did not write $file through to the disk"
    done < <(file_names "$scratch/out/zip"; echo uninstall.exe; echo "$record")
    # And the marks that a next run relies on, each written aside and flushed before it is
    # put in place: the list of the earlier release's files and the list of the new ones.
    for mark in earlier.files.new new.files.new; do
        [[ $flushed == *"<$dir/.earlier-release/$mark>"* ]] ||
            fail "the upgrade did not write its mark $mark through to the disk:"$'\n'"$(grep -o '<[^>]*earlier-release[^>]*>' <<<"$flushed" | sort -u)"
    done
    echo "an upgrade writes every file, the uninstaller, the record and its marks through to the disk"
    # The record that cannot be written, the disk failing just then (strace fails each
    # write to it): the run fails before its point of no return, the earlier release back.
    run_under=(strace -f -qq -o /dev/null -P "$dir/$record" -e trace=write,pwrite64,writev,pwritev
        -e inject=write,pwrite64,writev,pwritev:error=ENOSPC)
    refused "whose record could not be written" "$setup"
    run_under=()
    [[ ! -e $dir/.earlier-release ]] || fail "an upgrade whose record could not be written left .earlier-release"
    echo "an upgrade whose record cannot be written: exit status 2, the earlier release back whole"

    # The same folder through another drive letter (as subst gives it) and through a link:
    # upgraded in place, spelled as the key spells it. The drive is there while the
    # installer runs only, as winepath would name the folder by it.
    ln -sfn "$programs" "$WINEPREFIX/dosdevices/x:"
    run_setup "$setup" '/D=X:\playstore-recovery' ||
        fail "an upgrade in place through another drive letter exited with $?"
    rm "$WINEPREFIX/dosdevices/x:"
    check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
    user_files_kept "$dir" "an upgrade in place through another drive letter"
    shortcuts_point_at "$dir" "an upgrade in place through another drive letter"
    link="$user_dir/프로그램 바로 가기"
    ln -sfn "$dir" "$link"
    run_setup "$setup" "/D=$(winepath -w "$link")" || fail "an upgrade in place through a link exited with $?"
    check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
    user_files_kept "$dir" "an upgrade in place through a link"
    rm "$link"
    ln -sfn "$programs" "$WINEPREFIX/dosdevices/x:"
    refused "into a folder inside the installed one, through another drive letter" "$setup" \
        '/D=X:\playstore-recovery\sub'
    rm "$WINEPREFIX/dosdevices/x:"
    [[ ! -e $dir/sub ]] || fail "a refused install made a folder inside the installed one"
    refused "into a folder two levels inside the installed one" "$setup" "/D=$(winepath -w "$dir")\\a\\b"
    [[ ! -e $dir/a ]] || fail "a refused install made a folder two levels inside the installed one"
    echo "the installed folder through another drive letter or a link: upgraded in place; a folder inside it, at any depth, refused"
    # The folder by its 8.3 short names: the same folder, upgraded in place and spelled
    # long, as the key spells it.
    short=$(spelled "$dir" short) || exit 1
    run_setup "$setup" "/D=$short" ||
        fail "an upgrade in place through the short name $short exited with $?"
    check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
    shortcuts_point_at "$dir" "an upgrade in place through the short name"
    echo "the installed folder by its short name, $short: upgraded in place, spelled long"
    # A file that an earlier release put there, and this package lacks: ours, by the record.
    echo "an earlier release's plugin" >"$dir/earlier-plugin.dll"
    set_record_lines "$dir" earlier-plugin.dll
    run_setup "$setup" || fail "an upgrade over a record naming an earlier release's file exited with $?"
    check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
    echo "a file of an earlier release that this package lacks: removed by the upgrade, by the record"
    # A sibling folder whose name begins with the installed one's: neither inside it nor
    # around it, an install elsewhere.
    run_setup "$setup" "/D=$(winepath -w "$dir")2" || fail "installing into a sibling folder exited with $?"
    check_installed "${dir}2" "$scratch/out" "$version"
    only_user_files "$dir" "installing into a sibling folder" kept
    run_setup "$setup" "/D=$(winepath -w "$dir")" || fail "installing back from the sibling folder exited with $?"
    check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
    [[ ! -e ${dir}2 ]] || fail "installing back left the sibling folder"
    echo "a sibling folder (playstore-recovery2): an install elsewhere, not refused as inside or around"
    # A drive's root that nothing else refuses, being empty; and a folder around the
    # installed one that nothing else refuses, holding the program (unzipped there).
    empty_drive=$scratch/empty-drive
    mkdir -p "$empty_drive"
    ln -sfn "$empty_drive" "$WINEPREFIX/dosdevices/u:"
    refused "into an empty drive's root" "$setup" '/D=U:\'
    rm "$WINEPREFIX/dosdevices/u:"
    [[ -z $(ls -A "$empty_drive") ]] || fail "installing into an empty drive's root left $(ls -A "$empty_drive")"
    around="$user_dir/감싼 폴더"
    run_setup "$setup" "/D=$(winepath -w "$around")\\playstore-recovery" ||
        fail "installing into a folder inside $(basename "$around") exited with $?"
    cp "$scratch/out/zip/playstore_recovery.exe" "$around/"
    installed_dir=$dir dir=$around/playstore-recovery
    refused "into the folder around the installed one" "$setup" "/D=$(winepath -w "$around")"
    dir=$installed_dir
    rm "$around/playstore_recovery.exe"
    run_setup "$setup" "/D=$(winepath -w "$dir")" || fail "installing back from $(basename "$around") exited with $?"
    check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
    [[ ! -e $around/playstore-recovery ]] || fail "installing back left the installation in $(basename "$around")"
    rm -rf "$around"
    echo "an empty drive's root, and a folder around the installed one that holds the program: refused, exit status 2"
    # The longest folder the package's paths allow (MAX_FOLDER_LENGTH): taken; one longer: not.
    longest=$(sed -n 's/^!define LONGEST_FILE_PATH \([0-9]*\)$/\1/p' \
        "$here/../../packaging/windows/cpack/NSIS.template.in")
    longest_folder="C:\\$(printf 'y%.0s' $(seq $((258 - longest - 3))))"
    run_setup "$setup" "/D=$longest_folder" || fail "installing into a folder of ${#longest_folder} characters exited with $?"
    check_installed "$(winepath -u "$longest_folder")" "$scratch/out" "$version"
    uninstall_status "$(winepath -u "$longest_folder")" || fail "uninstalling the folder of ${#longest_folder} characters exited with $?"
    status=0
    run_setup "$setup" "/D=${longest_folder}y" || status=$?
    ((status == 2)) || fail "installing into a folder of $((${#longest_folder} + 1)) characters exited with $status, not 2"
    [[ ! -e $(winepath -u "${longest_folder}y") ]] || fail "a refused install made a folder too long"
    run_setup "$setup" || fail "installing into the default folder exited with $?"
    echo "a folder of ${#longest_folder} characters: taken; of one more: refused"

    # A record that names files outside the folder: not used, and those files stay.
    beside="$programs/옆 파일.txt"
    elsewhere="$user_dir/보관함/계약서.txt"
    mkdir -p "$(dirname "$elsewhere")"
    echo "a file beside the program folder" >"$beside"
    echo "a file elsewhere" >"$elsewhere"
    others_kept() {
        [[ $(cat "$beside" 2>/dev/null) == "a file beside the program folder" &&
           $(cat "$elsewhere" 2>/dev/null) == "a file elsewhere" ]] ||
            fail "$1 removed a file outside the program folder that its record named"
        [[ -d $(dirname "$elsewhere") ]] || fail "$1 removed a folder outside the program folder"
    }
    outside=('..\옆 파일.txt' '..\..\..\..\보관함\계약서.txt')
    set_record_lines "$dir" "${outside[@]}"
    run_setup "$setup" || fail "an upgrade over a record naming files outside the folder exited with $?"
    others_kept "an upgrade"
    check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
    # The part of a line longer than a string that NSIS reads is no path of its own.
    set_record_lines "$dir" "$(printf 'x%.0s' $(seq 1100))${outside[0]}"
    run_setup "$setup" || fail "an upgrade over a record with too long a line exited with $?"
    others_kept "an upgrade over a record with too long a line"
    check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
    set_record_lines "$dir" "${outside[@]}"
    status=0
    uninstall_status "$dir" || status=$?
    ((status == 0)) || fail "uninstalling with a record naming files outside the folder exited with $status"
    others_kept "an uninstall"
    only_user_files "$dir" "an uninstall by a record naming files outside the folder" kept
    nothing_listed "an uninstall by a record naming files outside the folder"
    # The folder that the uninstaller left with the user's files: installed into again.
    run_setup "$setup" || fail "installing into the folder an uninstall left with the user's files exited with $?"
    check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
    echo "a record naming files outside the folder: not used by an upgrade or an uninstall, those files kept"
    echo "the folder an uninstall left with the user's files: installed into again"
    # Record lines that name none of our files. A wildcard, which a deletion would expand
    # (an install elsewhere removes the earlier folder by the record), a part ending in a
    # space, which Windows drops (메모.txt), and a forward slash, which Windows also takes
    # for a separator: the record is not used. A folder, the user's: no file to move.
    # A device's name (NUL, AUX.txt), which Windows opens as the device. A line repeated:
    # moved aside the first time, it is missing the second.
    for row in '*.txt|elsewhere' '메모.txt |upgrade' '../옆 파일.txt|uninstall' '사진|upgrade' \
        'NUL|upgrade' 'AUX.txt|uninstall' 'Qt6Core.dll|upgrade' 'qt6core.dll|uninstall'; do
        line=${row%|*} run=${row##*|}
        what="a record naming '$line', then an ${run/upgrade/upgrade in place}"
        [[ $run == elsewhere ]] && what="a record naming '$line', then an install elsewhere"
        set_record_lines "$dir" "$line"
        status=0
        case $run in
        upgrade) run_setup "$setup" || status=$? ;;
        elsewhere) run_setup "$setup" "/D=$(winepath -w "$korean_dir")" || status=$? ;;
        uninstall) uninstall_status "$dir" || status=$? ;;
        esac
        ((status == 0)) || fail "$what: exited with $status"
        others_kept "$what"
        if [[ $run != upgrade ]]; then
            only_user_files "$dir" "$what" kept
            run_setup "$setup" "/D=$(winepath -w "$dir")" || fail "$what: installing back exited with $?"
            [[ ! -e $korean_dir ]] || fail "$what: installing back left $(basename "$korean_dir")"
        fi
        check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
        echo "$what: the user's files kept"
    done
    # A program of the user's that rewrites the record as the installer reads it, so that
    # each reading finds another version, the one as installed or the one naming '*.txt':
    # what a run checked is what it uses, and an install elsewhere, which removes the
    # earlier folder by its record, keeps the user's files.
    what="a record rewritten between its readings, then an install elsewhere"
    cp "$dir/$record" "$scratch/record.whole"
    set_record_lines "$dir" '*.txt'
    mv "$dir/$record" "$scratch/record.wildcard"
    status=0
    rewritten_while_read "$dir/$record" "$scratch/record.whole" "$scratch/record.wildcard" \
        run_setup "$setup" "/D=$(winepath -w "$korean_dir")" || status=$?
    ((status == 0)) || fail "$what: exited with $status"
    (($(grep -c ' read(' "$scratch/reads.log") > 0)) || fail "$what: the record was never read"
    only_user_files "$dir" "$what" kept
    check_installed "$korean_dir" "$scratch/out" "$version"
    run_setup "$setup" "/D=$(winepath -w "$dir")" || fail "$what: installing back exited with $?"
    check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
    echo "$what: only what was checked used, the user's files kept"
    # An installation without its record, as an earlier release's or one a cleaning tool
    # pruned: ours by its uninstaller, so an install elsewhere removes it, but for the
    # user's files.
    rm "$dir/$record"
    what="an install elsewhere over an installation without its record"
    run_setup "$setup" "/D=$(winepath -w "$korean_dir")" || fail "$what exited with $?"
    check_installed "$korean_dir" "$scratch/out" "$version"
    only_user_files "$dir" "$what" kept
    run_setup "$setup" "/D=$(winepath -w "$dir")" || fail "$what: installing back exited with $?"
    [[ ! -e $korean_dir ]] || fail "$what: installing back left $(basename "$korean_dir")"
    check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
    echo "$what: removed but for the user's files"
    # A record in another encoding, or cut short (its first lines, without its end line):
    # not used, and every file of ours goes.
    for damage in utf-8 'cut short'; do
        if [[ $damage == utf-8 ]]; then
            iconv -f UTF-16LE -t UTF-8 "$dir/$record" >"$scratch/record" && mv "$scratch/record" "$dir/$record"
        else
            iconv -f UTF-16LE -t UTF-8 "$dir/$record" | tr -d '\r' | head -10 | sed 's/$/\r/' |
                iconv -f UTF-8 -t UTF-16LE >"$scratch/record" && mv "$scratch/record" "$dir/$record"
        fi
        status=0
        uninstall_status "$dir" || status=$?
        ((status == 0)) || fail "uninstalling with a record $damage exited with $status"
        only_user_files "$dir" "an uninstall with a record $damage" kept
        nothing_listed "an uninstall with a record $damage"
        run_setup "$setup" || fail "installing after an uninstall with a record $damage exited with $?"
        check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
    done
    echo "a record in UTF-8, or cut short: the uninstall takes this package's files, and leaves none behind"
    # A stopped run's mark that names a file outside the folder: the run stops, nothing changed.
    for mark in remove.files earlier.files new.files; do
        mkdir -p "$dir/.earlier-release"
        utf16_file "$dir/.earlier-release/$mark" "${outside[0]}" '; end'
        refused "with a stopped run's $mark naming a file outside the folder" "$setup"
        uninstall_refused "with a stopped run's $mark naming a file outside the folder"
        others_kept "a run with a stopped run's $mark naming a file outside the folder"
        rm -r "$dir/.earlier-release"
    done
    echo "a stopped run's mark naming a file outside the folder: the install and the uninstall change nothing, exit status 2"

    # A copy of the folder, a backup beside it: uninstalled, it takes its own files, and
    # leaves the installation, its key and its shortcut.
    backup="$programs/playstore-recovery 백업"
    cp -r "$dir" "$backup"
    run_cmd "$backup/uninstall.exe" "/S _?=$(winepath -w "$backup")" || fail "uninstalling a copy of the folder exited with $?"
    only_user_files "$backup" "uninstalling a copy of the folder" kept
    check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
    shortcuts_point_at "$dir" "uninstalling a copy of the folder"
    rm -rf "$backup"
    echo "a copy of the folder, uninstalled: its own files gone, the installation, its key and its shortcut kept"

    # A key naming another program's folder: the user removed ours by hand and another
    # program took its place. Without /D=, the default folder; into the default folder, that
    # folder is no earlier installation to remove.
    rm -rf "$dir"
    run_setup "$setup" "/D=$(winepath -w "$korean_dir")" || fail "installing into $korean_dir exited with $?"
    rm -rf "$korean_dir"
    mkdir -p "$korean_dir/platforms"
    for file in Qt6Core.dll platforms/qwindows.dll LICENSE.txt; do echo "another program's $file" >"$korean_dir/$file"; done
    other=$(files_state "$korean_dir")
    run_setup "$setup" || fail "installing without /D= over a key naming another program's folder exited with $?"
    check_installed "$dir" "$scratch/out" "$version"
    [[ $(files_state "$korean_dir") == "$other" ]] || fail "installing without /D= changed another program's folder that the key named"
    set_registry_value InstallLocation "$(winepath -w "$korean_dir")"
    run_setup "$setup" "/D=$(winepath -w "$dir")" ||
        fail "installing into the default folder over a key naming another program's folder exited with $?"
    check_installed "$dir" "$scratch/out" "$version"
    [[ $(files_state "$korean_dir") == "$other" ]] || fail "installing into the default folder changed another program's folder that the key named"
    rm -rf "$korean_dir"
    echo "a key naming another program's folder: that folder left alone, with /D= and without"

    # The values under the key that name a run under way are written by the user's
    # programs as the folder is, and may be stale: each row below names another program's
    # folder, a folder of the user's documents or one in it, or one that is gone. The next
    # installer, and the next uninstaller, leave those folders as they are, and end with
    # the installation whole, or uninstalled, the key and the shortcuts naming what is there.
    put_user_files "$dir"
    other=$user_dir/AppData/Local/Programs/another-program
    # A folder of the user's own (Wine links Documents to the Unix home, where Wine writes).
    documents=$user_dir/문서함
    gone=$user_dir/AppData/Local/Programs/gone
    mkdir -p "$other/platforms" "$documents/빈 폴더"
    for file in Qt6Core.dll platforms/qwindows.dll adb.exe 문서.txt; do echo "another program's $file" >"$other/$file"; done
    echo "the user's report" >"$documents/보고서.txt"
    others=$(files_state "$other") user_documents=$(files_state "$documents")
    # folder_value NAME: the Windows path of the folder a row names.
    folder_value() {
        case $1 in
        other) winepath -w "$other" ;;
        documents) winepath -w "$documents" ;;
        empty) winepath -w "$documents/빈 폴더" ;;
        gone) winepath -w "$gone" ;;
        installed) winepath -w "$dir" ;;
        esac
    }
    for row in 'other install 1 -' 'other uninstall 1 -' 'documents uninstall 1 -' 'other repair 1 -' \
        'gone install 1 -' 'installed install 1 other' 'empty install - -'; do
        read -r folder kind committed earlier <<<"$row"
        for next in installer uninstaller; do
            what="a run under way in '$folder' ($kind, past its point of no return: $committed, removing: $earlier) under the key, then the $next"
            [[ -f $dir/uninstall.exe ]] || run_setup "$setup" || fail "$what: installing first exited with $?"
            set_registry_value RunUnderWay "$(folder_value "$folder")"
            set_registry_value RunKind "$kind"
            [[ $committed == - ]] ||
                set_registry_value RunPastNoReturn "$committed"
            [[ $earlier == - ]] ||
                set_registry_value RunRemovesEarlier "$(folder_value "$earlier")"
            [[ $folder != empty ]] ||
                set_registry_value RunMadeFolder "$(folder_value documents)"
            [[ $(registry_value RunUnderWay) == "$(folder_value "$folder")" ]] || fail "$what: the values could not be set"
            status=0
            if [[ $next == installer ]]; then run_setup "$setup" || status=$?; else uninstall_status "$dir" || status=$?; fi
            ((status == 0)) || fail "$what: exited with $status"
            [[ $(files_state "$other") == "$others" ]] || fail "$what: another program's folder changed"
            [[ $(files_state "$documents") == "$user_documents" && -d $documents/빈\ 폴더 && ! -e $documents/$kept_list ]] ||
                fail "$what: the user's documents changed:"$'\n'"$(cd "$documents" && find .)"
            [[ ! -e $gone ]] || fail "$what: the folder that was gone is there"
            if [[ $next == installer ]]; then
                check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
                shortcuts_point_at "$dir" "$what"
                [[ -z $(registry_value RunUnderWay) ]] || fail "$what: the values of the run are left under the key"
            else
                only_user_files "$dir" "$what" kept
                nothing_listed "$what"
            fi
            echo "$what: the folders it names left alone, whole"
        done
    done
    # The key's InstallLocation naming another program's folder that holds files of this
    # program's names, the program among them or the list of a user's files that an
    # uninstall leaves: no installation of ours, and the one in the default folder is
    # upgraded.
    [[ -f $dir/uninstall.exe ]] || run_setup "$setup" || fail "installing into the default folder exited with $?"
    for name in playstore_recovery.exe "$kept_list"; do
        what="the key naming another program's folder with a $name in it, then the installer"
        echo "another program's $name" >"$other/$name"
        others=$(files_state "$other")
        set_registry_value InstallLocation "$(folder_value other)"
        run_setup "$setup" || fail "$what: exited with $?"
        [[ $(files_state "$other") == "$others" ]] || fail "$what: another program's folder changed"
        check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
        rm "$other/$name"
        echo "$what: that folder left alone, the installation upgraded"
    done
    rm -rf "$other" "$documents"
    # An uninstall stopped once it had removed the key and before it listed what it left:
    # the user's files alone in the folder, which holds none of this program's names, so
    # installing there only adds files.
    uninstall_status "$dir" || fail "uninstalling exited with $?"
    rm "$dir/$kept_list"
    what="a folder holding the user's files alone, no list of them, then the installer"
    run_setup "$setup" "/D=$(winepath -w "$dir")" || fail "$what: exited with $?"
    check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
    echo "$what: installed beside them"
    rm -rf "$dir/${user_files[0]}" "$dir/${user_files[1]%%/*}"
    # An install into folders that it made: they go with it, once empty, uninstalled or
    # moved elsewhere; a user's file saved in them since keeps them.
    tools=$WINEPREFIX/drive_c/Tools
    for then in uninstalled 'installed elsewhere' 'uninstalled, a file saved beside'; do
        what="an install into folders it made, then $then"
        run_setup "$setup" '/D=C:\Tools\pr' || fail "$what: installing exited with $?"
        check_installed "$tools/pr" "$scratch/out" "$version"
        case $then in
        uninstalled) uninstall_status "$tools/pr" || fail "$what: exited with $?" ;;
        'installed elsewhere') run_setup "$setup" "/D=$(winepath -w "$dir")" || fail "$what: exited with $?" ;;
        *)
            echo "the user's file in Tools" >"$tools/메모.txt"
            uninstall_status "$tools/pr" || fail "$what: exited with $?"
            ;;
        esac
        if [[ $then == *beside ]]; then
            [[ $(cd "$tools" && find . | LC_ALL=C sort) == $'.\n./메모.txt' ]] ||
                fail "$what: Tools holds more or less than the user's file:"$'\n'"$(cd "$tools" && find .)"
        else
            [[ ! -e $tools ]] || fail "$what: the folders it made are left:"$'\n'"$(cd "$tools" && find .)"
        fi
        [[ $then == 'installed elsewhere' ]] || nothing_listed "$what"
        rm -rf "$tools"
        echo "$what: the folders it made gone with it, but for one holding a user's file"
    done
    [[ -f $dir/uninstall.exe ]] || run_setup "$setup" "/D=$(winepath -w "$dir")" || fail "installing back exited with $?"
    check_installed "$dir" "$scratch/out" "$version"

    # A run stopped while it writes into another folder, on a drive too small for it; then
    # the next installer, and the uninstaller, each finish or undo it first.
    drive=$scratch/drive
    if ! private_mounts "$scratch"; then
        echo "NOT CHECKED: a run stopped in another folder: no mount of $scratch can be made private here"
        exit 0
    fi
    mkdir -p "$drive"
    ln -sfn "$drive" "$WINEPREFIX/dosdevices/t:"
    mount -t tmpfs -o size=64m tmpfs "$drive"
    fill_drive "$scratch/out/zip"
    whole=$(files_state "$dir")
    # An install into another folder that fails (that drive too full for it): the
    # installation where it is stays whole, and the other folder is not made.
    status=0
    run_setup "$setup" '/D=T:\pr3' || status=$?
    ((status == 2)) || fail "an install into another folder on a drive too full exited with $status, not 2"
    [[ ! -e $drive/pr3 ]] || fail "a failed install into another folder left it"
    [[ $(files_state "$dir") == "$whole" ]] || fail "a failed install into another folder changed the installation"
    check_installed "$dir" "$scratch/out" "$version"
    echo "an install into another folder that fails: the installation whole where it is"
    for next in installer uninstaller; do
        stop_wizard_while_writing "$drive/pr2" '/D=T:\pr2'
        [[ -n $(registry_value RunUnderWay) ]] || fail "the stopped run left no mark under the key"
        if [[ $next == installer ]]; then
            run_setup "$setup" || fail "the installer after a run stopped in another folder exited with $?"
            check_installed "$dir" "$scratch/out" "$version"
            [[ $(files_state "$dir") == "$whole" ]] || fail "after a run stopped in another folder, the installation is not whole"
        else
            status=0
            uninstall_status "$dir" || status=$?
            ((status == 0)) || fail "the uninstaller after a run stopped in another folder exited with $status"
            nothing_installed "the uninstaller after a run stopped in another folder" "$dir"
        fi
        [[ ! -e $drive/pr2 ]] || fail "after the $next, the stopped run's folder is left:"$'\n'"$(cd "$drive" && find . | head)"
        echo "a run stopped while writing into another folder: undone by the next $next"
    done

    # An upgrade stopped while it writes: the key and the shortcut name files that are
    # there, and the uninstaller works: it undoes the upgrade, then uninstalls.
    rm "$drive/filler"
    dir=$drive/playstore-recovery
    run_setup "$setup" '/D=T:\playstore-recovery' || fail "installing onto the drive exited with $?"
    fill_drive "$dir"
    stop_wizard_while_writing "$dir"
    for value in UninstallString DisplayIcon; do
        named=$(registry_value $value | sed 's/^"\([^"]*\)".*$/\1/')
        [[ -f $(winepath -u "$named") ]] || fail "during a stopped upgrade, the key's $value names $named, which is not there"
    done
    shortcuts_point_at "$dir" "during a stopped upgrade"
    rm "$drive/filler"
    wine "$(winepath -w "$dir/uninstall.exe")" /S </dev/null >/dev/null 2>&1
    for _ in $(seq 120); do [[ -e $dir ]] || break; sleep 0.5; done
    uninstaller_ended
    nothing_installed "the uninstaller named by the key during a stopped upgrade" "$dir"
    echo "an upgrade stopped while writing: the key and the shortcut name files that are there; its uninstaller undoes it and uninstalls"
    umount "$drive"
    rm "$WINEPREFIX/dosdevices/t:"

    # A run stopped while it removes the earlier installation elsewhere, its new one whole:
    # the earlier folder half removed, its uninstaller there, and the key's mark of the run.
    dir=$default_dir
    for next in installer uninstaller; do
        run_setup "$setup" "/D=$(winepath -w "$korean_dir")" || fail "installing into $korean_dir exited with $?"
        cp -r "$korean_dir" "$dir"
        rm -r "$dir/Qt6Core.dll" "$dir/platforms"
        for value in "RunUnderWay:$(winepath -w "$korean_dir")" RunKind:install \
            "RunRemovesEarlier:$(winepath -w "$dir")" RunPastNoReturn:1; do
            set_registry_value "${value%%:*}" "${value#*:}"
        done
        if [[ $next == installer ]]; then
            run_setup "$setup" || fail "the installer after a run stopped while removing the earlier installation exited with $?"
            check_installed "$korean_dir" "$scratch/out" "$version"
            uninstall "$korean_dir"
        else
            status=0
            uninstall_status "$korean_dir" || status=$?
            ((status == 0)) || fail "the uninstaller after a run stopped while removing the earlier installation exited with $status"
            nothing_installed "the uninstaller after a run stopped while removing the earlier installation" "$korean_dir"
        fi
        [[ ! -e $dir ]] || fail "after the $next, the earlier installation is left half removed:"$'\n'"$(cd "$dir" && find . | head)"
        echo "a run stopped while removing the earlier installation: finished by the next $next"
    done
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
    # The wizard over it ticks the desktop shortcut, there already; unticked, it goes.
    start_wizard
    xdotool key Return; sleep 1.5; xdotool key Return; sleep 1.5 # [다음], [다음]
    xdotool key Down space; sleep 0.5 # the tree's second line, 바탕 화면 바로 가기
    xdotool key Return                # [설치]
    for _ in $(seq 60); do [[ -e $desktop_shortcut ]] || break; sleep 1; done
    [[ ! -e $desktop_shortcut ]] || fail "the wizard with the desktop shortcut unticked left it"
    sleep 1.5
    xdotool key space Return # the finish page: 실행하기 unticked, [마침]
    for _ in $(seq 20); do kill -0 "$wizard" 2>/dev/null || break; sleep 0.5; done
    kill -0 "$wizard" 2>/dev/null && fail "the wizard did not end at [마침]"
    wait "$wizard" || fail "the wizard exited with $?"
    check_installed "$korean_dir" "$scratch/out" "$version"
    echo "the desktop shortcut unticked in the wizard: removed"
    uninstall "$korean_dir"

    # On Windows 7, 8 and 8.1, and on Windows 10 before 1809 (1803 is build 17134), where
    # Qt 6.4 does not run, nothing is installed. Wine reports the build its registry names.
    for windows in win7 win8 win81 "win10 17134"; do
        read -r windows windows_build <<<"$windows"
        winecfg -v "$windows" </dev/null >/dev/null 2>&1
        for value in CurrentBuild CurrentBuildNumber; do
            [[ -z $windows_build ]] ||
                wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v "$value" \
                    /t REG_SZ /d "$windows_build" /f </dev/null >/dev/null 2>&1
        done
        status=0
        run_setup "$setup" || status=$?
        winecfg -v win10 </dev/null >/dev/null 2>&1
        ((status == 2)) || fail "the installer on $windows $windows_build exited with $status, not 2"
        nothing_installed "the installer on $windows $windows_build" "$default_dir"
    done
    echo "on Windows 7, 8, 8.1 and 10 1803 the installer installs nothing and exits with 2"

    # A folder NSIS would drop for the default one, or too long for the package's paths.
    long_name=$(printf 'x%.0s' $(seq 190))
    for folder in 'C:\' 'Programs\playstore-recovery' "C:\\$long_name"; do
        refused_first "with /D=$folder" "/D=$folder"
    done
    [[ ! -e $WINEPREFIX/drive_c/$long_name ]] || fail "the installer made a folder too long"
    echo "/D= a drive's root, a relative path or too long a path: nothing installed, exit status 2"
    # The bound the installer puts on the folder leaves room for every file of the package,
    # also while an earlier release waits aside.
    longest=$(sed -n 's/^!define LONGEST_FILE_PATH \([0-9]*\)$/\1/p' \
        "$here/../../packaging/windows/cpack/NSIS.template.in")
    while IFS= read -r name; do
        aside=".earlier-release\\${name//\//\\}"
        ((${#aside} <= longest)) || fail "$aside is longer than the installer's bound, $longest"
    done < <(file_names "$scratch/out/zip"; echo uninstall.exe)

    # A file that cannot be opened for writing ends the install, in a silent run too: NSIS
    # would skip it where the script allows. No run can show it: the checks before leave no
    # file in the way, and a write that fails on a full disk ends the install either way.
    # So the script is read.
    skip_settings=$(cat "$here"/../../packaging/windows/cpack/* | sed -n 's/^ *\(AllowSkipFiles .*\)$/\1/p')
    [[ $skip_settings == "AllowSkipFiles off" ]] ||
        fail "the installer's script sets:"$'\n'"${skip_settings:-no AllowSkipFiles}"
    # Another program's folder, with its own uninstaller (the fake client, which records
    # every call beside its script): refused, and that uninstaller is not run.
    other_dir=$user_dir/AppData/Local/Programs/another-program
    mkdir -p "$other_dir"
    cp "$fake_adb" "$other_dir/uninstall.exe"
    : >"$other_dir/adb_script.txt"
    echo "another program's file" >"$other_dir/readme.txt"
    before=$(state "$other_dir")
    refused_first "into another program's folder" "/D=$(winepath -w "$other_dir")"
    [[ $(state "$other_dir") == "$before" ]] || fail "the installer changed another program's folder"
    [[ ! -e $other_dir/adb_calls.txt ]] || fail "the installer ran another program's uninstaller"
    rm -rf "$other_dir"
    echo "another program's folder: refused, its uninstaller not run, nothing changed"

    # A drive too small for a first install, and a disk too full for an upgrade: a drive
    # of its own, a small tmpfs in this check's mount namespace.
    drive=$scratch/drive
    if ! private_mounts "$scratch"; then
        echo "NOT CHECKED: a drive too small, a disk too full: no mount of $scratch can be made private here"
    else
        mkdir -p "$drive"
        ln -sfn "$drive" "$WINEPREFIX/dosdevices/t:"
        mount -t tmpfs -o size=8m tmpfs "$drive"
        refused_first "onto a drive too small" '/D=T:\playstore-recovery'
        [[ -z $(ls -A "$drive") ]] || fail "an install onto a drive too small left $(ls -A "$drive")"
        refused_first "onto a drive too small, in folders not there yet" '/D=T:\a\b\playstore-recovery'
        [[ -z $(ls -A "$drive") ]] || fail "an install onto a drive too small, in folders not there yet, left $(ls -A "$drive")"
        echo "a drive too small: nothing installed, exit status 2"
        umount "$drive"
        mount -t tmpfs -o size=64m tmpfs "$drive"
        run_setup "$setup" '/D=T:\playstore-recovery' || fail "installing onto the drive exited with $?"
        dir=$drive/playstore-recovery
        check_installed "$dir" "$scratch/out" "$version"
        # Its check of the room passes, and a file of the new release fails.
        fill_drive "$dir"
        touch -d '2001-01-01' "$dir"
        refused "on a disk too full for the new files" "$setup"
        [[ $(stat -c %Y "$dir") != $(date -d 2001-01-01 +%s) ]] ||
            fail "the installer refused before putting the earlier release aside: the put-back was not tried"
        [[ ! -e $dir/.earlier-release ]] || fail "the earlier release was left aside"
        echo "a disk too full for an upgrade: the earlier release put back whole, exit status 2"

        # A run stopped midway, as by a power cut or the Task Manager: the wizard ended at
        # its box of the full disk, with the earlier release aside and new files written.
        whole=$(state "$dir")
        stop_wizard_while_writing "$drive/playstore-recovery"
        [[ $(state "$dir") != "$whole" ]] || fail "the stopped run had changed nothing"
        # The next run puts the earlier release back first; a file written by the stopped
        # run, held so that it cannot be removed, stops that: exit 3, and the box names it.
        written=$(cd "$dir" && find . -maxdepth 1 -type f -name '*.dll' -printf '%P\n' | head -1)
        [[ -n $written && -e $dir/.earlier-release/$written ]] || fail "the stopped run wrote no new library"
        hold_file "$dir/$written" 40000 no-delete
        status=0
        run_setup "$setup" || status=$?
        ((status == 3)) || fail "a put-back with a new file held exited with $status, not 3"
        [[ -e $dir/.earlier-release/earlier.files ]] || fail "a put-back that failed dropped its mark"
        release_file
        # Then, on the disk still full, a run that fails as well: the earlier release whole.
        status=0
        run_setup "$setup" || status=$?
        ((status == 2)) || fail "a run after a stopped one, on the full disk, exited with $status, not 2"
        [[ $(state "$dir") == "$whole" ]] || fail "after a stopped run, the earlier release is not whole"
        [[ ! -e $dir/.earlier-release ]] || fail "after a stopped run, .earlier-release is left"
        echo "a run stopped midway: undone by the next, which is not whole (3) while a new file is held, then the earlier release whole"
        stop_wizard_while_writing "$drive/playstore-recovery"
        rm "$drive/filler"
        run_setup "$setup" || fail "a run after a stopped one, with room, exited with $?"
        check_installed "$dir" "$scratch/out" "$version"
        [[ ! -e $dir/.earlier-release ]] || fail "after a stopped run and a whole one, .earlier-release is left"
        echo "a run stopped midway, then one with room: the new release whole"
        uninstall "$dir"
        # A first install stopped midway, then run again with room: whole, not refused.
        fill_drive "$scratch/out/zip"
        stop_wizard_while_writing "$drive/playstore-recovery" '/D=T:\playstore-recovery'
        rm "$drive/filler"
        run_setup "$setup" '/D=T:\playstore-recovery' || fail "a first install after a stopped one exited with $?"
        check_installed "$dir" "$scratch/out" "$version"
        uninstall "$dir"
        echo "a first install stopped midway, then run again: whole"
        umount "$drive"
        rm "$WINEPREFIX/dosdevices/t:"
    fi

    dir=$default_dir
    run_setup "$setup" || fail "installing into the default folder again exited with $?"
    # An earlier uninstaller that a quarantine cut short: never run, installed over.
    head -c 4096 "$dir/uninstall.exe" >"$scratch/truncated.exe"
    cp "$scratch/truncated.exe" "$dir/uninstall.exe"
    run_setup "$setup" || fail "installing over a truncated uninstaller exited with $?"
    check_installed "$dir" "$scratch/out" "$version"
    echo "a truncated earlier uninstaller: installed over, whole"

    # A file held for a moment, as antivirus and backup tools do, is not a running program.
    hold_file "$dir/playstore_recovery.exe" 1500
    run_setup "$setup" || fail "installing while a tool held the program file for a moment exited with $?"
    wait "$holder"
    check_installed "$dir" "$scratch/out" "$version"
    echo "a program file held for a moment is waited out"
    # Held sharing everything, as an indexer holds it, a file can be replaced: not in use.
    hold_file "$dir/Qt6Core.dll" 5000 shared
    run_setup "$setup" || fail "installing while an indexer held a file exited with $?"
    wait "$holder"
    check_installed "$dir" "$scratch/out" "$version"
    echo "a file held with full sharing is no file in use"
    # Held without sharing writes, as a viewer holds it: a silent install refuses, and the
    # wizard asks; [취소] there ends it, nothing changed.
    hold_file "$dir/platforms/qwindows.dll" 40000
    refused "while a viewer held a file" "$setup"
    before=$(state "$dir")
    start_wizard
    for _ in 1 2 3; do xdotool key Return; sleep 1.5; done # [다음], [다음], [설치]
    status=
    for _ in $(seq 15); do
        kill -0 "$wizard" 2>/dev/null || break
        xdotool key Escape # [취소] of the box, once it shows
        sleep 2
    done
    kill -0 "$wizard" 2>/dev/null && fail "the wizard did not end at [취소] of its box"
    status=0
    wait "$wizard" || status=$?
    ((status == 2)) || fail "the wizard ended at [취소] with $status, not 2"
    [[ $(state "$dir") == "$before" ]] || fail "the wizard changed the installation before [취소]"
    release_file
    echo "a file held by another program: a silent install refuses; the wizard's box, [취소], exit status 2, nothing changed"

    # One at a time: with the wizard open, a silent installer and uninstaller refuse.
    start_wizard
    refused "while the wizard was open" "$setup"
    uninstall_refused "while the wizard was open"
    end_wizard
    echo "while the wizard is open, another installer or uninstaller changes nothing and exits with 2"
    # Started together, an installer and an uninstaller end with the program whole or gone.
    for round in 1 2 3; do
        run_setup "$setup" || fail "installing before round $round exited with $?"
        cp "$dir/uninstall.exe" "$scratch/uninstall-together.exe"
        (
            status=0
            run_setup "$setup" || status=$?
            echo "$status" >"$scratch/install.status"
        ) &
        installing=$!
        status=0
        run_cmd "$scratch/uninstall-together.exe" "/S _?=$(winepath -w "$dir")" || status=$?
        wait "$installing"
        installed=$(cat "$scratch/install.status")
        if [[ -e $dir ]]; then
            ((status != 0 || installed == 0)) || fail "round $round: uninstalled (0), refused install ($installed), yet the folder is there"
            check_installed "$dir" "$scratch/out" "$version"
        else
            ((status == 0)) || fail "round $round: the uninstaller exited with $status, yet the folder is gone"
            nothing_installed "round $round" "$dir"
        fi
        echo "round $round: installer $installed, uninstaller $status: $([[ -e $dir ]] && echo whole || echo gone)"
    done
    run_setup "$setup" || fail "installing after the rounds exited with $?"

    # The user's own files in the program folder, and the folder spelled as a user or a
    # script may spell it: the program's files go by its record, the user's stay, byte for
    # byte; after a 0, the key and the shortcuts point at files that are there, and after
    # an uninstall there is none.
    for spelling in plain doubled dot dotdot trailing; do
        put_user_files "$dir"
        run_setup "$setup" "/D=$(spelled "$dir" "$spelling")" ||
            fail "an upgrade in place with /D= spelled $spelling exited with $?"
        check_installed "$dir" "$scratch/out" "$version" "${user_files[@]}"
        user_files_kept "$dir" "an upgrade in place, spelled $spelling"
        shortcuts_point_at "$dir" "an upgrade in place, spelled $spelling"
        [[ ! -e $korean_dir ]] || fail "an upgrade in place, spelled $spelling, made another folder"
        # Uninstalled from the folder itself, spelled so: 0, the user's files and their
        # folder stay, nothing of ours, no key, no shortcut.
        status=0
        run_in_place "$dir/uninstall.exe" "/S _?=$(spelled "$dir" "$spelling")" || status=$?
        ((status == 0)) || fail "uninstalling with the user's files, spelled $spelling, exited with $status"
        # Its own image goes a moment after it, by a copy of it in the temporary files.
        for _ in $(seq 40); do [[ -e $dir/uninstall.exe ]] || break; sleep 0.5; done
        only_user_files "$dir" "the uninstall, spelled $spelling" kept
        nothing_listed "the uninstall, spelled $spelling"
        # Into another folder: the earlier one's own files go, the user's stay.
        rm -rf "$dir"
        run_setup "$setup" || fail "installing into the default folder exited with $?"
        put_user_files "$dir"
        run_setup "$setup" /DESKTOP "/D=$(spelled "$korean_dir" "$spelling")" ||
            fail "installing into another folder, spelled $spelling, exited with $?"
        check_installed "$korean_dir" "$scratch/out" "$version"
        only_user_files "$dir" "installing into another folder, spelled $spelling" kept
        shortcuts_point_at "$korean_dir" "installing into another folder" desktop
        uninstall "$korean_dir"
        rm -rf "$dir"
        run_setup "$setup" || fail "installing into the default folder exited with $?"
        echo "the user's files, /D= spelled $spelling: kept by an upgrade in place, an uninstall and an install elsewhere"
    done
    # In the wizard: [제거], then the box that names the user's files kept, [확인].
    put_user_files "$dir"
    wine "$(winepath -w "$dir/uninstall.exe")" </dev/null >/dev/null 2>&1 &
    wait_for_window '제거' 60 >/dev/null || fail "the uninstaller's window never appeared"
    sleep 1.5
    xdotool key Return # [제거]
    for _ in $(seq 60); do
        (($(xdotool search --name '제거' 2>/dev/null | wc -l) > 1)) && break
        sleep 0.5
    done
    (($(xdotool search --name '제거' 2>/dev/null | wc -l) > 1)) ||
        fail "the uninstall wizard showed no box of the files it kept"
    [[ ! -e $dir/playstore_recovery.exe ]] || fail "the uninstall wizard's box came before the program was removed"
    xdotool key Return # [확인]
    for _ in $(seq 15); do # then [닫음] once the wizard has finished
        sleep 2
        window_shown '제거' || break
        xdotool key Return
    done
    ! window_shown '제거' || fail "the uninstall wizard did not close"
    uninstaller_ended
    only_user_files "$dir" "the uninstall wizard" kept
    nothing_listed "the uninstall wizard"
    rm -rf "$dir"
    run_setup "$setup" || fail "installing after the uninstall wizard exited with $?"
    echo "the uninstall wizard: the user's files kept, named in its box; no key, no shortcut"
    # The uninstaller run in place (_?= its own folder) with no file of the user's: the
    # folder goes.
    run_in_place "$dir/uninstall.exe" "/S _?=$(winepath -w "$dir")" || fail "uninstall.exe /S _?= from its folder exited with $?"
    for _ in $(seq 40); do [[ -e $dir ]] || break; sleep 0.5; done
    [[ ! -e $dir ]] || fail "uninstall.exe /S _?= from its folder left:"$'\n'"$(cd "$dir" && find .)"
    nothing_listed "uninstall.exe /S _?= from its folder"
    echo "uninstall.exe /S _?=FOLDER run from the folder: 0, the folder gone"
    run_setup "$setup" || fail "installing after the uninstall exited with $?"
    # A folder inside the installed one, or around it: refused.
    refused "into a folder inside the installed one" "$setup" "/D=$(winepath -w "$dir")\\새 버전"
    [[ ! -e "$dir/새 버전" ]] || fail "a refused install made a folder inside the installed one"
    refused "into the folder around the installed one" "$setup" "/D=$(winepath -w "$(dirname "$dir")")"
    echo "a folder inside the installed one, or around it: refused, exit status 2"

    # A recorded file that another program holds without letting it be deleted or renamed
    # (which the check of files in use lets through): the uninstall changes nothing, exit
    # 2, and the registered uninstaller works afterwards.
    hold_file "$dir/Qt6Core.dll" 40000 no-delete
    uninstall_refused "with a recorded file held"
    check_installed "$dir" "$scratch/out" "$version"
    # An upgrade in place, alike: refused, nothing changed.
    refused "with a recorded file that may not be renamed" "$setup"
    release_file
    uninstall "$dir"
    echo "a recorded file held: the uninstall and the install change nothing, exit 2; the uninstaller works afterwards"

    # The ZIP unzipped by hand beside the user's document, then installed there: only the
    # ZIP's files are ours.
    downloads="$user_dir/받은 파일" # not Downloads, which Wine links to its home
    mkdir -p "$downloads"
    printf 'a contract' >"$downloads/계약서.hwp"
    cp -r "$scratch/out/zip/." "$downloads/"
    run_setup "$setup" "/D=$(winepath -w "$downloads")" || fail "installing over the unzipped ZIP exited with $?"
    check_installed "$downloads" "$scratch/out" "$version" 계약서.hwp
    uninstall_status "$downloads" || fail "uninstalling from Downloads exited with $?"
    [[ $(file_names "$downloads") == "$(printf '%s\n' "$kept_list" 계약서.hwp | LC_ALL=C sort)" &&
       $(cat "$downloads/계약서.hwp") == 'a contract' ]] ||
        fail "uninstalling from Downloads left:"$'\n'"$(file_names "$downloads")"
    rm -rf "$downloads"
    echo "the ZIP unzipped beside a document and installed there: the document kept, by the install and the uninstall"
    run_setup "$setup" || fail "installing into the default folder again exited with $?"
    # The ZIP unzipped elsewhere and its program running, as a user tries it before
    # installing: that is not the installed program, and holds none of its files.
    program_folder="$downloads/플레이스토어 복구"
    mkdir -p "$program_folder"
    cp -r "$scratch/out/zip/." "$program_folder/"
    start_program || fail "the unzipped program's window never appeared"
    run_setup "$setup" || fail "installing while the program ran from an unzipped copy exited with $?"
    check_installed "$dir" "$scratch/out" "$version"
    end_program
    rm -rf "$downloads"
    echo "the program running from an unzipped copy elsewhere: the installation upgraded all the same"

    # The program installed elsewhere, a file of it held: nothing changes in either folder.
    hold_file "$dir/Qt6Core.dll" 40000
    refused "into another folder while the earlier one's file was held" "$setup" \
        "/D=$(winepath -w "$korean_dir")"
    [[ ! -e $korean_dir ]] || fail "a refused install into another folder made it"
    release_file
    echo "into another folder while a file of the earlier installation was held: both unchanged, exit status 2"
    # The program installed elsewhere: the earlier folder goes once the new one is whole.
    run_setup "$setup" "/D=$(winepath -w "$korean_dir")" || fail "installing into a second folder exited with $?"
    check_installed "$korean_dir" "$scratch/out" "$version"
    [[ ! -e $dir ]] || fail "the installation in the earlier folder was left behind"
    run_setup "$setup" || fail "installing back into the default folder exited with $?"
    [[ $(registry_value InstallLocation) == "$(winepath -w "$korean_dir")" ]] ||
        fail "without /D=, the installer did not upgrade the installation where it is"
    check_installed "$korean_dir" "$scratch/out" "$version"
    uninstall "$korean_dir"
    run_setup "$setup" || fail "installing into the default folder exited with $?"
    echo "an installation in another folder is removed once the new one is whole; without /D=, it is upgraded where it is"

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
run_setup "$earlier_setup" /DESKTOP "/D=$(winepath -w "$korean_dir")" ||
    fail "installing the earlier release, 0.9.0, exited with $?"
check_installed "$korean_dir" "$scratch/earlier" 0.9.0
[[ -f $desktop_shortcut ]] || fail "no desktop shortcut with /DESKTOP"
dir=$korean_dir
# The program's short name, for a start by it below; taken before an ADB server runs, as
# Wine's cmd printed nothing for dir /x while one ran.
short_name=$(spelled "$korean_dir/playstore_recovery.exe" short) || exit 1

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
# 10 s for kill-server, 15 s for the files, the retries: a longer wait is a broken bound.
((SECONDS - started <= 45)) || fail "a silent install over a server that never answers took $((SECONDS - started)) s, more than 45"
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
uninstall_refused "with the program open"
echo "with the window open, a silent install or uninstall changes nothing and exits with 2"
end_program
# Started through another drive letter or by its short name, it is the same program: the
# runs refuse before they end its ADB server.
ln -s "$korean_dir" "$WINEPREFIX/dosdevices/p:"
for started_as in 'P:\playstore_recovery.exe' "$short_name"; do
    start_program "$started_as" || fail "the program started as $started_as showed no window"
    refused "over the program started as $started_as" "$setup"
    uninstall_refused "with the program started as $started_as"
    [[ -n $(fake_adb_servers) ]] || fail "with the program started as $started_as, a run ended its ADB server"
    end_program
    echo "the program started as $started_as: a silent install or uninstall changes nothing, its ADB server kept"
done
rm "$WINEPREFIX/dosdevices/p:"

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

# A package without the ADB files over this release, used: the program needs those files,
# so they stay where they are, and stay ours in the record; its uninstaller ends their
# server, and they go with the rest.
run_setup "$setup" "/D=$(winepath -w "$korean_dir")" || fail "installing $version again exited with $?"
use_program
end_program
rm -f "$korean_dir"/adb_{script,calls}.txt
run_setup "$without_adb_setup" || fail "installing the package without the ADB files over one with them exited with $?"
adb_files=(adb.exe AdbWinApi.dll AdbWinUsbApi.dll)
for file in "${adb_files[@]}"; do
    cmp -s "$scratch/out/zip/$file" "$korean_dir/$file" ||
        fail "the package without the ADB files did not keep the earlier release's $file"
done
kept_ours=("${adb_files[@]}")
check_installed "$korean_dir" "$scratch/without-adb" "$version"
kept_ours=()
echo "a package without the ADB files over one with them: those files kept, and listed in its record"
uninstall "$korean_dir"
[[ -z $(fake_adb_servers) ]] || fail "the uninstaller of the package without the ADB files left their server running"
echo "its uninstaller: the ADB server ended, the ADB files removed with the rest"
