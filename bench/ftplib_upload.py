#!/usr/bin/python3
"""Stores files on an FTP server over one logged-in connection with Python's ftplib.

Usage: ftplib_upload.py HOST PORT USER PASSWORD FOLDER < names

Reads the local file names from standard input, one a line, logs on, changes to FOLDER and
stores each file under its own base name (binary, passive mode), then says goodbye. Prints
"SECONDS <s>" with the time from the connection to the goodbye's answer, so that the
interpreter's start-up is not counted.
"""
import ftplib
import os
import sys
import time


def main():
    host, port, user, password, folder = sys.argv[1:6]
    names = [line.rstrip("\n") for line in sys.stdin if line.strip()]
    start = time.monotonic()
    ftp = ftplib.FTP()
    ftp.connect(host, int(port))
    ftp.login(user, password)
    ftp.cwd(folder)
    for name in names:
        with open(name, "rb") as f:
            ftp.storbinary("STOR " + os.path.basename(name), f)
    ftp.quit()
    print("SECONDS %.6f" % (time.monotonic() - start), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
