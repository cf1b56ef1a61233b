/*
 * Exercises the dialog that lists the stored upload sites, using a database table and one settings
 * file per site. A test stores sites with addSite, builds the dialog with open, and then calls its
 * slots or sends key events to it. Editors and message boxes are modal, so the handler
 * (workEditor) or the answer (expect) must be queued before the action that brings them up.
 * Results are then compared in three places: the list, the FTP table, and the file read back
 * through stored. The popup hook and the tests share visibleEntries.
 */
#include "SitesFixture.h"

#include "support/SettingsFileFixture.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

namespace {

class SiteList : public SitesTest
{
protected:
    void SetUp() override
    {
        SitesTest::SetUp();
        // Clearing comes first so that a second popup does not add to the names of an earlier one.
        // Separators and hidden actions are left out, which lets a test compare just the entries a
        // user can choose, in menu order.
        frmListFTP::setPopupHook([this](QMenu *menu, const QPoint &) {
            visibleEntries.clear();
            for (QAction *a : menu->actions())
                if (a->isVisible() && !a->isSeparator())
                    visibleEntries << a->objectName();
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture object, so it has to be taken out before the object goes;
        // a popup raised later would otherwise write into a destroyed visibleEntries.
        frmListFTP::setPopupHook({});
        SitesTest::TearDown();
    }

    // A stored site: its row and its settings file.
    qint32 addSite(const QVariant &name, qint32 pvn = 0, const QString &host = QStringLiteral("ftp.example.com"))
    {
        // The row is stored first because its key is needed for setFTPID, which ties the settings
        // to the row. The name is a QVariant and not a string, so that a test can store a site
        // with no name at all.
        const auto id = qint32(db().add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), name}}));
        clsSettings s;
        s.setWorkingFolder(data);
        s.setFTPID(id);
        s.m_lFTP_PVN_ID = pvn;
        s.m_sHost = host;
        s.m_sLogin = QStringLiteral("web");
        s.m_sPassword = QStringLiteral("secret");
        s.m_sHomePage = QStringLiteral("http://www.example.com/");
        // Port 2121 and connection mode 1 differ from the 21 and 0 that the editor starts a new
        // site with. When the Edit test finds 2121 and 1 in the editor, they can only have come
        // from this stored site.
        s.m_lPort = 2121;
        s.m_lPassiveConnection = 1;
        s.m_sFolders = QStringLiteral("http://www.example.com");
        s.SaveFTP();
        return id;
    }
    std::unique_ptr<clsSettings> stored(qint32 id) const
    {
        // A new object for each call, so the values compared do not come from the one that wrote
        // them. Folder and id are all a reader sets; the fields are then read without a separate
        // load call.
        auto s = std::make_unique<clsSettings>();
        s->setWorkingFolder(data);
        s->setFTPID(id);
        return s;
    }

    std::unique_ptr<frmListFTP> open()
    {
        auto d = std::make_unique<frmListFTP>();
        // The folder is set before ListFTP fills the list. The dialog is not shown or run modally
        // here, so the caller keeps control and works its slots and widgets directly.
        d->setWorkingFolder(data);
        d->ListFTP();
        return d;
    }
    static QListWidget *list(frmListFTP *d) { return child<QListWidget>(d, "List1"); }
    static QStringList names(frmListFTP *d)
    {
        QStringList out;
        for (int i = 0; i < list(d)->count(); ++i)
            out << list(d)->item(i)->text();
        return out;
    }
    static bool enabled(frmListFTP *d, const char *name) { return child<QToolButton>(d, name)->isEnabled(); }

    // Works the editor that Add or Edit opens: `change` on it, then Cancel (the editor's OK
    // and Cancel both hand back its name; what matters is the name).
    void workEditor(std::function<void(frmFTPSettings *)> change, std::function<void(frmFTPSettings *)> seen = {})
    {
        // Both functions are captured by value, because the handler runs later, inside the modal
        // loop that Add, Edit or the Return key starts. ASSERT_NE returns from this lambda only,
        // not from the test that queued it.
        onNextModal([change, seen](QDialog *dialog) {
            auto *editor = qobject_cast<frmFTPSettings *>(dialog);
            ASSERT_NE(editor, nullptr);
            editor->Timer2()->stop(); // no browsing: the fields are set by hand
            // Looking comes before changing, so the expectations meet the values the dialog handed
            // to the editor. The check for an empty function is needed because `seen` is optional
            // and calling an empty std::function throws. The parameter hides the list of message
            // boxes that the tests call `seen`.
            if (seen)
                seen(editor);
            change(editor);
            editor->cmdOK_Click();
        });
    }

    QStringList visibleEntries;
};

