/*
 * Runs the upload window against FTP servers on this machine and checks the pages that arrive, the
 * box shown and the state the window ends in. A test stores a site, ties a publication or issue to
 * it, lays pages in Preview, queues the answer to an expected box and starts the job, mostly
 * through upload. The servers are the fixture's own, scripted ones that play a conversation step
 * by step, and stock servers, whose cases are skipped where they are unavailable. `seen` keeps the
 * boxes of earlier cases, so its size is noted before a job and compared afterwards.
 */
#include "UploadFixture.h"

#include "main/publish/frmUploadProgress.h"
#include "platform/net/FtpClient.h"
#include "platform/net/NetTestSupport.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>

#include <list>

namespace {

using Upload = UploadTest;

// The two numbers given to upload choose the job: a negative publication with issue 0 is the
// archive page, as in upload(-12, 0); a publication with an issue is that issue; a positive
// publication with issue 0 is its calendar.
enum class Kind { Archive, Issue, Calendar };

TEST_F(Upload, EachKindOfJobStoresExactlyItsFilesUnderTheirRemoteNamesWhereTheWalkLeads)
{
    // Paths in `expected` are relative to the server's root, while `preview` holds local names
    // that still carry the publication prefix.
    struct Case {
        const char *why;
        Kind kind;
        QString home;          // the site's home folder
        QString folder;        // the upload folder's web address
        QString webFileName;   // of the archive settings or of the issue
        QStringList preview;   // pages in Preview
        QStringList expected;  // what the web site holds afterwards
        bool feed = false;     // the issue is made of articles, by a template with a feed
    };
    const QString page = QStringLiteral("http://www.example.org/");
    // Most cases lay decoys beside the right page: "12_archive.htm" lacks the minus of publication
    // -12, "12_20050315.htm" has another date, "17_cal_200503.htm" contains "7_cal" but belongs to
    // publication 17, and "7.htm" has no underscore to end a prefix. Since the stored files are
    // compared as a whole, one decoy sent by mistake fails the case.
    const QList<Case> cases = {
        {"an archive page without a stored name is archive.htm, stored below the home folder", Kind::Archive,
         QStringLiteral("www"), page + QStringLiteral("news/"), QString(),
         {QStringLiteral("-12_archive.htm"), QStringLiteral("12_archive.htm"), QStringLiteral("-12_old.htm")},
         {QStringLiteral("www/news/archive.htm")}},
        {"an archive page under its stored name, into the log-on folder when the folder is the home page",
         Kind::Archive, QString(), QStringLiteral("http://www.example.org"), QStringLiteral("index.htm"),
         {QStringLiteral("-12_index.htm"), QStringLiteral("-12_archive.htm")}, {QStringLiteral("index.htm")}},
        {"an issue without a file name goes by its date, with its RSS file; a home folder with \"\\\" and \"..\"",
         Kind::Issue, QStringLiteral("www\\..\\site"), page + QStringLiteral("news/2004/"), QString(),
         {QStringLiteral("12_20050314.htm"), QStringLiteral("12_20050314.rdf"), QStringLiteral("12_20050315.htm")},
         {QStringLiteral("site/news/2004/20050314.htm"), QStringLiteral("site/news/2004/20050314.rdf")}, true},
        {"only the first underscore ends the prefix; a home folder ending in \"/\"", Kind::Issue, QStringLiteral("www/"),
         page, QStringLiteral("my_issue.htm"), {QStringLiteral("12_my_issue.htm"), QStringLiteral("12_issue.htm")},
         {QStringLiteral("www/my_issue.htm")}},
        {"calendar pages of this publication alone, from Preview and below it; a folder outside the home page "
         "walks the home folder only",
         Kind::Calendar, QStringLiteral("cal/../cal"), QStringLiteral("http://elsewhere.example/x/"), QString(),
         {QStringLiteral("7_cal_200503.htm"), QStringLiteral("7_day_20050301.htm"), QStringLiteral("sub/7_dtl_5.htm"),
          QStringLiteral("17_cal_200503.htm"), QStringLiteral("7.htm")},
         {QStringLiteral("cal/cal_200503.htm"), QStringLiteral("cal/day_20050301.htm"), QStringLiteral("cal/dtl_5.htm")}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        // Both ends are emptied, so pages left by the case before can neither be sent again nor be
        // counted as stored.
        QDir(ftp.root()).removeRecursively();
        QDir(data + QStringLiteral("Preview")).removeRecursively();
        // The upload makes no folder: the site has its folders, and a "www" to walk through.
        QDir().mkpath(ftp.root() + QStringLiteral("www"));
        // For "site/news/2004/20050314.htm" this makes site/news/2004 below the server's root.
        // Without it the walk into the folder would fail before any page is sent.
        for (const QString &file : k.expected)
            QDir().mkpath(QFileInfo(ftp.root() + file).absolutePath());
        for (const QString &file : k.preview)
            addPage(file);
        const qint32 site = addSite([&](clsSettings &s) { s.m_sHomeDirectory = k.home; });
        Outcome o;
        switch (k.kind) {
        case Kind::Archive:
            setPublication(-12, site, k.folder, k.webFileName);
            o = upload(-12, 0);
            break;
        case Kind::Issue: {
            // The publication is given no site and no folder here. An issue job takes both from
            // the issue's own location, which is the site key, a space and the address in one
            // string.
            setPublication(12, 0, QString());
            // The issue's pages are made from it; what Preview holds under their names is not theirs.
            Db::Values articles;
            // The feed needs a template that has a feed page and an issue made of articles; this
            // is the case that expects an .rdf file next to the .htm.
            if (k.feed)
                articles = {{QStringLiteral("ContentStyle"), 0},
                            {QStringLiteral("TemplateID"), addTemplate("<html>page</html>[bvn_contentarea]", "<rss><html>page</html></rss>")}};
            const qint32 issue = addIssue(12, QStringLiteral("2005-03-14 00:00:00"),
                                          QString::number(site) + QLatin1Char(' ') + k.folder, k.webFileName, articles);
            o = upload(12, issue);
            break;
        }
        case Kind::Calendar:
            setPublication(7, site, k.folder);
            o = upload(7, 0);
            break;
        }
        EXPECT_TRUE(o.closedByItself);
        EXPECT_EQ(stored(), k.expected);
        // Both counts equal the number of expected files, so the decoys were not counted as part
        // of the job either.
        EXPECT_EQ(o.uploaded, int(k.expected.size()));
        EXPECT_EQ(o.fileCount, int(k.expected.size()));
        for (const QString &file : k.expected) {
            QFile f(ftp.root() + file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // addPage writes "<html>page</html>" followed by the page's own name. A ".htm" in the
            // bytes of an issue's page would therefore show that the copy lying in Preview was
            // sent, and not the page made from the issue.
            const QByteArray bytes = f.readAll();
            // A page of Preview as it lies there; an issue's page made from the issue, declared UTF-8.
            if (k.kind == Kind::Issue)
                EXPECT_TRUE(bytes.contains("<html>page</html>") && !bytes.contains(".htm")) << bytes.toStdString();
            else
                EXPECT_TRUE(bytes.startsWith("<html>page</html>"));
        }
    }
}

TEST_F(Upload, AnArchivePageThatWasNotMadeIsToldWithItsReasonWithoutALogOn)
{
    // The publish command makes the archive page just before its upload, when the archive
    // settings let it: a page that is not there was not made, and the user hears why.
    QDir().mkpath(data + QStringLiteral("Cache"));
    writeFile(data + QStringLiteral("Cache/archive_tpl.htm"), "<html>[bvn_contentarea]</html>");
    // Returns the key of a new template whose settings name `page` as its HTML file. Only
    // "archive_tpl.htm" has been written to Cache, so a template naming "gone.htm" has a stored
    // name and no file behind it.
    const auto templateWithPage = [this](const QString &page) {
        const qint32 id = qint32(db().add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), QStringLiteral("Archive")}}));
        clsSettings t;
        t.setWorkingFolder(data);
        t.setTemplateID(id);
        t.m_sHTMLFile = page;
        t.SaveTemplate();
        return id;
    };
    // The three reasons go from the first thing missing to the last: no template, a template
    // without its page, and a template with nothing missing. In the third case there is nothing
    // left to name, so the text points to the error shown while the page was made.
    const struct {
        const char *why;
        qint32 templateId;
        QString text;
    } cases[] = {
        {"no template chosen, as the archive settings start", 0, QStringLiteral("no template is chosen for it")},
        {"a template whose page is gone from the data folder", templateWithPage(QStringLiteral("gone.htm")),
         QStringLiteral("the template chosen for it has no page in the data folder")},
        {"a template that could make it: its making failed", templateWithPage(QStringLiteral("archive_tpl.htm")),
         QStringLiteral("the error shown as it was made says why")},
    };
    const qint32 site = addSite();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.why);
        // No page is laid in Preview for publication -3, which is what makes each of these jobs
        // fail. The last argument is the template chosen in the archive settings, 0 for none.
        setPublication(-3, site, QString(), QString(), k.templateId);
        const size_t before = seen.size();
        expect(k.text, int(MessageBox::OK));
        // No stop condition is passed, because the window is expected to close by itself once the
        // box is answered.
        const Outcome o = upload(-3, 0);
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().title, QStringLiteral("Unable to Upload"));
        EXPECT_TRUE(seen.back().text.startsWith(QStringLiteral("The Previous Issues page was not uploaded: it could not be made")))
            << seen.back().text.toStdString();
        EXPECT_TRUE(o.closedByItself);
        EXPECT_TRUE(stored().isEmpty());
        EXPECT_TRUE(ftp.commands().isEmpty()) << ftp.commands().join('\n').toStdString();
    }
}

