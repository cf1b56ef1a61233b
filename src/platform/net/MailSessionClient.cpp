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
    const auto alive = m_session->aliveToken();
    const int rc = goodbye();
    if (!*alive)
        return;
    if (rc != CURLE_OK)
        setError(failureOf(rc));
    m_session->dropConnections();
    afterGoodbye();
    setState(Disconnected);
}

void MailSessionClient::cancel()
{
    if (m_session->isBusy())
        m_session->abort();
}

int MailSessionClient::goodbye()
{
    // Closing the connection after this NOOP sends the goodbye.
    CURL *c = prepareGoodbye();
    if (!c)
        return CURLE_OK;
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    return m_session->run();
}
