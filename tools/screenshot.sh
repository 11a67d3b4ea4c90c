#!/usr/bin/env bash
# Takes a screenshot of the built program under Xvfb (packages xvfb, xdotool, imagemagick).
# usage: tools/screenshot.sh OUT.png [XDOTOOL-ARGS...]   e.g. mousemove 145 111 click 1
set -euo pipefail
out=$1
shift
display=:${SCREENSHOT_DISPLAY:-77}
Xvfb "$display" -screen 0 520x330x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY=$display
sleep 1
"$(dirname "$0")/../build/src/app/playstore_recovery" &
app=$!
sleep 2
if (($#)); then
    xdotool "$@"
    sleep 2
fi
import -window root "$out"
kill $app 2>/dev/null || true
