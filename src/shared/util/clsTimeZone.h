#pragma once

#include <QDateTime>
#include <QString>

// The computer's time zone as the support request shows it.
class clsTimeZone
{
public:
    // The English name of the zone's standard time ("Eastern Standard Time"), in Windows-1252:
    // a character the code page lacks becomes "0"; cut at a NUL character.
    QString GetTimeZoneName();
    // The current local date and time plus the standard-time bias (daylight saving not applied).
    QDateTime GetUTCTime();
    // UTC minus local standard time, in minutes (positive west of Greenwich).
    qint16 GetTimeZoneOffset();

    // The conversion GetTimeZoneName applies to a name.
    static QString ToAnsiName(const QString &name);
};
