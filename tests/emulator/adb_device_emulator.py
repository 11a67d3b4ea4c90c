#!/usr/bin/env python3
"""An emulated Android phone that the real ADB client can connect to over loopback.

It listens on 127.0.0.1, speaks the device side of the ADB transport protocol and runs
shell commands with shell protocol v2, so that the client's exit status is the command's.
Commands are answered from a script of replies, as a phone would answer them, and every
command line received is appended to a log file, one line each. A line may hold several
commands separated by ';', and "echo" with $?, the status of the command before.

A phone of Android 6 or older ("protocol none") names no features when it connects, so
the client uses the plain shell service: both streams arrive as one, with no exit status,
and the client exits 0 whatever the command did. Its shell has no "cmd".

Control: one command per line on standard input, each answered with "ok" on standard
output once it has taken effect:
    unplug              drop every connection and refuse new ones
    plug                accept connections again
    auth never|accept   demand an authorisation that never comes, or accept at once
    protocol v2|none    for connections from now on: with or without the shell protocol
    reply JSON          {"command": ..., "stdout": ..., "stderr": ..., "exit": N,
                         "drop": true}   ("drop": vanish while the command runs)
The first line written is "port N". End of standard input ends the emulator.

usage: adb_device_emulator.py LOG_FILE
"""

import json
import os
import socket
import struct
import sys
import threading

A_CNXN = 0x4E584E43
A_AUTH = 0x48545541
A_OPEN = 0x4E45504F
A_OKAY = 0x59414B4F
A_CLSE = 0x45534C43
A_WRTE = 0x45545257
AUTH_TOKEN, AUTH_SIGNATURE, AUTH_RSAPUBLICKEY = 1, 2, 3
VERSION = 0x01000001
MAX_DATA = 256 * 1024
BANNER = (b"device::ro.product.name=emulated;ro.product.model=Emulated_Phone;"
          b"ro.product.device=emulated;")
FEATURES = b"features=shell_v2,cmd"

SHELL_STDOUT, SHELL_STDERR, SHELL_EXIT = 1, 2, 3

PHONE_REPLIES = {
    "pm enable com.android.vending":
        {"stdout": "Package com.android.vending new state: enabled\n", "exit": 0},
    "cmd package install-existing com.android.vending":
        {"stdout": "Package com.android.vending installed for user: 0\n", "exit": 0},
    "settings put global development_settings_enabled 0": {"exit": 0},
    "settings put global adb_enabled 0": {"exit": 0},
}


def message(command, arg0, arg1, data=b""):
    header = struct.pack("<6I", command, arg0, arg1, len(data), sum(data) & 0xFFFFFFFF,
                         command ^ 0xFFFFFFFF)
    return header + data


def shell_packet(kind, data):
    return struct.pack("<BI", kind, len(data)) + data


