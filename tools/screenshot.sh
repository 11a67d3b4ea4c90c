#!/usr/bin/env bash
# Takes a screenshot of the built program under Xvfb (packages xvfb, xdotool, imagemagick).
# usage: tools/screenshot.sh OUT.png [XDOTOOL-ARGS...]   e.g. mousemove 145 111 click 1
#        tools/screenshot.sh --windows PERCENT OUT.png [XDOTOOL-ARGS...]
# The second form shows the Windows ZIP (bash tools/dev.sh windows), unzipped into a fresh
# Wine prefix whose display scale is PERCENT (100, or 200 for LogPixels 192); it also
# needs wine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
windows=
if [[ ${1:-} == --windows ]]; then
    windows=$2
    shift 2
fi
out=$(realpath "$1")
shift

if [[ -n $windows ]]; then
    . "$here/../tests/wine/wine_desktop.sh"
    scratch=$(mktemp -d)
    trap 'stop_wine_desktop; rm -rf "$scratch"' EXIT
    start_wine_desktop "$scratch" $((windows * 96 / 100))
    unzip_to_desktop "$(ls "$here"/../build-windows/playstore-recovery-*-win64.zip)"
    start_program
    if (($#)); then
        xdotool "$@"
        sleep 2
    fi
    import -window "$window" "$out"
    exit 0
fi

display=:${SCREENSHOT_DISPLAY:-77}
Xvfb "$display" -screen 0 520x330x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY=$display
sleep 1
"$here/../build/src/app/playstore_recovery" &
app=$!
sleep 2
if (($#)); then
    xdotool "$@"
    sleep 2
fi
import -window root "$out"
kill $app 2>/dev/null || true
