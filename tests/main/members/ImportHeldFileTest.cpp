#include "ImportFixture.h"

#include "shared/settings/DbBatch.h"
#include "support/ChildTest.h"
#include "support/SmallDisk.h"

#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <optional>
#include <tuple>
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
    // Left while the file is still held: the cut is told once, and its note goes when it can,
    // without a box now and without telling the cut again at the next start.
    {"AbortWhileStillHeld", {1}, {{MessageBox::Abort, false}}, true},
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
    // as any record whose error is ignored: the list goes without it, and the end says so by
    // count and name, as a later cut does, which counts it among the records gone through.
    {"IgnoreARecordWhileStillHeldThenRetry", {1}, {{MessageBox::Ignore, false}, {MessageBox::Ignore, false}, {MessageBox::Retry, true}}, false, 1},
    {"IgnoreARecordWhileStillHeldThenAbortLater", {1, 2},
     {{MessageBox::Ignore, false}, {MessageBox::Ignore, false}, {MessageBox::Retry, true}, {MessageBox::Abort, true}}, true, 1},
    // A long hold answered with the default at each of five boxes gives up a record at each but
    // the first: told as one count with the first of them.
    {"TheDefaultAtEachOfFiveBoxes", {1}, {{0, false}, {0, false}, {0, false}, {0, false}, {0, true}}, false, 4},
    // Records given up and then a cut, with the file held throughout: no transaction committed
    // since the records given up, so the cut counts them among those not imported.
    {"IgnoreRecordsWhileStillHeldThenAbort", {1}, {{MessageBox::Ignore, false}, {0, false}, {MessageBox::Ignore, false}, {MessageBox::Abort, false}}, true},
};

constexpr int kHeldRecords = 20000;
constexpr int kHeldBatch = 500; // records a transaction

// What the end said of the records it got through but left out: their count and the first of
// them by name, read from the box; 0 when it said nothing of them.
struct ToldLeftOut {
    int count = 0;
    QString first;
};
ToldLeftOut leftOutIn(const QString &text)
{
    static const QRegularExpression told(QStringLiteral(
        R"((\d+) records? (?:was|were) not imported because (?:an error stopped it: |errors stopped them; the first is )(\S+?)\.(?:\s|$))"));
    const QRegularExpressionMatch m = told.match(text);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toInt(), m.captured(2)};
}

}

// Another program takes bvn.mdb for writing in the pause after the import's first transaction
// and keeps it past the import's wait; the box that says so is answered each way.
class ImportHeldFile : public ImportKill, public ::testing::WithParamInterface<std::tuple<HeldFileCase, Holder>>
{
protected:
    void TearDown() override
    {
        DbBatch::setLimits();
        DbBatch::setBetweenBatches({});
        ImportKill::TearDown();
    }

    static bool isHeldFileBox(const MessageBox::Request &r)
    {
        return r.text.startsWith(QStringLiteral("An error in Brevant has occurred")) && r.text.contains(QStringLiteral("is in use"));
    }

