#!/usr/bin/env bash
# What a build names as its commit (packaging/source_state.cmake), in a repository made
# here: the commit checked out; that commit with "-dirty" once a file is changed, or a new
# one added; the next commit once it is made; nothing without git. The file is written only
# when what it names changes, so that nothing is made again for nothing.
# usage: check_source_state.sh SOURCE_STATE_CMAKE
set -euo pipefail
script=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$(dirname "$0")/package_checks.sh"
repository="$scratch/바탕 화면/source"
mkdir -p "$repository"
cd "$repository"
git init -q
commit() { git add -A && git -c user.name=tests -c user.email=tests@invalid commit -qm "$1"; }
echo one >file.txt
commit first
printf '/build/\n' >.gitignore
commit second
named() {
    cmake -DSOURCE_DIR="$repository" -DOUTPUT="$scratch/commit.txt" -P "$script"
    cat "$scratch/commit.txt"
}
[[ $(named) == "$(git rev-parse HEAD)" ]] || fail "a clean work tree names '$(named)'"
mkdir build && echo output >build/ignored.txt
[[ $(named) == "$(git rev-parse HEAD)" ]] || fail "an ignored build folder makes the tree dirty"
before=$(stat -c %Y.%y "$scratch/commit.txt")
sleep 1.1
named >/dev/null
[[ $(stat -c %Y.%y "$scratch/commit.txt") == "$before" ]] || fail "the same commit was written again"
echo two >file.txt
[[ $(named) == "$(git rev-parse HEAD)-dirty" ]] || fail "a changed file gives '$(named)'"
git checkout -q file.txt
echo new >new.txt
[[ $(named) == "$(git rev-parse HEAD)-dirty" ]] || fail "a new file gives '$(named)'"
commit third
[[ $(named) == "$(git rev-parse HEAD)" ]] || fail "after a new commit: '$(named)'"
rm -rf .git
[[ -z $(named) ]] || fail "without git: '$(named)'"
echo "the commit named: the one checked out, -dirty for a changed tree, the next once made, none without git"
