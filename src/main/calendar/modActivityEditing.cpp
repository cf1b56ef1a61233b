/*
 * Stores what the calendar's add, edit and delete commands decide. AddActivity writes the activity
 * row first, since its new id is needed for the occurrence rows; EditOccurrence changes or splits
 * the activity and then points the occurrences at the right row; DeleteOccurrences removes an
 * activity along with its last date. Each of the three opens a transaction and commits as its last
 * database step, while SetActivity and SetCalendarEntries open none and rely on their caller for
 * one.
 */
#include "main/calendar/modActivityEditing.h"

#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/util/modExtLib_Dates.h"
#include "shared/util/modExtLib_Text.h"

#include <QSqlRecord>

namespace modActivityEditing {

namespace {

QString text(const QVariant &v)
{
    return modExtLib::ValueOrDefault(v, QString()).toString();
}

// For 5 March 2024, "9:30 AM" gives that day at 09:30, while free text such as "after lunch" gives
// midnight. An invalid date stays invalid whatever the time.
QDateTime withStart(const QDate &date, const QString &startTime)
{
    if (!date.isValid())
        return QDateTime();
    if (modExtLib::IsTimeText(startTime)) {
        bool ok = false;
        const QDateTime when = VB::ParseDate(startTime.trimmed(), &ok);
        if (ok && when.isValid())
            return QDateTime(date, when.time());
    }
    return QDateTime(date, QTime(0, 0));
}

}

QDateTime OccurrenceDate(const QString &dateText, const QString &startTime)
{
    return withStart(QDate::fromString(dateText.trimmed(), QStringLiteral("yyyy/MM/dd")), startTime);
}

int Occurrences(const Db &db, qint32 activityId)
{
    return db.scalar(QStringLiteral("SELECT COUNT(ActivityInstanceID) FROM ActivityInstance WHERE ActivityID = ?"), {activityId})
        .toInt();
}

qint32 SetActivity(const Db &db, qint32 calendarId, qint32 activityId, const Activity &values)
{
    const Db::Values fields = {{QStringLiteral("ContentID"), values.contentId},
                               {QStringLiteral("ActivityName"), values.name.left(100)},
                               {QStringLiteral("Location"), values.location},
                               {QStringLiteral("ActivityTime"), values.startTime},
                               {QStringLiteral("ActivityEndTime"), values.endTime}};
    // An existing row keeps its PublicationID; only a new one is given the calendar's id.
    if (activityId > 0) {
        db.update(QStringLiteral("Activity"), QStringLiteral("ActivityID"), activityId, fields);
        return activityId;
    }
    Db::Values added = fields;
    added.prepend({QStringLiteral("PublicationID"), calendarId});
    return qint32(db.add(QStringLiteral("Activity"), added));
}

// Lines whose date does not read are skipped. Existing occurrences are neither moved nor removed.
void SetCalendarEntries(const Db &db, const QString &dates, qint32 activityId, const QString &startTime)
{
    for (const QString &line : dates.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QDateTime when = OccurrenceDate(line, startTime);
        if (!when.isValid())
            continue;
        // Compares the day without the time, so an activity has at most one new occurrence a day:
        // a row at 18:00 blocks another at 09:00. A date listed twice is added once, as the second
        // check finds the first row.
        const bool present = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ActivityInstance WHERE ActivityID = ? "
                                                      "AND date(ActivityDate) = ?"),
                                       {activityId, when.date().toString(QStringLiteral("yyyy-MM-dd"))})
                                 .toInt()
            > 0;
        if (!present)
            db.add(QStringLiteral("ActivityInstance"), {{QStringLiteral("ActivityID"), activityId}, {QStringLiteral("ActivityDate"), when}});
    }
}

qint32 AddActivity(const Db &db, qint32 calendarId, const Activity &values, const QString &dates)
{
    Db::Transaction transaction(db);
    const qint32 id = SetActivity(db, calendarId, 0, values);
    SetCalendarEntries(db, dates, id, values.startTime);
    transaction.commit();
    return id;
}