TEST_F(Upload, EachFailureIsToldAndTheWindowClosesOrStaysAsItShould)
{
    // The script alternates between reading a command and answering it. Two commands before the
    // user name are refused with 500 and the log-on goes on without them; 331 and 230 take name
    // and password, and 257 gives the current folder. EPSV then gets 500, and the 552 answers the
    // PASV that follows. The sleep leaves the connection standing behind the refusal instead of
    // closing it at once.
    ScriptedServer scripted;
    // A server that takes the log-on and then refuses the data connection with words of markup.
    ASSERT_TRUE(scripted.start({QStringLiteral("send 220 ready"), QStringLiteral("recv"), QStringLiteral("send 500 no"),
                                QStringLiteral("recv"), QStringLiteral("send 500 no"), QStringLiteral("recv"),
                                QStringLiteral("send 331 go on"), QStringLiteral("recv"), QStringLiteral("send 230 in"),
                                QStringLiteral("recv"), QStringLiteral("send 257 \"/\" here"), QStringLiteral("recv"),
                                QStringLiteral("send 500 no EPSV"), QStringLiteral("recv"),
                                QStringLiteral("send 552 <b>Quota</b> exceeded & no room"), QStringLiteral("recv"),
                                QStringLiteral("sleep 2000")}))
        << scripted.errorString().toStdString();
    // A named object and not a temporary, so that it lives until the case using its port has run.
    const ClosedPort closedPort;
    const int closed = closedPort.port();
    // `text` is used twice, to queue the answer and to check the box. `site` may be empty, as in
    // the last two cases, and the site then keeps the settings the fixture gives it.
    struct Case {
        const char *why;
        std::function<void(clsSettings &)> site;
        QString webFileName;    // of the issue
        bool siteRemoved;       // the issue names a web site that is gone
        QString title;          // of the box
        QString text;           // in the box
        bool staysOpen;
    };
    // Four cases close the window: the refused log-on and the three titled "Unable to Upload". The
    // other five keep it open after the box. The host names end in ".invalid", a domain reserved
    // so that it does not resolve. A port written behind the host is split off and used:
    // "no-such-host.invalid:2121" is reported as host "no-such-host.invalid" and port 2121.
    const QList<Case> cases = {
        {"a refused log-on closes the window", [](clsSettings &s) { s.m_sPassword = QStringLiteral("wrong"); }, QString(),
         false, QStringLiteral("Unable to Connect"), QStringLiteral("Unable to connect to the web server."), false},
        {"a host that is not found is told, and the window stays", [](clsSettings &s) { s.m_sHost = QStringLiteral("no-such-host.invalid"); },
         QString(), false, QStringLiteral("Unable to Connect to Server"), QStringLiteral("misspelled the name of your web site host"), true},
        {"a host that is not found is named with the port tried", [](clsSettings &s) { s.m_sHost = QStringLiteral("no-such-host.invalid:2121"); },
         QString(), false, QStringLiteral("Unable to Connect to Server"),
         QStringLiteral("try again.\r\n\r\nWeb server: no-such-host.invalid, port 2121"), true},
        {"a folder that does not exist ends the job with the server's words", [](clsSettings &s) { s.m_sHomeDirectory = QStringLiteral("missing"); },
         QString(), false, QStringLiteral("Upload Error"), QStringLiteral("550"), true},
        {"a server that is not running: the refusal says which server and port were tried",
         [&](clsSettings &s) { s.m_sHost = QStringLiteral("127.0.0.1:%1").arg(closed); }, QString(), false,
         QStringLiteral("Upload Error"), QStringLiteral("Web server: 127.0.0.1, port %1").arg(closed), true},
        {"a store the server refuses, its words shown as they stand",
         [&](clsSettings &s) { s.m_sHost = QStringLiteral("127.0.0.1:%1").arg(scripted.port()); }, QString(), false,
         QStringLiteral("Upload Error"), QStringLiteral("552 <b>Quota</b> exceeded & no room"), true},
        {"a web site without a password says so instead of passing over the job",
         [](clsSettings &s) { s.m_sPassword.clear(); }, QString(), false, QStringLiteral("Unable to Upload"),
         QStringLiteral("no host, login name or password"), false},
        {"a web site removed while the issue names it", {}, QString(), true, QStringLiteral("Unable to Upload"),
         QStringLiteral("has been removed"), false},
        {"a file name that would leave the upload folder", {}, QStringLiteral("..\\evil.htm"), false,
         QStringLiteral("Unable to Upload"), QStringLiteral("plain file name"), false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        QDir(data + QStringLiteral("Preview")).removeRecursively();
        const QString name = k.webFileName.isEmpty() ? QStringLiteral("page.htm") : k.webFileName;
        addPage(QStringLiteral("12_") + name);
        const qint32 site = addSite(k.site);
        // Adding 100 to the key names a site for which no row exists, just as if it had been
        // removed after the issue was stored.
        const qint32 issue = addIssue(12, QStringLiteral("2005-03-14 00:00:00"),
                                      QString::number(k.siteRemoved ? site + 100 : site) + QStringLiteral(" http://www.example.org/"),
                                      name);
        const size_t before = seen.size();
        expect(k.text, int(MessageBox::OK));
        // The condition ends the wait for windows that stay open; without it such a case would
        // have no end to wait for. Whether the window closed by itself is checked from the
        // outcome.
        const Outcome o = upload(12, issue, [&] { return seen.size() > before; });
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().title, k.title);
        EXPECT_EQ(seen.back().style, MessageBox::OKOnly | MessageBox::Exclamation) << "a failure warns";
        EXPECT_TRUE(seen.back().text.contains(k.text)) << seen.back().text.toStdString();
        EXPECT_EQ(o.closedByItself, !k.staysOpen);
        if (k.staysOpen) {
            // Nothing more will happen: the window says so and offers its Close at once.
            EXPECT_EQ(o.button, QStringLiteral("Close"));
            // The closing state differs from case to case, so only the one that would claim a
            // connection is still being made is ruled out.
            EXPECT_NE(o.state, QStringLiteral("Connecting..."));
        }
        EXPECT_TRUE(stored().isEmpty());
    }
    // The refusal reached the server only after the log-on and the data-connection request.
    EXPECT_TRUE(scripted.received().contains(QStringLiteral("PASV")));
}

