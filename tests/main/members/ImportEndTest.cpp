#include "ImportFixture.h"

#include "shared/settings/DbBatch.h"
#include "support/SmallDisk.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

using namespace modMemberImport;

namespace {

// What gets in the import's way, and when: another program's write on bvn.mdb past the import's
// wait, records the database refuses, a disk with no room left.
struct EndCase {
    const char *name;
    enum Fault { Nothing, HeldAtTheStart, HeldAfterCommit, Refused, FullAtTheStart, FullAfterCommit } fault;
    int commit = 0;            // HeldAfterCommit, FullAfterCommit: in the pause after this commit
    std::vector<int> refused;  // Refused: the records (from 0) whose member the database refuses
    std::vector<int> answers;  // to the fault's boxes in turn, the last for every later one; 0 the default
    int letGoAt = 0;           // held: at the answer to this box the other program lets go; 0 never
    bool twice = false;        // a second import of the file while the other program still holds it
    int records = 2000;        // of the file: by default the end's commit brings no more records
};
void PrintTo(const EndCase &c, std::ostream *os)
{
    *os << c.name;
}

constexpr int kBatch = 500;   // records a transaction: commits after records 500, 1000, 1500, 2000
constexpr int kExisting = 1000; // an update: the members of the first records are the list's already
constexpr int kInvalid = 4;   // a record whose address is none
constexpr int kTooLong = 6;   // one whose address is longer than a member's may be

const EndCase kEndCases[] = {
    {"NothingInTheWay", EndCase::Nothing, 0, {}, {}},
    // Held before the import begins, past its wait, and on through a second import.
    {"HeldAtTheStartTheDefault", EndCase::HeldAtTheStart, 0, {}, {0}, 0, true},
    {"HeldAtTheStartAbort", EndCase::HeldAtTheStart, 0, {}, {MessageBox::Abort}, 0, true},
    // Held between two commits: records given up until the file is let go.
    {"HeldBetweenCommitsTheDefault", EndCase::HeldAfterCommit, 1, {}, {0}, 3},
    {"HeldBetweenCommitsAbort", EndCase::HeldAfterCommit, 1, {}, {MessageBox::Abort}},
    // Held after the last transaction of records, when only the end's commit is left.
    {"HeldAtTheEndTheDefault", EndCase::HeldAfterCommit, 4, {}, {0}},
    {"HeldAtTheEndAbort", EndCase::HeldAfterCommit, 4, {}, {MessageBox::Abort}},
    // Refused before the first commit: the member refused goes in with the 63 after it in one
    // statement (the last of them is the record in hand), or is that last one itself.
    {"RefusedBeforeTheFirstCommitTheDefault", EndCase::Refused, 0, {10}, {0}},
    {"RefusedAsTheLastOfItsStatementTheDefault", EndCase::Refused, 0, {63}, {0}},
    {"RefusedBeforeTheFirstCommitAbort", EndCase::Refused, 0, {30}, {MessageBox::Abort}},
    {"RefusedBetweenCommitsTheDefault", EndCase::Refused, 0, {700, 701}, {0}},
    {"RefusedBetweenCommitsRetryThenTheDefault", EndCase::Refused, 0, {700}, {MessageBox::Retry, 0}},
    {"RefusedBetweenCommitsAbort", EndCase::Refused, 0, {700}, {MessageBox::Abort}},
    // Refused in the last transaction, which the end commits: answered Abort, the import is whole
    // but for the refused one.
    {"RefusedAtTheEndTheDefault", EndCase::Refused, 0, {2240}, {0}, 0, false, 2250},
    {"RefusedAtTheEndAbort", EndCase::Refused, 0, {2240}, {MessageBox::Abort}, 0, false, 2250},
    {"FullBeforeTheFirstCommit", EndCase::FullAtTheStart, 0, {}, {}},
    {"FullBetweenCommits", EndCase::FullAfterCommit, 2, {}, {}},
    // Records refused on the way, then the disk full: a record told once, however it was left out.
    {"RefusedThenFullBetweenCommits", EndCase::FullAfterCommit, 2, {10, 63, 700}, {0}},
    // The records after the fourth commit go in with the end's commit, which the disk refuses.
    {"FullAtTheEnd", EndCase::FullAfterCommit, 4, {}, {}, 0, false, 2250},
};

// An import into an empty list, or an update: the members of the first records are the list's
// already, entered long ago, and the update question is answered Yes.
enum class Kind { First, Update };
void PrintTo(Kind kind, std::ostream *os)
{
    *os << (kind == Kind::First ? "a first import" : "an update");
}

QString addressOf(int record)
{
    if (record == kInvalid)
        return QStringLiteral("not-an-address");
    if (record == kTooLong)
        return QString(95, QLatin1Char('a')) + QStringLiteral("@x.com");
    return QStringLiteral("user%1@example.com").arg(record);
}

// What an end box told: how far a cut went (-1 for none), the records it says were not imported
// and the first it names among those an error stopped.
struct Told {
    int cutAfter = -1;
    int of = 0;
    int notImported = 0; // by the sentences of the records left out
    QString firstFailed;
};
Told toldIn(const QString &text)
{
    Told out;
    static const QRegularExpression cut(QStringLiteral(R"(cut off after (\d+) of its (\d+) records)"));
    static const QRegularExpression sentence(QStringLiteral(R"((\d+) records? (?:was|were) not imported because)"));
    static const QRegularExpression failed(
        QStringLiteral(R"((?:an error stopped it: |errors stopped them; the first is )(\S+?)\.(?:\s|$))"));
    if (const QRegularExpressionMatch m = cut.match(text); m.hasMatch()) {
        out.cutAfter = m.captured(1).toInt();
        out.of = m.captured(2).toInt();
    }
    for (auto it = sentence.globalMatch(text); it.hasNext();)
        out.notImported += it.next().captured(1).toInt();
    if (const QRegularExpressionMatch m = failed.match(text); m.hasMatch())
        out.firstFailed = m.captured(1);
    return out;
}

}

