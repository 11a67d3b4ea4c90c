#!/usr/bin/env bash
# Signing the Windows packages, with a throwaway certificate authority and certificate made
# here (openssl): the program in the ZIP and the installer verify against that authority,
# the uninstaller is signed too, and the signing is repeatable; without a certificate
# nothing is signed. tools/check_signed_release.sh finds the signed release identical to
# the unsigned build, and names the file of a release with one byte changed; a build given
# the release's signatures gives the release's bytes, installer included. The record of
# the ADB client's files names the signer of a signed one and whether its signature
# verifies against the authorities trusted, and warns of unsigned and unverified ones.
# usage: check_signing.sh BUILD_DIR VERSION FAKE_ADB STANDIN_DLL TOOLCHAIN_LICENSES
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
version=$2
fake_adb=$3
standin_dll=$4
toolchain_licenses=$5
check=$here/../../tools/check_signed_release.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
name=playstore-recovery-$version-win64

cd "$scratch"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 \
    -subj "/CN=Throwaway test CA" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout publisher.key -out publisher.csr \
    -subj "/CN=Throwaway test publisher" 2>/dev/null
printf 'extendedKeyUsage=codeSigning\nkeyUsage=digitalSignature\n' >extensions
openssl x509 -req -in publisher.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 \
    -extfile extensions -out publisher.pem 2>/dev/null
printf 'throwaway password\n' >password
openssl pkcs12 -export -inkey publisher.key -in publisher.pem -certfile ca.pem \
    -out publisher.p12 -passout file:password

package() { # package FOLDER [VARIABLE=VALUE...]
    local out=$1
    shift
    env "$@" cpack --config "$build/CPackConfig.cmake" -B "$scratch/$out" >"$scratch/$out.log" 2>&1 ||
        { cat "$scratch/$out.log"; fail "cpack failed for $out"; }
    ! grep -q "throwaway password" "$scratch/$out.log" || fail "the password is in cpack's output"
    mkdir "$scratch/$out/unzipped"
    unzip -q "$scratch/$out/$name.zip" -d "$scratch/$out/unzipped"
}
package plain
package signed SIGN_PKCS12_FILE="$scratch/publisher.p12" SIGN_PASSWORD_FILE="$scratch/password" \
    SIGN_SIGNATURES_TO="$scratch/signatures"
package again SIGN_PKCS12_FILE="$scratch/publisher.p12" SIGN_PASSWORD_FILE="$scratch/password"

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
    [[ -s signatures/$signature.p7 ]] || fail "no signature kept for $signature"
done
echo "signed: the program, the installer and the uninstaller; both verify against the test CA"
for file in "$name.zip" "$name-setup.exe"; do
    cmp -s "signed/$file" "again/$file" || fail "signing $file twice gives other bytes"
done
echo "signing twice gives the same bytes"
if osslsigncode extract-signature -in "plain/unzipped/$exe" -out plain/signature.p7 >/dev/null 2>&1 ||
    osslsigncode extract-signature -in "plain/$name-setup.exe" -out plain/signature.p7 >/dev/null 2>&1; then
    fail "without a certificate the packages are signed"
fi
echo "without a certificate nothing is signed"

bash "$check" "signed/$name.zip" "plain/$name.zip" >check.out || { cat check.out; fail "the signed ZIP is not identical to the unsigned build"; }
grep -qx "identical: $exe (with the release's signature)" check.out || { cat check.out; fail "the program was not checked with its signature"; }
bash "$check" "signed/unzipped/$exe" "plain/unzipped/$exe" >/dev/null ||
    fail "the signed program is not identical to the unsigned one"
echo "check_signed_release.sh: the signed ZIP and program are identical to the unsigned build"

# One byte changed in one file of the release.
python3 - "signed/$name.zip" changed.zip "$name/NOTICE.txt" <<'EOF'
import sys, zipfile
source, target, member = sys.argv[1:4]
with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as new:
    for info in old.infolist():
        data = old.read(info)
        if info.filename == member:
            data = data[:100] + bytes([data[100] ^ 1]) + data[101:]
        new.writestr(info, data)
