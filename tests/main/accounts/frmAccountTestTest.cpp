/*
 * Drives the account test dialog against local mail servers and compares its three result rows,
 * its log and the fields it leaves behind with what is expected. A test fills a frmAccountTest and
 * calls run(), which queues a handler for the next modal dialog before exec() blocks; the handler
 * waits for the run to end, copies the rows and presses cmdClose. Dovecot is started for each test
 * in SetUp, while an outgoing server, working or scripted, is started by the test that needs it
 * and reaches the dialog through SMTPPort. A message box that a successful run raises is announced
 * with expect() before the run starts. Because the dialog writes into its own public fields, the
 * tests read t again after run() to see what it changed.
 */
#include "AccountsFixture.h"

#include "main/accounts/frmAccountTest.h"
#include "main/accounts/frmViewLog.h"
#include "platform/net/MailMessage.h"
#include "platform/net/NetError.h"
#include "support/Servers.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

// Holds result(1), result(2) and result(3) in this order. The defaulted comparison lets a test
// check the three texts with one EXPECT_EQ, so a failure shows how far the run got and not just
// the first wrong row.
struct Rows {
    QString incoming, outgoing, send;
    bool operator==(const Rows &) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup when a comparison fails, so it has
// to stay in the namespace of Rows. Without it the report would show the bytes of the struct.
std::ostream &operator<<(std::ostream &os, const Rows &r)
{
    return os << "[" << r.incoming.toStdString() << " | " << r.outgoing.toStdString() << " | " << r.send.toStdString() << "]";
}

const QString kSuccess = QStringLiteral("Success!");

}

class AccountTest : public AccountsTest
{
protected:
    // The fatal assertion matters: GoogleTest skips the test body when SetUp fails that way, so no
    // test goes on with the ports of a server that did not start.
    void SetUp() override
    {
        AccountsTest::SetUp();
        ASSERT_TRUE(dovecot.start()) << dovecot.errorString().toStdString();
    }

    // The account as the wizard would hand it over: Dovecot's user, incoming over POP3.
    void fill(frmAccountTest &t)
    {
        t.FromEmail = QStringLiteral("sender@example.com");
        t.ToEmail = QStringLiteral("proof@example.com");
        t.OrgName = QStringLiteral("The Club");
        // The incoming port travels inside the server text as host:port. The outgoing port has its
        // own field, SMTPPort, which is not set here: a test that needs an outgoing server sets it
        // after this call.
        t.POPServer = QStringLiteral("127.0.0.1:%1").arg(dovecot.pop3Port());
        // 0 selects POP3. A test that changes this to 1 has to replace POPServer as well, because
        // the port just written there is the POP3 one.
        t.IMAP = 0;
        t.LoginName = dovecot.user();
        t.LoginPassword = dovecot.password();
        t.SMTPServer = QStringLiteral("127.0.0.1");
    }

    // Shows the dialog until its run has ended, then `check` looks at it before it closes.
    Rows run(frmAccountTest &t, const std::function<void(frmAccountTest *)> &check = {})
    {
        // Filled by the handler through its reference. An ASSERT that fails in the handler leaves
        // just the lambda, so the rows then stay empty and the caller's comparison fails too.
        Rows rows;
        // Has to be queued before exec(), which does not return until the dialog has been closed.
        OnNextModal([&](QDialog *dialog) {
            auto *d = qobject_cast<frmAccountTest *>(dialog);
            ASSERT_NE(d, nullptr);
            // The 30 seconds must stay longer than the dialog's own network timeout, since the
            // test with the silent server waits for that timeout to end the run.
            TRY_ASSERT_WITH_TIMEOUT(d->runEnded(), 30000);
            rows = {d->result(1), d->result(2), d->result(3)};
            // An empty std::function tests false here, and calling it would throw. The check comes
            // before cmdClose because isVisible() on a button is false once its window is hidden.
            if (check)
                check(d);
            press(d, "cmdClose");
        });
        t.exec();
        return rows;
    }

