/*
 * Exercises the main window's publishing page by clicking and typing into its widgets, then
 * compares what they show with what was stored. The state under test lives in three places:
 * database rows, the settings that clsSettings saves in the data folder, and values in the machine
 * part of the registry. A test prepares these through the fixture's helpers, brings up the issue
 * with show() or a click on its tree node, and reads the widgets back. Preparation has to come
 * before the issue is shown, because loading it is what fills in the page and repairs upload
 * targets. Dialogs, message boxes and the desktop opener are answered by handlers that must be
 * registered before the click that triggers them.
 */
#include "main/shell/BrevantFixture.h"

#include "main/members/clsMembers.h"
#include "main/members/frmSelect.h"
#include "main/issues/frmArchiveSettings.h"
#include "main/publish/frmFTPSettings.h"
#include "main/publish/frmUpload.h"
#include "main/ground/MyTab.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/ShellOpen.h"
#include "shared/settings/clsSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Ends in a backslash because tests append the issue's id directly; the values UploadIssue and
// UploadArchive are kept below that key, so each issue has its own choices.
const QString kIssueKey = QStringLiteral("Software\\BVN\\2.0\\Issue\\Publish Settings\\");

// The main window on the set-up data with the sample newsletter's issue shown; web sites,
// lists, groups and members are added by each test.
class PublishPanel : public BrevantTest
{
protected:
    // The order matters: the base set-up comes first, the data must exist before the window starts
    // on it, and the ids are then looked up by the issue's name, so no test depends on fixed
    // numbers.
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
        issue = db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'")).toInt();
        publication = db().scalar(QStringLiteral("SELECT PublicationID FROM Issue WHERE IssueID = ?"), {issue}).toInt();
        templateId = db().scalar(QStringLiteral("SELECT TemplateID FROM Issue WHERE IssueID = ?"), {issue}).toInt();
        // The name an issue page gets when it has none of its own, derived from the issue's date:
        // 2001-02-03 00:00:00 gives 20010203.htm.
        dated = QDateTime::fromString(
                    db().scalar(QStringLiteral("SELECT IssueDate FROM Issue WHERE IssueID = ?"), {issue}).toString(),
                    QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .date()
                    .toString(QStringLiteral("yyyyMMdd"))
                + QStringLiteral(".htm");
    }

    // The openers that tests install capture local lists by reference, and one test points the
    // resource folder at a temporary directory. Both settings outlast the test body, so they are
    // reset here before the next test could use them.
    void TearDown() override
    {
        ShellOpen::setOpener({});
        Folders::overrideResourceFolder(QString());
        BrevantTest::TearDown();
    }

    // Tests write rows directly to the database after the window has started, so the publications
    // and lists are loaded again before the issue's node is clicked.
    void show(qint32 issueId)
    {
        w->LoadPublications();
        w->LoadMailingLists();
        // A node clicked again is not loaded again: the home page comes between.
        click(w, QStringLiteral("_home"));
        click(w, QStringLiteral("!issue%1").arg(issueId));
    }

    // A web site with its folders (TAB-separated).
    qint32 addSite(const QString &folders)
    {
        // The row is added first because its id is what the settings are saved under. The working
        // folder is set before the id, since the id is looked up in that folder.
        const qint32 id = qint32(db().add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), QStringLiteral("Site")}}));
        clsSettings settings;
        settings.setWorkingFolder(dataFolder());
        settings.setFTPID(id);
        settings.m_sFolders = folders;
        settings.SaveFTP();
        return id;
    }

    // The default web site and folder of the publication (id) or of its archive page (-id).
    void setTarget(qint32 id, qint32 site, const QString &folder, const QString &webFileName = QString(),
                   qint32 archiveTemplate = 0)
    {
        // Setting the publication id loads what is stored for it, as target() relies on, so the
        // assignments must follow it or they would be overwritten. Fields not assigned here go
        // back as they were loaded. A negative id addresses the archive page: -5 is the archive
        // page of publication 5.
        clsSettings settings;
        settings.setWorkingFolder(dataFolder());
        settings.setPublicationID(id);
        settings.m_lDefaultFTP = site;
        settings.m_sDefaultFTPFolder = folder;
        settings.m_sWebFileName = webFileName;
        settings.m_lDefaultTemplate = archiveTemplate;
        settings.SavePublication();
    }
    // The part of the stored defaults that the upload repairs may change, read back in one go for
    // comparison.
    struct Target {
        qint32 site;
        QString folder;
        qint32 templateId;
    };
    // Reads through a new clsSettings each time, so a test sees what was really saved and not
    // values held by the window. An id of 0 in site means that no web site is set.
    Target target(qint32 id)
    {
        clsSettings settings;
        settings.setWorkingFolder(dataFolder());
        settings.setPublicationID(id);
        return {settings.m_lDefaultFTP, settings.m_sDefaultFTPFolder, settings.m_lDefaultTemplate};
    }

    // The proof address becomes the first entry of the proof recipients box when the list is
    // chosen there; an empty address still gives an entry, with empty text.
    static qint32 addList(const QString &name, const QString &proofAddress)
    {
        const qint32 id = qint32(db().add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), name}}));
        clsSettings settings;
        settings.setWorkingFolder(Folders::defaultDataFolder());
        settings.setMailingListID(id);
        settings.m_sSendingEmailPreview = proofAddress;
        settings.SaveMailingList();
        return id;
    }
    // The name is a QVariant so that a test can store a Null name, which a plain QString argument
    // would not express clearly. The flag column holds -1 for true.
    static void addGroup(const QVariant &name, qint32 list, bool preview)
    {
        db().add(QStringLiteral("Group"), {{QStringLiteral("GroupName"), name},
                                           {QStringLiteral("MailingListID"), list},
                                           {QStringLiteral("PreviewGroup"), preview ? -1 : 0}});
    }
    // Status 0 and 1 can be sent to, while the picking tests expect a member with status 2 to be
    // left out. The address also serves as the last name.
    static qint32 addMember(qint32 list, const QString &email, int status = 0)
    {
        return qint32(db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), list},
                                                          {QStringLiteral("Email"), email},
                                                          {QStringLiteral("LastName"), email},
                                                          {QStringLiteral("_Status"), status}}));
    }
    // Call it before show(): the page takes its chosen mailing list from the publication's
    // settings when the issue is loaded. The other settings of the publication are loaded first
    // and saved again with the new list.
    void defaultList(qint32 list)
    {
        clsSettings settings;
        settings.setWorkingFolder(dataFolder());
        settings.setPublicationID(publication);
        settings.m_lDefaultMailingList = list;
        settings.SavePublication();
    }

    // Keeps the order of the box, so comparing the result checks sorting and duplicates as well as
    // content.
    static QStringList entries(const QComboBox *combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    // Gives an invalid QVariant when nothing is stored, which lets tests tell "never chosen" from
    // a stored 0.
    static QVariant machine(const QString &key, const QString &name)
    {
        return Registry::read(Registry::Root::LocalMachine, key, name);
    }
    static void setMachine(const QString &key, const QString &name, int value)
    {
        Registry::write(Registry::Root::LocalMachine, key, name, value, Registry::DWord);
    }
    QString location(qint32 issueId) const
    {
        return db().scalar(QStringLiteral("SELECT LocationOnline FROM Issue WHERE IssueID = ?"), {issueId}).toString();
    }
    // Types text into a recipients box as the user does.
    static void type(QComboBox *combo, const QString &text)
    {
        // Selecting everything first makes the first key replace the old text instead of adding to
        // it. An empty text sends no keys and would leave the old one standing, so erasing is done
        // with setEditText instead.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), text);
    }
    // The page shows its verdict on typed recipients as the text colour of the edit line, black
    // for usable and red for unusable.
    static QColor textColour(const QComboBox *combo) { return combo->lineEdit()->palette().color(QPalette::Text); }

    // Looks a widget up by its object name below the window. The default type serves checks that
    // need nothing beyond QWidget, such as whether it is visible.
    template <typename T = QWidget>
    T *ctl(const char *name) const
    {
        return child<T>(w, name);
    }

    // Filled by SetUp before each test body runs; the ids belong to the sample issue, its
    // publication and its template.
    frmBrevant *w = nullptr;
    qint32 issue = 0;
    qint32 publication = 0;
    qint32 templateId = 0;
    // Includes the ".htm" ending, so a test that needs the bare date has to cut off four
    // characters.
    QString dated;
};

}

