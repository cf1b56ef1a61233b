/*
 * Runs the publish window's account check against servers on loopback and compares the stop flag
 * it returns and the message boxes it shows with what each account should give. A test stores an
 * account in the mailing list, queues the boxes it expects with their answers, and only then calls
 * the check, because the boxes are answered while it runs. What is still in `expected` afterwards
 * was never shown, and `seen` keeps the boxes that were. The servers are local objects of the
 * tests, so an account's port holds only for the test that stored it.
 */
#include "PublishFixture.h"

namespace {

// The pre-flight check of the list's account against real servers on loopback.
class VerifyPublishSettings : public PublishTest
{
protected:
    void SetUp() override
    {
        PublishTest::SetUp();
        openIssue();
    }

    // Returns true when the check wants publishing to stop. The settings object goes in with
    // nothing but its working folder, so the two ID comparisons show that the check itself chose
    // the list and the publication. A test with no list selected has to call VerifyPublishSettings
    // directly, since the list comparison would fail here.
    bool verify(bool preview = false)
    {
        clsSettings settings;
        settings.setWorkingFolder(w->m_sWorkingFolder);
        const bool stop = w->VerifyPublishSettings(settings, preview);
        EXPECT_EQ(settings.MailingListID(), list);
        EXPECT_EQ(settings.PublicationID(), publication);
        return stop;
    }
};

}

