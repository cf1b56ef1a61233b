/*
 * Checks host names and single-line texts, and builds URLs whose path segments are
 * percent-encoded.
 */
#include "platform/net/NetUrl.h"

#include <QHostAddress>
#include <QUrl>

namespace NetUrl {

bool isOneLine(const QString &text)
{
    // Tabs are refused as well as line ends; an empty text passes.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

bool isHostName(const QString &host)
{
    if (host.isEmpty() || !isOneLine(host))
        return false;
    // Addresses are tried first, since the colons of an IPv6 address would fail the loop below.
    QHostAddress address;
    if (address.setAddress(host))
        return true;
    for (const QChar c : host) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

QByteArray make(const QString &scheme, const QString &host, int port, const QStringList &segments, bool trailingSlash)
{
    QByteArray url = scheme.toLatin1() + "://";
    QHostAddress address;
    // IPv6 needs brackets, or its colons would run into the port.
    if (address.setAddress(host) && address.protocol() == QAbstractSocket::IPv6Protocol)
        url += '[' + host.toLatin1() + ']';
    else
        url += QUrl::toAce(host);
    if (port > 0)
        url += ':' + QByteArray::number(port);
    url += '/';
    // Encoding each segment before joining turns a slash inside a name into %2F: "a/b" and "c"
    // give a%2Fb/c.
    QByteArrayList parts;
    for (const QString &s : segments)
        parts << QUrl::toPercentEncoding(s);
    url += parts.join('/');
    if (trailingSlash && !segments.isEmpty())
        url += '/';
    return url;
}

}
