/*
 * Runs the functions that add, edit and delete calendar activities against a database file and
 * reads the outcome back with SQL. An activity is one row of Activity, and its dates are rows of
 * ActivityInstance that carry its ActivityID. A test adds through AddActivity, changes through
 * EditOccurrence or DeleteOccurrences, then compares the stored dates. Some queries take MIN, MAX
 * or COUNT over a whole table, so a test has to start without activities.
 */
#include "main/calendar/modActivityEditing.h"

#include "support/TestEnvironment.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

using modActivityEditing::Activity;
using modActivityEditing::Scope;

namespace {

class ActivityEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Db::OpenOptions options;
        options.create = true;
        db = Db::open(TestEnvironment::home() + QStringLiteral("bvn.mdb"), QStringLiteral("test.calendar.editing"), options);
        modSchema::CreateMainDatabase(db);
    }
    void TearDown() override { db.close(); }

    // The dates come back as the stored text. Year first and zero padded, they sort as text in the
    // order of time, so the expected lists are written in that order.
    QStringList occurrences(qint32 activityId) const
    {
        QStringList out;
        for (const QSqlRecord &r : db.rows(QStringLiteral("SELECT ActivityDate FROM ActivityInstance WHERE ActivityID = ? "
                                                          "ORDER BY ActivityDate"),
                                           {activityId}))
            out << r.value(0).toString();
        return out;
    }

    Db db;
};

TEST_F(ActivityEditingTest, OccurrenceDateTakesATimeOnlyWhenTheStartReadsAsOne)
{
    // 9:00 AM and 7:30 PM become 09:00 and 19:30. Text that is no time, or no text, leaves
    // midnight instead of failing.
    const struct { const char *date, *start, *stored; } cases[] = {
        {"2005/01/03", "9:00 AM", "2005-01-03T09:00:00"},
        {"2005/01/03", "7:30 PM", "2005-01-03T19:30:00"},
        {"2005/01/03", "after lunch", "2005-01-03T00:00:00"},
        {"2005/01/03", "", "2005-01-03T00:00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modActivityEditing::OccurrenceDate(QString::fromLatin1(c.date), QString::fromLatin1(c.start)),
                  QDateTime::fromString(QString::fromLatin1(c.stored), Qt::ISODate))
            << c.start;
    // The date has to be written year first: 1/3/2005 gives an invalid value, not a guess at day
    // and month.
    EXPECT_FALSE(modActivityEditing::OccurrenceDate(QStringLiteral("1/3/2005"), QString()).isValid());
}

TEST_F(ActivityEditingTest, AddStoresOneRowPerDate)
{
    // Dates are passed as one text with a carriage return and line feed between them; three lines
    // make three rows under the returned ActivityID.
    const qint32 id = modActivityEditing::AddActivity(
        db, 12, Activity{0, QString(120, u'x'), QStringLiteral("Hall"), QStringLiteral("9:00 AM"), QString()},
        QStringLiteral("2005/01/03\r\n2005/01/10\r\n2005/01/17"));
    EXPECT_EQ(occurrences(id), QStringList({"2005-01-03 09:00:00", "2005-01-10 09:00:00", "2005-01-17 09:00:00"}));
    // The name of 120 characters is cut to 100 when stored.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT length(ActivityName) FROM Activity WHERE ActivityID = ?"), {id}).toInt(), 100);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PublicationID FROM Activity WHERE ActivityID = ?"), {id}).toInt(), 12);
}

TEST_F(ActivityEditingTest, EditScopes)
{
    const Activity choir{0, QStringLiteral("Choir"), QStringLiteral("Hall"), QStringLiteral("7:00 PM"), QString()};
    const qint32 id = modActivityEditing::AddActivity(db, 12, choir, QStringLiteral("2005/01/03\r\n2005/01/17"));
    const qint32 first = db.scalar(QStringLiteral("SELECT MIN(ActivityInstanceID) FROM ActivityInstance")).toInt();

    // All occurrences: each keeps its date and takes the new time; the editor's date is not used.
    Activity later = choir;
    later.startTime = QStringLiteral("8:00 PM");
    modActivityEditing::EditOccurrence(db, 12, first, Scope::AllOccurrences, later, QDate(2005, 2, 1));
    EXPECT_EQ(occurrences(id), QStringList({"2005-01-03 20:00:00", "2005-01-17 20:00:00"}));

    // This occurrence: the editor saved the text as a new row, so the date is split off into a
    // new activity of the calendar with the editor's date.
    later.contentId = 9;
    modActivityEditing::EditOccurrence(db, 12, first, Scope::ThisOccurrence, later, QDate(2005, 1, 4));
    EXPECT_EQ(occurrences(id), QStringList({"2005-01-17 20:00:00"}));
    // The occurrence keeps its ActivityInstanceID when it is split off, so the same ID leads to
    // the new activity.
    const qint32 split = db.scalar(QStringLiteral("SELECT ActivityID FROM ActivityInstance WHERE ActivityInstanceID = ?"), {first}).toInt();
    EXPECT_NE(split, id);
    EXPECT_EQ(occurrences(split), QStringList({"2005-01-04 20:00:00"}));

    // A single occurrence moves to the date picked.
    modActivityEditing::EditOccurrence(db, 12, first, Scope::WholeActivity, later, QDate(2005, 1, 5));
    EXPECT_EQ(occurrences(split), QStringList({"2005-01-05 20:00:00"}));
    // Two remain, the original and the split-off one: moving the single date updated its activity
    // without adding another.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity")).toInt(), 2);
}

TEST_F(ActivityEditingTest, DeleteRollsBackWhenARowCannotGo)
{
    const qint32 id = modActivityEditing::AddActivity(db, 12, Activity{0, QStringLiteral("Choir"), {}, {}, {}},
                                                      QStringLiteral("2005/01/03\r\n2005/01/17"));
    const QList<qint32> ids = {db.scalar(QStringLiteral("SELECT MIN(ActivityInstanceID) FROM ActivityInstance")).toInt(),
                               db.scalar(QStringLiteral("SELECT MAX(ActivityInstanceID) FROM ActivityInstance")).toInt()};
    // A trigger refuses the second deletion: the first stays as well.
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON ActivityInstance WHEN old.ActivityInstanceID = %1 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(ids[1]));
    EXPECT_ANY_THROW(modActivityEditing::DeleteOccurrences(db, ids));
    EXPECT_EQ(occurrences(id).size(), 2);
    db.exec(QStringLiteral("DROP TRIGGER refuse"));
    // The same IDs are still valid, as the rollback kept both rows. With the last date gone the
    // activity goes too, leaving Activity empty.
    modActivityEditing::DeleteOccurrences(db, ids);
    EXPECT_TRUE(occurrences(id).isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity")).toInt(), 0);
}

}