// Each way an account can be set up, and what the check makes of it.
TEST_F(VerifyPublishSettings, AccountsAgainstRealServers)
{
    SmtpServer open;
    ASSERT_TRUE(open.start()) << open.errorString().toStdString();
    SmtpServer::Options withLogin;
    withLogin.user = QStringLiteral("news");
    withLogin.password = QStringLiteral("s3cret");
    // Wants the login news / s3cret, unlike `open`, so a refused login can be told apart from a
    // server that cannot be reached.
    SmtpServer guarded;
    ASSERT_TRUE(guarded.start(withLogin)) << guarded.errorString().toStdString();
    DovecotServer pop;
    ASSERT_TRUE(pop.start()) << pop.errorString().toStdString();
    const QString popServer = QStringLiteral("127.0.0.1:%1").arg(pop.pop3Port());
    const ClosedPort closed;
    const int closedPort = closed.port();

    struct Case {
        const char *why;
        int port;
        QString host;
        QString login, password;
        int authentication;
        QString popServer;
        int imap;
        // Entry i is answered with answers[i], so both lists need the same length. An entry is a
        // fragment of what the box shows, not its whole wording.
        QStringList boxes; // expected, in order, with the answers below
        QList<int> answers;
        bool stop;
    };
    const QString pw = QStringLiteral("secret");
    // The rows work in near-identical pairs. Alice with the password "wrong" is stopped by the
    // POP3 login when imap is 0, yet passes without a box when imap is 1, so that field alone
    // makes the difference. Answering Yes to the POP question brings a second box and still ends
    // in a stop, although `open` takes the mail connection. The .invalid domain is reserved and
    // never resolves, which keeps the missing-host row independent of the network.
    const Case cases[] = {
        {"no login on the server: the list's port is used all the same", open.port(), "127.0.0.1", "news", "", 0, "", 0,
         {}, {}, false},
        {"login on the list's port", guarded.port(), "127.0.0.1", "news", "s3cret", 1, popServer, 0, {}, {}, false},
        {"a refused login", guarded.port(), "127.0.0.1", "news", "wrong", 1, "", 0, {"Publishing Error"},
         {MessageBox::OK}, true},
        {"a host that does not exist: the box names it with the port tried", open.port(), "no-such-host.invalid", "news",
         "", 0, "", 0, {QStringLiteral("Mail server: no-such-host.invalid, port %1").arg(open.port())}, {MessageBox::OK},
         true},
        {"nothing listens on the port: the box names the server tried", closedPort, "127.0.0.1", "news", "", 0, "", 0,
         {QStringLiteral("Mail server: 127.0.0.1, port %1").arg(closedPort)}, {MessageBox::OK}, true},
        {"POP3 before SMTP", open.port(), "127.0.0.1", "alice", pw, 0, popServer, 0, {}, {}, false},
        {"POP3 login refused, No (the default)", open.port(), "127.0.0.1", "alice", "wrong", 0, popServer, 0,
         {"There's a problem with your POP account settings."}, {MessageBox::No}, true},
        {"POP3 login refused, Yes: SMTP is tried, then the POP error is shown", open.port(), "127.0.0.1", "alice",
         "wrong", 0, popServer, 0, {"There's a problem with your POP account settings.", "POP Settings Error"},
         {MessageBox::Yes, MessageBox::OK}, true},
        {"IMAP as incoming server: no POP3 login", open.port(), "127.0.0.1", "alice", "wrong", 0, popServer, 1, {}, {},
         false},
        {"no login name: no account", open.port(), "127.0.0.1", "", "", 0, "", 0, {"No Email Account Settings"},
         {MessageBox::No}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Sets every account field the table varies, so nothing of the previous row remains in the
        // list, which all rows share.
        saveList(list, [&](clsSettings &s) {
            s.m_sSendingSMTPServer = c.host;
            s.m_lSendingSMTPPort = c.port;
            s.m_sSendingLoginName = c.login;
            s.m_sSendingPassword = c.password;
            s.m_lSendingAuthenticationRequired = c.authentication;
            s.m_sSendingPOPServer = c.popServer;
            s.m_lSendingIMAP = c.imap;
        });
        for (int i = 0; i < c.boxes.size(); ++i)
            expect(c.boxes[i], c.answers[i]);
        // Counted afresh for each row because `guarded` lives through the whole loop.
        const qsizetype before = guarded.messages().size();
        EXPECT_EQ(verify(), c.stop);
        EXPECT_EQ(guarded.messages().size(), before) << "the check sends nothing";
        for (const Expected &e : expected)
            ADD_FAILURE() << "not shown: " << e.textContains.toStdString();
        // A box that was not shown has been reported by now; left in place it would be reported
        // again for the next row.
        expected.clear();
    }
}

// A mail server that offers STARTTLS, gives its go-ahead and then answers the handshake with words
// in the clear: the box says that the protected connection could not be made, with the server and
// port, and does not blame the user name or password. The outgoing server, and the incoming one
// of POP3 before SMTP.
TEST_F(VerifyPublishSettings, AMailServerWhoseHandshakeFailsIsToldSoWithoutBlamingThePassword)
{
    SmtpServer open;
    ASSERT_TRUE(open.start()) << open.errorString().toStdString();
    const QString noTls = QStringLiteral("send this is no TLS");
    ScriptedServer smtp;
    // The greeting is followed by a two-line answer to the client's first command: "250-" means
    // more follows, "250 " ends it. The second command is answered with 220, after which the
    // client starts TLS and gets plain words instead of a handshake.
    ASSERT_TRUE(smtp.start({QStringLiteral("send 220 scripted ESMTP"), QStringLiteral("recv"), QStringLiteral("send 250-scripted"),
                            QStringLiteral("send 250 STARTTLS"), QStringLiteral("recv"), QStringLiteral("send 220 go ahead"),
                            noTls, QStringLiteral("sleep 2000")}))
        << smtp.errorString().toStdString();
    ScriptedServer pop;
    // The capability list ends with the single dot. It offers USER next to STLS, so a client that
    // gave up on TLS could still log in unprotected; the check of the clear text below would
    // notice.
    ASSERT_TRUE(pop.start({QStringLiteral("send +OK ready"), QStringLiteral("recv"), QStringLiteral("send +OK capabilities"),
                           QStringLiteral("send STLS"), QStringLiteral("send USER"), QStringLiteral("send ."),
                           QStringLiteral("recv"), QStringLiteral("send +OK go ahead"), noTls, QStringLiteral("sleep 2000")}))
        << pop.errorString().toStdString();
    const struct {
        const char *why;
        int smtpPort;
        QString popServer;
        // The server whose port the box has to name. In the second case that is the POP port,
        // while the outgoing server is the working `open`.
        const ScriptedServer *failing;
    } cases[] = {
        {"the outgoing server", smtp.port(), QString(), &smtp},
        {"the incoming server of POP3 before SMTP", open.port(), QStringLiteral("127.0.0.1:%1").arg(pop.port()), &pop},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        saveList(list, [&](clsSettings &s) {
            s.m_sSendingSMTPServer = QStringLiteral("127.0.0.1");
            s.m_lSendingSMTPPort = c.smtpPort;
            s.m_sSendingLoginName = QStringLiteral("news");
            s.m_sSendingPassword = QStringLiteral("secret");
            s.m_lSendingAuthenticationRequired = 0;
            s.m_sSendingPOPServer = c.popServer;
            s.m_lSendingIMAP = 0;
        });
        const size_t before = seen.size();
        expect(QStringLiteral("could not be made"), MessageBox::OK);
        EXPECT_TRUE(verify());
        // Exactly one more box; this has to hold before the last one is read.
        ASSERT_EQ(seen.size(), before + 1);
        const MessageBox::Request &box = seen.back();
        EXPECT_EQ(box.title, QStringLiteral("Publishing Error"));
        EXPECT_TRUE(box.text.contains(QStringLiteral("The protected (TLS) connection to the mail server 127.0.0.1 (port %1) "
                                                     "could not be made: its TLS handshake failed")
                                          .arg(c.failing->port())))
            << box.text.toStdString();
        for (const QString &blame : {QStringLiteral("user name or password"), QStringLiteral("Internal Error"),
                                     QStringLiteral("error:")})
            EXPECT_FALSE(box.text.contains(blame)) << box.text.toStdString();
        // Neither a login command nor the password may have left before the connection was
        // protected.
        const QByteArray clear = c.failing->receivedInTheClear();
        for (const QByteArray &secret : {QByteArray("AUTH"), QByteArray("USER"), QByteArray("secret")})
            EXPECT_FALSE(clear.contains(secret)) << clear.toStdString();
        for (const Expected &e : expected)
            ADD_FAILURE() << "not shown: " << e.textContains.toStdString();
        expected.clear();
    }
}

// The delivery service is not tested here: nothing is contacted, whatever the account holds.
TEST_F(VerifyPublishSettings, DeliveryServiceContactsNothing)
{
    // The same unreachable host stops the check with a box in the table of accounts above. With
    // sending mode 2 no box and no stop are expected, so an attempt to connect would show itself.
    saveList(list, [](clsSettings &s) {
        s.m_lSendingMode = 2;
        s.m_sSendingSMTPServer = QStringLiteral("no-such-host.invalid");
        s.m_sSendingLoginName = QStringLiteral("news");
        s.m_sSendingPOPServer = QStringLiteral("no-such-host.invalid");
    });
    const size_t before = seen.size();
    EXPECT_FALSE(verify());
    EXPECT_EQ(seen.size(), before);
}

// No list chosen: the user may open the publication's settings; without a list saved there the
// checks go on against no list and end in the account question.
TEST_F(VerifyPublishSettings, NoMailingListChosen)
{
    // Index -1 leaves the combo box without a selection.
    child<QComboBox>(w, "cboPublishMailingList")->setCurrentIndex(-1);
    expect(QStringLiteral("Your Publication settings don't have a default mailing list"), MessageBox::No);
    clsSettings settings;
    settings.setWorkingFolder(w->m_sWorkingFolder);
    EXPECT_TRUE(w->VerifyPublishSettings(settings, false));
}

// The proof copy reads the proof panel's list.
TEST_F(VerifyPublishSettings, ProofCopyReadsItsOwnListBox)
{
    SmtpServer open;
    ASSERT_TRUE(open.start()) << open.errorString().toStdString();
    useServer(open);
    // With the ordinary list box emptied, the list ID compared in verify can only come from the
    // proof panel.
    child<QComboBox>(w, "cboPublishMailingList")->setCurrentIndex(-1);
    EXPECT_FALSE(verify(true));
}