// Suppose activity 5 has occurrences 11, 12 and 13, and 12 is renamed with ThisOccurrence.
// SetActivity adds a row, say 6, occurrence 12 is pointed at 6, and 11 and 13 stay with 5
// unchanged. With the other scopes row 5 itself is updated.
void EditOccurrence(const Db &db, qint32 calendarId, qint32 occurrenceId, Scope scope, const Activity &edited, const QDate &date)
{
    Db::Transaction transaction(db);
    const auto occurrence = db.find(QStringLiteral("ActivityInstance"), {QStringLiteral("ActivityInstanceID")}, {occurrenceId});
    if (!occurrence)
        return; // gone meanwhile: nothing is written in its place
    const qint32 activityId = occurrence->value(QStringLiteral("ActivityID")).toInt();
    const auto activity = db.find(QStringLiteral("Activity"), {QStringLiteral("ActivityID")}, {activityId});
    if (!activity)
        return;
    const QString oldStart = text(activity->value(QStringLiteral("ActivityTime")));
    // Decides whether the activity row needs writing. If only the date differs, nothing is split
    // off even for ThisOccurrence, and the occurrence just moves.
    const bool changed = activity->value(QStringLiteral("ContentID")).toInt() != edited.contentId
        || text(activity->value(QStringLiteral("ActivityName"))) != edited.name
        || oldStart != edited.startTime
        || text(activity->value(QStringLiteral("ActivityEndTime"))) != edited.endTime
        || text(activity->value(QStringLiteral("Location"))) != edited.location;
    qint32 target = activityId;
    if (changed)
        target = SetActivity(db, calendarId, scope == Scope::ThisOccurrence ? 0 : activityId, edited);

    const QDateTime stored = VB::FromIsoDateTime(text(occurrence->value(QStringLiteral("ActivityDate"))));
    // The stored value is compared with midnight of the edited date, so an occurrence holding a
    // time of day is rewritten even if its day is the same. The write then stores the same day
    // with the current start time.
    if (stored != QDateTime(date, QTime(0, 0)) || edited.startTime != oldStart || activityId != target) {
        if (scope == Scope::AllOccurrences) {
            for (const QSqlRecord &r : db.rows(QStringLiteral("SELECT ActivityInstanceID, ActivityDate FROM ActivityInstance "
                                                              "WHERE ActivityID = ?"),
                                               {activityId})) {
                // Each occurrence keeps its own day and takes only the new start time; the
                // editor's date is not applied to the series.
                const QDate own = VB::FromIsoDateTime(text(r.value(1))).date();
                db.update(QStringLiteral("ActivityInstance"), QStringLiteral("ActivityInstanceID"), r.value(0),
                          {{QStringLiteral("ActivityDate"), withStart(own, edited.startTime)}, {QStringLiteral("ActivityID"), target}});
            }
        } else {
            db.update(QStringLiteral("ActivityInstance"), QStringLiteral("ActivityInstanceID"), occurrenceId,
                      {{QStringLiteral("ActivityDate"), withStart(date, edited.startTime)}, {QStringLiteral("ActivityID"), target}});
        }
    }
    transaction.commit();
}

void DeleteOccurrences(const Db &db, const QList<qint32> &occurrenceIds)
{
    Db::Transaction transaction(db);
    for (const qint32 id : occurrenceIds) {
        const auto occurrence = db.find(QStringLiteral("ActivityInstance"), {QStringLiteral("ActivityInstanceID")}, {id});
        if (!occurrence)
            continue;
        const qint32 activityId = occurrence->value(QStringLiteral("ActivityID")).toInt();
        // Counted afresh for each id, before its row goes. If both occurrences of an activity are
        // deleted, the first finds a count of 2 and removes only itself; the second finds 1 and
        // takes the activity with it.
        if (Occurrences(db, activityId) == 1)
            db.remove(QStringLiteral("Activity"), QStringLiteral("ActivityID"), activityId);
        db.remove(QStringLiteral("ActivityInstance"), QStringLiteral("ActivityInstanceID"), id);
    }
    transaction.commit();
}

}
