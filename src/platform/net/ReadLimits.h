#pragma once

#include <QString>
#include <QtGlobal>

// How much of what a mail server sends the POP3 and IMAP clients hold at a time: by bytes,
// never by the server's own count. A message larger than messageSize is not fetched (it stays
// on the server for the caller to name), and one that turns out larger while it comes ends the
// connection there; the messages read or asked for before their turn hold readAhead bytes
// together at most, though always one message at least, so a few large messages cost about
// what the largest of them does, and many small ones go as fast as before.
struct ReadLimits {
    qint64 messageSize = 64LL * 1024 * 1024;
    qint64 readAhead = 8LL * 1024 * 1024;

    // "80.0 MB", as the user is told a size.
    static QString sizeText(qint64 bytes);
    // What the clients say of message `number` on the server: that the server gives it a size
    // past the limit, so it is not fetched; or that it came larger than the limit, so the
    // connection was closed in its middle.
    QString toldTooLarge(int number, qint64 size) const;
    QString cameTooLarge(int number) const;
};
