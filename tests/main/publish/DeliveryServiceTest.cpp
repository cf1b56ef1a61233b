/*
 * Publishes an issue through the delivery service against a local HTTPS server, then checks the
 * files written and the request posted. The fixture first sets up the server, its address, the
 * account, one member and the issue row, and only then opens the issue and chooses recipients. A
 * test writes the mail versions it wants present, announces the boxes it expects and calls
 * PublishIt. The service's answer arrives later through the event loop, and the box answerer
 * stores it in responses, where waitForResponse looks for it.
 */
#include "PublishFixture.h"

#include "main/publish/clsVelm.h"
#include "main/publish/frmResponse.h"
#include "platform/Codec1252.h"
#include "platform/net/CurlSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>

namespace {

// What the delivery-service client was given, read through pointers to its members.
struct PostFields : clsVelm {
    // Naming a protected member through the derived struct passes the access check, yet the
    // pointer's type is still QString clsVelm::*. It can therefore be applied to the clsVelm that
    // Post() returns, without a cast.
    static constexpr QString clsVelm::*Email = &PostFields::m_sEmail;
    static constexpr QString clsVelm::*File1 = &PostFields::m_sFile1;
    static constexpr QString clsVelm::*File3 = &PostFields::m_sFile3;
    static constexpr QString clsVelm::*File4 = &PostFields::m_sFile4;
    static constexpr QString clsVelm::*Attachment = &PostFields::m_sAttachment;
    static constexpr QString clsVelm::*Name = &PostFields::m_sName;
};

// A list that sends through the delivery service with an account of its own.
class DeliveryService : public PublishTest
{
protected:
    void SetUp() override
    {
        PublishTest::SetUp();
        // The service's stand-in over HTTPS, its certificate trusted, the program pointed at it.
        const QString net = QStringLiteral(BVN_TEST_FIXTURES_DIR "/net/");
        // The certificate is self-signed, so the same file serves as the server's certificate and,
        // below, as the authority that vouches for it.
        ASSERT_TRUE(service.startTls(net + QStringLiteral("selfsigned.crt"), net + QStringLiteral("selfsigned.key")))
            << service.errorString().toStdString();
        service.setReply("0Your mailing is on its way.");
        CurlSession::setTrustedAuthorities(net + QStringLiteral("selfsigned.crt"));
        Registry::write(Registry::Root::CurrentUser, QStringLiteral("Software\\BVN\\2.0\\Settings"), QStringLiteral("PVNAddress"),
                        service.url(QString()), Registry::String);
        installStandInSender(); // its absence would stop the mailing first
        sendThroughTheService(4);
        // The member has a first name but no last name, so the merge default added next must
        // supply "Reader" in the recipients row.
        addMember(QStringLiteral("ann@example.org"), 0, 0, {{QStringLiteral("FirstName"), QStringLiteral("Ann")}});
        db().add(QStringLiteral("MergeDefault"), {{QStringLiteral("TemplateID"), templateOf(issue)},
                                                  {QStringLiteral("MergeDefaultField"), QStringLiteral("LastName")},
                                                  {QStringLiteral("MergeDefaultValue"), QStringLiteral("Reader")}});
        // The TAB is deliberate: params.txt separates its columns with TABs, so one left in the
        // subject would push the later values a column along.
        db().exec(QStringLiteral("UPDATE Issue SET Unsent = -1, SubjectLine = ? WHERE IssueID = ?"),
                  {QStringLiteral("Spring\tnews"), issue});
        openIssue();
        // Only the service's answer box is handled here, its text being read while the form
        // exists. Other boxes go to the fixture's answer(), which the expect calls rely on.
        MessageBox::setAnswerer([this](const MessageBox::Request &r) -> QVariant {
            if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmResponse")) {
                responses << qobject_cast<frmResponse *>(r.extra.value<QObject *>())->Response;
                return {};
            }
            return answer(r);
        });
        chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    }

