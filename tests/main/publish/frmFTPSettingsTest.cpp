#include "SitesFixture.h"

#include "platform/Clock.h"
#include "platform/ClockTimer.h"
#include "platform/net/FtpClient.h"
#include "support/Servers.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

const QString Home = QStringLiteral("http://www.example.com");

// What curl says and expects until the log-on is done, on the first connection.
QStringList logOn()
{
    return {"send 220 DOS-style server ready.",
            "recv", "send 500 AUTH not understood.",
            "recv", "send 500 AUTH not understood.",
            "recv", "send 331 Password required.",
            "recv", "send 230 Logged on.",
            "recv", "send 257 \"/\" is current directory."};
}

class Editor : public SitesTest
{
protected:
    void SetUp() override
    {
        SitesTest::SetUp();
        e = std::make_unique<frmFTPSettings>();
        e->m_sWorkingFolder = data;
        e->m_sHomePage = Home + QLatin1Char('/');
    }

    void TearDown() override
    {
        if (e && e->isVisible())
            e->reject();
        e.reset();
        Clock::install(nullptr);
        SitesTest::TearDown();
    }

    // The editor pointed at the FTP fixture (the host text carries its port).
    void site(const FtpServer &ftp, const QString &homeDirectory = QString())
    {
        e->m_sHost = QStringLiteral("127.0.0.1:%1").arg(ftp.port());
        e->m_sLogin = ftp.user();
        e->m_sPassword = ftp.password();
        e->m_sHomeDirectory = homeDirectory;
    }

    // Loads and shows the editor as exec() does, without its modal loop.
    void open(bool browse = true)
    {
        e->Form_Load();
        if (!browse)
            e->Timer2()->stop();
        e->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(e.get()));
    }

    // Waits until the conversation rests: connected and idle, the pointer normal again.
    bool settled(int ms = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QTest::qWait(20);
            if (e->ftp() && e->ftp()->state() == FtpClient::Connected && !e->ftp()->isBusy()
                && !QApplication::overrideCursor() && !e->Timer2()->isActive())
                return true;
        }
        return false;
    }

    QTreeWidgetItem *root() const { return e->tree()->topLevelItem(0); }
    static QStringList children(const QTreeWidgetItem *node)
    {
        QStringList out;
        for (int i = 0; node && i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }
    static QTreeWidgetItem *childNamed(QTreeWidgetItem *node, const QString &name)
    {
        for (int i = 0; node && i < node->childCount(); ++i)
            if (node->child(i)->text(0) == name)
                return node->child(i);
        return nullptr;
    }
    void click(QTreeWidgetItem *node)
    {
        e->tree()->setCurrentItem(node);
        e->TreeView1_NodeClick();
    }
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < e->folderList()->count(); ++i)
            out << e->folderList()->item(i)->text();
        return out;
    }
    QString panel(int n) const
    {
        return child<QLabel>(e.get(), n == 1 ? "StatusBar1_Panel1" : "StatusBar1_Panel2")->text();
    }
    bool enabled(const char *name) const { return child<QPushButton>(e.get(), name)->isEnabled(); }

    // Fills the wizard that Settings opens and finishes it.
    void finishWizard(const QString &host, const QString &login, const QString &password,
                      const QString &folder = QString())
    {
        onNextModal([=](QDialog *d) {
            auto *wizard = qobject_cast<frmFTPWizard *>(d);
            ASSERT_NE(wizard, nullptr);
            child<QLineEdit>(wizard, "txtName")->setText(QStringLiteral("Club site"));
            child<QLineEdit>(wizard, "txtWebsite")->setText(Home + QLatin1Char('/'));
            child<QComboBox>(wizard, "cboHost")->setEditText(host);
            child<QLineEdit>(wizard, "txtLogin")->setText(login);
            child<QLineEdit>(wizard, "txtPassword")->setText(password);
            child<QLineEdit>(wizard, "txtHomePageFolder")->setText(folder);
            wizard->cmdFinish_Click();
        });
    }

    // A stock proftpd that ends a connection left idle for two seconds with "421", in the clear or
    // inside TLS, set further by the directives given, with a folder "www"; and the editor made
    // anew on it, shown and at rest after its first listing.
    void openOnIdleProftpd(ProftpdServer &server, bool tls, const QStringList &more = {})
    {
        QStringList directives{QStringLiteral("TimeoutIdle 2")};
        if (!tls)
            directives << QStringLiteral("TLSEngine off");
        server.setDirectives(directives + more);
        const QString fixtures = QStringLiteral(BVN_TEST_FIXTURES_DIR "/net/");
        ASSERT_TRUE(server.start(fixtures + QStringLiteral("selfsigned.crt"), fixtures + QStringLiteral("selfsigned.key")))
            << server.errorString().toStdString();
        ASSERT_TRUE(QDir().mkpath(server.root() + QStringLiteral("www")));
        e = std::make_unique<frmFTPSettings>();
        e->m_sWorkingFolder = data;
        e->m_sHomePage = Home + QLatin1Char('/');
        e->m_sHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
        e->m_sLogin = server.user();
        e->m_sPassword = server.password();
        open();
        ASSERT_TRUE(settled()) << panel(1).toStdString() << " / " << panel(2).toStdString();
    }
    // The steps on the editor opened on such a server in the clear, and on one inside TLS.
    void onIdleProftpds(const QStringList &more, const std::function<void(ProftpdServer &)> &steps)
    {
        for (const bool tls : {false, true}) {
            SCOPED_TRACE(tls ? "inside TLS" : "in the clear");
            ProftpdServer server;
            openOnIdleProftpd(server, tls, more);
            if (HasFatalFailure())
                return;
            steps(server);
            e->reject();
            e.reset();
        }
    }
    // Until the server has ended its sessions-th session, which the status line then says.
    void awaitIdleEnd(const ProftpdServer &server, int sessions)
    {
        ASSERT_TRUE(server.waitForLog(QStringLiteral("FTP session closed."), sessions));
        EXPECT_TRUE(waitFor([this] { return panel(1) == QStringLiteral("Not currently connected."); }, 5000))
            << panel(1).toStdString();
    }

    std::unique_ptr<frmFTPSettings> e;
};

