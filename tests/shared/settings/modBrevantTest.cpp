/*
 * Drives the error reporter and the remembered-answer message window of modBrevant with scripted
 * replies, then checks the returned code, the log and the registry. The reporter tests share a
 * fixture that resets the reporter around each test, puts in a clock of its own and turns the
 * program's exit into an entry in a list. Rules go in as bytes of err.dat and results come back
 * through the log, which the fixture's helpers split into lines and fields. Replies have to be
 * queued in a ScopedAnswers before the call that opens the box. The ShowMessage tests need no
 * fixture: their state is two registry values under the same name.
 */
#include "shared/settings/modBrevant.h"

#include "platform/Clock.h"
#include "platform/Codec1252.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

using modBrevant::ReportError;
using Registry::Root;

// Every reporter test starts from a fresh program start, with a clock it moves itself and an
// exit that only counts.
class ReportErrorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed start keeps the gaps between errors, which decide whether they belong to one
        // run, independent of the real time.
        clock.current = QDateTime(QDate(2024, 3, 1), QTime(9, 0, 0));
        Clock::install(&clock);
        modBrevant::ResetErrorReporter();
        // The hook returns, so ReportError carries on after the "exit" and a test can still check
        // its answer. It holds this fixture's address, so it must not outlive the test.
        modBrevant::SetExitHook([this](int code) { exits.push_back(code); });
    }

    void TearDown() override
    {
        // Hook and clock both point into the fixture, so they are withdrawn here, before its
        // members are destroyed.
        modBrevant::SetExitHook({});
        modBrevant::ResetErrorReporter();
        Clock::install(nullptr);
    }

    // Replaces the whole rule file, since WriteOnly truncates. The bytes go out unchanged, so a
    // case can choose CRLF, LF or no line end at all. The file closes on return, which puts the
    // rules on disk before the next report.
    static void writeRules(const QByteArray &content)
    {
        QFile f(Folders::stateFolder() + "err.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // A log that does not exist reads as empty, so a caller sees zero lines and not an error.
    static QByteArray logBytes()
    {
        QFile f(modBrevant::ErrorLogPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QStringList logLines()
    {
        QStringList lines = Codec1252::toUnicode(logBytes()).split("\r\n");
        // Splitting after the final CRLF leaves an empty last piece, which is not a line. An empty
        // log splits into one empty piece and so comes out as no lines.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // The log's fields, quotes taken off and doubled quotes made single.
    static QStringList fields(const QString &line)
    {
        QStringList out;
        QString field;
        bool quoted = false;
        for (int i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (quoted) {
                // Inside quotes, two quotes in a row stand for one, and the extra step skips the
                // second: "Server said ""no""" gives Server said "no". A single quote ends the
                // quoted part.
                if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    field += c;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                // Reached only outside quotes, so the comma in a quoted "a,b" stays part of the
                // field.
                out << field;
                field.clear();
            } else {
                field += c;
            }
        }
        // No comma follows the last field, so it is added here. This also keeps an empty last
        // field, which makes five fields of a line without details.
        out << field;
        return out;
    }

    Clock::TestClock clock;
    std::vector<int> exits;
};

}

// Walks the whole range so that the two functions must agree on every number: a text exists
// exactly where the number counts as a socket error. The total pins the size of the table, so
// adding or dropping an entry fails here.
TEST(modBrevantSocketErrors, KnowsTheNetworkLayersNumbers)
{
    int known = 0;
    for (qint32 n = 0; n < 30000; ++n) {
        EXPECT_EQ(modBrevant::IsSocketError(n), !modBrevant::SocketErrorText(n).isEmpty()) << n;
        known += modBrevant::IsSocketError(n) ? 1 : 0;
    }
    EXPECT_EQ(known, 37);
    EXPECT_TRUE(modBrevant::IsSocketError(20010));
    EXPECT_FALSE(modBrevant::IsSocketError(20011));
    // A number in the middle of the known ones can still be unknown: 10060 has a text, 10062 has
    // none.
    EXPECT_TRUE(modBrevant::SocketErrorText(10062).isEmpty());
    EXPECT_TRUE(modBrevant::SocketErrorText(0).isEmpty());
    EXPECT_EQ(modBrevant::SocketErrorText(11001).toStdString(), "No such host is known");
}

// No rule is written, so each report has to open the dialog, and the pressed button alone decides
// the code.
TEST_F(ReportErrorTest, AsksTheUserWithoutARuleAndMapsTheButtons)
{
    const struct {
        int button;
        qint32 answer;
    } cases[] = {
        {MessageBox::Abort, modBrevant::ErrAbort},
        {MessageBox::Retry, modBrevant::ErrRetry},
        {MessageBox::Ignore, modBrevant::ErrContinue},
        {MessageBox::Cancel, modBrevant::ErrLeave}, // closed without a button
    };
    for (const auto &c : cases) {
        // A fresh set of answers for each case keeps the count at 1 and makes the first request
        // seen the one of this case.
        ScopedAnswers answers;
        answers.expect("Disk not ready", c.button);
        EXPECT_EQ(ReportError(71, "Disk not ready", "frmMain_Form_Load"), c.answer);
        ASSERT_EQ(answers.count(), 1);
        const MessageBox::Request &r = answers.seen()[0];
        EXPECT_EQ(r.title.toStdString(), "Brevant Error");
        EXPECT_EQ(r.text.toStdString(), "An error in Brevant has occurred:\n\nDisk not ready");
        // The third of these buttons is Ignore, so pressing Enter continues the program.
        EXPECT_EQ(r.style, MessageBox::AbortRetryIgnore | MessageBox::Exclamation | MessageBox::DefaultButton3);
    }
}

TEST_F(ReportErrorTest, FillsInNetworkErrorTextsAndLogsEveryError)
{
    ScopedAnswers answers;
    answers.expect("The current connection has timed out", MessageBox::Ignore);
    answers.expect("Server said \"no\"", MessageBox::Retry);
    answers.expect("Caf\u00E9 closed", MessageBox::Abort);
    // An empty text is replaced by the network text for the number. The next call passes the same
    // number with a text of its own, and that text wins.
    EXPECT_EQ(ReportError(10060, QString(), "clsPop3_Connect", QString()), modBrevant::ErrContinue);
    EXPECT_EQ(ReportError(10060, "Server said \"no\"", "modPublish_Send", "line 12"), modBrevant::ErrRetry);
    EXPECT_EQ(ReportError(5, QStringLiteral("Caf\u00E9 closed"), "a,b", ""), modBrevant::ErrAbort);

    const QByteArray raw = logBytes();
    EXPECT_TRUE(raw.endsWith("\r\n"));
    EXPECT_TRUE(raw.contains("Caf\xE9 closed")); // one byte per character
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3);
    const QStringList first = fields(lines[0]);
    ASSERT_EQ(first.size(), 5);
    EXPECT_FALSE(first[0].isEmpty());
    // The first field is only checked for not being empty; mid(1) leaves it out of the comparison.
    // The rest is the source, the number, the text and the details.
    EXPECT_EQ(first.mid(1), (QStringList{"clsPop3_Connect", "10060", "The current connection has timed out", ""}));
    // This looks at the raw line because fields() takes quotes off and would hide a quoted number.
    EXPECT_TRUE(lines[0].contains(",10060,")); // the number stands bare
    EXPECT_EQ(fields(lines[1]).mid(1), (QStringList{"modPublish_Send", "10060", "Server said \"no\"", "line 12"}));
    EXPECT_EQ(fields(lines[2]).mid(1), (QStringList{"a,b", "5", QStringLiteral("Caf\u00E9 closed"), ""}));
}

// The log and its rules are each user's own, never beside the programs: an installed program
// cannot write there, and a build that several users run would gather everyone's errors in one
// file. Two users of one program folder each find only their own error, in their own state
// folder, and a rule file beside the programs decides nothing.
TEST_F(ReportErrorTest, TheLogAndItsRulesAreTheUsersOwnNotBesideThePrograms)
{
    const QString program = TestEnvironment::programFolder();
    QFile besideRules(program + "err.dat");
    ASSERT_TRUE(besideRules.open(QIODevice::WriteOnly));
    besideRules.write("71\t3\r\n");
    // Closing puts the rule on disk before the first report, so that the file is really there to
    // be ignored.
    besideRules.close();

    const QByteArray firstHome = qgetenv("BREVANT_HOME");
    QTemporaryDir secondHome;
    ASSERT_TRUE(secondHome.isValid());
    const struct {
        QByteArray home;
        const char *error;
    } users[] = {{firstHome, "Ann's disk not ready"}, {QFile::encodeName(secondHome.path()), "Bob's disk not ready"}};
    QStringList logs;
    for (const auto &user : users) {
        // The log's path follows the variable on each call, so switching it within one process is
        // enough to act as another user. For the same reason the paths are collected inside the
        // loop.
        qputenv("BREVANT_HOME", user.home);
        ScopedAnswers answers;
        answers.expect(user.error, MessageBox::Ignore);
        EXPECT_EQ(ReportError(71, user.error, "frmMain_Form_Load"), modBrevant::ErrContinue);
        EXPECT_EQ(modBrevant::ErrorLogPath(), QFile::decodeName(user.home) + "/state/bumps.txt");
        logs << modBrevant::ErrorLogPath();
    }
    // The environment belongs to the whole process, so the first home is put back before the test
    // goes on.
    qputenv("BREVANT_HOME", firstHome);
    for (int i = 0; i < 2; ++i) {
        const QStringList lines = Codec1252::toUnicode(TestEnvironment::readFile(logs[i])).split("\r\n", Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << logs[i].toStdString();
        EXPECT_EQ(fields(lines[0])[3], QString::fromLatin1(users[i].error));
        EXPECT_EQ(TestEnvironment::fileMode(QFileInfo(logs[i]).path()), 0700) << "the state folder is the user's alone";
    }
    EXPECT_FALSE(QFileInfo::exists(program + "bumps.txt"));
}

// A rule line is split at tabs: the first part is the error number and the last part is the mode,
// whatever stands between. Mode 3 continues without asking, mode 1 asks, and an unknown or
// unreadable mode leaves. Only CRLF ends a line. In "10061\t2\n10060\t3\n" the one line therefore
// starts with 10061 and ends with 3, which continues; in the case after it the line starts with
// 10060, so 10061 has no rule and the user is asked.
TEST_F(ReportErrorTest, RulesOfErrDatDecideTheAnswer)
{
    const struct {
        const char *rules;
        qint32 number;
        bool dialog;
        qint32 answer;
    } cases[] = {
        {"10061\t3\r\n", 10061, false, modBrevant::ErrContinue},
        {"10061\t1\r\n", 10061, true, modBrevant::ErrRetry},
        {"10061\t9\r\n", 10061, false, modBrevant::ErrLeave},
        {"10061\r\n", 10061, false, modBrevant::ErrLeave},            // the mode is 10061
        {"10061\tsee support note\t3\r\n", 10061, false, modBrevant::ErrContinue},
        {"10061\t3\r\n10061\t1\r\n", 10061, false, modBrevant::ErrContinue}, // the first line counts
        {"\r\n\r\n10061\t3", 10061, false, modBrevant::ErrContinue},  // empty lines skipped
        {"10060\t3\r\n", 10061, true, modBrevant::ErrRetry},          // no rule for this number
        {"10061\t2\n10060\t3\n", 10061, false, modBrevant::ErrContinue}, // LF alone: one line
        {"10060\t2\n10061\t3\n", 10061, true, modBrevant::ErrRetry},
        {"abc\t3\r\n10061\t3\r\n", 10061, false, modBrevant::ErrContinue},
        {"10061\tthree\r\n", 10061, false, modBrevant::ErrLeave},
    };
    for (const auto &c : cases) {
        // Without the reset, the counts left by earlier cases would carry over into this one.
        modBrevant::ResetErrorReporter();
        writeRules(c.rules);
        ScopedAnswers answers;
        if (c.dialog)
            answers.expect("An error in Brevant has occurred", MessageBox::Retry);
        EXPECT_EQ(ReportError(c.number, "x", "modTest_Rules"), c.answer) << c.rules;
    }
    // Every case adds a line, whether a rule or the user decided, and neither the reset nor new
    // rules clear the log.
    EXPECT_EQ(logLines().size(), int(std::size(cases)));
}

TEST_F(ReportErrorTest, AutomaticRetriesWaitAndAskOnEveryThird)
{
    writeRules("10061\t2\r\n10054\t2\r\n5\t3\r\n");
    ScopedAnswers answers;
    // Returns the answer with the milliseconds the report took on the test clock. The wait before
    // a retry moves that clock, so 2000 means a two-second wait without the test waiting itself.
    auto report = [&](qint32 number) {
        const qint64 before = clock.monotonicMs;
        const qint32 answer = ReportError(number, QString(), "clsSmtp_Send");
        return std::make_pair(answer, clock.monotonicMs - before);
    };
    EXPECT_EQ(report(10061), std::make_pair(qint32(2), qint64(2000)));
    EXPECT_EQ(report(10061), std::make_pair(qint32(2), qint64(2000)));
    // The third mode-2 error in a row asks at once, without the wait, and the count then starts
    // again: the next 10061 is retried automatically.
    answers.expect("refused by the remote host", MessageBox::Ignore);
    EXPECT_EQ(report(10061), std::make_pair(qint32(3), qint64(0)));
    EXPECT_EQ(report(10061), std::make_pair(qint32(2), qint64(2000)));
    // One count for every mode-2 rule; a mode-3 rule starts it again.
    EXPECT_EQ(report(10054), std::make_pair(qint32(2), qint64(2000)));
    // Two automatic retries are counted by now, so another mode-2 error would ask. This mode-3
    // error clears the count, which is why two more retries pass before the last report asks.
    EXPECT_EQ(report(5), std::make_pair(qint32(3), qint64(0)));
    EXPECT_EQ(report(10054), std::make_pair(qint32(2), qint64(2000)));
    EXPECT_EQ(report(10061), std::make_pair(qint32(2), qint64(2000)));
    answers.expect("connection has been reset", MessageBox::Abort);
    EXPECT_EQ(report(10054), std::make_pair(qint32(1), qint64(0)));
}

// Thirty errors no more than 10 s apart are answered by their rule. The next one shows the
// shutdown box, calls the exit hook with 1 and answers ErrLeave, although its rule says continue.
TEST_F(ReportErrorTest, ARapidRunOfErrorsEndsTheProgramOnTheThirtyFirst)
{
    writeRules("5\t3\r\n");
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(ReportError(5, "again", "modTest_Loop"), modBrevant::ErrContinue);
        clock.advance(10000); // 10 s apart still belongs to the run
    }
    EXPECT_TRUE(exits.empty());
    {
        ScopedAnswers answers;
        answers.expect("Something appears to be quite wrong", MessageBox::OK);
        EXPECT_EQ(ReportError(5, "the last straw", "modTest_Loop"), modBrevant::ErrLeave);
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen()[0].title.toStdString(), "Shutting Down");
        EXPECT_EQ(answers.seen()[0].style, MessageBox::OKOnly | MessageBox::Exclamation);
    }
    EXPECT_EQ(exits, std::vector<int>{1});
    // The error that ended the program is in the log as well.
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 31);
    EXPECT_EQ(fields(lines.last()).value(3).toStdString(), "the last straw");
}

