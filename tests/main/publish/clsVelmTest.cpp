/*
 * Runs the posting client, whole upload jobs and the response window against a local HTTPS server
 * that records what it receives and answers with prepared replies. The fixture's SetUp starts that
 * server, makes its certificate trusted and stores its address in the registry, which is where the
 * client finds it. Client tests set properties, start a request and wait for the Response signal;
 * job tests create an account, a site, a publication and page files, then let upload() drive the
 * posts. Both kinds then compare the recorded posts with the fields, names and counts they expect.
 */
#include "UploadFixture.h"

#include "main/publish/clsVelm.h"
#include "main/publish/frmResponse.h"
#include "platform/BvnError.h"

#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The delivery service's stand-in over HTTPS, its certificate signed by the tests' authority,
// and the program pointed at it.
class Delivery : public UploadTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, then the server, because the address written below can only
        // be asked for once the server is running. A failed ASSERT here ends SetUp, and GoogleTest
        // then skips the test body.
        UploadTest::SetUp();
        ASSERT_TRUE(service.startTls(fixture("selfsigned.crt"), fixture("selfsigned.key"))) << service.errorString().toStdString();
        // The same file is the server's certificate and the trusted authority, which works because
        // it is self-signed. Without this line each post in these tests would fail in the TLS
        // handshake.
        CurlSession::setTrustedAuthorities(fixture("selfsigned.crt"));
        Registry::write(Registry::Root::CurrentUser, QStringLiteral("Software\\BVN\\2.0\\Settings"), QStringLiteral("PVNAddress"),
                        service.url(QString()), Registry::String);
    }

    // Runs a post and waits for its Response.
    static void post(clsVelm &client, const std::function<void()> &start)
    {
        // The spy must exist before start() runs, or an early signal would go unrecorded. wait()
        // runs the event loop and counts only signals that arrive while it waits, so the request
        // has to finish asynchronously. A timeout after 15 seconds leaves only this helper; the
        // calling test goes on with its own checks.
        QSignalSpy response(&client, &clsVelm::Response);
        start();
        ASSERT_TRUE(response.wait(15000));
        EXPECT_EQ(response.size(), 1);
    }

    // Keeps the order in which the fields were sent, so a comparison with a list checks the order
    // as well as the presence of each field.
    static QStringList fieldNames(const QJsonObject &post)
    {
        QStringList names;
        for (const QJsonValue &f : post.value(QStringLiteral("fields")).toArray())
            names << f.toObject().value(QStringLiteral("name")).toString();
        return names;
    }
    // Gives the first field of that name, or an empty object when there is none. Reading a value
    // from the empty object yields an empty string, so a missing field shows up as a failed
    // comparison, not as a crash.
    static QJsonObject field(const QJsonObject &post, const QString &name)
    {
        for (const QJsonValue &f : post.value(QStringLiteral("fields")).toArray())
            if (f.toObject().value(QStringLiteral("name")).toString() == name)
                return f.toObject();
        return {};
    }

    // A delivery-service web site with its account.
    qint32 addAccountSite(const QString &password)
    {
        // The site refers to the account by number: 5 is saved with the account and set again in
        // the site's m_lFTP_PVN_ID. Change both together. The password may be empty, which one
        // test relies on.
        clsSettings account;
        account.setWorkingFolder(data);
        account.setPVN_ID(5);
        account.m_sPVNAccountName = QStringLiteral("acct");
        account.m_sPVNPassword = password;
        account.SavePVNAccount();
        return addSite([](clsSettings &s) {
            s.m_lFTP_PVN_ID = 5;
            s.m_sHost.clear();
        });
    }

    // GoogleTest builds a new fixture object for each test, so the recorded posts and the
    // numbering of replies start afresh every time.
    HttpServer service;
};

