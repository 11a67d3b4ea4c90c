#!/usr/bin/env python3
"""Writes the licence files of the Windows program folder into OUT_DIR: LICENSE.txt (the
program's own), NOTICE.txt (what is in the folder and under which licence, in plain words)
and licenses/ with every text NOTICE.txt names.

The Qt part comes from what tools/windows_qt.sh recorded of the Qt build: the third-party
components compiled into each library (licenses/qt/attributions.json under the Qt prefix)
and their licence files. Only the components of the libraries given are named.
"""
import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys

PROGRAM = "플레이 스토어 복구 프로그램 (Play Store restore)"


def windows_path(path):
    return os.path.normpath(path).replace("/", "\\")


ADB_FILES = ("adb.exe", "AdbWinApi.dll", "AdbWinUsbApi.dll")


# The authorities a signature must chain to: Debian's ca-certificates, as a browser trusts.
TRUSTED_AUTHORITIES = "/etc/ssl/certs/ca-certificates.crt"


def verify(path, authorities, options=()):
    """osslsigncode's report on the file's signature: (subject of the signer's certificate
    or None, whether the signature verifies and chains to one of the authorities)."""
    report = subprocess.run(["osslsigncode", "verify", *options, "-CAfile", authorities,
                             "-in", path], capture_output=True, text=True, errors="replace")
    text = report.stdout + report.stderr
    if "Signer's certificate:" not in text:
        return None, False
    subject = None
    for line in text.split("Signer's certificate:", 1)[1].splitlines():
        if line.strip().startswith("Subject:"):
            subject = line.split(":", 1)[1].strip()
            break
    verified = (report.returncode == 0 and os.path.isfile(authorities)
                and any(line.strip() == "Signature verification: ok" for line in text.splitlines()))
    return subject, verified


def fetches_revocation_lists():
    """Whether this osslsigncode fetches each certificate's revocation list while verifying,
    unless told not to (2.6 and later; Debian 12's 2.5 fetches nothing)."""
    report = subprocess.run(["osslsigncode", "--help"], capture_output=True, text=True,
                            errors="replace")
    return "-ignore-crl" in report.stdout + report.stderr


def signature(name, path, authorities):
    """Who signed the file (the subject of the signer's certificate, Authenticode), or None,
    and whether that signature verifies and chains to one of the authorities: any
    certificate can carry any name, so a name alone says nothing. Checked without the
    network, so that the record is the same offline, online and on another day; the check
    of the revocation lists, which needs it, goes to the build's log only."""
    if not fetches_revocation_lists():
        return verify(path, authorities)
    subject, verified = verify(path, authorities, ["-ignore-crl"])
    if verified:
        _, online = verify(path, authorities)
        print(f"NOTE: {name}: checked against its certificates' revocation lists online: "
              + ("not revoked" if online else "not confirmed (no network, no answer, or "
                 "revoked); the record does not depend on it"), file=sys.stderr)
    return subject, verified


def record_adb_files(folder, revision, out, authorities):
    """Where the ADB client's files came from: the Platform-Tools version, each file's
    SHA-256, who signed it and whether that signature verifies. Written beside them, and
    printed for the build's log, with a warning for each file not signed and verified."""
    lines = ["The ADB client's files in this folder, as the build was given them",
             f"Platform-Tools version: {revision or 'not given in source.properties'}", ""]
    for name in ADB_FILES:
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        by, verified = signature(name, path, authorities)
        lines += [name, f"    SHA-256: {digest}"]
        if not by:
            lines.append("    Not signed")
            print(f"WARNING: {name} from {folder} carries no Authenticode signature: "
                  "make sure it is Google's own", file=sys.stderr)
        elif verified:
            lines += [f"    Signed by: {by}", f"    Signature verified against {authorities}"]
        else:
            lines += [f"    Signed by: {by}",
                      f"    Signature NOT verified against {authorities}: the name may be false"]
            print(f"WARNING: {name} from {folder} is signed in the name of {by}, but the "
                  f"signature does not verify against {authorities}: it may not be Google's",
                  file=sys.stderr)
        lines.append("")
    text = "\n".join(lines).rstrip("\n") + "\n"
    print(text, end="")
    with open(out, "w", encoding="utf-8-sig", newline="\r\n") as f:
        f.write(text)