    // Nothing of the password or of a login exchange reaches the log, in plain text or Base64.
    void expectNoSecrets(const QString &log, const QString &password)
    {
        const QByteArray pw = password.toUtf8();
        const QByteArray user = dovecot.user().toUtf8();
        // Four forms are searched for: the password as text, its Base64 as AUTH LOGIN sends it,
        // and the two AUTH PLAIN answers, without and with an authorization identity. The joined
        // forms need their own entries because Base64 shifts with the bytes in front: for user
        // "me" and password "pw" the password alone gives "cHc=", but NUL me NUL pw gives
        // "AG1lAHB3". The search is for substrings, so a test password must not be a word that the
        // log contains anyway.
        for (const QByteArray &secret : {pw, pw.toBase64(), QByteArray('\0' + user + '\0' + pw).toBase64(),
                                         QByteArray(user + '\0' + user + '\0' + pw).toBase64()})
            EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << log.toStdString();
    }

    // GoogleTest builds a new fixture object for each test, so a test gets its own server, which
    // lives until the test's dialogs are gone.
    DovecotServer dovecot;
};

// Follows the test message from the dialog to the server, three times with a different sender
// name, and reads the log of the same run. POP3 and IMAP both occur, so both kinds of incoming
// conversation pass through the password check.
TEST_F(AccountTest, AWholeRunLogsInSendsTheTestMessageAndKeepsTheConversation)
{
    SmtpServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.errorString().toStdString();
    const struct {
        const char *why;
        int imap;
        const char *orgName;
        const char *fromLine; // the From header as received, decoded
    } cases[] = {
        {"POP3, and a name", 0, "The Club", "The Club <sender@example.com>"},
        {"IMAP, and a name beyond ASCII with quotes and a line break in it", 1, "Zürich \"Ω\"\nClub",
         "Zürich \"Ω\" Club <sender@example.com>"},
        {"no name: the bare address", 0, "", "sender@example.com"},
    };
    // The SMTP server outlives the loop and its list of messages grows, so round n waits for n
    // messages and then takes the last one.
    int received = 0;
    for (const auto &c : cases) {
        // Announced before run() because the box comes up while exec() is still blocking.
        expect(QStringLiteral("Mail was sent from 'sender@example.com' to 'proof@example.com'. Now please check your "
                              "inbox to see if you've received the test email sent to your email address, "
                              "'proof@example.com'.\r\n\r\nIf you don't see an email right away"),
               int(MessageBox::OK));
        frmAccountTest t;
        fill(t);
        t.IMAP = c.imap;
        if (c.imap)
            t.POPServer = QStringLiteral("127.0.0.1:%1").arg(dovecot.imapPort());
        // Decoded as UTF-8 because ü and Ω take two bytes each in the literal.
        t.OrgName = QString::fromUtf8(c.orgName);
        t.SMTPPort = smtp.port();
        QString log;
        const Rows rows = run(t, [&](frmAccountTest *d) {
            log = d->log();
            EXPECT_TRUE(in<QPushButton>(d, "cmdViewLog")->isVisible()) << c.why;
        });
        EXPECT_EQ(rows, (Rows{kSuccess, kSuccess, kSuccess})) << c.why;
        ASSERT_TRUE(smtp.waitForMessages(++received)) << c.why;
        const SmtpServer::Message m = smtp.messages().last();
        EXPECT_EQ(m.mailFrom, QStringLiteral("sender@example.com")) << c.why;
        EXPECT_EQ(m.recipients, QStringList{QStringLiteral("proof@example.com")}) << c.why;
        const MailMessage mail = MailMessage::parse(m.data);
        EXPECT_EQ(mail.subject(), QStringLiteral("Brevant Email Settings Test")) << c.why;
        // In the second case the line break in the name comes back as one blank and the quotes
        // survive. In the third an empty name gives the address without angle brackets.
        EXPECT_EQ(mail.from(), QString::fromUtf8(c.fromLine)) << c.why;
        EXPECT_EQ(mail.bodyText().trimmed(),
                  QStringLiteral("If you received this email in your inbox, then everything is working just fine."))
            << c.why;
        // No raw non-ASCII and no second header line from the name.
        const QByteArray head = m.data.left(m.data.indexOf("\r\n\r\n"));
        // char may be signed: the byte 0xC3 would then compare as -61 and pass. The cast makes it
        // 195, which fails the check.
        for (const char ch : head)
            EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << c.why;
        EXPECT_FALSE(head.contains("\r\nClub")) << c.why;
        // The markers in their order; the POP3 password hidden; the SMTP conversation logged.
        EXPECT_TRUE(log.startsWith(QStringLiteral("--start of incoming mail server log--\r\n\r\n"))) << c.why;
        // indexOf answers -1 for a missing marker. The first comparison below rules that out for
        // this marker, and the second rules it out for the next one while it also checks their
        // order.
        const qsizetype endIncoming = log.indexOf(QStringLiteral("--end of incoming mail server log--"));
        const qsizetype startOutgoing = log.indexOf(QStringLiteral("--start of outgoing mail server log--"));
        EXPECT_GT(endIncoming, 0) << c.why;
        EXPECT_GT(startOutgoing, endIncoming) << c.why;
        // 220 is the code of an SMTP greeting. With the line break in front it has to open a line,
        // so the same digits inside a port or a text do not count.
        EXPECT_TRUE(log.contains(QStringLiteral("\r\n220 "))) << c.why;
        // "+OK" is the POP3 form of a good answer; IMAP answers differently, so that round has
        // nothing to look for here.
        if (!c.imap) {
            EXPECT_TRUE(log.contains(QStringLiteral("+OK"))) << c.why;
        }
        expectNoSecrets(log, dovecot.password());
    }
}

