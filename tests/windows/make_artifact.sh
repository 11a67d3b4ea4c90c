#!/usr/bin/env bash
# Makes the Windows job's artifact from a Windows build tree whose tests are built
# (tools/dev.sh test): all that tests/windows/windows_job.sh needs to run on a machine with
# no build tree, natively on Windows or under Wine.
#
#   windows-tests.txt   the Windows tests as ctest runs them under Wine, a line each: name,
#                       working folder, time limit, environment, program and arguments,
#                       separated by tabs, paths relative to the artifact
#   build/              the test programs, each in its folder of the build tree, with the
#                       fake client beside it
#   dlls/, plugins/     the DLLs they load (Qt's and the toolchain's) and Qt's plugins
#   fonts/              the fonts the tests' offscreen platform draws with
#   packages/           the ZIP and the installer; earlier/ the same as release 0.9.0
#   fake_adb.exe        the fake client, for the packages' checks
#   tests/              the job's scripts, at their places in the source tree
#   licenses/           the licences of the fonts and of Qt
#
# usage: make_artifact.sh BUILD_DIR OUT_DIR [OBJDUMP]
# OUT_DIR is made afresh. OBJDUMP: the toolchain's objdump, x86_64-w64-mingw32-objdump
# unless named.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -- "$1")
out=$(realpath -m -- "$2")
. "$source_dir/tests/packaging/package_checks.sh"
. "$source_dir/tests/support/test_fonts.sh"
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
objdump=${3:-x86_64-w64-mingw32-objdump}
qt_prefix=$(realpath "$(cache_value Qt6_DIR)/../../..")
[[ -x $(command -v "$objdump") && -d $qt_prefix/plugins ]] ||
    fail "$build is not a Windows build tree configured with Qt"
rm -rf "$out"
mkdir -p "$out"/{build,dlls,plugins,fonts,packages/earlier,licenses/fonts}

# The tests ctest runs through Wine, and where Wine was told to find their DLLs.
(cd "$build" && ctest --show-only=json-v1) >"$out/ctest.json"
python3 - "$build" "$out" <<'EOF'
import json, os, shutil, sys
build, out = sys.argv[1:]
tests = json.load(open(os.path.join(out, "ctest.json")))["tests"]
lines, dll_dirs = [], []
for test in tests:
    command = test.get("command") or []
    if len(command) < 6 or not command[1].endswith("/run_in_wine.sh") or command[2] != "run":
        continue
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    program, arguments = command[5], command[6:]
    inside = lambda path: "build/" + os.path.relpath(path, build)
    folder = os.path.dirname(program)
    os.makedirs(os.path.join(out, inside(folder)), exist_ok=True)
    # The program and the fake client beside it, not what earlier runs left there.
    for name in os.listdir(folder):
        if name.endswith(".exe"):
            shutil.copy2(os.path.join(folder, name), os.path.join(out, inside(folder), name))
    working = properties.get("WORKING_DIRECTORY", build)
    os.makedirs(os.path.join(out, inside(working)), exist_ok=True)
    environment = properties.get("ENVIRONMENT", [])
    lines.append("\t".join([test["name"], inside(working), str(int(properties.get("TIMEOUT", 1500))),
                            " ".join(environment), inside(program)] + arguments))
    dll_dirs += [d for d in command[4].split(":") if d not in dll_dirs]
if not lines:
    sys.exit("make_artifact.sh: ctest runs no Windows test through Wine in " + build)
open(os.path.join(out, "windows-tests.txt"), "w").write("\n".join(lines) + "\n")
open(os.path.join(out, "dll-folders.txt"), "w").write("\n".join(dll_dirs) + "\n")
EOF
rm "$out/ctest.json"
mapfile -t dll_dirs <"$out/dll-folders.txt"
rm "$out/dll-folders.txt"

# Qt's plugins, then every DLL that the programs and plugins load, found where Wine was
# told to look; what is found nowhere there is Windows' own.
cp -r "$qt_prefix/plugins/." "$out/plugins/"
queue=()
while IFS= read -r -d '' file; do queue+=("$file"); done < <(find "$out/build" "$out/plugins" \
    -type f \( -name '*.exe' -o -name '*.dll' \) -print0)
while ((${#queue[@]})); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    for dll in $("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
        [[ -e $out/dlls/$dll ]] && continue
        for dir in "${dll_dirs[@]}"; do
            found=$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit)
            if [[ -n $found ]]; then
                cp "$found" "$out/dlls/$dll"
                queue+=("$out/dlls/$dll")
                break
            fi
        done
    done
done

find "${test_font_dirs[@]}" -name '*.ttf' -exec cp {} "$out/fonts/" \;
for package in $(dpkg -S "${test_font_dirs[@]}" | sed 's/: .*//; s/, /\n/g' | sort -u); do
    cp "/usr/share/doc/$package/copyright" "$out/licenses/fonts/$package.txt"
done
cp -r "$qt_prefix/licenses" "$out/licenses/qt-and-toolchain"

cpack --config "$build/CPackConfig.cmake" -B "$out/cpack" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log"; fail "cpack failed"; }
cpack --config "$build/CPackConfig.cmake" -B "$out/cpack-earlier" -D CPACK_PACKAGE_VERSION=0.9.0 \
    >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack of the earlier release failed"; }
mv "$out"/cpack/playstore-recovery-*{.zip,-setup.exe} "$out/packages/"
mv "$out"/cpack-earlier/playstore-recovery-*{.zip,-setup.exe} "$out/packages/earlier/"
rm -rf "$out"/cpack{,-earlier} "$out/cpack.log"

cp "$build/fake_adb.exe" "$out/"
for script in tests/windows/windows_job.sh tests/windows/host.sh tests/windows/xwd_to_png.py \
    tests/packaging/package_checks.sh tests/support/fake_adb.sh; do
    mkdir -p "$out/$(dirname "$script")"
    cp "$source_dir/$script" "$out/$script"
done
echo "the Windows job's artifact: $out, $(du -sh "$out" | cut -f1)"
