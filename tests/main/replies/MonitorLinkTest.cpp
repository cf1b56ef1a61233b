#include "main/shell/BrevantFixture.h"

#include "main/members/clsMemberListModel.h"
#include "main/replies/DataControl.h"
#include "platform/Ipc.h"
#include "shared/settings/clsSettings.h"
#include "support/MonitorProgram.h"
#include "support/Servers.h"
#include "support/TryCheck.h"
#include "main/ground/MyTab.h"
#include "main/ground/PanelStatusBar.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modSchema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolButton>

#include <unistd.h>

namespace {

struct Posted {
    qint32 id;
    qint32 wParam;
    qint32 lParam;
    bool operator==(const Posted &o) const { return id == o.id && wParam == o.wParam && lParam == o.lParam; }
};

// A started main window on the set-up's data folder, its sample list (id 1) offering the mail
// tabs, and a stand-in for the response monitor listening under the monitor's caption.
class MonitorLink : public BrevantTest
{
protected:
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
        setList([](clsSettings &) {});
    }

    void TearDown() override
    {
        // A monitor program the test started and that is still running ends with the test.
        monitorProgram.reset();
        monitor.reset();
        BrevantTest::TearDown();
    }

    // Changes the list's settings file and loads the list into its pane.
    void setList(const std::function<void(clsSettings &)> &change)
    {
        clsSettings s;
        s.setWorkingFolder(w->m_sWorkingFolder);
        s.setMailingListID(1);
        s.m_lSubscriptionUseBVN = 1;
        change(s);
        s.SaveMailingList();
        w->m_lMailingListID = 0; // loads afresh
        click(w, "!mailinglist1");
    }

    void listenAsMonitor(QWidget *window = nullptr)
    {
        monitor = std::make_unique<Ipc::Endpoint>();
        ASSERT_TRUE(monitor->listen("BVN Response Monitor")) << monitor->errorString().toStdString();
        monitor->setWindow(window);
        QObject::connect(monitor.get(), &Ipc::Endpoint::messageReceived,
                         [this](qint32 id, qint32 wParam, qint32 lParam) { received.push_back({id, wParam, lParam}); });
    }

    QString status() const { return child<QLabel>(w, "labState")->text(); }

    void installMonitor(int delayMs) { ASSERT_TRUE(monitorProgram->install(delayMs)) << monitorProgram->errorString().toStdString(); }

    bool monitorsEnded() const { return monitorProgram->allEnded(); }

    // Four replies in the Dovecot inbox, and the list reading that inbox over POP3.
    void prepareReplies(DovecotServer &dovecot, const std::function<void(clsSettings &)> &more = {})
    {
        for (int i = 1; i <= 4; ++i)
            dovecot.addMessage(QStringLiteral("From: reader%1@example.org\r\nTo: news@example.com\r\nSubject: reply %1\r\n"
                                              "Date: Tue, 14 Dec 2004 10:11:12 -0500\r\nMessage-ID: <r%1@example.org>\r\n"
                                              "\r\nThanks.\r\n")
                                   .arg(i)
                                   .toUtf8());
        setList([&](clsSettings &s) {
            s.m_lSendingIMAP = 0;
            s.m_sSendingPOPServer = QStringLiteral("127.0.0.1:%1").arg(dovecot.pop3Port());
            s.m_sSendingLoginName = dovecot.user();
            s.m_sSendingPassword = dovecot.password();
            s.m_lAlwaysCleanServer = 1;
            if (more)
                more(s);
        });
    }

    // Lets the main window run until the monitor's run is over (its last report cleared the
    // status line and the program ended) or `seconds` passed.
    void waitForTheMonitor(int seconds)
    {
        for (int i = 0; i < seconds * 10 && !(monitorsEnded() && status().isEmpty()); ++i)
            QTest::qWait(100);
        EXPECT_TRUE(monitorsEnded()) << "the monitor ends with its run";
    }

    struct Case {
        const char *why;
        int imap;
        QString server;
        QString password;
        QString title;  // of the box; empty: no box, the request is posted
        QString text;   // a part of the box's text
        QString status; // afterwards
        QString tried = {}; // the server the box names as tried, after its text; empty: not looked at
    };
    // Get New Mail for each case against the server, with a monitor listening.
    void checkNewMail(const DovecotServer &dovecot, const std::initializer_list<Case> &cases);

