# Checks of what both packages hold, and what the shell checks share. Source this file;
# each check says what is wrong and exits non-zero.

# fail MESSAGE: says what is wrong and exits.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# A check that stops at a failed command with no message of its own (set -e) still says
# where: the file, the line, the command and the calls that led there. Said by the check's
# own shell only, and only where the failure stops it (set -e, not in a clean-up after
# set +e); a subshell's failure is said where the check meets it.
say_where_stopped() {
    local status=$1 line=$2 command=$3 where i
    [[ $BASHPID == "$$" && $- == *e* ]] || return 0
    where="${BASH_SOURCE[1]##*/} line $line"
    for ((i = 1; i < ${#FUNCNAME[@]} - 1; i++)); do
        where+=", in ${FUNCNAME[i]}, called from ${BASH_SOURCE[i + 1]##*/} line ${BASH_LINENO[i]}"
    done
    echo "FAIL: $where: \"$command\" exited with $status" >&2
}
set -E
trap 'say_where_stopped $? $LINENO "$BASH_COMMAND"' ERR

# file_names FOLDER: the files under it, by their paths relative to it, sorted.
file_names() { (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort); }
# files_state DIR: every file of DIR, by its contents.
files_state() { (cd "$1" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum); }
# reg_file_value FILE NAME: the value NAME of the key that reg export wrote to FILE (UTF-16,
# which a console would not be, losing the Korean): a string unquoted with its backslashes
# undoubled, a DWORD as dword:00000001.
reg_file_value() {
    iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r' |
        sed -n "s/^\"$2\"=//p" | sed 's/^"\(.*\)"$/\1/; s/\\\\/\\/g; s/\\"/"/g'
}

# platform_tools_standins DIR FAKE_ADB STANDIN_DLL [TEXT]: in DIR, what a release is given
# as the Platform-Tools (ADB_PLATFORM_TOOLS_DIR): the fake client as adb.exe and a small
# DLL as AdbWinApi.dll and AdbWinUsbApi.dll, each with TEXT appended (other bytes for
# another release), and stand-ins for the Platform-Tools' NOTICE.txt and source.properties.
platform_tools_standins() {
    local dir=$1
    mkdir -p "$dir"
    cp "$2" "$dir/adb.exe"
    cp "$3" "$dir/AdbWinApi.dll"
    cp "$3" "$dir/AdbWinUsbApi.dll"
    printf '%s' "${4:-}" | tee -a "$dir"/{adb.exe,AdbWinApi.dll,AdbWinUsbApi.dll} >/dev/null
    printf 'Stand-in for the Platform-Tools notices, for the tests.\n' >"$dir/NOTICE.txt"
    printf 'Pkg.UserSrc=false\nPkg.Revision=35.0.2\n' >"$dir/source.properties"
}

# The guide for users, $1: valid UTF-8 that starts with a byte-order mark, every line
# ended by CRLF, as Notepad reads it right on every Windows; in Korean, naming the four
# buttons as the window shows them.
check_user_guide() {
    local guide=$1 text
    [[ -f $guide ]] || fail "no $(basename "$guide")"
    [[ $(head -c 3 "$guide" | od -An -tx1 | tr -d ' \n') == efbbbf ]] ||
        fail "$(basename "$guide") does not start with a byte-order mark"
    iconv -f UTF-8 -t UTF-8 "$guide" >/dev/null 2>&1 ||
        fail "$(basename "$guide") is not valid UTF-8"
    [[ $(tr -cd '\n' <"$guide" | wc -c) -gt 0 &&
       $(tr -cd '\n' <"$guide" | wc -c) == $(grep -c $'\r$' "$guide") &&
       $(tr -cd '\r' <"$guide" | wc -c) == $(tr -cd '\n' <"$guide" | wc -c) ]] ||
        fail "not every line of $(basename "$guide") ends in CRLF"
    text=$(tr -d '\r' <"$guide")
    for button in "[adb 연결]" "[플레이스토어 복구]" "[개발자옵션 종료]" "[프로그램종료]"; do
        [[ $text == *"$button"* ]] ||
            fail "$(basename "$guide") does not name $button"
    done
    echo "$(basename "$guide"): UTF-8 with BOM, CRLF, names the four buttons"
}

# The SHA256SUMS in folder $1: it names the package $2 and checks out.
check_checksums() {
    grep -qx "[0-9a-f]\{64\}  $2" "$1/SHA256SUMS" ||
        fail "no SHA256SUMS for $2 beside it"
    (cd "$1" && sha256sum --quiet -c SHA256SUMS) ||
        fail "SHA256SUMS in $1 does not check"
    echo "SHA256SUMS beside $2"
}

# The resources of a Windows executable $1 (icoutils' wrestool), for the Windows packages.
# windows_manifest FILE: its application manifest on standard output; it must be XML.
windows_manifest() {
    local manifest
    manifest=$(wrestool --extract --raw --type=24 "$1")
    python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parseString(sys.stdin.buffer.read())' \
        <<<"$manifest" ||
        fail "the manifest of $(basename "$1") is not XML:"$'\n'"$manifest"
    printf '%s\n' "$manifest"
}
# windows_execution_level FILE: the whole requestedExecutionLevel element of its manifest,
# its attributes in order of name: `level="asInvoker" uiAccess="false"`, say. Windows
# starts a program that asks for uiAccess only from a protected folder (Wine ignores it).
windows_execution_level() {
    windows_manifest "$1" | python3 -c '
import sys, xml.dom.minidom
found = xml.dom.minidom.parseString(sys.stdin.buffer.read()).getElementsByTagNameNS(
    "*", "requestedExecutionLevel")
for element in found:
    print(" ".join(f"{name}=\"{value}\"" for name, value in sorted(element.attributes.items())))
'
}
# windows_version_value FILE NAME: the string NAME ("ProductVersion", say) of its version
# information.
windows_version_value() {
    wrestool --extract --raw --type=16 "$1" | iconv -f UTF-16LE -t UTF-8 -c | tr '\0' '\n' |
        grep -a . | grep -a -A1 -E "^.{0,3}$2\$" | sed -n 2p
}

# clone_checkout CHECKOUT DIR: a clone as users make one, with the checkout's changes to
# its files on top, so that what is tested is what is checked out. They are committed
# there as they would be for a release, by the same author at the time of the checkout's
# commit, so that two clones hold the same commit. Files git does not track are left out:
# a log growing beside the checkout is no part of what is built.
clone_checkout() {
    local checkout=$1 dir=$2 time
    git clone -q "$checkout" "$dir"
    (cd "$checkout" && git ls-files -z --cached |
        while IFS= read -r -d '' file; do
            if [[ ! -e $file ]]; then rm -f "$dir/$file"; continue; fi
            mkdir -p "$dir/$(dirname "$file")"
            cp -P "$file" "$dir/$file"
        done)
    time="@$(git -C "$checkout" log -1 --format=%ct) +0000"
    git -C "$dir" add -A
    git -C "$dir" diff --cached --quiet ||
        GIT_AUTHOR_NAME=tests GIT_AUTHOR_EMAIL=tests@invalid GIT_AUTHOR_DATE=$time \
            GIT_COMMITTER_NAME=tests GIT_COMMITTER_EMAIL=tests@invalid GIT_COMMITTER_DATE=$time \
            git -C "$dir" commit -q -m "The checkout's changes, under test"
}

# osslsigncode_version [DIR]: the version of the osslsigncode in DIR, or of the one on the
# PATH. other_osslsigncode: the folder of an osslsigncode of another version than the one
# on the PATH, unpacked by tools/dev.sh, or nothing.
osslsigncode_version() {
    "${1:+$1/}osslsigncode" --version 2>&1 | sed -n '1s/^osslsigncode \([0-9.]*\).*/\1/p'
}
other_osslsigncode() {
    local dir
    for dir in "${XDG_CACHE_HOME:-$HOME/.cache}"/playstore-recovery/osslsigncode-*/usr/bin; do
        [[ -x $dir/osslsigncode && $(osslsigncode_version "$dir") != "$(osslsigncode_version)" ]] &&
            { echo "$dir"; return; }
    done
    return 0
}
