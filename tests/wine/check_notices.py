#!/usr/bin/env python3
"""Checks the licence files of an unzipped Windows program folder against what the Qt
build recorded as compiled into each of its libraries.

usage: check_notices.py FOLDER ATTRIBUTIONS_JSON        checks the folder
       check_notices.py --files ATTRIBUTIONS_JSON DLL... prints the licence files that the
                                                         Qt components of those DLLs bring

Every component compiled into a Qt library in the folder must be named in NOTICE.txt, with
its licence text in licenses/qt/ when it has one; every file in licenses/ must hold text
and be named in NOTICE.txt.
"""
import json
import re
import os
import sys


def components_of(attributions, names):
    return sorted({i for name in names for i in attributions["binaries"].get(name, [])})


def component_entries(notice):
    """The entries of the components compiled into Qt, each as (title, libraries, lines):
    a line "    TITLE (in LIBRARY, ...)", then its lines up to a blank one."""
    entries = []
    lines = notice.splitlines()
    for index, line in enumerate(lines):
        found = re.fullmatch(r"    (\S.*?) \(in ([^()]+)\)", line)
        if found:
            block = []
            for following in lines[index + 1:]:
                if not following.strip():
                    break
                block.append(following)
            entries.append((found[1], found[2].split(", "), block))
    return entries


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    if sys.argv[1] == "--files":
        with open(sys.argv[2], encoding="utf-8") as f:
            attributions = json.load(f)
        for i in components_of(attributions, sys.argv[3:]):
            if "LicenseFile" in attributions["components"][i]:
                print("licenses/qt/" + attributions["components"][i]["LicenseFile"])
        return
    folder, attributions_file = sys.argv[1:3]
    with open(attributions_file, encoding="utf-8") as f:
        attributions = json.load(f)
    with open(os.path.join(folder, "NOTICE.txt"), encoding="utf-8-sig") as f:
        notice = f.read()
    libraries = [name for _, _, files in os.walk(folder) for name in files
                 if name in attributions["binaries"]]
    if "Qt6Core.dll" not in libraries:
        fail("no Qt library in the folder")
    ids = components_of(attributions, libraries)
    entries = component_entries(notice)
    for i in ids:
        component = attributions["components"][i]
        within = [n for n in libraries if i in attributions["binaries"][n]]
        # Its own entry, titled with its name and version: a name may begin another's
        # ("MD4" and "MD4C").
        title = component["Name"] + (f" {component['Version']}" if "Version" in component else "")
        entry = next((lines for entry_title, in_libraries, lines in entries
                      if entry_title == title and set(within) <= set(in_libraries)), None)
        if entry is None:
            fail(f"NOTICE.txt has no entry of its own for {component['Name']}, compiled into "
                 + ", ".join(within))
        if "LicenseFile" in component:
            text = "licenses\\qt\\" + component["LicenseFile"]
            if not any(line.endswith(": " + text) for line in entry):
                fail(f"NOTICE.txt's entry for {component['Name']} does not point to {text}")
    if "freetype" in ids and "based in part on the work of the FreeType Team" not in notice:
        fail("NOTICE.txt lacks FreeType's credit line")
    for needed in ("GNU Lesser General Public License, version 3", "your own"):
        if needed not in notice:
            fail(f"NOTICE.txt does not say '{needed}' of Qt")
    for root, _, files in os.walk(os.path.join(folder, "licenses")):
        for name in files:
            path = os.path.join(root, name)
            relative = os.path.relpath(path, folder).replace("/", "\\")
            with open(path, "rb") as f:
                if not f.read().strip():
                    fail(f"{relative} is empty")
            if relative not in notice:
                fail(f"NOTICE.txt does not name {relative}")
    print(f"NOTICE.txt names the {len(ids)} components compiled into "
          f"{', '.join(sorted(libraries))}, and every licence text, none empty")


if __name__ == "__main__":
    main()
