/*
 * Drives the support request dialog the way a user would, by setting its named controls and
 * clicking its buttons, and then checks what came out. The support account lives in the machine
 * registry under one key, so a test writes that account first and builds the dialog afterwards.
 * For sending, a local SMTP server takes the mail, and the tests read back its messages, the
 * attached archive, the settings files and the temporary folder. Message boxes are answered by
 * objects set up before the click, because the click runs the whole request and returns only when
 * it is over.
 */
#include "main/settings/SettingsDialogsFixture.h"

#include "main/accounts/Email.h"
#include "main/settings/frmSupport.h"
#include "platform/Registry.h"
#include "platform/ZipArchive.h"
#include "platform/net/CurlSession.h"
#include "platform/net/GMimeInit.h"
#include "platform/net/MailMessage.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modExtLib_Registry.h"
#include "support/ModalDialogs.h"
#include "support/Servers.h"
#include "support/TryCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gmime/gmime.h>

#include <functional>

namespace {

// Used both as the server's expected password and as the one stored in the registry, so a login
// succeeds unless a test overwrites the stored value.
const QString Password = QStringLiteral("s3cret-support");

// The attachments of a received message: file name and decoded content.
QList<QPair<QString, QByteArray>> attachmentsOf(const QByteArray &raw)
{
    // GMime has to be initialised before its first stream or parser is made.
    GMimeInit::ensure();
    QList<QPair<QString, QByteArray>> found;
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    GMimeObject *body = message ? g_mime_message_get_mime_part(message) : nullptr;
    // Only the direct children of the outermost multipart are looked at. A message with a single
    // body, or one that can't be parsed, gives an empty list.
    if (body && GMIME_IS_MULTIPART(body)) {
        for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(body)); ++i) {
            GMimeObject *part = g_mime_multipart_get_part(GMIME_MULTIPART(body), i);
            // The text of the mail is a part too, but it has no file name and is passed over here.
            // Nested multiparts are not GMimePart objects, so they drop out as well.
            if (!GMIME_IS_PART(part) || !g_mime_part_get_filename(GMIME_PART(part)))
                continue;
            GMimeStream *out = g_mime_stream_mem_new();
            // Writing the content wrapper to a stream undoes the transfer encoding, so base64 in
            // the mail arrives here as the original bytes.
            g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(GMIME_PART(part)), out);
            GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
            // The byte array belongs to the memory stream, so its bytes are copied into a
            // QByteArray before the stream is released.
            found.append({QString::fromUtf8(g_mime_part_get_filename(GMIME_PART(part))),
                          QByteArray(reinterpret_cast<const char *>(bytes->data), int(bytes->len))});
            g_object_unref(out);
        }
    }
    // The message is the caller's to release, while body and part are borrowed from it. It must
    // therefore outlive the loop and is dropped only here.
    if (message)
        g_object_unref(message);
    g_object_unref(parser);
    g_object_unref(stream);
    return found;
}