// The sender address carries a second SMTP command behind a line break. The run has to fail at the
// test message, and the text behind the break must appear neither in the log nor at the server.
TEST_F(AccountTest, ALineBreakInTheSenderAddressNeverReachesTheServer)
{
    SmtpServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.errorString().toStdString();
    frmAccountTest t;
    fill(t);
    t.IMAP = 1;
    t.POPServer = QStringLiteral("127.0.0.1:%1").arg(dovecot.imapPort());
    t.SMTPPort = smtp.port();
    t.FromEmail = QStringLiteral("sender@example.com\r\nRCPT TO:<victim@example.com>");
    QString log;
    const Rows rows = run(t, [&](frmAccountTest *d) { log = d->log(); });
    // The address plays no part until the message is sent, so reaching the outgoing server still
    // counts as a success.
    EXPECT_EQ(rows.outgoing, kSuccess);
    // The wording of the failure is left open: the row must hold a text, and that text must not be
    // the one for success.
    EXPECT_FALSE(rows.send.isEmpty());
    EXPECT_NE(rows.send, kSuccess);
    EXPECT_FALSE(log.contains(QStringLiteral("victim"))) << log.toStdString();
    // waitForMessages() cannot wait for something that must not happen. The event loop runs for
    // 300 ms instead, so that a message on its way would have arrived before the list is looked
    // at.
    QTest::qWait(300);
    EXPECT_TRUE(smtp.messages().isEmpty());
}

// The server demands a login. The dialog meets it once with authentication already on and once
// with it off; in the second round it has to switch it on by itself and try again.
TEST_F(AccountTest, AuthenticationAskedForOrSwitchedOnByA530)
{
    SmtpServer smtp;
    SmtpServer::Options options;
    // The same user and password as Dovecot's, because the dialog has one login for both servers.
    options.user = dovecot.user();
    options.password = dovecot.password();
    ASSERT_TRUE(smtp.start(options)) << smtp.errorString().toStdString();
    int received = 0;
    for (const qint32 authenticated : {1, 0}) {
        expect(QStringLiteral("Mail was sent from"), int(MessageBox::OK));
        frmAccountTest t;
        fill(t);
        t.IMAP = 1; // no POP3 login before sending
        t.POPServer = QStringLiteral("127.0.0.1:%1").arg(dovecot.imapPort());
        t.SMTPPort = smtp.port();
        t.Authenticated = authenticated;
        QString log;
        const Rows rows = run(t, [&](frmAccountTest *d) { log = d->log(); });
        EXPECT_EQ(rows, (Rows{kSuccess, kSuccess, kSuccess})) << authenticated;
        // Read from the caller's object: 1 stays 1 in the first round, and 0 has become 1 in the
        // second.
        EXPECT_EQ(t.Authenticated, 1) << authenticated;
        ASSERT_TRUE(smtp.waitForMessages(++received));
        EXPECT_EQ(smtp.messages().last().login, dovecot.user());
        // 235 is the SMTP code for an accepted login, so a login really took place and was logged.
        EXPECT_TRUE(log.contains(QStringLiteral("\r\n235 "))) << log.toStdString();
        expectNoSecrets(log, dovecot.password());
    }
}

