#!/usr/bin/env bash
# The Windows job: from an unpacked artifact of the Debian build (make_artifact.sh) alone,
# runs every Windows test that ctest runs under Wine, then checks the packages as a user
# meets them. The forge's Windows runners run it natively, in Git Bash; the test command
# runs it under Wine, in a fresh prefix (tests/windows/host.sh holds what differs).
#
# The packages: the ZIP unzipped into a folder named in Korean with a space, its program
# started with the fake client beside it as adb.exe, its window shown (a screenshot is kept);
# the earlier release (0.9.0) installed silently into a folder named in Korean with a
# space, giving exactly its ZIP's files with the uninstaller and the record, the uninstall
# key and the Start-menu shortcut; a note of the user's put there; an upgrade while another
# program holds a program file, which changes nothing and exits with 2; the upgrade, which
# gives exactly this release's files and keeps the note; the uninstall, which leaves the
# note alone, with no key and no shortcut. With RELEASE_DIR (a release's files, dist/ of
# tools/dev.sh release), its installer is installed and uninstalled the same way.
#
# usage: windows_job.sh OUT_DIR [RELEASE_DIR]
# OUT_DIR gets the logs, results.txt ("passed NAME" or "failed NAME" for each test) and
# window.png; the job fails when any test or check does.
set -euo pipefail
artifact=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
release=${2:+$(cd "$2" && pwd)}
. "$artifact/tests/windows/host.sh"
. "$artifact/tests/packaging/package_checks.sh"
. "$artifact/tests/support/fake_adb.sh"
scratch=$(mktemp -d "$out/scratch.XXXXXX")
trap 'set +e; windows_run taskkill /F /IM playstore_recovery.exe >/dev/null 2>&1
      host_end; rm -rf "$scratch"' EXIT
host_begin "$scratch"
echo "host: $host"

# The tests, each from its own folder as ctest runs it, with the DLLs and plugins of the
# artifact and its fonts.
dll_folder "$artifact/dlls"
windows_environment QT_PLUGIN_PATH "$(windows_path "$artifact/plugins")"
windows_environment QT_QPA_FONTDIR "$(font_folder "$artifact/fonts")"
# Without a console Qt would log to the debugger, not standard error, and Qt Test report
# there instead of on standard output.
windows_environment QT_FORCE_STDERR_LOGGING 1
mkdir -p "$out/tests"
: >"$out/results.txt"
failed=0
while IFS=$'\t' read -r name folder timeout environment program arguments; do
    read -ra arguments <<<"$arguments"
    read -ra environment <<<"$environment"
    for variable in "${environment[@]}"; do windows_environment "${variable%%=*}" "${variable#*=}"; done
    status=0
    started=$SECONDS
    (cd "$artifact/$folder" &&
        timeout "$timeout" "${windows_runner[@]}" "$artifact/$program" "${arguments[@]}") </dev/null >"$out/tests/$name.log" 2>&1 || status=$?
    for variable in "${environment[@]}"; do windows_environment "${variable%%=*}"; done
    if ((status == 0)); then
        echo "passed $name" >>"$out/results.txt"
        echo "passed $name ($((SECONDS - started)) s)"
    else
        echo "failed $name" >>"$out/results.txt"
        echo "FAIL: $name exited with $status ($((SECONDS - started)) s):"
        tail -n 40 "$out/tests/$name.log"
        failed=1
    fi
done <"$artifact/windows-tests.txt"
windows_environment QT_PLUGIN_PATH
windows_environment QT_QPA_FONTDIR
((failed == 0)) || fail "a Windows test failed: $out/tests holds their output"
echo "every Windows test passed"

