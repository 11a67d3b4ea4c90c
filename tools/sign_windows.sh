#!/usr/bin/env bash
# Gives a Windows executable its Authenticode signature, in place (osslsigncode). Run by the
# build for the program, the installer and its uninstaller when one of these is set:
#   SIGN_PKCS12_FILE    the certificate with its key (PKCS#12), to sign with;
#   SIGN_PASSWORD_FILE  a file holding that key's password: it is read from there, never
#                       given on a command line or written to a log;
#   SIGN_TIMESTAMP_URL  a time-stamp server, optional;
#   SIGN_SIGNATURES_TO  a folder where each signature made is kept, as NAME.pem, and taken
#                       again for the same file: each file is signed once, however many
#                       packages it goes into (a signature with a time stamp is new at
#                       every signing);
# or
#   SIGN_SIGNATURES_FROM  a folder of a release's signatures (NAME.pem), attached as they are,
#                         which gives the release's bytes from one's own build.
# Signatures are kept as PEM (PKCS#7), which osslsigncode 2.5 (Debian 12) and 2.9 (its
# backports) both attach to the same bytes; each one's own DER form the other refuses.
# The signing time is the packages' time (SOURCE_DATE_EPOCH), so that the same commit and
# the same certificate give the same bytes where there is no time stamp.
# usage: sign_windows.sh FILE NAME   (NAME: what the signature is kept as, e.g. the file's
#                                     name in the package)
set -euo pipefail
file=$1
name=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# attach SIGNATURE: FILE with that signature, into $work/signed, when the signature is of
# FILE's own bytes. osslsigncode also checks the certificate chain against this machine's
# authorities, and says so when they do not know it: what counts here is that the digest
# signed is the file's.
attach() {
    rm -f "$work/signed" # osslsigncode writes no file that is there already
    osslsigncode attach-signature -sigin "$1" -in "$file" -out "$work/signed" >/dev/null 2>&1 || true
    [[ -s $work/signed ]] || return 1
    local digests
    digests=($(osslsigncode verify -in "$work/signed" 2>&1 |
        sed -n 's/^\(Current\|Calculated\) message digest *: *\([0-9A-Fa-f]\+\).*/\2/p' | head -2))
    ((${#digests[@]} == 2)) && [[ ${digests[0]} == "${digests[1]}" ]]
}

if [[ -n ${SIGN_SIGNATURES_FROM:-} ]]; then
    [[ -f $SIGN_SIGNATURES_FROM/$name.pem ]] ||
        { echo "No signature $name.pem in $SIGN_SIGNATURES_FROM" >&2; exit 1; }
    attach "$SIGN_SIGNATURES_FROM/$name.pem" ||
        { echo "The signature $name.pem is not of this $(basename "$file")" >&2; exit 1; }
    echo "attached the signature $name.pem to $(basename "$file")"
elif [[ -n ${SIGN_SIGNATURES_TO:-} && -f $SIGN_SIGNATURES_TO/$name.pem ]] &&
    attach "$SIGN_SIGNATURES_TO/$name.pem"; then
    echo "attached $name.pem, made for the same $(basename "$file") earlier in this build"
else
    : "${SIGN_PKCS12_FILE:?names no certificate}" "${SIGN_PASSWORD_FILE:?names no password file}"
    options=(-pkcs12 "$SIGN_PKCS12_FILE" -readpass "$SIGN_PASSWORD_FILE" -h sha256
             -n "플레이 스토어 복구 프로그램")
    [[ -n ${SOURCE_DATE_EPOCH:-} ]] && options+=(-time "$SOURCE_DATE_EPOCH")
    [[ -n ${SIGN_TIMESTAMP_URL:-} ]] && options+=(-ts "$SIGN_TIMESTAMP_URL")
    rm -f "$work/signed"
    osslsigncode sign "${options[@]}" -in "$file" -out "$work/signed" >/dev/null
    if [[ -n ${SIGN_SIGNATURES_TO:-} ]]; then
        mkdir -p "$SIGN_SIGNATURES_TO"
        rm -f "$SIGN_SIGNATURES_TO/$name.pem"
        osslsigncode extract-signature -pem -in "$work/signed" -out "$SIGN_SIGNATURES_TO/$name.pem" >/dev/null
    fi
    echo "signed $(basename "$file") as $name"
fi
cat "$work/signed" >"$file"
