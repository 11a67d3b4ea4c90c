#!/usr/bin/env bash
# Start-up of the program's window against a bare Qt window that shows the same title
# (startup_probe.cpp), on a virtual X display: the Linux build on Qt's xcb platform, and
# the Windows build under Wine, run from a program folder laid out as in the ZIP. For each,
# the time from exec to the window's first paint (which follows its mapping) and the
# resident memory then (on Windows the working set), as medians of ROUNDS rounds that take
# the two windows in turn, and the program's ratios to the bare window. Figures only.
# usage: bench/startup_map.sh LINUX_BUILD [WINDOWS_BUILD] [ROUNDS]
# Needs xvfb, and for the Windows build wine and the Nanum fonts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux_build=$(realpath "$1")
windows_build=${2:+$(realpath "$2")}
rounds=${3:-9}
. "$here/../tests/wine/wine_desktop.sh"
scratch=$(mktemp -d)
trap 'stop_wine_desktop; rm -rf "$scratch"' EXIT

# The Wine desktop brings the X display, which the Linux build uses as well.
start_wine_desktop "$scratch"
if [[ -n $windows_build ]]; then
    windows_folder=$scratch/program-folder
    cmake --install "$windows_build" --prefix "$windows_folder" >/dev/null
    cp "$windows_build"/startup_*.exe "$windows_folder/"
fi

# One start: prints the milliseconds to the first paint and the resident kB.
start_once() {
    local started output
    started=$(date +%s%N)
    output=$("$@" 2>/dev/null | tr -d '\r')
    read -r painted resident <<<"$output"
    [[ -n ${resident:-} ]] || { echo "no first paint from $*" >&2; exit 1; }
    echo "$(((painted - started) / 1000)) $resident"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# PLATFORM FOLDER SUFFIX [LAUNCHER...]: the three probes in FOLDER, their names ending in
# SUFFIX, started in turn (through LAUNCHER) ROUNDS times over.
report() {
    local platform=$1 folder=$2 suffix=$3 subject round
    shift 3
    local launcher=("$@")
    local subjects=(program program_no_icon bare)
    for subject in "${subjects[@]}"; do : >"$scratch/$subject"; done
    for round in $(seq "$rounds"); do
        for subject in "${subjects[@]}"; do
            start_once "${launcher[@]}" "$folder/startup_$subject$suffix" >>"$scratch/$subject"
        done
    done
    for subject in "${subjects[@]}"; do
        echo "$subject $(cut -d' ' -f1 "$scratch/$subject" | median)" \
            "$(cut -d' ' -f2 "$scratch/$subject" | median)"
    done | awk -v platform="$platform" '
        { name[NR] = $1; us[NR] = $2; kb[NR] = $3 }
        END { for (i = 1; i <= NR; i++)
                  printf "%-8s %-16s %7.1f ms %6.1f MB   %.2f x time, %.2f x memory of bare\n",
                         platform, name[i], us[i] / 1000, kb[i] / 1024, us[i] / us[NR], kb[i] / kb[NR] }'
}

echo "start-up to first paint, medians of $rounds rounds:"
QT_QPA_PLATFORM=xcb report Linux "$linux_build/bench" ""
if [[ -n $windows_build ]]; then
    report Windows "$windows_folder" .exe wine
fi
