#include "shared/settings/Db.h"

#include "platform/BvnError.h"
#include "shared/settings/DbFixture.h"
#include "shared/settings/DbBatch.h"
#include "shared/settings/modDatabaseCheck.h"
#include "support/ChildTest.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

// Two programs on one file, as the main program and the monitor or the sender share bvn.mdb and
// response.mdb. The program that keeps its connections is this test program started again
// (DbSharingChild.HoldConnections); the test itself is the other program, which opens the file,
// writes and closes, as the monitor does after each fetch.

namespace {

const char *kPathVariable = "BVN_DB_SHARING_CHILD_PATH";

int countOf(const QString &path, const QString &name)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sharing.count"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM T WHERE Name = '%1'").arg(name)) && q.next())
                count = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sharing.count"));
    return count;
}

}

// The program that keeps its connections: everything a program does when it opens its files
// (the look at the file, several connections, a batched run), then, on "write", a row through
// the first connection, and on the end of its input, a clean close. Run on its own it has
// nothing to do.
TEST(DbSharingChild, HoldConnections)
{
    const QString path = QString::fromUtf8(qgetenv(kPathVariable));
    if (path.isEmpty())
        GTEST_SKIP() << "the child side of DbSharing.AnotherProgramsCloseLeavesTheLogOfAProgramThatKeepsItsConnections";
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    modDatabaseCheck::CheckDatabaseFile(path, false);
    Db first = Db::open(path, QStringLiteral("first"));
    Db second = Db::open(path, QStringLiteral("second"));
    modDatabaseCheck::CheckDatabaseFile(path, false);
    Db third = Db::open(path, QStringLiteral("third"));
    {
        DbBatch batch(third);
        third.exec(QStringLiteral("INSERT INTO T (Name) VALUES ('batch')"));
        batch.commit();
    }
    for (const Db &db : {first, second, third})
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM T"));
    std::cout << "ready" << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "write") {
            first.exec(QStringLiteral("INSERT INTO T (Name) VALUES ('kept')"));
            // What the other program wrote meanwhile is seen through every connection.
            std::cout << "sees " << first.scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE Name = 'other'")).toInt()
                      << ' ' << second.scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE Name = 'other'")).toInt() << std::endl;
        }
    }
    third.close();
    second.close();
    first.close();
}

// A plain read of the file beside the engine drops the locks of the program's connections; the
// other program's close then took the write-ahead log away under them, and the row it wrote
// before was lost when the first program closed.
TEST(DbSharing, AnotherProgramsCloseLeavesTheLogOfAProgramThatKeepsItsConnections)
{
    Db made = DbFixture::createReply(QStringLiteral("sharing.made"));
    const QString path = made.path();
    made.exec(QStringLiteral("CREATE TABLE T (TID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(50))"));
    made.close();

    QProcess child;
    ASSERT_TRUE(ChildTest::start(child, QStringLiteral("DbSharingChild.HoldConnections"), {{kPathVariable, path}}));
    ASSERT_EQ(ChildTest::lineStartingWith(child, QStringLiteral("ready")), QStringLiteral("ready"));

    // The other program: opens, looks, closes (a fetch that found nothing), then opens again,
    // writes and closes (a fetch that stored a reply), as the monitor does.
    const auto otherProgram = [&](const QString &sql) {
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sharing.other"));
            other.setDatabaseName(path);
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            EXPECT_TRUE(other.open());
            QSqlQuery q(other);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            q.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sharing.other"));
        EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal"))) << "the log went while the first program held it";
        EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-shm")));
    };
    otherProgram(QStringLiteral("SELECT COUNT(*) FROM T"));
    otherProgram(QStringLiteral("INSERT INTO T (Name) VALUES ('other')"));

    child.write("write\n");
    EXPECT_EQ(ChildTest::lineStartingWith(child, QStringLiteral("sees")), QStringLiteral("sees 1 1"));
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);

    // Both programs have ended: every committed row is in the file.
    EXPECT_EQ(countOf(path, QStringLiteral("other")), 1);
    EXPECT_EQ(countOf(path, QStringLiteral("kept")), 1);
    EXPECT_EQ(countOf(path, QStringLiteral("batch")), 1);
}