TEST_F(Upload, AStoreTheServerCutsOffIsToldInTheServersWords)
{
    // A web site whose disk fills after 200,000 bytes, reached in active mode, and a page larger
    // than the connection holds on its way: the box gives the server's reason, not the drop, the
    // page not uploaded and the server.
    FtpServer full;
    // The limit has to be set before the server starts taking files, and it lies far below the
    // size of the page sent further down.
    full.fillDiskAfter(200000);
    ASSERT_TRUE(full.start()) << full.errorString().toStdString();
    const qint32 site = addSite([&](clsSettings &s) {
        s.m_sHost = QStringLiteral("127.0.0.1:%1").arg(full.port());
        // Despite the name of the field, 1 means active mode and 0 means passive mode.
        s.m_lPassiveConnection = 1;
    });
    setPublication(7, site, QString());
    // These are 33,554,432 bytes, about 168 times what the disk takes, so the client is still
    // sending when the server gives up. A small page could have left the client completely before
    // the 426 came back.
    addPage(QStringLiteral("7_big.htm"), QByteArray(32 * 1024 * 1024, 'x'));
    const size_t before = seen.size();
    expect(QStringLiteral("426 No space left on device; transfer aborted."), int(MessageBox::OK));
    const Outcome o = upload(7, 0, [&] { return seen.size() > before; });
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().title, QStringLiteral("Upload Error"));
    // Compared as a whole and not by a part of it, so a word about the dropped connection could
    // not slip in unnoticed. The page goes by its remote name, "big.htm", without the "7_" of the
    // local file.
    EXPECT_EQ(seen.back().text, QStringLiteral("426 No space left on device; transfer aborted.\r\n\r\n"
                                               "This page was not uploaded: big.htm.\r\n\r\n"
                                               "Web server: 127.0.0.1, port %1").arg(full.port()));
    EXPECT_FALSE(o.closedByItself);
}

TEST_F(Upload, AnActiveSiteOnAServerThatRequiresProtectedFilesIsToldToUsePassiveModeAndItsPageStays)
{
    // A stock proftpd with TLSRequired on refuses files in the clear, which is all active mode
    // can send: the box says so, what to do and which server it is, and the page already on the
    // server stays as it was.
    const QString unavailable = ProftpdServer::unavailableReason();
    // An empty reason means that proftpd can be run here. Otherwise the test ends as skipped, with
    // the reason in its output, and is not counted as failed.
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    ProftpdServer server;
    server.setDirectives({QStringLiteral("TLSRequired on")});
    ASSERT_TRUE(server.start(fixture("selfsigned.crt"), fixture("selfsigned.key"))) << server.errorString().toStdString();
    writeFile(server.root() + QStringLiteral("7_news.htm"), "<html>the page before</html>");
    // The server has a user and password of its own, which replace those of the fixture's default
    // site; with the wrong ones the job would already end at the log-on.
    const qint32 site = addSite([&](clsSettings &s) {
        s.m_sHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
        s.m_sLogin = server.user();
        s.m_sPassword = server.password();
        s.m_lPassiveConnection = 1;
    });
    setPublication(7, site, QString());
    addPage(QStringLiteral("7_news.htm"));
    const size_t before = seen.size();
    expect(QStringLiteral("requires protected data connections"), int(MessageBox::OK));
    const Outcome o = upload(7, 0, [&] { return seen.size() > before; });
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().title, QStringLiteral("Upload Error"));
    for (const QString &words : {QStringLiteral("Use passive mode for this site"), QStringLiteral("No file was sent."),
                                 QStringLiteral("127.0.0.1 (port %1)").arg(server.port())})
        EXPECT_TRUE(seen.back().text.contains(words)) << seen.back().text.toStdString();
    EXPECT_EQ(seen.back().text.count(QString::number(server.port())), 1) << "the server named once";
    EXPECT_FALSE(o.closedByItself);
    EXPECT_EQ(TestEnvironment::readFile(server.root() + QStringLiteral("7_news.htm")),
              QByteArray("<html>the page before</html>"));
    // The box claims that no file was sent, and this holds the claim against the server's own
    // record: not one STOR command reached it, whatever the file name.
    EXPECT_TRUE(server.commands().filter(QRegularExpression(QStringLiteral("^STOR "))).isEmpty())
        << server.commands().join('\n').toStdString();
}

