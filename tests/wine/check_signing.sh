#!/usr/bin/env bash
# Signing the Windows packages, with a throwaway certificate authority and certificate made
# here (openssl, test_signer.sh): the program in the ZIP and the installer verify against
# that authority, the uninstaller is signed too, and the signing is repeatable; without a
# certificate nothing is signed; a build given the release's signatures gives the release's
# bytes, installer included. With a time-stamp authority of our own, whose every stamp is
# new, each file is still signed once per build, and the signatures kept give the packages
# again. The record of the ADB client's files names the signer of a signed one and whether
# its signature verifies against the authorities trusted, and warns of unsigned and
# unverified ones.
# usage: check_signing.sh BUILD_DIR VERSION FAKE_ADB STANDIN_DLL TOOLCHAIN_LICENSES
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
version=$2
fake_adb=$3
standin_dll=$4
toolchain_licenses=$5
scratch=$(mktemp -d)
timestamp_pid=
trap '[[ -n $timestamp_pid ]] && kill "$timestamp_pid"; rm -rf "$scratch"' EXIT
. "$here/../packaging/package_checks.sh"
name=playstore-recovery-$version-win64

. "$here/../packaging/test_signer.sh"
make_test_signer "$scratch"
signer=(SIGN_PKCS12_FILE="$scratch/publisher.p12" SIGN_PASSWORD_FILE="$scratch/password")
cd "$scratch"

package() { # package FOLDER [VARIABLE=VALUE...]
    local out=$1
    shift
    env "$@" cpack --config "$build/CPackConfig.cmake" -B "$scratch/$out" >"$scratch/$out.log" 2>&1 ||
        { cat "$scratch/$out.log"; fail "cpack failed for $out"; }
    # Also makensis's own output, where the installer and the uninstaller are signed.
    ! grep -rq "throwaway password" "$scratch/$out.log" "$scratch/$out/_CPack_Packages" ||
        fail "the password is in cpack's or makensis's output"
    mkdir "$scratch/$out/unzipped"
    unzip -q "$scratch/$out/$name.zip" -d "$scratch/$out/unzipped"
}
package plain
package signed "${signer[@]}" SIGN_SIGNATURES_TO="$scratch/signatures"
package again "${signer[@]}"

verifies() {
    local report
    report=$(osslsigncode verify -CAfile "$scratch/ca.pem" -in "$1" 2>&1) || return 1
    grep -q '^Signature verification: ok$' <<<"$report" &&
        grep -q 'Subject: /CN=Throwaway test publisher' <<<"$report"
}
exe=$name/playstore_recovery.exe
verifies "signed/unzipped/$exe" || fail "the signed program does not verify against the test CA"
verifies "signed/$name-setup.exe" || fail "the signed installer does not verify against the test CA"
for signature in playstore_recovery.exe "$name-setup.exe" "$name-setup-uninstall.exe"; do
    [[ -s signatures/$signature.pem ]] || fail "no signature kept for $signature"
done
echo "signed: the program, the installer and the uninstaller; both verify against the test CA"
for file in "$name.zip" "$name-setup.exe"; do
    cmp -s "signed/$file" "again/$file" || fail "signing $file twice gives other bytes"
done
echo "signing twice gives the same bytes"
if osslsigncode extract-signature -in "plain/unzipped/$exe" -out plain/signature.pem >/dev/null 2>&1 ||
    osslsigncode extract-signature -in "plain/$name-setup.exe" -out plain/signature.pem >/dev/null 2>&1; then
    fail "without a certificate the packages are signed"
fi
echo "without a certificate nothing is signed"

package adopted SIGN_SIGNATURES_FROM="$scratch/signatures"
for file in "$name.zip" "$name-setup.exe"; do
    cmp -s "signed/$file" "adopted/$file" || fail "a build with the release's signatures gives another $file"
done
echo "a build given the release's signatures gives the release's bytes, installer included"

# With a time stamp every signing gives new bytes, as the test authority's do: each file
# must be signed once, so that the program in the ZIP and in the installer carry the one
# signature kept, and a build given the kept signatures gives both packages again.
start_timestamp_authority "$scratch"
package stamped "${signer[@]}" SIGN_TIMESTAMP_URL="$timestamp_url" \
    SIGN_SIGNATURES_TO="$scratch/stamped-signatures"
package stamped-again "${signer[@]}" SIGN_TIMESTAMP_URL="$timestamp_url" \
    SIGN_SIGNATURES_TO="$scratch/stamped-again-signatures"
cmp -s "stamped/$name.zip" "stamped-again/$name.zip" &&
    fail "time-stamped signatures made twice are the same: the test authority stamps nothing new"
