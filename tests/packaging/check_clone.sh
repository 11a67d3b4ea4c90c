#!/usr/bin/env bash
# What the reproducibility tests build from (clone_checkout, package_checks.sh): the
# checkout's commit with its changes to tracked files, whether changed or deleted, and
# nothing git does not track, so that a log growing beside the checkout leaves the commit
# of the clone as it was.
set -euo pipefail
. "$(dirname "$0")/package_checks.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
checkout="$scratch/바탕 화면/checkout"
mkdir -p "$checkout"
git -C "$checkout" init -q
printf 'one\n' >"$checkout/changed.txt"
printf 'two\n' >"$checkout/deleted.txt"
printf 'build.log\n' >"$checkout/.gitignore"
git -C "$checkout" add -A
GIT_AUTHOR_NAME=tests GIT_AUTHOR_EMAIL=tests@invalid GIT_COMMITTER_NAME=tests \
    GIT_COMMITTER_EMAIL=tests@invalid git -C "$checkout" commit -q -m start
printf 'one, changed\n' >"$checkout/changed.txt"
rm "$checkout/deleted.txt"
printf 'ignored\n' >"$checkout/build.log"
printf 'growing\n' >"$checkout/base.log"

clone_checkout "$checkout" "$scratch/first"
[[ $(cat "$scratch/first/changed.txt") == "one, changed" ]] || fail "the clone lacks the change"
[[ ! -e $scratch/first/deleted.txt ]] || fail "the clone holds a file deleted in the checkout"
[[ ! -e $scratch/first/base.log && ! -e $scratch/first/build.log ]] ||
    fail "the clone holds a file git does not track"
printf 'grown\n' >>"$checkout/base.log"
(cd "$scratch" && umask 077 && clone_checkout "$checkout" "$scratch/second")
[[ $(git -C "$scratch/first" rev-parse HEAD) == $(git -C "$scratch/second" rev-parse HEAD) ]] ||
    fail "two clones of one checkout hold other commits"
echo "a clone holds the checkout's changes, and nothing git does not track; two hold one commit"
