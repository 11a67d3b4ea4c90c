#!/usr/bin/env bash
# Builds packages twice, as a user would with the README's commands, from two clones of
# the checkout at different paths (the second under a folder named in Korean with a
# space, cloned and built under umask 077 and started from another folder), one after the
# other, and checks that both give the same bytes and the same SHA256SUMS. On a difference
# it shows diffoscope's account of it.
# usage: check_reproducible.sh deb SOURCE_DIR
#        check_reproducible.sh release SOURCE_DIR FAKE_ADB STANDIN_DLL VERSION OBJDUMP ATTRIBUTIONS
# deb: the Debian package (bash tools/dev.sh deb).
# release: everything `bash tools/dev.sh release` puts in dist/, the ZIP with the ADB
# client's files included, with stand-ins for those files (the fake client as adb.exe, a
# small DLL under both names, a NOTICE.txt and a source.properties). The first release is
# signed, with time stamps that differ at every signing; the second clone checks it with
# tools/check_signed_release.sh, which builds it again with the first's signatures: every
# file must be the same but one package changed on purpose, which it must name. Then a
# work tree with a change is refused, and the -with-adb ZIP is checked as users get it.
set -euo pipefail
mode=$1
source_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/package_checks.sh"
scratch=$(mktemp -d)
timestamp_pid=
trap '[[ -n $timestamp_pid ]] && kill "$timestamp_pid"; rm -rf "$scratch"' EXIT

first=$scratch/first/playstore-recovery
second="$scratch/바탕 화면/플레이스토어 복구 두 번째"
# The first clone is built as the README says; the second under umask 077, started from
# another folder, with the paths it is given relative to that folder.
case $mode in
deb)
    build=(bash tools/dev.sh deb)
    build_elsewhere=(bash "$second/tools/dev.sh" deb)
    output=build-deb
    pattern='playstore-recovery_*.deb'
    ;;
release)
    fake_adb=$3 standin_dll=$4 version=$5 objdump=$6 attributions=$7
    platform_tools=$scratch/platform-tools
    platform_tools_standins "$platform_tools" "$fake_adb" "$standin_dll"
    # The first release is signed, by a throwaway publisher, with time stamps from an
    # authority of our own: like a real one's, every stamp is new, so every signing gives
    # new bytes. The second clone checks it with tools/check_signed_release.sh, which
    # builds the release again with its signatures.
    . "$here/test_signer.sh"
    make_test_signer "$scratch/signer"
    start_timestamp_authority "$scratch/signer"
    build=(env ADB_PLATFORM_TOOLS_DIR="$platform_tools" SIGN_PKCS12_FILE="$scratch/signer/publisher.p12"
           SIGN_PASSWORD_FILE="$scratch/signer/password" SIGN_TIMESTAMP_URL="$timestamp_url"
           bash tools/dev.sh release)
    # It does so with the other osslsigncode, where there is one: signatures kept by one
    # are attached by the other to the same bytes.
    other_osslsigncode=$(other_osslsigncode)
    build_elsewhere=(env ADB_PLATFORM_TOOLS_DIR=platform-tools
                     PATH="${other_osslsigncode:+$other_osslsigncode:}$PATH"
                     bash "$second/tools/check_signed_release.sh" release)
    output=dist
    pattern='*'
    ;;
*) fail "unknown mode $mode" ;;
esac

clone_checkout "$source_dir" "$first"
(cd "$first" && "${build[@]}") >"$scratch/build.log" 2>&1 ||
    { cat "$scratch/build.log"; fail "the build in $first failed"; }
sed -n '/SHA256SUMS:$/,$p' "$scratch/build.log"
if [[ $mode == release ]]; then
    # The release as it is published, outside the checkout, with one package changed and
    # SHA256SUMS to match, as a release tampered with would be: the check must name that
    # file, and that one alone.
    cp -r "$first/dist" "$scratch/release"
    tampered=playstore-recovery-$version-win64.zip
    printf 'tampered' >>"$scratch/release/$tampered"
    sed -i "s/^[0-9a-f]\{64\}  $tampered\$/$(sha256sum <"$scratch/release/$tampered" | cut -c1-64)  $tampered/" \
        "$scratch/release/SHA256SUMS"
fi
status=0
(umask 077 && clone_checkout "$source_dir" "$second" && cd "$scratch" && "${build_elsewhere[@]}") >"$scratch/second.log" 2>&1 ||
    status=$?