// ---- The chosen folders -----------------------------------------------------------------------

TEST_F(Editor, KeepsTheChosenFoldersSortedWithoutRegardToCase)
{
    e->m_sFolders = Home + QStringLiteral("/news\t") + Home + QStringLiteral("\t") + Home + QStringLiteral("/Archive");
    open(false);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Web Site Settings (FTP)"));
    EXPECT_EQ(entries(), QStringList({Home, Home + "/Archive", Home + "/news"}));
    EXPECT_FALSE(enabled("cmdAddFolder"));
    EXPECT_FALSE(enabled("cmdRemoveFolder"));
    EXPECT_FALSE(enabled("cmdMakeDirectory"));
    e->folderList()->setCurrentRow(1);
    EXPECT_TRUE(enabled("cmdRemoveFolder"));
    e->cmdOK_Click();
    EXPECT_EQ(e->m_sFolders, Home + "\t" + Home + "/Archive\t" + Home + "/news");
    EXPECT_FALSE(e->isVisible());
}

TEST_F(Editor, RemovingAFolderAsksWhenPublicationsNameIt)
{
    const QString news = Home + QStringLiteral("/news");
    const struct {
        const char *why;
        std::function<void(SitesTest &)> publications;
        const char *question; // empty: no question
    } cases[] = {
        {"no publication names it", [](SitesTest &) {}, ""},
        {"one publication", [&](SitesTest &) { addPublication(QStringLiteral("A"), 1, news); }, "1 Publication uses the"},
        {"a publication and its archive page count twice",
         [&](SitesTest &) { addPublication(QStringLiteral("A"), 1, news, news); }, "2 Publications use the"},
        {"another letter case is another folder",
         [&](SitesTest &) { addPublication(QStringLiteral("A"), 1, Home + QStringLiteral("/News")); }, ""},
    };
    for (const auto &c : cases) {
        db().exec(QStringLiteral("DELETE FROM Publication"));
        c.publications(*this);
        e = std::make_unique<frmFTPSettings>();
        e->m_sWorkingFolder = data;
        e->m_sFolders = Home + QStringLiteral("\t") + news;
        open(false);
        e->folderList()->setCurrentRow(1);
        if (*c.question)
            expect(QString::fromLatin1(c.question), int(MessageBox::Yes));
        QTest::keyRelease(e->folderList(), Qt::Key_Delete);
        EXPECT_EQ(entries(), QStringList({Home})) << c.why;
        EXPECT_FALSE(enabled("cmdRemoveFolder")) << c.why;
        if (*c.question) {
            EXPECT_EQ(seen.back().title, QStringLiteral("Remove Web Site Folder?")) << c.why;
            EXPECT_EQ(seen.back().style, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2) << c.why;
        }
        e->reject();
    }
}

TEST_F(Editor, ARemovedDefaultFolderIsClearedOnlyOnOK)
{
    const QString news = Home + QStringLiteral("/news");
    const qint32 both = addPublication(QStringLiteral("Both"), 1, news, news);
    const qint32 other = addPublication(QStringLiteral("Other"), 1, Home);

    // No: nothing changes.
    e->m_sFolders = Home + QStringLiteral("\t") + news;
    open(false);
    e->folderList()->setCurrentRow(1);
    expect(QStringLiteral("2 Publications use"), int(MessageBox::No));
    e->cmdRemoveFolder_Click();
    EXPECT_EQ(entries(), QStringList({Home, news}));

    // Yes, then Cancel: the publications keep their default.
    expect(QStringLiteral("2 Publications use"), int(MessageBox::Yes));
    e->cmdRemoveFolder_Click();
    EXPECT_EQ(entries(), QStringList({Home}));
    EXPECT_EQ(publicationDefaults(both).second, news); // not yet, on the question's Yes
    e->cmdCancel_Click();
    EXPECT_EQ(publicationDefaults(both).second, news);
    EXPECT_EQ(publicationDefaults(-both).second, news);
    EXPECT_EQ(e->m_sFolders, Home + QStringLiteral("\t") + news);

    // Yes, then OK: cleared in the publication and its archive page; the site stays the default.
    e = std::make_unique<frmFTPSettings>();
    e->m_sWorkingFolder = data;
    e->m_sFolders = Home + QStringLiteral("\t") + news;
    open(false);
    e->folderList()->setCurrentRow(1);
    expect(QStringLiteral("2 Publications use"), int(MessageBox::Yes));
    e->cmdRemoveFolder_Click();
    e->cmdOK_Click();
    EXPECT_EQ(e->m_sFolders, Home);
    EXPECT_EQ(publicationDefaults(both), std::make_pair(qint32(1), QString()));
    EXPECT_EQ(publicationDefaults(-both).second, QString());
    EXPECT_EQ(publicationDefaults(other).second, Home);

    // After a removal nothing is selected: a second Delete takes nothing.
    e = std::make_unique<frmFTPSettings>();
    e->m_sWorkingFolder = data;
    e->m_sFolders = Home + QStringLiteral("\t") + Home + QStringLiteral("/a\t") + Home + QStringLiteral("/b");
    open(false);
    e->folderList()->setCurrentRow(1);
    QTest::keyRelease(e->folderList(), Qt::Key_Delete);
    QTest::keyRelease(e->folderList(), Qt::Key_Delete);
    EXPECT_EQ(entries(), QStringList({Home, Home + "/b"}));
    e->reject();

    // Nothing selected: Delete does nothing; OK with an empty list gives no folders.
    e = std::make_unique<frmFTPSettings>();
    e->m_sWorkingFolder = data;
    open(false);
    QTest::keyRelease(e->folderList(), Qt::Key_Delete);
    e->cmdOK_Click();
    EXPECT_EQ(e->m_sFolders, QString());
}

