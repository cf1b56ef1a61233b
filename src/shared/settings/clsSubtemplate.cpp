/*
 * Turns a subtemplate into one comma-separated record and back.
 */
#include "shared/settings/clsSubtemplate.h"

#include "platform/VBCompat.h"
#include "shared/util/modExtLib_Text.h"

using modExtLib::TextAfter;
using modExtLib::TextBefore;

QString clsSubtemplate::Settings() const
{
    return TextBefore(FileName, QStringLiteral(",")) + ',' + QString::number(BackgroundColor) + ',' +
           QString::number(TextColor) + ',' + (DefaultSubtemplate ? QStringLiteral("-1") : QStringLiteral("0"));
}

void clsSubtemplate::setSettings(const QString &record)
{
    const QString comma = QStringLiteral(",");
    QString rest = record;
    // Each call takes one field off the front of rest, so the reads below must follow the order
    // Settings writes.
    auto next = [&rest, &comma]() {
        const QString field = TextBefore(rest, comma);
        rest = TextAfter(rest, comma);
        return field;
    };
    FileName = next();
    // The record a.htm,255,x,-1 gives background 255, text colour -1 because x is no number, and
    // the default flag set.
    BackgroundColor = VB::TryCLng(next()).value_or(-1);
    TextColor = VB::TryCLng(next()).value_or(-1);
    DefaultSubtemplate = VB::TryCLng(next()).value_or(0) != 0;
}