// Follows the run's count, which ends the program when an error arrives as number 30, counted from
// 0. Each part stops at 28 or 29, so a restart that fails to happen would end the program early.
TEST_F(ReportErrorTest, APauseOrAnAnsweredDialogWithoutARuleStartsANewRun)
{
    writeRules("5\t3\r\n6\t1\r\n");
    // One second between errors stays within the 10 s that hold a run together.
    auto rapid = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ReportError(5, "again", "modTest_Loop");
            clock.advance(1000);
        }
    };
    rapid(29); // burst count 0 .. 28
    // With the second already added by rapid, 12 s lie between the errors, more than a run allows.
    clock.advance(11000);
    rapid(29); // a new run: 0 .. 28
    {
        ScopedAnswers answers;
        answers.expect("unruled", MessageBox::Ignore);
        ReportError(7, "unruled", "modTest_Loop"); // 29, and the dialog starts a new run
    }
    // The report above did not move the clock, so the step is made here. The dialog set the count
    // to 0, hence the next errors are 1 to 28.
    clock.advance(1000);
    rapid(28); // 1 .. 28
    {
        // A dialog of a mode-1 rule does not start a new run.
        ScopedAnswers answers;
        answers.expect("ruled", MessageBox::Ignore);
        ReportError(6, "ruled", "modTest_Loop"); // 29
    }
    EXPECT_TRUE(exits.empty());
    ScopedAnswers answers;
    answers.expect("Something appears to be quite wrong", MessageBox::OK);
    // If the mode-1 dialog had started a new run, this error would be number 1 and nothing would
    // end. It is number 30, so the program exits.
    rapid(1); // 30: the 31st of the run
    EXPECT_EQ(exits, std::vector<int>{1});
}