// The upload part of the frame for each kind of target, the repairs on the way, and the choices
// stored for the issue shown only where the page can go. "%S" is the web site's id, "%G" that
// of a site since removed, "%D" the issue's dated file name.
TEST_F(PublishPanel, UploadTargetsRepairsAndStates)
{
    // The table cannot hold real ids, as they are known only once the rows are added in the loop;
    // these names are turned into ids there.
    enum Site { None, TheSite, Gone };
    // In each row the first block is the state before the issue is shown and the second what must
    // be found afterwards, on the page as well as in the stored data. nullptr and "" differ: a
    // nullptr address means the page cannot go up, an empty folder means a site that offers none.
    const struct {
        const char *why;
        const char *folders;         // the one web site's folders; nullptr: no web site at all
        Site pubSite;
        const char *pubFolder;
        const char *issueLocation;
        Site archiveSite;
        const char *archiveFolder;
        const char *archiveFile;
        const char *webFileName;
        // expected
        const char *issueAddress;    // nullptr: the issue page cannot go up
        // Where this stays empty the issue's row must not have been written, even if the page
        // already shows an address.
        const char *locationAfter;
        Site pubSiteAfter;
        const char *pubFolderAfter;
        const char *archiveAddress;  // nullptr: the archive page cannot go up
        Site archiveSiteAfter;
        const char *archiveFolderAfter;
    } cases[] = {
        {"no web site at all", nullptr, None, "", "", None, "", "", "page.htm",
         nullptr, "", None, "", nullptr, None, ""},
        {"a first site, nothing set yet: both take it, the issue row is not written", "http://a.example/news\thttp://a.example/old",
         None, "", "", None, "", "", "page.htm",
         "http://a.example/news/page.htm", "", TheSite, "", "http://a.example/news/archive.htm", TheSite,
         "http://a.example/news"},
        {"the issue's site was removed: the publication's default replaces it", "http://a.example/news/", TheSite,
         "http://a.example/news/", "%G http://gone.example/", TheSite, "http://a.example/arch", "", "",
         "http://a.example/news/%D", "%S http://a.example/news/", TheSite, "http://a.example/news/",
         "http://a.example/arch/archive.htm", TheSite, "http://a.example/arch"},
        {"no location of its own: the publication's default and folder are written into the row", "http://a.example/news",
         TheSite, "http://a.example/pub", "", TheSite, "http://a.example/arch/", "past.htm", "page.htm",
         "http://a.example/pub/page.htm", "%S http://a.example/pub", TheSite, "http://a.example/pub",
         "http://a.example/arch/past.htm", TheSite, "http://a.example/arch/"},
        {"the issue's own location makes the publication's default", "http://a.example/news", None, "",
         "%S http://b.example/x", TheSite, "http://a.example/arch", "", "page.htm",
         "http://b.example/x/page.htm", "%S http://b.example/x", TheSite, "http://a.example/news",
         "http://a.example/arch/archive.htm", TheSite, "http://a.example/arch"},
        {"a site without folders: only the archive page, which has its own", "", TheSite, "", "", TheSite,
         "http://c.example/arch", "", "page.htm",
         nullptr, "", TheSite, "", "http://c.example/arch/archive.htm", TheSite, "http://c.example/arch"},
        {"the issue has a folder, the archive page none anywhere", "", TheSite, "http://a.example/pub", "", TheSite, "", "",
         "page.htm", "http://a.example/pub/page.htm", "%S http://a.example/pub", TheSite, "http://a.example/pub", nullptr,
         TheSite, ""},
        {"the archive page's site was removed: the first site and its first folder at once", "http://a.example/news",
         TheSite, "http://a.example/pub", "", Gone, "http://old.example/", "", "page.htm",
         "http://a.example/pub/page.htm", "%S http://a.example/pub", TheSite, "http://a.example/pub",
         "http://a.example/news/archive.htm", TheSite, "http://a.example/news"},
        {"the archive page's site never set, the first site has no folders", "", TheSite, "http://a.example/pub", "", None,
         "", "", "page.htm", "http://a.example/pub/page.htm", "%S http://a.example/pub", TheSite, "http://a.example/pub",
         nullptr, TheSite, ""},
    };
    // All cases run on the same issue and window, so each one has to reset whatever the repairs of
    // the case before may have written: sites, both default targets, the issue's row and the
    // stored choices.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        db().exec(QStringLiteral("DELETE FROM FTP"));
        // Adding a site and deleting its row again yields an id that was once handed out but no
        // longer has a row, as after the user removes a web site.
        const qint32 gone = addSite(QStringLiteral("http://gone.example/"));
        db().exec(QStringLiteral("DELETE FROM FTP WHERE FTPID = ?"), {gone});
        const qint32 site = c.folders ? addSite(QString::fromUtf8(c.folders)) : 0;
        // None becomes 0, the value the settings hold when no site was ever set. That is a
        // different starting point from Gone, which is an id without a row.
        const auto id = [&](Site s) { return s == TheSite ? site : s == Gone ? gone : 0; };
        const auto fill = [&](const char *pattern) {
            return QString::fromUtf8(pattern)
                .replace(QStringLiteral("%S"), QString::number(site))
                .replace(QStringLiteral("%G"), QString::number(gone))
                .replace(QStringLiteral("%D"), dated);
        };
        // The publication's own default and the archive page's are two separate records, under the
        // id and its negative, and both are written in every case so that nothing is carried over.
        setTarget(publication, id(c.pubSite), QString::fromUtf8(c.pubFolder));
        setTarget(-publication, id(c.archiveSite), QString::fromUtf8(c.archiveFolder), QString::fromUtf8(c.archiveFile));
        // The flag is set to -1 so that an unticked box later can only come from the page having
        // nowhere to go. An empty WebFileName makes the page fall back to the dated name, as the
        // case of the removed issue site expects.
        db().exec(QStringLiteral("UPDATE Issue SET LocationOnline = ?, WebFileName = ?, PreviousIssuesPage = -1 WHERE IssueID = ?"),
                  {fill(c.issueLocation), QString::fromUtf8(c.webFileName), issue});
        // Both choices are stored as ticked beforehand; whether a box then shows its tick depends
        // on its target alone.
        setMachine(kIssueKey + QString::number(issue), QStringLiteral("UploadIssue"), 1);
        setMachine(kIssueKey + QString::number(issue), QStringLiteral("UploadArchive"), 1);
        show(issue);

        auto *upload = ctl<QCheckBox>("chkUploadIssue");
        auto *archive = ctl<QCheckBox>("chkUploadArchive");
        auto *include = ctl<QCheckBox>("chkPreviousIssuesPage");
        EXPECT_EQ(upload->isEnabled(), c.issueAddress != nullptr);
        EXPECT_EQ(upload->isChecked(), c.issueAddress != nullptr) << "the stored choice, where it can go up";
        // isHidden() asks for the label's own flag. isVisible() would also be false whenever a
        // parent is not on the screen, whatever the panel decided for the label.
        EXPECT_EQ(ctl<QLabel>("labUploadIssue")->isHidden(), c.issueAddress == nullptr);
        EXPECT_EQ(ctl<QLabel>("labUploadIssue")->text(), c.issueAddress ? fill(c.issueAddress) : QString());
        EXPECT_EQ(archive->isEnabled(), c.archiveAddress != nullptr);
        EXPECT_EQ(archive->isChecked(), c.archiveAddress != nullptr);
        EXPECT_EQ(ctl<QLabel>("labUploadArchive")->isHidden(), c.archiveAddress == nullptr);
        EXPECT_EQ(ctl<QLabel>("labUploadArchive")->text(), c.archiveAddress ? fill(c.archiveAddress) : QString());
        // One page that can go up is enough for the box about previous issues: in the case of the
        // site without folders the archive page alone keeps it enabled.
        const bool any = c.issueAddress || c.archiveAddress;
        EXPECT_EQ(include->isEnabled(), any);
        EXPECT_EQ(include->isChecked(), any) << "the issue's own flag";

        EXPECT_EQ(location(issue), fill(c.locationAfter));
        // Without a web site there is no target to repair to, so the stored defaults are compared
        // only when a site exists.
        if (c.folders) {
            EXPECT_EQ(target(publication).site, id(c.pubSiteAfter));
            EXPECT_EQ(target(publication).folder, QString::fromUtf8(c.pubFolderAfter));
            EXPECT_EQ(target(-publication).site, id(c.archiveSiteAfter));
            EXPECT_EQ(target(-publication).folder, QString::fromUtf8(c.archiveFolderAfter));
        }
        // Showing the choices stores none and keeps those stored.
        EXPECT_EQ(machine(kIssueKey + QString::number(issue), QStringLiteral("UploadIssue")).toInt(), 1);
        EXPECT_EQ(machine(kIssueKey + QString::number(issue), QStringLiteral("UploadArchive")).toInt(), 1);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT PreviousIssuesPage FROM Issue WHERE IssueID = ?"), {issue}).toInt(), -1);
    }
}

