#!/usr/bin/python3
"""An SMTP server for the sender's drop test: it loses connections without a word, at points
picked with a seeded random generator, until it has lost DROPS of them; then it behaves.

Usage: dropping_smtp.py PORT RECORD DROPPED --members N --drops D [--seed S] [--pipelining]

The points, each drop one of them:
  ehlo       the EHLO (or HELO) of a new connection comes, and gets no answer
  mail       a MAIL FROM comes, and gets no answer
  rcpt       a RCPT TO comes, and gets no answer
  body       some lines of a message's content have come, not yet its final dot
  dot-taken  the final dot has come and the message is taken (recorded), but the answer is lost
  dot-lost   the final dot has come, and the message is neither taken nor answered

The drops are spread over the first nine tenths of the transactions a mailing of N members
makes (a transaction: a MAIL FROM that came), one transaction at most each; a transaction
drop falls on the first transaction from its place on. An ehlo drop falls on the next new
connection from its place on, which is the one the sender makes after the drop before it; the
last drop is never an ehlo one, so that a connection always comes after it.

Every recipient of a message taken is appended to RECORD (one address a line) and flushed
before the message is answered, or before the connection is lost for a dot-taken drop, so
that RECORD lists exactly the messages the server took. Each drop is appended to DROPPED as
"<connection> <point> <recipient or ->", flushed before the connection goes.

A drop ends the server's side of the connection (the answers already given reach the client
first) and reads nothing more of it: what the client still sends is thrown away until it
closes. --pipelining offers PIPELINING in the answer to EHLO; commands are read one by one
either way, so a client may send them in groups.
"""
import argparse
import asyncio
import random
import sys

KINDS = ("ehlo", "mail", "rcpt", "body", "dot-taken", "dot-lost")
# A dropped connection's client gets this long to close its end before the server closes it.
DRAIN_SECONDS = 60


class Dropped(Exception):
    pass


