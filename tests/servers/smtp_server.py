#!/usr/bin/python3
"""SMTP server for the tests: stores every message it accepts, byte for byte, in a
Maildir (DIR/new), with its envelope beside it in DIR/envelopes/<name>.json.

Usage: smtp_server.py DIR [--user U --password P] [--reject ADDRESS]... [--reply ADDRESS REPLY]...
                       [--cut ADDRESS WHEN]... [--exit-at-cut] [--hold ADDRESS]... [--hold-greeting]
                       [--tls CERT KEY]
                       [--pipelining] [--smtputf8]

Listens on a free port of 127.0.0.1 and prints "PORT <n>" once it accepts connections.
With --user, AUTH (PLAIN, LOGIN) is offered on the plain connection and required before
MAIL. --reject makes RCPT TO of that address fail with 550; --reply gives RCPT TO of that
address the reply given (a reply of 421 closes the connection after it). --cut loses the
connection the first time that address comes, without a word: at its RCPT TO (WHEN "rcpt"),
or once its content has come whole, before the answer to its end of data (WHEN "dot"; the
message is not stored). The replies already given reach the client first. With --exit-at-cut
the server also stops taking connections at the cut and ends once the cut one has closed.
--hold makes the server, the first time a message to that address has come whole, hold its answer
to the end of data (as a server busy with its filters does) until the file DIR/release is there;
then it takes the message and answers. --hold-greeting makes the first connection wait for the
server's greeting (as a slow or distant server keeps a client waiting) until that file is there.
--tls offers STARTTLS.
--pipelining offers PIPELINING in the reply to EHLO (the server reads commands one by
one either way, so a client may send them in groups). --smtputf8 offers SMTPUTF8 and, as
real servers do, refuses an address outside ASCII in a transaction whose MAIL FROM did not
say SMTPUTF8; without it a command line outside ASCII gets 500. The envelope file tells
whether MAIL FROM said SMTPUTF8 ("smtputf8") and the number of the connection it came on
("connection", from 1 in the order the connections were made).

DIR/conversation.txt records what each connection did, one line an event: "<connection>
connect", "<connection> MAIL", "<connection> RCPT <address> <reply code>", "<connection>
message" (a message taken), "<connection> RSET", "<connection> QUIT", "<connection> cut <address>",
"<connection> held <address>" (its answer held), "<connection> greeting held" and "<connection>
closed".
"""
import argparse
import asyncio
import json
import os
import ssl
import sys
import time

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Store:
    def __init__(self, root, rejected, replies=(), pipelining=False, cuts=(), exit_at_cut=False, holds=(),
                 hold_greeting=False):
        self.pipelining = pipelining
        self.hold_greeting = hold_greeting
        self.holds = {a.lower() for a in holds}
        self.cuts = {a.lower(): when for a, when in cuts}
        self.exit_at_cut = exit_at_cut
        self.listener = None
        self.root = root
        self.rejected = {a.lower() for a in rejected}
        self.replies = {a.lower(): r for a, r in replies}
        self.count = 0
        self.connections = 0
        for sub in ("tmp", "new", "cur", "envelopes"):
            os.makedirs(os.path.join(root, sub), exist_ok=True)

    def record(self, server, event):
        if server.cut and event != "closed" and not event.startswith("cut "):
            return  # what comes after the cut never reached the server
        with open(os.path.join(self.root, "conversation.txt"), "a") as f:
            f.write("%d %s\n" % (server.connection, event))

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        self.record(server, "MAIL")
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RSET(self, server, session, envelope):
        self.record(server, "RSET")
        return "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        self.record(server, "QUIT")
        return "221 Bye"

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if self.pipelining:
            responses.insert(len(responses) - 1, "250-PIPELINING")
        return responses

    def cut(self, server, address, when):
        """Loses the connection at this point, the first time the address comes here."""
        if self.cuts.get(address.lower()) != when:
            return False
        del self.cuts[address.lower()]
        self.record(server, "cut %s" % address)
        server.cut = True
        # What was answered before goes out; then the server's side ends, without a reply.
        server.transport.write_eof()
        if self.exit_at_cut:
            self.listener.close()
            server.exit_when_closed = True
        return True

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.cut(server, address, "rcpt"):
            return "250 OK"  # never sent
        reply = self.rcpt_reply(envelope, address)
        self.record(server, "RCPT %s %s" % (address, reply[:3]))
        if reply.startswith("421"):
            # The server goes: the reply is sent, then the connection closed.
            asyncio.get_running_loop().call_soon(server.transport.close)
        elif reply.startswith("250"):
            envelope.rcpt_tos.append(address)
        return reply

    def rcpt_reply(self, envelope, address):
        if address.lower() in self.replies:
            return self.replies[address.lower()]
        if address.lower() in self.rejected:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        if not address.isascii() and not envelope.smtp_utf8:
            return "553 5.6.7 <%s>: SMTPUTF8 is required for this address" % address
        return "250 OK"

    async def wait_for_release(self):
        while not os.path.exists(os.path.join(self.root, "release")):
            await asyncio.sleep(0.002)

    async def handle_DATA(self, server, session, envelope):
        for address in envelope.rcpt_tos:
            if self.cut(server, address, "dot"):
                return "250 OK"  # never sent
        for address in envelope.rcpt_tos:
            if address.lower() in self.holds:
                self.holds.discard(address.lower())
                self.record(server, "held %s" % address)
                await self.wait_for_release()
        self.count += 1
        name = "%d.%06d.smtp" % (int(time.time()), self.count)
        tmp = os.path.join(self.root, "tmp", name)
        with open(tmp, "wb") as f:
            f.write(envelope.original_content)
        meta = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "smtputf8": bool(envelope.smtp_utf8),
            "login": (session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword)
                      else None),
            "connection": server.connection,
        }
        with open(os.path.join(self.root, "envelopes", name + ".json"), "w") as f:
            json.dump(meta, f)
        os.rename(tmp, os.path.join(self.root, "new", name))
        self.record(server, "message")
        return "250 2.0.0 Message accepted for delivery"


