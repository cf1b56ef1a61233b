#pragma once

#include "platform/net/MimeMessage.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// What a send run needs of its two mail connections, by role. The run holds one of each for
// its whole life; the real ones sit on the platform's SMTP and POP3 clients (MailLinks.cpp),
// and tests may hand the run scripted ones instead.
//
// Every operation that fails throws BvnError with the socket or mail error number (11001 a
// host that does not resolve, 10060 time-out, 10061 refused, ...) and keeps that number and
// its text as the last error.

// One message as the run hands it on. The form decides the MIME shape: plain text; plain
// text with a file attached; text and HTML as multipart/alternative.
struct OutgoingMail {
    enum Form { Plain, WithAttachment, Alternative };
    Form form = Plain;
    QString from;       // `Name <address>` or a bare address
    QString to;         // a bare address
    QString subject;
    QString text;
    QString html;       // Alternative only
    QString attachment; // WithAttachment only: full path of the file
    // WithAttachment only: the file as the run read it when it took the mailing; every message
    // goes with these bytes, whatever has become of the file since. For a link that sends
    // prepared bytes (wantsWire) they are in the wire instead, and empty here.
    MimeMessage::Attached attached;
    // The whole message and its envelope, made by the run beforehand for a link that sends
    // prepared bytes (wantsWire); empty otherwise. What follows wire on the wire, in pieces that
    // every message of the run shares (the attachment, encoded once) and the message's end.
    QByteArray wire;
    QByteArrayList wireAfter;
    QByteArray envelopeFrom;
    QByteArray envelopeTo;
};

// What became of one message handed on.
struct SendOutcome {
    bool accepted = false; // the server took it
    long errorNumber = 0;  // the link's last error number when it was not taken (0: none)
    QString errorText;     // the link's last error text
    bool notSent = false;  // not taken, and the server cannot have taken it: the connection went first
    // Not taken, and the server may have taken it: its content went whole and the connection was
    // lost (or timed out) before the answer came. Never with notSent.
    bool uncertain = false;
    // When the attempt ended in an error the link does not number (errorNumber 0): what it raised.
    long raisedNumber = 0;
    QString raisedDescription;
};

class SmtpLink : public QObject
{
    Q_OBJECT
public:
    enum State { Closed = 1, Connected = 3 };

    using QObject::QObject;
    ~SmtpLink() override = default;

    virtual void setProxy(int kind, const QString &host, const QString &login, const QString &password, int port) = 0;
    // kind 1 is the plain login the account set-up offers; off sends no AUTH at all
    virtual void setAuthentication(bool on, const QString &login = QString(), const QString &password = QString(),
                                   int kind = 1) = 0;
    virtual void setServer(const QString &host, int port) = 0;

    virtual void connectToServer() = 0;
    virtual void disconnectFromServer() = 0; // never throws
    // Drops the connection at once, without a goodbye, for a run that will not wait on its server
    // any longer: a wait under way (connectToServer, send, waitFor) ends with its failure, 10004
    // for a message not yet answered. Never throws. A link whose calls never wait needs none.
    virtual void abort() {}
    virtual int state() const = 0;
    // Returns once the server has answered the end of the message with success; throws
    // when it did not take the message.
    virtual void send(const OutgoingMail &mail) = 0;

    // The same as two halves, so that the run can make the next message while the server
    // works on this one: submit hands the message on and returns a ticket, waitFor lets
    // events run until the server has answered it. Neither throws. The ones here send the
    // whole message inside submit.
    virtual int submit(const OutgoingMail &mail);
    virtual SendOutcome waitFor(int ticket);
    // True when the link sends the prepared bytes of OutgoingMail::wire.
    virtual bool wantsWire() const { return false; }
    // True when the link tells the moment just before a submitted message's end of data goes
    // out: it then calls the hook given here with the ticket submit returned, once a message,
    // while the run waits (never inside submit). A message refused before its content is never
    // named. The hook must not use the link; returning false holds the message back: the
    // connection is dropped and it and those behind it fail as not sent. The ones here send
    // the whole message inside submit and cannot tell that moment.
    virtual bool tellsEndOfData() const { return false; }
    virtual void setBeforeEndOfData(std::function<bool(int ticket)> hook) { Q_UNUSED(hook) }

    virtual long lastErrorNumber() const = 0;
    virtual QString lastErrorText() const = 0;

protected:
    // For the submit here: whether the content of the last message send() failed on had gone
    // out whole, so that a connection lost then may have left it with the server.
    virtual bool lastContentWent() const { return false; }

Q_SIGNALS:
    // Every line of the conversation, both ways, with credentials already masked.
    void protocolLine(const QString &line);

private:
    int m_lastTicket = 0;
    QHash<int, SendOutcome> m_outcomes; // by ticket, until taken
};

class PopLink : public QObject
{
    Q_OBJECT
public:
    enum State { Closed = 1, LoggedIn = 3 };

    using QObject::QObject;
    ~PopLink() override = default;

    virtual void setMode(bool mode) = 0;
    virtual void setServer(const QString &host, int port = 110) = 0;
    virtual void setLogin(const QString &login, const QString &password) = 0;
    virtual void connectToServer() = 0; // logs in
    virtual void disconnectFromServer() = 0;
    // As SmtpLink::abort.
    virtual void abort() {}
    virtual int state() const = 0;
    virtual long lastErrorNumber() const = 0;
    virtual QString lastErrorText() const = 0;

Q_SIGNALS:
    void protocolLine(const QString &line);
};

namespace MailLinks {

// The links over the platform's clients, with the proxy of the network settings file
// already given (the factories of the settings store); a damaged settings file gives no proxy,
// as its defaults have it (the run tells the user of it as it reads its settings). The SMTP
// link of a run pipelines
// (SmtpPipeline) and goes through the libcurl client only for the proxies the pipelining
// client cannot use; newCurlSmtpLink is the libcurl client alone.
std::unique_ptr<SmtpLink> newSmtpLink();
std::unique_ptr<SmtpLink> newCurlSmtpLink();
std::unique_ptr<PopLink> newPopLink(bool mode);

}
