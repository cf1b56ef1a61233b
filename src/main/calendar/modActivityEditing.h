#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class Db;

// The rows behind the calendar's activity commands: an activity (Activity), its dates
// (ActivityInstance) and the date-and-time an occurrence holds. A command that touches several
// rows runs in one transaction, so a failure leaves the calendar as it was.
namespace modActivityEditing {

// The occurrence's stored value: the "yyyy/mm/dd" date with the start time of day when the
// start text reads as a time, else the date at midnight. Invalid when the date does not read.
QDateTime OccurrenceDate(const QString &dateText, const QString &startTime);

struct Activity {
    qint32 contentId = 0;
    QString name;          // kept to its first 100 characters
    QString location;
    QString startTime;
    QString endTime;
};

// Adds the activity to the calendar (id 0) or changes that row; gives its ActivityID.
qint32 SetActivity(const Db &db, qint32 calendarId, qint32 activityId, const Activity &values);
// Adds an occurrence for every "yyyy/mm/dd" line (split at CR LF) that the activity lacks.
void SetCalendarEntries(const Db &db, const QString &dates, qint32 activityId, const QString &startTime);

// A new activity with its dates, in one transaction; gives its ActivityID.
qint32 AddActivity(const Db &db, qint32 calendarId, const Activity &values, const QString &dates);

// How an edit applies to a repeated activity.
enum class Scope { WholeActivity, AllOccurrences, ThisOccurrence };

// Stores an edit of the occurrence: the activity row changed in place or split off, and the
// occurrence rows moved or re-timed, all in one transaction. `date` is the editor's date.
void EditOccurrence(const Db &db, qint32 calendarId, qint32 occurrenceId, Scope scope, const Activity &edited,
                    const QDate &date);

// Deletes the occurrences, each activity with its last one, in one transaction. An occurrence
// already gone is passed over.
void DeleteOccurrences(const Db &db, const QList<qint32> &occurrenceIds);

// How many occurrences the activity has.
int Occurrences(const Db &db, qint32 activityId);

}