TEST_F(Editor, HelpAndF1OpenTheWebSiteTopic)
{
    open(false);
    press(e.get(), "cmdHelp");
    QTest::keyRelease(e->folderList(), Qt::Key_F1);
    EXPECT_EQ(topics, QStringList({"v2/web_site_settings.htm", "v2/web_site_settings.htm"}));
}

// ---- The browser against the FTP fixture ------------------------------------------------------

class Browser : public Editor
{
protected:
    void SetUp() override
    {
        Editor::SetUp();
        ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    }
    void makeFolders(const QStringList &paths)
    {
        for (const QString &p : paths)
            ASSERT_TRUE(QDir().mkpath(ftp.root() + p));
    }
    FtpServer ftp;
};

TEST_F(Browser, WalksToTheHomeFolderAndShowsItsFolders)
{
    makeFolders({"public_html/news", "public_html/old news", "public_html/images/2004", "other"});
    QFile page(ftp.root() + QStringLiteral("public_html/index.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    site(ftp, QStringLiteral("public_html"));
    open();
    ASSERT_TRUE(settled()) << panel(1).toStdString() << " / " << panel(2).toStdString();
    ASSERT_NE(root(), nullptr);
    EXPECT_EQ(root()->text(0), Home);
    EXPECT_EQ(frmFTPSettings::keyOf(root()), QStringLiteral("rootwebsite0"));
    // Folders only, sorted, a name with a blank whole.
    EXPECT_EQ(children(root()), QStringList({"images", "news", "old news"}));
    EXPECT_TRUE(root()->isExpanded());
    EXPECT_EQ(entries(), QStringList({Home})); // the empty list gets the root's address
    EXPECT_EQ(panel(1), QStringLiteral("Connected and ready."));
    EXPECT_EQ(panel(2), QString()); // the server's refusal of TLS is no error of the site
    EXPECT_TRUE(enabled("cmdAddFolder"));
    EXPECT_TRUE(enabled("cmdMakeDirectory"));
    EXPECT_EQ(e->m_sHost, QStringLiteral("127.0.0.1:%1").arg(ftp.port()));

    // Down into a folder, across to its sibling, back to the root.
    click(childNamed(root(), QStringLiteral("images")));
    ASSERT_TRUE(settled());
    EXPECT_EQ(children(childNamed(root(), QStringLiteral("images"))), QStringList({"2004"}));
    click(childNamed(childNamed(root(), QStringLiteral("images")), QStringLiteral("2004")));
    ASSERT_TRUE(settled());
    click(childNamed(root(), QStringLiteral("old news")));
    ASSERT_TRUE(settled());
    EXPECT_EQ(e->ftp()->currentFolder(), QStringLiteral("public_html/old news"));
    click(root());
    ASSERT_TRUE(settled());
    EXPECT_EQ(e->ftp()->currentFolder(), QStringLiteral("public_html"));
    // A node selected while a listing runs does not take its lines: they go to the node listed.
    makeFolders({"public_html/news/2003"});
    click(childNamed(root(), QStringLiteral("news")));
    e->tree()->setCurrentItem(childNamed(root(), QStringLiteral("old news")));
    e->TreeView1_NodeClick(); // ignored while the move runs
    ASSERT_TRUE(settled());
    EXPECT_EQ(children(childNamed(root(), QStringLiteral("news"))), QStringList({"2003"}));
    EXPECT_EQ(children(childNamed(root(), QStringLiteral("old news"))), QStringList());
    EXPECT_EQ(e->ftp()->currentFolder(), QStringLiteral("public_html/news"));
    // Listed again: no second set of nodes.
    click(childNamed(root(), QStringLiteral("images")));
    ASSERT_TRUE(settled());
    EXPECT_EQ(children(childNamed(root(), QStringLiteral("images"))), QStringList({"2004"}));
    EXPECT_FALSE(e->findChild<QLabel *>(QStringLiteral("picSnapshot"))->isVisible());

    // Every key of the tree is its own.
    QSet<QString> keys;
    int nodes = 0;
    for (QTreeWidgetItemIterator it(e->tree()); *it; ++it, ++nodes)
        keys.insert(frmFTPSettings::keyOf(*it));
    EXPECT_EQ(keys.size(), nodes);

    // >> takes the node's address, once whatever its letter case.
    e->folderList()->addItem(QStringLiteral("HTTP://WWW.EXAMPLE.COM/NEWS"));
    e->tree()->setCurrentItem(childNamed(root(), QStringLiteral("news")));
    e->cmdAddFolder_Click();
    EXPECT_EQ(entries().size(), 2);
    const auto other = e->folderList()->findItems(QStringLiteral("HTTP://WWW.EXAMPLE.COM/NEWS"), Qt::MatchExactly);
    ASSERT_EQ(other.size(), 1);
    delete e->folderList()->takeItem(e->folderList()->row(other.first()));
    e->tree()->setCurrentItem(childNamed(root(), QStringLiteral("old news")));
    e->cmdAddFolder_Click();
    e->cmdAddFolder_Click();
    e->tree()->setCurrentItem(root());
    e->cmdAddFolder_Click();
    EXPECT_EQ(entries(), QStringList({Home, Home + "/old news"}));
}

TEST_F(Browser, AWalkThatFailsStopsWhereItFailed)
{
    site(ftp, QStringLiteral("missing/www"));
    expect(QStringLiteral("Web Site Settings (FTP)"), int(MessageBox::OK));
    open();
    ASSERT_TRUE(waitFor([this] { return expected.empty(); }, 15000));
    EXPECT_TRUE(panel(2).startsWith(QStringLiteral("Error: "))) << panel(2).toStdString();
    EXPECT_EQ(children(root()), QStringList());
    ASSERT_TRUE(settled());
    // What comes next starts from where the walk stopped, not with the rest of the walk.
    expect(QStringLiteral("create under"), QStringLiteral("made"));
    e->cmdMakeDirectory_Click();
    ASSERT_TRUE(waitFor([this] { return expected.empty(); }, 15000));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(QDir(ftp.root() + QStringLiteral("made")).exists());
    EXPECT_EQ(e->ftp()->currentFolder(), QStringLiteral("made"));
}

TEST_F(Browser, AConnectionLeftIdleLongerThanTheTimeOutStillSaysGoodbye)
{
    site(ftp);
    expect(QStringLiteral("has no subfolders"), 0);
    open();
    ASSERT_TRUE(settled());
    QStringList conversation;
    QObject::connect(e->ftp(), &FtpClient::protocolLine, [&](const QString &line) { conversation << line; });
    int goodbyeError = -1;
    QObject::connect(e->ftp(), &FtpClient::done, [&](int operation, int error, const QString &) {
        if (operation == FtpClient::OpDisconnect)
            goodbyeError = error;
    });
    e->ftp()->setTimeout(1); // idle longer than the client's time-out, without a long wait
    QTest::qWait(1500);
    e->cmdCancel_Click();
    EXPECT_EQ(goodbyeError, 0);
    EXPECT_TRUE(conversation.contains(QStringLiteral("QUIT"))) << conversation.join('|').toStdString();
}

TEST_F(Browser, AFolderWithoutSubfoldersSaysSoOnceAtTheRoot)
{
    site(ftp);
    expect(QStringLiteral("The folder, http://www.example.com, has no subfolders within it."), 0);
    open();
    ASSERT_TRUE(settled());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().kind, MessageBox::Request::Custom);
    EXPECT_EQ(seen.back().title, QStringLiteral("Upload Settings"));
}

TEST_F(Browser, NewFolderMakesTheFolderAndMovesIntoIt)
{
    makeFolders({"news"});
    site(ftp);
    open();
    ASSERT_TRUE(settled());
    const struct {
        QVariant typed;
        const char *box; // the box that refuses it, if any
    } names[] = {{QVariant(), ""}, {QStringLiteral("news 2004"), "Cannot Make Directory"},
                 {QStringLiteral("news.2004"), "Cannot Make Directory"}};
    for (const auto &n : names) {
        expect(QStringLiteral("Enter the name of the new folder you would like to create under http://www.example.com."), n.typed);
        if (*n.box)
            expect(QString::fromLatin1(n.box), int(MessageBox::OK));
        e->tree()->setCurrentItem(root());
        e->cmdMakeDirectory_Click();
        EXPECT_EQ(children(root()), QStringList({"news"})) << n.typed.toString().toStdString();
    }
    expect(QStringLiteral("create under http://www.example.com."), QStringLiteral("news_2004"));
    e->cmdMakeDirectory_Click();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(QDir(ftp.root() + QStringLiteral("news_2004")).exists());
    EXPECT_EQ(children(root()), QStringList({"news", "news_2004"}));
    EXPECT_EQ(e->tree()->currentItem()->text(0), QStringLiteral("news_2004"));
    EXPECT_EQ(e->ftp()->currentFolder(), QStringLiteral("news_2004"));
}

TEST_F(Browser, NewFolderShowsAFolderOnlyOnceTheServerHasMadeIt)
{
    makeFolders({"news"});
    QFile file(ftp.root() + QStringLiteral("notes"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file, which the tree does not show
    file.close();
    site(ftp);
    open();
    ASSERT_TRUE(settled());
    struct Case {
        const char *why;
        QString name;
        std::function<bool()> before; // what happens to the connection first
        QString refusal;               // the box that tells of it, if any
    };
    const QList<Case> cases = {
        {"the server refuses it: no node, and the refusal is told", QStringLiteral("notes"), {}, QStringLiteral("550")},
        {"the server has closed the idle connection: the next one makes it", QStringLiteral("drafts"),
         [this] { return ftp.dropConnections(); }, QString()},
        {"the connection was idle longer than the time-out, a box open meanwhile: the server still gets it",
         QStringLiteral("later"),
         [this] {
             e->ftp()->setTimeout(1); // the idle spell outlasts it without a long wait
             QTest::qWait(1500);
             return true;
         },
         QString()},
    };
    QStringList shown{QStringLiteral("news")};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        click(root()); // back from the folder made before
        ASSERT_TRUE(settled());
        if (k.before) {
            ASSERT_TRUE(k.before());
        }
        expect(QStringLiteral("create under http://www.example.com."), k.name);
        if (!k.refusal.isEmpty())
            expect(k.refusal, int(MessageBox::OK));
        e->cmdMakeDirectory_Click();
        // Nothing shows while the server has not answered.
        EXPECT_EQ(children(root()), shown);
        ASSERT_TRUE(waitFor([this] { return expected.empty(); }, 15000));
        ASSERT_TRUE(settled()) << panel(1).toStdString() << " / " << panel(2).toStdString();
        if (k.refusal.isEmpty()) {
            shown << k.name;
            shown.sort();
            EXPECT_TRUE(QDir(ftp.root() + k.name).exists());
            EXPECT_EQ(e->tree()->currentItem()->text(0), k.name);
            EXPECT_EQ(e->ftp()->currentFolder(), k.name);
        } else {
            EXPECT_EQ(seen.back().title, QStringLiteral("Web Site Settings (FTP)"));
            EXPECT_EQ(e->tree()->currentItem(), root());
        }
        EXPECT_EQ(children(root()), shown);
    }
}

TEST_F(Browser, SettingsAsksForTheServerAndConnects)
{
    makeFolders({"www/news"});
    // Nothing known: the wizard opens at the start; its answers connect.
    finishWizard(QStringLiteral("ftp://127.0.0.1:%1").arg(ftp.port()), ftp.user(), ftp.password(), QStringLiteral("www"));
    e->m_lPort = 2121;
    e->m_lPassiveConnection = 1;
    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(dialogs, std::vector<QString>({"frmFTPWizard"}));
    EXPECT_EQ(e->m_sSettingsName, QStringLiteral("Club site"));
    EXPECT_EQ(e->m_sHost, QStringLiteral("ftp://127.0.0.1:%1").arg(ftp.port())); // as entered
    EXPECT_EQ(e->m_sHomeDirectory, QStringLiteral("www"));
    EXPECT_EQ(e->m_lPort, 21);
    EXPECT_EQ(e->m_lPassiveConnection, 0);
    EXPECT_EQ(children(root()), QStringList({"news"}));

    // Settings again, cancelled: disconnected, the tree empty, the fields as they were.
    onNextModal();
    e->cmdFTPConnect_Click();
    EXPECT_EQ(e->tree()->topLevelItemCount(), 0);
    EXPECT_EQ(e->ftp()->state(), FtpClient::NotConnected);
    EXPECT_FALSE(enabled("cmdAddFolder"));
    EXPECT_FALSE(enabled("cmdMakeDirectory"));
    EXPECT_EQ(e->m_sSettingsName, QStringLiteral("Club site"));
    EXPECT_EQ(panel(1), QStringLiteral("Not currently connected."));
}

TEST_F(Browser, StartDropsTheSchemeFromTheHost)
{
    site(ftp);
    e->m_sHost = QStringLiteral("ftp://") + e->m_sHost;
    expect(QStringLiteral("has no subfolders"), 0);
    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(e->m_sHost, QStringLiteral("127.0.0.1:%1").arg(ftp.port()));
}

TEST_F(Browser, FailuresAreShownAndTheUserMayTryAgain)
{
    // A refused log-on: the server's text in its box and in the second panel.
    site(ftp);
    e->m_sPassword = QStringLiteral("wrong");
    expect(QStringLiteral("Web Site Settings (FTP)"), int(MessageBox::OK));
    open();
    ASSERT_TRUE(waitFor([this] { return expected.empty(); }, 15000));
    EXPECT_TRUE(seen.back().text.contains(QStringLiteral("530"))) << seen.back().text.toStdString();
    EXPECT_TRUE(panel(2).startsWith(QStringLiteral("Error: "))) << panel(2).toStdString();
    EXPECT_EQ(e->tree()->topLevelItemCount(), 0);

    // A host that is not found: the box that says so.
    e->reject();
    e = std::make_unique<frmFTPSettings>();
    e->m_sWorkingFolder = data;
    site(ftp);
    e->m_sHost = QStringLiteral("no-such-host.invalid");
    expect(QStringLiteral("It appears as though you can't connect to the server"), int(MessageBox::OK));
    open();
    ASSERT_TRUE(waitFor([this] { return expected.empty(); }, 15000));
    EXPECT_EQ(seen.back().title, QStringLiteral("Unable to Connect to Server"));

    // From Settings, a host that cannot be a name: the client reports it when the connection
    // ends, so the box comes then and the editor stays open for Settings once more.
    e->reject();
    e = std::make_unique<frmFTPSettings>();
    e->m_sWorkingFolder = data;
    open(false);
    finishWizard(QStringLiteral("not a host"), ftp.user(), ftp.password());
    expect(QStringLiteral("It appears as though you can't connect"), int(MessageBox::OK));
    e->cmdFTPConnect_Click();
    ASSERT_TRUE(waitFor([this] { return expected.empty(); }, 15000));
    EXPECT_EQ(seen.back().title, QStringLiteral("Unable to Connect to Server"));
    EXPECT_EQ(dialogs, std::vector<QString>({"frmFTPWizard"}));
    EXPECT_TRUE(e->isVisible());
}

TEST_F(Browser, AFailedConnectionFromTheWizardNamesTheHostAndPortTried)
{
    // The wizard asks for no port: the host box may carry one, and a failure says which
    // server and port were tried, as the upload's does.
    const ClosedPort closed;
    const struct {
        const char *why;
        QString host;  // as typed into the wizard
        QString title; // of the box
        QString text;  // a part of it
        QString server;
    } cases[] = {
        {"nothing listens on the port given", QStringLiteral("127.0.0.1:%1").arg(closed.port()), QStringLiteral("Web Site Settings (FTP)"),
         QStringLiteral("refused"), QStringLiteral("Web server: 127.0.0.1, port %1").arg(closed.port())},
        {"a host that does not exist, on the usual port", QStringLiteral("no-such-host.invalid"),
         QStringLiteral("Unable to Connect to Server"), QStringLiteral("misspelled the name of your web site host"),
         QStringLiteral("Web server: no-such-host.invalid, port 21")},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.why);
        if (e)
            e->reject();
        e = std::make_unique<frmFTPSettings>();
        e->m_sWorkingFolder = data;
        open(false);
        seen.clear();
        finishWizard(k.host, ftp.user(), ftp.password());
        expect(k.title, int(MessageBox::OK));
        e->cmdFTPConnect_Click();
        ASSERT_TRUE(waitFor([this] { return expected.empty(); }, 15000));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.back().title, k.title);
        EXPECT_TRUE(seen.back().text.contains(k.text)) << seen.back().text.toStdString();
        EXPECT_TRUE(seen.back().text.endsWith(QStringLiteral("\r\n\r\n") + k.server)) << seen.back().text.toStdString();
    }
}