// Repairs converge: a first web site gives the archive page its address at once and reaches the
// issue row on the next evaluation; an archive page without a template takes the issue's when its
// settings are saved.
TEST_F(PublishPanel, RepairsConvergeOnTheNextEvaluation)
{
    // Two folders are given so that the checks show which one the repairs take: the first.
    const qint32 site = addSite(QStringLiteral("http://a.example/news\thttp://a.example/old"));
    show(issue);
    // The first pass only gives the publication its default; the issue's row is still empty here
    // and is filled by the ValidateFTP() call below, which then finds that default in place.
    EXPECT_EQ(location(issue), QString());
    EXPECT_EQ(target(-publication).templateId, templateId) << "saved with the first site";
    EXPECT_EQ(target(-publication).folder, QStringLiteral("http://a.example/news"));
    EXPECT_EQ(ctl<QLabel>("labUploadArchive")->text(), QStringLiteral("http://a.example/news/archive.htm"));
    EXPECT_FALSE(ctl<QLabel>("labUploadArchive")->isHidden());
    w->ValidateFTP();
    // The row now names the site and its first folder, so the issue no longer depends on the
    // publication's default.
    EXPECT_EQ(location(issue), QStringLiteral("%1 http://a.example/news").arg(site));
    EXPECT_EQ(target(-publication).folder, QStringLiteral("http://a.example/news"));
    EXPECT_EQ(ctl<QLabel>("labUploadArchive")->text(), QStringLiteral("http://a.example/news/archive.htm"));
    EXPECT_EQ(ctl<QLabel>("labUploadIssue")->text(), QStringLiteral("http://a.example/news/") + dated);
    // No choice was ever made for this issue, and two evaluations with both pages ready must not
    // create one; an invalid value shows that nothing was written, not even a 0.
    EXPECT_FALSE(machine(kIssueKey + QString::number(issue), QStringLiteral("UploadIssue")).isValid());
    EXPECT_FALSE(machine(kIssueKey + QString::number(issue), QStringLiteral("UploadArchive")).isValid());

    // An issue that no longer exists leaves the frame as it was.
    ctl<QLabel>("labUploadIssue")->setText(QStringLiteral("kept"));
    // The row goes away behind the window's back while its page is still shown. The marker text
    // set just before would be replaced if the evaluation went on without a row.
    db().exec(QStringLiteral("DELETE FROM Issue WHERE IssueID = ?"), {issue});
    w->ValidateFTP();
    EXPECT_EQ(ctl<QLabel>("labUploadIssue")->text(), QStringLiteral("kept"));
}

