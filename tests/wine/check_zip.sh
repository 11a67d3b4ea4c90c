#!/usr/bin/env bash
# Makes the Windows ZIP and checks it as a user gets it: its exact file list, licence files
# included; that NOTICE.txt names every component compiled into its Qt libraries, as the
# Qt build recorded them, and every licence text, none empty; that every DLL the program
# and its plugins import is in the folder or is part of Windows; the executable's icon,
# version information and manifest. Then, under Wine on a virtual display, it unzips it
# into a desktop folder named in Korean, puts the fake ADB client there, starts
# the program, checks the window's icon, presses "adb 연결" and then "프로그램종료".
# usage: check_zip.sh BUILD_DIR VERSION FAKE_ADB OBJDUMP ATTRIBUTIONS [ADB_PLATFORM_TOOLS_DIR]
# ATTRIBUTIONS: what the Qt build recorded (licenses/qt/attributions.json in its prefix).
set -euo pipefail
here=$(dirname "$0")
. "$here/wine_desktop.sh"
. "$here/../packaging/package_checks.sh"
build=$1
version=$2
fake_adb=$3
objdump=$4
attributions=$5
platform_tools=${6:-} # the ADB client's files the build was given, if any
with_client=${platform_tools:+yes}
begin_desktop_check

cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/out" >/dev/null
top=playstore-recovery-$version-win64${with_client:+-with-adb}
zip=$scratch/out/$top.zip
[[ -f $zip ]] || fail "cpack made no $(basename "$zip")"
echo "built $(basename "$zip"), $(stat -c %s "$zip") bytes"
check_checksums "$scratch/out" "$(basename "$zip")"

# The licence texts that the Qt libraries' components bring, from what the Qt build says
# is compiled into them.
qt_licences=$(python3 "$here/check_notices.py" --files "$attributions" Qt6Core.dll Qt6Gui.dll \
    Qt6Widgets.dll qwindows.dll qwindowsvistastyle.dll | sed "s|^|$top/|")
[[ -n $qt_licences ]] || fail "no licence texts for the Qt libraries' components"
expected=$(LC_ALL=C sort <<EOF
${with_client:+$top/AdbWinApi.dll
$top/AdbWinUsbApi.dll
}$top/Qt6Core.dll
$top/Qt6Gui.dll
$top/Qt6Widgets.dll
${with_client:+$top/adb-files.txt
$top/adb.exe
}$top/LICENSE.txt
$top/NOTICE.txt
$top/libgcc_s_seh-1.dll
$top/libstdc++-6.dll
$top/libwinpthread-1.dll
$top/licenses/
${with_client:+$top/licenses/Apache-2.0.txt
}$top/licenses/GPL-3.0-only.txt
$top/licenses/LGPL-3.0-only.txt
$top/licenses/mingw-w64/
$top/licenses/mingw-w64/GCC-exception-3.1.txt
$top/licenses/mingw-w64/MinGW-w64-runtime.txt
$top/licenses/mingw-w64/winpthreads.txt
${with_client:+$top/licenses/platform-tools/
$top/licenses/platform-tools/NOTICE.txt
$top/licenses/platform-tools/source.properties
}$top/licenses/qt/
$qt_licences
$top/platforms/
$top/platforms/qwindows.dll
$top/playstore_recovery.exe
$top/styles/
$top/styles/qwindowsvistastyle.dll
$top/사용법.txt
EOF
)
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort)
[[ $listing == "$expected" ]] || fail "unexpected ZIP contents:"$'\n'"$listing"
echo "ZIP contents as expected"