TEST_F(Editor, ClosingWaitsForAGoodbyeNoLongerThanItsBound)
{
    // A server that lists the home folder and never answers the goodbye.
    ScriptedServer server;
    QStringList script = logOn();
    script << "recv" << "epsv" << "recv" << "send 200 Type set to A." << "recv" << "send 150 Opening data connection."
           << "data 01-01-04  12:00PM       <DIR>          images" << "dataclose" << "send 226 Transfer complete."
           << "recv" << "sleep 30000";
    ASSERT_TRUE(server.start(script)) << server.errorString().toStdString();
    e->m_sHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
    e->m_sLogin = QStringLiteral("web");
    e->m_sPassword = QStringLiteral("secret");
    open();
    ASSERT_TRUE(settled());
    QElapsedTimer t;
    t.start();
    e->cmdCancel_Click();
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(e->isVisible());
    EXPECT_TRUE(waitFor([&] { return server.received().contains(QStringLiteral("NOOP")); }, 2000))
        << server.received().join('|').toStdString();
}

TEST_F(Browser, ClosingDisconnectsWithinItsBound)
{
    makeFolders({"news"});
    site(ftp);
    open();
    ASSERT_TRUE(settled());
    QElapsedTimer t;
    t.start();
    e->cmdOK_Click();
    EXPECT_LT(t.elapsed(), 1500);
    EXPECT_EQ(e->ftp(), nullptr);
    EXPECT_FALSE(e->isVisible());
}

