#!/usr/bin/env bash
# Builds a package twice, as a user would with the README's commands, from two clones of
# the checkout at different paths (the second under a folder named in Korean with a
# space), one after the other, and checks that both give the same bytes and the same
# SHA256SUMS. On a difference it shows diffoscope's account of it.
# usage: check_reproducible.sh deb SOURCE_DIR
#        check_reproducible.sh zip SOURCE_DIR FAKE_ADB STANDIN_DLL VERSION OBJDUMP
# zip: the Windows release with the ADB client's files, stand-ins for them here (the fake
# client as adb.exe, a small DLL under both names); the ZIP is then checked as users get it.
set -euo pipefail
mode=$1
source_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/package_checks.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A clone as users make one, with the checkout's uncommitted changes on top, so that what
# is tested is what is checked out.
clone() {
    git clone -q "$source_dir" "$1"
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            if [[ ! -e $file ]]; then rm -f "$1/$file"; continue; fi
            mkdir -p "$1/$(dirname "$file")"
            cp -P "$file" "$1/$file"
        done)
}

first=$scratch/first/playstore-recovery
second="$scratch/바탕 화면/플레이스토어 복구 두 번째"
case $mode in
deb)
    build=(bash tools/dev.sh deb)
    output=build-deb
    pattern='playstore-recovery_*.deb'
    ;;
zip)
    fake_adb=$3 standin_dll=$4 version=$5 objdump=$6
    platform_tools=$scratch/platform-tools
    mkdir -p "$platform_tools"
    cp "$fake_adb" "$platform_tools/adb.exe"
    cp "$standin_dll" "$platform_tools/AdbWinApi.dll"
    cp "$standin_dll" "$platform_tools/AdbWinUsbApi.dll"
    build=(env ADB_PLATFORM_TOOLS_DIR="$platform_tools" bash tools/dev.sh windows)
    output=build-windows
    pattern='playstore-recovery-*-win64-with-adb.zip'
    ;;
*) fail "unknown mode $mode" ;;
esac

for tree in "$first" "$second"; do
    clone "$tree"
    (cd "$tree" && "${build[@]}") >"$scratch/build.log" 2>&1 ||
        { cat "$scratch/build.log"; fail "the build in $tree failed"; }
    sed -n '/SHA256SUMS:$/,$p' "$scratch/build.log"
done
packages=("$first/$output"/$pattern)
[[ -f ${packages[0]} ]] || fail "no $pattern in $first/$output"
name=$(basename "${packages[0]}")
echo "built $name twice: $(sha256sum "${packages[0]}" | cut -c1-64)"

if ! cmp -s "$first/$output/$name" "$second/$output/$name"; then
    echo "the two builds of $name differ:"
    if command -v diffoscope >/dev/null; then
        diffoscope --text - --max-text-report-size 20000 "$first/$output/$name" \
            "$second/$output/$name" || true
    else
        echo "(diffoscope, from Debian's package of that name, would show where)"
    fi
    fail "$name is not the same from two clones"
fi
cmp -s "$first/$output/SHA256SUMS" "$second/$output/SHA256SUMS" ||
    fail "the two SHA256SUMS differ"
check_checksums "$first/$output" "$name"
echo "both clones give the same $name"

if [[ $mode == zip ]]; then
    bash "$here/../wine/check_zip.sh" "$first/$output" "$version" "$fake_adb" "$objdump" \
        "$platform_tools"
fi