    frmBrevant *w = nullptr;
    // The real monitor program, put where the main window starts it by installMonitor.
    std::optional<MonitorProgram> monitorProgram{std::in_place};
    std::unique_ptr<Ipc::Endpoint> monitor;
    std::vector<Posted> received;
};

TEST_F(MonitorLink, GetNewMailTestsTheLoginFirst)
{
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.start()) << dovecot.errorString().toStdString();
    const QString imap = QStringLiteral("127.0.0.1:%1").arg(dovecot.imapPort());
    const QString pop3 = QStringLiteral("127.0.0.1:%1").arg(dovecot.pop3Port());
    // Takes the connection and never answers.
    ScriptedServer silent;
    ASSERT_TRUE(silent.start({"sleep 600000"})) << silent.errorString().toStdString();
    const QString misspelled = "you may have misspelled the name of your incoming mail server";
    const std::initializer_list<Case> cases = {
        {"a POP3 list whose login works", 0, pop3, "secret", "", "", "Connecting to mail server..."},
        {"an IMAP list whose login works", 1, imap, "secret", "", "", "Connecting to mail server..."},
        {"a refused POP3 login", 0, pop3, "wrong", "Unable to Check New Mail", "Invalid Password", ""},
        {"a refused IMAP login shows the server's sentence", 1, imap, "wrong", "Unable to Check New Mail",
         "Authentication failed.", ""},
        // A failed test leaves no word of connecting on the pane.
        {"an unknown IMAP server", 1, "no-such-host.invalid", "secret", "Unable to Connect to Server", misspelled, "",
         "Mail server: no-such-host.invalid, port 143"},
        {"an unknown POP3 server", 0, "no-such-host.invalid", "secret", "Unable to Connect to Server", misspelled, "",
         "Mail server: no-such-host.invalid, port 110"},
        // Told within the client's time-out, and no word of connecting is left.
        {"a POP3 server that never answers", 0, QStringLiteral("127.0.0.1:%1").arg(silent.port()), "secret",
         "Unable to Check New Mail", "timed out", "", QStringLiteral("Mail server: 127.0.0.1, port %1").arg(silent.port())},
        {"an IMAP server that never answers", 1, QStringLiteral("127.0.0.1:%1").arg(silent.port()), "secret",
         "Unable to Connect to Server", "you might have selected IMAP", "",
         QStringLiteral("Mail server: 127.0.0.1, port %1").arg(silent.port())},
    };
    checkNewMail(dovecot, cases);
}

TEST_F(MonitorLink, AnImapListAtAPop3ServerCannotConnect)
{
    // The IMAP client tells a POP3 greeting at once, without waiting for one it understands.
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.start()) << dovecot.errorString().toStdString();
    const std::initializer_list<Case> cases = {
        {"an IMAP list whose server speaks POP3", 1, QStringLiteral("127.0.0.1:%1").arg(dovecot.pop3Port()), "secret",
         "Unable to Connect to Server", "you might have selected IMAP as the type of incoming mail server", "",
         QStringLiteral("Mail server: 127.0.0.1, port %1").arg(dovecot.pop3Port())},
    };
    checkNewMail(dovecot, cases);
}

void MonitorLink::checkNewMail(const DovecotServer &dovecot, const std::initializer_list<Case> &cases)
{
    listenAsMonitor();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        setList([&](clsSettings &s) {
            s.m_lSendingIMAP = c.imap;
            s.m_sSendingPOPServer = c.server;
            s.m_sSendingLoginName = dovecot.user();
            s.m_sSendingPassword = c.password;
        });
        received.clear();
        seen.clear();
        if (!c.title.isEmpty())
            expect(c.title, int(MessageBox::OK));
        child<MyTab>(w, "tabMailingList")->setActiveTab(0);
        w->cmdGetNewMail_Click();
        if (c.title.isEmpty()) {
            TRY_ASSERT_WITH_TIMEOUT(!received.empty(), 10000) << "the request reaches the monitor";
        } else {
            QTest::qWait(100); // time for a request that must not come
        }
        EXPECT_EQ(child<MyTab>(w, "tabMailingList")->ActiveTab(), 2) << "shows the New Mail tab";
        EXPECT_EQ(status(), c.status);
        if (c.title.isEmpty()) {
            EXPECT_EQ(received, std::vector<Posted>({{0x8100, 0, 1}}));
            EXPECT_TRUE(seen.empty());
        } else {
            EXPECT_TRUE(received.empty());
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].title, c.title);
            EXPECT_TRUE(seen[0].text.contains(c.text)) << seen[0].text.toStdString();
            EXPECT_FALSE(seen[0].text.contains('[')) << "no tag of the server's";
            if (!c.tried.isEmpty()) {
                EXPECT_TRUE(seen[0].text.endsWith("\r\n\r\n" + c.tried)) << seen[0].text.toStdString();
            }
        }
    }
    EXPECT_FALSE(dovecot.log().contains("secret"));
}

