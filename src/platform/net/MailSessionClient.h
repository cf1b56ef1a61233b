#pragma once

#include "platform/net/NetClient.h"

// What the POP3 and SMTP clients share: a session with a mail server that is logged into,
// used and closed, its four states, and the server and account it is made with.
class MailSessionClient : public NetClient
{
    Q_OBJECT

public:
    enum State { Disconnected = 1, Connecting = 2, Connected = 3, Disconnecting = 4 };

    QString server() const { return m_server; }
    void setServer(const QString &host) { m_server = host; }
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    QString userName() const { return m_userName; }
    void setUserName(const QString &name) { m_userName = name; }
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }

    // 1 closed, 2 connecting, 3 connected, 4 disconnecting. A connection that the server
    // has closed reads as closed.
    int state();
    // Says goodbye and closes the connection. Never raises; a failure is kept as the last error.
    void disconnectFromServer();
    // Ends the running operation at once; the connection is closed without a goodbye (for POP3
    // without a logout, so no deletion takes effect).
    void cancel();

Q_SIGNALS:
    void stateChanged(int state);

protected:
    MailSessionClient(ProtocolMasker::Protocol protocol, const NetProxy &proxy, int defaultPort, QObject *parent);

    void setState(int state);
    virtual NetFailure failureOf(int curlCode) const = 0;
    // Says goodbye over the open connection; returns a CURLcode for failureOf(). By default
    // a transfer that curl ends with the protocol's goodbye, on the handle prepareGoodbye()
    // gives; a client that speaks over the connection itself says its own.
    virtual int goodbye();
    // The transfer on the open connection that the goodbye goes over.
    virtual CURL *prepareGoodbye() { return nullptr; }
    // What the client forgets once the server has said goodbye.
    virtual void afterGoodbye() {}

    QString m_server;
    int m_port;
    QString m_userName;
    QString m_password;
    int m_state = Disconnected;
};
