#include "platform/net/MailSessionClient.h"

#include "platform/net/CurlSession.h"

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