EOF
if bash "$check" changed.zip "plain/$name.zip" >check.out; then fail "a changed release checked as identical"; fi
[[ $(grep -c '^DIFFERS' check.out) == 1 ]] && grep -qx "DIFFERS: $name/NOTICE.txt" check.out ||
    { cat check.out; fail "the check does not name the one file changed"; }
cp "signed/unzipped/$exe" changed.exe
printf '\001' | dd of=changed.exe bs=1 seek=4096 conv=notrunc 2>/dev/null
if bash "$check" changed.exe "plain/unzipped/$exe" >check.out; then fail "a changed program checked as identical"; fi
grep -qx "DIFFERS: changed.exe" check.out || { cat check.out; fail "the check does not name the program"; }
echo "check_signed_release.sh names the one file changed, in the ZIP and alone"

package adopted SIGN_SIGNATURES_FROM="$scratch/signatures"
for file in "$name.zip" "$name-setup.exe"; do
    cmp -s "signed/$file" "adopted/$file" || fail "a build with the release's signatures gives another $file"
done
echo "a build given the release's signatures gives the release's bytes, installer included"

# The ADB client's files as the build records them: adb.exe signed by the test publisher,
# whose authority the build is told to trust; AdbWinApi.dll signed by a self-made
# certificate that calls itself Google LLC; AdbWinUsbApi.dll not signed.
openssl req -x509 -newkey rsa:2048 -nodes -keyout google.key -out google.pem -days 30 \
    -subj "/CN=Google LLC" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
openssl pkcs12 -export -inkey google.key -in google.pem -out google.p12 -passout file:password
mkdir platform-tools
cp "$fake_adb" platform-tools/adb.exe
cp "$standin_dll" platform-tools/AdbWinApi.dll
cp "$standin_dll" platform-tools/AdbWinUsbApi.dll
printf 'Stand-in notices\n' >platform-tools/NOTICE.txt
printf 'Pkg.Revision=35.0.2\n' >platform-tools/source.properties
SIGN_PKCS12_FILE=$scratch/publisher.p12 SIGN_PASSWORD_FILE=$scratch/password \
    bash "$here/../../tools/sign_windows.sh" platform-tools/adb.exe adb.exe >/dev/null
SIGN_PKCS12_FILE=$scratch/google.p12 SIGN_PASSWORD_FILE=$scratch/password \
    bash "$here/../../tools/sign_windows.sh" platform-tools/AdbWinApi.dll AdbWinApi.dll >/dev/null
python3 "$here/../../packaging/windows/write_notices.py" --out notices \
    --license "$here/../../LICENSE" --toolchain-licenses "$toolchain_licenses" \
    --version "$version" --qt Qt6Core.dll --gcc-runtime libstdc++-6.dll \
    --winpthreads libwinpthread-1.dll --platform-tools platform-tools \
    --trusted-authorities "$scratch/ca.pem" >record.out 2>record.err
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
grep -q "WARNING: AdbWinApi.dll .* in the name of /CN=Google LLC, but the signature does not verify" record.err ||
    fail "no warning of the self-made 'Google LLC' signature:"$'\n'"$(cat record.err)"
grep -q "WARNING: AdbWinUsbApi.dll .* no Authenticode signature" record.err ||
    fail "no warning of the unsigned AdbWinUsbApi.dll"
! grep -q "WARNING: adb.exe" record.err || fail "a warning for the verified adb.exe"
cmp -s <(tr -d '\r' <notices/adb-files.txt | sed '1s/^\xef\xbb\xbf//') record.out ||
    fail "the build's output does not show the record"
echo "adb-files.txt: adb.exe's signature verified, a self-made 'Google LLC' not, an unsigned DLL; warnings for both"