// The server gives the same refusal on both tries, so the dialog's one change of Authenticated
// does not help. The table records which setting it is left with and which text it shows.
TEST_F(AccountTest, RefusedLoginsFromTheScriptedServer)
{
    // The last recv takes the command that follows EHLO: AUTH when authentication is on, MAIL when
    // it is off. The refusal appended later is the answer to that command.
    const QStringList greeting = {QStringLiteral("send 220 scripted ESMTP"), QStringLiteral("recv"),
                                  QStringLiteral("send 250-scripted"), QStringLiteral("send 250 AUTH PLAIN LOGIN"),
                                  QStringLiteral("recv")};
    const QStringList goodbye = {QStringLiteral("recv"), QStringLiteral("send 221 bye")};
    const struct {
        const char *why;
        const char *refusal;
        qint32 authenticated;
        Rows rows;
        qint32 authenticatedAfter;
        int logins; // AUTH commands the server saw
    } cases[] = {
        // Switched on once, refused again: the run ends there, with authentication left on.
        {"530 without authentication, then with it", "send 530 5.7.0 Authentication required", 0,
         {kSuccess, kSuccess, "Access denied."}, 1, 1},
        // Switched off once, refused again: the server's own words.
        {"535 with authentication, then without it", "send 535 5.7.8 Authentication credentials invalid", 1,
         {kSuccess, kSuccess, "535 5.7.8 Authentication credentials invalid"}, 0, 1},
    };
    for (const auto &c : cases) {
        ScriptedServer server;
        ASSERT_TRUE(server.start(greeting + QStringList{QString::fromUtf8(c.refusal)} + goodbye))
            << server.errorString().toStdString();
        frmAccountTest t;
        fill(t);
        t.IMAP = 1;
        t.POPServer = QStringLiteral("127.0.0.1:%1").arg(dovecot.imapPort());
        t.SMTPPort = server.port();
        t.Authenticated = c.authenticated;
        QString log;
        bool viewLog = false;
        const Rows rows = run(t, [&](frmAccountTest *d) {
            log = d->log();
            viewLog = in<QPushButton>(d, "cmdViewLog")->isVisible();
        });
        EXPECT_EQ(rows, c.rows) << c.why;
        EXPECT_EQ(t.Authenticated, c.authenticatedAfter) << c.why;
        EXPECT_TRUE(viewLog) << c.why;
        const QStringList seen = server.received();
        // Both cases give one AUTH. Starting with 0, the first try is refused without a login and
        // the second one sends AUTH; starting with 1, the first sends AUTH and the second does
        // without.
        EXPECT_EQ(seen.filter(QRegularExpression(QStringLiteral("^AUTH "))).size(), c.logins) << seen.join('\n').toStdString();
        // Two greetings stand for two tries, one before and one after the switch. A third would
        // mean that the dialog goes on switching back and forth.
        EXPECT_EQ(seen.filter(QRegularExpression(QStringLiteral("^EHLO "))).size(), 2) << c.why;
        expectNoSecrets(log, dovecot.password());
    }
}

TEST_F(AccountTest, ARefusedRecipientWithoutAnIncomingServerTriesALoginBeforeSending)
{
    ScriptedServer server;
    // Answers for a single session: the fourth command gets the 550, and the one after it gets the
    // farewell.
    ASSERT_TRUE(server.start({QStringLiteral("send 220 scripted ESMTP"), QStringLiteral("recv"), QStringLiteral("send 250 scripted"),
                              QStringLiteral("recv"), QStringLiteral("send 250 ok"), QStringLiteral("recv"),
                              QStringLiteral("send 250 ok"), QStringLiteral("recv"),
                              QStringLiteral("send 550 5.1.1 no such user here"), QStringLiteral("recv"),
                              QStringLiteral("send 221 bye")}))
        << server.errorString().toStdString();
    frmAccountTest t;
    fill(t);
    // The empty name gives the first row its "n/a" text and leaves the dialog to make an incoming
    // server of its own later.
    t.POPServer.clear();
    t.SMTPPort = server.port();
    const Rows rows = run(t);
    // The incoming server is made from the outgoing one and logged in to before a second try;
    // nothing answers there, and the refusal stands.
    EXPECT_EQ(rows, (Rows{"n/a (no server named)", kSuccess, "Server unable to send email - check settings."}));
    // The derived name is written back to the caller's object. It is the outgoing host without a
    // port.
    EXPECT_EQ(t.POPServer, QStringLiteral("127.0.0.1"));
    // One greeting shows that no second SMTP session followed the login that failed.
    EXPECT_EQ(server.received().filter(QRegularExpression(QStringLiteral("^EHLO "))).size(), 1);
}