// Adds an SMTP server and a trusted test certificate to the data folder the base fixture makes.
// The server is a member, so each test has its own, and it does nothing until startServer is
// called. Tests about the dialog alone leave it out.
class SupportRequest : public SettingsDialogsTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first: it makes the data folder and enters it in the registry,
        // where a dialog built later looks for it.
        SettingsDialogsTest::SetUp();
        net = QStringLiteral(BVN_TEST_FIXTURES_DIR "/net/");
        // The server's certificate is self-signed, so it is named as its own authority; without
        // this the TLS tests would fail at verification. The setting is static and outlives the
        // test object, which is why TearDown takes it back.
        CurlSession::setTrustedAuthorities(net + QStringLiteral("selfsigned.crt"));
    }
    void TearDown() override { CurlSession::setTrustedAuthorities(QString()); }

    // The support account on the test's SMTP server, which offers STARTTLS and requires AUTH.
    void startServer(bool tls = true)
    {
        SmtpServer::Options options;
        options.user = QStringLiteral("support");
        options.password = Password;
        if (tls) {
            options.tlsCertificate = net + QStringLiteral("selfsigned.crt");
            options.tlsKey = net + QStringLiteral("selfsigned.key");
        }
        // The account is written only after the server runs, because its port is asked from the
        // running server.
        ASSERT_TRUE(smtp.start(options)) << smtp.errorString().toStdString();
        account(QStringLiteral("127.0.0.1"), QStringLiteral("support"), Password, QStringLiteral("help@maker.example"));
        modExtLib::WriteMachineRegValue(frmSupport::SupportKey, QStringLiteral("SupportSmtpPort"), QString::number(smtp.port()), 1);
    }
    // Writes four values but not the port, which startServer adds. It is static so that the
    // lambdas in a test's case table can call it without capturing the fixture.
    static void account(const QString &server, const QString &login, const QString &password, const QString &mailbox)
    {
        const QString key = frmSupport::SupportKey;
        modExtLib::WriteMachineRegValue(key, QStringLiteral("SupportSmtpServer"), server, 1);
        modExtLib::WriteMachineRegValue(key, QStringLiteral("SupportSmtpLogin"), login, 1);
        modExtLib::WriteMachineRegValue(key, QStringLiteral("SupportSmtpPassword"), password, 1);
        modExtLib::WriteMachineRegValue(key, QStringLiteral("SupportMailboxAddress"), mailbox, 1);
    }
    // Setting the texts fires the controls' change signals, so the state of Send is already up to
    // date when this returns.
    void fill(frmSupport &d, const QString &name, const QString &address)
    {
        control<QLineEdit>(d, "txtName")->setText(name);
        control<::Email>(d, "Email1")->setText(address);
    }
    // Lists the files in the folder where archives are built, and a test expects none after a
    // request, sent or refused. A folder that doesn't exist also gives an empty list. The folder
    // name is joined without a separator, so GetFolder has to end its result with one.
    QStringList archivesLeft() const
    {
        return QDir(modBrevant::GetFolder(modBrevant::AppDataFolder) + QStringLiteral("Temp")).entryList(QDir::Files);
    }

    QString net;
    SmtpServer smtp;
};

// The log offered is the user's own: one beside the programs holds the errors of whoever ran
// them there before, in a build that several users share.
TEST_F(SupportRequest, TheFileListShowsTheErrorLogOnlyWhenThereIsOne)
{
    // A decoy: the dialog below must still list one entry although this file has the log's name.
    QFile beside(TestEnvironment::programFolder() + QStringLiteral("bumps.txt"));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.close();
    {
        frmSupport d;
        auto *files = control<QListWidget>(d, "lboFiles");
        ASSERT_EQ(files->count(), 1);
        EXPECT_EQ(files->item(0)->text(), QStringLiteral("Settings Files (*.bvl)"));
        // The number kept with each entry tells the kinds apart: 0 here for the settings files, -1
        // below for the error log.
        EXPECT_EQ(files->item(0)->data(Qt::UserRole).toInt(), 0);
    }
    // An empty file is enough, so the entry depends on the log being there and not on what it
    // holds.
    QFile log(modBrevant::ErrorLogPath());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    // A new dialog is built after the log exists. The log takes row 0 and moves the settings files
    // to row 1, so a test that ticks row 0 picks the settings files only while there is no log.
    frmSupport d;
    auto *files = control<QListWidget>(d, "lboFiles");
    ASSERT_EQ(files->count(), 2);
    EXPECT_EQ(files->item(0)->text(), QStringLiteral("Error file (bumps.txt)"));
    EXPECT_EQ(files->item(0)->data(Qt::UserRole).toInt(), -1);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(files->item(i)->checkState(), Qt::Unchecked);
    EXPECT_EQ(control<QComboBox>(d, "cboTimeZone")->count(), 63);
}

