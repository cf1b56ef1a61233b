/*
 * Stops the whole process with SIGSTOP at a moment listed in the environment variable, whose value
 * is split once and kept.
 */
#include "platform/StopPoint.h"

#include <QByteArray>
#include <QList>

#include <csignal>
#include <cstdlib>

namespace StopPoint {

void reach(const char *name)
{
    static const QList<QByteArray> names = [] {
        const char *value = std::getenv("BREVANT_STOP_AT");
        return value && *value ? QByteArray(value).split(',') : QList<QByteArray>();
    }();
    if (names.isEmpty() || !names.contains(QByteArray(name)))
        return;
    std::raise(SIGSTOP);
}

}
