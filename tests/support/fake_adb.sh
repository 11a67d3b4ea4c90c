# Shell helpers for the fake ADB client (fake_adb_main.cpp), for the tests that start the
# packaged program: source this file.

# "x" and the bytes in hex: how the client's script and record hold a text.
fake_adb_field() { printf 'x%s' "$(printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n')"; }

# Scripts the client in folder $1 to list one ready phone, $2 its serial.
fake_adb_lists_ready_phone() {
    printf 'command %s\nreply stdout=%s\n' "$(fake_adb_field devices)" \
        "$(fake_adb_field "List of devices attached"$'\n'"$2"$'\t'"device"$'\n')" \
        >"$1/adb_script.txt"
}

# Whether the client in folder $1 was called with the single argument $2.
fake_adb_was_called_with() {
    grep -qE "^[0-9]+ [0-9]+ $(fake_adb_field "$2")\$" "$1/adb_calls.txt" 2>/dev/null
}
