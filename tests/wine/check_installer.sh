#!/usr/bin/env bash
# Makes the Windows installer beside the ZIP and checks it as users run it, under Wine on a
# virtual display: its manifest asks for no administrator rights, and it carries an icon
# and version information; a silent install (/S)
# into the default folder gives exactly the ZIP's program folder plus the uninstaller, the
# Start-menu shortcut and the uninstall key with its values; the installed program runs
# the adb.exe beside it; installing again over it replaces it; a silent install into a
# folder named in Korean with a space, with the desktop shortcut (/DESKTOP); and each
# silent uninstall leaves no file, shortcut or key behind. Files are checked, not the
# installer's exit status: a 32-bit installer, say, exits 0 under a 64-bit Wine having
# installed nothing.
# usage: check_installer.sh BUILD_DIR VERSION FAKE_ADB
set -euo pipefail
here=$(dirname "$0")
. "$here/wine_desktop.sh"
. "$here/../packaging/package_checks.sh"
build=$1
version=$2
fake_adb=$3
begin_desktop_check

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null
name=playstore-recovery-$version-win64
setup=$scratch/out/$name-setup.exe
[[ -f $setup ]] || fail "cpack made no $(basename "$setup")"
echo "built $(basename "$setup"), $(stat -c %s "$setup") bytes"
check_checksums "$scratch/out" "$name-setup.exe"
check_checksums "$scratch/out" "$name.zip"

manifest=$(windows_manifest "$setup")
grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$manifest" ||
    fail "the installer's manifest asks for more than the user's rights:"$'\n'"$manifest"
echo "the installer's manifest asks for no administrator rights"
wrestool --list --type=14 "$setup" | grep -q . || fail "the installer has no icon"
[[ $(windows_version_value "$setup" ProductName) == "플레이 스토어 복구 프로그램" &&
   $(windows_version_value "$setup" ProductVersion) == "$version" ]] ||
    fail "the installer's version information does not give the program and $version"
echo "the installer carries an icon and version information ($version)"

# What the ZIP's program folder holds: what every install must hold, with the uninstaller.
expected=$( (unzip -Z1 "$scratch/out/$name.zip" | sed -n 's|^[^/]*/\(.*[^/]\)$|\1|p'
    echo uninstall.exe) | LC_ALL=C sort)

start_wine_desktop "$scratch"
user_dir=$WINEPREFIX/drive_c/users/$(id -un)
default_dir=$user_dir/AppData/Local/Programs/playstore-recovery
start_menu=$user_dir/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
shortcut="플레이 스토어 복구 프로그램.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\playstore-recovery'

# Wine quotes an argument that holds a space, and NSIS then ignores /D=: cmd passes the
# command line as it is written.
run_setup() {
    wine cmd /c "$(winepath -w "$setup") /S $*" </dev/null >/dev/null 2>&1
}
listing() { (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort); }
# A value of the uninstall key, as regedit exports it (the console would lose the Korean):
# a string unquoted with its backslashes undoubled, a DWORD as dword:00000001.
registry_value() {
    rm -f "$scratch/key.reg"
    wine reg export "$key" "$(winepath -w "$scratch/key.reg")" /y </dev/null >/dev/null 2>&1
    [[ -f $scratch/key.reg ]] || return 0
    iconv -f UTF-16 -t UTF-8 "$scratch/key.reg" | tr -d '\r' |
        sed -n "s/^\"$1\"=//p" | sed 's/^"\(.*\)"$/\1/; s/\\\\/\\/g; s/\\"/"/g'
}
check_installed() {
    local dir=$1
    [[ -d $dir ]] || fail "nothing was installed into $dir"
    [[ $(listing "$dir") == "$expected" ]] ||
        fail "the installed files differ from the ZIP's:"$'\n'"$(diff <(echo "$expected") <(listing "$dir"))"
    [[ -f $start_menu/$shortcut ]] || fail "no Start-menu shortcut '$shortcut'"
    local windows_dir value
    windows_dir=$(winepath -w "$dir")
    [[ $(registry_value DisplayName) == "플레이 스토어 복구 프로그램" ]] ||
        fail "uninstall key: DisplayName '$(registry_value DisplayName)'"
    [[ $(registry_value DisplayVersion) == "$version" ]] || fail "uninstall key: DisplayVersion"
    [[ -n $(registry_value Publisher) ]] || fail "uninstall key: no Publisher"
    [[ $(registry_value DisplayIcon) == "$windows_dir\\playstore_recovery.exe" ]] ||
        fail "uninstall key: DisplayIcon '$(registry_value DisplayIcon)'"
    [[ $(registry_value UninstallString) == "\"$windows_dir\\uninstall.exe\"" ]] ||
        fail "uninstall key: UninstallString '$(registry_value UninstallString)'"
    for value in NoModify NoRepair; do
        [[ $(registry_value $value) == dword:00000001 ]] || fail "uninstall key: $value '$(registry_value $value)'"
    done
    value=$((16#$(registry_value EstimatedSize | sed 's/^dword://')))
    (($(du -sk "$dir" | cut -f1) / 2 < value && value < 2 * $(du -sk "$dir" | cut -f1))) ||
        fail "uninstall key: EstimatedSize $value KB for $(du -sk "$dir" | cut -f1) KB of files"
    echo "installed into $windows_dir: the ZIP's files and the uninstaller, the shortcut, the key"
}
uninstall() {
    local dir=$1
    # The uninstaller copies itself away and runs from there, so it is waited for: it
    # removes the folder last.
    wine "$(winepath -w "$dir/uninstall.exe")" /S </dev/null >/dev/null 2>&1
    for _ in $(seq 120); do [[ -e $dir ]] || break; sleep 0.5; done
    [[ ! -e $dir ]] || fail "uninstalling left behind:"$'\n'"$(cd "$dir" && find .)"
    [[ ! -e $start_menu/$shortcut && ! -e $user_dir/Desktop/$shortcut ]] ||
        fail "uninstalling left a shortcut behind"
    if wine reg query "$key" </dev/null >/dev/null 2>&1; then fail "uninstalling left the key behind"; fi
    echo "uninstalled from $(basename "$dir"): no file, shortcut or key left"
}

run_setup
check_installed "$default_dir"
[[ ! -e $user_dir/Desktop/$shortcut ]] || fail "a desktop shortcut nobody asked for"

# The installed program, with the fake client beside it, as the Start menu starts it.
program_folder=$default_dir
cp "$fake_adb" "$program_folder/adb.exe"
fake_adb_lists_ready_phone "$program_folder" SETUP001
start_program || fail "the installed program's window never appeared"
press_adb_connect "$window" "$program_folder" || exit 1
echo "the installed program ran the adb.exe beside it and reported a ready phone"
kill "$program_pid" 2>/dev/null
wait "$program_pid" 2>/dev/null || true
program_pid=
rm -f "$program_folder"/adb{.exe,_script.txt,_calls.txt} # what the user had put there

run_setup # over the installed version
check_installed "$default_dir"
echo "installing again replaced the installed version"
uninstall "$default_dir"

korean_dir="$user_dir/바탕 화면/플레이스토어 복구"
run_setup /DESKTOP "/D=$(winepath -w "$korean_dir")"
check_installed "$korean_dir"
[[ -f $user_dir/Desktop/$shortcut ]] || fail "no desktop shortcut with /DESKTOP"
echo "the desktop shortcut, asked for with /DESKTOP"
uninstall "$korean_dir"
