/*
 * Reads the system time zone through Qt and works with its standard time throughout, taking the
 * current moment from Clock.
 */
#include "shared/util/clsTimeZone.h"

#include "platform/Clock.h"
#include "platform/Codec1252.h"

#include <QLocale>
#include <QTimeZone>

QString clsTimeZone::ToAnsiName(const QString &name)
{
    QString out;
    for (QChar c : name) {
        if (c == QChar(0))
            break;
        out += Codec1252::canEncode(c) ? c : QLatin1Char('0');
    }
    return out;
}

QString clsTimeZone::GetTimeZoneName()
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QString name = zone.displayName(QTimeZone::StandardTime, QTimeZone::LongName,
                                    QLocale(QLocale::English, QLocale::UnitedStates));
    // A zone without a display name is shown by its id, such as "America/New_York".
    if (name.isEmpty())
        name = QString::fromLatin1(zone.id());
    return ToAnsiName(name);
}

qint16 clsTimeZone::GetTimeZoneOffset()
{
    // Qt counts seconds east of Greenwich, hence the minus: New York's -18000 becomes 300.
    return qint16(-QTimeZone::systemTimeZone().standardTimeOffset(Clock::now()) / 60);
}

QDateTime clsTimeZone::GetUTCTime()
{
    // With that bias of 300, 14:00 on the wall clock gives 19:00.
    const QDateTime local = Clock::now().toLocalTime();
    // Plain clock arithmetic on the wall time, as the bias is added to a date without a zone.
    return QDateTime(local.date(), local.time(), Qt::UTC).addSecs(qint64(GetTimeZoneOffset()) * 60);
}