// Rows depend on the ones before them, because one client handles them all and a text missing from
// a reply keeps its former value. Inserting or reordering rows therefore changes what later rows
// must expect.
TEST_F(Delivery, TheReplyIsParsedIntoSuccessSystemPartAndMessage)
{
    // One object through a row of replies: what a reply leaves out keeps the last one's value.
    struct Case {
        const char *why;
        QByteArray reply;
        int status;
        bool success;
        QString text;
        QString sysText;
    };
    // The first character is the status and the rest is text. In the second row "0" means success,
    // "sys part" ends at the system divider, "Stored." ends at the divider and "ignored" is
    // dropped. In the row with the leading blank, the blank is taken as the status, so the "0"
    // stays in the text as "0ok".
    const QList<Case> cases = {
        {"the status alone", "0", 200, true, QString(), QString()},
        {"a system part, a message and what follows the divider", "0sys part#!SysDivider!#Stored.#!Divider!#ignored", 200,
         true, QStringLiteral("Stored."), QStringLiteral("sys part")},
        {"a refusal; the system part stays from before", "1No such account.", 200, false, QStringLiteral("No such account."),
         QStringLiteral("sys part")},
        {"the separators in small letters", "0other#!sysdivider!#Fine#!divider!#x", 200, true, QStringLiteral("Fine"),
         QStringLiteral("other")},
        {"a blank before the status is no success", " 0ok", 200, false, QStringLiteral("0ok"), QStringLiteral("other")},
        {"an empty reply keeps the texts", "", 200, false, QStringLiteral("0ok"), QStringLiteral("other")},
        {"a failed request is no success whatever its body says", "0Server trouble", 500, false, QStringLiteral("Server trouble"),
         QStringLiteral("other")},
        {"markup stays text", "1<b>Quota</b> & more", 200, false, QStringLiteral("<b>Quota</b> & more"), QStringLiteral("other")},
    };
    // Replies are numbered from 1 in the order the requests arrive, hence i + 1.
    for (int i = 0; i < cases.size(); ++i)
        service.setReplyTo(i + 1, cases[i].reply, cases[i].status);
    addPage(QStringLiteral("1_pic.jpg"));
    clsVelm client;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        // ResetPost clears the image file, so it has to be set again in each round. It leaves the
        // texts of the last reply alone, otherwise the carried-over values could not be seen.
        client.ResetPost();
        client.setImageFile(data + QStringLiteral("Preview/1_pic.jpg"));
        post(client, [&] { client.UploadImage(); });
        EXPECT_EQ(client.Success(), k.success);
        EXPECT_EQ(client.Text(), k.text);
        EXPECT_EQ(client.SysText(), k.sysText);
        // The raw reply is kept whole, with status character and dividers, and unlike the parsed
        // texts it does not survive an empty reply.
        EXPECT_EQ(client.ResponseText(), k.reply.isEmpty() ? QString() : QString::fromUtf8(k.reply));
    }
}

TEST_F(Delivery, TheFourPostsSendTheirFieldsInOrderWithTheInstallationsKey)
{
    for (const char *name : {"params.txt", "email.pvn", "body.htm", "body.txt", "attached.pdf", "1_pic.jpg"})
        addPage(QLatin1String(name));
    const QString p = data + QStringLiteral("Preview/");
    clsVelm client;
    QSignalSpy progress(&client, &clsVelm::Progress);
    client.ResetPost();
    client.setOrg(QStringLiteral("Club"));
    // In CreateAccount the email property is sent as a plain value. In the two file posts further
    // down the same property holds a path, and the content of that file goes out as file2.
    client.setEmail(QStringLiteral("news@example.org"));
    client.setName(QStringLiteral("club"));
    client.setNewPassword(QStringLiteral("new"));
    client.setNewAccount(3);
    post(client, [&] { client.CreateAccount(); });
    client.ResetPost();
    client.setName(QStringLiteral("club"));
    client.setPassword(QStringLiteral("pw"));
    client.setFile1(p + QStringLiteral("params.txt"));
    client.setEmail(p + QStringLiteral("email.pvn"));
    client.setAttachment(p + QStringLiteral("attached.pdf"));
    client.setFile4(p + QStringLiteral("body.txt"));
    post(client, [&] { client.AttachFiles(); });
    // No ResetPost here, so name, password, file1, email and file4 carry over from the attach
    // post. The attachment is emptied because it travels as file3, the part that body.htm has to
    // fill in this post.
    client.setAttachment(QString());
    client.setFile3(p + QStringLiteral("body.htm"));
    post(client, [&] { client.DeliverFiles(); });
    client.ResetPost();
    client.setName(QStringLiteral("club"));
    client.setPassword(QStringLiteral("pw"));
    client.setImageFile(p + QStringLiteral("1_pic.jpg"));
    client.setImageName(QStringLiteral("pic.jpg"));
    post(client, [&] { client.UploadImage(); });
    client.ResetPost();
    EXPECT_EQ(client.ImageName(), QStringLiteral("pic.jpg")); // kept by ResetPost
    EXPECT_TRUE(client.ImageFile().isEmpty());
    // The value was set before the first post and has outlasted three calls of ResetPost.
    EXPECT_EQ(client.NewAccount(), 3);

    const QList<QJsonObject> posts = service.posts();
    ASSERT_EQ(posts.size(), 4);
    const auto is = [](const char *list) { return QString::fromLatin1(list).split(QLatin1Char(',')); };
    EXPECT_EQ(posts[0].value(QStringLiteral("path")).toString(), QStringLiteral("/bvo/create.php"));
    EXPECT_EQ(fieldNames(posts[0]), is("org,email,name,password,key,newaccount"));
    // The new password travels under the plain name "password"; there is no separate field for it.
    EXPECT_EQ(field(posts[0], QStringLiteral("password")).value(QStringLiteral("value")).toString(), QStringLiteral("new"));
    EXPECT_EQ(field(posts[0], QStringLiteral("newaccount")).value(QStringLiteral("value")).toString(), QStringLiteral("3"));
    EXPECT_EQ(posts[1].value(QStringLiteral("path")).toString(), QStringLiteral("/bvo/attach.php"));
    EXPECT_EQ(fieldNames(posts[1]), is("name,password,key,file1,file2,file3,file4"));
    EXPECT_EQ(field(posts[1], QStringLiteral("file3")).value(QStringLiteral("filename")).toString(), QStringLiteral("attached.pdf"));
    EXPECT_EQ(posts[2].value(QStringLiteral("path")).toString(), QStringLiteral("/bvo/deliver.php"));
    EXPECT_EQ(fieldNames(posts[2]), is("name,password,key,file1,file2,file3,file4"));
    EXPECT_EQ(field(posts[2], QStringLiteral("file3")).value(QStringLiteral("filename")).toString(), QStringLiteral("body.htm"));
    EXPECT_EQ(field(posts[2], QStringLiteral("file2")).value(QStringLiteral("content")).toString(), QStringLiteral("<html>page</html>email.pvn"));
    EXPECT_EQ(posts[3].value(QStringLiteral("path")).toString(), QStringLiteral("/bvo/image.php"));
    EXPECT_EQ(fieldNames(posts[3]), is("name,password,key,imagename,file"));
    // The installation's key is made once and sent with every post.
    const QString key = field(posts[0], QStringLiteral("key")).value(QStringLiteral("value")).toString();
    // Needed before the loop: if the key were missing everywhere, the empty strings would all
    // equal each other and the loop would pass.
    EXPECT_FALSE(key.isEmpty());
    for (const QJsonObject &p2 : posts)
        EXPECT_EQ(field(p2, QStringLiteral("key")).value(QStringLiteral("value")).toString(), key);
    EXPECT_EQ(clsVelm::KeyText(), key);
    ASSERT_FALSE(progress.isEmpty());
    // The spy covers all four posts, so this is the final progress report of the last one.
    EXPECT_EQ(progress.last().at(0).toInt(), 100);
}

