#pragma once

#include "monitor/clsReplyStore.h"
#include "platform/net/MailMessage.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QtConcurrent/QtConcurrentMap>

#include <exception>
#include <utility>

// What the monitor's files share: the rows the replies give, made the same whichever route
// fetched them.
namespace MonitorReplies {

// A message read over IMAP as reply handling takes it; the error it raised instead, if any.
struct ImapReply {
    clsReplyStore::Reply reply;
    std::exception_ptr error;
    bool missing = false; // the server gave no message under that number
};

ImapReply imapReply(const QByteArray &raw);

// A message read over POP3 as reply handling takes it; the error it raised instead, if any.
struct MadeReply {
    clsReplyStore::Reply reply;
    std::exception_ptr error;
};

MadeReply popReply(const QByteArray &raw);

// A reply left on the server for its size, as the user is told of it: sender, subject and date
// as far as the server gave them, the number it has in the mailbox otherwise, and its size.
QString namedTooLarge(int number, qint64 size, const MailMessage &headers);

// The replies made of the messages: on the thread pool, so that the rows of many small ones are
// made while the next come; those of a large reply (a batch of the read-ahead bytes, stored
// before the next is read anyway) here, one message at a time, so that the memory it took is
// this thread's to use again for the next instead of each thread of the pool keeping its own.
template <typename Made>
QFuture<Made> madeOf(QList<QByteArray> &&raws, bool large, Made (*make)(const QByteArray &))
{
    if (!large)
        return QtConcurrent::mapped(std::move(raws), make);
    QList<Made> made;
    for (QByteArray &raw : raws) {
        made << make(raw);
        raw.clear();
    }
    raws.clear();
    return QtFuture::makeReadyFuture(std::as_const(made));
}

}