// The first Get New Mail starts the monitor program; a start that takes longer than a second
// still gets the request, and the replies reach the New Mail view as at a second click.
TEST_F(MonitorLink, TheFirstGetNewMailStartsTheMonitorAndFetches)
{
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.start()) << dovecot.errorString().toStdString();
    prepareReplies(dovecot);
    installMonitor(2000);
    w->cmdGetNewMail_Click();
    waitForTheMonitor(60);
    EXPECT_EQ(w->dtaNewMail()->RecordCount(), 4);
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(dovecot.messageFiles().isEmpty()) << "fetched, then cleaned off the server";
}

// An error of the monitor's run reaches the main window in a box while the run goes on to
// its end: here a second mailbox of the list whose server takes the connection and never
// answers, which the login test of Get New Mail does not try.
TEST_F(MonitorLink, AMonitorErrorShowsInFrontOfTheMainWindow)
{
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.start()) << dovecot.errorString().toStdString();
    ScriptedServer silent;
    ASSERT_TRUE(silent.start({"sleep 600000"})) << silent.errorString().toStdString();
    prepareReplies(dovecot, [&](clsSettings &s) {
        s.m_lOtherAccounts = 1;
        s.m_sSubscriptionPOPServer = QStringLiteral("127.0.0.1:%1").arg(silent.port());
        s.m_sSubscriptionSubscribeLogin = QStringLiteral("join");
        s.m_sSubscriptionSubscribePassword = QStringLiteral("secret");
        s.m_lSubscriptionIMAP = 0;
    });
    installMonitor(0);
    seen.clear();
    expect("timed out", int(MessageBox::OK));
    w->cmdGetNewMail_Click();
    for (int i = 0; i < 600 && seen.empty(); ++i)
        QTest::qWait(100);
    ASSERT_EQ(seen.size(), 1u) << "the monitor's error is shown by the main window";
    EXPECT_EQ(seen[0].title, "Brevant Error");
    waitForTheMonitor(30);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(w->dtaNewMail()->RecordCount(), 4) << "the first mailbox's replies are stored";
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(MonitorLink, FromThePopupMenuTheListsPaneComesFirst)
{
    // Asked from the list of mailing lists: the list's pane opens on its New Mail tab, then the test.
    setList([](clsSettings &s) { s.m_sSendingPOPServer = "no-such-host.invalid"; });
    click(w, "_mailinglists");
    ASSERT_FALSE(child(w, "fraMailingList")->isVisible());
    expect("Unable to Connect to Server", int(MessageBox::OK));
    w->cmdGetNewMail_Click();
    EXPECT_TRUE(child(w, "fraMailingList")->isVisible());
    EXPECT_EQ(child<MyTab>(w, "tabMailingList")->ActiveTab(), 2);
}

TEST_F(MonitorLink, ProcessBringsForwardAHiddenMonitor)
{
    QWidget monitorWindow;
    listenAsMonitor(&monitorWindow);
    w->cmdProcess_Click();
    TRY_ASSERT_WITH_TIMEOUT(!received.empty() && monitorWindow.isVisible(), 10000);
    EXPECT_TRUE(monitorWindow.isVisible()) << "its hidden window is shown";
    EXPECT_EQ(received, std::vector<Posted>({{0x8100, 1, 1}}));
    EXPECT_EQ(status(), "") << "Process writes no status text";
    EXPECT_EQ(child<QPushButton>(w, "cmdProcess")->text(), "Process Mail");
}