// A card's mailing has no text version: its post goes without that part instead of failing.
TEST_F(Delivery, APostWithoutATextVersionLeavesThatPartOut)
{
    for (const char *name : {"params.txt", "email.pvn", "card.htm"})
        addPage(QLatin1String(name));
    const QString p = data + QStringLiteral("Preview/");
    clsVelm client;
    client.ResetPost();
    client.setName(QStringLiteral("club"));
    client.setPassword(QStringLiteral("pw"));
    client.setFile1(p + QStringLiteral("params.txt"));
    client.setEmail(p + QStringLiteral("email.pvn"));
    client.setFile3(p + QStringLiteral("card.htm"));
    post(client, [&] { client.DeliverFiles(); });
    ASSERT_EQ(service.posts().size(), 1);
    EXPECT_EQ(fieldNames(service.posts().front()), QString::fromLatin1("name,password,key,file1,file2,file3").split(u','));
}

// The two refusals reach the caller differently. A failed handshake comes back through the
// Response signal with Success() false and a text, while an address without https makes
// UploadImage throw at once.
TEST_F(Delivery, OnlyAServiceWhoseCertificateHoldsIsTalkedTo)
{
    addPage(QStringLiteral("1_pic.jpg"));
    clsVelm client;
    // A certificate that no trusted authority signed: the post fails and says why.
    CurlSession::setTrustedAuthorities(QString());
    client.setImageFile(data + QStringLiteral("Preview/1_pic.jpg"));
    post(client, [&] { client.UploadImage(); });
    EXPECT_FALSE(client.Success());
    EXPECT_FALSE(client.Text().isEmpty());
    EXPECT_TRUE(service.posts().isEmpty());
    // An address that is not https is never posted to.
    Registry::write(Registry::Root::CurrentUser, QStringLiteral("Software\\BVN\\2.0\\Settings"), QStringLiteral("PVNAddress"),
                    QStringLiteral("http://127.0.0.1:%1").arg(service.port()), Registry::String);
    // Called directly and not through post(), since no Response is waited for. The same client
    // object is used again, which shows that the address is looked up anew for a post and not kept
    // from the first one.
    EXPECT_THROW(client.UploadImage(), BvnError);
    EXPECT_TRUE(service.posts().isEmpty());
}

