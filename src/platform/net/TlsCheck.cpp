#include "platform/net/TlsCheck.h"

#include <QHostAddress>
#include <QMap>
#include <QStringList>

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <mutex>

namespace {

// The authorities, read once for each pair of places: a connection is checked after its
// handshake, and reading the system's whole bundle each time would cost more than the check.
X509_STORE *storeFor(const QByteArray &caFile, const QByteArray &caPath)
{
    static std::mutex lock;
    static QMap<QByteArray, X509_STORE *> stores;
    const std::lock_guard<std::mutex> guard(lock);
    const QByteArray key = caFile + '\0' + caPath;
    if (X509_STORE *store = stores.value(key))
        return store;
    X509_STORE *store = X509_STORE_new();
    if (!caFile.isEmpty())
        X509_STORE_load_file(store, caFile.constData());
    if (!caPath.isEmpty())
        X509_STORE_load_path(store, caPath.constData());
    stores.insert(key, store); // kept for the life of the program
    return store;
}

// Whether the certificate is made out to host. As curl checks it: an address is looked for
// among the certificate's alternative addresses, and a certificate that has no alternative
// names at all is taken by its common name, for a name or an address.
bool namesHost(X509 *certificate, const QByteArray &host)
{
    if (QHostAddress(QString::fromLatin1(host)).isNull())
        return X509_check_host(certificate, host.constData(), size_t(host.size()), 0, nullptr) == 1;
    if (X509_check_ip_asc(certificate, host.constData(), 0) == 1)
        return true;
    if (X509_get_ext_by_NID(certificate, NID_subject_alt_name, -1) >= 0)
        return false;
    return X509_check_host(certificate, host.constData(), size_t(host.size()), 0, nullptr) == 1;
}

}

QString TlsCheck::whyUnverified(SSL *ssl, const QByteArray &host, const QByteArray &caFile, const QByteArray &caPath)
{
    X509 *certificate = SSL_get0_peer_certificate(ssl);
    if (!certificate)
        return QStringLiteral("the server presented no certificate");
    QStringList why;
    X509_STORE_CTX *context = X509_STORE_CTX_new();
    if (!context)
        return QStringLiteral("the certificate could not be checked");
    // The chain as the server sent it, for the authorities a verified connection trusts.
    if (X509_STORE_CTX_init(context, storeFor(caFile, caPath), certificate, SSL_get_peer_cert_chain(ssl)) == 1) {
        X509_STORE_CTX_set_default(context, "ssl_server");
        if (X509_verify_cert(context) != 1)
            why << QString::fromUtf8(X509_verify_cert_error_string(X509_STORE_CTX_get_error(context)));
    } else {
        why << QStringLiteral("the certificate could not be checked");
    }
    X509_STORE_CTX_free(context);
    if (!namesHost(certificate, host))
        why << QStringLiteral("it is not made out to %1").arg(QString::fromUtf8(host));
    return why.join(QStringLiteral("; "));
}

QString TlsCheck::unverifiedLine(const QString &why)
{
    return QStringLiteral("TLS: the server's certificate did not verify (%1): the connection is encrypted, but the "
                          "server is not authenticated")
        .arg(why);
}