TEST_F(SiteList, ShowsEverySiteByNameWithTheFirstSelected)
{
    auto empty = open();
    EXPECT_EQ(empty->windowTitle(), QStringLiteral("Upload Settings"));
    EXPECT_FALSE(enabled(empty.get(), "cmdEdit"));
    EXPECT_FALSE(enabled(empty.get(), "cmdRemove"));
    // Nothing to act on: Edit, Remove, Enter and Delete do nothing.
    empty->cmdEdit_Click();
    empty->cmdRemove_Click();
    QTest::keyClick(list(empty.get()), Qt::Key_Return);
    QTest::keyRelease(list(empty.get()), Qt::Key_Delete);
    // `seen` records the message boxes and `dialogs` the modal windows, so both being empty covers
    // an editor as well as a question.
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(dialogs.empty());

    // The order of storing differs from the order expected. By key it would be Beta, alpha; by
    // character code "Beta" would also come first, as B (66) is less than a (97). Only a sort by
    // name that ignores case gives alpha, Beta, with the nameless site ahead of both.
    const qint32 beta = addSite(QStringLiteral("Beta"));
    const qint32 alpha = addSite(QStringLiteral("alpha"));
    addSite(QVariant()); // a site without a name shows as an empty entry
    auto d = open();
    EXPECT_EQ(names(d.get()), QStringList({"", "alpha", "Beta"}));
    // The key travels with the entry as its user data; a row number says nothing about the key,
    // since the list is sorted by name.
    EXPECT_EQ(list(d.get())->item(1)->data(Qt::UserRole).toInt(), alpha);
    EXPECT_EQ(list(d.get())->item(2)->data(Qt::UserRole).toInt(), beta);
    EXPECT_EQ(list(d.get())->currentRow(), 0);
    EXPECT_TRUE(enabled(d.get(), "cmdEdit"));
    EXPECT_TRUE(enabled(d.get(), "cmdRemove"));
    EXPECT_EQ(child<QLabel>(d.get(), "Label1")->text(),
              QStringLiteral("Upload content that you create to a location on the web"));
    // The popup offers what the buttons offer.
    d->List1_MouseUp(QPoint(1, 1));
    EXPECT_EQ(visibleEntries, QStringList({"mnuNew", "mnuProperties", "mnuDelete"}));
    QTest::keyRelease(d.get(), Qt::Key_F1);
    EXPECT_EQ(topics, QStringList({"v2/web_site_settings.htm"}));
}

TEST_F(SiteList, AddStoresTheRowAndItsSettingsFile)
{
    // Zeta takes the first key and sorts behind "Club site". That is why the new key must be above
    // 1, and why row 0 is the new site after the list is filled again.
    addSite(QStringLiteral("Zeta"));
    auto d = open();
    workEditor(
        [](frmFTPSettings *e) {
            e->m_sSettingsName = QStringLiteral("Club site");
            e->m_sHost = QStringLiteral("ftp.club.example");
            e->m_sLogin = QStringLiteral("club");
            e->m_sPassword = QStringLiteral("pw");
            e->m_sAccount = QStringLiteral("acct");
            e->m_sHomeDirectory = QStringLiteral("www");
            e->m_sHomePage = QStringLiteral("http://club.example/");
            e->m_lPassiveConnection = 1;
        },
        [](frmFTPSettings *e) {
            // A new site: the editor's own starting values.
            EXPECT_EQ(e->m_sSettingsName, QString());
            EXPECT_EQ(e->m_lPort, 21);
            EXPECT_EQ(e->m_lPassiveConnection, 0);
        });
    d->cmdAdd_Click();
    EXPECT_EQ(dialogs, std::vector<QString>({"frmFTPSettings"}));
    // count hands back the single number a query yields, so it serves here to read a key.
    const qint32 id = count(QStringLiteral("SELECT FTPID FROM FTP WHERE FTPName = 'Club site'"));
    ASSERT_GT(id, 1);
    // The list of keys includes Folders, which is empty for this site, so a field without a value
    // is still written.
    EXPECT_EQ(SettingsFileFixture::keysInFile(QStringLiteral("f%1.bvl").arg(id)),
              QStringList({"Host", "PVN_ID", "Login", "Password", "Account", "HomeDirectory", "HomePage", "Port",
                           "PassiveConnection", "Folders"}));
    const auto s = stored(id);
    EXPECT_EQ(s->m_sHost, QStringLiteral("ftp.club.example"));
    EXPECT_EQ(s->m_sAccount, QStringLiteral("acct"));
    EXPECT_EQ(s->m_sHomeDirectory, QStringLiteral("www"));
    EXPECT_EQ(s->m_lPort, 21);
    EXPECT_EQ(s->m_lPassiveConnection, 1);
    EXPECT_EQ(s->m_sFolders, QString()); // the editor's list was empty
    EXPECT_EQ(names(d.get()), QStringList({"Club site", "Zeta"}));
    EXPECT_EQ(list(d.get())->currentRow(), 0);

    // An editor that comes back without a name stores nothing.
    workEditor([](frmFTPSettings *) {});
    // The handler changes nothing and a new site starts with an empty name, so OK returns an empty
    // name. The key after the last one is then checked for a stray file.
    d->cmdAdd_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FTP")), 2);
    EXPECT_FALSE(QFile::exists(siteFile(id + 1)));
}

