# What differs between running the Windows job under Wine on Debian and natively on
# Windows (Git Bash, as the forge's Windows runners have it): the one place for it. Source
# this file, then call host_begin SCRATCH; host_end, which the caller's exit should run,
# ends what host_begin started.
#
# Under Wine, each run has a fresh prefix of its own in SCRATCH, on a virtual X display.
# Natively, the runner's own user profile, registry and desktop are used.

if [[ $(uname -s) == MINGW* || $(uname -s) == MSYS* ]]; then
    host=windows
    # Git Bash rewrites arguments that look like Unix paths, /S and /D= among them.
    export MSYS_NO_PATHCONV=1 MSYS2_ARG_CONV_EXCL='*'
else
    host=wine
fi

host_xvfb=
host_begin() {
    local scratch=$1
    if [[ $host == windows ]]; then
        local tool
        for tool in cygpath iconv sha256sum timeout powershell reg cmd taskkill; do
            command -v "$tool" >/dev/null || { echo "FAIL: no $tool here (Git Bash has it)" >&2; exit 1; }
        done
        windows_user_dir=$(cygpath -u "$USERPROFILE")
        windows_roaming_dir=$(cygpath -u "$APPDATA")
        downloads_dir=$scratch/downloads # the programs run through cmd, which takes no space
        [[ $downloads_dir != *" "* ]] || { echo "FAIL: $downloads_dir holds a space" >&2; exit 1; }
        mkdir -p "$downloads_dir"
        return
    fi
    export HOME=$scratch/home WINEPREFIX=$scratch/prefix WINEARCH=win64 WINEDEBUG=-all
    # No Mono or Gecko installer; and no winemenubuilder, Wine's own, which it starts for
    # each shortcut saved and which works in the shortcut's working folder for a moment: an
    # uninstall just after a shortcut into its folder was made could not remove the folder.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    # Wine needs a UTF-8 locale to load programs from folders named in Korean.
    [[ $(locale charmap 2>/dev/null) == UTF-8 ]] || export LC_ALL=C.UTF-8
    mkdir -p "$HOME" "$WINEPREFIX" "$scratch/screen"
    # The screen's memory is a file (X's window dump format), which screenshot reads.
    exec {display_fd}>"$scratch/display"
    Xvfb -displayfd "$display_fd" -screen 0 1280x800x24 -fbdir "$scratch/screen" -nolisten tcp \
        >/dev/null 2>&1 &
    host_xvfb=$!
    exec {display_fd}>&-
    for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$scratch/display")
    host_screen=$scratch/screen/Xvfb_screen0
    # The server lives until host_end, apart from the caller's output.
    wineserver --persistent </dev/null >/dev/null 2>&1
    wineboot --init </dev/null >/dev/null 2>&1
    # Debian's Wine says it is Windows 7 unless told otherwise; the installer refuses that.
    winecfg -v win10 </dev/null >/dev/null 2>&1
    # Wine has no "맑은 고딕", the program's font: NanumGothic stands in.
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "맑은 고딕" /d NanumGothic /f \
        </dev/null >/dev/null 2>&1
    windows_user_dir=$WINEPREFIX/drive_c/users/$(id -un)
    windows_roaming_dir=$windows_user_dir/AppData/Roaming
    downloads_dir=$WINEPREFIX/drive_c/downloads
    mkdir -p "$downloads_dir"
}

host_end() {
    [[ $host == wine ]] || return 0
    wineserver --kill 2>/dev/null || true
    if [[ -n $host_xvfb ]]; then
        kill "$host_xvfb" 2>/dev/null || true
        wait "$host_xvfb" 2>/dev/null || true
    fi
    host_xvfb=
}

# windows_path PATH: PATH as Windows programs spell it.
windows_path() {
    if [[ $host == windows ]]; then cygpath -w "$1"; else winepath -w "$1" 2>/dev/null; fi
}

# windows_run PROGRAM [ARGUMENT...]: a Windows program, for its exit status; run with the
# words of windows_runner before it where a function cannot be (under timeout, say).
windows_runner=()
[[ $host == wine ]] && windows_runner=(wine)
windows_run() { "${windows_runner[@]}" "$@"; }