TEST_F(MonitorLink, AMonitorNotRunningIsStarted)
{
    // A stand-in monitor program: it listens under the monitor's caption and notes what it gets.
    const QString digest = QCryptographicHash::hash("bvn response monitor", QCryptographicHash::Sha256).toHex().left(24);
    const QString socket = Ipc::socketFolder() + QString::number(::getuid()) + "-" + digest;
    const QString log = TestEnvironment::home() + "monitor-messages";
    const QString program = TestEnvironment::programFolder() + "Brevwatch";
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/usr/bin/python3\n"
                           "import socket, struct, os, time\n"
                           "path = '%1'\n"
                           "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
                           "s.bind(path); s.listen(5); s.settimeout(10)\n"
                           "open(path + '.caption', 'w').write('BVN Response Monitor')\n"
                           "try:\n"
                           "    while True:\n"
                           "        c, _ = s.accept(); data = b''\n"
                           "        while True:\n"
                           "            b = c.recv(64)\n"
                           "            if not b: break\n"
                           "            data += b\n"
                           "        for i in range(0, len(data) - 15, 16):\n"
                           "            m, n, wp, lp = struct.unpack('<Iiii', data[i:i + 16])\n"
                           "            if n != 0x7F01:\n"
                           "                open('%2', 'a').write('%d %d %d\\n' % (n, wp, lp)); raise SystemExit\n"
                           "finally:\n"
                           "    os.remove(path + '.caption'); os.remove(path)\n")
                .arg(socket, log)
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    w->cmdProcess_Click();
    // The file is there a moment before its line is: the wait is for the whole line.
    for (QDeadlineTimer deadline(20000); !TestEnvironment::readFile(log).endsWith('\n') && !deadline.hasExpired();)
        QTest::qWait(20);
    ASSERT_TRUE(QFile::exists(log)) << "the started monitor got no request";
    EXPECT_EQ(TestEnvironment::readFile(log), QByteArray("33024 1 1\n"));
}

TEST_F(MonitorLink, NoMonitorWindowMeansNothingPosted)
{
    // Brevwatch is missing from the program folder: Process reports the failed start.
    expect("An error in Brevant has occurred", int(MessageBox::Ignore));
    w->cmdProcess_Click();
    EXPECT_EQ(status(), "");
}

TEST_F(MonitorLink, StatusLineFollowsThePostedReports)
{
    const qint32 mainWindow = Ipc::findWindow("Brevant 2.0");
    ASSERT_GT(mainWindow, 0);
    const struct Step {
        qint32 id;
        qint32 wParam;
        qint32 lParam;
        const char *status;
    } steps[] = {
        {0x8200, 0, 2, "Connecting to email server..."},
        {0x8200, 0, 3, "Connected to email server."},
        {0x8200, 0, 22, "Getting list of messages..."},
        {0x8300, 12, 4, "Receiving 5 of 12 messages."},
        {0x8300, 1, 0, "Receiving 1 of 1 message."},
        {0x8300, 0, 0, "Receiving 1 of 0 messages."},
        {0x8200, 0, 5, "Receiving 1 of 0 messages."}, // a code without a text changes nothing
        {0x8200, 0, 4, "Disconnecting from email server..."},
        {0x8200, 0, 24, "Getting list of messages..."},
        {0x8200, 0, 1002, "Cleaning messages off the server..."},
        {0x8200, 0, 1000, "Preparing to refresh data..."},
        {0x8100, 1, 1, "Preparing to refresh data..."}, // a process request is not for the main window
        {0x8100, 0, 99, ""},                             // another list's end only clears the line
        {0x8200, 0, 1000, "Preparing to refresh data..."},
        {0x8200, 0, 1001, ""},
        {0x8200, 0, 4, "Disconnecting from email server..."},
        {0x8100, 2, 1, "Disconnecting from email server..."}, // a job saved: the run goes on
        {0x8200, 0, 1000, ""}, // what the run saved is shown: nothing is left to refresh
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(s.id, 0, 16).arg(s.wParam).arg(s.lParam).toStdString());
        ASSERT_TRUE(Ipc::postMessage(mainWindow, s.id, s.wParam, s.lParam));
        for (QDeadlineTimer deadline(10000); status() != s.status && !deadline.hasExpired();)
            QTest::qWait(10);
        EXPECT_EQ(status(), s.status);
        EXPECT_GE(child<QLabel>(w, "labState")->width(), child<QLabel>(w, "labState")->sizeHint().width()) << "the whole text shows";
    }
}

