#!/usr/bin/env bash
# A shell check that stops at a failed command with no message of its own names the file,
# the line and the command (package_checks.sh), once; failures it handles say nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/package_checks.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cat >"$scratch/check.sh" <<CHECK
set -euo pipefail
. "$here/package_checks.sh"
run_setup() { bash -c "exit \$1"; }
install_earlier() { run_setup 2; }
if ! listed=\$(grep -x nothing /dev/null); then :; fi
install_earlier || true
(install_earlier) || true
install_earlier
echo "went on"
CHECK
status=0
bash "$scratch/check.sh" >"$scratch/out" 2>"$scratch/err" || status=$?
expected='FAIL: check.sh line 3, in run_setup, called from check.sh line 4, in install_earlier, called from check.sh line 8: "bash -c "exit $1"" exited with 2'
((status != 0)) || fail "the check went on after a failed command"
[[ ! -s $scratch/out ]] || fail "the check went on after a failed command: $(cat "$scratch/out")"
[[ $(cat "$scratch/err") == "$expected" ]] ||
    fail "a check stopped by a failed command said:"$'\n'"$(cat "$scratch/err")"$'\n'"not:"$'\n'"$expected"
echo "a check stopped by a failed command names its file, line and command, once"