# setup_version SETUP: the version an installer's file name gives.
setup_version() {
    local version=${1##*/playstore-recovery-}
    echo "${version%-win64-setup.exe}"
}
packages=$artifact/packages
setup=$(echo "$packages"/playstore-recovery-*-win64-setup.exe)
version=$(setup_version "$setup")
earlier_setup=$(echo "$packages"/earlier/playstore-recovery-*-win64-setup.exe)
[[ -f $setup && -f $earlier_setup ]] || fail "the artifact lacks an installer"
record=playstore-recovery.files
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\playstore-recovery'
shortcut="$windows_roaming_dir/Microsoft/Windows/Start Menu/Programs/플레이 스토어 복구 프로그램.lnk"
title="플레이 스토어 복구 프로그램"

# unzipped ZIP: the folder of ZIP's program files, unzipped under scratch.
unzipped() {
    local dir
    dir=$scratch/unzipped/$(basename "$1" .zip)
    if [[ ! -d $dir ]]; then
        mkdir -p "$dir.new"
        unzip_into "$1" "$dir.new"
        mv "$dir.new"/* "$dir"
    fi
    echo "$dir"
}

# The ZIP as users get it: unzipped into a folder of their own and started, with the fake
# client as its adb.exe.
zip_dir="$windows_user_dir/Downloads/플레이스토어 복구"
mkdir -p "$zip_dir"
cp -r "$(unzipped "$packages/playstore-recovery-$version-win64.zip")"/. "$zip_dir/"
cp "$artifact/fake_adb.exe" "$zip_dir/adb.exe"
fake_adb_lists_ready_phone "$zip_dir" JOB00001
(cd "$zip_dir" && exec "${windows_runner[@]}" ./playstore_recovery.exe) </dev/null >"$out/program.log" 2>&1 &
program=$!
for _ in $(seq 120); do window_title_shown "$title" && break; sleep 0.5; done
window_title_shown "$title" || fail "the unzipped program's window '$title' never appeared"
sleep 2 # until it has painted
screenshot "$out/window.png"
windows_run taskkill /F /IM playstore_recovery.exe >/dev/null 2>&1 || true
wait "$program" 2>/dev/null || true
echo "the ZIP unzipped into $(windows_path "$zip_dir"): its program showed its window (window.png)"

# A value of the uninstall key (reg_file_value).
registry_value() {
    rm -f "$scratch/key.reg"
    windows_reg export "$key" "$(windows_path "$scratch/key.reg")" /y >/dev/null 2>&1 ||
        fail "could not read the uninstall key"
    reg_file_value "$scratch/key.reg" "$1"
}
# installed DIR ZIP VERSION [USER_FILE...]: DIR holds exactly ZIP's files, byte for byte,
# the uninstaller and the record, and the user's files given; the key and the shortcut
# name DIR and VERSION.
installed() {
    local dir=$1 zip version=$3 expected windows_dir
    zip=$(unzipped "$2")
    shift 3
    expected=$( (file_names "$zip"; echo uninstall.exe; echo "$record"; printf '%s\n' "$@") |
        sed '/^$/d' | LC_ALL=C sort)
    [[ $(file_names "$dir") == "$expected" ]] ||
        fail "the installed files differ from the ZIP's:"$'\n'"$(file_names "$dir")"
    (cd "$zip" && find . -type f -print0 | xargs -0 sha256sum) >"$scratch/zip.sums"
    (cd "$dir" && sha256sum --quiet -c "$scratch/zip.sums") >&2 ||
        fail "the installed files differ from the ZIP's bytes"
    windows_dir=$(windows_path "$dir")
    [[ $(registry_value DisplayVersion) == "$version" ]] ||
        fail "uninstall key: DisplayVersion '$(registry_value DisplayVersion)', not $version"
    [[ $(registry_value InstallLocation) == "$windows_dir" ]] ||
        fail "uninstall key: InstallLocation '$(registry_value InstallLocation)', not $windows_dir"
    [[ $(registry_value UninstallString) == "\"$windows_dir\\uninstall.exe\"" ]] ||
        fail "uninstall key: UninstallString '$(registry_value UninstallString)'"
    [[ -f $shortcut ]] || fail "no Start-menu shortcut '$(basename "$shortcut")'"
    echo "$version in $windows_dir: exactly the ZIP's files and the uninstaller, the key, the shortcut"
}
# state DIR: what a run that changes nothing leaves as it was.
state() {
    files_state "$1"
    registry_value DisplayVersion
}
# uninstalled DIR [USER_FILE...]: a silent uninstall, after which DIR holds the user's
# files alone, with the uninstaller's list of them, or is gone; no key, no shortcut.
uninstalled() {
    local dir=$1
    shift
    windows_run "$dir/uninstall.exe" /S </dev/null >/dev/null 2>&1 ||
        fail "the uninstaller exited with $?"
    # It runs on from a copy of itself, and removes its own image last; the next run waits
    # for that copy to end.
    for _ in $(seq 120); do [[ -e $dir/uninstall.exe ]] || break; sleep 0.5; done
    for _ in $(seq 120); do uninstaller_copy_running || break; sleep 0.5; done
    ! uninstaller_copy_running || fail "the uninstaller's copy of itself was still running after a minute"
    if (($#)); then
        [[ $(file_names "$dir") == "$(printf '%s\n' "$@" playstore-recovery.kept | LC_ALL=C sort)" ]] ||
            fail "the uninstall left more than the user's files:"$'\n'"$(file_names "$dir")"
    else
        [[ ! -e $dir ]] || fail "the uninstall left $(windows_path "$dir"):"$'\n'"$(file_names "$dir")"
    fi
    if windows_reg query "$key" >/dev/null 2>&1; then fail "the uninstall left the key"; fi
    [[ ! -e $shortcut ]] || fail "the uninstall left the Start-menu shortcut"
    if (($#)); then
        echo "uninstalled: the user's files kept, no key, no shortcut"
    else
        echo "uninstalled: the folder gone, no key, no shortcut"
    fi
}

korean_dir="$windows_user_dir/바탕 화면/플레이스토어 복구"
windows_cmd "$earlier_setup" "/S /D=$(windows_path "$korean_dir")" ||
    fail "installing the earlier release exited with $?"
installed "$korean_dir" "$(echo "$packages"/earlier/*.zip)" 0.9.0
echo "the user's own notes" >"$korean_dir/메모.txt"

# A program file held open by another program, without write sharing, as a viewer or a
# virus scan holds it: the upgrade waits, then gives up and changes nothing.
before=$(state "$korean_dir")
rm -f "$scratch/holding"
windows_run "$artifact/fake_adb.exe" --fake-adb-hold-file "$(windows_path "$korean_dir/Qt6Core.dll")" \
    120000 </dev/null >"$scratch/holding" 2>/dev/null &
holder=$!
for _ in $(seq 100); do grep -qs holding "$scratch/holding" && break; sleep 0.1; done
grep -qs holding "$scratch/holding" || fail "the stand-in tool never held Qt6Core.dll"
status=0
windows_cmd "$setup" "/S" || status=$?
windows_run taskkill /F /IM fake_adb.exe >/dev/null 2>&1 || true
wait "$holder" 2>/dev/null || true
((status == 2)) || fail "an upgrade with Qt6Core.dll held open exited with $status, not 2"
[[ $(state "$korean_dir") == "$before" ]] || fail "an upgrade with Qt6Core.dll held open changed the installation"
echo "with Qt6Core.dll held open, the upgrade changed nothing and exited with 2"

windows_cmd "$setup" "/S" || fail "the upgrade to $version exited with $?"
installed "$korean_dir" "$packages/playstore-recovery-$version-win64.zip" "$version" 메모.txt
[[ $(cat "$korean_dir/메모.txt") == "the user's own notes" ]] || fail "the upgrade changed the user's note"
uninstalled "$korean_dir" 메모.txt

if [[ -n $release ]]; then
    (cd "$release" && sha256sum --quiet -c SHA256SUMS) || fail "the release's files differ from its SHA256SUMS"
    release_setup=$(echo "$release"/playstore-recovery-*-win64-setup.exe)
    release_version=$(setup_version "$release_setup")
    release_dir="$windows_user_dir/바탕 화면/받은 릴리스"
    windows_cmd "$release_setup" "/S /D=$(windows_path "$release_dir")" ||
        fail "installing the release exited with $?"
    installed "$release_dir" "$release/playstore-recovery-$release_version-win64.zip" "$release_version"
    uninstalled "$release_dir"
fi
echo "the Windows job passed on $host"
