// The records an import left out, and what the user is told of them at its end.
#include "main/members/modMemberImport.h"

#include "shared/util/modExtLib_Text.h"

namespace modMemberImport {

QString InvalidRecordsText(const QStringList &mapping, const QStringList &records)
{
    const auto line = [](const QStringList &values) {
        QStringList quoted;
        for (QString v : values)
            quoted << QLatin1Char('"') + v.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        return quoted.join(QLatin1Char(','));
    };
    QStringList lines = {line(mapping)};
    for (const QString &r : records)
        lines << line(r.split(ValueSeparator));
    return lines.join(QStringLiteral("\r\n"));
}

QString InvalidRecordsMessage(int count)
{
    return QStringLiteral("%1 %2 %3 not imported because of an invalid email address. You can store this information into a "
                          "file for you to inspect and correct. Would you like to save the information now?")
        .arg(QString::number(count), modExtLib::Pluralize(count, QStringLiteral("record")),
             count == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

}