// ---- The browser against the scripted server --------------------------------------------------


TEST_F(Editor, ReadsDosListingsAndShowsRefusals)
{
    ScriptedServer server;
    QStringList script = logOn();
    script << "recv"
           << "epsv"
           << "recv"
           << "send 200 Type set to A."
           << "recv"
           << "send 150 Opening data connection."
           << "data 01-01-04  12:00PM       <DIR>          Annual Reports"
           << "data 01-01-04  12:00PM       <DIR>          images"
           << "data 01-01-04  12:00PM                 1024 index.htm"
           << "dataclose"
           << "send 226 Transfer complete."
           << "recv"
           << "send 550 Failed to change directory."
           << "sleep 3000";
    ASSERT_TRUE(server.start(script)) << server.errorString().toStdString();
    e->m_sHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
    e->m_sLogin = QStringLiteral("web");
    e->m_sPassword = QStringLiteral("secret");
    open();
    ASSERT_TRUE(settled()) << server.received().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(children(root()), QStringList({"Annual Reports", "images"}));

    expect(QStringLiteral("Failed to change directory."), int(MessageBox::OK));
    click(childNamed(root(), QStringLiteral("images")));
    ASSERT_TRUE(waitFor([this] { return expected.empty(); }));
    EXPECT_EQ(seen.back().title, QStringLiteral("Web Site Settings (FTP)"));
    EXPECT_EQ(panel(2), QStringLiteral("Error: Failed to change directory."));
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_FALSE(e->findChild<QLabel *>(QStringLiteral("picSnapshot"))->isVisible());
    EXPECT_TRUE(server.received().contains(QStringLiteral("CWD images")))
        << server.received().join(QLatin1Char('|')).toStdString();
}

