#!/usr/bin/python3
"""FTP server for the tests: one user with full rights on DIR.

Usage: ftp_server.py DIR USER PASSWORD [--tls CERT KEY]

Listens on a free port of 127.0.0.1 and prints "PORT <n>" once it accepts connections.
Passive and active data connections both work on loopback. With --tls the server offers
AUTH TLS with that certificate (and still takes clients that do not ask for it).
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


class EarlyTlsDataHandler(TLS_DTPHandler):
    """Takes the TLS handshake on a data connection opened before its transfer command.

    Clients may start TLS on the data connection as soon as it opens; the stock handler
    reads that as a closed connection while no transfer is under way, and drops it.
    """

    def readable(self):
        return self._ssl_accepting or super().readable()


def main():
    root, user, password = sys.argv[1:4]
    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    handler = FTPHandler
    if len(sys.argv) > 6 and sys.argv[4] == "--tls":
        handler = TLS_FTPHandler
        handler.dtp_handler = EarlyTlsDataHandler
        handler.certfile = sys.argv[5]
        handler.keyfile = sys.argv[6]
    handler.authorizer = authorizer
    handler.banner = "Brevant test FTP server ready."
    # A refused log-on answers at once; the tests try wrong passwords on purpose.
    handler.auth_failed_timeout = 0
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
