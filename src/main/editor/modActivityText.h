#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Db;

// The activities of a calendar as the content editor writes them into a text: the day list
// ("Activities for ..." and one block per activity) and the columns of the week table; also
// the time list of the activity fields and the week (Sunday to Saturday) of a day. Dates go
// into the queries as bound ISO texts; a stored ActivityDate may carry a time of day, and
// only its day counts.
namespace modActivityText {

// The 57 entries of the start and end time lists: "7:00 AM" to "9:00 PM" by quarter hours.
QStringList TimeList();

// True when the text reads as a day, with or without a time of day: a time box refuses it.
// A time of day alone, or a text that is no date at all, is false.
bool IsDateText(const QString &text);

// The Sunday that starts the day's week and the Saturday that ends it, read back from the
// week range the date helpers write for it.
void WeekOf(const QDate &day, QDate &first, QDate &last);

// One occurrence of an activity on a day, its texts as the user entered them (Null as empty).
struct Activity {
    QString Name;
    QString Location;
    QString StartTime;
    QString EndTime;
};

// The activities of the calendar publication on the day, in the order of their stored dates,
// then of their ids; an activity with two occurrences that day comes twice.
QList<Activity> ActivitiesOn(const Db &db, qint32 publicationId, const QDate &day);

// The days from `from` to `to` (both included, `to` at its midnight) on which the calendar
// has an activity, each once, ascending.
QList<QDate> ActivityDays(const Db &db, qint32 publicationId, const QDate &from, const QDate &to);

// The day list: "Activities for " and the day written "dddd, " followed by the date pattern,
// then for each activity an empty line, its name, "Location: ..." and "When: start - end"
// lines as far as they are given. Lines end with "\n", the control's paragraph end; nothing
// follows the last line.
QString DayList(const QDate &day, const QString &datePattern, const QList<Activity> &activities);

// The full weekday names from Sunday to Saturday: the week table's first row.
QStringList WeekdayNames();

// A week table's day column: the day as "mmm d", then for each activity an empty line, its
// name, its location and its times as far as they are given, without labels.
QString WeekColumn(const QDate &day, const QList<Activity> &activities);

}