TEST_F(Editor, TheWatchdogTurnsAStalledPassiveSiteToZeroAndAsksAgain)
{
    // The server takes the name and never answers the password: the log-on never rests.
    ScriptedServer stalled;
    QStringList script = logOn().mid(0, 7);
    script << "recv"
           << "sleep 30000";
    ASSERT_TRUE(stalled.start(script)) << stalled.errorString().toStdString();
    e->m_sHost = QStringLiteral("127.0.0.1:%1").arg(stalled.port());
    e->m_sLogin = QStringLiteral("web");
    e->m_sPassword = QStringLiteral("secret");
    e->m_lPassiveConnection = 1;
    Clock::TestClock clock;
    clock.current = QDateTime(QDate(2025, 6, 1), QTime(9, 0));
    Clock::install(&clock);
    open();
    ASSERT_TRUE(waitFor([this] { return e->Timer1()->isEnabled() && e->ftp()->state() == FtpClient::PasswordSent; }))
        << e->ftp()->state();
    EXPECT_EQ(e->Timer1()->interval(), 15000);
    clock.advance(14000);
    QTest::qWait(300);
    EXPECT_EQ(e->m_lPassiveConnection, 1); // not yet
    EXPECT_TRUE(dialogs.empty());
    onNextModal([](QDialog *d) {
        EXPECT_EQ(qobject_cast<frmFTPWizard *>(d)->UserID, QStringLiteral("web")); // filled from the editor
        d->reject();
    });
    clock.advance(1000);
    ASSERT_TRUE(waitFor([this] { return dialogs.size() == 1; }, 5000));
    EXPECT_EQ(e->m_lPassiveConnection, 0);
    EXPECT_FALSE(e->Timer1()->isEnabled());
    EXPECT_EQ(e->ftp()->state(), FtpClient::NotConnected);
    EXPECT_EQ(panel(1), QStringLiteral("Not currently connected."));
    e->reject();

    // A log-on the server drops in mode 1 is a stall too; in mode 0 it only shows its error. The
    // server hangs up on the password, before the log-on is through: a hang-up after it would
    // race the client's first command for which of the two meets it.
    ScriptedServer dropped;
    ASSERT_TRUE(dropped.start(logOn().mid(0, 7) << "recv" << "close")) << dropped.errorString().toStdString();
    for (const int mode : {1, 0}) {
        dialogs.clear();
        e = std::make_unique<frmFTPSettings>();
        e->m_sWorkingFolder = data;
        e->m_sHost = QStringLiteral("127.0.0.1:%1").arg(dropped.port());
        e->m_sLogin = QStringLiteral("web");
        e->m_sPassword = QStringLiteral("secret");
        e->m_lPassiveConnection = mode;
        if (mode == 1)
            onNextModal();
        else
            expect(QStringLiteral("Web Site Settings (FTP)"), int(MessageBox::OK));
        open();
        ASSERT_TRUE(waitFor([&] { return mode == 1 ? dialogs.size() == 1 : expected.empty(); })) << mode;
        EXPECT_EQ(e->m_lPassiveConnection, 0) << mode;
        EXPECT_FALSE(e->Timer1()->isEnabled()) << mode;
        e->reject();
    }
}


