#!/usr/bin/python3
"""FTP server for the tests that offers TLS (AUTH TLS) with the certificate given.

Usage: ftps_server.py DIR USER PASSWORD CERTFILE KEYFILE

Plain log-ons stay allowed, so a client shows whether it takes up the offer. Listens on a free
port of 127.0.0.1 and prints "PORT <n>" once it accepts connections.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, user, password, certfile, keyfile = sys.argv[1:6]
    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    handler = TLS_FTPHandler
    handler.certfile = certfile
    handler.keyfile = keyfile
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
