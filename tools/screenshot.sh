#!/usr/bin/env bash
# Takes a screenshot of the built program under Xvfb (packages xvfb, xdotool, imagemagick).
# usage: tools/screenshot.sh OUT.png [XDOTOOL-ARGS...]   e.g. mousemove 145 111 click 1
#        tools/screenshot.sh --windows PERCENT OUT.png [XDOTOOL-ARGS...]
#        tools/screenshot.sh --installer OUT.png
# The second form shows the Windows ZIP (bash tools/dev.sh windows), unzipped into a fresh
# Wine prefix whose display scale is PERCENT (100, or 200 for LogPixels 192); the third
# the first page of the installer made beside it. Both also need wine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
windows=
installer=
if [[ ${1:-} == --windows ]]; then
    windows=$2
    shift 2
elif [[ ${1:-} == --installer ]]; then
    installer=yes
    shift
fi
out=$(realpath "$1")
shift

if [[ -n $installer ]]; then
    . "$here/../tests/wine/wine_desktop.sh"
    scratch=$(mktemp -d)
    trap 'stop_wine_desktop; rm -rf "$scratch"' EXIT
    start_wine_desktop "$scratch"
    wine "$(ls "$here"/../build-windows/playstore-recovery-*-win64-setup.exe)" \
        </dev/null >/dev/null 2>&1 &
    window=$(wait_for_window '^플레이 스토어 복구 프로그램 설치$' 60)
    sleep 3 # until it has painted
    import -window "$window" "$out"
    exit 0
fi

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