    // Imports the file with the answers given in turn to the boxes of the held file; every other
    // box goes to the expected ones, with the box of an import cut off where `cut` says so and,
    // at the end of one that was not, the box of the records it left out where it left some.
    void importWhileHeld(const QString &file, const std::vector<int> &holds, const std::vector<HeldAnswer> &answers, bool cut,
                         bool leftOut = false, Holder by = Holder::Connection)
    {
        const QString settings = QStringLiteral("%1 %2").arg(db().scalar("PRAGMA synchronous").toString(),
                                                             db().scalar("PRAGMA wal_autocheckpoint").toString());
        // The import's wait for the file, shortened: the test waits for the box, not for a time.
        db().exec(QStringLiteral("PRAGMA busy_timeout = 300"));
        std::unique_ptr<FileHolder> holder;
        if (by == Holder::Connection)
            holder = std::make_unique<ConnectionHolder>(db().path());
        else
            holder = std::make_unique<ProgramHolder>(db().path());
        int committed = 0;
        DbBatch::setLimits(3600 * 1000, kHeldBatch, 0);
        DbBatch::setBetweenBatches([&] {
            if (std::find(holds.cbegin(), holds.cend(), ++committed) != holds.cend())
                holder->take();
        });
        std::size_t next = 0;
        MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
            if (!isHeldFileBox(r))
                return answer(r);
            seen.push_back(r);
            if (next >= answers.size()) {
                ADD_FAILURE() << "a box more than answers: " << r.text.toStdString();
                holder->letGo();
                return int(MessageBox::Abort);
            }
            const HeldAnswer &a = answers.at(next++);
            if (a.letGo)
                holder->letGo();
            return a.button != 0 ? a.button : MessageBox::defaultAnswer(r.style);
        });
        expect("To import a list of members", 0);
        expect("Text File Location", QVariantMap{{"FileName", file}});
        onNextModal([this](QDialog *up) { child<QPushButton>(up, "cmdOK")->click(); });
        if (cut)
            expect("was cut off", int(MessageBox::OK));
        else if (leftOut)
            expect("not imported because", int(MessageBox::No));
        w->cmdImportMembers_Click();
        holder.reset();
        EXPECT_EQ(next, answers.size()) << "boxes of the held file";
        EXPECT_FALSE(db().inTransaction());
        // The connection gets its own settings back, also from a batch that could not begin.
        db().exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
        EXPECT_EQ(QStringLiteral("%1 %2").arg(db().scalar("PRAGMA synchronous").toString(),
                                             db().scalar("PRAGMA wal_autocheckpoint").toString()),
                  settings);
    }

    // The first address of the file not in the list, of its first `records` records.
    QString firstMissing(int records) const
    {
        QSet<QString> there;
        for (const QSqlRecord &r : db().rows("SELECT Email FROM Member"))
            there.insert(r.value(0).toString());
        for (int i = 0; i < records; ++i)
            if (const QString address = QStringLiteral("m%1@example.com").arg(i); !there.contains(address))
                return address;
        return QString();
    }

    // What the end said is as far as the list got; a run not cut off leaves all its members in
    // the list but those it says it left out, and says nothing of a cut. Unless the file was still
    // held at the end, the cut's note is gone with the telling.
    void expectTrueEnd(const QString &file, int records, bool cut, int passedOver = 0, bool heldAtTheEnd = false)
    {
        const auto told = std::find_if(seen.cbegin(), seen.cend(), [](const MessageBox::Request &r) {
            return r.text.contains(QStringLiteral("cut off")) || r.text.contains(QStringLiteral("not imported because"));
        });
        EXPECT_EQ(told != seen.cend(), cut || passedOver > 0) << "told of the end";
        const bool toldCut = told != seen.cend() && told->text.contains(QStringLiteral("cut off"));
        EXPECT_EQ(toldCut, cut);
        const ToldLeftOut leftOut = told != seen.cend() ? leftOutIn(told->text) : ToldLeftOut();
        EXPECT_EQ(leftOut.count, passedOver) << (told != seen.cend() ? told->text.toStdString() : std::string());
        if (cut) {
            expectToldAsFarAsTheMembers(file, records, passedOver);
            EXPECT_LT(readers(), records);
            // (A record given up begins the next transaction with the one after it.)
            if (passedOver == 0) {
                EXPECT_EQ(readers() % kHeldBatch, 0) << "only whole transactions stay";
            }
        } else {
            EXPECT_EQ(readers(), records - leftOut.count) << "the figure the end told";
        }
        if (passedOver > 0) {
            EXPECT_EQ(leftOut.first, firstMissing(records)) << "the first record left out, by name";
        }
        if (!heldAtTheEnd) {
            EXPECT_TRUE(CutImports(db()).isEmpty()) << "told again at the next start";
        }
    }

    // The next start says nothing more of the import: its note is gone, and so is what marked it
    // as told.
    void expectTheNextStartSilent()
    {
        const std::size_t before = seen.size();
        close(w);
        w = start();
        for (std::size_t i = before; i < seen.size(); ++i)
            ADD_FAILURE() << "told again at the next start: " << seen.at(i).text.toStdString();
        EXPECT_TRUE(CutImports(db()).isEmpty()) << "the cut's note is gone";
        EXPECT_FALSE(QFileInfo::exists(ToldCutsPath(db())));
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
    const HeldFileCase &c = std::get<0>(GetParam());
    openWindow();
    openList(addList(QStringLiteral("Readers")));
    const QString file = writeMembers(kHeldRecords);
    importWhileHeld(file, c.holds, c.answers, c.cut, c.passedOver > 0, std::get<1>(GetParam()));
    expectTrueEnd(file, kHeldRecords, c.cut, c.passedOver, !c.answers.back().letGo);
    expectLogBounded();
    expectTheNextStartSilent();
}

INSTANTIATE_TEST_SUITE_P(Answers, ImportHeldFile,
                         ::testing::Combine(::testing::ValuesIn(kHeldFileCases), ::testing::Values(Holder::Connection, Holder::Program)),
                         [](const ::testing::TestParamInfo<std::tuple<HeldFileCase, Holder>> &info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) == Holder::Connection ? "" : "ByAnotherProgram");
                         });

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
