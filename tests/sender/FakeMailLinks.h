#pragma once

#include "platform/BvnError.h"
#include "sender/MailLinks.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

// Mail links that play a server's part in memory, for the run's own logic: which message
// went out, which was refused, when the connection drops. The wire itself is tested against
// real servers in the end-to-end tests.
class FakeSmtpLink : public SmtpLink
{
public:
    struct Call {
        QString what; // "proxy", "auth", "server", "connect", "disconnect"
        QString detail;
    };

    // Script
    bool hostNotFound = false;         // connect raises 11001
    bool refuseConnect = false;        // connect raises 10061
    QSet<QString> refuse;              // send raises 550 for these addresses
    QSet<QString> refuseAndStay;       // the same, with the connection left open, as by a real server
    QSet<QString> replyWithError;      // a 450 line comes during the message, which still goes out
    QSet<QString> dropAfter;           // the connection is gone after the message was taken
    // The connection is lost before the message's content goes (once for each address: its
    // next try goes through).
    QSet<QString> dropBefore;
    // The server says nothing more before the message's content goes, at every try: the wait
    // for it times out (10060) and the connection goes.
    QSet<QString> timeOutBefore;
    // The message's content goes whole and the connection is lost before the answer (once for
    // each address); such a message is in maybeArrived, not in sent.
    QSet<QString> dropAfterDot;
    bool goneAfterDrop = false;        // after such a drop no connection can be made
    QSet<QString> raiseWithoutNumber;  // send raises an error whose last error number is 0
    std::function<void(const OutgoingMail &)> onSend; // runs while the message is in flight
    bool wire = false;                 // takes the prepared bytes, as the pipelining link does
    std::function<void()> onWait;      // runs while the run waits for an answer
    // Tells the moment before a message's end of data, as the pipelining link does: a message
    // submitted goes out only while the run waits, and the hook is called just before its
    // content is taken (not for one refused); a hook that says no drops the connection.
    bool endOfData = false;

    // Record
    std::vector<OutgoingMail> sent;
    QStringList maybeArrived;
    std::vector<Call> calls;
    int connects = 0;

    void setProxy(int kind, const QString &host, const QString &login, const QString &password, int port) override
    {
        calls.push_back({"proxy", QString("%1 %2 %3 %4 %5").arg(kind).arg(host, login, password).arg(port)});
    }
    void setAuthentication(bool on, const QString &login, const QString &password, int kind) override
    {
        calls.push_back({"auth", on ? QString("on %1 %2 %3").arg(login, password).arg(kind) : QString("off")});
    }
    void setServer(const QString &host, int port) override
    {
        calls.push_back({"server", QString("%1:%2").arg(host).arg(port)});
    }
    void connectToServer() override
    {
        calls.push_back({"connect", QString()});
        ++connects;
        if (hostNotFound)
            fail(11001, "No such host is known");
        if (refuseConnect)
            fail(10061, "Connection refused");
        m_state = Connected;
        m_lastError = 0;
        m_lastText.clear();
        Q_EMIT protocolLine("220 fake ESMTP");
    }
    void disconnectFromServer() override
    {
        if (m_state != Closed)
            calls.push_back({"disconnect", QString()});
        m_state = Closed;
    }
    int state() const override { return m_state; }
    void send(const OutgoingMail &mail) override
    {
        m_lastError = 0;
        m_lastText.clear();
        m_contentWent = false;
        if (m_state != Connected)
            fail(10057, "Socket is not connected");
        Q_EMIT protocolLine("MAIL FROM:<" + mail.from + ">");
        Q_EMIT protocolLine("250 OK");
        if (onSend)
            onSend(mail);
        if (refuse.contains(mail.to)) {
            Q_EMIT protocolLine("550 5.1.1 <" + mail.to + ">: Recipient address rejected");
            fail(550, "550 5.1.1 <" + mail.to + ">: Recipient address rejected");
        }
        if (refuseAndStay.contains(mail.to)) {
            Q_EMIT protocolLine("550 5.1.1 <" + mail.to + ">: Recipient address rejected");
            m_lastError = 20550;
            m_lastText = "550 5.1.1 <" + mail.to + ">: Recipient address rejected";
            throw BvnError(m_lastError, m_lastText);
        }
        if (raiseWithoutNumber.contains(mail.to))
            throw BvnError(5, "Invalid procedure call");
        if (timeOutBefore.contains(mail.to))
            fail(10060, "The current connection has timed out");
        if (dropBefore.remove(mail.to)) {
            refuseConnect = refuseConnect || goneAfterDrop;
            fail(10101, "Socket has been disconnected");
        }
        if (dropAfterDot.remove(mail.to)) {
            maybeArrived << mail.to;
            m_contentWent = true;
            refuseConnect = refuseConnect || goneAfterDrop;
            fail(10101, "Socket has been disconnected");
        }
        if (replyWithError.contains(mail.to))
            Q_EMIT protocolLine("450 4.7.1 try later");
        sent.push_back(mail);
        Q_EMIT protocolLine("250 2.0.0 Ok: queued");
        if (dropAfter.contains(mail.to))
            m_state = Closed;
    }
    long lastErrorNumber() const override { return m_lastError; }
    QString lastErrorText() const override { return m_lastText; }
    bool wantsWire() const override { return wire; }
    bool tellsEndOfData() const override { return endOfData; }
    void setBeforeEndOfData(std::function<bool(int)> hook) override { m_beforeEnd = std::move(hook); }
    int submit(const OutgoingMail &mail) override
    {
        if (!endOfData)
            return SmtpLink::submit(mail);
        m_held.push_back({++m_heldTicket, mail});
        return m_heldTicket;
    }
    SendOutcome waitFor(int ticket) override
    {
        if (onWait)
            onWait();
        if (!endOfData)
            return SmtpLink::waitFor(ticket);
        // The messages up to this one go out in the order submitted.
        while (!m_held.empty() && m_held.front().first <= ticket) {
            const auto [t, mail] = m_held.front();
            m_held.erase(m_held.begin());
            m_answers[t] = sendHeld(t, mail);
        }
        return m_answers.take(ticket);
    }