if [[ $mode == deb ]]; then
    ((status == 0)) || { cat "$scratch/second.log"; fail "the build in $second, under umask 077, failed"; }
    sed -n '/SHA256SUMS:$/,$p' "$scratch/second.log"
else
    ((status != 0)) ||
        { cat "$scratch/second.log"; fail "check_signed_release.sh passed a release with a package changed"; }
    checked=$(grep -vc '  signatures/' "$first/dist/SHA256SUMS")
    [[ $(grep -cx "DIFFERS: $tampered" "$scratch/second.log") == 1 &&
       $(grep -c '^DIFFERS' "$scratch/second.log") == 1 &&
       $(grep -c '^identical: ' "$scratch/second.log") == $((checked - 1)) ]] ||
        { cat "$scratch/second.log"; fail "check_signed_release.sh does not name the one file changed"; }
    grep -E '^(identical|DIFFERS)' "$scratch/second.log"
    echo "check_signed_release.sh, in the second clone, with osslsigncode" \
        "$(osslsigncode_version "$other_osslsigncode") where the first had $(osslsigncode_version):" \
        "every file identical but the one changed"
fi

if [[ $mode == release ]]; then
    # Each file signed once: the program, and each installer with its uninstaller.
    expected="signatures/playstore_recovery.exe.pem
signatures/playstore-recovery-$version-win64-setup.exe.pem
signatures/playstore-recovery-$version-win64-setup-uninstall.exe.pem
signatures/playstore-recovery-$version-win64-with-adb-setup.exe.pem
signatures/playstore-recovery-$version-win64-with-adb-setup-uninstall.exe.pem
SHA256SUMS
playstore-recovery-$version-win64-setup.exe
playstore-recovery-$version-win64-with-adb-setup.exe
playstore-recovery-$version-win64-with-adb.zip
playstore-recovery-$version-win64.zip
playstore-recovery_${version}_amd64.deb
$(cd "$first/$output" && ls qt6-base_*.dsc qt6-base_*.debian.tar.* qt6-base_*.orig.tar.*)"
    [[ $(file_names "$first/$output") == "$(LC_ALL=C sort <<<"$expected")" ]] ||
        fail "dist/ holds:"$'\n'"$(file_names "$first/$output")"
    [[ $(ls "$first/$output"/qt6-base_* | wc -l) == 3 ]] || fail "not the three files of the Qt source"
    [[ $(file_names "$first/$output" | grep -v '^signatures/') == "$(file_names "$second/$output")" ]] ||
        fail "the two dist/ folders hold other files"
    (cd "$first/$output" && sha256sum --quiet -c SHA256SUMS) || fail "dist/SHA256SUMS does not check"
    [[ $(grep -c . "$first/$output/SHA256SUMS") == $(($(file_names "$first/$output" | wc -l) - 1)) ]] ||
        fail "dist/SHA256SUMS does not name every other file in dist/"
    echo "dist/ holds what it should; its SHA256SUMS names all of it and checks"
fi
packages=()
while IFS= read -r name; do
    [[ $name == $pattern ]] && packages+=("$name")
done < <(file_names "$first/$output")
((${#packages[@]})) || fail "no $pattern in $first/$output"
for name in "${packages[@]}"; do
    [[ $name == SHA256SUMS || $name == signatures/* ]] && continue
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
    echo "both clones give the same $name: $(sha256sum "$first/$output/$name" | cut -c1-64)"
done
cmp -s <(grep -v '  signatures/' "$first/$output/SHA256SUMS") "$second/$output/SHA256SUMS" ||
    fail "the two SHA256SUMS differ"
[[ $mode == deb ]] && check_checksums "$first/$output" "${packages[0]}"

if [[ $mode == release ]]; then
    # A change not committed: refused, with the reason, and dist/ left as it was.
    echo "# a change" >>"$first/README.md"
    state() { (cd "$first/dist" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum); }
    before=$(state)
    if (cd "$first" && "${build[@]}") >"$scratch/dirty.log" 2>&1; then
        fail "a release was made from a work tree with changes"
    fi
    grep -q "not committed" "$scratch/dirty.log" && grep -q "README.md" "$scratch/dirty.log" ||
        { cat "$scratch/dirty.log"; fail "the refusal does not say why"; }
    [[ $(state) == "$before" ]] || fail "the refused release touched dist/"
    echo "a work tree with a change is refused: $(head -1 "$scratch/dirty.log")"

    bash "$here/../wine/check_zip.sh" "$first/build-windows-release-with-adb" "$version" \
        "$fake_adb" "$objdump" "$attributions" "$platform_tools"
fi