// However an import ends (done, a box answered Abort or its default, another program's write
// on the file when it begins, a record refused, a full disk; before the first commit, between
// commits, at the end), what its end tells is what the list lacks: the records told as not
// imported and the members of the file in the list make the file's records, and the saved list
// names exactly the records missing, each once.
class ImportEnd : public ImportKill, public ::testing::WithParamInterface<std::tuple<EndCase, Kind>>
{
protected:
    void TearDown() override
    {
        DbBatch::setLimits();
        DbBatch::setBetweenBatches({});
        ImportKill::TearDown();
    }

    QString writeFile() const
    {
        const QString file = TestEnvironment::home() + QStringLiteral("members.csv");
        QByteArray csv = "Email,First Name,Last Name,Notes\r\n";
        // Long notes: a transaction of records needs more room than a nearly full disk has, and
        // those past the fourth commit more than the log that the earlier ones leave to be reused.
        const QString notes(100, QLatin1Char('n'));
        const QString longer(2000, QLatin1Char('n'));
        for (int i = 0; i < m_records; ++i)
            csv += QStringLiteral("%1,First%3,Last%3,%2\r\n").arg(addressOf(i), i < 4 * kBatch ? notes : longer).arg(i).toUtf8();
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(csv);
        return file;
    }

    // The members of the first records, entered long ago.
    void addExisting(qint32 list)
    {
        Db::Transaction together(db());
        for (int i = 0; i < kExisting; ++i)
            if (i != kInvalid && i != kTooLong)
                db().exec("INSERT INTO Member (MailingListID, Email, FirstName, _DateEntered) VALUES (?, ?, 'Old', "
                          "'2020-01-01 00:00:00')",
                          {list, addressOf(i)});
        together.commit();
    }