TEST_F(Upload, ASiteWhoseServerTookTlsNeverGetsTheLogOnInTheClear)
{
    // The first handshake meets a protocol-version alert, and AUTH is refused on the log-on made
    // again: what someone on the way can do. The box says that the protected log-on could not
    // be made and which server it is; the name and password never reach the server in the clear.
    ScriptedServer scripted;
    // The whole conversation, including the alert and the second log-on, comes from a ready-made
    // script; the port is known only after start, so the site is stored afterwards.
    ASSERT_TRUE(scripted.start(ScriptedServer::ftpTlsStrippedOnTheNextLogOn()))
        << scripted.errorString().toStdString();
    const qint32 site = addSite([&](clsSettings &s) { s.m_sHost = QStringLiteral("127.0.0.1:%1").arg(scripted.port()); });
    setPublication(7, site, QString());
    addPage(QStringLiteral("7_news.htm"));
    const size_t before = seen.size();
    expect(QStringLiteral("the protected log-on could not be made"), int(MessageBox::OK));
    const Outcome o = upload(7, 0, [&] { return seen.size() > before; });
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().title, QStringLiteral("Upload Error"));
    for (const QString &words : {QStringLiteral("127.0.0.1 (port %1)").arg(scripted.port()),
                                 QStringLiteral("The user name and password were not sent")})
        EXPECT_TRUE(seen.back().text.contains(words)) << seen.back().text.toStdString();
    EXPECT_EQ(seen.back().text.count(QString::number(scripted.port())), 1) << "the server named once";
    EXPECT_FALSE(o.closedByItself);
    // The state line must not stay at a log-on or connection once the job has been given up.
    EXPECT_EQ(o.state, QStringLiteral("Disconnected."));
    const QByteArray clear = scripted.receivedInTheClear();
    // The command words are searched for as well as a value, so a log-on in the clear is caught
    // even where its arguments are not known here.
    for (const QByteArray &secret : {QByteArray("USER"), QByteArray("PASS"), QByteArray("secret")})
        EXPECT_FALSE(clear.contains(secret)) << clear.toStdString();
    // This shows that the record is not simply empty: the client did talk to the server in the
    // clear, up to the request for TLS. Without it the three checks above would also pass if no
    // connection had been made.
    EXPECT_TRUE(clear.contains("AUTH SSL")) << clear.toStdString();
}

TEST_F(Upload, AProtectedConnectionThatFailsIsToldInWordsAndTheWindowNoLongerSaysConnected)
{
    // Each failure of TLS says what failed, with the server and port, and the state line no longer
    // claims a connection: servers that take "PROT C" and then refuse the file in the clear
    // (active mode), a handshake that fails on the data connection of the file (passive mode), and
    // a server that speaks TLS 1.1 alone.
    const QString certificate = fixture("selfsigned.crt");
    const QString key = fixture("selfsigned.key");
    // The first entry of `words` also queues the answer to the box, so it has to be text from the
    // message itself; the entry with the server and port comes last.
    struct Site {
        std::string why;
        QString host;
        QString user;
        qint32 passiveConnection; // 0 passive, 1 active
        QStringList words;
    };
    QList<Site> sites;
    QStringList skipped;
    // A list leaves its elements where they were built. The servers run while more are added, and
    // a growing vector would have to move them.
    std::list<StrictFtpServer> strict;
    // A kind that is not available is only noted, and the loop goes on, so one missing program
    // does not keep the others from being tested.
    for (const auto kind : {StrictFtpServer::Vsftpd, StrictFtpServer::PureFtpd}) {
        const QString unavailable = StrictFtpServer::unavailableReason(kind);
        if (!unavailable.isEmpty()) {
            skipped << unavailable;
            continue;
        }
        StrictFtpServer &server = strict.emplace_back(kind);
        ASSERT_TRUE(server.start(certificate, key)) << server.errorString().toStdString();
        sites.append({server.name().toStdString() + " in active mode", QStringLiteral("127.0.0.1:%1").arg(server.port()),
                      server.user(), 1,
                      {QStringLiteral("requires protected data connections"), QStringLiteral("Use passive mode"),
                       QStringLiteral("127.0.0.1 (port %1)").arg(server.port())}});
    }
    // TLS has to be offered before the server starts. After the protected log-on the script opens
    // a passive data connection, accepts the type and the store, and then sends plain text where
    // the client expects a TLS handshake. That makes the data connection fail while the control
    // connection stays intact.
    ScriptedServer scripted;
    scripted.offerTls(certificate, key);
    ASSERT_TRUE(scripted.start(ScriptedServer::ftpProtectedLogOn()
                               + QStringList{QStringLiteral("recv"), QStringLiteral("epsv"), QStringLiteral("recv"),
                                             QStringLiteral("send 200 type set"), QStringLiteral("recv"),
                                             QStringLiteral("send 150 go ahead"), QStringLiteral("data this is no TLS"),
                                             QStringLiteral("recv"), QStringLiteral("recv")}))
        << scripted.errorString().toStdString();
    sites.append({"a handshake that fails on the data connection", QStringLiteral("127.0.0.1:%1").arg(scripted.port()),
                  QStringLiteral("web"), 0,
                  {QStringLiteral("the protected (TLS) data connection for it could not be made"),
                   QStringLiteral("127.0.0.1 (port %1)").arg(scripted.port())}});
    // Declared outside the condition, so the server is still running when the loop below connects
    // to it.
    ProftpdServer old;
    if (ProftpdServer::unavailableReason().isEmpty()) {
        old.setDirectives({QStringLiteral("TLSProtocol TLSv1.1")});
        ASSERT_TRUE(old.start(certificate, key)) << old.errorString().toStdString();
        sites.append({"proftpd with TLS 1.1 alone", QStringLiteral("127.0.0.1:%1").arg(old.port()), old.user(), 0,
                      {QStringLiteral("asks for a version of TLS older than TLS 1.2"),
                       QStringLiteral("127.0.0.1 (port %1)").arg(old.port())}});
    } else {
        skipped << ProftpdServer::unavailableReason();
    }
    for (const Site &k : sites) {
        SCOPED_TRACE(k.why);
        QDir(data + QStringLiteral("Preview")).removeRecursively();
        // Host, user and connection mode differ by server; the password is left as the fixture
        // sets it.
        const qint32 site = addSite([&](clsSettings &s) {
            s.m_sHost = k.host;
            s.m_sLogin = k.user;
            s.m_lPassiveConnection = k.passiveConnection;
        });
        setPublication(7, site, QString());
        addPage(QStringLiteral("7_news.htm"));
        const size_t before = seen.size();
        expect(k.words.first(), int(MessageBox::OK));
        const Outcome o = upload(7, 0, [&] { return seen.size() > before; });
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().title, QStringLiteral("Upload Error"));
        for (const QString &words : k.words)
            EXPECT_TRUE(seen.back().text.contains(words)) << seen.back().text.toStdString();
        EXPECT_EQ(seen.back().text.count(k.host.section(QLatin1Char(':'), 1)), 1) << "the server named once";
        // Raw messages of OpenSSL begin with "error:", so this keeps the library's own wording out
        // of a box that is meant to explain the failure.
        EXPECT_FALSE(seen.back().text.contains(QStringLiteral("error:"))) << seen.back().text.toStdString();
        EXPECT_FALSE(o.closedByItself);
        EXPECT_EQ(o.button, QStringLiteral("Close"));
        EXPECT_EQ(o.state, QStringLiteral("Disconnected."));
    }
    // Skipping comes last, after every server that could be started has been tested. The scripted
    // case needs no installed program, so the loop always has at least one site.
    if (!skipped.isEmpty())
        GTEST_SKIP() << skipped.join(QStringLiteral("; ")).toStdString();
}

