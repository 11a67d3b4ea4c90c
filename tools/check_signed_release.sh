#!/usr/bin/env bash
# Checks a signed release file against one's own build of the same commit, which is not
# signed: the release's signatures are attached to one's own files (osslsigncode), and the
# results must be the release's bytes. A ZIP is checked file by file. Says of each file
# whether it is identical, and exactly which differ.
# usage: check_signed_release.sh RELEASE_FILE OWN_FILE
#   RELEASE_FILE  playstore_recovery.exe, or a release's ZIP
#   OWN_FILE      the same from one's own build (bash tools/dev.sh release, unsigned)
# An installer holds signed files inside it: build it with the release's signatures
# instead (SIGN_SIGNATURES_FROM, tools/sign_windows.sh) and compare the two files whole.
set -euo pipefail
release=$1
own=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
differ=0

# compare RELEASE OWN NAME
compare() {
    if cmp -s "$1" "$2"; then
        echo "identical: $3"
        return
    fi
    if osslsigncode extract-signature -in "$1" -out "$scratch/signature.p7" >/dev/null 2>&1; then
        rm -f "$scratch/attached"
        # It says whether the certificate chain verifies here, which is not the question.
        osslsigncode attach-signature -sigin "$scratch/signature.p7" -in "$2" \
            -out "$scratch/attached" >/dev/null 2>&1 || true
        if [[ -f $scratch/attached ]] && cmp -s "$1" "$scratch/attached"; then
            echo "identical: $3 (with the release's signature)"
            rm -f "$scratch/signature.p7"
            return
        fi
        rm -f "$scratch/signature.p7"
    fi
    echo "DIFFERS: $3"
    differ=1
}

case $release in
*.zip)
    mkdir "$scratch/release" "$scratch/own"
    unzip -q "$release" -d "$scratch/release"
    unzip -q "$own" -d "$scratch/own"
    files() { (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort); }
    while IFS= read -r name; do
        if [[ -f $scratch/own/$name ]]; then
            compare "$scratch/release/$name" "$scratch/own/$name" "$name"
        else
            echo "DIFFERS: $name (not in $(basename "$own"))"
            differ=1
        fi
    done < <(files "$scratch/release")
    while IFS= read -r name; do
        [[ -f $scratch/release/$name ]] || { echo "DIFFERS: $name (not in $(basename "$release"))"; differ=1; }
    done < <(files "$scratch/own")
    ;;
*) compare "$release" "$own" "$(basename "$release")" ;;
esac
if ((differ)); then
    echo "$(basename "$release") is not what this build gives"
    exit 1
fi
echo "$(basename "$release"): identical to this build, signatures apart"
