#!/usr/bin/env bash
# Checks a signed release against one's own build of the same commit. The release is built
# again (tools/dev.sh release) with the release's signatures attached where it would sign
# (SIGN_SIGNATURES_FROM, tools/sign_windows.sh): each file is signed once in a release, so
# this gives the release's bytes for every file, installers included, and they are compared
# with the release's SHA256SUMS. Says of each file whether it is identical, and which differ.
# usage: check_signed_release.sh RELEASE_DIR
#   RELEASE_DIR  the release's files, outside the checkout: SHA256SUMS, signatures/ and
#                whichever packages were downloaded (each must also match SHA256SUMS)
# Run it in a checkout of the release's commit; with ADB_PLATFORM_TOOLS_DIR set to the
# Platform-Tools the release was made with, the -with-adb packages are checked too. Paths
# are taken from where it is started.
set -euo pipefail
release=$1
dist=$(dirname "$0")/../dist
[[ -f $release/SHA256SUMS && -d $release/signatures ]] ||
    { echo "$release holds no SHA256SUMS and signatures/ of a signed release" >&2; exit 2; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# dev.sh takes the paths it is given from here, as this script does.
env -u SIGN_PKCS12_FILE -u SIGN_SIGNATURES_TO SIGN_SIGNATURES_FROM="$release/signatures" \
    bash "$(dirname "$0")/dev.sh" release >"$log" 2>&1 ||
    { cat "$log"; echo "The build failed" >&2; exit 2; }

differ=0 unchecked=0
while read -r sum name; do
    name=${name#\*}
    [[ $name == signatures/* ]] && continue # what was attached
    if [[ -f $release/$name && $(sha256sum <"$release/$name" | cut -c1-64) != "$sum" ]]; then
        echo "DIFFERS: $name (the file is not what SHA256SUMS says)"
        differ=1
    elif [[ ! -f $dist/$name ]]; then
        echo "not checked: $name (not built here$([[ $name == *-with-adb* ]] &&
            echo ": ADB_PLATFORM_TOOLS_DIR names no Platform-Tools"))"
        unchecked=1
    elif [[ $(sha256sum <"$dist/$name" | cut -c1-64) == "$sum" ]]; then
        echo "identical: $name"
    else
        echo "DIFFERS: $name"
        differ=1
    fi
done <"$release/SHA256SUMS"
if ((differ)); then
    echo "The release is not what its commit gives"
    exit 1
fi
echo "The release is what its commit gives$( ((unchecked)) && echo ", in every file checked")"