osslsigncode extract-signature -pem -in "stamped/unzipped/$exe" -out stamped/program.pem >/dev/null
cmp -s stamped/program.pem stamped-signatures/playstore_recovery.exe.pem ||
    fail "the program in the ZIP carries another signature than the one kept: it was signed again"
package stamped-adopted SIGN_SIGNATURES_FROM="$scratch/stamped-signatures"
for file in "$name.zip" "$name-setup.exe"; do
    cmp -s "stamped/$file" "stamped-adopted/$file" ||
        fail "with time stamps, a build given the kept signatures gives another $file"
done
echo "with time stamps each file is signed once: the kept signatures give the ZIP and the installer again"
# cpack run directly, with no folder named for the signatures: still once each.
package direct "${signer[@]}" SIGN_TIMESTAMP_URL="$timestamp_url"
[[ $(grep -c '^signed playstore_recovery.exe as playstore_recovery.exe$' direct.log) == 1 &&
   $(grep -c '^attached playstore_recovery.exe.pem, made for the same' direct.log) == 1 ]] ||
    fail "cpack run directly signed the program other than once:"$'\n'"$(grep -E '^(signed|attached)' direct.log)"
rm -rf "$build/signatures"
echo "cpack run directly signs the program once, for both packages"

# A kept signature of other bytes is refused, and the file left as it was.
mkdir other-signatures
cp signatures/playstore_recovery.exe.pem other-signatures/
cp "$fake_adb" other.exe
if SIGN_SIGNATURES_FROM=$scratch/other-signatures bash "$here/../../tools/sign_windows.sh" \
    other.exe playstore_recovery.exe >other.log 2>&1; then
    fail "a signature of other bytes was attached"
fi
grep -q "is not of this other.exe" other.log || fail "the refusal does not say why: $(cat other.log)"
cmp -s "$fake_adb" other.exe || fail "a refused signature changed the file"
echo "a kept signature of other bytes is refused; the file is left as it was"

# A signature kept by one osslsigncode is attached by the other to the same bytes: Debian
# 12's own 2.5 and its backports' 2.9 (tools/dev.sh unpacks the one not installed).
installed_version=$(osslsigncode_version)
other_dir=$(other_osslsigncode)
if [[ -z $other_dir ]]; then
    offered=$(apt-cache madison osslsigncode |
        awk -v installed="$(dpkg-query -W -f='${Version}' osslsigncode)" \
            '$3 != installed && !found { print $3; found = 1 }')
    [[ -z $offered ]] ||
        fail "apt offers osslsigncode $offered beside the installed one, but tools/dev.sh unpacked none"
    echo "NOT CHECKED: no osslsigncode beside the installed $installed_version to attach with"
else
    other_version=$(osslsigncode_version "$other_dir")
    cp "$fake_adb" unsigned.exe
    for keeper in installed other; do
        keep_path=$PATH attach_path=$other_dir:$PATH
        [[ $keeper == other ]] && keep_path=$other_dir:$PATH attach_path=$PATH
        rm -rf kept && cp unsigned.exe kept.exe && cp unsigned.exe attached.exe
        env PATH="$keep_path" "${signer[@]}" SIGN_SIGNATURES_TO="$scratch/kept" \
            bash "$here/../../tools/sign_windows.sh" kept.exe program.exe >/dev/null
        env PATH="$attach_path" SIGN_SIGNATURES_FROM="$scratch/kept" \
            bash "$here/../../tools/sign_windows.sh" attached.exe program.exe >/dev/null ||
            fail "a signature kept by the $keeper osslsigncode was refused by the other"
        cmp -s kept.exe attached.exe ||
            fail "a signature kept by the $keeper osslsigncode, attached by the other, gives other bytes"
    done
    echo "signatures kept by osslsigncode $installed_version or $other_version, attached by the other: the same bytes"
fi

# The ADB client's files as the build records them: adb.exe signed by the test publisher,
# whose authority the build is told to trust; AdbWinApi.dll signed by a self-made
# certificate that calls itself Google LLC; AdbWinUsbApi.dll not signed.
openssl req -x509 -newkey rsa:2048 -nodes -keyout google.key -out google.pem -days 30 \
    -subj "/CN=Google LLC" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
openssl pkcs12 -export -inkey google.key -in google.pem -out google.p12 -passout file:password
platform_tools_standins platform-tools "$fake_adb" "$standin_dll"
env "${signer[@]}" bash "$here/../../tools/sign_windows.sh" platform-tools/adb.exe adb.exe >/dev/null
SIGN_PKCS12_FILE=$scratch/google.p12 SIGN_PASSWORD_FILE=$scratch/password \
    bash "$here/../../tools/sign_windows.sh" platform-tools/AdbWinApi.dll AdbWinApi.dll >/dev/null
