#!/usr/bin/python3
"""A server that plays a script, for replies that must be malformed, cut or late.

Usage: scripted_server.py SCRIPT TRANSCRIPT [CERTIFICATE KEY]

Every connection plays SCRIPT from its first line, or, for a script in parts (see connection),
the first connection its first part, the next one the part after, and any after the last part
that last part again. Steps, one per line:
  send TEXT      send TEXT and CR LF
  sendraw TEXT   send TEXT as it is (no line end)
  recv           read one line from the client
  recvuntil TEXT read lines until one equals TEXT
  idle MS TEXT   a server's idle time-out: read one line as recv does when the client sends
                 one within MS milliseconds, else send TEXT and CR LF, close the connection
                 and note "-- idle time-out"
  sleep MS       wait MS milliseconds
  waitfor PATH   wait until the file PATH exists: the test's mark that the client has got as far
                 as the steps after it need (at most a minute, then the connection is closed)
  note TEXT      append TEXT to TRANSCRIPT, a mark of how far the script has got
  flood TEXT     send TEXT and CR LF over and over, until the client closes the connection
  floodraw TEXT  the same without the line ends: one line that never ends
  epsv           open a data port and send the FTP reply 229 that names it
  pasv           open a data port and send the FTP reply 227 that names it
  data TEXT      send TEXT and CR LF on the data connection (accepted on first use)
  dataclose      close the data connection
  datatls        accept the data connection and take the client's TLS handshake on it; the data
                 steps after it read and write inside TLS
  datarecv       read the data connection (accepted on first use) until the client closes it,
                 then close it and note "-- data N bytes: TEXT", N the bytes read and TEXT them
  close          close the connection (also done at the end of the script)
  tls            take the client's TLS handshake on the connection, with CERTIFICATE and KEY;
                 every step after it reads and writes inside TLS
  connection     ends the part of one connection: the next connection plays what follows
Every line read from a client, and every note, is appended to TRANSCRIPT. Every byte the steps
read from a client in the clear (before a tls step), whole lines or not, is appended to
TRANSCRIPT.bytes as it arrives. Listens on a free port of 127.0.0.1 and prints
"PORT <n>" once it accepts connections.
"""
import os
import socket
import ssl
import sys
import threading
import time


class Reader:
    """Lines from the connection; what arrives in the clear also goes to the bytes log."""

    def __init__(self, conn, clear_log):
        self.conn = conn
        self.clear_log = clear_log
        self.held = b""

    def readline(self):
        while b"\n" not in self.held:
            chunk = self.conn.recv(4096)
            if not chunk:
                line, self.held = self.held, b""
                return line
            if self.clear_log is not None:
                self.clear_log(chunk)
            self.held += chunk
        line, _, self.held = self.held.partition(b"\n")
        return line + b"\n"


def play(conn, steps, transcript, lock, tls_context):
    def record_clear(chunk):
        with lock:
            with open(transcript + ".bytes", "ab") as f:
                f.write(chunk)

    reader = Reader(conn, record_clear)
    data_listener = None
    data_conn = None

    def record(line):
        with lock:
            with open(transcript, "ab") as f:
                f.write(line.rstrip(b"\r\n") + b"\n")

    try:
        for op, arg in steps:
            if op == "send":
                conn.sendall(arg.encode() + b"\r\n")
            elif op == "sendraw":
                conn.sendall(arg.encode())
            elif op == "recv":
                line = reader.readline()
                if not line:
                    return
                record(line)
            elif op == "recvuntil":
                while True:
                    line = reader.readline()
                    if not line:
                        return
                    record(line)
                    if line.rstrip(b"\r\n") == arg.encode():
                        break
            elif op == "idle":
                limit, _, text = arg.partition(" ")
                conn.settimeout(int(limit) / 1000.0)
                try:
                    line = reader.readline()
                except socket.timeout:
                    conn.settimeout(None)
                    conn.sendall(text.encode() + b"\r\n")
                    conn.shutdown(socket.SHUT_RDWR)
                    record(b"-- idle time-out")  # once the client can see the end
                    return
                conn.settimeout(None)
                if not line:
                    return
                record(line)
            elif op in ("flood", "floodraw"):
                chunk = (arg.encode() + (b"\r\n" if op == "flood" else b"")) * 4096
                while True:
                    conn.sendall(chunk)
            elif op == "sleep":
                time.sleep(int(arg) / 1000.0)
            elif op == "waitfor":
                deadline = time.monotonic() + 60
                while not os.path.exists(arg):
                    if time.monotonic() > deadline:
                        return
                    time.sleep(0.001)
            elif op == "note":
                record(arg.encode())
            elif op in ("epsv", "pasv"):
                data_listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                data_listener.bind(("127.0.0.1", 0))
                data_listener.listen(1)
                port = data_listener.getsockname()[1]
                if op == "epsv":
                    reply = "229 Entering Extended Passive Mode (|||%d|)" % port
                else:
                    reply = "227 Entering Passive Mode (127,0,0,1,%d,%d)" % (port // 256, port % 256)
                conn.sendall(reply.encode() + b"\r\n")
            elif op == "data":
                if data_conn is None:
                    data_conn, _ = data_listener.accept()
                data_conn.sendall(arg.encode() + b"\r\n")
            elif op == "datatls":
                data_conn, _ = data_listener.accept()
                data_conn = tls_context.wrap_socket(data_conn, server_side=True)
            elif op == "datarecv":
                if data_conn is None:
                    data_conn, _ = data_listener.accept()
                got = b""
                while True:
                    chunk = data_conn.recv(65536)
                    if not chunk:
                        break
                    got += chunk
                data_conn.close()
                data_conn = None
                record(b"-- data %d bytes: " % len(got) + got.replace(b"\r", b" ").replace(b"\n", b" "))
            elif op == "dataclose":
                if data_conn is None:
                    data_conn, _ = data_listener.accept()
                data_conn.close()
                data_conn = None
            elif op == "tls":
                if reader.held:
                    return  # the client spoke before the handshake: no TLS to take
                conn = tls_context.wrap_socket(conn, server_side=True)
                reader = Reader(conn, None)
            elif op == "close":
                return
    except (OSError, ssl.SSLError):
        pass
    finally:
        for extra in (data_conn, data_listener):
            if extra is not None:
                extra.close()
        try:
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        conn.close()


def main():
    script, transcript = sys.argv[1:3]
    tls_context = None
    if len(sys.argv) > 4:
        tls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls_context.load_cert_chain(sys.argv[3], sys.argv[4])
    parts = [[]]
    with open(script, encoding="utf-8") as f:
        for raw in f:
            raw = raw.rstrip("\r\n")
            if not raw:
                continue
            op, _, arg = raw.partition(" ")
            if op == "connection":
                parts.append([])
            else:
                parts[-1].append((op, arg))
    open(transcript, "wb").close()
    open(transcript + ".bytes", "wb").close()
    lock = threading.Lock()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    accepted = 0
    while True:
        conn, _ = listener.accept()
        steps = parts[min(accepted, len(parts) - 1)]
        accepted += 1
        threading.Thread(target=play, args=(conn, steps, transcript, lock, tls_context), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
