#!/usr/bin/env python3
"""What a power cut leaves of the files a run wrote, from the run's system calls.

The model, that of NTFS: renames and deletions made before the cut stand (the file system
journals them), as do the bytes of a file that were written through to the disk
(FlushFileBuffers, under Wine an fsync); bytes written and not flushed read as zeros,
the file keeping its new length ("zeros"), or the file is cut back to what was flushed
("cut-back").

The run is traced twice, alike: once whole, its client's calls under strace -f -ttt -y
(CLIENT) and the Wine server's renames and deletions (SERVER), which Wine's server makes
for it; and once killed at the cut (strace -P PATH, inject when=K), which leaves the
names as they were at the cut. This tool gives the call for a cut and, for that cut, makes the
files of the killed run what the power cut would have left.

usage: power_cut.py touch CLIENT SERVER PREFIX PATH [AFTER]
           the cut at the first call on PATH after the first on AFTER (renamed:OLD:
           after the server renamed OLD): "NAME K", the K-th call NAME on PATH
       power_cut.py apply CLIENT SERVER PATH NAME K zeros|cut-back PREFIX ROOT...
           cuts the files under ROOT that the run wrote, as they were at that call
           (K 0: after the whole run)
"""
import os
import re
import sys

LINE = re.compile(r"^(\d+) +(\d+\.\d+) (.*)$")
CALL = re.compile(r"^(\w+)\((.*)$")
FD = re.compile(r"^(\d+)<(.*?)>(?=[,) ]|$)")
RESULT = re.compile(r"\) += (-?\d+)")


def unescape(text):
    """strace's escapes of a path's bytes, undone (paths are UTF-8 on the disk)."""
    raw = re.sub(rb"\\([0-7]{3})", lambda m: bytes([int(m.group(1), 8)]), text.encode("latin-1"))
    raw = raw.replace(b'\\"', b'"').replace(b"\\\\", b"\\")
    return raw.decode("utf-8", "replace")


def calls(path):
    """The calls of a log of strace -f -ttt, each as (time, name, text), unfinished calls
    joined with their ends."""
    pending = {}
    with open(path, encoding="latin-1") as log:
        for line in log:
            match = LINE.match(line.rstrip("\n"))
            if not match:
                continue
            tid, time, rest = match.group(1), float(match.group(2)), match.group(3)
            if rest.endswith("<unfinished ...>"):
                pending[tid] = (time, rest[: -len("<unfinished ...>")])
                continue
            if rest.startswith("<... "):
                if tid not in pending:
                    continue
                time, begun = pending.pop(tid)
                rest = begun + rest[rest.index("resumed>") + len("resumed>"):]
            call = CALL.match(rest)
            if call:
                yield time, call.group(1), unescape(rest)


def touches(text, path):
    """Whether a call names path, as strace -P matches it: by a descriptor of it, or by
    the path, also as Wine spells it (through its drive letter's link)."""
    spelled = path.replace("/drive_c/", "/dosdevices/c:/", 1)
    return f"<{path}>" in text or any(f'"{name}"' in text or f'"{name}/"' in text for name in (path, spelled))


def touch_times(client, path, name=None):
    """The times of the calls on path (of the call name only, where given)."""
    return [time for time, called, text in calls(client) if touches(text, path) and name in (None, called)]


def first_touch(client, server, path, after, prefix):
    """The call that cuts the run: the first on path after the first on after (if any;
    "renamed:OLD", after the server renamed OLD), as (name, K, time): it is the K-th call
    of that name on path. strace's inject counts so, a count for each system call (and
    each thread: all are the installer's main)."""
    if after and after.startswith("renamed:"):
        moved = [time for time, old, new in renames(server, prefix) if old == after[8:] and new]
        if not moved:
            sys.exit(f"power_cut.py: {after[8:]} was never renamed")
        after_time = moved[0]
    else:
        after_time = touch_times(client, after)[0] if after else 0.0
    counts = {}
    for time, name, text in calls(client):
        if touches(text, path):
            counts[name] = counts.get(name, 0) + 1
            if time > after_time:
                return name, counts[name], time
    sys.exit(f"power_cut.py: no call on {path}" + (f" after one on {after}" if after else ""))


