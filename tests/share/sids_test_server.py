#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A telemetry server for the sharing tests: it listens on 127.0.0.1,
answers each form post with the next status of --answers (the last one
repeats), optionally after --delay seconds, and appends every post it got
to --record as a JSON line (status, user agent, form fields). The port it
took goes to --port-file once it listens. It ends by itself after
--lifetime seconds, so a test that dies never leaves it behind."""

import argparse
import http.server
import json
import os
import ssl
import threading
import time
import urllib.parse


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--answers", default="200")
    parser.add_argument("--delay", type=float, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--lifetime", type=float, default=120)
    args = parser.parse_args()
    answers = [int(a) for a in args.answers.split(",")]
    lock = threading.Lock()
    served = [0]

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length).decode("ascii", "replace")
            if args.delay:
                time.sleep(args.delay)
            with lock:
                status = answers[min(served[0], len(answers) - 1)]
                served[0] += 1
                with open(args.record, "a") as record:
                    record.write(json.dumps({
                        "status": status,
                        "path": self.path,
                        "agent": self.headers.get("User-Agent", ""),
                        "type": self.headers.get("Content-Type", ""),
                        "fields": dict(urllib.parse.parse_qsl(body, keep_blank_values=True)),
                    }) + "\n")
            text = b"frame not taken: bad frame" if 400 <= status < 500 else b"ok"
            self.send_response(status)
            self.send_header("Content-Length", str(len(text)))
            self.end_headers()
            self.wfile.write(text)

        def log_message(self, *unused):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Timer(args.lifetime, server.shutdown).start()
    with open(args.port_file + ".new", "w") as port_file:
        port_file.write(str(server.server_address[1]))
    os.rename(args.port_file + ".new", args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