# write_notices FOLDER AUTHORITIES [COMMAND...]: the notices in FOLDER, the ADB files'
# signatures checked against AUTHORITIES, made by write_notices.py run through COMMAND;
# what it printed in FOLDER.out and FOLDER.err.
write_notices() {
    local out=$1 authorities=$2
    shift 2
    "$@" python3 "$here/../../packaging/windows/write_notices.py" --out "$out" \
        --license "$here/../../LICENSE" --toolchain-licenses "$toolchain_licenses" \
        --version "$version" --qt Qt6Core.dll --gcc-runtime libstdc++-6.dll \
        --winpthreads libwinpthread-1.dll --platform-tools platform-tools \
        --trusted-authorities "$authorities" >"$out.out" 2>"$out.err"
}
write_notices notices "$scratch/ca.pem"
record=$(tr -d '\r' <notices/adb-files.txt)
entry() { grep -A4 -x "$1" <<<"$record" | sed -n '3,4p'; }
[[ $(entry adb.exe) == "    Signed by: /CN=Throwaway test publisher
    Signature verified against $scratch/ca.pem" ]] ||
    fail "adb-files.txt does not record adb.exe's verified signature:"$'\n'"$record"
[[ $(entry AdbWinApi.dll) == "    Signed by: /CN=Google LLC
    Signature NOT verified against $scratch/ca.pem: the name may be false" ]] ||
    fail "adb-files.txt takes a self-made 'Google LLC' for a verified signer:"$'\n'"$record"
[[ $(entry AdbWinUsbApi.dll | head -1) == "    Not signed" ]] ||
    fail "adb-files.txt calls an unsigned file signed:"$'\n'"$record"
grep -q "WARNING: AdbWinApi.dll .* in the name of /CN=Google LLC, but the signature does not verify" notices.err ||
    fail "no warning of the self-made 'Google LLC' signature:"$'\n'"$(cat notices.err)"
grep -q "WARNING: AdbWinUsbApi.dll .* no Authenticode signature" notices.err ||
    fail "no warning of the unsigned AdbWinUsbApi.dll"
! grep -q "WARNING: adb.exe" notices.err || fail "a warning for the verified adb.exe"
cmp -s <(tr -d '\r' <notices/adb-files.txt | sed '1s/^\xef\xbb\xbf//') notices.out ||
    fail "the build's output does not show the record"
echo "adb-files.txt: adb.exe's signature verified, a self-made 'Google LLC' not, an unsigned DLL; warnings for both"
# The same record whichever osslsigncode makes it: Debian 12's 2.5 has no -ignore-crl,
# its backports' 2.9 does.
if [[ -n $other_dir ]]; then
    write_notices notices-other "$scratch/ca.pem" env PATH="$other_dir:$PATH"
    cmp -s notices/adb-files.txt notices-other/adb-files.txt ||
        fail "adb-files.txt differs when osslsigncode $other_version makes it:"$'\n'"$(diff <(tr -d '\r' <notices/adb-files.txt) <(tr -d '\r' <notices-other/adb-files.txt))"
    echo "adb-files.txt is the same made with osslsigncode $installed_version and $other_version"
fi

# A certificate that names a revocation list at an address no one answers: the record is
# the same with the network and without it (a namespace of its own), says verified, and
# only the build's log says what could not be checked.
make_test_signer "$scratch/crl" http://127.0.0.1:9/playstore-recovery-test.crl
SIGN_PKCS12_FILE=$scratch/crl/publisher.p12 SIGN_PASSWORD_FILE=$scratch/crl/password \
    bash "$here/../../tools/sign_windows.sh" platform-tools/adb.exe adb.exe >/dev/null
offline=(unshare -n)
((EUID == 0)) || offline=(unshare -rn)
write_notices online "$scratch/crl/ca.pem"
write_notices offline "$scratch/crl/ca.pem" "${offline[@]}" || fail "write_notices.py failed without the network: $(cat offline.err)"
cmp -s online/adb-files.txt offline/adb-files.txt ||
    fail "adb-files.txt differs without the network:"$'\n'"$(diff <(tr -d '\r' <online/adb-files.txt) <(tr -d '\r' <offline/adb-files.txt))"
[[ $(grep -A4 -x adb.exe <(tr -d '\r' <offline/adb-files.txt) | sed -n 4p) == "    Signature verified against $scratch/crl/ca.pem" ]] ||
    fail "adb-files.txt does not record the signature as verified:"$'\n'"$(tr -d '\r' <offline/adb-files.txt)"
if [[ $(osslsigncode --help 2>&1) == *-ignore-crl* ]]; then
    grep -q "NOTE: adb.exe: .*revocation lists online: not confirmed" offline.err ||
        fail "the log does not say that the revocation list was not checked: $(cat offline.err)"
fi
echo "adb-files.txt is the same with and without the network; the log says what was not checked"
