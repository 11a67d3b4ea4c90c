#!/usr/bin/env bash
# Checks the forge workflow and its Windows job, as far as they can be checked here:
# - the workflow is valid (action-validator, pinned: tools/action_validator.sh), and every
#   script a step runs is there: in the source tree, or in the Windows job's artifact for
#   the steps that run from it;
# - the artifact that the Debian job makes (make_artifact.sh), unpacked into an empty folder
#   named in Korean with a space, runs the Windows job's script with no build tree, under
#   Wine in a fresh prefix, and passes, given a release to install as on a tag;
# - that run ran exactly the Windows tests that ctest runs here, each passing.
# usage: check_windows_job.sh SOURCE_DIR BUILD_DIR OBJDUMP
set -euo pipefail
source_dir=$1
build=$2
objdump=$3
. "$source_dir/tests/packaging/package_checks.sh"
workflow=$source_dir/.github/workflows/ci.yml
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
artifact_name=windows-job # where the Windows job downloads the artifact

validator=$(bash "$source_dir/tools/action_validator.sh") || fail "action-validator could not be installed"
"$validator" "$workflow" || fail "action-validator finds $(basename "$workflow") invalid"
echo "the workflow is valid (action-validator)"

bash "$source_dir/tests/windows/make_artifact.sh" "$build" "$scratch/made" "$objdump" >/dev/null
unpacked="$scratch/빈 폴더"
mkdir "$unpacked"
cp -r "$scratch/made" "$unpacked/$artifact_name"
rm -rf "$scratch/made"

# Every "bash SCRIPT" of a step: in the artifact when it runs from there, else in the tree.
scripts=$(sed -n 's/^ *run: .*\bbash \([^ ]*\).*/\1/p' "$workflow")
[[ -n $scripts ]] || fail "no step of the workflow runs a script"
while read -r script; do
    if [[ $script == "$artifact_name"/* ]]; then
        [[ -f $unpacked/$script ]] || fail "a step runs $script, which the artifact does not hold"
    else
        [[ -f $source_dir/$script ]] || fail "a step runs $script, which is not in the source tree"
    fi
done <<<"$scripts"
echo "every script the workflow's steps run is there: $(echo $scripts)"

# What ctest runs here as Windows programs: the tests that need its Wine prefix.
expected=$(cd "$build" && ctest --show-only=json-v1 | python3 -c 'import json, sys
for test in json.load(sys.stdin)["tests"]:
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    if "wine" in properties.get("FIXTURES_REQUIRED", []):
        print(test["name"])' | LC_ALL=C sort)
[[ -n $expected ]] || fail "ctest lists no Windows test in $build"

# A release's files as the tag's job downloads them: here the artifact's own packages.
release="$unpacked/release"
mkdir "$release"
cp "$unpacked/$artifact_name"/packages/*.{zip,exe} "$release/"
(cd "$release" && sha256sum -- * >SHA256SUMS)

(cd "$unpacked" && bash "$artifact_name/tests/windows/windows_job.sh" out release) ||
    fail "the Windows job's script failed under Wine, run from the unpacked artifact"
ran=$(sed -n 's/^passed //p' "$unpacked/out/results.txt" | LC_ALL=C sort)
[[ $ran == "$expected" ]] ||
    fail "the Windows job did not pass exactly the Windows tests ctest runs:"$'\n'"$(diff <(echo "$expected") <(echo "$ran"))"
echo "the Windows job, from the unpacked artifact under Wine, passed exactly ctest's $(wc -l <<<"$expected") Windows tests"