// The views of the selected list are read again when the monitor reports a job of that list
// saved, and at the monitor's end for that list unless a saved job of its run was shown already.
TEST_F(MonitorLink, TheMonitorsReportsReloadOnlyTheSelectedListOnce)
{
    const struct {
        const char *why;
        qint32 wParam;
        qint32 list;
        bool reloads;
    } steps[] = {
        {"another list's end", 0, 99, false},
        {"the selected list's end", 0, 1, true},
        {"another list's job saved", 2, 99, false},
        {"the selected list's job saved", 2, 1, true},
        {"a second job of the list saved", 2, 1, true},
        {"the end of a run whose saved jobs were shown", 0, 1, false},
        {"the end of a later run that saved nothing", 0, 1, true},
        {"a process request, which is not for the main window", 1, 1, false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.why);
        const int before = w->dtaNewMail()->refreshCount();
        const int oldBefore = w->dtaOldMail()->refreshCount();
        w->SubClass1_WndMessage(0x8100, step.wParam, step.list);
        EXPECT_EQ(w->dtaNewMail()->refreshCount(), before + (step.reloads ? 1 : 0));
        EXPECT_EQ(w->dtaOldMail()->refreshCount(), oldBefore + (step.reloads ? 1 : 0));
    }
}

TEST_F(MonitorLink, AnInboxIsFoundWhateverItsCaseOrQuotes)
{
    for (const char *name : {"INBOX", "\"Inbox\"", "inbox"}) {
        w->m_bInboxFound = false;
        QString mailbox = name;
        w->IMAP1_MailboxList(mailbox, "/", "");
        EXPECT_TRUE(w->m_bInboxFound) << name;
        EXPECT_FALSE(mailbox.contains('"'));
    }
    w->m_bInboxFound = false;
    QString other = "Sent";
    w->IMAP1_MailboxList(other, "/", "");
    EXPECT_FALSE(w->m_bInboxFound);
}

}

// The monitor changes members through its own connection; once it reports the list done the
// grid shows each member's stored status, whole at the window's font.
TEST_F(MonitorLink, TheMonitorsEndShowsEachMembersStoredStatusWhole)
{
    const auto member = [&](const QString &email) {
        return qint32(db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), 1},
                                                          {QStringLiteral("Email"), email},
                                                          {QStringLiteral("LastName"), email.left(3)},
                                                          {QStringLiteral("_Status"), 1}}));
    };
    const qint32 twice = member(QStringLiteral("zed@example.org"));
    const qint32 once = member(QStringLiteral("yve@example.org"));
    w->LoadMembers(QString(), 0);
    auto *list = child<QTableView>(w, "lvwMembers");
    const auto statusOf = [&](qint32 id) {
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->index(r, 0).data(clsMemberListModel::MemberIdRole).toInt() == id)
                return list->model()->index(r, clsMemberListModel::Status).data().toString();
        return QStringLiteral("<not listed>");
    };
    ASSERT_EQ(statusOf(twice), QStringLiteral("Subscribed"));
    {
        Db monitor = Db::open(db().path(), QStringLiteral("test.monitor"));
        monitor.exec(QStringLiteral("UPDATE Member SET _Status = 2 WHERE MemberID = ?"), {twice});
        monitor.exec(QStringLiteral("UPDATE Member SET _Status = -1 WHERE MemberID = ?"), {once});
        monitor.close();
    }
    w->SubClass1_WndMessage(0x8100, 0, 1);
    EXPECT_EQ(statusOf(twice), QStringLiteral("Bounceback Removal"));
    EXPECT_EQ(statusOf(once), QStringLiteral("Removed"));
    // What the list's delegate needs to draw the longest status unclipped.
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    option.fontMetrics = QFontMetrics(list->font());
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        const QModelIndex cell = list->model()->index(r, clsMemberListModel::Status);
        EXPECT_GE(list->columnWidth(clsMemberListModel::Status), list->itemDelegate()->sizeHint(option, cell).width())
            << cell.data().toString().toStdString() << " shows whole";
    }
    EXPECT_GT(list->columnWidth(clsMemberListModel::Status),
              QFontMetrics(list->font()).horizontalAdvance(QStringLiteral("Bounceback Removal")));
}

