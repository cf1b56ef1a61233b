#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Addresses for curl, built from the parts a client was given, so that no value can
// change what is asked of the server: names are percent-encoded, and control
// characters never reach a command line.
namespace NetUrl {

// True for a host name or an IP address that can stand in an address.
bool isHostName(const QString &host);
// True when the text holds no character below a blank (CR, LF, NUL and the like).
bool isOneLine(const QString &text);
// scheme://host:port/ followed by the path segments, each percent-encoded, joined by "/".
QByteArray make(const QString &scheme, const QString &host, int port, const QStringList &segments = {},
                bool trailingSlash = false);
inline QByteArray make(const QString &scheme, const QString &host, int port, const QString &segment)
{
    return make(scheme, host, port, QStringList{segment});
}

}