    QString preview(const QString &name) const { return w->m_sWorkingFolder + QStringLiteral("Preview/") + name; }
    void writeVersion(const QString &name)
    {
        QDir().mkpath(w->m_sWorkingFolder + QStringLiteral("Preview"));
        QFile f(preview(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>issue</p>");
    }
    QString date() const { return w->findChild<ctlIssue *>(QStringLiteral("ctlIssue1"))->IssueDate().toString(QStringLiteral("yyyyMMdd")); }

    void TearDown() override
    {
        // The authorities are set by a static call and would outlast this fixture, so they are
        // replaced before the next test.
        CurlSession::setTrustedAuthorities(QString());
        PublishTest::TearDown();
    }

    // Lets the post run until the service's answer was shown.
    void waitForResponse()
    {
        // A timeout is not reported here: after 15 seconds the loop just ends with responses
        // empty, and the caller's own checks must catch it.
        QDeadlineTimer deadline(15000);
        while (responses.isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    HttpServer service;
    QStringList responses;
};

}

// The recipients go into email.pvn with a header of merge tags, the parameters into params.txt
// on one line without the subject's TAB, and the client posts them with the mail versions.
TEST_F(DeliveryService, PostsTheRecipientsParametersAndVersions)
{
    // The names must match what PublishIt looks for: publication 3 dated 5 March 2024 gives
    // 3_email_20240305.htm.
    const QString html = QStringLiteral("%1_email_%2.htm").arg(publication).arg(date());
    const QString text = QStringLiteral("%1_email_%2.txt").arg(publication).arg(date());
    writeVersion(html);
    writeVersion(text);
    // Announced before PublishIt, because the summary box comes up during that call.
    expectSummary(QStringLiteral("You've selected 1 member to receive"), 0);
    w->PublishIt(false);

    const QStringList pvn = Codec1252::toUnicode(readFile(modHandOver::emailPvnPath())).split(QStringLiteral("\r\n"));
    ASSERT_GE(pvn.size(), 2);
    EXPECT_TRUE(pvn[0].startsWith(QStringLiteral("email\t[bvn_data_Email]\t[bvn_data_FullName]\t[bvn_data_FirstName]\t"
                                                  "[bvn_data_LastName]")))
        << pvn[0].toStdString();
    // The empty third column is the full name, which this member lacks; its TAB must stay or the
    // names would shift left.
    EXPECT_TRUE(pvn[1].startsWith(QStringLiteral("ann@example.org\tann@example.org\t\tAnn\tReader"))) << pvn[1].toStdString();
    EXPECT_EQ(readFile(modHandOver::paramsTxtPath()),
              QByteArray("SubjectLine\tAltEmail\tScheduleDate\tScheduleTime\r\nSpring news\tnews@example.org\t\t"));

    clsVelm *post = w->Post();
    EXPECT_EQ(post->*PostFields::Name, QStringLiteral("club"));
    EXPECT_EQ(post->*PostFields::Email, modHandOver::emailPvnPath());
    EXPECT_EQ(post->*PostFields::File1, modHandOver::paramsTxtPath());
    EXPECT_EQ(post->*PostFields::File3, preview(html));
    EXPECT_EQ(post->*PostFields::File4, preview(text));
    // The fields above can be read at once, but the request needs the event loop to run before the
    // server has it.
    waitForResponse();
    ASSERT_EQ(service.posts().size(), 1);
    EXPECT_EQ(service.posts().front().value(QStringLiteral("path")).toString(), QStringLiteral("/bvo/deliver.php"));
    // The reply was set with a leading 0, which must not appear in the text shown.
    EXPECT_EQ(responses, QStringList{QStringLiteral("Your mailing is on its way.")}) << "the service's answer is shown";
    EXPECT_TRUE(child<QWidget>(w, "ProgressBar1")->isHidden());
    EXPECT_TRUE(unsent(issue)) << "the delivery route does not mark the issue";
    EXPECT_EQ(senderStarts(), 0);
    EXPECT_FALSE(QFile::exists(modHandOver::publishDatPath()));
}

// What cannot go out is told before anything is posted.
TEST_F(DeliveryService, MissingAccountVersionOrAttachmentIsTold)
{
    expectSummary(QStringLiteral("You've selected 1 member"), 0);
    expect(QStringLiteral("The HTML version of this issue cannot be found"), MessageBox::OK);
    w->PublishIt(false);
    EXPECT_TRUE(responses.isEmpty());

    // The HTML version alone: the missing text version is named and nothing is posted.
    writeVersion(QStringLiteral("%1_email_%2.htm").arg(publication).arg(date()));
    const QString text = preview(QStringLiteral("%1_email_%2.txt").arg(publication).arg(date()));
    expectSummary(QStringLiteral("You've selected 1 member"), 0);
    expect(QStringLiteral("The text version of this issue cannot be found:\r\n\r\n") + text, MessageBox::OK);
    w->PublishIt(false);
    // A post would only arrive through the event loop, so it gets time to show up; checked at
    // once, the empty list would prove little.
    QTest::qWait(200);
    EXPECT_TRUE(service.posts().isEmpty());
    EXPECT_TRUE(responses.isEmpty());

    // The text version is still missing at this point, so expecting the account message also pins
    // down that the account is checked before that version.
    useAccount(9); // an account never set up
    expectSummary(QStringLiteral("You've selected 1 member"), 0);
    expect(QStringLiteral("You need to define the Postvane account that you wish to use."), MessageBox::OK);
    w->PublishIt(false);
    EXPECT_TRUE(responses.isEmpty());
}