TEST_F(ReportErrorTest, AnswersEvenWhenTheLogCannotBeWritten)
{
    // A directory at that path cannot be opened for writing, so the log entry fails, and the
    // rule's answer still has to come back.
    ASSERT_TRUE(QDir().mkpath(modBrevant::ErrorLogPath())); // a folder in the log's place
    writeRules("5\t3\r\n");
    EXPECT_EQ(ReportError(5, "x", "modTest_Log"), modBrevant::ErrContinue);
}

// ---- ShowMessage ----

namespace {

// An absent value reads as an invalid QVariant, which lets a test tell "nothing stored" from a
// stored 0.
QVariant messagesValue(const QString &key)
{
    return Registry::read(Root::CurrentUser, modBrevant::MessagesKey, key);
}

QVariant answersValue(const QString &key)
{
    return Registry::read(Root::CurrentUser, modBrevant::AnswersKey, key);
}

// The reply of the message window: the button counted from 0, or -1 for a window that was closed,
// and the state of its check box.
QVariantMap pressed(int choice, bool ticked)
{
    return {{"choice", choice}, {"dontShow", ticked}};
}

// Always uses the same name, so a second call meets what the first one stored.
qint32 showImport()
{
    return modBrevant::ShowMessage("Import", "&Yes\t&No", "Import Members", "Import the file now?", 3, 0, false, 0);
}

}