class Plan:
    def __init__(self, members, drops, seed, record, dropped, pipelining):
        rng = random.Random(seed)
        self.rng = rng
        span = max(1, members * 9 // 10)
        if drops > span:
            raise SystemExit("dropping_smtp.py: %d drops need at least %d members" % (drops, drops * 10 // 9 + 1))
        places = sorted(rng.sample(range(1, span + 1), drops))
        kinds = [rng.choice(KINDS) for _ in range(drops)]
        if kinds and kinds[-1] == "ehlo":
            others = [i for i, k in enumerate(kinds) if k != "ehlo"]
            if others:
                kinds[others[-1]], kinds[-1] = kinds[-1], kinds[others[-1]]
            else:
                kinds[-1] = "mail"
        self.waiting = list(zip(places, kinds))  # not yet due
        self.ehlo_due = 0
        self.transaction_due = []  # kinds due, in their order
        self.transactions = 0
        self.connections = 0
        self.record = open(record, "a", encoding="utf-8")
        self.dropped = open(dropped, "a", encoding="utf-8")
        self.pipelining = pipelining

    def make_due(self, place):
        while self.waiting and self.waiting[0][0] <= place:
            kind = self.waiting.pop(0)[1]
            if kind == "ehlo":
                self.ehlo_due += 1
            else:
                self.transaction_due.append(kind)

    def take_ehlo(self):
        self.make_due(self.transactions + 1)
        if self.ehlo_due:
            self.ehlo_due -= 1
            return True
        return False

    def take_transaction(self):
        self.transactions += 1
        self.make_due(self.transactions)
        return self.transaction_due.pop(0) if self.transaction_due else None

    def give_back(self, kind):
        # The transaction ended before its point came: the next one takes the drop.
        self.transaction_due.insert(0, kind)

    def note_drop(self, connection, kind, address):
        self.dropped.write("%d %s %s\n" % (connection, kind, address or "-"))
        self.dropped.flush()

    def take_message(self, recipients):
        for r in recipients:
            self.record.write(r + "\n")
        self.record.flush()


def address_of(argument):
    value = argument.split(":", 1)[1].strip() if ":" in argument else ""
    if value.startswith("<"):
        value = value[1:value.find(">")] if ">" in value else value[1:]
    return value.split(" ", 1)[0]


class Session:
    def __init__(self, plan, reader, writer):
        self.plan = plan
        self.reader = reader
        self.writer = writer
        plan.connections += 1
        self.connection = plan.connections
        self.mail_from = None
        self.recipients = []
        self.drop = None  # the point this transaction loses its connection at
        self.greeted = False

    async def reply(self, text):
        self.writer.write(text.encode("ascii") + b"\r\n")
        await self.writer.drain()

    def lose(self, kind, address=None):
        self.plan.note_drop(self.connection, kind, address)
        raise Dropped()

    def end_transaction(self):
        if self.drop:
            self.plan.give_back(self.drop)
        self.mail_from = None
        self.recipients = []
        self.drop = None

    async def run(self):
        await self.reply("220 brevant-drop ESMTP")
        while True:
            line = await self.reader.readline()
            if not line:
                self.end_transaction()
                return
            command = line.decode("utf-8", "replace").rstrip("\r\n")
            verb = command.split(" ", 1)[0].upper()
            if verb in ("EHLO", "HELO"):
                greeted, self.greeted = self.greeted, True
                if not greeted and self.plan.take_ehlo():
                    self.lose("ehlo")
                self.end_transaction()
                if verb == "HELO":
                    await self.reply("250 brevant-drop")
                else:
                    lines = ["brevant-drop", "8BITMIME"]
                    if self.plan.pipelining:
                        lines.append("PIPELINING")
                    lines.append("HELP")
                    await self.reply("\r\n".join(
                        ("250 " if i == len(lines) - 1 else "250-") + l for i, l in enumerate(lines)))
            elif verb == "MAIL":
                if self.mail_from is not None:
                    await self.reply("503 5.5.1 Error: nested MAIL command")
                    continue
                self.drop = self.plan.take_transaction()
                if self.drop == "mail":
                    self.drop = None
                    self.lose("mail")
                self.mail_from = address_of(command)
                await self.reply("250 2.1.0 Ok")
            elif verb == "RCPT":
                if self.mail_from is None:
                    await self.reply("503 5.5.1 Error: need MAIL command")
                    continue
                address = address_of(command)
                if self.drop == "rcpt":
                    self.drop = None
                    self.lose("rcpt", address)
                self.recipients.append(address)
                await self.reply("250 2.1.5 Ok")
            elif verb == "DATA":
                if not self.recipients:
                    await self.reply("503 5.5.1 Error: need RCPT command")
                    continue
                await self.reply("354 End data with <CR><LF>.<CR><LF>")
                if not await self.content():
                    return
            elif verb == "RSET":
                self.end_transaction()
                await self.reply("250 2.0.0 Ok")
            elif verb == "NOOP":
                await self.reply("250 2.0.0 Ok")
            elif verb == "QUIT":
                self.end_transaction()
                await self.reply("221 2.0.0 Bye")
                return
            else:
                await self.reply("502 5.5.2 Error: command not recognized")

    async def content(self):
        # A body drop falls after 1 to 30 lines of the content, before its final dot.
        body_lines = self.plan.rng.randint(1, 30) if self.drop == "body" else None
        address = self.recipients[0]
        lines = 0
        while True:
            line = await self.reader.readline()
            if not line:
                self.end_transaction()
                return False  # the client went; nothing is taken
            if line in (b".\r\n", b".\n"):
                break
            lines += 1
            if body_lines is not None and lines >= body_lines:
                self.drop = None
                self.lose("body", address)
        drop, self.drop = self.drop, None
        if drop == "dot-lost":
            self.lose("dot-lost", address)
        self.plan.take_message(self.recipients)
        if drop == "dot-taken":
            self.lose("dot-taken", address)
        if drop:
            self.plan.give_back(drop)  # a point already passed in this transaction
        self.mail_from = None
        self.recipients = []
        await self.reply("250 2.0.0 Ok: taken")
        return True


async def serve(plan, reader, writer):
    session = Session(plan, reader, writer)
    try:
        await session.run()
    except Dropped:
        # Not a word more: the server's side ends, and what the client sends goes unread.
        try:
            if writer.can_write_eof():
                writer.write_eof()
            await asyncio.wait_for(drain_input(reader), DRAIN_SECONDS)
        except (asyncio.TimeoutError, ConnectionError):
            pass
    except ConnectionError:
        session.end_transaction()
    finally:
        writer.close()


async def drain_input(reader):
    while await reader.read(65536):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("record")
    parser.add_argument("dropped")
    parser.add_argument("--members", type=int, required=True)
    parser.add_argument("--drops", type=int, required=True)
    parser.add_argument("--seed", type=int, default=20251216)
    parser.add_argument("--pipelining", action="store_true")
    args = parser.parse_args()
    plan = Plan(args.members, args.drops, args.seed, args.record, args.dropped, args.pipelining)

    async def run():
        server = await asyncio.start_server(lambda r, w: serve(plan, r, w), "127.0.0.1", args.port)
        print("PORT %d" % args.port, flush=True)
        async with server:
            await server.serve_forever()

    asyncio.run(run())


if __name__ == "__main__":
    sys.exit(main())
