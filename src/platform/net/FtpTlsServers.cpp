/*
 * Keeps one set of server keys for the whole process behind a mutex, so calls from different
 * threads do not collide.
 */
#include "platform/net/FtpTlsServers.h"

#include <QMutex>
#include <QSet>

namespace FtpTlsServers {

namespace {

QMutex g_lock;

QSet<QString> &servers()
{
    static QSet<QString> known;
    return known;
}

}

// " Example.COM " with port 21 gives "example.com:21".
QString key(const QString &host, int port)
{
    return host.trimmed().toLower() + QLatin1Char(':') + QString::number(port);
}

bool contains(const QString &key)
{
    // Lookups compare strings exactly.
    const QMutexLocker locked(&g_lock);
    return servers().contains(key);
}

void add(const QString &key)
{
    const QMutexLocker locked(&g_lock);
    servers().insert(key);
}

void forget()
{
    const QMutexLocker locked(&g_lock);
    servers().clear();
}

}