# windows_cmd PROGRAM ARGUMENTS: PROGRAM with ARGUMENTS exactly as they are written, as a
# user types them in a command prompt, for its exit status. Quoted, an argument with a
# space would be ignored by NSIS (/D=); cmd takes the line as it is, and its program may
# hold no space, so PROGRAM is copied into downloads_dir first.
windows_cmd() {
    cp "$1" "$downloads_dir/"
    windows_run cmd /c "$(windows_path "$downloads_dir")\\$(basename "$1") $2" </dev/null >/dev/null 2>&1
}

# uninstaller_copy_running: whether a copy of the uninstaller still runs. Run as users run
# it, the uninstaller copies itself into the temporary files (~nsu….tmp) and runs from
# there, and that copy holds the one-run mutex until it ends, a moment after its folder
# is gone: a run started before then refuses as one while another is under way.
uninstaller_copy_running() {
    if [[ $host == windows ]]; then
        powershell -NoProfile -Command \
            "if (Get-Process | Where-Object { \$_.Path -like '*\\~nsu*' }) { exit 0 } else { exit 1 }"
    else
        local pid
        for pid in $(pgrep -f '~nsu'); do
            grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null && return 0
        done
        return 1
    fi
}

# windows_reg ARGUMENT...: Windows' reg command.
windows_reg() { windows_run reg "$@" </dev/null; }

# windows_environment NAME [VALUE]: sets (or, without VALUE, removes) a variable for the
# Windows programs started after. Wine passes on no Unix variable whose name starts with
# QT_, so there it goes into the user's environment in the registry.
windows_environment() {
    if [[ $host == windows ]]; then
        if (($# > 1)); then export "$1=$2"; else unset "$1"; fi
    elif (($# > 1)); then
        windows_reg add 'HKCU\Environment' /v "$1" /d "$2" /f >/dev/null 2>&1
    else
        windows_reg delete 'HKCU\Environment' /v "$1" /f >/dev/null 2>&1 || true
    fi
}

# dll_folder DIR: Windows looks for DLLs in DIR too.
dll_folder() {
    if [[ $host == windows ]]; then
        export PATH="$1:$PATH"
    else
        export WINEPATH="$(windows_path "$1")${WINEPATH:+;$WINEPATH}"
    fi
}

# font_folder DIR: the Windows path of a folder holding the fonts of DIR, for Qt's
# offscreen platform (QT_QPA_FONTDIR). Qt reads that variable in the ANSI code page, which
# has no Korean: under Wine the fonts are put into C:\fonts, whatever DIR is called.
font_folder() {
    if [[ $host == windows ]]; then
        windows_path "$1"
    else
        mkdir -p "$WINEPREFIX/drive_c/fonts"
        cp "$1"/*.ttf "$WINEPREFIX/drive_c/fonts/"
        echo 'C:\fonts'
    fi
}

# unzip_into ZIP DIR: the ZIP's contents in DIR, unpacked as Windows does (natively with
# Expand-Archive, which Explorer's "압축 풀기" shares its handling of names with).
unzip_into() {
    if [[ $host == windows ]]; then
        powershell -NoProfile -Command "Expand-Archive -LiteralPath '$(windows_path "$1")' -DestinationPath '$(windows_path "$2")'"
    else
        unzip -q "$1" -d "$2"
    fi
}

# window_title_shown TITLE: whether a window with that exact title is shown.
window_title_shown() {
    if [[ $host == windows ]]; then
        powershell -NoProfile -Command '[Console]::OutputEncoding = [Text.Encoding]::UTF8
            Get-Process | ForEach-Object { $_.MainWindowTitle }' | tr -d '\r' | grep -qxF "$1"
    else
        xdotool search --name "^$1\$" >/dev/null 2>&1
    fi
}

# screenshot OUT.png: the whole screen, as a PNG.
screenshot() {
    if [[ $host == windows ]]; then
        powershell -NoProfile -Command "Add-Type -AssemblyName System.Windows.Forms, System.Drawing
            \$bounds = [System.Windows.Forms.Screen]::PrimaryScreen.Bounds
            \$image = New-Object System.Drawing.Bitmap \$bounds.Width, \$bounds.Height
            [System.Drawing.Graphics]::FromImage(\$image).CopyFromScreen(\$bounds.Location, [System.Drawing.Point]::Empty, \$bounds.Size)
            \$image.Save('$(windows_path "$1")', [System.Drawing.Imaging.ImageFormat]::Png)"
    else
        python3 "$(dirname "${BASH_SOURCE[0]}")/xwd_to_png.py" "$host_screen" "$1"
    fi
}