def receive_exactly(connection, size):
    data = b""
    while len(data) < size:
        chunk = connection.recv(size - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


class Phone:
    def __init__(self, log_path):
        self.log_path = log_path
        self.lock = threading.Lock()
        self.replies = dict(PHONE_REPLIES)
        self.authorise = True
        self.shell_protocol = True
        self.connections = set()
        self.listener = None
        self.port = 0

    def listen(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", self.port))
        listener.listen(8)
        self.port = listener.getsockname()[1]
        self.listener = listener
        threading.Thread(target=self.accept, args=(listener,), daemon=True).start()

    def accept(self, listener):
        while True:
            try:
                connection, _ = listener.accept()
            except OSError:
                return
            with self.lock:
                if self.listener is not listener:
                    connection.close()
                    return
                self.connections.add(connection)
            threading.Thread(target=self.serve, args=(connection,), daemon=True).start()

    def unplug(self):
        with self.lock:
            listener, self.listener = self.listener, None
            connections, self.connections = self.connections, set()
        if listener:
            listener.close()
        for connection in connections:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            connection.close()

    def record(self, command):
        with self.lock, open(self.log_path, "a", encoding="utf-8") as log:
            log.write(command + "\n")

    def run(self, line, shell_protocol):
        """The phone's shell: each command of the line in turn. Returns the output, the
        error output, both as one stream in the order written, and the last status, or a
        status of None when the phone vanished."""
        out, err, both, status = b"", b"", b"", 0
        for command in line.split(";"):
            words = command.split()
            if not words:
                continue
            if words[0] == "echo":
                echoed = (" ".join(words[1:]).replace("$?", str(status)) + "\n").encode()
                out += echoed
                both += echoed
                status = 0
                continue
            with self.lock:
                reply = self.replies.get(" ".join(words))
            if reply is None:
                missing = "inaccessible or not found" if shell_protocol else "not found"
                reply = {"stderr": "/system/bin/sh: %s: %s\n" % (words[0], missing), "exit": 127}
            if reply.get("drop"):
                return out, err, both, None
            out += reply.get("stdout", "").encode()
            err += reply.get("stderr", "").encode()
            both += (reply.get("stdout", "") + reply.get("stderr", "")).encode()
            status = reply.get("exit", 0)
        return out, err, both, status

    def serve(self, connection):
        try:
            self.converse(connection)
        except (ConnectionError, OSError):
            pass
        finally:
            with self.lock:
                self.connections.discard(connection)
            connection.close()

    def converse(self, connection):
        next_id = 1
        awaiting_ack = {}  # our stream id -> the host's, for a reply sent and not yet acked
        while True:
            header = receive_exactly(connection, 24)
            command, arg0, arg1, length, _, _ = struct.unpack("<6I", header)
            data = receive_exactly(connection, length)
            if command == A_CNXN:
                if self.authorise:
                    banner = BANNER + (FEATURES if self.shell_protocol else b"")
                    connection.sendall(message(A_CNXN, VERSION, MAX_DATA, banner))
                else:
                    connection.sendall(message(A_AUTH, AUTH_TOKEN, 0, os.urandom(20)))
            elif command == A_AUTH:
                if arg0 == AUTH_SIGNATURE:  # no key is ever known: ask again
                    connection.sendall(message(A_AUTH, AUTH_TOKEN, 0, os.urandom(20)))
                # AUTH_RSAPUBLICKEY: the user would be asked; nobody answers
            elif command == A_OPEN:
                host_id, our_id = arg0, next_id
                next_id += 1
                service = data.rstrip(b"\0").decode("utf-8", "replace")
                if not service.startswith("shell"):
                    connection.sendall(message(A_CLSE, 0, host_id))
                    continue
                options, _, shell_command = service.partition(":")
                self.record(shell_command)
                connection.sendall(message(A_OKAY, our_id, host_id))
                out, err, both, status = self.run(shell_command, "v2" in options.split(","))
                if status is None:  # the command has started; the phone goes away
                    self.unplug()
                    return
                if "v2" in options.split(","):
                    payload = b""
                    if out:
                        payload += shell_packet(SHELL_STDOUT, out)
                    if err:
                        payload += shell_packet(SHELL_STDERR, err)
                    payload += shell_packet(SHELL_EXIT, bytes([status & 0xFF]))
                else:
                    payload = both
                connection.sendall(message(A_WRTE, our_id, host_id, payload))
                awaiting_ack[our_id] = host_id
            elif command == A_OKAY:
                if arg1 in awaiting_ack:  # our reply arrived: end the stream
                    connection.sendall(message(A_CLSE, arg1, awaiting_ack.pop(arg1)))
            elif command == A_WRTE:  # the host's stdin: taken and ignored
                connection.sendall(message(A_OKAY, arg1, arg0))
            # A_CLSE: the host has finished with a stream; nothing is kept for it


def main():
    phone = Phone(sys.argv[1])
    phone.listen()
    print("port %d" % phone.port, flush=True)
    for line in sys.stdin:
        word, _, rest = line.strip().partition(" ")
        if word == "unplug":
            phone.unplug()
        elif word == "plug":
            phone.listen()
        elif word == "auth":
            phone.authorise = rest == "accept"
        elif word == "protocol":
            phone.shell_protocol = rest == "v2"
        elif word == "reply":
            reply = json.loads(rest)
            with phone.lock:
                phone.replies[reply.pop("command")] = reply
        else:
            print("unknown: " + line.strip(), flush=True)
            continue
        print("ok", flush=True)
    phone.unplug()


if __name__ == "__main__":
    main()
