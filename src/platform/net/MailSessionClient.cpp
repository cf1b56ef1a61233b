#include "platform/net/MailSessionClient.h"

#include "platform/net/CurlSession.h"

#include <curl/curl.h>

MailSessionClient::MailSessionClient(ProtocolMasker::Protocol protocol, const NetProxy &proxy, int defaultPort,
                                     QObject *parent)
    : NetClient(protocol, proxy, parent), m_port(defaultPort)
{
}

void MailSessionClient::setState(int state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

int MailSessionClient::state()
{
    if (m_state == Connected && !m_session->connectionAlive())
        setState(Disconnected);
    return m_state;
}

void MailSessionClient::disconnectFromServer()
{
    if (m_session->isBusy() || state() != Connected) {
        m_session->dropConnections();
        setState(Disconnected);
        return;
    }
    clearError();
    setState(Disconnecting);
    // Closing the connection after this NOOP sends QUIT.
    CURL *c = prepareGoodbye();
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    const auto alive = m_session->aliveToken();
    const int rc = m_session->run();
    if (!*alive)
        return;
    if (rc != CURLE_OK)
        setError(failureOf(rc));
    m_session->dropConnections();
    afterGoodbye();
    setState(Disconnected);
}
