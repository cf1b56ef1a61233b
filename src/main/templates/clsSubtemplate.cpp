/*
 * Packs a subtemplate's file name, two colours and default flag into one comma-separated record
 * and reads it back in the same field order, as in "a.htm,-1,255,0".
 */
#include "main/templates/clsSubtemplate.h"

#include "shared/settings/SettingsText.h"

using SettingsText::readLong;
using SettingsText::textAfter;
using SettingsText::textBefore;

QString clsSubtemplate::Settings() const
{
    return textBefore(FileName, QStringLiteral(",")) + ',' + QString::number(BackgroundColor) + ',' +
           QString::number(TextColor) + ',' + (DefaultSubtemplate ? QStringLiteral("-1") : QStringLiteral("0"));
}

void clsSubtemplate::setSettings(const QString &record)
{
    const QString comma = QStringLiteral(",");
    QString rest = record;
    auto next = [&rest, &comma]() {
        const QString field = textBefore(rest, comma);
        rest = textAfter(rest, comma);
        return field;
    };
    FileName = next();
    qint32 n = 0;
    // A colour that can't be read becomes -1, and an unreadable flag becomes false; any non-zero
    // number counts as true.
    BackgroundColor = readLong(next(), n) ? n : -1;
    TextColor = readLong(next(), n) ? n : -1;
    DefaultSubtemplate = readLong(next(), n) && n != 0;
}