TEST_F(Upload, CancelEndsAnUploadThatWaitsOnAServerWithoutHoldingTheProgram)
{
    // A server that takes the connection and never greets: the log-on would wait its whole time-out.
    ScriptedServer silent;
    ASSERT_TRUE(silent.start({QStringLiteral("sleep 30000")})) << silent.errorString().toStdString();
    const qint32 site = addSite([&](clsSettings &s) { s.m_sHost = QStringLiteral("127.0.0.1:%1").arg(silent.port()); });
    setPublication(7, site, QString());
    addPage(QStringLiteral("7_a.htm"));
    // The window is made by hand and not through upload, because the test has to act while the job
    // is still running.
    frmUploadProgress w;
    w.Publication = 7;
    w.show();
    auto *cancel = w.findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    // Cancel must meet a log-on that is under way. Clicking before this state would only test a
    // job that has not begun to connect.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.findChild<QLabel *>(QStringLiteral("labState"))->text() == QStringLiteral("Connecting..."); }, 5000));
    QElapsedTimer t;
    // Started before the click, so time spent inside the click itself counts too; a cancel that
    // blocked the program until the server answered would show up here.
    t.start();
    cancel->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 10000));
    // The wait above allows 10 seconds, which only keeps a hanging window from stopping the test.
    // The real limit is these 2 seconds, far less than the pause the server has been told to make.
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_TRUE(seen.empty()) << "a cancelled upload is not an error";
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(Upload, ProgressAndStateFollowTheClient)
{
    // One file of three: the document bar is per file, the state shows the client's last state.
    const qint32 site = addSite();
    setPublication(7, site, QString());
    // Three pages of equal size under one publication make one calendar job with three files, so
    // both counts in the outcome must reach 3.
    for (const char *name : {"7_a.htm", "7_b.htm", "7_c.htm"})
        addPage(QLatin1String(name), QByteArray(20000, 'x'));
    const Outcome o = upload(7, 0);
    EXPECT_TRUE(o.closedByItself);
    EXPECT_EQ(o.uploaded, 3);
    EXPECT_EQ(o.fileCount, 3);
    // A job that ends well leaves "Disconnecting..." as the last state noted, while the failures
    // checked above end at "Disconnected.".
    EXPECT_EQ(o.state, QStringLiteral("Disconnecting..."));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("a.htm"), QStringLiteral("b.htm"), QStringLiteral("c.htm")}));
}

// Both functions are static and work on names alone, so this needs neither the fixture nor a
// server.
TEST(UploadNames, ARemoteNameIsThePageNameAndOnlyAPlainNameMayGoOut)
{
    // `plain` is the verdict on the remote name, not on the local path it was made from.
    struct Case {
        const char *local;
        const char *remote;
        bool plain;
    };
    // The remote name is what follows the first underscore of the file name:
    // "/d/Preview/7_cal_200412.htm" gives "cal_200412.htm", with its second underscore kept. A
    // name without an underscore gives an empty string, which is refused like the others that are
    // not plain: "..", a name with a backslash, and "a..htm", where two dots inside the name are
    // enough.
    for (const Case &k : {Case{"/d/Preview/12_news.htm", "news.htm", true}, Case{"/d/Preview/-3_archive.htm", "archive.htm", true},
                          Case{"/d/Preview/7_cal_200412.htm", "cal_200412.htm", true},
                          Case{"/d/Preview/news.htm", "", false}, Case{"/d/Preview/12_..", "..", false},
                          Case{"/d/Preview/12_a\\b.htm", "a\\b.htm", false}, Case{"/d/Preview/12_a..htm", "a..htm", false}}) {
        SCOPED_TRACE(k.local);
        EXPECT_EQ(frmUploadProgress::RemoteName(QLatin1String(k.local)), QLatin1String(k.remote));
        EXPECT_EQ(frmUploadProgress::IsRemoteName(QLatin1String(k.remote)), k.plain);
    }
}

}

