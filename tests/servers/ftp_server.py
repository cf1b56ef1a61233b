#!/usr/bin/python3
"""FTP server for the tests: one user with full rights on DIR.

Usage: ftp_server.py DIR USER PASSWORD [--tls CERT KEY] [--full-after BYTES] [--commands FILE]

Listens on a free port of 127.0.0.1 and prints "PORT <n>" once it accepts connections.
Passive and active data connections both work on loopback. With --tls the server offers
AUTH TLS with that certificate (and still takes clients that do not ask for it). With
--full-after every upload is cut off once BYTES have come in, as on a full disk: the data
connection is closed and the server answers "426 No space left on device; transfer aborted."
With --commands every command a client sends is appended to FILE, one a line, as it comes in
(a password as "PASS ****"). SIGUSR1 closes every client connection at once, as a server does
that drops idle ones, and then appends "-- dropped" to FILE.
"""
import argparse
import logging
import os
import signal
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


class EarlyTlsDataHandler(TLS_DTPHandler):
    """Takes the TLS handshake on a data connection opened before its transfer command.

    Clients may start TLS on the data connection as soon as it opens; the stock handler
    reads that as a closed connection while no transfer is under way, and drops it.
    """

    def readable(self):
        return self._ssl_accepting or super().readable()


class FullDisk:
    """Ends an upload once `limit` bytes have come in, as a server whose disk is full.

    The server stops reading there and drops the connection a moment later, as a drop reaches
    a client across a network: one that waits for room to write. (On loopback a client may
    otherwise be inside its own write at that very instant.)
    """

    limit = 0
    _full = False

    def handle_read_event(self):
        if self._full:
            return
        super().handle_read_event()
        if self.receive and not self._closed and self.tot_bytes_received >= self.limit:
            self._full = True
            self.modify_ioloop_events(0)
            self.ioloop.call_later(0.3, self._give_up)

    def _give_up(self):
        if not self._closed:
            self._resp = ("426 No space left on device; transfer aborted.", logging.warning)
            self.close()


class CommandLog:
    """Writes each command line to `path` before the server acts on it."""

    path = None

    def pre_process_command(self, line, cmd, arg):
        with open(self.path, "a", encoding="utf-8") as log:
            log.write(("PASS ****" if cmd == "PASS" else line) + "\n")
        return super().pre_process_command(line, cmd, arg)


class DropOnSignal:
    """Closes every client connection when SIGUSR1 comes, from the server's loop.

    A signal handler runs between any two steps of the server, in the middle of a reply even;
    so the signal only wakes the loop, through a pipe the loop watches.
    """

    def __init__(self, ioloop, log_path):
        self._ioloop = ioloop
        self._log_path = log_path
        self._fileno, wake = os.pipe()
        os.set_blocking(wake, False)
        signal.signal(signal.SIGUSR1, lambda signum, frame: None)
        signal.set_wakeup_fd(wake)
        ioloop.register(self._fileno, self, ioloop.READ)

    def readable(self):
        return True

    def handle_read_event(self):
        os.read(self._fileno, 512)
        for channel in list(self._ioloop.socket_map.values()):
            if isinstance(channel, FTPHandler):
                channel.close()
        if self._log_path:
            with open(self._log_path, "a", encoding="utf-8") as log:
                log.write("-- dropped\n")

    def handle_close(self):
        pass

    def handle_error(self):
        raise


class FullDiskDataHandler(FullDisk, DTPHandler):
    pass


class FullDiskTlsDataHandler(FullDisk, EarlyTlsDataHandler):
    pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("user")
    parser.add_argument("password")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--full-after", type=int, default=0)
    parser.add_argument("--commands")
    args = parser.parse_args()
    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    handler = FTPHandler
    data_handler = DTPHandler
    if args.tls:
        handler = TLS_FTPHandler
        data_handler = EarlyTlsDataHandler
        handler.certfile, handler.keyfile = args.tls
    if args.full_after > 0:
        data_handler = FullDiskTlsDataHandler if args.tls else FullDiskDataHandler
        data_handler.limit = args.full_after
    if args.commands:
        handler = type("LoggingHandler", (CommandLog, handler), {"path": args.commands})
    handler.dtp_handler = data_handler
    handler.authorizer = authorizer
    handler.banner = "Brevant test FTP server ready."
    # A refused log-on answers at once; the tests try wrong passwords on purpose.
    handler.auth_failed_timeout = 0
    server = FTPServer(("127.0.0.1", 0), handler)

    DropOnSignal(server.ioloop, args.commands)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
