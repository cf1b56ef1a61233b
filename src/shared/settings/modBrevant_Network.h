#pragma once

#include "platform/net/FtpClient.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PopClient.h"
#include "platform/net/SmtpClient.h"

#include <memory>
#include <utility>

class clsSettings;

// Every FTP, HTTP, POP3 and SMTP connection of the programs starts from one of these
// factories, so the proxy the user stored for the protocol (w.bvl in the data folder) is
// never forgotten. Each call reads w.bvl afresh: a proxy saved a moment ago applies to the
// next client made, in every program, while clients already made keep theirs. The caller
// owns the client. A damaged w.bvl raises its BvnError to the caller.
namespace modBrevant {

std::unique_ptr<FtpClient> NewFtpClient();
std::unique_ptr<HttpClient> NewHttpClient();
// listOnLogin: whether the login also reads the mailbox's list of messages (the main
// program and the response monitor want it; the sender only checks the account). The client
// waits 15 seconds for a server.
std::unique_ptr<PopClient> NewPopClient(bool listOnLogin);
// The same with the proxy given: a program that must go on when w.bvl cannot be read makes its
// client with the proxy it could read, or none.
std::unique_ptr<PopClient> NewPopClient(bool listOnLogin, const NetProxy &proxy);
std::unique_ptr<SmtpClient> NewSmtpClient();

// The proxy of five stored values: none unless the kind is above 0 (a host and port filled
// in under kind 0 stay unused). The port is handed over as stored, also above 32767.
NetProxy ProxyOf(qint32 kind, const QString &host, qint32 port, const QString &login, const QString &password);

// The stored proxy of each protocol in a loaded settings object, or as w.bvl holds it now (a
// damaged w.bvl raises its BvnError).
enum class ProxyProtocol { Http, Ftp, Pop, Smtp };
NetProxy StoredProxy(const clsSettings &settings, ProxyProtocol protocol);
NetProxy StoredProxy(ProxyProtocol protocol);

// A mailing list keeps no port of its incoming server: "host:port" names one. The host and the
// port of a stored server text, the default port when it names none.
std::pair<QString, int> IncomingServer(const QString &server, int defaultPort);

// The server a failed connection went to, for the text that tells of the failure: "Web server:
// ftp.example.com, port 21" for the kind "Web server". "Refused" or "timed out" alone does not
// say where, and a wrong host or port is a common cause.
QString ServerTried(const QString &kind, const QString &host, int port);
// Whether an error number says that no server could be reached there, or that what answered did
// not keep to the conversation (not found, refused, unreachable, silent, another protocol, the
// connection dropped): the failures that name the server tried.
bool IsConnectionFailure(qint32 number);
// The lines a box about a failed connection to a mail server ends with: a blank line and the
// server tried, when the error says it could not be reached; else nothing.
QString MailServerTried(qint32 number, const QString &host, int port);

}
