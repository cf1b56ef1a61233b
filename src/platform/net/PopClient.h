#pragma once

#include "platform/net/MailMessage.h"
#include "platform/net/MailSessionClient.h"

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
class PopClient : public MailSessionClient
{
    Q_OBJECT

public:
    explicit PopClient(QObject *parent = nullptr);
    explicit PopClient(const NetProxy &proxy, QObject *parent = nullptr);
    ~PopClient() override;

    // Whether the login also reads the list of messages (their count and sizes). Without
    // it the login only checks the account, and positions address messages 1, 2, ...
    bool listOnLogin() const { return m_listOnLogin; }
    void setListOnLogin(bool on) { m_listOnLogin = on; }

    // Logs in; true when the state is then 3.
    bool connectToServer();
    // disconnectFromServer() logs out: the server then deletes the marked messages.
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
    // While a message arrives: its position, the percentage, the bytes so far and the
    // message's size from the list (0 when not known).
    void progress(int index, int percent, qint64 received, qint64 total);

private:
    CURL *prepare(const QString &path);
    NetFailure failureOf(int curlCode) const override;
    CURL *prepareGoodbye() override;
    void afterGoodbye() override;
    void readList(const QString &source);
    int numberOf(int index, const QString &source) const;

    bool m_listOnLogin = true;
    QList<qint64> m_sizes;
    QList<int> m_numbers;
    QHash<int, MailMessage> m_fetched;
    QSet<int> m_deleted;
};