def read_sources(path):
    with open(path, encoding="utf-8") as f:
        return dict(line.split(" ", 1) for line in f.read().splitlines() if line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--license", required=True, help="the program's own licence")
    parser.add_argument("--toolchain-licenses", required=True, help="licenses/ of the Qt prefix")
    parser.add_argument("--version", required=True)
    parser.add_argument("--commit-file", help="holds the commit built from, or nothing")
    parser.add_argument("--qt", nargs="+", required=True, help="Qt libraries, as placed")
    parser.add_argument("--gcc-runtime", nargs="+", required=True)
    parser.add_argument("--winpthreads", required=True)
    parser.add_argument("--platform-tools", help="folder of the ADB client's files")
    parser.add_argument("--trusted-authorities", default=TRUSTED_AUTHORITIES,
                        help="certificates the ADB client's signatures must chain to")
    args = parser.parse_args()

    commit = ""
    if args.commit_file:
        with open(args.commit_file, encoding="utf-8") as f:
            commit = f.read().strip()
    given = args.toolchain_licenses
    with open(os.path.join(given, "qt", "attributions.json"), encoding="utf-8") as f:
        attributions = json.load(f)
    sources = read_sources(os.path.join(given, "sources.txt"))
    out = args.out
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(os.path.join(out, "licenses", "qt"))
    os.makedirs(os.path.join(out, "licenses", "mingw-w64"))

    def place(source, name):
        shutil.copyfile(source, os.path.join(out, name))
        return windows_path(name)

    lines = []
    say = lines.append

    def part(files, *paragraphs):
        say(", ".join(windows_path(f) for f in files))
        for paragraph in paragraphs:
            say("    " + paragraph)
        say("")

    say(f"{PROGRAM} {args.version}")
    say("Notices for the files in this folder")
    say("")
    say("This folder holds the program and the libraries it runs on, which others made.")
    say("Each part is listed below with the licence it comes under; the licence texts are")
    say("in LICENSE.txt and in the licenses folder.")
    say("")

    own = place(args.license, "LICENSE.txt")
    part(["playstore_recovery.exe", "사용법.txt", "LICENSE.txt", "NOTICE.txt"],
         "The program itself. Copyright 2026 Play Store restore developers.",
         f"Apache License 2.0: {own}.",
         "Its source is the project's git repository"
         + (f", commit {commit}" if commit else "") + ";",
         "built from it with `bash tools/dev.sh windows` on Debian 12, it gives these",
         "same files.")

    lgpl = place(os.path.join(given, "LGPL-3.0-only.txt"), "licenses/LGPL-3.0-only.txt")
    gpl = place(os.path.join(given, "GPL-3.0-only.txt"), "licenses/GPL-3.0-only.txt")
    qt_source = sources["qt6-base"]
    qt_version = qt_source.split("+")[0].split("-")[0]
    part(args.qt,
         f"The Qt toolkit {qt_version}. Copyright (C) The Qt Company Ltd. and other",
         "contributors. Used under the GNU Lesser General Public License, version 3",
         f"({lgpl}), which adds its permissions to the GNU General Public",
         f"License, version 3 ({gpl}).",
         "The program loads these libraries from this folder, so you may put your own",
         f"build of Qt {qt_version} (built with MinGW-w64, as these are) in their place.",
         f"Their source is Debian's qt6-base source package {qt_source}, built with",
         "tools/windows_qt.sh of the program's source and the options written there.",
         "A release gives that source package's files beside its packages, and",
         f"https://snapshot.debian.org/package/qt6-base/{qt_source}/ keeps them.",
         "Compiled into these libraries are the components below, each under its own",
         "licence.")

    components = attributions["components"]
    in_library = {}
    for library in args.qt:
        name = os.path.basename(library)
        if name not in attributions["binaries"]:
            raise SystemExit(f"no record of what {name} has compiled in")
        for component_id in attributions["binaries"][name]:
            in_library.setdefault(component_id, []).append(name)
    for component_id in sorted(in_library, key=lambda i: components[i]["Name"].lower()):
        component = components[component_id]
        title = component["Name"] + (f" {component['Version']}" if "Version" in component else "")
        say(f"    {title} (in {', '.join(in_library[component_id])})")
        for line in component.get("Copyright", "").splitlines():
            if line.strip():
                say("        " + line.strip())
        licence = component.get("License", component.get("LicenseId", ""))
        if "LicenseFile" in component:
            text = place(os.path.join(given, "qt", component["LicenseFile"]),
                         "licenses/qt/" + component["LicenseFile"])
            say(f"        {licence}: {text}")
        else:
            say(f"        {licence}")
        say("")
    if "freetype" in in_library:
        say("    This software is based in part on the work of the FreeType Team.")
        say("")

    exception = place(os.path.join(given, "mingw-w64", "GCC-exception-3.1.txt"),
                      "licenses/mingw-w64/GCC-exception-3.1.txt")
    gcc_source = sources["gcc-mingw-w64"]
    part(args.gcc_runtime,
         "The GCC runtime libraries. Copyright (C) Free Software Foundation, Inc.",
         f"GNU General Public License, version 3 or later ({gpl}),",
         f"with the GCC Runtime Library Exception, version 3.1 ({exception}).",
         f"Their source is Debian's gcc-mingw-w64 source package {gcc_source}:",
         f"https://snapshot.debian.org/package/gcc-mingw-w64/{gcc_source}/")
    mingw_source = sources["mingw-w64"]
    winpthreads = place(os.path.join(given, "mingw-w64", "winpthreads.txt"),
                        "licenses/mingw-w64/winpthreads.txt")
    part([args.winpthreads],
         "MinGW-w64's POSIX threads library, winpthreads. Copyright (c) 2011 mingw-w64",
         f"project, and Lockless Inc. MIT licence and BSD 3-clause licence: {winpthreads}.",
         f"From Debian's mingw-w64 source package {mingw_source}.")
    runtime = place(os.path.join(given, "mingw-w64", "MinGW-w64-runtime.txt"),
                    "licenses/mingw-w64/MinGW-w64-runtime.txt")
    part(["Every .exe and .dll file above"],
         "Each holds MinGW-w64's runtime start-up code, linked in, under the licences",
         f"of {runtime}.")

    if args.platform_tools:
        os.makedirs(os.path.join(out, "licenses", "platform-tools"))
        apache = place(args.license, "licenses/Apache-2.0.txt")
        notice = place(os.path.join(args.platform_tools, "NOTICE.txt"),
                       "licenses/platform-tools/NOTICE.txt")
        properties = place(os.path.join(args.platform_tools, "source.properties"),
                           "licenses/platform-tools/source.properties")
        with open(os.path.join(args.platform_tools, "source.properties"), encoding="utf-8") as f:
            revision = next((line.split("=", 1)[1].strip() for line in f
                             if line.startswith("Pkg.Revision")), "")
        record_adb_files(args.platform_tools, revision, os.path.join(out, "adb-files.txt"),
                         args.trusted_authorities)
        part(list(ADB_FILES),
             "The Android Debug Bridge client, from Google's Android SDK Platform-Tools"
             + (f" {revision}" if revision else "") + ", as they come.",
             f"Apache License 2.0 ({apache}); their notices: {notice};",
             f"the Platform-Tools version: {properties}; their SHA-256 and signer:",
             "adb-files.txt.")

    text = "\r\n".join(lines).rstrip("\r\n") + "\r\n"
    with open(os.path.join(out, "NOTICE.txt"), "w", encoding="utf-8-sig", newline="") as f:
        f.write(text)


if __name__ == "__main__":
    main()