    QStringList recipients() const
    {
        QStringList r;
        for (const auto &m : sent)
            r << m.to;
        return r;
    }
    QStringList callNames() const
    {
        QStringList r;
        for (const auto &c : calls)
            r << c.what;
        return r;
    }

private:
    bool lastContentWent() const override { return m_contentWent; }

    SendOutcome sendHeld(int ticket, const OutgoingMail &mail)
    {
        SendOutcome o;
        if (m_state == Connected && (dropBefore.remove(mail.to) || dropAfterDot.contains(mail.to))) {
            // The connection goes with this message and fails every one behind it.
            o.errorNumber = 10101;
            o.errorText = "Socket has been disconnected";
            o.uncertain = dropAfterDot.remove(mail.to) && (!m_beforeEnd || m_beforeEnd(ticket));
            o.notSent = !o.uncertain;
            if (o.uncertain)
                maybeArrived << mail.to;
            m_state = Closed;
            refuseConnect = refuseConnect || goneAfterDrop;
            return o;
        }
        if (m_state != Connected || refuse.contains(mail.to) || (m_beforeEnd && !m_beforeEnd(ticket))) {
            const bool refused = m_state == Connected && refuse.contains(mail.to);
            o.errorNumber = refused ? 550 : 10004;
            o.errorText = refused ? "550 5.1.1 Recipient address rejected" : "Interrupted";
            o.notSent = !refused;
            if (!refused)
                m_state = Closed;
            return o;
        }
        sent.push_back(mail);
        if (onSend)
            onSend(mail);
        o.accepted = true;
        return o;
    }

    [[noreturn]] void fail(long number, const QString &text)
    {
        m_lastError = number;
        m_lastText = text;
        m_state = Closed;
        throw BvnError(number, text);
    }

    int m_state = Closed;
    bool m_contentWent = false;
    long m_lastError = 0;
    QString m_lastText;
    std::function<bool(int)> m_beforeEnd;
    std::vector<std::pair<int, OutgoingMail>> m_held;
    int m_heldTicket = 0;
    QHash<int, SendOutcome> m_answers;
};

class FakePopLink : public PopLink
{
public:
    bool loginFails = false;
    bool hostNotFound = false;
    QStringList calls;

    void setMode(bool mode) override { calls << QString("mode %1").arg(mode); }
    void setServer(const QString &host, int) override { calls << "server " + host; }
    void setLogin(const QString &login, const QString &password) override { calls << "login " + login + " " + password; }
    void connectToServer() override
    {
        calls << "connect";
        if (hostNotFound) {
            m_lastError = 11001;
            throw BvnError(11001, "No such host is known");
        }
        Q_EMIT protocolLine("+OK ready");
        Q_EMIT protocolLine("PASS secret");
        m_state = loginFails ? Closed : LoggedIn;
        Q_EMIT protocolLine(loginFails ? "-ERR [AUTH] Authentication failed." : "+OK Logged in.");
    }
    void disconnectFromServer() override
    {
        if (m_state != Closed)
            calls << "disconnect";
        m_state = Closed;
    }
    int state() const override { return m_state; }
    long lastErrorNumber() const override { return m_lastError; }
    QString lastErrorText() const override { return QString(); }

private:
    int m_state = Closed;
    long m_lastError = 0;
};