// A server that offers TLS: the browser takes it up, also where nothing vouches for its
// certificate (a stock server's self-signed one), and the conversation then says so.
TEST_F(Editor, TakesUpTheServersTlsWhateverItsCertificate)
{
    FtpServer server;
    const QString fixtures = QStringLiteral(BVN_TEST_FIXTURES_DIR "/net/");
    server.offerTls(fixtures + QStringLiteral("selfsigned.crt"), fixtures + QStringLiteral("selfsigned.key"));
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    ASSERT_TRUE(QDir().mkpath(server.root() + QStringLiteral("news")));
    QStringList conversation;
    QObject::connect(e->ftp(), &FtpClient::protocolLine, [&](const QString &line) { conversation << line; });
    site(server);
    open();
    ASSERT_TRUE(settled()) << conversation.join('|').toStdString();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(children(root()), QStringList{QStringLiteral("news")});
    const qsizetype auth = conversation.indexOf(QRegularExpression(QStringLiteral("AUTH .*")));
    const qsizetype unverified = conversation.indexOf(QRegularExpression(
        QStringLiteral("TLS: the server's certificate did not verify \\(self-signed certificate\\).*")));
    const qsizetype user = conversation.indexOf(QRegularExpression(QStringLiteral("USER .*")));
    EXPECT_GE(auth, 0) << conversation.join('|').toStdString();
    EXPECT_GT(unverified, auth) << conversation.join('|').toStdString();
    EXPECT_GT(user, unverified) << conversation.join('|').toStdString();
}

}

