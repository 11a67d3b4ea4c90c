#!/usr/bin/env python3
"""An emulated Android phone that the real ADB client can connect to over loopback.

It listens on 127.0.0.1, speaks the device side of the ADB transport protocol and runs
shell commands with shell protocol v2, so that the client's exit status is the command's.
Commands are answered from a script of replies, as a phone would answer them, and every
command received is appended to a log file, one line each.

Control: one command per line on standard input, each answered with "ok" on standard
output once it has taken effect:
    unplug              drop every connection and refuse new ones
    plug                accept connections again
    auth never|accept   demand an authorisation that never comes, or accept at once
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
          b"ro.product.device=emulated;features=shell_v2,cmd")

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
                    connection.sendall(message(A_CNXN, VERSION, MAX_DATA, BANNER))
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
                with self.lock:
                    reply = self.replies.get(shell_command, {
                        "stderr": "/system/bin/sh: %s: inaccessible or not found\n"
                                  % shell_command.split(" ")[0], "exit": 127})
                connection.sendall(message(A_OKAY, our_id, host_id))
                if reply.get("drop"):  # the command has started; the phone goes away
                    self.unplug()
                    return
                out = reply.get("stdout", "").encode()
                err = reply.get("stderr", "").encode()
                if "v2" in options.split(","):
                    payload = b""
                    if out:
                        payload += shell_packet(SHELL_STDOUT, out)
                    if err:
                        payload += shell_packet(SHELL_STDERR, err)
                    payload += shell_packet(SHELL_EXIT, bytes([reply.get("exit", 0) & 0xFF]))
                else:
                    payload = out + err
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
