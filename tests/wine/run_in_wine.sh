#!/usr/bin/env bash
# Runs the Windows build's programs under Wine, headless, in a prefix of the tests' own.
# usage: run_in_wine.sh create|end PREFIX DLL_DIRS
#        run_in_wine.sh run PREFIX DLL_DIRS PROGRAM [ARGUMENT...]
# DLL_DIRS: Linux folders, separated by ":", where Windows looks for the DLLs.
set -euo pipefail
action=$1
prefix=$2
dll_dirs=$3
shift 3

windows_path() { echo "Z:${1//\//\\}"; }

export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installer
IFS=: read -ra dirs <<<"$dll_dirs"
WINEPATH=
for dir in "${dirs[@]}"; do WINEPATH+="$(windows_path "$dir");"; done
export WINEPATH
# Wine needs a UTF-8 locale to load programs from folders named in Korean.
[[ $(locale charmap 2>/dev/null) == UTF-8 ]] || export LC_ALL=C.UTF-8

case $action in
create)
    [[ -d $prefix ]] && wineserver --kill 2>/dev/null || true
    rm -rf "$prefix"
    mkdir -p "$prefix"
    # Wine's own messages go to a log, which a failed step prints after its own line.
    log=$prefix/create.log
    trap 'status=$?; echo "FAIL: line $LINENO: $BASH_COMMAND (status $status); Wine said:" >&2
          cat "$log" >&2' ERR
    # One server with its system processes for all the tests, kept until `end`, and started
    # away from this script's output: every process a test starts would otherwise inherit
    # the test's output pipe when it brings them up, and ctest wait for them to end.
    wineserver --persistent </dev/null >>"$log" 2>&1
    wineboot --init </dev/null >>"$log" 2>&1
    # Qt's offscreen platform reads its fonts from one flat folder, named by a variable that
    # Qt reads in the ANSI code page, which has no Korean: the folder is C:\fonts, whatever
    # the build tree's own folders are called.
    fonts=$prefix/drive_c/fonts
    mkdir -p "$fonts"
    . "$(dirname "$0")/../support/test_fonts.sh"
    find "${test_font_dirs[@]}" -name '*.ttf' -exec ln -sf {} "$fonts/" \; 2>/dev/null
    ls "$fonts"/NanumGothic.ttf >/dev/null
    # Wine passes on no Unix variable whose name starts with QT_; these reach every program
    # of the prefix. Without a console Qt would log to the debugger, not standard error,
    # and Qt Test report there instead of on standard output.
    environment() { wine reg add 'HKCU\Environment' /v "$1" /d "$2" /f </dev/null >>"$log" 2>&1; }
    environment QT_FORCE_STDERR_LOGGING 1
    environment QT_QPA_PLATFORM offscreen
    environment QT_QPA_FONTDIR 'C:\fonts'
    [[ $(wine reg query 'HKCU\Environment' /v QT_QPA_PLATFORM </dev/null 2>>"$log") == *offscreen* ]]
    echo "Wine prefix ready in $prefix"
    ;;
run)
    # The program's output goes through a file: a process it leaves behind (as the real
    # client's server would be) then holds that file, not ctest's pipe, which ctest would
    # otherwise wait on until that process ends.
    output=$(mktemp)
    status=0
    wine "$@" </dev/null >"$output" 2>&1 || status=$?
    cat "$output"
    rm -f "$output"
    exit "$status"
    ;;
end)
    wineserver --kill 2>/dev/null || true
    ;;
esac
