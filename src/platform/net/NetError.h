#pragma once

#include <QString>

// Error numbers of the network clients. Socket failures carry the Windows Sockets numbers
// that the error reporter knows; a server's refusal carries 20000 plus the reply code
// for the protocols that have reply codes (SMTP, FTP), and 21000 plus the status for HTTP.
namespace NetErr {
constexpr int None = 0;
constexpr int Interrupted = 10004;       // the caller cancelled the operation
constexpr int InvalidArgument = 10022;   // a value that cannot go on the wire
constexpr int NotConnected = 10057;
constexpr int NetworkUnreachable = 10051;
constexpr int ConnectionReset = 10054;
constexpr int TimedOut = 10060;
constexpr int ConnectionRefused = 10061;
constexpr int HostUnreachable = 10065;
constexpr int Disconnected = 10101;      // the server closed the connection early
constexpr int HostNotFound = 11001;
constexpr int InternalError = 20002;     // TLS failures and whatever has no number of its own
constexpr int Pop3ProtocolError = 20003;
constexpr int InvalidUser = 20006;
constexpr int InvalidPassword = 20007;   // a refused login (POP3, IMAP)
constexpr int Busy = 20010;              // an operation while the previous one runs
constexpr int MessageTooLarge = 20011;   // past the size a message may have, or more than the server told
constexpr int ReplyBase = 20000;         // + SMTP or FTP reply code, e.g. 20530, 20550
constexpr int HttpBase = 21000;          // + HTTP status, e.g. 21404
constexpr int HttpCancelled = 21000;     // a request that ended without a reply
// The IMAP client's own numbers, which reply handling and the account test tell apart.
constexpr int ImapLoginRefused = 20312;
constexpr int ImapCannotConnect = 25062; // nothing that speaks IMAP could be reached
constexpr int ImapHostNotFound = 26005;
}

// The outcome of one transfer, as a client reports it.
struct NetFailure {
    int number = NetErr::None;
    QString text;
    bool tls = false; // the protected connection could not be made: its text says so, not the login
    bool failed() const { return number != NetErr::None; }
};

namespace NetError {

// The text of a socket or client error number (the texts the error reporter shows for them).
QString text(int number);

// A failure of the connection itself (not found, refused, unreachable, reset, closed, timed
// out, not open), as against a refusal by the server or a value the client would not send.
bool isConnectionFailure(int number);

// The failure for a finished curl transfer, for the errors that do not depend on the protocol.
// curlCode is a CURLcode, osErrno the system error curl saw, detail curl's own message.
NetFailure fromCurl(int curlCode, long osErrno, const QString &detail);

// Whether a finished curl transfer failed in its TLS handshake (the server's go-ahead taken, the
// protected connection not made): CURLE_SSL_CONNECT_ERROR.
bool isTlsHandshakeFailure(int curlCode);

// The failure of a TLS handshake with the server, told as what failed: the protected connection
// to it, with the server and port, and the reason the TLS library gave (its codes left out). The
// handshake comes before the log-on, so nothing of it went out. kind names the server as the user
// knows it ("mail server", "web server").
NetFailure tlsHandshakeFailure(const QString &kind, const QString &host, int port, const QString &detail);

// Whether a finished curl transfer left a server whose certificate did not verify, where TLS was
// required (CURLE_PEER_FAILED_VERIFICATION).
bool isCertificateRefused(int curlCode);

// That refusal, told as the protected connection to the server that could not be made, with the
// server and port and why its certificate was not taken; nothing of the log-on went out.
NetFailure certificateRefusedFailure(const QString &kind, const QString &host, int port, const QString &detail);

}