TEST_F(SupportRequest, SendIsEnabledByANameAndAValidAddress)
{
    // Without a whole account Send stays off whatever is typed, and the last two cases could not
    // pass.
    account(QStringLiteral("127.0.0.1"), QStringLiteral("support"), Password, QStringLiteral("help@maker.example"));
    frmSupport d;
    auto *send = control<QPushButton>(d, "cmdOK");
    const struct {
        const char *name;
        const char *address;
        bool enabled;
        const char *why;
    } cases[] = {
        {"", "ann@example.com", false, "no name"},
        {"Ann", "", false, "no address"},
        {"Ann", "ann@example", false, "no dot after the at sign"},
        {"Ann", "ann@exa mple.com", false, "a space in the domain"},
        {"Ann", "ann@example.com", true, "both"},
        {"   ", "ann@example.com", true, "a name of spaces counts"},
    };
    EXPECT_FALSE(send->isEnabled());
    // All cases run on one dialog, so Send must follow each edit. It stays off through the first
    // four, goes on at the fifth, and stays on when the name becomes three spaces, since the name
    // is not trimmed before it is tested.
    for (const auto &c : cases) {
        fill(d, QLatin1String(c.name), QLatin1String(c.address));
        EXPECT_EQ(send->isEnabled(), c.enabled) << c.why;
    }
}

