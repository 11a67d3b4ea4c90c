# A Windows desktop as users have one, for the unzipped program: a fresh Wine prefix with
# its own home folder, on a virtual X display. Source this file, then call
# start_wine_desktop SCRATCH [LOG_PIXELS]; stop_wine_desktop, which the caller's exit
# should run (begin_desktop_check arranges it), ends it.
# Needs wine, xvfb, xdotool and the Nanum fonts.

. "$(dirname "${BASH_SOURCE[0]}")/../support/fake_adb.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../packaging/package_checks.sh" # fail

wine_desktop_xvfb=

start_wine_desktop() {
    local scratch=$1 log_pixels=${2:-96}
    export HOME=$scratch/home WINEPREFIX=$scratch/prefix WINEARCH=win64 WINEDEBUG=-all
    # No Mono or Gecko installer; and no winemenubuilder, Wine's own, which it starts for
    # each shortcut saved and which works in the shortcut's working folder for a moment: an
    # uninstall just after a shortcut into its folder was made could not remove the folder.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    # Wine needs a UTF-8 locale to load programs from folders named in Korean.
    [[ $(locale charmap 2>/dev/null) == UTF-8 ]] || export LC_ALL=C.UTF-8
    mkdir -p "$HOME" "$WINEPREFIX"

    exec {display_fd}>"$scratch/display"
    Xvfb -displayfd "$display_fd" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    wine_desktop_xvfb=$!
    exec {display_fd}>&-
    for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$scratch/display")

    # The server and its system processes live until stop_wine_desktop, apart from the
    # caller's output.
    wineserver --persistent </dev/null >/dev/null 2>&1
    wineboot --init </dev/null >/dev/null 2>&1
    # Debian's Wine says it is Windows 7 unless told otherwise; users have Windows 10 or 11.
    winecfg -v win10 </dev/null >/dev/null 2>&1
    # Wine has no "맑은 고딕", the program's font, nor "굴림", the Korean face of the
    # installer's dialogs: NanumGothic stands in, also for Latin text, which would
    # otherwise fall back to a serif face.
    local face
    for face in "맑은 고딕" "Malgun Gothic" "굴림" "Gulim"; do
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d NanumGothic /f \
            </dev/null >/dev/null 2>&1
    done
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$log_pixels" /f \
        </dev/null >/dev/null 2>&1
}

# For a check script: sets scratch to a folder of its own and makes its exit end the
# program started (program_pid), the desktop and that folder, whatever has gone before.
begin_desktop_check() {
    scratch=$(mktemp -d)
    program_pid=
    trap end_desktop_check EXIT
}
end_desktop_check() {
    set +e
    [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
    stop_wine_desktop
    rm -rf "$scratch"
}

# Unzips the program folder of ZIP as users do, into a folder of their own on the desktop,
# named in Korean with a space, and sets program_folder to it.
unzip_to_desktop() {
    local zip=$1 unzipped
    program_folder="$WINEPREFIX/drive_c/users/$(id -un)/Desktop/플레이스토어 복구"
    unzipped=$(mktemp -d)
    unzip -q "$zip" -d "$unzipped"
    mkdir -p "$program_folder"
    cp -r "$unzipped"/*/. "$program_folder/"
    rm -rf "$unzipped"
}

# start_program [PATH]: starts the program in program_folder, or by the Windows PATH given,
# sets program_pid to its process and window to its window's X id once it is shown;
# returns non-zero when no window appears within a minute.
start_program() {
    local program=${1:-playstore_recovery.exe}
    (cd "$program_folder" && exec wine "$program" </dev/null >/dev/null 2>&1) &
    program_pid=$!
    window=$(wait_for_window '^플레이 스토어 복구 프로그램$' 60) || return 1
    sleep 2 # until it has painted
}

# Ends the program started by start_program as its user does: closes the "ADB 연결" box
# that press_adb_connect opened, then presses "프로그램종료".
end_program() {
    # Return closes the box, which has the keyboard focus once it is shown.
    for _ in $(seq 10); do
        window_shown '^ADB 연결$' || break
        xdotool key Return
        sleep 1
    done
    if window_shown '^ADB 연결$'; then fail "the 'ADB 연결' box did not close"; fi
    # Without a window manager the first click after a modal box only activates the window.
    for _ in 1 2 3; do
        kill -0 "$program_pid" 2>/dev/null || break
        # The window may be closing already: X then refuses the click (BadWindow).
        xdotool mousemove --window "$window" 375 183 click 1 2>/dev/null || true # "프로그램종료"
        sleep 2
    done
    timeout 20 tail --pid="$program_pid" -f /dev/null || fail "the program did not end"
    program_pid=
}

stop_wine_desktop() {
    wineserver --kill 2>/dev/null || true
    if [[ -n $wine_desktop_xvfb ]]; then
        kill "$wine_desktop_xvfb" 2>/dev/null || true
        wait "$wine_desktop_xvfb" 2>/dev/null || true
    fi
    wine_desktop_xvfb=
}