TEST_F(SiteList, AddStoresNeitherRowNorFileWhenTheFileCannotBeWritten)
{
    // No site is stored yet, so the new row takes key 1 and siteFile(1) is the path its settings
    // go to.
    auto d = open();
    // The new site's file cannot be written where a folder of its name stands: the row goes too.
    ASSERT_TRUE(QDir().mkpath(siteFile(1)));
    workEditor([](frmFTPSettings *e) {
        e->m_sSettingsName = QStringLiteral("Club site");
        e->m_sHost = QStringLiteral("ftp.club.example");
    });
    // How many error boxes come up is not fixed, so they are answered by a flag and only the lower
    // bound of one is checked.
    answerAllErrors = true;
    d->cmdAdd_Click();
    EXPECT_GE(errorsSeen, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FTP")), 0);
    EXPECT_TRUE(QFileInfo(siteFile(1)).isDir());
    EXPECT_TRUE(names(d.get()).isEmpty());
}

TEST_F(SiteList, EditHandsTheSiteToTheEditorAndStoresWhatComesBack)
{
    const qint32 id = addSite(QStringLiteral("News"));
    auto d = open();
    workEditor(
        [](frmFTPSettings *e) {
            e->m_sSettingsName = QStringLiteral("NEWS");
            e->m_sLogin = QStringLiteral("other");
            e->m_lPassiveConnection = 0;
            e->folderList()->addItem(QStringLiteral("http://www.example.com/news")); // OK takes the list
        },
        [](frmFTPSettings *e) {
            EXPECT_EQ(e->m_sSettingsName, QStringLiteral("News"));
            EXPECT_EQ(e->m_sHost, QStringLiteral("ftp.example.com"));
            EXPECT_EQ(e->m_lPort, 2121);
            EXPECT_EQ(e->m_lPassiveConnection, 1);
            EXPECT_EQ(e->m_sFolders, QStringLiteral("http://www.example.com"));
        });
    // Return on the list takes the same way as the Edit button. The call comes back only after the
    // queued handler has closed the editor, so the results can be read at once.
    QTest::keyClick(list(d.get()), Qt::Key_Return);
    EXPECT_EQ(dialogs.size(), 1u);
    // A change of letter case renames the row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FTPName FROM FTP WHERE FTPID = ?"), {id}).toString(), QStringLiteral("NEWS"));
    const auto s = stored(id);
    EXPECT_EQ(s->m_sLogin, QStringLiteral("other"));
    EXPECT_EQ(s->m_lPassiveConnection, 0);
    // Folder addresses are stored as one string with a tab between them: the first came from the
    // file through the editor's list, the second was added by the handler.
    EXPECT_EQ(s->m_sFolders, QStringLiteral("http://www.example.com\thttp://www.example.com/news"));
    EXPECT_EQ(names(d.get()), QStringList({"NEWS"}));

    // A delivery-service site is refused with its own box; nothing opens.
    const qint32 pvn = addSite(QStringLiteral("Account"), 7);
    d->ListFTP();
    ASSERT_EQ(list(d.get())->item(0)->data(Qt::UserRole).toInt(), pvn);
    expect(QStringLiteral("Postvane account settings cannot be edited."), int(MessageBox::OK));
    d->cmdEdit_Click();
    EXPECT_EQ(seen.back().title, QStringLiteral("Unable to Edit"));
    EXPECT_EQ(seen.back().style, MessageBox::OKOnly | MessageBox::Information);
    // Still the one editor opened by the Return key earlier.
    EXPECT_EQ(dialogs.size(), 1u);
}

TEST_F(SiteList, RemoveAsksWithTheCountOfPublicationsAndLetsThemGo)
{
    // The question depends on the number of publications that name the site: none gives the plain
    // question, 1 gives "Publication uses", 3 gives "Publications use".
    const struct {
        const char *why;
        int users;
        MessageBox::Answer answer;
        const char *question;
    } cases[] = {
        {"no user, No", 0, MessageBox::No, "Are you sure that you want to remove the selected Web Site from use?"},
        {"no user, Yes", 0, MessageBox::Yes, "Are you sure that you want to remove the selected Web Site from use?"},
        {"one user", 1, MessageBox::Yes, "1 Publication uses the selected Web Site."},
        {"three users, No", 3, MessageBox::No, "3 Publications use the selected Web Site."},
        {"three users, Yes", 3, MessageBox::Yes, "3 Publications use the selected Web Site."},
    };
    for (const auto &c : cases) {
        // The checks further down expect exactly 0 or 1 rows and entries, so nothing of the case
        // before may remain.
        db().exec(QStringLiteral("DELETE FROM Publication"));
        db().exec(QStringLiteral("DELETE FROM FTP"));
        const qint32 id = addSite(QStringLiteral("Site"));
        QList<qint32> users;
        for (int i = 0; i < c.users; ++i)
            users << addPublication(QStringLiteral("P%1").arg(i), id, QStringLiteral("http://www.example.com/news"));
        // This publication names a site other than the one removed; its value must survive, which
        // shows that the reset goes by key.
        const qint32 bystander = addPublication(QStringLiteral("Other"), id + 1000, QString());
        // An issue keeps its site as text, the key, a space and the address. The LIKE pattern
        // below includes that space, so key 1 does not match a location that starts with "12 ".
        db().add(QStringLiteral("Issue"), {{QStringLiteral("LocationOnline"), QStringLiteral("%1 http://www.example.com").arg(id)}});
        auto d = open();
        expect(QString::fromLatin1(c.question), int(c.answer));
        QTest::keyRelease(list(d.get()), Qt::Key_Delete);
        EXPECT_EQ(seen.back().title, QStringLiteral("Remove Web Site?")) << c.why;
        // The second button, No, is the default, so pressing Enter without reading removes
        // nothing.
        EXPECT_EQ(seen.back().style, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2) << c.why;
        const bool removed = c.answer == MessageBox::Yes;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FTP WHERE FTPID = ?"), {id}), removed ? 0 : 1) << c.why;
        EXPECT_EQ(QFile::exists(siteFile(id)), !removed) << c.why;
        // Removal sets the site key of each user to 0 and leaves its folder address alone; with No
        // both stay.
        for (const qint32 p : users)
            EXPECT_EQ(publicationDefaults(p),
                      std::make_pair(removed ? 0 : id, QStringLiteral("http://www.example.com/news")))
                << c.why;
        EXPECT_EQ(publicationDefaults(bystander).first, id + 1000) << c.why;
        // Issues keep their location.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Issue WHERE LocationOnline LIKE ?"), {QStringLiteral("%1 %").arg(id)}),
                  1) << c.why;
        EXPECT_EQ(list(d.get())->count(), removed ? 0 : 1) << c.why;
        EXPECT_EQ(enabled(d.get(), "cmdRemove"), !removed) << c.why;
        // The start of the loop does not clear this table. A site key used again in the next case
        // could otherwise find this issue too, and the count would be 2.
        db().exec(QStringLiteral("DELETE FROM Issue"));
    }
}

TEST_F(SiteList, RemoveTakesARowWhoseFileIsMissing)
{
    const qint32 id = addSite(QStringLiteral("Site"));
    // addSite has written the file, so it is deleted here; the assertion makes certain that it was
    // there to delete.
    ASSERT_TRUE(QFile::remove(siteFile(id)));
    auto d = open();
    expect(QStringLiteral("Are you sure"), int(MessageBox::Yes));
    d->cmdRemove_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FTP")), 0);
    EXPECT_EQ(list(d.get())->count(), 0);
}

}