class RecordingSMTP(SMTP):
    """Numbers its connection and records when it is made and when it ends."""

    connection = 0
    cut = False
    exit_when_closed = False

    async def push(self, status):
        # The first thing pushed on a connection is its greeting.
        if self.event_handler.hold_greeting and status.startswith("220 "):
            self.event_handler.hold_greeting = False
            self.event_handler.record(self, "greeting held")
            await self.event_handler.wait_for_release()
        if not self.cut:
            await super().push(status)

    def eof_received(self):
        # After the cut, the client's end of the connection ends it.
        keep_open = super().eof_received()
        return keep_open and not self.cut

    def connection_made(self, transport):
        first = self.transport is None  # STARTTLS calls this again for the same connection
        super().connection_made(transport)
        if first:
            self.event_handler.connections += 1
            self.connection = self.event_handler.connections
            self.event_handler.record(self, "connect")

    def connection_lost(self, error):
        if self.connection:
            self.event_handler.record(self, "closed")
        super().connection_lost(error)
        if self.exit_when_closed:
            os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--reject", action="append", default=[])
    parser.add_argument("--reply", action="append", nargs=2, default=[], metavar=("ADDRESS", "REPLY"))
    parser.add_argument("--cut", action="append", nargs=2, default=[], metavar=("ADDRESS", "WHEN"))
    parser.add_argument("--exit-at-cut", action="store_true")
    parser.add_argument("--hold", action="append", default=[])
    parser.add_argument("--hold-greeting", action="store_true")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--pipelining", action="store_true")
    parser.add_argument("--smtputf8", action="store_true")
    args = parser.parse_args()

    store = Store(args.dir, args.reject, args.reply, args.pipelining, args.cut, args.exit_at_cut, args.hold,
                  args.hold_greeting)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == args.user
              and auth_data.password.decode() == args.password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    tls_context = None
    if args.tls:
        tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls_context.load_cert_chain(args.tls[0], args.tls[1])

    def factory():
        kwargs = dict(hostname="brevant-test", tls_context=tls_context, enable_SMTPUTF8=args.smtputf8)
        if args.user:
            kwargs.update(authenticator=authenticator, auth_required=True, auth_require_tls=False)
        return RecordingSMTP(store, **kwargs)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(factory, host="127.0.0.1", port=0))
    store.listener = server
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    sys.exit(main())
