#include "ImportFixture.h"

#include "shared/settings/DbBatch.h"
#include "support/SmallDisk.h"

#include <QFileInfo>
#include <QPushButton>

#include <optional>
#include <vector>

using namespace modMemberImport;

namespace {

// An answer to the box that says another program holds bvn.mdb past the import's wait.
struct HeldAnswer {
    int button; // 0: the box's own default
    bool letGo; // the other program lets the file go before the answer takes effect
};

struct HeldFileCase {
    const char *name;
    std::vector<int> holds; // the transactions after whose commit the other program takes the file
    std::vector<HeldAnswer> answers;
    bool cut; // the import ends part way
    int passedOver = 0; // records given up by an Ignore while the file was still held
};
void PrintTo(const HeldFileCase &c, std::ostream *os)
{
    *os << c.name;
}

const HeldFileCase kHeldFileCases[] = {
    {"Abort", {1}, {{MessageBox::Abort, true}}, true},
    {"Retry", {1}, {{MessageBox::Retry, true}}, false},
    {"Ignore", {1}, {{MessageBox::Ignore, true}}, false},
    {"TheDefault", {1}, {{0, true}}, false},
    // A retry that meets the file still held waits and asks again.
    {"RetryWhileStillHeldThenTheDefault", {1}, {{MessageBox::Retry, false}, {0, true}}, false},
    {"RetryWhileStillHeldThenAbort", {1}, {{MessageBox::Retry, false}, {MessageBox::Abort, true}}, true},
    // Ignored while still held, the next record cannot begin its transaction either; retried, it
    // goes in and is counted once, as the figure told at a later cut shows.
    {"IgnoreWhileStillHeldThenRetryAndAbortLater", {1, 2}, {{MessageBox::Ignore, false}, {MessageBox::Retry, true}, {MessageBox::Abort, true}}, true},
    // Ignored again while still held, the record whose transaction could not begin is given up,
    // as any record whose error is ignored: the list goes without it, and a later cut counts it
    // among the records gone through.
    {"IgnoreARecordWhileStillHeldThenRetry", {1}, {{MessageBox::Ignore, false}, {MessageBox::Ignore, false}, {MessageBox::Retry, true}}, false, 1},
    {"IgnoreARecordWhileStillHeldThenAbortLater", {1, 2},
     {{MessageBox::Ignore, false}, {MessageBox::Ignore, false}, {MessageBox::Retry, true}, {MessageBox::Abort, true}}, true, 1},
};

constexpr int kHeldRecords = 20000;
constexpr int kHeldBatch = 500; // records a transaction

}

// Another program takes bvn.mdb for writing in the pause after the import's first transaction
// and keeps it past the import's wait; the box that says so is answered each way.
class ImportHeldFile : public ImportKill, public ::testing::WithParamInterface<HeldFileCase>
{
protected:
    void TearDown() override
    {
        DbBatch::setLimits();
        DbBatch::setBetweenBatches({});
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        ImportKill::TearDown();
    }

