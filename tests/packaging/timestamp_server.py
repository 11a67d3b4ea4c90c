#!/usr/bin/env python3
"""A time-stamp authority for the signing tests (RFC 3161 over HTTP, on 127.0.0.1), as a
real one behaves towards the signer: every reply is new, with its own serial number and
time, so that a file signed twice gets two different signatures.

usage: timestamp_server.py FOLDER
FOLDER holds tsa.key and tsa.pem (a time-stamping certificate) and gets openssl's serial
file; the server writes its address to FOLDER/url once it listens, and runs until killed.
"""
import http.server
import os
import subprocess
import sys
import tempfile

folder = sys.argv[1]
CONFIG = f"""
[tsa]
default_tsa = tsa_config
[tsa_config]
serial = {folder}/serial
signer_cert = {folder}/tsa.pem
signer_key = {folder}/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
"""


class Authority(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "query"), "wb") as f:
                f.write(query)
            with open(os.path.join(work, "config"), "w") as f:
                f.write(CONFIG)
            subprocess.run(["openssl", "ts", "-reply", "-config", os.path.join(work, "config"),
                            "-queryfile", os.path.join(work, "query"),
                            "-out", os.path.join(work, "reply")],
                           check=True, capture_output=True)
            with open(os.path.join(work, "reply"), "rb") as f:
                reply = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


with open(os.path.join(folder, "serial"), "w") as f:
    f.write("01\n")
server = http.server.HTTPServer(("127.0.0.1", 0), Authority)
with open(os.path.join(folder, "url.new"), "w") as f:
    f.write(f"http://127.0.0.1:{server.server_port}/\n")
os.replace(os.path.join(folder, "url.new"), os.path.join(folder, "url"))
server.serve_forever()
