#pragma once

#include <QByteArray>
#include <QString>

typedef struct ssl_st SSL;

// TLS taken only because the server offers it (STARTTLS, AUTH TLS) does not end on a
// certificate that does not verify: whoever could present a false one could as well strip the
// offer and have the conversation in the clear, so refusing it protects nothing and only keeps
// the user from the server (a self-signed certificate, or one named for a hosting provider's
// machine rather than the name the user typed). Such a connection is used encrypted, and its
// conversation says that the server's certificate did not verify, and why.
namespace TlsCheck {

// Why the certificate the server presented on this connection does not verify for host
// against the authorities of a PEM file and a folder of hashed certificates (either may be
// empty): its chain, then its name. Empty when it verifies.
QString whyUnverified(SSL *ssl, const QByteArray &host, const QByteArray &caFile, const QByteArray &caPath);

// The line of the conversation that says so.
QString unverifiedLine(const QString &why);

}