TEST(modBrevantShowMessage, TickedBoxSilencesTheMessageWithItsAnswer)
{
    {
        ScopedAnswers answers;
        answers.expect("Import the file now?", pressed(1, true));
        EXPECT_EQ(showImport(), 1);
        ASSERT_EQ(answers.count(), 1);
        const MessageBox::Request &r = answers.seen()[0];
        EXPECT_EQ(r.kind, MessageBox::Request::Custom);
        EXPECT_EQ(r.formName.toStdString(), "frmDontShow");
        EXPECT_EQ(r.title.toStdString(), "Import Members");
        EXPECT_EQ(r.buttons, (QStringList{"&Yes", "&No"}));
        EXPECT_FALSE(r.extra.toMap().value("dontShowHidden").toBool());
    }
    // Two values are kept: the 1 here silences the message, and the other holds the button that a
    // silent call returns.
    EXPECT_EQ(messagesValue("Import"), QVariant(qint32(1)));
    EXPECT_EQ(answersValue("Import"), QVariant(qint32(1)));
    ScopedAnswers none; // any box now fails the test
    EXPECT_EQ(showImport(), 1);
}

TEST(modBrevantShowMessage, UntickedBoxStoresOnlyTheAnswer)
{
    ScopedAnswers answers;
    answers.expect("Import the file now?", pressed(0, false));
    answers.expect("Import the file now?", 1); // a bare number: that button, box not ticked
    EXPECT_EQ(showImport(), 0);
    // Without the tick only the answer is stored, so the next call opens the window again and its
    // answer replaces the old one.
    EXPECT_FALSE(messagesValue("Import").isValid());
    EXPECT_EQ(answersValue("Import"), QVariant(qint32(0)));
    EXPECT_EQ(showImport(), 1);
    EXPECT_EQ(answersValue("Import"), QVariant(qint32(1)));
}

