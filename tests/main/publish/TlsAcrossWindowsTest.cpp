#include "PublishFixture.h"

#include "main/pictures/frmUploadPicture.h"
#include "main/publish/frmFTPSettings.h"
#include "main/publish/frmUploadProgress.h"
#include "platform/net/FtpClient.h"
#include "platform/net/FtpTlsServers.h"

#include <QApplication>
#include <QDirIterator>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include <memory>

namespace {

const QString Home = QStringLiteral("http://www.example.org/");

// The windows of the program that log on to a web site, each with a client of its own.
enum class Window {
    PublishNow,      // Publish Now with "Upload archive" and "Upload issue": two upload windows
    PublishIssue,    // Publish Now with "Upload issue" alone
    Browser,         // the folder browser of the web site's settings, opened and closed
    PictureUpload,   // a picture put on the web site
};

// The issue open on the main window's publish panel, its publication's pages and archive page
// going to a web site whose server is reached through `relay`: what someone on the way can be,
// who lets the first connection through and from the second on refuses AUTH in the clear.
class TlsAcrossWindows : public PublishTest
{
protected:
    void SetUp() override
    {
        PublishTest::SetUp();
        cacheIssueTemplate();
        openIssue();
        MessageBox::setAnswerer([this](const MessageBox::Request &r) -> QVariant {
            if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmUploadProgress")) {
                // As the user does: the window runs until it closes itself or has told a failure.
                auto *window = qobject_cast<QWidget *>(r.extra.value<QObject *>());
                const qsizetype before = boxes.size();
                EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible() || boxes.size() > before; }, 40000));
                return {};
            }
            // The uploads' boxes, and the folder browser's, titled as its window is.
            if (r.title == QLatin1String("Upload Error") || r.title == QLatin1String("Web Site Settings (FTP)")) {
                boxes << r.text;
                return int(MessageBox::OK);
            }
            return answer(r);
        });
        QDir().mkpath(dataFolder() + QStringLiteral("/Temp"));
        picture = dataFolder() + QStringLiteral("/Temp/~pic.jpg");
        writeBytes(picture, QByteArray("\xff\xd8\xff\xe0 picture ", 12).repeated(50));
    }

    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The web site at the relay, in the mode given, for the publication, its archive page and
    // the picture upload; the archive page is made with the issue's template.
    void siteAt(int port, const QString &user, const QString &password, bool active)
    {
        const qint32 id = qint32(db().add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), QStringLiteral("Club site")}}));
        clsSettings site;
        site.setWorkingFolder(w->m_sWorkingFolder);
        site.setFTPID(id);
        site.m_sHost = QStringLiteral("127.0.0.1");
        site.m_lPort = port;
        site.m_sLogin = user;
        site.m_sPassword = password;
        site.m_sHomePage = Home;
        site.m_sFolders = Home;
        site.m_lPassiveConnection = active ? 1 : 0;
        site.SaveFTP();
        siteId = id;
        for (const qint32 p : {publication, -publication}) {
            clsSettings s;
            s.setWorkingFolder(w->m_sWorkingFolder);
            s.setPublicationID(p);
            s.m_lDefaultFTP = id;
            s.m_sDefaultFTPFolder = Home;
            if (p < 0)
                s.m_lDefaultTemplate = templateOf(issue);
            s.SavePublication();
        }
        db().exec(QStringLiteral("UPDATE Issue SET LocationOnline = ? WHERE IssueID = ?"),
                  {QStringLiteral("%1 %2").arg(id).arg(Home), issue});
    }

    void use(Window window, int port, const QString &user, const QString &password)
    {
        switch (window) {
        case Window::PublishNow:
        case Window::PublishIssue: {
            tick("chkUploadArchive", window == Window::PublishNow);
            tick("chkUploadIssue", true);
            tick("chkEmailIssue", false);
            auto *button = child<QPushButton>(w, "cmdPublish");
            button->setEnabled(true);
            button->click();
            break;
        }
        case Window::Browser: {
            frmFTPSettings browser;
            browser.m_sWorkingFolder = w->m_sWorkingFolder;
            browser.m_sHomePage = Home;
            browser.m_sHost = QStringLiteral("127.0.0.1:%1").arg(port);
            browser.m_sLogin = user;
            browser.m_sPassword = password;
            const qsizetype before = boxes.size();
            browser.Form_Load();
            browser.show();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return boxes.size() > before
                           || (browser.ftp()->state() == FtpClient::Connected && !browser.ftp()->isBusy()
                               && browser.tree()->topLevelItemCount() == 1 && !QApplication::overrideCursor());
                },
                20000));
            browser.reject();
            break;
        }
        case Window::PictureUpload: {
            frmUploadPicture upload;
            upload.PublicationID = publication;
            upload.TempName = picture;
            upload.SuggestedName = QStringLiteral("logo");
            upload.show();
            upload.setDefaultFTPID(siteId);
            const qsizetype before = boxes.size();
            upload.cmdOK_Click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !upload.isVisible() || boxes.size() > before; }, 20000));
            break;
        }
        }
    }

    static QStringList filesIn(const QString &root)
    {
        QStringList files;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(root.size());
        files.sort();
        return files;
    }

    QStringList boxes; // the texts of the boxes that tell a failure, in order
    QString picture;
    qint32 siteId = 0;
};

}