namespace {

// The member grid as the user sees it: each member's address and status text, and the counts.
struct MemberGrid {
    QStringList rows; // "address status", sorted
    qint32 members = 0;
    qint32 removed = 0;
    bool operator==(const MemberGrid &o) const { return rows == o.rows && members == o.members && removed == o.removed; }
};

void PrintTo(const MemberGrid &g, std::ostream *os)
{
    *os << g.members << " members, " << g.removed << " removed: " << g.rows.join(QStringLiteral(", ")).toStdString();
}

MemberGrid gridOf(const clsMemberListModel &model)
{
    MemberGrid grid{{}, model.memberCount(), model.removedCount()};
    for (int r = 0; r < model.rowCount(); ++r)
        grid.rows << model.index(r, clsMemberListModel::Email).data().toString() + u' '
                         + model.index(r, clsMemberListModel::Status).data().toString();
    grid.rows.sort();
    return grid;
}

// What the database holds for list 1, in the same terms.
MemberGrid storedGrid()
{
    MemberGrid grid;
    for (const QSqlRecord &r : modBrevant::m_oMainDatabase.rows(
             QStringLiteral("SELECT Email, _Status FROM Member WHERE MailingListID = 1"))) {
        grid.rows << r.value(0).toString() + u' ' + clsMemberListModel::StatusText(r.value(1));
        ++grid.members;
        grid.removed += clsMemberListModel::CountsAsRemoved(r.value(1)) ? 1 : 0;
    }
    grid.rows.sort();
    return grid;
}

QString countsText(const MemberGrid &g)
{
    return QStringLiteral("%1 Members: %2 subscribed / %3 removed").arg(g.members).arg(g.members - g.removed).arg(g.removed);
}

}