// The user's click on the archive box stores it for the issue and works the frame out again;
// with no web site the boxes come up disabled and unticked but keep what was stored.
TEST_F(PublishPanel, OnlyTheUsersClickStoresAnUploadChoice)
{
    // Stored before any web site exists, so the box has a choice it cannot show yet.
    setMachine(kIssueKey + QString::number(issue), QStringLiteral("UploadIssue"), 1);
    show(issue);
    EXPECT_FALSE(machine(QStringLiteral("Software\\BVN\\2.0\\Publication\\Publish Settings\\%1").arg(publication),
                         QStringLiteral("EmailIssue"))
                     .isValid())
        << "loading the issue stores no e-mail choice";
    auto *upload = ctl<QCheckBox>("chkUploadIssue");
    EXPECT_FALSE(upload->isEnabled());
    EXPECT_FALSE(upload->isChecked());
    // An unticked box on a page that cannot go up must not be taken for the user's decision, or
    // the choice would be lost before the first site is set up.
    EXPECT_EQ(machine(kIssueKey + QString::number(issue), QStringLiteral("UploadIssue")).toInt(), 1);

    addSite(QStringLiteral("http://a.example/news"));
    show(issue);
    EXPECT_TRUE(upload->isChecked()) << "shows again once a site exists";
    auto *archive = ctl<QCheckBox>("chkUploadArchive");
    ASSERT_TRUE(archive->isEnabled());
    // click() acts like the user and emits clicked(). Nothing was stored for the archive page, so
    // the box started unticked and the click ticks it and stores 1.
    archive->click();
    EXPECT_EQ(machine(kIssueKey + QString::number(issue), QStringLiteral("UploadArchive")).toInt(), 1);
    EXPECT_TRUE(archive->isChecked());
    EXPECT_EQ(ctl<QLabel>("labUploadArchive")->text(), QStringLiteral("http://a.example/news/archive.htm"))
        << "the click worked the frame out again";
    // The box showed the stored 1 as a tick, so this click removes the tick and stores 0.
    upload->click();
    EXPECT_EQ(machine(kIssueKey + QString::number(issue), QStringLiteral("UploadIssue")).toInt(), 0);
    // setChecked() changes the box without emitting clicked(). The stored 0 stays although the box
    // is now ticked, which is how loading an issue can set the boxes without recording a choice.
    upload->setChecked(true);
    EXPECT_EQ(machine(kIssueKey + QString::number(issue), QStringLiteral("UploadIssue")).toInt(), 0) << "set by code";
}