# Unzipped as users do, onto the desktop of a fresh Windows, where it is checked and run.
start_wine_desktop "$scratch"
unzip_to_desktop "$zip"
program_files=$program_folder
for file in "$program_files"/{Qt6,lib}*.dll "$program_files"/*/*.dll; do
    [[ $("$objdump" -h "$file") != *" .debug_"* ]] || fail "$(basename "$file") is not stripped"
done
echo "every DLL stripped"
if [[ -n $with_client ]]; then
    for file in adb.exe AdbWinApi.dll AdbWinUsbApi.dll; do
        cmp -s "$platform_tools/$file" "$program_files/$file" ||
            fail "$file is not the one the build was given, byte for byte"
    done
    for file in NOTICE.txt source.properties; do
        cmp -s "$platform_tools/$file" "$program_files/licenses/platform-tools/$file" ||
            fail "licenses/platform-tools/$file is not the Platform-Tools' own"
    done
    record=$(tr -d '\r' <"$program_files/adb-files.txt")
    for file in adb.exe AdbWinApi.dll AdbWinUsbApi.dll; do
        grep -qx "    SHA-256: $(sha256sum "$platform_tools/$file" | cut -c1-64)" <<<"$record" ||
            fail "adb-files.txt does not give $file's SHA-256"
    done
    grep -q "^Platform-Tools version: $(sed -n 's/^Pkg.Revision=//p' "$platform_tools/source.properties")\$" \
        <<<"$record" || fail "adb-files.txt does not give the Platform-Tools version"
    echo "the ADB client's three files are there as they were given, with their notices and record"
fi
check_user_guide "$program_files/사용법.txt"
python3 "$here/check_notices.py" "$program_files" "$attributions"
# The check itself, on a NOTICE.txt that lost the entry of a component whose name begins
# another's: MD4, beside MD4C.
lost_notice=$scratch/lost-notice
grep -q '^    MD4 (in ' "$program_files/NOTICE.txt" && grep -q '^    MD4C ' "$program_files/NOTICE.txt" ||
    fail "NOTICE.txt no longer has the MD4 and MD4C entries this check needs"
cp -r "$program_files" "$lost_notice"
sed -i '/^    MD4 (in /,/^\r$/d' "$lost_notice/NOTICE.txt"
if python3 "$here/check_notices.py" "$lost_notice" "$attributions" 2>/dev/null; then
    fail "check_notices.py passes a NOTICE.txt without MD4's entry"
fi
echo "check_notices.py fails a NOTICE.txt without MD4's entry (MD4C's still there)"

system32=$WINEPREFIX/drive_c/windows/system32
for file in "$program_files"/*.exe "$program_files"/*.dll "$program_files"/*/*.dll; do
    for dll in $("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
        [[ ${dll,,} == api-ms-win-* ]] && continue # API sets, resolved by the Windows loader
        [[ -n $(find "$program_files" "$system32" -maxdepth 1 -iname "$dll" -print -quit) ]] ||
            fail "${file#"$program_files/"} imports $dll, which is neither beside it nor in Windows"
    done
done
echo "every imported DLL is in the folder or in Windows"

exe=$program_files/playstore_recovery.exe
[[ -n $(wrestool --list --type=14 "$exe") ]] || fail "the program has no icon"
value() { windows_version_value "$exe" "$1"; }
[[ $(value ProductName) == "플레이 스토어 복구 프로그램" ]] ||
    fail "product name in the version information: '$(value ProductName)'"
[[ $(value ProductVersion) == "$version" && $(value FileVersion) == "$version" ]] ||
    fail "version information does not give $version"
[[ -n $(value FileDescription) ]] || fail "the version information has no file description"
echo "icon and version information ($(value ProductName) $version) in the executable"
manifest=$(windows_manifest "$exe")
[[ $(windows_execution_level "$exe") == 'level="asInvoker" uiAccess="false"' ]] ||
    fail "the executable asks to run as: $(windows_execution_level "$exe")"
for needed in 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' '>PerMonitorV2<' \
    '<longPathAware[^>]*>true<' "version=\"$version.0\""; do
    grep -q "$needed" <<<"$manifest" || fail "the executable's manifest lacks $needed:"$'\n'"$manifest"
done
echo "the executable's manifest: asInvoker, Windows 10 and 11, per-monitor DPI v2, long paths"

# The program runs the client the ZIP holds, or else the fake one put beside it here.
[[ -n $with_client ]] || cp "$fake_adb" "$program_folder/adb.exe"
fake_adb_lists_ready_phone "$program_folder" WINE0001
start_program || fail "the program's window never appeared"
# The window's icon as Wine hands it to X: 32 x 32 pixels, ARGB, after width and height.
icon=($(xprop -id "$window" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -d ' ' | tr ',' ' '))
pixel() { printf '%08x' "${icon[2 + $2 * 32 + $1]:-0}"; }
[[ ${icon[0]:-} == 32 && $(pixel 16 6) == ffe0f2fe && $(pixel 0 0) == 00000000 ]] ||
    fail "the window does not show the program's icon"
echo "the window shows the program's icon"
press_adb_connect "$window" "$program_folder" || exit 1
echo "the unzipped program ran the adb.exe beside it and reported a ready phone"

end_program
echo "the program ended at '프로그램종료'"