// What the monitor saves shows in the main window at once and whole: the replies a fetch stores
// and the members that Process changes reach the views as soon as the monitor's job is saved,
// before the monitor says it is finishing and waits before its end; no state between the one
// before and the one after is ever shown, and the status line does not stay on refreshing.
TEST_F(MonitorLink, WhatTheMonitorSavesShowsAtOnceAndWhole)
{
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.start()) << dovecot.errorString().toStdString();
    prepareReplies(dovecot); // from reader1 to reader4
    {
        // Members over three pages of the grid, the readers who replied among them.
        Db::Transaction t(db());
        for (int i = 0; i < 300; ++i) {
            const int reader = i == 10 ? 1 : i == 140 ? 2 : i == 260 ? 3 : i == 299 ? 4 : 0;
            db().add(QStringLiteral("Member"),
                     {{QStringLiteral("MailingListID"), 1},
                      {QStringLiteral("Email"), reader ? QStringLiteral("reader%1@example.org").arg(reader)
                                                       : QStringLiteral("m%1@example.org").arg(i)},
                      {QStringLiteral("LastName"), QStringLiteral("Name%1").arg(i, 3, 10, QLatin1Char('0'))},
                      {QStringLiteral("_Status"), reader == 4 ? 1 : 0}});
        }
        t.commit();
    }
    w->LoadMembers(QString(), 0);
    installMonitor(0);

    // The views as each of the monitor's reports has been handled, and the member grid at each
    // change of its model too.
    struct Seen {
        Posted report; // {0, 0, 0} for a change of the grid's model
        int newMail;
        QString status;
        MemberGrid grid;
        QString counts;
    };
    std::vector<Seen> seenViews;
    const auto look = [&](const Posted &report) {
        seenViews.push_back({report, w->dtaNewMail()->RecordCount(), status(), gridOf(*w->MemberList()),
                             child<PanelStatusBar>(w, "StatusBar1")->panelText(2)});
    };
    ASSERT_NE(w->endpoint(), nullptr);
    QObject::connect(w->endpoint(), &Ipc::Endpoint::messageReceived, w,
                     [&](qint32 id, qint32 wParam, qint32 lParam) { look({id, wParam, lParam}); });
    clsMemberListModel *model = w->MemberList();
    QObject::connect(model, &QAbstractItemModel::modelReset, w, [&] { look({0, 0, 0}); });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, w, [&] { look({0, 0, 0}); });
    QObject::connect(model, &QAbstractItemModel::dataChanged, w, [&] { look({0, 0, 0}); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, w, [&] { look({0, 0, 0}); });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, w, [&] { look({0, 0, 0}); });
    const auto finishing = [&]() -> const Seen * {
        for (const Seen &s : seenViews)
            if (s.report == Posted{0x8200, 0, 1000})
                return &s;
        return nullptr;
    };

    const MemberGrid before = storedGrid();
    ASSERT_EQ(gridOf(*model), before);
    {
        SCOPED_TRACE("Get New Mail");
        w->cmdGetNewMail_Click();
        waitForTheMonitor(60);
        const Seen *atFinish = finishing();
        ASSERT_NE(atFinish, nullptr);
        EXPECT_EQ(atFinish->newMail, 4) << "the fetched replies show before the monitor's wait";
        EXPECT_EQ(atFinish->status, "") << "nothing is left to refresh once the fetch has ended";
        for (const Seen &s : seenViews) {
            EXPECT_TRUE(s.newMail == 0 || s.newMail == 4) << s.newMail;
            EXPECT_EQ(s.grid, before);
        }
        EXPECT_EQ(w->dtaNewMail()->RecordCount(), 4);
        EXPECT_EQ(status(), "");
    }

    // Two readers leave, two replies come back undelivered: one member is removed for it, the
    // other's first bounce leaves it subscribed.
    const struct {
        int reader;
        int category;
        QString statusAfter;
    } replies[] = {
        {1, modSchema::EmailType::Removed, "Removed"},
        {2, modSchema::EmailType::Removed, "Removed"},
        {3, modSchema::EmailType::Bounceback, "Subscribed"},
        {4, modSchema::EmailType::Bounceback, "Bounceback Removal"},
    };
    MemberGrid after = before;
    for (const auto &r : replies) {
        const QString address = QStringLiteral("reader%1@example.org").arg(r.reader);
        modBrevant::m_oResponseDatabase.exec(QStringLiteral("UPDATE Activity SET EmailTypeID = ?, SendResponse = 0 WHERE [From] LIKE ?"),
                                             {r.category, QStringLiteral("%") + address + QStringLiteral("%")});
        for (QString &row : after.rows)
            if (row.startsWith(address + u' '))
                row = address + u' ' + r.statusAfter;
    }
    after.removed += 3;
    w->dtaNewMail()->Refresh();
    seenViews.clear();
    {
        SCOPED_TRACE("Process Mail");
        w->cmdProcess_Click();
        waitForTheMonitor(60);
        const Seen *atFinish = finishing();
        ASSERT_NE(atFinish, nullptr);
        EXPECT_EQ(atFinish->grid, after) << "the new statuses show before the monitor's wait";
        EXPECT_EQ(atFinish->counts, countsText(after));
        EXPECT_EQ(atFinish->status, "");
        for (const Seen &s : seenViews) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(s.report.id, 0, 16).arg(s.report.wParam).arg(s.report.lParam).toStdString());
            EXPECT_TRUE(s.grid == before || s.grid == after) << "a grid half of before, half of after: "
                                                            << ::testing::PrintToString(s.grid);
            if (s.report.id != 0) {
                EXPECT_EQ(s.counts, countsText(s.grid == after ? after : before)) << "the counts of the rows shown";
            }
        }
        EXPECT_EQ(storedGrid(), after) << "the database holds what the grid shows";
        EXPECT_EQ(gridOf(*model), after);
        EXPECT_EQ(child<PanelStatusBar>(w, "StatusBar1")->panelText(2), countsText(after));
        EXPECT_EQ(w->dtaNewMail()->RecordCount(), 0);
    }
}