    // Imports the file with the answers given in turn to the boxes of the held file; every other
    // box goes to the expected ones, with the box of an import cut off where `cut` says so.
    void importWhileHeld(const QString &file, const std::vector<int> &holds, const std::vector<HeldAnswer> &answers, bool cut)
    {
        const QString settings = QStringLiteral("%1 %2").arg(db().scalar("PRAGMA synchronous").toString(),
                                                             db().scalar("PRAGMA wal_autocheckpoint").toString());
        // The import's wait for the file, shortened: the test waits for the box, not for a time.
        db().exec(QStringLiteral("PRAGMA busy_timeout = 300"));
        Db::OpenOptions quick;
        quick.busyTimeoutMs = 50;
        Db holder = Db::open(db().path(), QStringLiteral("holder"), quick);
        std::optional<Db::Transaction> held;
        int committed = 0;
        DbBatch::setLimits(3600 * 1000, kHeldBatch, 0);
        DbBatch::setBetweenBatches([&] {
            if (std::find(holds.cbegin(), holds.cend(), ++committed) != holds.cend())
                held.emplace(holder);
        });
        std::size_t next = 0;
        MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
            if (!r.text.contains(QStringLiteral("is in use")))
                return answer(r);
            seen.push_back(r);
            if (next >= answers.size()) {
                ADD_FAILURE() << "a box more than answers: " << r.text.toStdString();
                held.reset();
                return int(MessageBox::Abort);
            }
            const HeldAnswer &a = answers.at(next++);
            if (a.letGo)
                held.reset();
            return a.button != 0 ? a.button : MessageBox::defaultAnswer(r.style);
        });
        expect("To import a list of members", 0);
        expect("Text File Location", QVariantMap{{"FileName", file}});
        onNextModal([this](QDialog *up) { child<QPushButton>(up, "cmdOK")->click(); });
        if (cut)
            expect("was cut off", int(MessageBox::OK));
        w->cmdImportMembers_Click();
        held.reset();
        holder.close();
        EXPECT_EQ(next, answers.size()) << "boxes of the held file";
        EXPECT_FALSE(db().inTransaction());
        // The connection gets its own settings back, also from a batch that could not begin.
        db().exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
        EXPECT_EQ(QStringLiteral("%1 %2").arg(db().scalar("PRAGMA synchronous").toString(),
                                             db().scalar("PRAGMA wal_autocheckpoint").toString()),
                  settings);
    }

    // What the end said, if anything, is as far as the list got; a run not cut off leaves all its
    // members in the list and says nothing of a cut.
    void expectTrueEnd(const QString &file, int records, bool cut, int passedOver = 0)
    {
        const bool told = std::any_of(seen.cbegin(), seen.cend(),
                                      [](const MessageBox::Request &r) { return r.text.contains(QStringLiteral("cut off")); });
        EXPECT_EQ(told, cut);
        if (cut) {
            expectToldAsFarAsTheMembers(file, records, passedOver);
            EXPECT_LT(readers(), records);
            // (A record given up begins the next transaction with the one after it.)
            if (passedOver == 0) {
                EXPECT_EQ(readers() % kHeldBatch, 0) << "only whole transactions stay";
            }
        } else {
            EXPECT_EQ(readers(), records - passedOver);
        }
        EXPECT_TRUE(CutImports(db()).isEmpty()) << "told again at the next start";
    }

    // The log a wait left: no more than the file it is the log of.
    void expectLogBounded() const
    {
        const qint64 log = QFileInfo(db().path() + QStringLiteral("-wal")).size();
        const qint64 file = QFileInfo(db().path()).size();
        EXPECT_LT(log, file) << "log " << log << " bytes, database " << file << " bytes";
    }
};

TEST_P(ImportHeldFile, WhatTheEndSaysIsAsFarAsTheListGot)
{
    openWindow();
    openList(addList(QStringLiteral("Readers")));
    const QString file = writeMembers(kHeldRecords);
    importWhileHeld(file, GetParam().holds, GetParam().answers, GetParam().cut);
    expectTrueEnd(file, kHeldRecords, GetParam().cut, GetParam().passedOver);
    expectLogBounded();
}

INSTANTIATE_TEST_SUITE_P(Answers, ImportHeldFile, ::testing::ValuesIn(kHeldFileCases),
                         [](const ::testing::TestParamInfo<HeldFileCase> &info) { return std::string(info.param.name); });

// The same wait on a disk with room for the import and its log as a batched run keeps it, and
// not much more: answered with the default, the import goes to its end and says no untrue figure.
TEST_F(ImportHeldFile, OnASmallDiskTheWaitLeavesRoomForTheImport)
{
    SmallDisk disk(dataFolder(), 64 * 1024 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    openWindow();
    openList(addList(QStringLiteral("Readers")));
    const QString file = writeMembers(kHeldRecords);
    ASSERT_TRUE(disk.leaveFree(24 * 1024 * 1024));
    importWhileHeld(file, {1}, {{0, true}}, false);
    disk.makeRoom();
    const bool full = std::any_of(seen.cbegin(), seen.cend(),
                                  [](const MessageBox::Request &r) { return r.text.contains(QStringLiteral("disk is full")); });
    EXPECT_FALSE(full);
    expectTrueEnd(file, kHeldRecords, false);
    expectLogBounded();
}