    // The records the import left out, in file order, as the list holds its members now: the
    // record of a member the import brought in or brought up to date today is imported.
    QList<int> missing() const
    {
        QSet<QString> there;
        for (const QSqlRecord &r : db().rows(QStringLiteral("SELECT Email FROM Member WHERE _DateEntered = ?"), {today()}))
            there.insert(r.value(0).toString().toLower());
        QList<int> out;
        for (int i = 0; i < m_records; ++i)
            if (!there.contains(addressOf(i).toLower()))
                out << i;
        return out;
    }

    // The addresses of the records, those whose address a member may have alone when `failedOnly`.
    static QStringList addressesOf(const QList<int> &records, bool failedOnly = false)
    {
        QStringList out;
        for (const int i : records)
            if (!failedOnly || (i != kInvalid && i != kTooLong))
                out << addressOf(i);
        return out;
    }

    int imported() const
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Member WHERE _DateEntered = ?"), {today()}).toInt();
    }

    // The addresses of the records a saved list names, in its order.
    static QStringList savedAddresses(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.value(0), QStringLiteral("\"Email\",\"First Name\",\"Last Name\",\"Notes\""));
        QStringList out;
        for (qsizetype i = 1; i < lines.size(); ++i)
            out << lines.at(i).section(QLatin1Char(','), 0, 0).remove(QLatin1Char('"'));
        return out;
    }

    // What one import told at its end: the one box that told it, where it saved the records left
    // out (empty when it did not), and how many boxes the fault in its way showed.
    struct End {
        MessageBox::Request box;
        QString saved;
        int faults = 0;
    };

    // One import of the file through the command, every box answered as the case says.
    End importOnce(const QString &file, const EndCase &c, FileHolder *holder,
                                                       SmallDisk *disk, int n)
    {
        std::vector<MessageBox::Request> ends;
        QString saved;
        int faults = 0;
        MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
            if (!expected.empty())
                return answer(r);
            seen.push_back(r);
            const auto has = [&r](const char *what) {
                return r.text.contains(QLatin1String(what)) || r.title.contains(QLatin1String(what));
            };
            if (has("Update existing records?"))
                return int(MessageBox::Yes);
            if (has("disk is full")) {
                disk->makeRoom(); // so that the import's note can go
                ends.push_back(r);
                return int(MessageBox::OK);
            }
            if (has("was cut off")) {
                ends.push_back(r);
                return int(MessageBox::OK);
            }
            if (has("not imported because")) {
                ends.push_back(r);
                return int(MessageBox::Yes);
            }
            // (The end may give the words of an error: it is told before the errors are.)
            if (has("is in use") || has("refused by the test")) {
                const int at = ++faults;
                if (holder && (at == c.letGoAt || at > 50)) // past 50 the test need not sit through them all
                    holder->letGo();
                const int a = c.answers.empty() ? 0 : c.answers.at(std::min<std::size_t>(at, c.answers.size()) - 1);
                return a != 0 ? a : MessageBox::defaultAnswer(r.style);
            }
            if (has("Save Invalid Records")) {
                saved = TestEnvironment::home() + QStringLiteral("saved%1.txt").arg(n);
                return QVariantMap{{"FileName", saved}};
            }
            ADD_FAILURE() << "Unexpected box \"" << r.title.toStdString() << "\": " << r.text.toStdString();
            return r.kind == MessageBox::Request::Message ? QVariant(MessageBox::defaultAnswer(r.style)) : QVariant();
        });
        expect("To import a list of members", 0);
        expect("Text File Location", QVariantMap{{"FileName", file}});
        onNextModal([this](QDialog *up) { importNotesToo(up); });
        w->cmdImportMembers_Click();
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(ends.size(), 1u) << "boxes that told the end";
        return {ends.empty() ? MessageBox::Request() : ends.front(), saved, faults};
    }

    // What the end told against what the list holds.
    void expectTheEndAsTheListHoldsIt(const MessageBox::Request &end, const QString &saved)
    {
        const QList<int> left = missing();
        const Told told = toldIn(end.text);
        const int notImported = (told.cutAfter >= 0 ? told.of - told.cutAfter : 0) + told.notImported;
        EXPECT_EQ(notImported + imported(), m_records) << end.text.toStdString();
        if (told.cutAfter >= 0) {
            EXPECT_EQ(told.of, m_records);
            EXPECT_TRUE(saved.isEmpty());
            // Of the records a cut got through, those told are the ones missing.
            QList<int> passedOver;
            for (const int record : left)
                if (record < told.cutAfter)
                    passedOver << record;
            EXPECT_EQ(told.notImported, passedOver.size()) << end.text.toStdString();
            EXPECT_EQ(told.firstFailed, addressesOf(passedOver, true).value(0)) << end.text.toStdString();
        } else {
            EXPECT_EQ(savedAddresses(saved), addressesOf(left)) << "the saved list names the records missing, each once";
            EXPECT_EQ(told.firstFailed, addressesOf(left, true).value(0)) << end.text.toStdString();
        }
    }

    int m_records = 0;
};