// SMTPServer is cleared in all the cases, so the run has nowhere to go after the incoming step.
// The table also holds a difference between the protocols: a refused POP3 login leaves the
// outgoing row blank, while a refused IMAP login sets it to "n/a".
TEST_F(AccountTest, IncomingFailuresStopTheRun)
{
    const struct {
        const char *why;
        int imap;       // 1 IMAP, 0 POP3
        const char *server; // %1 the port of the kind
        const char *password;
        bool incomingOnly;
        Rows rows;
        bool viewLog;
    } cases[] = {
        {"POP3 refuses the password", 0, "127.0.0.1:%1", "wrong", false,
         {"Incorrect password or account name.", "", ""}, true},
        {"IMAP refuses the password", 1, "127.0.0.1:%1", "wrong", false, {"Invalid user name or password", "n/a", ""}, true},
        {"no IMAP server of that name", 1, "no-such-host.invalid", "secret", false,
         {"No such server is known\nMail server: no-such-host.invalid, port 143", "n/a", ""}, true},
        {"no incoming server named, and no outgoing one", 0, "", "secret", false, {"n/a (no server named)", "", ""}, false},
        {"a receiving mailbox alone", 0, "127.0.0.1:%1", "secret", true, {kSuccess, "", ""}, false},
    };
    for (const auto &c : cases) {
        frmAccountTest t;
        fill(t);
        t.IMAP = c.imap;
        // Where the text has no %1, arg() leaves it unchanged apart from a Qt warning. The unknown
        // IMAP host therefore goes in without a port, and its expected message names port 143, the
        // IMAP default.
        t.POPServer = QString::fromUtf8(c.server).arg(c.imap ? dovecot.imapPort() : dovecot.pop3Port());
        t.LoginPassword = QString::fromUtf8(c.password);
        t.IncomingOnly = c.incomingOnly;
        t.SMTPServer.clear();
        QString log;
        bool viewLog = false;
        int rowCount = 0;
        const Rows rows = run(t, [&](frmAccountTest *d) {
            log = d->log();
            viewLog = in<QPushButton>(d, "cmdViewLog")->isVisible();
            rowCount = in<QTreeWidget>(d, "lvwTest")->topLevelItemCount();
        });
        EXPECT_EQ(rows, c.rows) << c.why;
        EXPECT_EQ(viewLog, c.viewLog) << c.why;
        // A mailbox that just receives has no rows for the outgoing server and the test message.
        // result(2) and result(3) still answer with an empty text then.
        EXPECT_EQ(rowCount, c.incomingOnly ? 1 : 3) << c.why;
        // For the entries with %1 the outgoing marker must be absent. For the two others the
        // condition is false whatever the log holds.
        EXPECT_FALSE(log.contains(QStringLiteral("--start of outgoing mail server log--"))
                     && QString::fromUtf8(c.server).contains('%'))
            << c.why;
        expectNoSecrets(log, QString::fromUtf8(c.password));
    }
}

TEST_F(AccountTest, APop3ServerThatCannotBeFoundIsNamedInTheFirstRow)
{
    frmAccountTest t;
    fill(t);
    // The .invalid domain is reserved for names that do not resolve.
    t.POPServer = QStringLiteral("no-such-host.invalid");
    const Rows rows = run(t);
    EXPECT_FALSE(rows.incoming.isEmpty());
    EXPECT_NE(rows.incoming, kSuccess);
    // A row still showing this text would mean that the failure had not reached it.
    EXPECT_NE(rows.incoming, QStringLiteral("Connecting..."));
    EXPECT_EQ(rows.outgoing, QStringLiteral("n/a"));
    EXPECT_EQ(rows.send, QString());
}

