/*
 * Looks up a calendar's activities in the database and turns them into plain text for a day list
 * or a week table. ActivityDays tells which days have something on them, ActivitiesOn fetches one
 * day's rows, and DayList or WeekColumn writes those rows out. WeekOf and WeekdayNames give the
 * week's bounds and headings, while TimeList and IsDateText serve the time fields. The functions
 * keep no state between calls; the two that query take the open database from the caller.
 */
#include "main/editor/modActivityText.h"

#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/util/modExtLib_Dates.h"
#include "shared/util/modExtLib_Text.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <QTime>

namespace modActivityText {

namespace {

// A "yyyy/MM/dd" text with the user's date separator, read back as a day.
QDate readSortDate(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("\\D+"));
    // Any run of non-digits separates, so "2024/03/05" and "2024.03.05" both give 2024, 03, 05.
    // Other than three parts yields an invalid date.
    const QStringList parts = text.trimmed().split(separators, Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return {};
    return QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
}

// Stored dates are ISO texts, "yyyy-MM-dd" with or without a time after it: bound as the
// plain day, such a text sorts at or after its day's midnight and before the next day.
QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString text(const QSqlRecord &row, const char *field)
{
    // Null becomes an empty string here, which is what the isEmpty tests in DayList and WeekColumn
    // rely on to drop a line.
    return modExtLib::ValueOrDefault(row.field(QLatin1String(field)), QString()).toString();
}

}

QStringList TimeList()
{
    QStringList times;
    // QTime wraps at midnight, so the last entry must stay below 23:45: from there the next step
    // is 0:00, which still passes the test, and the loop would not end.
    for (QTime t(7, 0); t <= QTime(21, 0); t = t.addSecs(15 * 60))
        times << VB::FormatDate(QDateTime(QDate(1899, 12, 30), t), QStringLiteral("h:nn AM/PM"));
    return times;
}

bool IsDateText(const QString &text)
{
    bool ok = false;
    const QDateTime when = VB::ParseDate(text, &ok);
    // A time of day alone reads as a time on day 0 (30 December 1899).
    return ok && QDate(1899, 12, 30).daysTo(when.date()) >= 1;
}

void WeekOf(const QDate &day, QDate &first, QDate &last)
{
    const QString range = modExtLib::FormatWeekRange(day);
    // The spaces matter: a date separator of "-" inside either date must not be taken for the
    // middle of the range.
    const QString separator = QStringLiteral(" - ");
    first = readSortDate(modExtLib::TextBefore(range, separator));
    last = readSortDate(modExtLib::TextAfter(range, separator));
}

QList<Activity> ActivitiesOn(const Db &db, qint32 publicationId, const QDate &day)
{
    const QList<QSqlRecord> rows = db.rows(
        QStringLiteral("SELECT a.ActivityName, a.Location, a.ActivityTime, a.ActivityEndTime "
                       "FROM ActivityInstance AS i INNER JOIN Activity AS a ON i.ActivityID = a.ActivityID "
                       "WHERE a.PublicationID = ? AND i.ActivityDate >= ? AND i.ActivityDate < ? "
                       "ORDER BY i.ActivityDate, a.ActivityID"),
        {publicationId, dayText(day), dayText(day.addDays(1))});
    QList<Activity> out;
    out.reserve(rows.size());
    // The fields are filled by position and are all strings, so the order here must follow the
    // Activity struct; a swap would still compile.
    for (const QSqlRecord &row : rows)
        out.append({text(row, "ActivityName"), text(row, "Location"), text(row, "ActivityTime"),
                    text(row, "ActivityEndTime")});
    return out;
}

QList<QDate> ActivityDays(const Db &db, qint32 publicationId, const QDate &from, const QDate &to)
{
    // The end is included at its midnight: an occurrence stored without a time of day on that
    // day counts, one later that day does not.
    const QList<QSqlRecord> rows = db.rows(
        QStringLiteral("SELECT DISTINCT substr(i.ActivityDate, 1, 10) AS Day "
                       "FROM Activity AS a INNER JOIN ActivityInstance AS i ON a.ActivityID = i.ActivityID "
                       "WHERE a.PublicationID = ? AND i.ActivityDate >= ? AND i.ActivityDate <= ? ORDER BY 1"),
        {publicationId, dayText(from), VB::IsoDateTime(QDateTime(to, QTime(0, 0)))});
    QList<QDate> days;
    for (const QSqlRecord &row : rows) {
        // A stored text whose first ten characters are no real date is left out rather than
        // returned as an invalid day.
        const QDate d = QDate::fromString(row.value(0).toString(), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            days.append(d);
    }
    return days;
}

QString DayList(const QDate &day, const QString &datePattern, const QList<Activity> &activities)
{
    QString out = QStringLiteral("Activities for ") + VB::FormatDate(day, QStringLiteral("dddd, ") + datePattern);
    for (const Activity &a : activities) {
        // The blank line comes before each block, so with no activities the heading stands alone.
        out += QStringLiteral("\n\n") + a.Name;
        if (!a.Location.isEmpty())
            out += QStringLiteral("\nLocation: ") + a.Location;
        // An end time without a start time is not written.
        if (!a.StartTime.isEmpty()) {
            out += QStringLiteral("\nWhen: ") + a.StartTime;
            if (!a.EndTime.isEmpty())
                out += QStringLiteral(" - ") + a.EndTime;
        }
    }
    return out;
}

QStringList WeekdayNames()
{
    QStringList names;
    // 1 January 2006 was a Sunday.
    for (int k = 0; k < 7; ++k)
        names << VB::FormatDate(QDate(2006, 1, 1).addDays(k), QStringLiteral("dddd"));
    return names;
}

QString WeekColumn(const QDate &day, const QList<Activity> &activities)
{
    // The pattern is fixed, unlike DayList's: 5 March gives "Mar 5", without weekday or year.
    QString out = VB::FormatDate(day, QStringLiteral("mmm d"));
    for (const Activity &a : activities) {
        out += QStringLiteral("\n\n") + a.Name;
        if (!a.Location.isEmpty())
            out += QStringLiteral("\n") + a.Location;
        if (!a.StartTime.isEmpty()) {
            out += QStringLiteral("\n") + a.StartTime;
            if (!a.EndTime.isEmpty())
                out += QStringLiteral(" - ") + a.EndTime;
        }
    }
    return out;
}

}
