#pragma once

#include "platform/net/MailMessage.h"
#include "platform/net/NetClient.h"

#include <QHash>
#include <QList>
#include <QSet>

// The POP3 client of the response monitor, the publish check, the account test and the
// sender's login before SMTP. Its calls block until the server has answered (letting
// events run), with protocol lines, progress and state changes raised meanwhile.
// Messages are addressed by their zero-based position in the list read at login; a
// message marked for deletion keeps its position and goes when the client logs out.
//
// A login that the server refuses raises nothing: connectToServer() returns false, the
// state stays 1 and the last error is 20007. Everything else that fails raises a
// BvnError: socket errors with their socket numbers (11001, 10061, 10060, 10101, ...),
// a refusal of the server (-ERR) as 20003 with the server's reply as text, a call while
// another runs as 20010. curl ends the session after a refused command (with a QUIT,
// so the marks made so far take effect); the state then reads 1.
class PopClient : public NetClient
{
    Q_OBJECT

public:
    enum State { Disconnected = 1, Connecting = 2, Connected = 3, Disconnecting = 4 };

    explicit PopClient(QObject *parent = nullptr);
    explicit PopClient(const NetProxy &proxy, QObject *parent = nullptr);
    ~PopClient() override;

    QString server() const { return m_server; }
    void setServer(const QString &host) { m_server = host; }
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    QString userName() const { return m_userName; }
    void setUserName(const QString &name) { m_userName = name; }
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }

    // Whether the login also reads the list of messages (their count and sizes). Without
    // it the login only checks the account, and positions address messages 1, 2, ...
    bool listOnLogin() const { return m_listOnLogin; }
    void setListOnLogin(bool on) { m_listOnLogin = on; }

    // Logs in; true when the state is then 3.
    bool connectToServer();
    // Logs out: the server then deletes the marked messages. Never raises.
    void disconnectFromServer();
    // 1 no connection, 2 connecting, 3 logged in, 4 disconnecting.
    int state();
    QString stateText() const;

    int messageCount() const { return int(m_sizes.size()); }
    qint64 messageSize(int index) const { return m_sizes.value(index); }

    // Fetches the message at that position; progress() reports while it arrives.
    MailMessage retrieve(int index);
    // The message last fetched at that position (empty when none).
    MailMessage message(int index) const { return m_fetched.value(index); }
    // Marks the message at that position for deletion at logout.
    void deleteMessage(int index);
    bool isMarkedForDeletion(int index) const { return m_deleted.contains(index); }

    // Ends the running operation at once; the connection is closed without a logout,
    // so no deletion takes effect.
    void cancel();

Q_SIGNALS:
    void stateChanged(int state);
    // While a message arrives: its position, the percentage, the bytes so far and the
    // message's size from the list (0 when not known).
    void progress(int index, int percent, qint64 received, qint64 total);

private:
    CURL *prepare(const QString &path);
    void setState(int state);
    NetFailure failureOf(int curlCode) const;
    void readList(const QString &source);
    int numberOf(int index, const QString &source) const;

    QString m_server;
    int m_port = 110;
    QString m_userName;
    QString m_password;
    bool m_listOnLogin = true;
    int m_state = Disconnected;
    QList<qint64> m_sizes;
    QList<int> m_numbers;
    QHash<int, MailMessage> m_fetched;
    QSet<int> m_deleted;
};