TEST_F(AccountTest, AnIncomingServerThatCannotBeReachedIsNamedWithThePortTried)
{
    // Neither the row's "refused" nor its "timed out" says which server and port the test used.
    const ClosedPort closed;
    // The script sends no greeting, and its 60 seconds outlast the 30 that run() waits, so the
    // dialog's own timeout has to end the run.
    ScriptedServer silent;
    ASSERT_TRUE(silent.start({QStringLiteral("sleep 60000")})) << silent.errorString().toStdString();
    const struct {
        const char *why;
        int imap;
        int port;
        QString text;
    } cases[] = {
        {"nothing listens on the POP3 port given", 0, closed.port(), NetError::text(NetErr::ConnectionRefused)},
        {"a POP3 server that never answers", 0, silent.port(), NetError::text(NetErr::TimedOut)},
    };
    for (const auto &c : cases) {
        // Adds the name of the case to failures raised inside run() and its handler, which do not
        // know the table.
        SCOPED_TRACE(c.why);
        frmAccountTest t;
        fill(t);
        t.IMAP = c.imap;
        t.POPServer = QStringLiteral("127.0.0.1:%1").arg(c.port);
        const Rows rows = run(t);
        EXPECT_EQ(rows.incoming, c.text + QStringLiteral("\nMail server: 127.0.0.1, port %1").arg(c.port));
        EXPECT_EQ(rows.outgoing, QStringLiteral("n/a"));
    }
}

TEST_F(AccountTest, AnOutgoingServerThatCannotBeFoundIsTriedUnderItsOtherNames)
{
    frmAccountTest t;
    fill(t);
    t.IMAP = 1;
    t.POPServer = QStringLiteral("127.0.0.1:%1").arg(dovecot.imapPort());
    // The incoming step works, so the run gets as far as this name. The variants made from it stay
    // in the reserved .invalid domain and do not resolve either.
    t.SMTPServer = QStringLiteral("mail.nowhere.invalid");
    t.Authenticated = 1;
    const Rows rows = run(t);
    EXPECT_EQ(rows, (Rows{kSuccess, "Outgoing mail server cannot be found.", "n/a"}));
    // mail., then smtp., then mail. once more.
    EXPECT_EQ(t.SMTPServer, QStringLiteral("mail.nowhere.invalid"));
}

TEST_F(AccountTest, ViewLogShowsTheLogAndF1TheHelp)
{
    frmAccountTest t;
    fill(t);
    // Makes the incoming login fail, and is also the text that must not show up in the viewer.
    t.LoginPassword = QStringLiteral("wrong");
    QString shown;
    run(t, [&](frmAccountTest *d) {
        QTest::keyClick(in<QPushButton>(d, "cmdViewLog"), Qt::Key_F1);
        EXPECT_EQ(topics, QStringList{QStringLiteral("v2/mailing_list_settings.htm")});
        // A second modal dialog opened from within the first one's handler. Its own handler has to
        // be queued before cmdViewLog is pressed, because that press lasts until the viewer has
        // closed.
        OnNextModal([&](QDialog *viewer) {
            auto *text = viewer->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
            ASSERT_NE(text, nullptr);
            shown = text->toPlainText();
            EXPECT_EQ(viewer->windowTitle(), QStringLiteral("View Log"));
            viewer->reject();
        });
        press(d, "cmdViewLog");
        // The text widget parts its lines with a line feed while the log uses CR LF. The copy is
        // needed because replace() changes the string it is called on.
        EXPECT_EQ(shown, QString(d->log()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    });
    EXPECT_TRUE(shown.contains(QStringLiteral("PASS (hidden)")) || shown.contains(QStringLiteral("****")));
    EXPECT_FALSE(shown.contains(QStringLiteral("wrong")));
}

// A refusal is longer than its column: its row grows until the whole text is in sight, every row
// stays in the list's view, and the text shows again under the mouse.
TEST_F(AccountTest, AResultLongerThanItsColumnIsShownWhole)
{
    const ClosedPort closed;
    const int closedPort = closed.port();
    for (const int imap : {0, 1}) {
        frmAccountTest t;
        fill(t);
        t.IMAP = imap;
        t.POPServer = QStringLiteral("127.0.0.1:%1").arg(closedPort);
        t.SMTPServer.clear();
        run(t, [&](frmAccountTest *d) {
            auto *list = in<QTreeWidget>(d, "lvwTest");
            QTreeWidgetItem *row = list->topLevelItem(0);
            const QString text = row->text(1);
            // Guards the test itself: with a text that fits the column, the height check below
            // would hold without any wrapping.
            ASSERT_GT(list->fontMetrics().horizontalAdvance(text), list->header()->sectionSize(1)) << text.toStdString();
            EXPECT_EQ(row->toolTip(1), text);
            // Measures the wrapped text in a box 8 pixels narrower than the column and too high to
            // limit it. A text 900 pixels wide in a column of 308 needs at least three lines of
            // 300.
            const QRect needed = list->fontMetrics().boundingRect(QRect(0, 0, list->header()->sectionSize(1) - 8, 10000),
                                                                   Qt::TextWordWrap, text);
            EXPECT_GE(list->visualItemRect(row).height(), needed.height()) << imap;
            // The rows lie below one another, so when the last one ends inside the viewport the
            // ones above it fit too.
            const QRect last = list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1));
            EXPECT_LE(last.bottom(), list->viewport()->height()) << imap;
            EXPECT_TRUE(in<QPushButton>(d, "cmdViewLog")->isVisible());
        });
    }
}

