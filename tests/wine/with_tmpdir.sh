#!/usr/bin/env bash
# with_tmpdir.sh COMMAND...: COMMAND run with TMPDIR a new folder of its own, named in
# Korean with a space as a user's may be, in /tmp where every user may go; removed after.
set -uo pipefail
TMPDIR=$(mktemp -d "/tmp/임시 폴더.XXXXXX") || exit 1
export TMPDIR
chmod 755 "$TMPDIR"
"$@"
status=$?
rm -rf "$TMPDIR"
exit $status
