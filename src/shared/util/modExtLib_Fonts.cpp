#include "shared/util/modExtLib_Fonts.h"

#include <QRegularExpression>
#include <QSet>

namespace modExtLib {

QStringList PlainFontFamilies(const QStringList &families)
{
    static const QRegularExpression foundry(QStringLiteral("\\s+\\[[^\\[\\]]*\\]$"));
    QStringList plain;
    QSet<QString> seen;
    for (const QString &family : families) {
        QString name = family;
        name.remove(foundry);
        if (name.isEmpty() || seen.contains(name.toCaseFolded()))
            continue;
        seen.insert(name.toCaseFolded());
        plain << name;
    }
    return plain;
}

}