// The address links hand only web addresses to the desktop, exactly as shown.
TEST_F(PublishPanel, AddressLinksOpenOnlyWebAddresses)
{
    QStringList opened;
    // Takes the place of the desktop for the whole test, so no browser starts; returning true
    // reports the address as opened.
    ShellOpen::setOpener([&](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    // Two web addresses must pass; other schemes, a bare path, an address without a scheme and an
    // empty text must lead to no call at all.
    const struct {
        const char *shown;
        bool opens;
    } cases[] = {
        {"http://a.example/news/page.htm", true},
        {"https://a.example/news/archive.htm", true},
        {"mailto:someone@example.com", false},
        {"file:///etc/passwd", false},
        {"/home/user/page.htm", false},
        {"javascript:alert(1)", false},
        {"a.example/news/page.htm", false},
        {"", false},
    };
    for (const auto &c : cases) {
        for (const char *name : {"labUploadIssue", "labUploadArchive"}) {
            opened.clear();
            auto *link = child<QLabel>(w, name);
            // The text is put into the label directly, as the click is expected to use what the
            // label shows. No web site exists here, so the label also has to be made visible
            // before it is clicked.
            link->setText(QString::fromUtf8(c.shown));
            link->setVisible(true);
            QTest::mouseClick(link, Qt::LeftButton);
            EXPECT_EQ(opened, c.opens ? QStringList{QString::fromUtf8(c.shown)} : QStringList()) << name << " " << c.shown;
        }
    }
}

// What each recipients box offers for a list: the proof address and the preview groups, or
// "All Members" and the other groups, by name; a Null group name shows as two apostrophes.
TEST_F(PublishPanel, ChooserContentsPerList)
{
    // The groups are added out of order and with a Null name among them, so a correct list can
    // only come from sorting: the Null name first, then Alpha, then Zeta.
    const qint32 full = addList(QStringLiteral("Full"), QStringLiteral("proof@example.com"));
    addGroup(QStringLiteral("Zeta readers"), full, true);
    // A QVariant made from the type alone holds no value, so the database receives Null and not an
    // empty string.
    addGroup(QVariant(QMetaType(QMetaType::QString)), full, true);
    addGroup(QStringLiteral("Alpha readers"), full, true);
    addGroup(QStringLiteral("Staff"), full, false);
    addGroup(QStringLiteral("Board"), full, false);
    const qint32 bare = addList(QStringLiteral("Bare"), QString());
    defaultList(full);
    show(issue);
    auto *proofList = ctl<QComboBox>("cboPreviewMailingList");
    auto *proof = ctl<QComboBox>("cboPreviewGroup");
    auto *publishList = ctl<QComboBox>("cboPublishMailingList");
    auto *publish = ctl<QComboBox>("cboPublishGroup");

    const struct {
        const char *why;
        qint32 list;
        QStringList proofEntries;
        QStringList publishEntries;
    } cases[] = {
        {"proof address, preview groups; the others to publish", full,
         {QStringLiteral("proof@example.com"), QStringLiteral("'' Group"), QStringLiteral("'Alpha readers' Group"),
          QStringLiteral("'Zeta readers' Group")},
         {QStringLiteral("All Members"), QStringLiteral("'Board' Group"), QStringLiteral("'Staff' Group")}},
        {"no proof address and no groups", bare, {QString()}, {QStringLiteral("All Members")}},
    };
    for (const auto &c : cases) {
        // The list boxes carry the MailingListID as item data, so a list is found by its id and
        // not by its place in the box.
        proofList->setCurrentIndex(proofList->findData(c.list));
        publishList->setCurrentIndex(publishList->findData(c.list));
        // For the list without proof address the box is not empty: it has one entry whose text is
        // empty, and that entry is chosen.
        EXPECT_EQ(entries(proof), c.proofEntries) << c.why;
        EXPECT_EQ(proof->currentIndex(), 0) << c.why;
        EXPECT_TRUE(ctl<QPushButton>("cmdPreviewSend")->isEnabled()) << c.why << ": an entry is chosen";
        EXPECT_EQ(entries(publish), c.publishEntries) << c.why;
        EXPECT_EQ(publish->currentIndex(), 0) << c.why;
        // Item data 0 marks the entry that is no group, the proof address; the entries after it
        // carry the id of their group.
        EXPECT_EQ(proof->itemData(0).toInt(), 0);
        for (int i = 1; i < proof->count(); ++i)
            EXPECT_GT(proof->itemData(i).toInt(), 0) << "a GroupID";
    }

    // Without a proof list the box stays as it was, members cannot be picked, and a typed
    // address can still be sent to.
    proof->setCurrentIndex(0);
    // Index -1 means that no list is chosen. The single empty entry found next is the one left
    // from the list without an address, so the box was not refilled.
    proofList->setCurrentIndex(-1);
    EXPECT_EQ(entries(proof), QStringList{QString()});
    EXPECT_FALSE(ctl<QPushButton>("cmdPreviewMembers")->isEnabled());
    type(proof, QStringLiteral("someone@example.com"));
    EXPECT_EQ(proof->currentIndex(), -1) << "a typed address is no entry";
    EXPECT_TRUE(ctl<QPushButton>("cmdPreviewSend")->isEnabled());
    proofList->setCurrentIndex(0);
    EXPECT_TRUE(ctl<QPushButton>("cmdPreviewMembers")->isEnabled());
}

// What the publish recipients box decides while it is typed into: with e-mail ticked a usable
// recipient enables "Publish Now" in black, an unusable one disables it in red; without e-mail
// the upload boxes decide; an issue that cannot be built stays disabled and keeps its colour.
TEST_F(PublishPanel, JudgingThePublishRecipients)
{
    addList(QStringLiteral("Readers"), QStringLiteral("proof@example.com"));
    // Copies the sample issue but with template 0 and content style 0, which needs a template, so
    // the copy can never be built.
    db().exec(QStringLiteral("INSERT INTO Issue (PublicationID, IssueName, IssueDate, TemplateID, ContentStyle) "
                             "SELECT PublicationID, 'Unbuildable', IssueDate, 0, 0 FROM Issue WHERE IssueID = ?"),
              {issue});
    // The row just added has the highest id, which saves searching for it by name.
    const qint32 unbuildable = db().scalar(QStringLiteral("SELECT MAX(IssueID) FROM Issue")).toInt();
    const QColor red(255, 0, 0);
    const QColor black(Qt::black);
    // The colour is expected to change only when the address is really judged: in the rows without
    // e-mail and in the one that cannot be built it keeps the red it started with, even for a
    // valid address.
    const struct {
        const char *why;
        qint32 issueId;
        bool email;
        bool upload;
        const char *typed;
        bool enabled;
        QColor colour;
    } cases[] = {
        {"a valid address", issue, true, false, "reader@example.com", true, black},
        {"half an address", issue, true, false, "reader@exa", false, red},
        {"without e-mail the upload box decides", issue, false, true, "reader@exa", true, red},
        {"without e-mail or upload", issue, false, false, "reader@example.com", false, red},
        {"an issue that cannot be built", unbuildable, true, false, "reader@example.com", false, red},
    };
    // The tree has to learn of the added issue before its node can be clicked.
    w->LoadPublications();
    for (const auto &c : cases) {
        click(w, QStringLiteral("!issue%1").arg(c.issueId));
        auto *publish = ctl<QComboBox>("cboPublishGroup");
        // Ticking e-mail and typing "x" brings every case to the same start, red text. The boxes
        // are set to the case's values only after that; otherwise a colour left by the case before
        // could pass for a result.
        ctl<QCheckBox>("chkEmailIssue")->setChecked(true);
        type(publish, QStringLiteral("x"));
        ASSERT_EQ(textColour(publish), red);
        ctl<QCheckBox>("chkUploadIssue")->setChecked(c.upload);
        ctl<QCheckBox>("chkEmailIssue")->setChecked(c.email);
        type(publish, QString::fromUtf8(c.typed));
        // Typed text matches no entry, so the box must not go on reporting the entry that was
        // chosen before.
        EXPECT_EQ(publish->currentIndex(), -1) << c.why;
        EXPECT_EQ(ctl<QPushButton>("cmdPublish")->isEnabled(), c.enabled) << c.why;
        EXPECT_EQ(textColour(publish), c.colour) << c.why;
    }

    // Choosing an entry again makes it usable.
    click(w, QStringLiteral("!issue%1").arg(issue));
    auto *publish = ctl<QComboBox>("cboPublishGroup");
    ctl<QCheckBox>("chkEmailIssue")->setChecked(true);
    type(publish, QStringLiteral("nobody"));
    // Typing left the index at -1, so choosing entry 0 is a real change and raises the signal that
    // has the recipients judged again.
    publish->setCurrentIndex(0);
    EXPECT_EQ(publish->currentText(), QStringLiteral("All Members"));
    EXPECT_TRUE(ctl<QPushButton>("cmdPublish")->isEnabled());
    EXPECT_EQ(textColour(publish), black);
}

// The readiness rule: "Publish Now" needs an issue that can be built, its template still being
// there, and a way of publishing; e-mail needs a chosen list.
TEST_F(PublishPanel, ReadinessRule)
{
    addList(QStringLiteral("Readers"), QStringLiteral("proof@example.com"));
    // The content styles in the rows are 0 for articles, which need a template, 1 for own HTML and
    // 2 for a text e-mail, which do not. Template 9999 stands for an id that has no template
    // behind it.
    const struct {
        const char *why;
        int templateId;      // -1: the sample's template
        int contentStyle;
        bool email;
        bool listChosen;
        bool upload;
        bool enabled;
    } cases[] = {
        {"e-mail to a chosen list", -1, 0, true, true, false, true},
        {"e-mail without a list", -1, 0, true, false, false, false},
        {"upload only", -1, 0, false, false, true, true},
        {"nothing ticked", -1, 0, false, true, false, false},
        {"a template that is gone", 9999, 0, true, true, true, false},
        {"no template, articles", 0, 0, true, true, true, false},
        {"own HTML needs no template", 0, 1, true, true, false, true},
        {"a text e-mail needs no template", 0, 2, false, false, true, true},
    };
    // Filled in the order of the cases, so issues[i] belongs to cases[i]. All rows are added
    // before the tree is loaded, so one load is enough.
    std::vector<qint32> issues;
    for (const auto &c : cases) {
        db().exec(QStringLiteral("INSERT INTO Issue (PublicationID, IssueName, IssueDate, TemplateID, ContentStyle) "
                                 "SELECT PublicationID, ?, IssueDate, ?, ? FROM Issue WHERE IssueID = ?"),
                  {QString::fromUtf8(c.why), c.templateId < 0 ? templateId : c.templateId, c.contentStyle, issue});
        issues.push_back(db().scalar(QStringLiteral("SELECT MAX(IssueID) FROM Issue")).toInt());
    }
    w->LoadPublications();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        click(w, QStringLiteral("!issue%1").arg(issues[i]));
        // The boxes are set after the click, because loading the issue sets them too and would
        // undo the case's values.
        ctl<QCheckBox>("chkUploadIssue")->setChecked(c.upload);
        ctl<QCheckBox>("chkEmailIssue")->setChecked(c.email);
        auto *lists = ctl<QComboBox>("cboPublishMailingList");
        lists->setCurrentIndex(c.listChosen ? 0 : -1);
        EXPECT_EQ(ctl<QPushButton>("cmdPublish")->isEnabled(), c.enabled) << c.why;
        // The recipients box weighs in on the same rule and never overrides it.
        auto *recipients = ctl<QComboBox>("cboPublishGroup");
        // A valid address must not lift another obstacle: with e-mail ticked and no list chosen
        // the button stays disabled.
        recipients->setEditText(QStringLiteral("reader@example.com"));
        EXPECT_EQ(ctl<QPushButton>("cmdPublish")->isEnabled(), c.enabled) << c.why << ": a valid address typed";
        recipients->setEditText(QString());
        // Missing recipients matter only when e-mail is ticked. "upload only" stays enabled with
        // the box empty, while "e-mail to a chosen list" becomes disabled.
        EXPECT_EQ(ctl<QPushButton>("cmdPublish")->isEnabled(), c.enabled && !c.email) << c.why << ": recipients erased";
        recipients->setCurrentIndex(0);
        EXPECT_EQ(ctl<QPushButton>("cmdPublish")->isEnabled(), c.enabled) << c.why << ": an entry chosen";
        // The frame's refresh ends on the same rule.
        w->ValidateFTP();
        // With no web site stored, the refresh removes the tick that the test set by code. "upload
        // only" then has no way of publishing left and turns false; an e-mail case does not rely
        // on that tick and keeps its result.
        EXPECT_EQ(ctl<QPushButton>("cmdPublish")->isEnabled(), c.enabled && (c.email || !c.upload)) << c.why
            << ": with no web site the refresh unticks the upload box";
    }
}

// Picking members one by one, for the proof copy and for the mailing: the dialog opens on the
// chosen list with the earlier pick; OK makes "Selected Members" the entry (once) and the set the
// pick; Cancel changes nothing; choosing another entry drops the entry and empties that set only.
TEST_F(PublishPanel, PickingMembers)
{
    // One publish group and one preview group give both recipients boxes a second entry, which the
    // last step of the loop needs to move to.
    const qint32 list = addList(QStringLiteral("Readers"), QStringLiteral("proof@example.com"));
    addGroup(QStringLiteral("Staff"), list, false);
    addGroup(QStringLiteral("Proofers"), list, true);
    const qint32 ann = addMember(list, QStringLiteral("ann@example.com"));
    const qint32 bob = addMember(list, QStringLiteral("bob@example.com"), 1);
    addMember(list, QStringLiteral("gone@example.com"), 2);
    defaultList(list);
    show(issue);
    ctl<QCheckBox>("chkEmailIssue")->setChecked(true);

    // Ties a button to its box and to the set it fills; "other" is the set of the opposite
    // chooser, which must come through untouched.
    struct Chooser {
        const char *button;
        const char *recipients;
        clsMembers *set;
        clsMembers *other;
    };
    const Chooser choosers[] = {
        {"cmdPreviewMembers", "cboPreviewGroup", w->ProofRecipients(), w->Recipients()},
        {"cmdSelectRecipients", "cboPublishGroup", w->Recipients(), w->ProofRecipients()},
    };
    for (const Chooser &ch : choosers) {
        SCOPED_TRACE(ch.button);
        auto *recipients = child<QComboBox>(w, ch.recipients);
        // The entries without "Selected Members", used as the reference for Cancel, for the added
        // entry and for its removal.
        const QStringList before = entries(recipients);
        // The other set gets a pick of its own, so that an accidental clear or overwrite of it
        // shows at the end of the round.
        ch.other->Clear();
        ch.other->Add(ann);

        QList<qint32> offered;
        // Registered before the click, as the dialog is modal and the click does not return until
        // it is closed. What the test needs is copied out inside the handler, while the dialog
        // exists.
        onNextModal([&](QDialog *d) {
            auto *picker = qobject_cast<frmSelect *>(d);
            ASSERT_NE(picker, nullptr);
            offered = picker->Members.Ids();
            EXPECT_EQ(picker->MailingListID, list);
            picker->reject();
        });
        ch.set->Clear();
        ch.set->Add(bob);
        child<QPushButton>(w, ch.button)->click();
        EXPECT_EQ(offered, QList<qint32>{bob}) << "the earlier pick is marked";
        EXPECT_EQ(entries(recipients), before) << "Cancel";
        EXPECT_EQ(ch.set->Ids(), QList<qint32>{bob}) << "Cancel";

        // The second round starts with "Selected Members" already in the box and must not add it
        // again.
        for (int round = 0; round < 2; ++round) {
            onNextModal([&](QDialog *d) {
                auto *picker = qobject_cast<frmSelect *>(d);
                picker->cmdSelectAll_Click();
                picker->cmdAdd_Click();
                picker->cmdOK_Click();
            });
            child<QPushButton>(w, ch.button)->click();
            EXPECT_EQ(entries(recipients), before + QStringList{QStringLiteral("Selected Members")}) << round;
            EXPECT_EQ(recipients->currentText(), QStringLiteral("Selected Members"));
            QList<qint32> picked = ch.set->Ids();
            // The order in which the dialog hands members back is not part of the rule, so the ids
            // are sorted before comparing. The member with status 2 has to be missing although
            // everything was selected.
            std::sort(picked.begin(), picked.end());
            EXPECT_EQ(picked, (QList<qint32>{ann, bob})) << "only members that can be sent to";
        }

        // Entry 1 is the group in either box. Leaving "Selected Members" removes that entry and
        // empties its set, so an old pick cannot be mailed later.
        recipients->setCurrentIndex(1);
        EXPECT_EQ(entries(recipients), before);
        EXPECT_EQ(ch.set->Count(), 0);
        EXPECT_EQ(ch.other->Ids(), QList<qint32>{ann}) << "the other chooser's pick stays";
    }
}

// A member picked before is handed to the dialog again; once the member's address is excluded
// or the member has left, confirming the pick does not keep the member.
TEST_F(PublishPanel, PickedMembersStillPassTheSendingTest)
{
    const qint32 list = addList(QStringLiteral("Readers"), QStringLiteral("proof@example.com"));
    const qint32 ann = addMember(list, QStringLiteral("ann@example.com"));
    const qint32 bob = addMember(list, QStringLiteral("bob@example.com"));
    const qint32 cid = addMember(list, QStringLiteral("cid@example.com"));
    defaultList(list);
    show(issue);
    ctl<QCheckBox>("chkEmailIssue")->setChecked(true);
    // Both changes are made after the page was loaded, so they count only if members are tested
    // again when the pick is confirmed. The excluded address is written with different capitals
    // and must still match bob's.
    db().add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), list}, {QStringLiteral("Email"), QStringLiteral("BOB@example.com")}});
    db().exec(QStringLiteral("UPDATE Member SET [_Status] = 2 WHERE MemberID = ?"), {cid});
    for (const char *button : {"cmdSelectRecipients", "cmdPreviewMembers"}) {
        clsMembers *set = QLatin1String(button) == QLatin1String("cmdPreviewMembers") ? w->ProofRecipients() : w->Recipients();
        set->Clear();
        // The ids are put into the set directly, as if picked while they could still be sent to,
        // and not in the order of their numbers.
        for (const qint32 id : {cid, bob, ann})
            set->Add(id);
        // OK is pressed with nothing selected or added, so the result can only come from the
        // members handed to the dialog. Of cid, bob and ann only ann remains.
        onNextModal([](QDialog *d) { qobject_cast<frmSelect *>(d)->cmdOK_Click(); });
        ctl<QPushButton>(button)->click();
        EXPECT_EQ(set->Ids(), QList<qint32>{ann}) << button;
    }
}