TEST(modBrevantShowMessage, ClosedAfterTickingIsRememberedAsClosed)
{
    {
        ScopedAnswers answers;
        answers.expect("Import the file now?", pressed(-1, true));
        EXPECT_EQ(showImport(), -1);
    }
    EXPECT_EQ(messagesValue("Import"), QVariant(qint32(1)));
    // Closing counts as an answer too: -1 is stored as it is, and the silent call hands it back.
    EXPECT_EQ(answersValue("Import"), QVariant(qint32(-1)));
    ScopedAnswers none;
    EXPECT_EQ(showImport(), -1);
}

// A message stays silent only if its first value is a number that silences and its second is a
// readable answer. Each case breaks one of the two, and the window must come up.
TEST(modBrevantShowMessage, StoredValuesThatDoNotSilenceShowTheWindow)
{
    const struct {
        QVariant messages;
        QVariant answers;
    } cases[] = {
        {qint32(1), QVariant()},        // silenced, but no answer kept
        {qint32(0), qint32(1)},         // not silenced
        {QString("yes"), qint32(1)},    // not a number
        {qint32(1), QString("abc")},    // an answer that is no number
    };
    for (const auto &c : cases) {
        // The round before stored the answer 0; without this it would still be there for the next
        // case.
        Registry::deleteKey(Root::CurrentUser, "Software\\BVN\\2.0\\Settings");
        if (c.messages.isValid())
            Registry::write(Root::CurrentUser, modBrevant::MessagesKey, "Import", c.messages,
                            c.messages.typeId() == QMetaType::QString ? Registry::String : Registry::DWord);
        if (c.answers.isValid())
            Registry::write(Root::CurrentUser, modBrevant::AnswersKey, "Import", c.answers,
                            c.answers.typeId() == QMetaType::QString ? Registry::String : Registry::DWord);
        ScopedAnswers answers;
        answers.expect("Import the file now?", pressed(0, false));
        // The stored answers are 1, "abc" or missing, so a 0 can only come from the window. It
        // then replaces whatever was stored.
        EXPECT_EQ(showImport(), 0);
        EXPECT_EQ(answersValue("Import"), QVariant(qint32(0)));
    }
}

TEST(modBrevantShowMessage, HiddenCheckBoxLeavesTheRegistryAlone)
{
    // These two values would silence a message whose check box is visible and answer it with 0.
    // With the box hidden the window opens both times, and the stored 0 survives the answers 1 and
    // -1.
    Registry::write(Root::CurrentUser, modBrevant::MessagesKey, "ResendToEveryone", 1, Registry::DWord);
    Registry::write(Root::CurrentUser, modBrevant::AnswersKey, "ResendToEveryone", 0, Registry::DWord);
    ScopedAnswers answers;
    answers.expect("Resend?", pressed(1, true));
    answers.expect("Resend?", QVariant()); // closed
    auto ask = [] {
        return modBrevant::ShowMessage("ResendToEveryone", "&Yes\t&No", "Resend", "Resend?", 3, 1, true, 0);
    };
    EXPECT_EQ(ask(), 1);
    EXPECT_EQ(ask(), -1);
    EXPECT_TRUE(answers.seen()[0].extra.toMap().value("dontShowHidden").toBool());
    EXPECT_EQ(answersValue("ResendToEveryone"), QVariant(qint32(0)));
    EXPECT_EQ(answers.count(), 2);
}
