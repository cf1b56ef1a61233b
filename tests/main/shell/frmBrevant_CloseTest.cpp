// The main window's closing step and the boxes of the run before it.

#include "BrevantFixture.h"

#include "shared/settings/modBrevant.h"

#include <QLineEdit>
#include <QProcess>

namespace {

// bvn.mdb made a file that cannot be written for the length of a test: immutable, which holds
// back root (as the tests run) as a read-only file holds back its user. Where the file system
// keeps no such flag, it says why.
class UnwritableFile
{
public:
    explicit UnwritableFile(const QString &path) : m_path(path)
    {
        QProcess chattr;
        chattr.setProcessChannelMode(QProcess::MergedChannels);
        chattr.start(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path});
        if (!chattr.waitForFinished(30000) || chattr.exitStatus() != QProcess::NormalExit || chattr.exitCode() != 0)
            m_reason = QStringLiteral("chattr +i failed: ") + QString::fromLocal8Bit(chattr.readAll()) + chattr.errorString();
    }
    ~UnwritableFile()
    {
        if (m_reason.isEmpty())
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    UnwritableFile(const UnwritableFile &) = delete;
    UnwritableFile &operator=(const UnwritableFile &) = delete;
    // Empty once the file cannot be written.
    const QString &skipReason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// A bvn.mdb that cannot be written refuses the new name of an issue, and the box that says so
// names the file; however that box is answered, the closing step, whose save of the shown issue
// the file refuses for the same cause, tells it no more. Asked to try again, the box comes again
// for the try that fails.
TEST_F(BrevantTest, ADatabaseThatCannotBeWrittenIsToldOnceAndNotAgainAsTheWindowCloses)
{
    prepareData();
    frmBrevant *first = start();
    const qint32 issueId = db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'")).toInt();
    close(first);
    const QString database = Folders::withSlash(dataFolder()) + QStringLiteral("bvn.mdb");
    const UnwritableFile unwritable(database); // no connection has the file meanwhile
    if (!unwritable.skipReason().isEmpty())
        GTEST_SKIP() << unwritable.skipReason().toStdString();
    struct Case {
        const char *why;
        QList<int> answers; // of the boxes in turn
    };
    const Case cases[] = {
        {"Ignore", {MessageBox::Ignore}},
        {"Abort", {MessageBox::Abort}},
        {"Retry, and Ignore when the try fails", {MessageBox::Retry, MessageBox::Ignore}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        modBrevant::ResetErrorReporter(); // as a new start of the program
        const std::size_t before = seen.size();
        for (const int answer : c.answers)
            expect(database + QStringLiteral(" is read-only"), answer);
        frmBrevant *w = start();
        click(w, QStringLiteral("!issue%1").arg(issueId));
        const QString shownBefore = w->node(QStringLiteral("!issue%1").arg(issueId))->text(0);
        auto *name = child<QLineEdit>(w, "txtIssueName");
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral(" renamed"));
        child<QLineEdit>(w, "txtSubjectLine")->setFocus(); // the new name is written as the field is left
        QCoreApplication::processEvents();
        EXPECT_EQ(seen.size() - before, std::size_t(c.answers.size()));
        // The name the file refused is nowhere taken for the issue's: the tree names it as the
        // file does.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT IssueName FROM Issue WHERE IssueID = ?"), {issueId}).toString(),
                  QStringLiteral("Issue 1"));
        EXPECT_EQ(w->node(QStringLiteral("!issue%1").arg(issueId))->text(0), shownBefore);
        close(w);
        EXPECT_EQ(seen.size() - before, std::size_t(c.answers.size())) << "the close tells the file no more";
        EXPECT_TRUE(expected.empty());
    }
}

}
