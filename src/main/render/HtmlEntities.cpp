/*
 * Finds a character reference by binary search, which needs kEntities sorted by strcmp order,
 * capitals before small letters.
 */
#include "main/render/HtmlEntities.h"

#include <algorithm>
#include <cstring>

namespace HtmlEntities {

QString lookup(const QString &name)
{
    if (name.isEmpty() || name.size() > kLongestName)
        return QString();
    const QByteArray key = name.toLatin1();
    const Entity *end = kEntities + kEntityCount;
    const Entity *it = std::lower_bound(kEntities, end, key.constData(),
                                        [](const Entity &e, const char *k) { return std::strcmp(e.name, k) < 0; });
    // lower_bound gives the first name not below the key, which may be a different one.
    if (it == end || std::strcmp(it->name, key.constData()) != 0)
        return QString();
    QString out;
    const char32_t cps[2] = {it->first, it->second};
    out.append(QString::fromUcs4(cps, it->second ? 2 : 1));
    return out;
}

}