TEST_P(ImportEnd, TellsWhatTheListLacks)
{
    const EndCase &c = std::get<0>(GetParam());
    const bool full = c.fault == EndCase::FullAtTheStart || c.fault == EndCase::FullAfterCommit;
    m_records = c.records;
    std::optional<SmallDisk> disk;
    if (full) {
        disk.emplace(dataFolder(), 64 * 1024 * 1024);
        SKIP_UNLESS_MOUNTED(*disk);
    }
    openWindow();
    const qint32 list = addList(QStringLiteral("Readers"));
    openList(list);
    const QString file = writeFile();
    if (std::get<1>(GetParam()) == Kind::Update)
        addExisting(list);
    for (const char *write : {"INSERT", "UPDATE"}) {
        QStringList refused;
        for (const int record : c.refused)
            refused << QLatin1Char('\'') + addressOf(record) + QLatin1Char('\'');
        if (!refused.isEmpty())
            db().exec(QStringLiteral("CREATE TRIGGER Refuse%1 BEFORE %1 ON Member WHEN %2.Email IN (%3) "
                                     "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                          .arg(QLatin1String(write), QLatin1String(QByteArray(write) == "INSERT" ? "NEW" : "OLD"),
                               refused.join(QLatin1Char(','))));
    }
    // The import's wait for the file, shortened: the test waits for the box, not for a time.
    db().exec(QStringLiteral("PRAGMA busy_timeout = 300"));
    std::unique_ptr<FileHolder> holder;
    if (c.fault == EndCase::HeldAtTheStart || c.fault == EndCase::HeldAfterCommit)
        holder = std::make_unique<ProgramHolder>(db().path());
    DbBatch::setLimits(3600 * 1000, kBatch, 0);
    int committed = 0;
    DbBatch::setBetweenBatches([&] {
        if (++committed != c.commit)
            return;
        if (holder)
            holder->take();
        else if (disk)
            disk->leaveFree(c.commit == 4 ? 0 : 16 * 1024);
    });
    if (c.fault == EndCase::HeldAtTheStart)
        holder->take();
    if (c.fault == EndCase::FullAtTheStart) {
        ASSERT_TRUE(disk->leaveFree(16 * 1024));
    }

    for (int n = 1; n <= (c.twice ? 2 : 1); ++n) {
        const End end = importOnce(file, c, holder.get(), disk ? &*disk : nullptr, n);
        if (disk)
            disk->makeRoom();
        // The fault came in the import's way.
        EXPECT_EQ(end.faults > 0, holder || !c.refused.empty()) << "boxes of the fault";
        EXPECT_EQ(end.box.text.contains(QStringLiteral("The disk is full")), full) << end.box.text.toStdString();
        expectTheEndAsTheListHoldsIt(end.box, end.saved);
    }
    holder.reset();
    db().exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
}

INSTANTIATE_TEST_SUITE_P(Ends, ImportEnd, ::testing::Combine(::testing::ValuesIn(kEndCases), ::testing::Values(Kind::First, Kind::Update)),
                         [](const ::testing::TestParamInfo<std::tuple<EndCase, Kind>> &info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) == Kind::First ? "" : "OfAnUpdate");
                         });
