#!/usr/bin/python3
"""A proxy for the tests: HTTP CONNECT tunnels, plain HTTP forwarding, SOCKS4 (and 4a) and
SOCKS5 (no login, or user name and password), on one port.

Usage: proxy_server.py LOG [--user U --password P]

Every request is appended to LOG as one line: "CONNECT host:port user", "GET url user",
"SOCKS4 host:port user" or "SOCKS5 host:port user" (user "-" when none was given). With --user, a request with
other credentials is refused (407 for HTTP, failure for SOCKS5). Listens on a free port
of 127.0.0.1 and prints "PORT <n>" once it accepts connections.
"""
import argparse
import base64
import socket
import struct
import sys
import threading


def pipe(a, b):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            b.sendall(data)
    except OSError:
        pass
    finally:
        for s in (a, b):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def tunnel(client, upstream):
    t = threading.Thread(target=pipe, args=(upstream, client), daemon=True)
    t.start()
    pipe(client, upstream)
    t.join()
    client.close()
    upstream.close()


class Proxy:
    def __init__(self, log, user, password):
        self.log_path = log
        self.user = user
        self.password = password
        self.lock = threading.Lock()

    def log(self, line):
        with self.lock:
            with open(self.log_path, "a") as f:
                f.write(line + "\n")

    def allowed(self, user, password):
        return self.user is None or (user == self.user and password == self.password)

    def serve(self, conn):
        try:
            first = conn.recv(1, socket.MSG_PEEK)
            if first == b"\x05":
                self.socks5(conn)
            elif first == b"\x04":
                self.socks4(conn)
            else:
                self.http(conn)
        except OSError:
            conn.close()

    def read_exact(self, conn, n):
        data = b""
        while len(data) < n:
            chunk = conn.recv(n - len(data))
            if not chunk:
                raise OSError("closed")
            data += chunk
        return data

    def socks5(self, conn):
        ver, nmethods = self.read_exact(conn, 2)
        methods = self.read_exact(conn, nmethods)
        user = password = None
        if 2 in methods:
            conn.sendall(b"\x05\x02")
            self.read_exact(conn, 1)
            ulen = self.read_exact(conn, 1)[0]
            user = self.read_exact(conn, ulen).decode()
            plen = self.read_exact(conn, 1)[0]
            password = self.read_exact(conn, plen).decode()
            ok = self.allowed(user, password)
            conn.sendall(b"\x01\x00" if ok else b"\x01\x01")
            if not ok:
                self.log("SOCKS5 refused %s" % user)
                conn.close()
                return
        elif self.user is None and 0 in methods:
            conn.sendall(b"\x05\x00")
        else:
            conn.sendall(b"\x05\xff")
            conn.close()
            return
        _, cmd, _, atyp = self.read_exact(conn, 4)
        if atyp == 1:
            host = socket.inet_ntoa(self.read_exact(conn, 4))
        elif atyp == 3:
            host = self.read_exact(conn, self.read_exact(conn, 1)[0]).decode()
        else:
            host = socket.inet_ntop(socket.AF_INET6, self.read_exact(conn, 16))
        port = struct.unpack("!H", self.read_exact(conn, 2))[0]
        self.log("SOCKS5 %s:%d %s" % (host, port, user or "-"))
        try:
            upstream = socket.create_connection((host, port), timeout=10)
            upstream.settimeout(None)
        except OSError:
            conn.sendall(b"\x05\x05\x00\x01" + b"\x00" * 6)
            conn.close()
            return
        conn.sendall(b"\x05\x00\x00\x01" + b"\x00" * 6)
        tunnel(conn, upstream)

    def read_string(self, conn):
        data = b""
        while not data.endswith(b"\x00"):
            data += self.read_exact(conn, 1)
        return data[:-1].decode()

    def socks4(self, conn):
        # SOCKS4 names the user alone (no password); 4a gives a host name after it.
        _, cmd = self.read_exact(conn, 2)
        port = struct.unpack("!H", self.read_exact(conn, 2))[0]
        ip = self.read_exact(conn, 4)
        user = self.read_string(conn)
        host = self.read_string(conn) if ip[:3] == b"\x00\x00\x00" and ip[3] != 0 else socket.inet_ntoa(ip)
        self.log("SOCKS4 %s:%d %s" % (host, port, user or "-"))
        try:
            if cmd != 1 or not self.allowed(user or None, self.password):
                raise OSError("refused")
            upstream = socket.create_connection((host, port), timeout=10)
            upstream.settimeout(None)
        except OSError:
            conn.sendall(b"\x00\x5b" + b"\x00" * 6)
            conn.close()
            return
        conn.sendall(b"\x00\x5a" + b"\x00" * 6)
        tunnel(conn, upstream)

    def http(self, conn):
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = conn.recv(4096)
            if not chunk:
                conn.close()
                return
            head += chunk
        head, _, rest = head.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        method, target, _ = lines[0].split(" ", 2)
        user = password = None
        for line in lines[1:]:
            name, _, value = line.partition(":")
            if name.strip().lower() == "proxy-authorization":
                kind, _, cred = value.strip().partition(" ")
                if kind.lower() == "basic":
                    user, _, password = base64.b64decode(cred).decode().partition(":")
        self.log("%s %s %s" % (method, target, user or "-"))
        if not self.allowed(user, password):
            conn.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                         b"Proxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n"
                         b"Connection: close\r\n\r\n")
            conn.close()
            return
        if method == "CONNECT":
            host, _, port = target.rpartition(":")
            upstream = socket.create_connection((host.strip("[]"), int(port)), timeout=10)
            upstream.settimeout(None)
            conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            if rest:
                upstream.sendall(rest)
            tunnel(conn, upstream)
            return
        # Plain forwarding of an http:// request.
        addr = target[len("http://"):]
        hostport, _, path = addr.partition("/")
        host, _, port = hostport.partition(":")
        upstream = socket.create_connection((host, int(port or 80)), timeout=10)
        upstream.settimeout(None)
        out = ["%s /%s HTTP/1.1" % (method, path)]
        out += [l for l in lines[1:] if not l.lower().startswith("proxy-")]
        upstream.sendall(("\r\n".join(out) + "\r\n\r\n").encode("latin-1") + rest)
        tunnel(conn, upstream)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--user")
    parser.add_argument("--password")
    args = parser.parse_args()
    proxy = Proxy(args.log, args.user, args.password)
    open(args.log, "w").close()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=proxy.serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