// Changing the mailing list refills its recipients box on "All Members" and keeps the pick.
TEST_F(PublishPanel, AnotherListKeepsThePick)
{
    const qint32 first = addList(QStringLiteral("First"), QStringLiteral("proof@example.com"));
    // The second list differs in its proof address and has a group of its own, so a refilled box
    // cannot be mistaken for the old one.
    const qint32 second = addList(QStringLiteral("Second"), QStringLiteral("other@example.com"));
    addGroup(QStringLiteral("Staff"), second, false);
    const qint32 ann = addMember(first, QStringLiteral("ann@example.com"));
    defaultList(first);
    show(issue);
    ctl<QCheckBox>("chkEmailIssue")->setChecked(true);
    onNextModal([](QDialog *d) {
        auto *picker = qobject_cast<frmSelect *>(d);
        picker->cmdSelectAll_Click();
                picker->cmdAdd_Click();
        picker->cmdOK_Click();
    });
    ctl<QPushButton>("cmdSelectRecipients")->click();
    ASSERT_EQ(w->Recipients()->Ids(), QList<qint32>{ann});
    auto *lists = ctl<QComboBox>("cboPublishMailingList");
    // The publish box loses "Selected Members" in the refill, but the set behind it keeps ann, who
    // belongs to the first list.
    lists->setCurrentIndex(lists->findData(second));
    EXPECT_EQ(entries(ctl<QComboBox>("cboPublishGroup")), (QStringList{QStringLiteral("All Members"), QStringLiteral("'Staff' Group")}));
    EXPECT_EQ(w->Recipients()->Ids(), QList<qint32>{ann});
    auto *proofLists = ctl<QComboBox>("cboPreviewMailingList");
    // The Staff group is no preview group, so the proof box holds just the second list's address.
    proofLists->setCurrentIndex(proofLists->findData(second));
    EXPECT_EQ(entries(ctl<QComboBox>("cboPreviewGroup")), QStringList{QStringLiteral("other@example.com")});
}