namespace {

TEST_F(Upload, TheStoredConnectionModeZeroIsPassiveAndASchemeBeforeTheHostIsDropped)
{
    // The server takes the log-on and refuses both ways of opening a data connection, so the
    // transcript shows which way the upload asked for.
    struct Case {
        qint32 passiveConnection;
        const char *first;  // the extended command
        const char *second; // the classic one after it
    };
    // In either mode the extended command is tried first and the classic one after its refusal:
    // EPSV then PASV for 0, EPRT then PORT for 1.
    for (const Case &k : {Case{0, "EPSV", "PASV"}, Case{1, "EPRT", "PORT"}}) {
        SCOPED_TRACE(k.passiveConnection);
        // A new server for each mode, so the commands received belong to this mode alone and a
        // PASV from the first round cannot satisfy the second.
        ScriptedServer scripted;
        ASSERT_TRUE(scripted.start({QStringLiteral("send 220 ready"), QStringLiteral("recv"), QStringLiteral("send 500 no"),
                                    QStringLiteral("recv"), QStringLiteral("send 500 no"), QStringLiteral("recv"),
                                    QStringLiteral("send 331 go on"), QStringLiteral("recv"), QStringLiteral("send 230 in"),
                                    QStringLiteral("recv"), QStringLiteral("send 257 \"/\" here"), QStringLiteral("recv"),
                                    QStringLiteral("send 500 not that way"), QStringLiteral("recv"),
                                    QStringLiteral("send 550 nor that way"), QStringLiteral("recv"), QStringLiteral("sleep 2000")}))
            << scripted.errorString().toStdString();
        const qint32 site = addSite([&](clsSettings &s) {
            // The address has a scheme in front and a port behind. That "USER web" arrives at the
            // scripted server shows that the scheme was dropped and the port was still found.
            s.m_sHost = QStringLiteral("ftp://127.0.0.1:%1").arg(scripted.port());
            s.m_lPassiveConnection = k.passiveConnection;
        });
        setPublication(7, site, QString());
        addPage(QStringLiteral("7_a.htm"));
        const size_t before = seen.size();
        // The two refusals are worded differently, so the box shows that it was the second one,
        // after both ways had been tried, that ended the job.
        expect(QStringLiteral("550 nor that way"), int(MessageBox::OK));
        upload(7, 0, [&] { return seen.size() > before; });
        const QStringList received = scripted.received();
        EXPECT_TRUE(received.contains(QStringLiteral("USER web"))) << received.join('\n').toStdString();
        // The pattern is tied to the start of the line only, because EPRT and PORT are followed by
        // an address and port that change from run to run.
        EXPECT_FALSE(received.filter(QRegularExpression(QLatin1Char('^') + QLatin1String(k.first))).isEmpty())
            << received.join('\n').toStdString();
        EXPECT_FALSE(received.filter(QRegularExpression(QLatin1Char('^') + QLatin1String(k.second))).isEmpty());
        EXPECT_TRUE(received.filter(QStringLiteral("ACCT")).isEmpty()); // an empty account is not sent
    }
}

}

