/*
 * Fills a test database with publications and their activities, and builds the date values that go
 * with them. A publication is added first, because its id ties the activity to it, and the
 * activity's own id then ties its dated rows to it.
 */
#pragma once

#include "main/ground/Calendar.h"
#include "shared/settings/Db.h"

#include <QDateTime>
#include <QVariant>

#include <initializer_list>

// Calendars and their activities, stored as the activities panel stores them: the texts as the
// user typed them (Null where nothing was given), one ActivityInstance row per occurrence.
namespace CalendarData {

// Returns the new row's id, to be passed to activity() as its calendar.
inline qint32 publication(const Db &db, const QString &name, qint32 type = 1)
{
    return qint32(db.add(QStringLiteral("Publication"),
                         {{QStringLiteral("PublicationName"), name}, {QStringLiteral("PublicationTypeID"), type}}));
}

// Times are stored exactly as given, even a text that is no time. An empty list of dates adds the
// activity without any occurrence, and a date given twice is sent twice.
inline qint32 activity(const Db &db, qint32 calendar, const QVariant &name, const QVariant &location,
                       const QVariant &start, const QVariant &end, std::initializer_list<QDateTime> dates)
{
    const qint32 id = qint32(db.add(QStringLiteral("Activity"), {{QStringLiteral("PublicationID"), calendar},
                                                                 {QStringLiteral("ActivityName"), name},
                                                                 {QStringLiteral("Location"), location},
                                                                 {QStringLiteral("ActivityTime"), start},
                                                                 {QStringLiteral("ActivityEndTime"), end}}));
    for (const QDateTime &d : dates)
        db.add(QStringLiteral("ActivityInstance"),
               {{QStringLiteral("ActivityID"), id}, {QStringLiteral("ActivityDate"), d}});
    return id;
}

// Without an hour and minute the result is midnight.
inline QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Uses the program's own conversion, so tests need not repeat it.
inline double day(int y, int m, int d)
{
    return Calendar::DateValue(QDate(y, m, d));
}

// Stored as Null.
inline const QVariant Null = QVariant();

}