// The print copy is built anew and opened; when it cannot be written the user is told, and a
// copy left by an earlier build is not opened in its place.
TEST_F(PublishPanel, PrintCopy)
{
    // The draft file is copied to a temporary resource folder so that the test can delete it later
    // without touching the real one. The source path is resolved before the override, which would
    // otherwise point it at the empty folder.
    QTemporaryDir resources;
    QFile::copy(Folders::resourcePath(QStringLiteral("bvndraft.rtf")), resources.filePath(QStringLiteral("bvndraft.rtf")));
    Folders::overrideResourceFolder(resources.path());
    QStringList opened;
    ShellOpen::setOpener([&](const QUrl &url) {
        opened << url.toLocalFile();
        return true;
    });
    show(issue);
    // The copy is named after the publication and the issue's date. Cutting ".htm" off
    // "20010203.htm" gives "20010203", so publication 4 gets Preview/4_20010203.rtf.
    const QString copy = QFileInfo(dataFolder() + QStringLiteral("/Preview/%1_%2.rtf")
                                                      .arg(publication)
                                                      .arg(dated.chopped(4)))
                             .absoluteFilePath();
    ctl<QPushButton>("cmdPrintCopy")->click();
    ASSERT_EQ(opened.size(), 1);
    // Only the file names are compared, so a different spelling of the same folder does not
    // matter.
    EXPECT_EQ(QFileInfo(opened.first()).fileName(), QFileInfo(copy).fileName());
    EXPECT_TRUE(QFile(copy).size() > 0);

    // Without the draft file the next build has to fail, while the copy from the first build still
    // lies in the Preview folder.
    QFile::remove(resources.filePath(QStringLiteral("bvndraft.rtf")));
    opened.clear();
    // The expected message and its answer are registered first, since the box appears during the
    // click.
    expect(QStringLiteral("could not be written"), int(MessageBox::OK));
    ctl<QPushButton>("cmdPrintCopy")->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(copy)) << "the earlier copy is not left to be taken for this one";
}

// Without a template the notice stands in one line from the top left corner in red.
TEST_F(PublishPanel, TemplateNotice)
{
    // Template 0 with content style 0 is the combination that cannot be built; the row is changed
    // before the issue is shown, so the notice is decided on loading.
    db().exec(QStringLiteral("UPDATE Issue SET TemplateID = 0, ContentStyle = 0 WHERE IssueID = ?"), {issue});
    show(issue);
    child<MyTab>(w, "tabIssue")->setActiveTab(2);
    auto *notice = ctl<QLabel>("picWarning");
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->text(), QStringLiteral("No template selected"));
    EXPECT_FALSE(notice->wordWrap());
    EXPECT_EQ(notice->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(notice->font().bold());
}