namespace {

TEST_F(Upload, AServerThatEndsTheConnectionBetweenTwoPagesIsLoggedOnToAgainAndGetsEachPageWholeOnce)
{
    // A server ends a connection left idle with "421" and closes it; on its way the end can meet
    // the next page's first command. The upload logs on again (inside TLS where the first log-on
    // was) and goes on, every page reaching the server whole and once. Stock servers at a short
    // idle time-out, with the upload held between two pages until the server has ended the
    // session (in the clear, held as the second page's first command goes, which then meets the
    // end); a scripted server for the ends a stock one makes only by chance. Where the log-on
    // cannot be made again, the box names the pages not uploaded and the server, once.
    const QString certificate = fixture("selfsigned.crt");
    const QString key = fixture("selfsigned.key");
    // Says where the upload is paused until the server has ended the session: not at all, as the
    // second store begins, or as that store starts to negotiate its data connection. The scripted
    // servers use None, since their scripts place the end themselves.
    enum class Hold { None, AtTheSecondPage, AtItsFirstCommand };
    // What differs between the servers is kept in functions, so that a single loop can check a
    // stock server by its log and its folder, and a scripted one by its record of the
    // conversation.
    struct Site {
        std::string why;
        int port;
        QString user;
        Hold hold;
        std::function<bool()> ended;          // the server has ended the first session
        std::function<QByteArray(const QString &)> stored; // a page as the server holds it
        std::function<int(const QString &)> stores;        // how often it took that page
        std::function<QStringList()> commands;
        bool tls;
        QString box; // the box expected where the log-on cannot be made again
    };
    QList<Site> sites;
    QStringList skipped;
    // Returns a function that reads a page below `root`. The path is captured by value, because
    // the function outlives this call inside a Site.
    const auto onDisk = [](const QString &root) {
        return [root](const QString &name) { return TestEnvironment::readFile(root + name); };
    };
    // count compares whole entries, so "STOR a.htm" is counted only for that page. A page sent a
    // second time after the new log-on would make it 2.
    const auto storesIn = [](const std::function<QStringList()> &commands) {
        return [commands](const QString &name) { return int(commands().count(QStringLiteral("STOR ") + name)); };
    };
    ProftpdServer plain;
    ProftpdServer protectedOne;
    if (ProftpdServer::unavailableReason().isEmpty()) {
        // One server runs with its TLS engine off and one with it on, both ending a session after
        // 2 seconds without a command. They are held at different points, so the end is met once
        // before the second page and once by its first command.
        for (ProftpdServer *p : {&plain, &protectedOne}) {
            const bool tls = p == &protectedOne;
            p->setDirectives(tls ? QStringList{"TimeoutIdle 2"} : QStringList{"TimeoutIdle 2", "TLSEngine off"});
            ASSERT_TRUE(p->start(certificate, key)) << p->errorString().toStdString();
            const auto commands = [p] { return p->commands(); };
            sites.append({tls ? "proftpd inside TLS, its end seen before the second page" : "proftpd in the clear, its end "
                                                                                             "meeting the second page's "
                                                                                             "first command",
                          p->port(), p->user(), tls ? Hold::AtTheSecondPage : Hold::AtItsFirstCommand,
                          [p] { return p->waitForLog(QStringLiteral("FTP session closed."), 2); }, onDisk(p->root()),
                          storesIn(commands), commands, tls, QString()});
        }
    } else {
        skipped << ProftpdServer::unavailableReason();
    }
    StrictFtpServer vsftpd(StrictFtpServer::Vsftpd);
    if (StrictFtpServer::unavailableReason(StrictFtpServer::Vsftpd).isEmpty()) {
        // Asked for the password, so that each log-on shows as one.
        vsftpd.setSettings({QStringLiteral("idle_session_timeout=2"), QStringLiteral("no_anon_password=NO")});
        ASSERT_TRUE(vsftpd.start(certificate, key)) << vsftpd.errorString().toStdString();
        const auto commands = [&] { return vsftpd.commands(); };
        sites.append({"vsftpd inside TLS, its end seen before the second page", vsftpd.port(), vsftpd.user(),
                      Hold::AtTheSecondPage, [&] { return vsftpd.waitForLog(QStringLiteral("Control connection terminated")); },
                      onDisk(vsftpd.root()), storesIn(commands), commands, true, QString()});
    } else {
        skipped << StrictFtpServer::unavailableReason(StrictFtpServer::Vsftpd);
    }
    const QString goodbye = QStringLiteral("send 421 Idle timeout (2 seconds): closing control connection");
    std::list<ScriptedServer> scripted;
    // `end` holds the steps after the first page was stored. An empty `logOnAgain` stands for an
    // ordinary second log-on, put together in the loop below, and an empty `box` means that the
    // job is expected to end well.
    const struct {
        const char *why;
        bool tls;
        QStringList end;       // after the first page
        QStringList logOnAgain; // the next connection
        QString box;
    } scripts[] = {
        {"a scripted server that says 421 right after the first page, inside TLS", true, {goodbye}, {}, {}},
        {"a scripted server that closes as the second page's first command comes, in the clear", false,
         {QStringLiteral("recv")}, {}, {}},
        {"a scripted server that answers the second page's first command 421, inside TLS", true,
         {QStringLiteral("recv"), goodbye}, {}, {}},
        {"a scripted server whose log-on made again refuses AUTH: the second page is named, not sent", true, {goodbye},
         ScriptedServer::ftpTlsRefusedOnTheNextConnection(), QStringLiteral("This page was not uploaded: b.htm.")},
    };
    for (const auto &k : scripts) {
        // The functions stored in the Site keep a pointer to this server, so its address must not
        // change when the next one is added. A list guarantees that; a vector would not.
        ScriptedServer &server = scripted.emplace_back();
        server.offerTls(certificate, key);
        const QStringList logOn = k.tls ? ScriptedServer::ftpProtectedLogOn() : ScriptedServer::ftpClearLogOn();
        // The "connection" step makes the script go on with the client's next connection. On it
        // the server takes a log-on and a single store, the second page, and then answers the two
        // closing commands with 200 and 221. A client that sent the first page again would not fit
        // this script.
        const QStringList again = !k.logOnAgain.isEmpty()
                                      ? k.logOnAgain
                                      : QStringList{QStringLiteral("connection")} + logOn + ScriptedServer::ftpStore(k.tls)
                                            + QStringList{QStringLiteral("recv"), QStringLiteral("send 200 ok"),
                                                          QStringLiteral("recv"), QStringLiteral("send 221 bye")};
        // The order is the conversation's own: first log-on, first page, the way the connection
        // ends, and then what the next connection meets.
        ASSERT_TRUE(server.start(logOn + ScriptedServer::ftpStore(k.tls) + k.end + again)) << server.errorString().toStdString();
        ScriptedServer *s = &server;
        // Within this loop `data` is the lambda and hides the fixture's folder path of that name.
        // The page name is escaped because its dot would otherwise match any character.
        const auto data = [s](const QString &name) {
            // "-- data 24 bytes: <html>page</html>7_a.htm", one note for each page the server read.
            return s->received().filter(QRegularExpression(QStringLiteral("^-- data \\d+ bytes: .*7_") + QRegularExpression::escape(name) + QLatin1Char('$')));
        };
        sites.append({k.why, server.port(), QStringLiteral("web"), Hold::None, [] { return true; },
                      [data](const QString &name) {
                          // Everything after the first ": " is the content: "-- data 24 bytes:
                          // <html>page</html>7_a.htm" gives "<html>page</html>7_a.htm". No note
                          // means that the page did not arrive, and the result is empty.
                          const QStringList notes = data(name);
                          return notes.isEmpty() ? QByteArray() : notes.first().section(QStringLiteral(": "), 1).toUtf8();
                      },
                      [data](const QString &name) { return int(data(name).size()); }, [s] { return s->received(); }, k.tls,
                      k.box});
    }

    for (const Site &k : sites) {
        SCOPED_TRACE(k.why);
        QDir(data + QStringLiteral("Preview")).removeRecursively();
        const qint32 site = addSite([&](clsSettings &s) {
            s.m_sHost = QStringLiteral("127.0.0.1:%1").arg(k.port);
            s.m_sLogin = k.user;
        });
        setPublication(7, site, QString());
        addPage(QStringLiteral("7_a.htm"));
        addPage(QStringLiteral("7_b.htm"));
        const size_t before = seen.size();
        // An answer is queued only where a box is expected; in the other cases a box is itself the
        // failure.
        if (!k.box.isEmpty())
            expect(k.box, int(MessageBox::OK));
        frmUploadProgress w;
        w.Publication = 7;
        w.show();
        // The window owns its client, which is how the test gets at it. Both handlers are
        // connected before the wait below turns the event loop, so the log-on and the first store
        // are not missed.
        auto *client = w.findChild<FtpClient *>();
        ASSERT_NE(client, nullptr);
        QStringList lines;
        QObject::connect(client, &FtpClient::protocolLine, [&](const QString &l) { lines << l; });
        // The second store's start (the first after a store), and its first command after it.
        int storesBegun = 0;
        bool held = false;
        // A lambda connected without a receiver runs directly inside the signal. Waiting in
        // k.ended() therefore stops the client at exactly this change of state, and it goes on
        // only when the server has closed the session.
        QObject::connect(client, &FtpClient::stateChanged, [&](int state, int old) {
            if (state == FtpClient::Storing && old == FtpClient::Connected)
                ++storesBegun;
            // A store begins when the state goes from Connected to Storing; the change to
            // Negotiating comes after it. For AtItsFirstCommand the second branch picks that later
            // moment, with storesBegun already at 2.
            const bool now = k.hold == Hold::AtTheSecondPage ? state == FtpClient::Storing && old == FtpClient::Connected
                                                             : state == FtpClient::Negotiating;
            // `held` limits the pause to one. The second page passes through the same states again
            // after the new log-on, and a further wait there would be for an end that has already
            // been seen.
            if (k.hold != Hold::None && !held && storesBegun == 2 && now) {
                held = true;
                EXPECT_TRUE(k.ended()) << "the server never ended the first session";
            }
        });
        // Either outcome ends the wait: the window closes after a job done, or a box has been
        // shown. The time has to cover the servers' idle time-outs as well as two log-ons.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible() || seen.size() > before; }, 40000))
            << lines.join('\n').toStdString();
        const QString conversation = lines.join('\n');
        if (k.box.isEmpty()) {
            // The text behind the check is evaluated only when the check fails. That is what
            // allows seen.back() here, since a failure means that there is a box to read, while
            // after a success the list may be empty.
            EXPECT_EQ(seen.size(), before) << seen.back().text.toStdString() << "\n" << conversation.toStdString();
            EXPECT_FALSE(w.isVisible()) << "the upload went on to its end";
            for (const QString &name : {QStringLiteral("a.htm"), QStringLiteral("b.htm")}) {
                // The bytes are compared as a whole, so a page cut short by the end of the session
                // would be noticed; the number of stores then shows that it was not sent twice.
                EXPECT_EQ(k.stored(name), QByteArray("<html>page</html>7_") + name.toUtf8()) << name.toStdString();
                EXPECT_EQ(k.stores(name), 1) << name.toStdString() << "\n" << k.commands().join('\n').toStdString();
            }
            // Without this a case could pass without the pause ever having happened, and would
            // then say nothing about a connection lost between two pages.
            if (k.hold != Hold::None) {
                EXPECT_TRUE(held);
            }
            // Logged on twice, and inside TLS each time where the first was.
            const QStringList all = k.commands();
            // One PASS belongs to the first log-on and one to the log-on made again. A single one
            // would mean that the session had not ended; a third, that the client logged on more
            // often than needed.
            EXPECT_EQ(all.filter(QRegularExpression(QStringLiteral("^PASS "))).size(), 2) << all.join('\n').toStdString();
            if (k.tls) {
                // 234 is the reply that accepts AUTH, so two of them in the client's own record
                // show that the second connection was protected like the first.
                EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^234 "))).size(), 2) << conversation.toStdString();
            }
        } else {
            ASSERT_EQ(seen.size(), before + 1) << conversation.toStdString();
            const QString text = seen.back().text;
            EXPECT_EQ(seen.back().title, QStringLiteral("Upload Error"));
            EXPECT_TRUE(text.contains(QStringLiteral("the protected log-on could not be made"))) << text.toStdString();
            // The full form must occur once, and the bare port number in the next check once as
            // well, so the server is not named a second time in the other form.
            EXPECT_EQ(text.count(QStringLiteral("127.0.0.1 (port %1)").arg(k.port)), 1) << text.toStdString();
            EXPECT_EQ(text.count(QString::number(k.port)), 1) << text.toStdString();
            EXPECT_EQ(k.stores(QStringLiteral("a.htm")), 1);
            EXPECT_EQ(k.stores(QStringLiteral("b.htm")), 0);
            // The user name was sent on the first connection only. The second one stopped at the
            // refused AUTH, before any name or password.
            EXPECT_TRUE(k.commands().filter(QStringLiteral("USER")).size() == 1) << k.commands().join('\n').toStdString();
        }
        w.close();
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << "not against every stock server: " << skipped.join(QStringLiteral("; ")).toStdString();
}


// What the end of a job tells comes from the pages against the server: a goodbye that the server
// meets with its own end (421, or a close without a word) after it confirmed every page whole
// ends the job as done, the window closing by itself; a job that ends short names the pages the
// server did not confirm, and a refusal in the server's own words ("421 Too many connections"
// at a log-on made again), never a time-out that did not happen.
TEST_F(Upload, TheEndOfAJobIsToldFromThePagesTheServerConfirmedAndInItsWords)
{
    const QString certificate = fixture("selfsigned.crt");
    const QString key = fixture("selfsigned.key");
    const QString closing = QStringLiteral("send 421 Service not available, closing control connection");
    // The steps in `afterFirst` decide the outcome. A "recv" before the 421 or the close lets the
    // client send its goodbye first. The 421 without it ends the session ahead of the second page,
    // and the next connection is greeted with another 421 where 220 is due. In the last case
    // "epsv" opens a data connection for the second page, and the command after it is refused with
    // 552.
    const struct {
        const char *why;
        bool tls;
        QStringList pages;       // in Preview, of the calendar job
        QStringList afterFirst;  // the server's steps after it confirmed the first page
        QString box;             // empty: the job ends as done, without a box
    } cases[] = {
        {"the goodbye's NOOP answered 421, in the clear", false, {QStringLiteral("a.htm")},
         {QStringLiteral("recv"), closing}, QString()},
        {"the goodbye's NOOP answered 421, inside TLS", true, {QStringLiteral("a.htm")},
         {QStringLiteral("recv"), closing}, QString()},
        {"the goodbye's NOOP met by a close without a word", false, {QStringLiteral("a.htm")},
         {QStringLiteral("recv"), QStringLiteral("close")}, QString()},
        {"the log-on made again for the second page answered 421: the server's words, that page named", false,
         {QStringLiteral("a.htm"), QStringLiteral("b.htm")},
         {closing, QStringLiteral("connection"), QStringLiteral("send 421 Too many connections (8) from this IP")},
         QStringLiteral("421 Too many connections (8) from this IP\r\n\r\nThis page was not uploaded: b.htm.")},
        {"the second page refused: it alone is named", false, {QStringLiteral("a.htm"), QStringLiteral("b.htm")},
         {QStringLiteral("recv"), QStringLiteral("epsv"), QStringLiteral("recv"), QStringLiteral("send 552 no room")},
         QStringLiteral("552 no room\r\n\r\nThis page was not uploaded: b.htm.")},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.why);
        ScriptedServer server;
        server.offerTls(certificate, key);
        const QStringList logOn = k.tls ? ScriptedServer::ftpProtectedLogOn() : ScriptedServer::ftpClearLogOn();
        // Log-on and first store are the same in every case, so whatever differs at the end comes
        // from the steps added last.
        ASSERT_TRUE(server.start(logOn + ScriptedServer::ftpStore(k.tls) + k.afterFirst)) << server.errorString().toStdString();
        QDir(data + QStringLiteral("Preview")).removeRecursively();
        const qint32 site = addSite([&](clsSettings &s) { s.m_sHost = QStringLiteral("127.0.0.1:%1").arg(server.port()); });
        setPublication(7, site, QString());
        for (const QString &page : k.pages)
            addPage(QStringLiteral("7_") + page);
        const size_t before = seen.size();
        if (!k.box.isEmpty())
            expect(k.box, int(MessageBox::OK));
        // The condition matters only where a box leaves the window open; in the three cases
        // without one, the wait ends with the window closing by itself.
        const Outcome o = upload(7, 0, [&] { return seen.size() > before; });
        const QStringList received = server.received();
        // The list must hold exactly this one note: the first page arrived once and nothing else
        // did. Its 24 bytes are the 17 of "<html>page</html>" and the 7 of "7_a.htm".
        EXPECT_EQ(received.filter(QStringLiteral("-- data ")),
                  QStringList{QStringLiteral("-- data 24 bytes: <html>page</html>7_a.htm")})
            << received.join('\n').toStdString();
        if (k.box.isEmpty()) {
            EXPECT_EQ(seen.size(), before) << seen.back().text.toStdString();
            EXPECT_TRUE(o.closedByItself) << "the job ended as done";
            // The single page was confirmed before the connection ended, so it counts as uploaded
            // even though the goodbye went unanswered or was refused.
            EXPECT_EQ(o.uploaded, 1);
            continue;
        }
        ASSERT_EQ(seen.size(), before + 1);
        const QString text = seen.back().text;
        EXPECT_EQ(seen.back().title, QStringLiteral("Upload Error"));
        // Only the beginning is compared: the server's words, a blank line and the page. More text
        // may follow, as the line naming the server does in other boxes.
        EXPECT_TRUE(text.startsWith(k.box)) << text.toStdString();
        // The first page was confirmed, so naming it would send the user after a page that is
        // already on the web site.
        EXPECT_FALSE(text.contains(QStringLiteral("a.htm"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("timed out"))) << text.toStdString();
        EXPECT_FALSE(o.closedByItself);
        EXPECT_EQ(o.button, QStringLiteral("Close"));
    }
}

}
