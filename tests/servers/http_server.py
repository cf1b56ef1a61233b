#!/usr/bin/python3
"""HTTP server for the tests.

Usage: http_server.py DIR LOG [--tls CERT KEY]

GET /path serves DIR/path (404 when missing; only half of it, under a promise of the whole,
when DIR/path.truncate exists), as application/octet-stream or as the type written in
DIR/path.type when there is one (a browser shows only what it is told is a page or a
picture, and takes anything else for a download). POST takes a multipart form, appends one
JSON line to LOG (the path and the fields in the order they came: text fields with their
value, file fields with their file name and content) and answers the n-th POST with the
content of DIR/reply-<n>.txt when there is one, else of DIR/reply.txt (or "0" when there
is none), with the status in DIR/status-<n>.txt when there is one (else 200). With --tls it speaks HTTPS only, with that certificate. Listens on a free port
of 127.0.0.1 and prints "PORT <n>" once it accepts connections.
"""
import email.parser
import email.policy
import json
import os
import ssl
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."
    log_path = "log"
    posts = 0
    lock = threading.Lock()

    def log_message(self, fmt, *args):
        pass

    def reply(self, code, body, ctype="text/plain"):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = os.path.normpath(os.path.join(self.root, self.path.lstrip("/")))
        if not path.startswith(os.path.abspath(self.root)) or not os.path.isfile(path):
            self.reply(404, b"<html><body>Not Found</body></html>", "text/html")
            return
        with open(path, "rb") as f:
            body = f.read()
        if os.path.isfile(path + ".truncate"):
            # Promises the whole file, sends half of it and hangs up.
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        ctype = "application/octet-stream"
        if os.path.isfile(path + ".type"):
            with open(path + ".type") as f:
                ctype = f.read().strip()
        self.reply(200, body, ctype)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        head = ("Content-Type: %s\r\n\r\n" % self.headers.get("Content-Type", "")).encode()
        msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head + body)
        fields = []
        if msg.is_multipart():
            for part in msg.iter_parts():
                name = part.get_param("name", header="content-disposition")
                filename = part.get_filename()
                content = part.get_payload(decode=True) or b""
                if filename is not None:
                    fields.append({"name": name, "filename": filename,
                                   "content": content.decode("utf-8", "replace")})
                else:
                    fields.append({"name": name, "value": content.decode("utf-8", "replace")})
        with Handler.lock:
            Handler.posts += 1
            number = Handler.posts
            with open(self.log_path, "a") as f:
                f.write(json.dumps({"path": self.path, "fields": fields}) + "\n")
        reply = b"0"
        for name in ("reply-%d.txt" % number, "reply.txt"):
            reply_file = os.path.join(self.root, name)
            if os.path.isfile(reply_file):
                with open(reply_file, "rb") as f:
                    reply = f.read()
                break
        status = 200
        status_file = os.path.join(self.root, "status-%d.txt" % number)
        if os.path.isfile(status_file):
            with open(status_file) as f:
                status = int(f.read().strip())
        self.reply(status, reply)


def main():
    Handler.root = os.path.abspath(sys.argv[1])
    Handler.log_path = sys.argv[2]
    open(Handler.log_path, "w").close()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) > 5 and sys.argv[3] == "--tls":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(sys.argv[4], sys.argv[5])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