TEST_F(AccountTest, AMailServerWhoseHandshakeFailsIsToldSoAndNotAsAWrongPassword)
{
    // Each server offers STARTTLS, gives its go-ahead and then answers the handshake with words in
    // the clear. The row of the step that failed (the incoming server's, or the test message's
    // after the outgoing server's greeting) says that the protected connection could not be made,
    // with the server and port, and does not blame the user name or password; nothing of the login
    // reached the server.
    const QString noTls = QStringLiteral("send this is no TLS");
    const struct {
        const char *why;
        int imap;          // for the incoming server
        bool outgoing;     // the outgoing server is the scripted one; else the incoming
        QStringList script;
    } cases[] = {
        {"POP3", 0, false,
         {QStringLiteral("send +OK ready"), QStringLiteral("recv"), QStringLiteral("send +OK capabilities"),
          QStringLiteral("send STLS"), QStringLiteral("send USER"), QStringLiteral("send ."), QStringLiteral("recv"),
          QStringLiteral("send +OK go ahead"), noTls, QStringLiteral("sleep 2000")}},
        {"IMAP", 1, false,
         {QStringLiteral("send * OK ready"), QStringLiteral("recv"),
          QStringLiteral("send * CAPABILITY IMAP4rev1 STARTTLS AUTH=PLAIN"), QStringLiteral("send A001 OK done"),
          QStringLiteral("recv"), QStringLiteral("send A002 OK go ahead"), noTls, QStringLiteral("sleep 2000")}},
        {"SMTP", 0, true,
         {QStringLiteral("send 220 scripted ESMTP"), QStringLiteral("recv"), QStringLiteral("send 250-scripted"),
          QStringLiteral("send 250 STARTTLS"), QStringLiteral("recv"), QStringLiteral("send 220 go ahead"), noTls,
          QStringLiteral("sleep 2000")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ScriptedServer server;
        ASSERT_TRUE(server.start(c.script)) << server.errorString().toStdString();
        frmAccountTest t;
        fill(t);
        t.IMAP = c.imap;
        // In the SMTP case Dovecot still serves the incoming step, so the run gets as far as the
        // scripted server.
        if (c.outgoing)
            t.SMTPPort = server.port();
        else
            t.POPServer = QStringLiteral("127.0.0.1:%1").arg(server.port());
        const Rows rows = run(t);
        // The outgoing server greeted: that step stands, and the test message is what failed.
        EXPECT_EQ(c.outgoing ? rows.outgoing : rows.send, c.outgoing ? kSuccess : QString()) << rows;
        // The row that has to carry the message: the test message's for SMTP, the incoming
        // server's for the two others.
        const QString row = c.outgoing ? rows.send : rows.incoming;
        for (const QString &words : {QStringLiteral("The protected (TLS) connection to the mail server 127.0.0.1 (port %1) "
                                                    "could not be made").arg(server.port()),
                                     QStringLiteral("its TLS handshake failed")})
            EXPECT_TRUE(row.contains(words)) << row.toStdString();
        for (const QString &blame : {QStringLiteral("password or"), QStringLiteral("user name or"), QStringLiteral("error:")})
            EXPECT_FALSE(row.contains(blame)) << row.toStdString();
        // What the client sent unencrypted, its request for TLS included. The POP3 script mentions
        // USER too, but there the server sends it, so it does not count here.
        const QByteArray clear = server.receivedInTheClear();
        for (const QByteArray &secret : {QByteArray("AUTH"), QByteArray("USER"), QByteArray("LOGIN"), QByteArray("secret")})
            EXPECT_FALSE(clear.contains(secret)) << clear.toStdString();
    }
}