TEST_F(TlsAcrossWindows, AServerThatHasTakenTlsNeverGetsALogOnInTheClearFromAnyWindowOfTheProgram)
{
    // Once a server has taken TLS, every log-on to it made again while the program runs requires
    // TLS, whichever window makes it: each window has a client of its own. Someone on the way
    // lets the first connection through and refuses AUTH from the second on. The first window
    // does its work inside TLS; every log-on after it fails with a box that names the server and
    // port once, and no user name, password or byte of a page or picture goes in the clear. In
    // active mode the first window logs on a second time itself (for clear data inside TLS), and
    // meets the refusal there.
    enum class Server { Pyftpdlib, Proftpd, Vsftpd, PureFtpd };
    const struct {
        const char *why;
        Server server;
        bool active;
        QList<Window> windows;
        int filesOfTheFirst; // what the first window put on the server, inside TLS
        int boxes;
    } roads[] = {
        {"the archive and the issue of one Publish Now", Server::Pyftpdlib, false, {Window::PublishNow}, 1, 1},
        {"a second Publish Now", Server::Pyftpdlib, false, {Window::PublishIssue, Window::PublishIssue}, 1, 1},
        {"the folder browser opened twice", Server::Pyftpdlib, false, {Window::Browser, Window::Browser}, 0, 1},
        {"an upload, then the folder browser", Server::Pyftpdlib, false, {Window::PublishIssue, Window::Browser}, 1, 1},
        {"the folder browser, then a picture upload", Server::Pyftpdlib, false,
         {Window::Browser, Window::PictureUpload}, 0, 1},
        {"a picture upload, then Publish Now", Server::Pyftpdlib, false, {Window::PictureUpload, Window::PublishIssue}, 1, 1},
        {"one Publish Now in active mode: the first window's own second log-on, then the second window's",
         Server::Pyftpdlib, true, {Window::PublishNow}, 0, 2},
        {"one Publish Now to a stock proftpd", Server::Proftpd, false, {Window::PublishNow}, 1, 1},
        {"one Publish Now to a stock vsftpd that wants its files protected", Server::Vsftpd, false,
         {Window::PublishNow}, 1, 1},
        {"one Publish Now to a stock pure-ftpd that wants its files protected", Server::PureFtpd, false,
         {Window::PublishNow}, 1, 1},
    };
    const QString net = QStringLiteral(BVN_TEST_FIXTURES_DIR "/net/");
    const auto unavailable = [](Server server) {
        switch (server) {
        case Server::Proftpd:
            return ProftpdServer::unavailableReason();
        case Server::Vsftpd:
            return StrictFtpServer::unavailableReason(StrictFtpServer::Vsftpd);
        case Server::PureFtpd:
            return StrictFtpServer::unavailableReason(StrictFtpServer::PureFtpd);
        case Server::Pyftpdlib:
            break;
        }
        return QString();
    };
    QStringList notRun;
    for (const auto &k : roads) {
        SCOPED_TRACE(k.why);
        if (const QString why = unavailable(k.server); !why.isEmpty()) {
            notRun << why;
            continue;
        }
        FtpTlsServers::forget(); // each road a run of the program of its own
        const QString certificate = net + QStringLiteral("selfsigned.crt");
        const QString key = net + QStringLiteral("selfsigned.key");
        FtpServer python;
        ProftpdServer proftpd;
        StrictFtpServer vsftpd(StrictFtpServer::Vsftpd);
        StrictFtpServer pureFtpd(StrictFtpServer::PureFtpd);
        QString root;
        QString user;
        QString password;
        int port = 0;
        std::function<QStringList()> commands; // none where the server keeps no log of them
        const auto started = [&](auto &server, bool running) {
            root = server.root();
            user = server.user();
            password = server.password();
            port = server.port();
            return running;
        };
        switch (k.server) {
        case Server::Pyftpdlib:
            python.offerTls(certificate, key);
            ASSERT_TRUE(started(python, python.start())) << python.errorString().toStdString();
            commands = [&] { return python.commands(); };
            break;
        case Server::Proftpd:
            ASSERT_TRUE(started(proftpd, proftpd.start(certificate, key))) << proftpd.errorString().toStdString();
            commands = [&] { return proftpd.commands(); };
            break;
        case Server::Vsftpd:
            ASSERT_TRUE(started(vsftpd, vsftpd.start(certificate, key))) << vsftpd.errorString().toStdString();
            commands = [&] { return vsftpd.commands(); };
            break;
        case Server::PureFtpd:
            ASSERT_TRUE(started(pureFtpd, pureFtpd.start(certificate, key))) << pureFtpd.errorString().toStdString();
            break;
        }
        QDir().mkpath(root + QStringLiteral("news")); // for the browser to list
        TlsStrippingRelay relay;
        ASSERT_TRUE(relay.start(port)) << relay.errorString().toStdString();
        db().exec(QStringLiteral("DELETE FROM FTP"));
        siteAt(relay.port(), user, password, k.active);
        boxes.clear();
        for (const Window window : k.windows)
            use(window, relay.port(), user, password);

        EXPECT_EQ(boxes.size(), k.boxes) << boxes.join(QStringLiteral("\n--\n")).toStdString();
        for (const QString &text : std::as_const(boxes)) {
            EXPECT_TRUE(text.contains(QStringLiteral("the protected log-on could not be made"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("The user name and password were not sent"))) << text.toStdString();
            // The server once, by name and port.
            EXPECT_EQ(text.count(QStringLiteral("127.0.0.1 (port %1)").arg(relay.port())), 1) << text.toStdString();
            EXPECT_EQ(text.count(QString::number(relay.port())), 1) << text.toStdString();
        }
        // Nothing but the offers of TLS went in the clear.
        const QStringList clear = QString::fromLatin1(relay.receivedInTheClear()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_FALSE(clear.isEmpty()) << "the refusal was met";
        for (const QString &line : clear)
            EXPECT_TRUE(line.startsWith(QLatin1String("AUTH ")) || line == QLatin1String("QUIT")) << line.toStdString();
        EXPECT_EQ(filesIn(root).size(), k.filesOfTheFirst) << filesIn(root).join(' ').toStdString();
        if (commands) {
            const QStringList got = commands();
            // One log-on reached the server (vsftpd's log keeps no PASS of its anonymous user).
            const QString logOn = k.server == Server::Vsftpd ? QStringLiteral("^USER ") : QStringLiteral("^PASS ");
            EXPECT_EQ(got.filter(QRegularExpression(logOn)).size(), 1) << got.join('\n').toStdString();
            if (k.filesOfTheFirst > 0) {
                EXPECT_TRUE(got.contains(QStringLiteral("PROT P"))) << got.join('\n').toStdString();
            }
        }
    }
    if (!notRun.isEmpty())
        GTEST_SKIP() << "not behind every stock server: " << notRun.join(QStringLiteral("; ")).toStdString();
}
