#!/usr/bin/env bash
# Renders the program's icon from its one source, packaging/icon/playstore-recovery.svg:
# playstore-recovery.ico (16 to 256 px) for the Windows executable and
# playstore-recovery.png (256 px) for the window. Both are committed, so that a build
# needs neither tool; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../packaging/icon"
for tool in rsvg-convert:librsvg2-bin icotool:icoutils; do
    command -v "${tool%%:*}" >/dev/null || { echo "needs ${tool%%:*} (${tool#*:})" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sizes=(16 20 24 32 40 48 64 128)
for size in "${sizes[@]}" 256; do
    rsvg-convert -w "$size" -h "$size" playstore-recovery.svg -o "$scratch/$size.png"
done
# The largest is stored as PNG inside the .ico, as Windows expects at 256 px.
(cd "$scratch" && icotool --create -o "$OLDPWD/playstore-recovery.ico" \
    "${sizes[@]/%/.png}" --raw=256.png)
cp "$scratch/256.png" playstore-recovery.png
icotool --list playstore-recovery.ico
