#include "shared/settings/DbBatch.h"

#include "platform/BvnError.h"
#include "shared/settings/DbFixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

Db scratch(const QString &connection)
{
    Db db = DbFixture::createEmpty(QStringLiteral("batch.db"), connection);
    if (!db.hasTable(QStringLiteral("T")))
        db.exec(QStringLiteral("CREATE TABLE \"T\" (\"TID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(255))"));
    return db;
}

class DbBatchTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        DbBatch::setLimits();
        DbBatch::setBetweenBatches({});
    }
};

}

TEST_F(DbBatchTest, AnotherProgramWritesWhileALongRunWrites)
{
    Db db = scratch(QStringLiteral("importer"));
    const QString path = db.path();

    // Brevsend, in its own thread with its own connection and a short busy timeout, writes a few
    // times while the run goes on; each write must get in well within its timeout. One long
    // transaction locks it out; batches begun again at once still starve it.
    std::atomic<bool> running{true};
    std::vector<qint64> waits;
    std::vector<bool> written;
    std::thread sender([&] {
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sender"));
            other.setDatabaseName(path);
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
            if (other.open()) {
                QSqlQuery insert(other);
                while (running) {
                    QThread::msleep(150);
                    QElapsedTimer clock;
                    clock.start();
                    written.push_back(insert.exec(QStringLiteral("INSERT INTO \"T\" (\"Name\") VALUES ('sender')")));
                    waits.push_back(clock.elapsed());
                }
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sender"));
    });

    // Batches of a quarter of a second keep the run short; the waits scale with the batch.
    DbBatch::setLimits(250);
    QElapsedTimer run;
    run.start();
    int batches = 0;
    {
        DbBatch batch(db);
        while (run.elapsed() < 1400) {
            db.add(QStringLiteral("T"), {{QStringLiteral("Name"), QStringLiteral("imported")}});
            QThread::msleep(1); // a unit of real work
            batch.next();
        }
        batch.commit();
        batches = batch.committed();
    }
    running = false;
    sender.join();

    EXPECT_GE(batches, 4);
    ASSERT_GE(written.size(), 4u);
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_TRUE(written[i]) << "write " << i << " locked out";
        EXPECT_LT(waits[i], 700) << "write " << i;
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"T\" WHERE \"Name\" = 'sender'")).toInt(), int(written.size()));
}

TEST_F(DbBatchTest, AFailureTakesBackOnlyTheBatchInProgress)
{
    Db db = scratch(QStringLiteral("importer"));
    Db::OpenOptions impatient;
    impatient.busyTimeoutMs = 1;
    Db other = Db::open(db.path(), QStringLiteral("other"), impatient);
    DbBatch::setLimits(60000, 3, 0);
    int between = 0;
    DbBatch::setBetweenBatches([&] {
        // No transaction is open here: another program's write gets in at once.
        other.add(QStringLiteral("T"), {{QStringLiteral("Name"), QStringLiteral("between")}});
        ++between;
    });
    try {
        DbBatch batch(db);
        for (int unit = 1; unit <= 7; ++unit) {
            db.add(QStringLiteral("T"), {{QStringLiteral("Name"), QString::number(unit)}});
            if (unit == 7)
                throw BvnError(5, QStringLiteral("cut off"));
            batch.next();
        }
        ADD_FAILURE() << "no error";
    } catch (const BvnError &) {
    }
    EXPECT_EQ(between, 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(\"Name\", '|') FROM (SELECT \"Name\" FROM \"T\" ORDER BY \"TID\")"))
                  .toString(),
              QStringLiteral("1|2|3|between|4|5|6|between"));
    other.close();
}

TEST_F(DbBatchTest, InsideAnOpenTransactionTheBatchesAreItsSavepoints)
{
    Db db = scratch(QStringLiteral("importer"));
    DbBatch::setLimits(60000, 1, 0);
    {
        Db::Transaction outer(db);
        DbBatch batch(db);
        for (int unit = 0; unit < 3; ++unit) {
            db.add(QStringLiteral("T"), {{QStringLiteral("Name"), QStringLiteral("inner")}});
            batch.next();
        }
        batch.commit();
        // Dropped without commit: everything the batches wrote goes with the outer transaction.
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"T\"")).toInt(), 0);
}

TEST_F(DbBatchTest, WhatARunWroteIsInTheFileItselfAfterEachPauseAndAtItsEnd)
{
    // The other programs read the file through the write-ahead log; a run that left its rows in
    // the log would make every reader search it, and a commit that copied them would hold the
    // run's next batch back. The copy is made in the pauses and once more at the end.
    Db db = scratch(QStringLiteral("importer"));
    const QString path = db.path();
    const QString longName(400, QLatin1Char('x'));
    DbBatch::setLimits(60000, 100, 0);
    QList<qint64> sizes;
    DbBatch::setBetweenBatches([&] { sizes << QFileInfo(path).size(); });
    const qint64 before = QFileInfo(path).size();
    {
        DbBatch batch(db);
        for (int unit = 0; unit < 250; ++unit) {
            db.add(QStringLiteral("T"), {{QStringLiteral("Name"), longName}});
            batch.next();
        }
        batch.commit();
    }
    const qint64 after = QFileInfo(path).size();
    ASSERT_EQ(sizes.size(), 2);
    // 100 rows of 400 bytes fill about ten pages of 4 KB.
    EXPECT_GT(sizes.at(0), before + 30000);
    EXPECT_GT(sizes.at(1), sizes.at(0) + 30000);
    EXPECT_GT(after, sizes.at(1) + 15000);

    // The connection is left with its own settings: later commits wait for the disk again.
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA wal_autocheckpoint")).toInt(), 1000);
}

TEST_F(DbBatchTest, AFailedRunLeavesTheConnectionWithItsOwnSettings)
{
    Db db = scratch(QStringLiteral("importer"));
    DbBatch::setLimits(60000, 2, 0);
    try {
        DbBatch batch(db);
        for (int unit = 1; unit <= 5; ++unit) {
            db.add(QStringLiteral("T"), {{QStringLiteral("Name"), QString::number(unit)}});
            if (unit == 5)
                throw BvnError(5, QStringLiteral("cut off"));
            batch.next();
        }
    } catch (const BvnError &) {
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"T\"")).toInt(), 4);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA wal_autocheckpoint")).toInt(), 1000);
}
