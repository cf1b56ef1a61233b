#pragma once

#include "platform/net/NetError.h"
#include "platform/net/NetProxy.h"
#include "platform/net/ProtocolMasker.h"

#include <QObject>
#include <QString>
#include <QStringList>

class CurlSession;

// What the five network clients share: the proxy, the time-out, the last error, the
// protocol lines (masked) and the rule that a client does one operation at a time.
class NetClient : public QObject
{
    Q_OBJECT

public:
    NetProxy proxy() const { return m_proxy; }
    void setProxy(const NetProxy &proxy) { m_proxy = proxy; }

    // Seconds to wait for the connection, for each reply and for a stalled transfer.
    int timeout() const { return m_timeout; }
    void setTimeout(int seconds) { m_timeout = seconds; }

    // The error of the last operation: 0 after one that succeeded.
    int lastError() const { return m_lastError; }
    QString lastErrorText() const { return m_lastErrorText; }
    // Whether the last error is TLS that failed (the protected connection could not be made),
    // which its text tells in words; no refusal of the login.
    bool lastErrorIsTls() const { return m_lastErrorTls; }

    // True while an operation runs (a blocking call waits, or an event is still to come).
    bool isBusy() const;

Q_SIGNALS:
    // One line of the conversation with the server: what the client sent (credentials
    // masked) and what the server answered, without line ends; and, after the handshake of
    // TLS the server offered, a line of the client's own when its certificate did not verify.
    void protocolLine(const QString &line);

protected:
    NetClient(ProtocolMasker::Protocol protocol, const NetProxy &proxy, QObject *parent);
    ~NetClient() override;

    // Raises the busy error when an operation is still running.
    void ensureIdle(const QString &source);
    void clearError();
    void setError(const NetFailure &failure);
    // Records the failure and raises it under the procedure name given.
    [[noreturn]] void raise(const NetFailure &failure, const QString &source);
    // Runs the prepared transfer and waits; when the client is deleted meanwhile, raises
    // an interruption without touching the client again.
    int runBlocking(const QString &source);

    // The last line the server sent (reply texts for errors).
    QString lastReply() const { return m_lastReply; }
    // The last reply of this operation that began with the code given (a goodbye after
    // a refusal must not stand in for the refusal); the last reply when none did.
    QString replyWithCode(long code) const { return replyWithCode(QString::number(code)); }
    QString replyWithCode(const QString &code) const;
    QStringList replies() const { return m_replies; } // of the running operation
    virtual void onLineReceived(const QString &) {}
    virtual void onLineSent(const QString &) {}
    // One line as it went over the wire, unmasked: curl's, or those of a conversation the
    // client holds itself, which are handled and reported the same way.
    void takeLineSent(const QByteArray &raw);
    void takeLineReceived(const QByteArray &raw);

    CurlSession *m_session;
    ProtocolMasker m_masker;
    NetProxy m_proxy;
    int m_timeout = 30;
    int m_lastError = 0;
    QString m_lastErrorText;
    bool m_lastErrorTls = false;
    QString m_lastReply;
    QStringList m_replies; // of the running operation
};