// A page file carries the publication's number as a prefix, and the post drops it: 7_a.htm is sent
// as a.htm.
TEST_F(Delivery, AnUploadJobPostsEachPageUnderItsNameAndStopsAtARefusedOne)
{
    const qint32 site = addAccountSite(QStringLiteral("pw"));
    setPublication(7, site, QString());
    for (const char *name : {"7_a.htm", "7_b.htm", "7_c.htm"})
        addPage(QLatin1String(name));
    // The refusal belongs to the second request, whichever page that is; the name b.htm is only
    // part of the text. The first request gets the server's default reply, which counts as
    // accepted.
    service.setReplyTo(2, "1Page <b>b.htm</b> refused: quota");
    expect(QStringLiteral("Page <b>b.htm</b> refused: quota"), int(MessageBox::OK));
    const Outcome o = upload(7, 0);
    EXPECT_TRUE(o.closedByItself);
    EXPECT_EQ(seen.back().title, QStringLiteral("Brevant"));
    EXPECT_EQ(seen.back().text, QStringLiteral("Page <b>b.htm</b> refused: quota"));
    // The refused page is not counted: of three files, two were posted and one was accepted.
    EXPECT_EQ(o.uploaded, 1);
    EXPECT_EQ(o.fileCount, 3);
    const QList<QJsonObject> posts = service.posts();
    ASSERT_EQ(posts.size(), 2); // the third page is not posted
    QStringList names;
    for (const QJsonObject &p : posts) {
        EXPECT_EQ(p.value(QStringLiteral("path")).toString(), QStringLiteral("/bvo/image.php"));
        EXPECT_EQ(field(p, QStringLiteral("name")).value(QStringLiteral("value")).toString(), QStringLiteral("acct"));
        EXPECT_EQ(field(p, QStringLiteral("password")).value(QStringLiteral("value")).toString(), QStringLiteral("pw"));
        names << field(p, QStringLiteral("imagename")).value(QStringLiteral("value")).toString();
    }
    // The order of the pages is not fixed, so any two of the three names will do. Sorting first
    // means three pairs are enough: b.htm followed by a.htm becomes the first pair.
    names.sort();
    EXPECT_TRUE(names == (QStringList{QStringLiteral("a.htm"), QStringLiteral("b.htm")})
                || names == (QStringList{QStringLiteral("a.htm"), QStringLiteral("c.htm")})
                || names == (QStringList{QStringLiteral("b.htm"), QStringLiteral("c.htm")}))
        << names.join(',').toStdString();
}

// The number may be negative: for publication -4 the prefix is "-4_", so -4_archive.htm is sent as
// archive.htm.
TEST_F(Delivery, AJobWithAllPagesAcceptedOrWithoutPagesEndsByItself)
{
    const qint32 site = addAccountSite(QStringLiteral("pw"));
    setPublication(-4, site, QString());
    addPage(QStringLiteral("-4_archive.htm"));
    Outcome o = upload(-4, 0);
    EXPECT_TRUE(o.closedByItself);
    EXPECT_EQ(o.uploaded, 1);
    ASSERT_EQ(service.posts().size(), 1);
    EXPECT_EQ(field(service.posts().first(), QStringLiteral("imagename")).value(QStringLiteral("value")).toString(),
              QStringLiteral("archive.htm"));
    EXPECT_EQ(field(service.posts().first(), QStringLiteral("file")).value(QStringLiteral("content")).toString(),
              QStringLiteral("<html>page</html>-4_archive.htm"));

    // No page to post: the job still ends, and the window with it.
    setPublication(7, site, QString());
    o = upload(7, 0);
    EXPECT_TRUE(o.closedByItself);
    // The server keeps counting across both jobs, so the total staying at 1 means that the second
    // job posted nothing.
    EXPECT_EQ(service.posts().size(), 1);
}

// The missing password is noticed before anything is sent: the job shows its message, ends by
// itself and leaves the server without a post.
TEST_F(Delivery, AnAccountWithoutAPasswordSaysSo)
{
    const qint32 site = addAccountSite(QString());
    setPublication(7, site, QString());
    addPage(QStringLiteral("7_a.htm"));
    expect(QStringLiteral("no account name or password"), int(MessageBox::OK));
    const Outcome o = upload(7, 0);
    EXPECT_TRUE(o.closedByItself);
    EXPECT_TRUE(service.posts().isEmpty());
}

TEST_F(Delivery, TheResponseWindowShowsTheServiceTextAsPlainText)
{
    frmResponse w;
    w.Response = QStringLiteral("<b>Sent</b> to 3 members & more");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const auto *text = w.findChild<QPlainTextEdit *>(QStringLiteral("txtResponse"));
    ASSERT_NE(text, nullptr);
    // Had the window read the text as HTML, the tags would be gone from the plain text and the
    // comparison would fail.
    EXPECT_EQ(text->toPlainText(), w.Response);
    EXPECT_TRUE(text->isReadOnly());
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

}