// The first web site: the editor's site is stored with its folders and becomes the default of
// every publication and archive page without a folder; a cancelled set-up stores nothing; with
// sites present the list opens and nothing is written by the command.
TEST_F(PublishPanel, UploadLocationsCommand)
{
    // Collected before the command runs, calendar included, because the new site must reach each
    // of these publications.
    const QList<qint32> all = [] {
        QList<qint32> ids;
        for (const QSqlRecord &r : db().rows(QStringLiteral("SELECT PublicationID FROM Publication")))
            ids << r.value(0).toInt();
        return ids;
    }();
    const qint32 calendar =
        db().scalar(QStringLiteral("SELECT PublicationID FROM Publication WHERE PublicationTypeID = 1")).toInt();
    // A folder without a site is enough to count as set: this publication must keep it, while its
    // archive page, which has none, gets the new default.
    setTarget(publication, 0, QStringLiteral("http://kept.example/"));
    show(issue);

    // No handler is given, so nothing is entered in the dialog; with no name for the site the
    // command must not leave an empty row behind.
    onNextModal();
    w->mnuFTPSettings_Click();
    EXPECT_EQ(dialogs.back(), QStringLiteral("frmFTPSettings"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM FTP")).toInt(), 0) << "no name: nothing stored";

    onNextModal([](QDialog *d) {
        auto *editor = qobject_cast<frmFTPSettings *>(d);
        editor->m_sSettingsName = QStringLiteral("My Site");
        editor->m_sHost = QStringLiteral("ftp.example.com");
        editor->m_sLogin = QStringLiteral("me");
        editor->m_sPassword = QStringLiteral("secret");
        // Connecting put the home page in front of the folders the user added.
        editor->m_sHomePage = QStringLiteral("http://a.example/");
        editor->m_sFolders = QStringLiteral("http://a.example\thttp://a.example/news\thttp://a.example/old");
        editor->accept();
    });
    w->mnuFTPSettings_Click();
    const qint32 site = db().scalar(QStringLiteral("SELECT FTPID FROM FTP WHERE FTPName = 'My Site'")).toInt();
    // The checks that follow are keyed by this id, so the test stops here if the site was not
    // stored.
    ASSERT_GT(site, 0);
    {
        // A new clsSettings reads the site back from storage, which shows that the editor's values
        // were saved and not just kept in memory.
        clsSettings settings;
        settings.setWorkingFolder(dataFolder());
        settings.setFTPID(site);
        EXPECT_EQ(settings.m_sHost, QStringLiteral("ftp.example.com"));
        EXPECT_EQ(settings.m_sFolders, QStringLiteral("http://a.example\thttp://a.example/news\thttp://a.example/old"));
    }
    for (const qint32 id : all) {
        if (id == publication) {
            EXPECT_EQ(target(id).folder, QStringLiteral("http://kept.example/")) << "had a folder";
            EXPECT_EQ(target(-id).site, site) << "its archive page had none";
            EXPECT_EQ(target(-id).folder, QStringLiteral("http://a.example/news"));
        } else {
            EXPECT_EQ(target(id).site, site) << id;
            EXPECT_EQ(target(id).folder, QStringLiteral("http://a.example/news")) << id;
        }
    }
    // The settings file itself is looked for, since a calendar's archive page must not be created
    // even with default values.
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/Settings/a%1.bvl").arg(calendar)))
        << "a calendar has no archive page";
    // The issue was not shown again after the command, so the enabled box comes from the command's
    // own refresh.
    EXPECT_TRUE(ctl<QCheckBox>("chkUploadArchive")->isEnabled()) << "the frame was worked out again";

    // A site exists now, so the same command must open the list instead of the editor, and closing
    // it leaves the single row alone.
    onNextModal();
    w->mnuFTPSettings_Click();
    EXPECT_EQ(dialogs.back(), QStringLiteral("frmListFTP"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM FTP")).toInt(), 1);
    EXPECT_FALSE(ctl("picSnapshot")->isVisible());
}

// The archive page's settings: the dialog opens on the archive page and what it confirms is
// stored over the loaded settings; Cancel stores nothing.
TEST_F(PublishPanel, ArchivePageSettingsCommand)
{
    const qint32 site = addSite(QStringLiteral("http://a.example/news"));
    // The archive page is given a site, folder, file name and template of its own, so showing the
    // issue has nothing to repair and the label starts from known values.
    setTarget(-publication, site, QStringLiteral("http://a.example/news"), QStringLiteral("old.htm"), templateId);
    show(issue);
    qint32 opened = 0;
    onNextModal([&](QDialog *d) {
        auto *dialog = qobject_cast<frmArchiveSettings *>(d);
        opened = dialog->m_lPublicationID;
        // A value is changed before the dialog is rejected, to prove that Cancel discards it: the
        // label still ends in old.htm.
        dialog->m_sWebFileName = QStringLiteral("ignored.htm");
        dialog->reject();
    });
    ctl<QPushButton>("cmdUploadArchiveSettings")->click();
    // The negative id tells the dialog that it edits the archive page and not the publication
    // itself.
    EXPECT_EQ(opened, -publication);
    EXPECT_EQ(ctl<QLabel>("labUploadArchive")->text(), QStringLiteral("http://a.example/news/old.htm"));

    onNextModal([&](QDialog *d) {
        auto *dialog = qobject_cast<frmArchiveSettings *>(d);
        dialog->m_sDefaultFTPFolder = QStringLiteral("http://a.example/past/");
        dialog->m_sWebFileName = QStringLiteral("past.htm");
        // Confirming takes both steps here: the flag that allows saving is set first, then the
        // dialog is accepted. Only folder and file name are changed; site and template stay as
        // loaded.
        dialog->OKToSave = true;
        dialog->accept();
    });
    ctl<QPushButton>("cmdUploadArchiveSettings")->click();
    EXPECT_EQ(target(-publication).folder, QStringLiteral("http://a.example/past/"));
    EXPECT_EQ(ctl<QLabel>("labUploadArchive")->text(), QStringLiteral("http://a.example/past/past.htm"));
    // The flag must be down again once the command is done.
    EXPECT_FALSE(w->m_bNoTab);
}

// The issue page's settings: the dialog is offered the dated name; OK stores the name and the
// location it hands back (none chosen: the publication's default applies again); Cancel nothing.
TEST_F(PublishPanel, IssuePageSettingsCommand)
{
    // A Null file name forces the dialog's offer to come from the issue's date, and the empty
    // location means that the publication's default applies.
    db().exec(QStringLiteral("UPDATE Issue SET LocationOnline = '', WebFileName = NULL WHERE IssueID = ?"), {issue});
    show(issue);
    QString offered;
    onNextModal([&](QDialog *d) {
        auto *dialog = qobject_cast<frmUpload *>(d);
        offered = dialog->WebFileName();
        dialog->reject();
    });
    ctl<QPushButton>("cmdUploadIssueSettings")->click();
    EXPECT_EQ(offered, dated);
    // The name was offered but not confirmed, so the column must still be Null and not hold the
    // dated name.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT WebFileName FROM Issue WHERE IssueID = ?"), {issue}).isNull());

    onNextModal([&](QDialog *d) {
        auto *dialog = qobject_cast<frmUpload *>(d);
        // No location is chosen before confirming, so the offered name is stored and the location
        // stays empty.
        dialog->OK = true;
        dialog->accept();
    });
    ctl<QPushButton>("cmdUploadIssueSettings")->click();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT WebFileName FROM Issue WHERE IssueID = ?"), {issue}).toString(), dated);
    EXPECT_EQ(location(issue), QString());
    EXPECT_FALSE(w->m_bNoTab);

    // A stored location whose first word is no site id is reported, and nothing is stored.
    db().exec(QStringLiteral("UPDATE Issue SET LocationOnline = 'x http://a.example/' WHERE IssueID = ?"), {issue});
    // The page is loaded again with the bad location in place; "x" stands where the site's id is
    // expected.
    show(issue);
    // The message is announced before the click and answered with Abort. The check after it makes
    // sure the snapshot is not left covering the page when the command ends early.
    expect(QStringLiteral("Type mismatch"), int(MessageBox::Abort));
    ctl<QPushButton>("cmdUploadIssueSettings")->click();
    EXPECT_FALSE(ctl("picSnapshot")->isVisible());
}