// Process Mail makes a leaver's removal whatever mailing waits in the hand-over folder, and the
// reply leaves New Mail with it; only the confirmation that must wait for the folder is told as
// waiting, with why, once the monitor's run is over.
TEST_F(MonitorLink, AConfirmationThatMustWaitIsToldWithWhy)
{
    // A stand-in sender that takes nothing, so that the mailing waiting stays.
    const QString sender = TestEnvironment::programFolder() + QStringLiteral("Brevsend");
    QFile script(sender);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 0\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    installMonitor(0);

    struct Case {
        const char *name;
        bool mailingWaits; // an issue mailing waits in the hand-over folder
        QString told;      // what the box says; empty: no box
    };
    const Case cases[] = {
        {"a mailing waits for Brevsend", true,
         QStringLiteral("The confirmations to 1 member wait: another mailing waits in the hand-over folder for "
                        "Brevsend, which is not running.")},
        {"the hand-over folder is free", false, QString()},
    };
    const QByteArray waitingPub = "[Publish]\r\nMailingListID=1\r\nIssueID=7\r\n";
    const QByteArray waitingDat = "7\x02" "reader@example.org\r\n";
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString leaver = QStringLiteral("leaver%1@example.org").arg(++n);
        db().add(QStringLiteral("Member"),
                 {{QStringLiteral("MailingListID"), 1}, {QStringLiteral("Email"), leaver}, {QStringLiteral("_Status"), 0}});
        DovecotServer dovecot;
        ASSERT_TRUE(dovecot.start()) << dovecot.errorString().toStdString();
        dovecot.addMessage(QStringLiteral("From: %1\r\nTo: news@example.com\r\nSubject: remove\r\n"
                                          "Date: Tue, 14 Dec 2004 10:11:12 -0500\r\nMessage-ID: <leave%2@example.org>\r\n"
                                          "\r\nPlease take me off.\r\n")
                               .arg(leaver)
                               .arg(n)
                               .toUtf8());
        setList([&](clsSettings &s) {
            s.m_lSendingIMAP = 0;
            s.m_sSendingPOPServer = QStringLiteral("127.0.0.1:%1").arg(dovecot.pop3Port());
            s.m_sSendingLoginName = dovecot.user();
            s.m_sSendingPassword = dovecot.password();
            s.m_lAlwaysCleanServer = 1;
        });
        for (const QString &f : QDir(modHandOver::folder()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(modHandOver::folder() + f);
        if (c.mailingWaits) {
            QFile dat(modHandOver::publishDatPath());
            ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
            dat.write(waitingDat);
            dat.close();
            QFile pub(modHandOver::defaultPubPath());
            ASSERT_TRUE(pub.open(QIODevice::WriteOnly));
            pub.write(waitingPub);
        }

        w->cmdGetNewMail_Click();
        waitForTheMonitor(60);
        ASSERT_EQ(w->dtaNewMail()->RecordCount(), 1);
        modBrevant::m_oResponseDatabase.exec(
            QStringLiteral("UPDATE Activity SET EmailTypeID = ?, SendResponse = -1 WHERE [From] LIKE ?"),
            {modSchema::EmailType::Removed, QStringLiteral("%") + leaver + QStringLiteral("%")});
        w->dtaNewMail()->Refresh();

        if (!c.told.isEmpty())
            expect(c.told, MessageBox::OK);
        w->cmdProcess_Click();
        waitForTheMonitor(60);
        EXPECT_EQ(w->dtaNewMail()->RecordCount(), 0) << "processed whatever waits";
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT _Status FROM Member WHERE Email = ?"), {leaver}).toInt(), -1);
        const QByteArray confirmation =
            ("!bvncustom!" + leaver + QChar(2) + "You've been removed from our mailing list." + QChar(2) + QChar(2)
             + "Removal Confirmation\r\n")
                .toUtf8();
        if (c.mailingWaits) {
            EXPECT_EQ(TestEnvironment::readFile(modHandOver::defaultPubPath()), waitingPub) << "the mailing waiting is never replaced";
            EXPECT_EQ(TestEnvironment::readFile(modHandOver::publishDatPath()), waitingDat);
            const QList<qint64> staged = modHandOver::stagedJobs();
            ASSERT_EQ(staged.size(), 1);
            EXPECT_EQ(TestEnvironment::readFile(modHandOver::stagedJobPath(staged[0], QStringLiteral("dat"))), confirmation);
        } else {
            EXPECT_EQ(TestEnvironment::readFile(modHandOver::publishDatPath()), confirmation);
            EXPECT_TRUE(modHandOver::stagedJobs().isEmpty());
        }
        checkAllShown();
    }
}
