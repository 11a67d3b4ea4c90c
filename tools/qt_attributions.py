#!/usr/bin/env python3
"""Which third-party components are compiled into each library of a Qt build.

usage: qt_attributions.py BUILD_DIR SOURCE_DIR OUT_DIR

Qt names every component it carries in a qt_attribution.json beside it. A component is
compiled into a library when a file it covers is among what the library is built from: the
sources of its objects and of the static libraries linked into it, and the inputs of
generated sources (resources). A component that no library has among its sources but that
comes in through files its sources include (ninja's dependency log: header-only code, data
tables, code included as a .cpp) is compiled into the libraries that include it. A header
of a component compiled elsewhere does not count: a library that includes zlib.h holds
none of zlib. Nothing here is a list of components kept by hand.

Writes OUT_DIR/attributions.json, {"binaries": {library file name: [component ids]},
"components": {id: what a notice says of it}}, and each component's licence file as
OUT_DIR/<id>.txt.
"""
import json
import os
import shutil
import subprocess
import sys

# Sources that were generated from a component's data outside the build (the tool that
# made them is in util/ and is not run by it).
GENERATED_FROM = {
    "src/gui/painting/webgradients.cpp": "util/gradientgen/webgradients.css",
}


def ninja(build_dir, *args):
    return subprocess.run(["ninja", "-C", build_dir, *args], check=True,
                          capture_output=True, text=True).stdout


# The rules that link a shared library, a plugin or a program: what they make is linked
# against, never into, another library.
LINK_RULES = ("_SHARED_LIBRARY_LINKER_", "_MODULE_LIBRARY_LINKER_", "_EXECUTABLE_LINKER_")


def dll_targets(build_dir):
    """Each library once, by its file: not again by its phony alias (Qt6Core.dll)."""
    names = []
    for line in ninja(build_dir, "-t", "targets", "all").splitlines():
        target, rule = line.rsplit(": ", 1)
        if target.endswith(".dll") and rule != "phony":
            names.append(target)
    return names


def inputs_of(build_dir, targets):
    """The rule of each target, and its explicit and implicit inputs: the objects, and the
    libraries linked (implicit, as CMake's Ninja generator writes them); order-only ones
    only order the build."""
    result = {}
    current = None
    section = None
    for line in ninja(build_dir, "-t", "query", *targets).splitlines():
        if not line.startswith(" "):
            current = line.rstrip(":")
            result[current] = ("", [])
            continue
        text = line.strip()
        if text.startswith("input:"):
            section = "input"
            result[current] = (text.removeprefix("input:").strip(), [])
        elif text == "outputs:":
            section = "outputs"
        elif section == "input" and not text.startswith("||"):
            result[current][1].append(text.removeprefix("| "))
    return result


def closure(build_dir, target):
    """Every file the target is made from, through the build's edges, the static libraries
    linked into it included; not through another library it links against (a DLL or its
    import library), whose components are that library's own."""
    seen = {target}
    frontier = [target]
    while frontier:
        found = inputs_of(build_dir, frontier)
        frontier = []
        for name, (rule, inputs) in found.items():
            if name != target and any(kind in rule for kind in LINK_RULES):
                continue
            for input_name in inputs:
                if input_name not in seen:
                    seen.add(input_name)
                    frontier.append(input_name)
    return seen


def header_deps(build_dir):
    deps = {}
    current = None
    for line in ninja(build_dir, "-t", "deps").splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            current = line.split(": #deps", 1)[0]
            deps[current] = []
        elif current is not None:
            deps[current].append(line.strip())
    return deps


def source_relative(build_dir, source_dir, path):
    full = os.path.normpath(os.path.join(build_dir, path))
    relative = os.path.relpath(full, source_dir)
    return None if relative.startswith("..") else relative


def attribution_entries(source_dir):
    for root, dirs, files in os.walk(source_dir):
        dirs.sort()
        if "qt_attribution.json" not in files:
            continue
        with open(os.path.join(root, "qt_attribution.json"), encoding="utf-8") as f:
            data = json.loads(f.read(), strict=False)  # some hold raw line breaks
        for entry in data if isinstance(data, list) else [data]:
            yield os.path.relpath(root, source_dir), entry


def covers(folder, entry, path):
    base = os.path.normpath(os.path.join(folder, entry.get("Path", "")))
    if "Files" in entry:
        names = entry["Files"].replace(",", " ").split()
        return path in {os.path.normpath(os.path.join(base, name)) for name in names}
    return path == base or path.startswith(base + "/")


def main():
    build_dir, source_dir, out_dir = (os.path.abspath(p) for p in sys.argv[1:4])
    deps = header_deps(build_dir)
    entries = [(entry["Id"], folder, entry) for folder, entry in attribution_entries(source_dir)]
    by_id = {i: (folder, entry) for i, folder, entry in entries}
    os.makedirs(out_dir, exist_ok=True)

    direct = {}
    included = {}
    for target in dll_targets(build_dir):
        sources, headers = set(), set()
        for name in closure(build_dir, target):
            sources.add(source_relative(build_dir, source_dir, name))
            headers.update(source_relative(build_dir, source_dir, p) for p in deps.get(name, []))
        for files in (sources, headers):
            files.discard(None)
            files |= {GENERATED_FROM[f] for f in files if f in GENERATED_FROM}
        library = os.path.basename(target)
        direct[library] = {i for i, f, e in entries if any(covers(f, e, p) for p in sources)}
        included[library] = {i for i, f, e in entries if any(covers(f, e, p) for p in headers)}

    compiled_somewhere = set().union(*direct.values())
    binaries = {library: sorted(direct[library] | (included[library] - compiled_somewhere))
                for library in direct}
    used = {i for ids in binaries.values() for i in ids}

    components = {}
    for component_id in sorted(used):
        folder, entry = by_id[component_id]
        component = {key: entry[key] for key in
                     ("Name", "QtUsage", "Version", "Homepage", "License", "LicenseId",
                      "Copyright") if key in entry}
        if "LicenseFile" in entry:
            shutil.copyfile(os.path.join(source_dir, folder, entry["LicenseFile"]),
                            os.path.join(out_dir, component_id + ".txt"))
            component["LicenseFile"] = component_id + ".txt"
        components[component_id] = component
    with open(os.path.join(out_dir, "attributions.json"), "w", encoding="utf-8") as f:
        json.dump({"binaries": binaries, "components": components}, f, indent=1,
                  ensure_ascii=False, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
