# Shell helpers for the tests that start the packaged program on an X display: the fake
# ADB client (fake_adb_main.cpp) and the program's windows. Source this file.

# "x" and the bytes in hex: how the client's script and record hold a text.
fake_adb_field() { printf 'x%s' "$(printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n')"; }

# Scripts the client in folder $1 to list one ready phone, $2 its serial.
fake_adb_lists_ready_phone() {
    printf 'command %s\nreply stdout=%s\n' "$(fake_adb_field devices)" \
        "$(fake_adb_field "List of devices attached"$'\n'"$2"$'\t'"device"$'\n')" \
        >"$1/adb_script.txt"
}

# Has the Windows client in folder $1, scripted already, start and keep an ADB server as
# the real one does (fake_adb_main.cpp).
# With $2 "wedged", a server that never answers, not even kill-server.
fake_adb_models_server() { printf 'server%s\n' "${2:+ $2}" >>"$1/adb_script.txt"; }

# The process ids of the processes in this Wine prefix ($WINEPREFIX) whose command line
# matches the pattern $1.
wine_processes() {
    local pid
    for pid in $(pgrep -f "$1"); do
        grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
    done
    return 0
}

# The process ids of the fake client's servers in this Wine prefix.
fake_adb_servers() { wine_processes 'fork-server server --reply-fd'; }

# Whether the client in folder $1 was called with the single argument $2.
fake_adb_was_called_with() {
    grep -qE "^[0-9]+ [0-9]+ $(fake_adb_field "$2")\$" "$1/adb_calls.txt" 2>/dev/null
}

# X windows come and go while xdotool walks the window tree, and xdotool dies of an X error
# (BadWindow) when one it looks at has just closed: that says nothing about the windows
# sought, so these helpers look again.

# Waits up to $2 seconds for a window whose name matches $1 and prints its X id.
wait_for_window() {
    local deadline=$((SECONDS + $2)) ids
    while ((SECONDS <= deadline)); do
        if ids=$(xdotool search --name "$1" 2>/dev/null); then
            echo "${ids%%$'\n'*}"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Whether a window whose name matches $1 is shown.
window_shown() {
    local errors
    for _ in $(seq 20); do
        errors=$(xdotool search --name "$1" 2>&1 >/dev/null) && return 0
        [[ $errors == *"X Error"* ]] || return 1
    done
    echo "FAIL: xdotool keeps failing: $errors" >&2
    exit 1
}

# Presses "adb 연결" in the program's window, X id $1, with the client scripted in folder $2
# to list a ready phone: the "ADB 연결" box must appear and the client have been asked for
# the listing. Says what went wrong and returns non-zero otherwise. Needs xdotool.
press_adb_connect() {
    xdotool mousemove --window "$1" 145 111 click 1 # the "adb 연결" button
    if ! wait_for_window '^ADB 연결$' 30 >/dev/null; then
        echo "FAIL: no 'ADB 연결' box after pressing 'adb 연결'" >&2
        return 1
    fi
    if ! fake_adb_was_called_with "$2" devices; then
        echo "FAIL: the client beside the program was not asked for the listing" >&2
        return 1
    fi
}