def cut_time(client, path, name, k):
    times = touch_times(client, path, name)
    if len(times) < k:
        sys.exit(f"power_cut.py: no call {name} {k} on {path} in {client}")
    return times[k - 1]


def normal(path, prefix):
    return path.replace(f"{prefix}/dosdevices/c:/", f"{prefix}/drive_c/")


def renames(server, prefix):
    """The server's renames and deletions, as (time, old, new or None)."""
    pattern = re.compile(r'^(\d+\.\d+) (rename|renameat2?|unlink|unlinkat)\((.*)\) += 0$')
    with open(server, encoding="latin-1") as log:
        for line in log:
            match = pattern.match(line.rstrip("\n"))
            if not match:
                continue
            paths = [normal(unescape(p), prefix) for p in re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(3))]
            if match.group(2).startswith("rename") and len(paths) == 2:
                yield float(match.group(1)), paths[0], paths[1]
            elif match.group(2).startswith("unlink") and paths:
                yield float(match.group(1)), paths[0], None


class File:
    def __init__(self):
        self.dirty = []  # extents written since the last flush: (offset, length)
        self.flushed = 0  # the length that the last flush wrote through, or 0


def written(client, server, until, prefix, roots):
    """The files under roots that the run wrote before time until: {path then: File}."""
    events = [(time, "call", (name, text)) for time, name, text in calls(client) if time < until]
    events += [(time, "rename", (old, new)) for time, old, new in renames(server, prefix) if time < until]
    events.sort(key=lambda event: event[0])
    files, positions = {}, {}
    inside = lambda path: any(path == root or path.startswith(root + "/") for root in roots)
    for _, kind, detail in events:
        if kind == "rename":
            old, new = detail
            if old in files:
                moved = files.pop(old)
                if new is not None:
                    files[new] = moved
            elif new in files:
                files.pop(new)  # replaced by a file the run did not write
            continue
        name, text = detail
        arguments = text[text.index("(") + 1:]
        fd = FD.match(arguments)
        result = RESULT.search(text)
        if not fd or not result:
            continue
        key, path, value = (fd.group(1), fd.group(2)), normal(fd.group(2), prefix), int(result.group(1))
        if name == "close":
            positions.pop(key, None)
        elif name == "lseek" and value >= 0:
            positions[key] = value
        elif name in ("read", "readv") and value > 0:
            positions[key] = positions.get(key, 0) + value
        elif name in ("write", "writev", "pwrite64", "pwritev") and value > 0 and inside(path):
            if name.startswith("p"):
                offset = int(re.search(r", (\d+)\)", text).group(1))
            else:
                offset = positions.get(key, 0)
                positions[key] = offset + value
            files.setdefault(path, File()).dirty.append((offset, value))
        elif name == "ftruncate" and inside(path):
            files.setdefault(path, File()).dirty.append((0, 0))
        elif name in ("fsync", "fdatasync") and value == 0 and path in files:
            state = files[path]
            ends = [offset + length for offset, length in state.dirty]
            state.flushed = max([state.flushed] + ends)
            state.dirty = []
    return {path: state for path, state in files.items() if state.dirty}


def apply(client, server, path, name, k, variant, prefix, roots):
    until = cut_time(client, path, name, k) if k else float("inf")
    for name, state in sorted(written(client, server, until, prefix, roots).items()):
        if not os.path.isfile(name):
            continue
        size = os.path.getsize(name)
        with open(name, "r+b") as file:
            if variant == "cut-back":
                file.truncate(min(size, state.flushed))
            else:
                for offset, length in state.dirty:
                    file.seek(offset)
                    file.write(bytes(max(0, min(length, size - offset))))
        print(f"{variant}: {os.path.relpath(name, prefix)}")


def main(argv):
    if len(argv) in (5, 6) and argv[0] == "touch":
        name, k, _ = first_touch(argv[1], argv[2], argv[4], argv[5] if len(argv) > 5 else None, argv[3])
        print(name, k)
    elif len(argv) >= 8 and argv[0] == "apply":
        apply(argv[1], argv[2], argv[3], argv[4], int(argv[5]), argv[6], argv[7], argv[8:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
