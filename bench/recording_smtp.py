#!/usr/bin/python3
"""An SMTP server for the sender's kill test: it appends every recipient of a message it
accepts to RECORD (one address a line, flushed) before it answers 250 to the end of data,
so that RECORD lists exactly the messages the server took.

Usage: recording_smtp.py PORT RECORD
"""
import sys
import time

from aiosmtpd.controller import Controller


class Recorder:
    def __init__(self, path):
        self.out = open(path, "a", encoding="utf-8")

    async def handle_DATA(self, server, session, envelope):
        for rcpt in envelope.rcpt_tos:
            self.out.write(rcpt + "\n")
        self.out.flush()
        return "250 2.0.0 Ok: recorded"


def main():
    port = int(sys.argv[1])
    controller = Controller(Recorder(sys.argv[2]), hostname="127.0.0.1", port=port)
    controller.start()
    print("PORT %d" % port, flush=True)
    try:
        while True:
            time.sleep(3600)
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
