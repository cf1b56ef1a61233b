/*
 * Turns the outcome of a curl transfer into a NetFailure with a number and a text. fromCurl
 * handles the general codes and takes most of its texts from text(). The two TLS predicates each
 * go with a builder that names the server and sets the tls flag. fromCurl never sets that flag, so
 * a caller who wants the TLS wording has to ask the predicates first.
 */
#include "platform/net/NetError.h"

#include <QRegularExpression>

#include <curl/curl.h>

#include <cerrno>

namespace NetError {

QString text(int number)
{
    // A number without a case gives a null string: ImapLoginRefused (20312) or an HTTP number such
    // as 21404 has no text here.
    switch (number) {
    case NetErr::Interrupted: return QStringLiteral("System level interrupt interrupted socket operation");
    case NetErr::InvalidArgument: return QStringLiteral("Generic error for invalid format, entry, etc.");
    case NetErr::NetworkUnreachable: return QStringLiteral("The connected network is not reachable");
    case NetErr::ConnectionReset: return QStringLiteral("The current socket connection has been reset");
    case NetErr::NotConnected: return QStringLiteral("The current socket has not been connected.");
    case NetErr::TimedOut: return QStringLiteral("The current connection has timed out");
    case NetErr::ConnectionRefused: return QStringLiteral("The requested connection has been refused by the remote host");
    case NetErr::HostUnreachable: return QStringLiteral("Remote host is currently unreachable");
    case NetErr::Disconnected: return QStringLiteral("Socket has been disconnected");
    case NetErr::HostNotFound: return QStringLiteral("No such host is known");
    case NetErr::InternalError: return QStringLiteral("Internal Error");
    case NetErr::Pop3ProtocolError: return QStringLiteral("POP3 protocol error");
    case NetErr::InvalidUser: return QStringLiteral("Invalid User");
    case NetErr::InvalidPassword: return QStringLiteral("Invalid Password");
    case NetErr::Busy: return QStringLiteral("Attempt to execute command while previous not yet complete");
    case NetErr::MessageTooLarge: return QStringLiteral("The server sent more than a message may have");
    default: return QString();
    }
}

bool isConnectionFailure(int number)
{
    // Busy, Interrupted and InternalError give false, and so do the TLS failures, because they
    // carry InternalError.
    switch (number) {
    case NetErr::NotConnected:
    case NetErr::NetworkUnreachable:
    case NetErr::ConnectionReset:
    case NetErr::TimedOut:
    case NetErr::ConnectionRefused:
    case NetErr::HostUnreachable:
    case NetErr::Disconnected:
    case NetErr::HostNotFound:
        return true;
    default:
        return false;
    }
}

static NetFailure numbered(int number)
{
    // The number should have a case in text(), or the failure has an empty text. The tls member
    // keeps its default, false.
    return {number, text(number)};
}

NetFailure fromCurl(int curlCode, long osErrno, const QString &detail)
{
    switch (curlCode) {
    case CURLE_OK:
        // The default members mean number 0, so failed() is false.
        return {};
    // A proxy name that can't be resolved gets the same number as an unknown server name.
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return numbered(NetErr::HostNotFound);
    case CURLE_COULDNT_CONNECT:
    case CURLE_PROXY:
        // curl's code only says that no connection came about; the system error tells why.
        // ETIMEDOUT gives 10060, while ECONNREFUSED, 0 and whatever else is not listed give 10061.
        // A failed proxy handshake (CURLE_PROXY) takes the same path.
        switch (osErrno) {
        case ENETUNREACH: return numbered(NetErr::NetworkUnreachable);
        case EHOSTUNREACH: return numbered(NetErr::HostUnreachable);
        case ETIMEDOUT: return numbered(NetErr::TimedOut);
        default: return numbered(NetErr::ConnectionRefused);
        }
    case CURLE_OPERATION_TIMEDOUT:
        return numbered(NetErr::TimedOut);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        // EPIPE, a write to a connection already closed, counts as a reset like ECONNRESET. Other
        // values, 0 included, become Disconnected.
        if (osErrno == ECONNRESET || osErrno == EPIPE)
            return numbered(NetErr::ConnectionReset);
        return numbered(NetErr::Disconnected);
    // An empty reply and a transfer cut short both mean that the server ended the connection too
    // early.
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return numbered(NetErr::Disconnected);
    case CURLE_ABORTED_BY_CALLBACK:
        return numbered(NetErr::Interrupted);
    case CURLE_URL_MALFORMAT:
        return numbered(NetErr::InvalidArgument);
    default:
        break;
    }
    // Codes without a case share one number, so the text has to tell them apart: curl's message
    // for this transfer if there is one, otherwise its general text for the code.
    QString why = detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(CURLcode(curlCode))) : detail;
    return {NetErr::InternalError, why};
}

bool isTlsHandshakeFailure(int curlCode)
{
    return curlCode == CURLE_SSL_CONNECT_ERROR;
}

bool isCertificateRefused(int curlCode)
{
    return curlCode == CURLE_PEER_FAILED_VERIFICATION;
}

NetFailure certificateRefusedFailure(const QString &kind, const QString &host, int port, const QString &detail)
{
    // "SSL certificate problem: self-signed certificate" says "self-signed certificate".
    QString reason = detail;
    // The anchor limits this to the start of the message; a detail without the prefix stays whole.
    reason.remove(QRegularExpression(QStringLiteral("^SSL certificate problem:\\s*")));
    reason = reason.trimmed();
    // An empty reason makes %4 vanish together with its brackets; otherwise it reads "
    // (self-signed certificate)". The closing true sets tls, which tells this failure from others
    // numbered InternalError.
    return {NetErr::InternalError,
            QStringLiteral("The protected (TLS) connection to the %1 %2 (port %3) could not be made: its certificate "
                           "could not be verified%4, so it cannot be told from a server that only claims to be it. "
                           "Nothing was sent over it, neither the user name nor the password. The server's operator "
                           "can give it a certificate that a known authority has signed for its name.")
                .arg(kind, host)
                .arg(port)
                .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)),
            true};
}

NetFailure tlsHandshakeFailure(const QString &kind, const QString &host, int port, const QString &detail)
{
    // "OpenSSL/3.0.19: error:0A00010B:SSL routines::wrong version number" says "wrong version number".
    static const QRegularExpression library(QStringLiteral("^OpenSSL[^:]*:\\s*|error:[0-9A-Fa-f]+:[^:]*::?"));
    QString reason = detail;
    // Removes every match, not just the first: in the example one alternative takes
    // "OpenSSL/3.0.19: " and the other "error:0A00010B:SSL routines::". A detail made up of codes
    // alone ends up empty.
    reason.remove(library);
    reason = reason.trimmed();
    // Same number and tls flag as a refused certificate; only the text tells the two apart.
    return {NetErr::InternalError,
            QStringLiteral("The protected (TLS) connection to the %1 %2 (port %3) could not be made: its TLS handshake "
                           "failed%4. Nothing was sent over it, neither the user name nor the password. The server may be "
                           "set up wrongly, or something between this computer and the server may be interfering; try "
                           "again later, or ask the server's operator.")
                .arg(kind, host)
                .arg(port)
                .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)),
            true};
}

}
