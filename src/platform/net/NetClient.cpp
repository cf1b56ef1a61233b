/*
 * Sits between a CurlSession and the clients derived from NetClient: each raw line comes in
 * through a signal, is masked, offered to a virtual hook and then emitted as protocolLine.
 * Received lines are also kept, so that replyWithCode can find the one that explains a failure.
 * The replies and the last error last until clearError.
 */
#include "platform/net/NetClient.h"

#include "platform/BvnError.h"
#include "platform/net/CurlSession.h"

NetClient::NetClient(ProtocolMasker::Protocol protocol, const NetProxy &proxy, QObject *parent)
    : QObject(parent), m_session(new CurlSession(this)), m_masker(protocol), m_proxy(proxy)
{
    connect(m_session, &CurlSession::lineSent, this, &NetClient::takeLineSent);
    connect(m_session, &CurlSession::lineReceived, this, &NetClient::takeLineReceived);
    // The session's own lines are no reply of the server's: they are handed on as they are.
    connect(m_session, &CurlSession::noteRaised, this, &NetClient::protocolLine);
}

void NetClient::takeLineSent(const QByteArray &raw)
{
    // Masking comes first, so the hook and the signal both get the masked text.
    const QString line = m_masker.outgoing(raw);
    onLineSent(line);
    Q_EMIT protocolLine(line);
}

void NetClient::takeLineReceived(const QByteArray &raw)
{
    const QString line = m_masker.incoming(raw);
    // Stored before the hook runs, so onLineReceived already finds this line in lastReply() and
    // replies().
    m_lastReply = line;
    m_replies.append(line);
    onLineReceived(line);
    Q_EMIT protocolLine(line);
}

NetClient::~NetClient() = default;

bool NetClient::isBusy() const
{
    return m_session->isBusy();
}

void NetClient::ensureIdle(const QString &source)
{
    if (m_session->isBusy()) {
        // The running operation keeps its own error; this one only tells the caller.
        throw BvnError(NetErr::Busy, NetError::text(NetErr::Busy), source);
    }
}

void NetClient::clearError()
{
    m_lastError = 0;
    m_lastErrorText.clear();
    m_lastErrorTls = false;
    m_lastReply.clear();
    m_replies.clear();
    m_masker.reset();
}

void NetClient::setError(const NetFailure &failure)
{
    m_lastError = failure.number;
    m_lastErrorText = failure.text;
    m_lastErrorTls = failure.tls;
}

void NetClient::raise(const NetFailure &failure, const QString &source)
{
    setError(failure);
    throw BvnError(failure.number, failure.text, source);
}

QString NetClient::replyWithCode(const QString &prefix) const
{
    // Newest first. "530" matches "530", "530 text" and "530-text" but not "5301"; the size test
    // comes first and keeps at() in range.
    for (auto it = m_replies.crbegin(); it != m_replies.crend(); ++it) {
        if (it->startsWith(prefix) && (it->size() == prefix.size() || it->at(prefix.size()) == QLatin1Char(' ')
                                       || it->at(prefix.size()) == QLatin1Char('-')))
            return *it;
    }
    return m_lastReply;
}

int NetClient::runBlocking(const QString &source)
{
    // Taken before the run: if the client is deleted meanwhile, m_session can't be read, but this
    // local token still can.
    const auto alive = m_session->aliveToken();
    const int rc = m_session->run();
    if (!*alive)
        throw BvnError(NetErr::Interrupted, NetError::text(NetErr::Interrupted), source);
    return rc;
}
