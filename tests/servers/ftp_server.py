#!/usr/bin/python3
"""FTP server for the tests: one user with full rights on DIR.

Usage: ftp_server.py DIR USER PASSWORD [--tls CERT KEY] [--full-after BYTES]

Listens on a free port of 127.0.0.1 and prints "PORT <n>" once it accepts connections.
Passive and active data connections both work on loopback. With --tls the server offers
AUTH TLS with that certificate (and still takes clients that do not ask for it). With
--full-after every upload is cut off once BYTES have come in, as on a full disk: the data
connection is closed and the server answers "426 No space left on device; transfer aborted."
"""
import argparse
import logging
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
    handler.dtp_handler = data_handler
    handler.authorizer = authorizer
    handler.banner = "Brevant test FTP server ready."
    # A refused log-on answers at once; the tests try wrong passwords on purpose.
    handler.auth_failed_timeout = 0
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