TEST_F(Editor, TheBrowserNeverSendsTheLogOnInTheClearToAServerThatTookTls)
{
    // The first handshake meets a protocol-version alert, and AUTH is refused on the log-on made
    // again, as someone on the way can do: the box says that the protected log-on could not be
    // made, with the server, and the name and password never reach the server in the clear.
    ScriptedServer scripted;
    ASSERT_TRUE(scripted.start(ScriptedServer::ftpTlsStrippedOnTheNextLogOn()))
        << scripted.errorString().toStdString();
    e->m_sHost = QStringLiteral("127.0.0.1:%1").arg(scripted.port());
    e->m_sLogin = QStringLiteral("web");
    e->m_sPassword = QStringLiteral("secret");
    expect(QStringLiteral("the protected log-on could not be made"), int(MessageBox::OK));
    open();
    ASSERT_TRUE(waitFor([this] { return expected.empty(); }, 15000));
    EXPECT_EQ(seen.back().title, QStringLiteral("Web Site Settings (FTP)"));
    for (const QString &words : {QStringLiteral("127.0.0.1 (port %1)").arg(scripted.port()),
                                 QStringLiteral("The user name and password were not sent")})
        EXPECT_TRUE(seen.back().text.contains(words)) << seen.back().text.toStdString();
    EXPECT_EQ(e->tree()->topLevelItemCount(), 0);
    EXPECT_EQ(panel(1), QStringLiteral("Not currently connected."));
    const QByteArray clear = scripted.receivedInTheClear();
    for (const QByteArray &secret : {QByteArray("USER"), QByteArray("PASS"), QByteArray("secret")})
        EXPECT_FALSE(clear.contains(secret)) << clear.toStdString();
    EXPECT_TRUE(clear.contains("AUTH SSL")) << clear.toStdString();
}

TEST_F(Editor, NewFolderAndTheTreeLogOnAgainAfterTheServerEndedTheIdleConnection)
{
    // A real server ends the connection the editor leaves idle with "421" and closes it: a stock
    // proftpd at a short TimeoutIdle, in the clear and inside TLS (hosting servers do so after
    // half a minute to a quarter of an hour). The status line says so at once. New Folder then
    // logs on again, walks back, makes the folder once and moves into it; a click in the tree
    // after the next idle spell logs on again too.
    const QString unavailable = ProftpdServer::unavailableReason();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    onIdleProftpds({}, [&](ProftpdServer &server) {
        const auto logOns = [&] { return server.commands().filter(QRegularExpression(QStringLiteral("^PASS "))).size(); };
        EXPECT_EQ(children(root()), QStringList({"www"}));

        awaitIdleEnd(server, 1);
        expect(QStringLiteral("create under http://www.example.com."), QStringLiteral("news"));
        e->tree()->setCurrentItem(root());
        e->cmdMakeDirectory_Click();
        ASSERT_TRUE(waitFor([this] { return expected.empty(); }, 15000));
        ASSERT_TRUE(settled()) << panel(1).toStdString() << " / " << panel(2).toStdString();
        EXPECT_TRUE(QDir(server.root() + QStringLiteral("news")).exists());
        EXPECT_EQ(children(root()), QStringList({"news", "www"}));
        EXPECT_EQ(e->tree()->currentItem()->text(0), QStringLiteral("news"));
        EXPECT_EQ(e->ftp()->currentFolder(), QStringLiteral("news"));
        EXPECT_EQ(panel(1), QStringLiteral("Connected and ready."));
        EXPECT_EQ(panel(2), QString());
        EXPECT_EQ(logOns(), 2);
        EXPECT_EQ(server.commands().filter(QStringLiteral("MKD ")), QStringList({"MKD news"}));

        awaitIdleEnd(server, 2);
        click(childNamed(root(), QStringLiteral("www")));
        ASSERT_TRUE(settled()) << panel(1).toStdString() << " / " << panel(2).toStdString();
        EXPECT_EQ(e->ftp()->currentFolder(), QStringLiteral("www"));
        EXPECT_EQ(e->tree()->currentItem()->text(0), QStringLiteral("www"));
        EXPECT_EQ(logOns(), 3);
    });
}

TEST_F(Editor, ARefusedNewFolderIsToldByNameAndTheStatusLineShowsHowThingsStandAfterTheNextListing)
{
    // A stock proftpd that refuses new folders, and ends the connection left idle with "421": in
    // the clear and inside TLS. The refusal names the folder and where it was to go, in the box
    // and in the status line; once the browser has logged on again and listed another folder,
    // the status line no longer shows the refusal.
    const QString unavailable = ProftpdServer::unavailableReason();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    onIdleProftpds({QStringLiteral("<Limit MKD>\n  DenyAll\n</Limit>")}, [&](ProftpdServer &server) {
        expect(QStringLiteral("create under http://www.example.com."), QStringLiteral("news"));
        expect(QStringLiteral("The folder \"news\" could not be made under http://www.example.com: 550 "), int(MessageBox::OK));
        e->tree()->setCurrentItem(root());
        e->cmdMakeDirectory_Click();
        ASSERT_TRUE(waitFor([this] { return expected.empty(); }, 15000)) << panel(2).toStdString();
        EXPECT_EQ(seen.back().title, QStringLiteral("Web Site Settings (FTP)"));
        EXPECT_TRUE(panel(2).startsWith(QStringLiteral("Error: The folder \"news\" could not be made under "
                                                       "http://www.example.com: ")))
            << panel(2).toStdString();
        EXPECT_FALSE(QDir(server.root() + QStringLiteral("news")).exists());
        EXPECT_EQ(children(root()), QStringList({"www"}));

        awaitIdleEnd(server, 2);
        click(childNamed(root(), QStringLiteral("www")));
        ASSERT_TRUE(settled()) << panel(1).toStdString() << " / " << panel(2).toStdString();
        EXPECT_EQ(e->ftp()->currentFolder(), QStringLiteral("www"));
        EXPECT_EQ(server.commands().filter(QRegularExpression(QStringLiteral("^PASS "))).size(), 2);
        EXPECT_EQ(panel(1), QStringLiteral("Connected and ready."));
        EXPECT_EQ(panel(2), QString()) << "the refusal still shows after the next listing";
    });
}