TEST_F(SupportRequest, EnterMovesOnFromTheOneLineFieldsAndCtrlASelectsAllAfterAClick)
{
    frmSupport d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // QApplication::focusWidget returns null while no window of the program is active, and the
    // checks below depend on it.
    QApplication::setActiveWindow(&d);
    auto *name = control<QLineEdit>(d, "txtName");
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Ann"));
    QTest::keyClick(name, Qt::Key_Return);
    // The address control is made of inner widgets, and isAncestorOf is false for the widget
    // itself, so this passes only when the focus has landed on one of its children.
    TRY_ASSERT(QApplication::focusWidget() && control<::Email>(d, "Email1")->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(name->text(), QStringLiteral("Ann"));

    auto *info = control<QPlainTextEdit>(d, "txtInfo");
    info->setPlainText(QStringLiteral("one"));
    // The click goes to the viewport, which is the widget that receives mouse events in a
    // scrolling editor. The editor itself then holds the focus.
    QTest::mouseClick(info->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(QApplication::focusWidget(), info);
    EXPECT_FALSE(info->textCursor().hasSelection());
    QTest::keyClick(info, Qt::Key_End);
    // In the field of many lines Enter has to stay a line break, unlike in the name field above.
    QTest::keyClick(info, Qt::Key_Return);
    QTest::keyClicks(info, QStringLiteral("two"));
    EXPECT_EQ(info->toPlainText(), QStringLiteral("one\ntwo"));
    QTest::keyClick(info, Qt::Key_A, Qt::ControlModifier);
    // QTextCursor gives breaks between paragraphs as U+2029, whereas toPlainText gives them as a
    // newline.
    EXPECT_EQ(info->textCursor().selectedText(), QStringLiteral("one\u2029two"));
}

TEST_F(SupportRequest, TheTextHoldsTheFieldsTheVersionsAndTheSystemReport)
{
    frmSupport d;
    // The address is invalid on purpose: the body can be built at any time, and it then leaves the
    // address blank instead of quoting what was typed.
    fill(d, QStringLiteral("Ann"), QStringLiteral("not an address"));
    control<QLineEdit>(d, "txtPhone")->setText(QStringLiteral("555-0100"));
    control<QComboBox>(d, "cboTimeZone")->setEditText(QStringLiteral("Somewhere Else"));
    control<QPlainTextEdit>(d, "txtInfo")->setPlainText(QStringLiteral("first\nsecond\nthird"));
    // The body uses CRLF throughout, also inside the user's own text, whose breaks are plain
    // newlines in the editor. Were those left as they are, the three lines would come back as one
    // and every later index would be off.
    const QStringList lines = d.GetTextBody().split(QStringLiteral("\r\n"));
    const QString hyphens(43, u'-');
    // Fatal, because the checks below index straight into the list.
    ASSERT_GT(lines.size(), 24);
    EXPECT_EQ(lines[0], QStringLiteral("Ticket               = "));
    EXPECT_EQ(lines[1], QStringLiteral("Name                 = Ann"));
    EXPECT_EQ(lines[2], QStringLiteral("Email                = ")); // not a valid address
    EXPECT_EQ(lines[3], QStringLiteral("Time to reach        = "));
    EXPECT_EQ(lines[4], QStringLiteral("Time zone            = Somewhere Else"));
    EXPECT_EQ(lines[5], QStringLiteral("Phone                = 555-0100"));
    EXPECT_EQ(lines[6], hyphens);
    // The user's text starts at index 7, so three lines fill 7 to 9 and the closing rule falls on
    // 10. A test with more or fewer lines would shift every index after it.
    EXPECT_EQ(lines.mid(7, 3), QStringList({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    EXPECT_EQ(lines[10], hyphens);
    // The minor part has two digits and the last part four: 2.05.0017 would match, 2.5.17 would
    // not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^BVN Version          = \\d+\\.\\d{2}\\.\\d{4}$")).match(lines[11]).hasMatch())
        << lines[11].toStdString();
    EXPECT_EQ(lines[12], QStringLiteral("Publish Utility      = ")); // no Brevsend in the test's program folder
    EXPECT_EQ(lines[13], QStringLiteral("Upload Utility       = "));
    EXPECT_TRUE(lines[15].startsWith(QLatin1String("POPX                 = 7.")));
    EXPECT_TRUE(lines[18].startsWith(QLatin1String("MIMEX                = 3.")));
    // qVersion reports the Qt library that is running, which can differ from the one the program
    // was built with.
    EXPECT_EQ(lines[21], QStringLiteral("Core Component       = ") + QLatin1String(qVersion()));
    EXPECT_TRUE(lines[22].startsWith(QLatin1String("Operating System     = "))) << lines[22].toStdString();
}

TEST_F(SupportRequest, ARequestGoesOverTlsWithTheArchiveOfTheTickedFilesAndNoPasswordInIt)
{
    startServer();
    {
        // The passwords saved here must be missing from the copy that is sent, while the host must
        // still be in it. That shows the file is sent with its secrets taken out, not left out as
        // a whole.
        clsSettings s;
        s.setWorkingFolder(data);
        s.m_lHTTPFirewallType = 3;
        s.m_sHTTPFirewallHost = QStringLiteral("proxy.example");
        s.m_sHTTPFirewallPassword = QStringLiteral("proxy-secret");
        s.m_sSMTPFirewallPassword = QStringLiteral("smtp-proxy-secret");
        s.SaveNetworkSettings();
    }
    SettingsFileFixture::writeRecords(QStringLiteral("list1.bvl"), {{QStringLiteral("SendingPassword"), QStringLiteral("list-secret")},
                                                                     {QStringLiteral("SendingLogin"), QStringLiteral("ann")}});
    QFile log(modBrevant::ErrorLogPath());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("an earlier error\r\n");
    log.close();

    frmSupport d;
    // If the name went into the From header as typed, the text after its line break would become a
    // header of its own and name a further recipient. The quotes test that the display name is
    // quoted properly.
    fill(d, QStringLiteral("Ann \"the\" Eve\r\nBcc: x@evil.example"), QStringLiteral("ann@example.com"));
    auto *files = control<QListWidget>(d, "lboFiles");
    // With a log present row 0 is the log and row 1 the settings files, so both kinds go into the
    // archive.
    files->item(0)->setCheckState(Qt::Checked);
    files->item(1)->setCheckState(Qt::Checked);
    ScopedAnswers answers({{QStringLiteral("Your request has been sent."), int(MessageBox::OK)}});
    control<QPushButton>(d, "cmdOK")->click();
    ASSERT_TRUE(smtp.waitForMessages(1));
    const SmtpServer::Message m = smtp.messages().first();
    EXPECT_EQ(m.login, QStringLiteral("support"));
    // These are the recipients given to the server in the SMTP dialogue, which decide where the
    // mail goes whatever its headers say.
    EXPECT_EQ(m.recipients, QStringList(QStringLiteral("help@maker.example")));
    const MailMessage mail = MailMessage::parse(m.data);
    // The request has no ticket number, so nothing follows the sign, just as the first line of the
    // body ends after the equals sign.
    EXPECT_EQ(mail.subject(), QStringLiteral("Re: Ticket #"));
    EXPECT_EQ(mail.fromAddress(), QStringLiteral("ann@example.com"));
    EXPECT_TRUE(mail.from().contains(QLatin1String("Ann"))) << mail.from().toStdString();
    EXPECT_EQ(mail.header(QStringLiteral("Bcc")), QString()); // the name's line break added no header
    EXPECT_FALSE(m.recipients.join(u',').contains(QLatin1String("evil")));
    EXPECT_TRUE(mail.to().contains(QLatin1String("Support Request")));
    EXPECT_TRUE(mail.partText(QStringLiteral("1")).startsWith(QLatin1String("Ticket               = \r\nName                 = Ann"))) << mail.partText(QStringLiteral("1")).left(200).toStdString();
    EXPECT_TRUE(mail.partText(QStringLiteral("1")).contains(QLatin1String("Email                = ann@example.com")));

    const auto attachments = attachmentsOf(m.data);
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_TRUE(attachments[0].first.startsWith(u'_')) << attachments[0].first.toStdString();
    EXPECT_TRUE(attachments[0].first.endsWith(QLatin1String(".zip")));
    QTemporaryDir unpacked;
    QFile zip(unpacked.filePath(QStringLiteral("a.zip")));
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    zip.write(attachments[0].second);
    // Closing flushes the buffered bytes; the archive is opened again by name right below.
    zip.close();
    // One tick on the settings entry brings in both .bvl files. The entries are bare names without
    // folders.
    EXPECT_EQ(ZipArchive::entryNames(zip.fileName()),
              QStringList({QStringLiteral("bumps.txt"), QStringLiteral("list1.bvl"), QStringLiteral("w.bvl")}));
    // clsSettings looks for its files in a Settings folder below the working folder, so the
    // archive is unpacked into one and x is given as the working folder.
    QDir().mkpath(unpacked.filePath(QStringLiteral("x/Settings")));
    ZipArchive::extractAll(zip.fileName(), unpacked.filePath(QStringLiteral("x/Settings")), 1 << 20);
    EXPECT_EQ(TestEnvironment::readFile(unpacked.filePath(QStringLiteral("x/Settings/bumps.txt"))), "an earlier error\r\n");
    clsSettings sent;
    sent.setWorkingFolder(unpacked.filePath(QStringLiteral("x")));
    EXPECT_EQ(sent.m_sHTTPFirewallHost, QStringLiteral("proxy.example"));
    EXPECT_EQ(sent.m_sHTTPFirewallPassword, QString());
    EXPECT_EQ(sent.m_sSMTPFirewallPassword, QString());
    // The record helpers read by bare name from the test's own Settings folder, so the sent list
    // is copied there. It gets a new name because QFile::copy does not overwrite, and list1.bvl is
    // still needed for the comparison below.
    QFile::copy(unpacked.filePath(QStringLiteral("x/Settings/list1.bvl")), data + QStringLiteral("Settings/sent.bvl"));
    const QByteArray records = SettingsFileFixture::readRecordText(QStringLiteral("sent.bvl"));
    EXPECT_FALSE(records.contains("list-secret"));
    EXPECT_TRUE(SettingsFileFixture::keysInFile(QStringLiteral("sent.bvl")).contains(QStringLiteral("SendingLogin")));
    // The user's own files are untouched, and the archive is gone.
    EXPECT_TRUE(SettingsFileFixture::readRecordText(QStringLiteral("list1.bvl")).contains(SettingsFileFixture::scramble(QStringLiteral("list-secret"))));
    EXPECT_EQ(archivesLeft(), QStringList());
    EXPECT_TRUE(control<QPushButton>(d, "cmdOK")->isEnabled());
}

TEST_F(SupportRequest, ARefusedLoginIsShownNeverReportedAsSentAndTheArchiveGoes)
{
    startServer();
    // Has to follow startServer, which stores the right password; the other way round the login
    // would succeed.
    modExtLib::WriteMachineRegValue(frmSupport::SupportKey, QStringLiteral("SupportSmtpPassword"), QStringLiteral("wrong-one"), 1);
    frmSupport d;
    fill(d, QStringLiteral("Ann"), QStringLiteral("ann@example.com"));
    control<QListWidget>(d, "lboFiles")->item(0)->setCheckState(Qt::Checked);
    ScopedAnswers answers({{QStringLiteral("An error in Brevant has occurred"), int(MessageBox::Abort)}});
    // Events run while the client waits on the server: Send must be off then.
    bool enabledDuringRun = true;
    // The timer is queued before the click and can fire only if the click runs events while it
    // waits. The flag starts as true, so the test also fails when the timer never gets its turn
    // during the request.
    QTimer::singleShot(0, &d, [&] { enabledDuringRun = control<QPushButton>(d, "cmdOK")->isEnabled(); });
    control<QPushButton>(d, "cmdOK")->click();
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_TRUE(control<QPushButton>(d, "cmdOK")->isEnabled());
    EXPECT_TRUE(smtp.messages().isEmpty());
    EXPECT_EQ(archivesLeft(), QStringList());
    QFile log(modBrevant::ErrorLogPath());
    // The log has to exist by now, and the password that was tried must not appear in it.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains("wrong-one"));
}

TEST_F(SupportRequest, ALoginIsNeverOfferedToAServerWithoutTlsOrWithACertificateThatDoesNotVerify)
{
    // The support account requires TLS: unlike TLS a server merely offers, a certificate that
    // does not verify ends the request. The refusal is one box that names the server and port,
    // also when it is answered with Ignore, as Enter answers it: nothing follows it. A refused
    // certificate is told as the protected connection that could not be made, no error in the
    // program.
    for (const bool tls : {false, true}) {
        // Four passes in all: each kind of server is met with both answers, because Ignore would
        // let a further step run and perhaps raise a second box.
        for (const int answer : {int(MessageBox::Abort), int(MessageBox::Ignore)}) {
            SCOPED_TRACE(tls ? "a certificate nothing vouches for" : "no TLS offered");
            SCOPED_TRACE(answer == int(MessageBox::Ignore) ? "answered Ignore" : "answered Abort");
            // The server is restarted in every pass, as its TLS options are fixed at the start. In
            // the first pass nothing is running yet.
            smtp.stop();
            startServer(tls);
            // Takes back the authority named in SetUp, so the certificate is still offered but no
            // longer verifies. It has to happen before the click.
            CurlSession::setTrustedAuthorities(QString());
            frmSupport d;
            fill(d, QStringLiteral("Ann"), QStringLiteral("ann@example.com"));
            ScopedAnswers answers;
            answers.answerAll(answer);
            control<QPushButton>(d, "cmdOK")->click();
            // Fatal, since the next line reads the first box. A count of 1 also shows that no
            // second box followed the refusal.
            ASSERT_EQ(answers.count(), 1);
            const QString text = answers.seen().front().text;
            if (tls) {
                EXPECT_EQ(answers.seen().front().title, QStringLiteral("Technical Support"));
                EXPECT_TRUE(text.startsWith(QStringLiteral("The protected (TLS) connection to the mail server 127.0.0.1 "
                                                           "(port %1) could not be made: its certificate could not be "
                                                           "verified (self-signed certificate)")
                                                .arg(smtp.port())))
                    << text.toStdString();
                EXPECT_FALSE(text.contains(QLatin1String("An error in Brevant"))) << text.toStdString();
            } else {
                EXPECT_TRUE(text.contains(QLatin1String("An error in Brevant has occurred"))) << text.toStdString();
            }
            EXPECT_TRUE(text.contains(QStringLiteral("Mail server: 127.0.0.1, port %1").arg(smtp.port()))) << text.toStdString();
            EXPECT_TRUE(smtp.messages().isEmpty());
            // No MAIL command was received, so the session ended before any sender or message was
            // handed over.
            EXPECT_TRUE(smtp.conversation().filter(QStringLiteral(" MAIL")).isEmpty())
                << smtp.conversation().join('\n').toStdString();
            EXPECT_TRUE(control<QPushButton>(d, "cmdOK")->isEnabled()) << "the user may try again";
        }
    }
}

// Whether a request can go is told when the window opens, before anything is typed: without
// a whole support account the window says so and Send stays off, filled in or not, while
// Preview shows the request all the same.
TEST_F(SupportRequest, WithoutASupportAccountTheWindowSaysSoAtOnceAndOnlyPreviews)
{
    // Each row sets up the registry by itself. The row without a password writes a whole account
    // and then deletes that one value; the row without a mailbox stores a single space, which has
    // to count as none.
    const struct {
        const char *why;
        std::function<void()> account;
        bool canSend;
    } cases[] = {
        {"no account at all", [] {}, false},
        {"no password", [] {
             account(QStringLiteral("127.0.0.1"), QStringLiteral("support"), Password, QStringLiteral("help@maker.example"));
             Registry::deleteValue(Registry::Root::LocalMachine, frmSupport::SupportKey, QStringLiteral("SupportSmtpPassword"));
         }, false},
        {"no mailbox", [] { account(QStringLiteral("127.0.0.1"), QStringLiteral("support"), Password, QStringLiteral(" ")); },
         false},
        {"a whole account", [] {
             account(QStringLiteral("127.0.0.1"), QStringLiteral("support"), Password, QStringLiteral("help@maker.example"));
         }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Clears what the row before left behind, or a missing value would be filled by an old
        // one. No row writes a port, so the last row also shows that Send does not need one to be
        // stored.
        Registry::deleteKey(Registry::Root::LocalMachine, frmSupport::SupportKey);
        c.account();
        ScopedAnswers answers; // no box comes
        frmSupport d;
        d.show();
        // isVisible is true only for a label whose window is shown, so the dialog must be on
        // screen before the notice is checked.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        auto *notice = control<QLabel>(d, "labNoAccount");
        EXPECT_EQ(notice->isVisible(), !c.canSend);
        EXPECT_TRUE(notice->text().startsWith(QLatin1String("No support account is set up on this computer")));
        if (notice->isVisible()) {
            // A label narrower than its size hint would cut the text off.
            EXPECT_GE(notice->width(), notice->sizeHint().width()) << "the notice is shown whole";
        }
        auto *send = control<QPushButton>(d, "cmdOK");
        fill(d, QStringLiteral("Ann"), QStringLiteral("ann@example.com"));
        EXPECT_EQ(send->isEnabled(), c.canSend);
        if (!c.canSend) {
            // A file is ticked first, so that a request which did start would have an archive to
            // build. Clicking a disabled button does nothing in Qt, and the empty folder confirms
            // it.
            control<QListWidget>(d, "lboFiles")->item(0)->setCheckState(Qt::Checked);
            send->click();
            EXPECT_EQ(archivesLeft(), QStringList());
        }
        QString shown;
        // Has to be registered before the click, which does not return while the viewer is open.
        // Rejecting the viewer closes it, and the text is copied out before that.
        OnNextModal([&shown](QDialog *viewer) {
            shown = viewer->findChild<QPlainTextEdit *>()->toPlainText();
            viewer->reject();
        });
        control<QPushButton>(d, "cmdViewSysInfo")->click();
        EXPECT_TRUE(shown.contains(QLatin1String("Name                 = Ann")));
        EXPECT_EQ(answers.count(), 0);
    }
}

TEST_F(SupportRequest, PreviewShowsTheRequestText)
{
    frmSupport d;
    // No address and no account are given: the preview needs neither.
    fill(d, QStringLiteral("Ann"), QString());
    QString shown;
    OnNextModal([&shown](QDialog *viewer) {
        // Title and text are joined with a newline so that one comparison covers both, the title
        // and how the text begins.
        shown = viewer->windowTitle() + u'\n' + viewer->findChild<QPlainTextEdit *>()->toPlainText();
        viewer->reject();
    });
    control<QPushButton>(d, "cmdViewSysInfo")->click();
    EXPECT_TRUE(shown.startsWith(QLatin1String("View Email\nTicket")));
    EXPECT_TRUE(shown.contains(QLatin1String("Name                 = Ann")));
}

}
