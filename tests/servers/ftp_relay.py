#!/usr/bin/python3
"""What someone on the way between an FTP client and its server can do, in front of a real server.

Usage: ftp_relay.py TARGET_PORT LOG [--from N]

Relays every connection to 127.0.0.1:TARGET_PORT as it stands, until the N-th (2 unless told):
from that one on, the relay answers every AUTH command itself with "502 not here" (as a refusal
forged in the clear), and relays the rest of the connection in the clear. Every byte a client
sends on those connections goes to LOG as it comes, whole lines or not: what the client let
go in the clear. Data connections go to the server itself, as its replies name it. Listens on
a free port of 127.0.0.1 and prints "PORT <n>" once it accepts connections.
"""
import argparse
import socket
import sys
import threading

from proxy_server import pipe


def shut_down(*sockets):
    for s in sockets:
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def refuse_auth(client, upstream, record):
    """Client to server, line by line, with AUTH answered by the relay."""
    held = b""
    try:
        while True:
            chunk = client.recv(65536)
            if not chunk:
                break
            record(chunk)
            held += chunk
            while b"\n" in held:
                line, _, held = held.partition(b"\n")
                if line.upper().startswith(b"AUTH "):
                    client.sendall(b"502 not here\r\n")
                else:
                    upstream.sendall(line + b"\n")
    except OSError:
        pass
    finally:
        shut_down(client, upstream)


def serve(client, target, stripped, record):
    try:
        upstream = socket.create_connection(("127.0.0.1", target), timeout=10)
        upstream.settimeout(None)
    except OSError:
        client.close()
        return
    back = threading.Thread(target=pipe, args=(upstream, client), daemon=True)
    back.start()
    if stripped:
        refuse_auth(client, upstream, record)
    else:
        pipe(client, upstream)
    back.join()
    client.close()
    upstream.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("target", type=int)
    parser.add_argument("log")
    parser.add_argument("--from", dest="first", type=int, default=2)
    args = parser.parse_args()
    open(args.log, "wb").close()
    lock = threading.Lock()

    def record(chunk):
        with lock:
            with open(args.log, "ab") as f:
                f.write(chunk)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    accepted = 0
    while True:
        client, _ = listener.accept()
        accepted += 1
        threading.Thread(target=serve, args=(client, args.target, accepted >= args.first, record),
                         daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
