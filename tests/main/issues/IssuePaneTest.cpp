#include "main/shell/BrevantFixture.h"

#include "main/issues/ctlIssue.h"
#include "main/members/clsMembers.h"
#include "main/render/PreviewBrowser.h"
#include "main/ground/MyTab.h"
#include "platform/Registry.h"
#include "shared/settings/clsSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWebEngineView>

namespace {

const QString kPublicationKey = QStringLiteral("Software\\BVN\\2.0\\Publication\\Publish Settings\\");
const QString kIssueKey = QStringLiteral("Software\\BVN\\2.0\\Issue\\Publish Settings\\");

// The main window on the set-up data with the sample publication's issue, a second issue of the
// same publication, and mailing lists of their own with groups.
class IssuePane : public BrevantTest
{
protected:
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
        issue = db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'")).toInt();
        publication = db().scalar(QStringLiteral("SELECT PublicationID FROM Issue WHERE IssueID = ?"), {issue}).toInt();
        db().exec(QStringLiteral("INSERT INTO Issue (PublicationID, IssueName, IssueDate, TemplateID, ContentStyle) "
                                 "SELECT PublicationID, 'Second Issue', IssueDate, TemplateID, ContentStyle FROM Issue "
                                 "WHERE IssueID = ?"),
                  {issue});
        second = db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Second Issue'")).toInt();
    }

    // The lists and the tree take up the rows a test wrote, and the issue's pane is loaded.
    frmBrevant *startOn(qint32 issueId)
    {
        relist();
        click(w, QStringLiteral("!issue%1").arg(issueId));
        return w;
    }

    void relist()
    {
        w->LoadPublications();
        w->LoadMailingLists();
    }

    static qint32 addList(const QVariant &name)
    {
        db().exec(QStringLiteral("INSERT INTO MailingList (MailingListName) VALUES (?)"), {name});
        return db().scalar(QStringLiteral("SELECT MAX(MailingListID) FROM MailingList")).toInt();
    }

    // A web site with one folder, so that both upload boxes can be used.
    static void addSite()
    {
        const qint32 id = qint32(db().add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), QStringLiteral("Site")}}));
        clsSettings settings;
        settings.setWorkingFolder(Folders::defaultDataFolder());
        settings.setFTPID(id);
        settings.m_sFolders = QStringLiteral("http://www.example.com/news/");
        settings.SaveFTP();
    }

    static void addGroup(const QString &name, qint32 list, bool preview)
    {
        db().exec(QStringLiteral("INSERT INTO [Group] (GroupName, MailingListID, PreviewGroup) VALUES (?, ?, ?)"),
                  {name, list, preview});
    }

    static QStringList entries(const QComboBox *combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    static QVariant machine(const QString &key, const QString &name)
    {
        return Registry::read(Registry::Root::LocalMachine, key, name);
    }
    static void setMachine(const QString &key, const QString &name, int value)
    {
        Registry::write(Registry::Root::LocalMachine, key, name, value, Registry::DWord);
    }

    frmBrevant *w = nullptr;
    qint32 issue = 0;
    qint32 second = 0;
    qint32 publication = 0;
};

}

// The e-mail choice belongs to the publication, the upload and archive choices to each issue;
// only a stored 1 ticks a box, and a click by the user stores the box again.
TEST_F(IssuePane, PublishChoicesComeBackPerPublicationAndIssue)
{
    setMachine(kPublicationKey + QString::number(publication), QStringLiteral("EmailIssue"), 1);
    setMachine(kIssueKey + QString::number(issue), QStringLiteral("UploadArchive"), 2);
    setMachine(kIssueKey + QString::number(issue), QStringLiteral("UploadIssue"), 1);
    addSite();
    frmBrevant *w = startOn(issue);
    auto *email = child<QCheckBox>(w, "chkEmailIssue");
    auto *upload = child<QCheckBox>(w, "chkUploadIssue");
    auto *archive = child<QCheckBox>(w, "chkUploadArchive");
    EXPECT_EQ(email->checkState(), Qt::Checked);
    EXPECT_EQ(upload->checkState(), Qt::Checked);
    EXPECT_EQ(archive->checkState(), Qt::Unchecked) << "only 1 ticks";
    // Ticked e-mail opens its rows of the frame.
    for (const char *name : {"chkDupes", "Label1_2", "cboPublishGroup", "Label1_6", "cboPublishMailingList",
                             "cmdSelectRecipients"})
        EXPECT_TRUE(child(w, name)->isEnabled()) << name;

    child<QCheckBox>(w, "chkDupes")->setChecked(true);
    w->Recipients()->Add(1);
    w->ProofRecipients()->Add(2);
    click(w, QStringLiteral("!issue%1").arg(second));
    EXPECT_EQ(email->checkState(), Qt::Checked) << "the same publication";
    EXPECT_EQ(upload->checkState(), Qt::Unchecked) << "nothing stored for the second issue";
    EXPECT_FALSE(child<QCheckBox>(w, "chkDupes")->isChecked());
    EXPECT_EQ(w->Recipients()->Count(), 0);
    EXPECT_EQ(w->ProofRecipients()->Count(), 0);

    EXPECT_FALSE(machine(kIssueKey + QString::number(second), QStringLiteral("UploadArchive")).isValid())
        << "loading an issue stores no archive choice";
    upload->click();
    email->click();
    archive->setFocus();
    archive->click();
    EXPECT_EQ(machine(kIssueKey + QString::number(second), QStringLiteral("UploadIssue")).toInt(), 1);
    EXPECT_EQ(machine(kIssueKey + QString::number(second), QStringLiteral("UploadArchive")).toInt(), 1);
    EXPECT_EQ(machine(kIssueKey + QString::number(issue), QStringLiteral("UploadArchive")).toInt(), 2)
        << "the first issue keeps its own archive choice";
    EXPECT_EQ(machine(kPublicationKey + QString::number(publication), QStringLiteral("EmailIssue")).toInt(), 0);
    EXPECT_FALSE(child(w, "cboPublishMailingList")->isEnabled());
    click(w, QStringLiteral("!issue%1").arg(issue));
    EXPECT_EQ(email->checkState(), Qt::Unchecked);
    EXPECT_EQ(upload->checkState(), Qt::Checked);
    EXPECT_EQ(archive->checkState(), Qt::Unchecked);
    click(w, QStringLiteral("!issue%1").arg(second));
    EXPECT_EQ(archive->checkState(), Qt::Checked);
}

// Both mailing-list boxes offer every list by name with the publication's default list chosen;
// the recipients are "All Members" and the list's groups that are no preview groups.
TEST_F(IssuePane, ListsAndRecipientsOfTheDefaultMailingList)
{
    const qint32 beta = addList(QStringLiteral("Zeta"));
    addList(QStringLiteral("Aardvark"));
    addGroup(QStringLiteral("Staff"), beta, false);
    addGroup(QStringLiteral("Board"), beta, false);
    addGroup(QStringLiteral("Proofreaders"), beta, true);
    {
        clsSettings settings;
        settings.setWorkingFolder(dataFolder());
        settings.setPublicationID(publication);
        settings.m_lDefaultMailingList = beta;
        settings.SavePublication();
    }
    frmBrevant *w = startOn(issue);
    for (const char *name : {"cboPreviewMailingList", "cboPublishMailingList"}) {
        auto *combo = child<QComboBox>(w, name);
        const QStringList texts = entries(combo);
        QStringList sorted = texts;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(texts, sorted) << name;
        EXPECT_TRUE(texts.contains(QStringLiteral("Aardvark"))) << name;
        EXPECT_EQ(combo->currentData().toInt(), beta) << name;
    }
    auto *groups = child<QComboBox>(w, "cboPublishGroup");
    EXPECT_EQ(entries(groups), (QStringList{QStringLiteral("All Members"), QStringLiteral("'Board' Group"),
                                            QStringLiteral("'Staff' Group")}));
    EXPECT_EQ(groups->currentIndex(), 0);
    EXPECT_TRUE(w->node(QStringLiteral("!mailinglist%1").arg(beta))->font(0).bold());

    // Another list chosen by hand brings its own groups.
    auto *lists = child<QComboBox>(w, "cboPublishMailingList");
    lists->setCurrentIndex(lists->findText(QStringLiteral("Aardvark")));
    EXPECT_EQ(entries(groups), QStringList{QStringLiteral("All Members")});
}

// "Publish Now" needs an issue that can be built and at least one way of publishing; a greyed
// box is no choice, and e-mail needs a chosen list.
TEST_F(IssuePane, PublishButtonRule)
{
    const struct {
        const char *why;
        int templateId;
        int contentStyle;
        Qt::CheckState email;
        bool listChosen;
        Qt::CheckState upload;
        Qt::CheckState archive;
        bool enabled;
    } cases[] = {
        {"nothing chosen", 1, 0, Qt::Unchecked, true, Qt::Unchecked, Qt::Unchecked, false},
        {"e-mail to a list", 1, 0, Qt::Checked, true, Qt::Unchecked, Qt::Unchecked, true},
        {"e-mail without a list", 1, 0, Qt::Checked, false, Qt::Unchecked, Qt::Unchecked, false},
        {"upload only", 1, 0, Qt::Unchecked, false, Qt::Checked, Qt::Unchecked, true},
        {"archive only", 1, 0, Qt::Unchecked, false, Qt::Unchecked, Qt::Checked, true},
        {"greyed boxes", 1, 0, Qt::PartiallyChecked, true, Qt::PartiallyChecked, Qt::PartiallyChecked, false},
        {"no template", 0, 0, Qt::Checked, true, Qt::Checked, Qt::Checked, false},
        {"own HTML without a template", 0, 1, Qt::Unchecked, false, Qt::Checked, Qt::Unchecked, true},
        {"text e-mail without a template", 0, 2, Qt::Checked, true, Qt::Unchecked, Qt::Unchecked, true},
    };
    // One issue per case, so that each is loaded with its own template and content style.
    addList(QStringLiteral("Readers"));
    std::vector<qint32> issues;
    for (const auto &c : cases) {
        db().exec(QStringLiteral("INSERT INTO Issue (PublicationID, IssueName, IssueDate, TemplateID, ContentStyle) "
                                 "SELECT PublicationID, ?, IssueDate, ?, ? FROM Issue WHERE IssueID = ?"),
                  {QString::fromUtf8(c.why), c.templateId, c.contentStyle, issue});
        issues.push_back(db().scalar(QStringLiteral("SELECT MAX(IssueID) FROM Issue")).toInt());
    }
    relist();
    auto *tabs = child<MyTab>(w, "tabIssue");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        click(w, QStringLiteral("!issue%1").arg(issues[i]));
        child<QCheckBox>(w, "chkEmailIssue")->setCheckState(c.email);
        child<QCheckBox>(w, "chkUploadIssue")->setCheckState(c.upload);
        child<QCheckBox>(w, "chkUploadArchive")->setCheckState(c.archive);
        auto *lists = child<QComboBox>(w, "cboPublishMailingList");
        lists->setCurrentIndex(c.listChosen ? 0 : -1);
        tabs->setActiveTab(3);
        EXPECT_EQ(child<QPushButton>(w, "cmdPublish")->isEnabled(), c.enabled) << c.why;
        EXPECT_FALSE(child(w, "fraPublish")->isHidden()) << c.why;
    }

    // Without a selected publication the frame stays hidden.
    auto *publications = child<QTreeWidget>(w, "lvwPublications");
    publications->clearSelection();
    publications->setCurrentItem(nullptr);
    tabs->setActiveTab(3);
    EXPECT_TRUE(child(w, "fraPublish")->isHidden());
}

// Entering "Preview" renders the page, the text body and the feed afresh and loads the page;
// switching between "HTML" and "Text" shows what is there and renders nothing.
TEST_F(IssuePane, PreviewRendersOnEntryOnly)
{
    const qint32 templateId = db().scalar(QStringLiteral("SELECT TemplateID FROM Issue WHERE IssueID = ?"), {issue}).toInt();
    QDir().mkpath(dataFolder() + QStringLiteral("/Cache"));
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    };
    write(dataFolder() + QStringLiteral("/Cache/tpl.htm"),
          "<html><head><title>[bvn_issuename]</title></head><body><h1>[bvn_issuename]</h1>[bvn_contentarea]</body></html>");
    write(dataFolder() + QStringLiteral("/feed.rdf"),
          "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>[bvn_issuename]</title>"
          "[bvn_contentarea]</channel></rss>");
    db().exec(QStringLiteral("INSERT INTO Cache (CacheName, CacheType, MachineName, SourceLocation, SourceName)"
                             " VALUES ('tpl.htm', 2, 'elsewhere', '/nowhere', 'tpl.htm')"));
    {
        clsSettings settings;
        settings.setWorkingFolder(dataFolder());
        settings.setTemplateID(templateId);
        settings.m_sHTMLFile = QStringLiteral("tpl.htm");
        settings.m_sRSSFile = dataFolder() + QStringLiteral("/feed.rdf");
        settings.SaveTemplate();
    }
    frmBrevant *w = startOn(issue);
    auto *tabs = child<MyTab>(w, "tabIssue");
    auto *previewTabs = child<MyTab>(w, "tabPreview");
    const QDir preview(dataFolder() + QStringLiteral("/Preview"));
    const auto rendered = [&] {
        return preview.entryList({QStringLiteral("%1_*").arg(publication)}, QDir::Files);
    };
    tabs->setActiveTab(2);
    const QStringList files = rendered();
    const auto has = [&](const QString &pattern) {
        return std::count_if(files.begin(), files.end(), [&](const QString &f) { return QDir::match(pattern, f); });
    };
    EXPECT_GE(has(QStringLiteral("*_email_*.htm*")), 1) << files.join(u' ').toStdString();
    EXPECT_GE(has(QStringLiteral("*_email_*.txt")), 1) << files.join(u' ').toStdString();
    EXPECT_GE(has(QStringLiteral("*.rdf")), 1) << files.join(u' ').toStdString();
    EXPECT_FALSE(child<QTextEdit>(w, "txtPreviewText")->toPlainText().isEmpty());

    // The page loads in the browser, scripts off and local only.
    auto *browser = child<PreviewBrowser>(w, "webPreviewHTML");
    EXPECT_FALSE(browser->isHidden());
    auto *view = browser->findChild<QWebEngineView *>();
    ASSERT_NE(view, nullptr);
    QDeadlineTimer patience(20000);
    while (!view->title().contains(QLatin1StringView("Issue 1")) && !patience.hasExpired())
        QTest::qWait(50);
    EXPECT_EQ(view->url(), browser->LocationURL());
    EXPECT_TRUE(view->title().contains(QLatin1StringView("Issue 1")))
        << view->title().toStdString() << " " << view->url().toString().toStdString();

    for (const QString &f : files)
        QFile::remove(preview.filePath(f));
    previewTabs->setActiveTab(1);
    EXPECT_FALSE(child(w, "txtPreviewText")->isHidden());
    EXPECT_FALSE(child(w, "cmdCopyText")->isHidden());
    EXPECT_TRUE(child(w, "cmdCopyHTML")->isHidden());
    previewTabs->setActiveTab(0);
    EXPECT_FALSE(child(w, "webPreviewHTML")->isHidden());
    EXPECT_TRUE(child(w, "txtPreviewText")->isHidden());
    EXPECT_TRUE(rendered().isEmpty()) << rendered().join(u' ').toStdString();

    // Entering the tab again renders again.
    tabs->setActiveTab(2);
    EXPECT_EQ(rendered().size(), files.size());
}

// An issue with nothing to build: the notice stands in for the page on "HTML", in front of the
// text on "Text", and the proof cannot be sent.
TEST_F(IssuePane, NoTemplateShowsTheNotice)
{
    db().exec(QStringLiteral("UPDATE Issue SET TemplateID = 0, ContentStyle = 0 WHERE IssueID = ?"), {issue});
    frmBrevant *w = startOn(issue);
    child<QComboBox>(w, "cboPreviewGroup")->setEditText(QStringLiteral("proof@example.com"));
    child<MyTab>(w, "tabIssue")->setActiveTab(2);
    EXPECT_FALSE(child(w, "picWarning")->isHidden());
    EXPECT_TRUE(child(w, "webPreviewHTML")->isHidden());
    EXPECT_TRUE(child(w, "cmdCopyHTML")->isHidden());
    EXPECT_FALSE(child<QPushButton>(w, "cmdPreviewSend")->isEnabled());

    child<MyTab>(w, "tabPreview")->setActiveTab(1);
    EXPECT_FALSE(child(w, "txtPreviewText")->isHidden());
    EXPECT_TRUE(child(w, "picWarning")->isHidden());

    // With a template the proof goes to a valid address only.
    click(w, QStringLiteral("!issue%1").arg(second));
    const struct { const char *recipient; bool enabled; } cases[] = {
        {"proof@example.com", true},
        {"'Staff' Group", false},
        {"", false},
    };
    for (const auto &c : cases) {
        child<QComboBox>(w, "cboPreviewGroup")->setEditText(QString::fromUtf8(c.recipient));
        child<MyTab>(w, "tabIssue")->setActiveTab(2);
        EXPECT_EQ(child<QPushButton>(w, "cmdPreviewSend")->isEnabled(), c.enabled) << c.recipient;
    }
}

// Without a template only an issue of articles has the notice: an own-HTML issue shows its page
// and a text e-mail with its attachment shows the blank page.
TEST_F(IssuePane, OnlyAnIssueOfArticlesNeedsATemplateToBeShown)
{
    const struct {
        int contentStyle;
        bool notice;
        const char *shown; // the file name the preview goes to; "" for none
    } cases[] = {
        {0, true, ""},
        {1, false, "email_"},
        {2, false, "blank.htm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.contentStyle);
        db().exec(QStringLiteral("UPDATE Issue SET TemplateID = 0, ContentStyle = ?, HTML = '<p>own</p>' WHERE IssueID = ?"),
                  {c.contentStyle, issue});
        frmBrevant *w = startOn(second);
        click(w, QStringLiteral("!issue%1").arg(issue));
        child<MyTab>(w, "tabIssue")->setActiveTab(2);
        child<MyTab>(w, "tabPreview")->setActiveTab(0);
        EXPECT_EQ(!child(w, "picWarning")->isHidden(), c.notice);
        auto *page = child<PreviewBrowser>(w, "webPreviewHTML");
        EXPECT_EQ(page->isHidden(), c.notice);
        if (!c.notice) {
            EXPECT_TRUE(QFileInfo(page->LocationURL().toLocalFile()).fileName().contains(QLatin1String(c.shown)))
                << page->LocationURL().toString().toStdString();
        }
    }
}

// Coming back to "Issue Details" shows what the database holds for the issue.
TEST_F(IssuePane, DetailsTabReadsTheIssueAgain)
{
    frmBrevant *w = startOn(issue);
    child<MyTab>(w, "tabIssue")->setActiveTab(1);
    db().exec(QStringLiteral("UPDATE Issue SET IssueName = 'Renamed Elsewhere' WHERE IssueID = ?"), {issue});
    child<MyTab>(w, "tabIssue")->setActiveTab(0);
    EXPECT_FALSE(child(w, "ctlIssue1")->isHidden());
    EXPECT_EQ(child<ctlIssue>(w, "ctlIssue1")->IssueName(), QStringLiteral("Renamed Elsewhere"));
}

// The text preview selects all of its text when it gets the focus by keyboard, and leaves the
// selection to a mouse press until it loses the focus again.
TEST_F(IssuePane, TextPreviewSelectsAllWhenTabbedInto)
{
    frmBrevant *w = startOn(issue);
    child<MyTab>(w, "tabIssue")->setActiveTab(2);
    child<MyTab>(w, "tabPreview")->setActiveTab(1);
    auto *text = child<QTextEdit>(w, "txtPreviewText");
    text->setPlainText(QStringLiteral("first line\nsecond line"));
    const auto focus = [&](QEvent::Type type) {
        QFocusEvent event(type, Qt::TabFocusReason);
        QApplication::sendEvent(text, &event);
        QCoreApplication::processEvents();
    };

    focus(QEvent::FocusIn);
    EXPECT_EQ(text->textCursor().selectedText().size(), text->toPlainText().size());

    focus(QEvent::FocusOut);
    text->setTextCursor(QTextCursor(text->document()));
    QTest::mousePress(text->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(text->property("Tag").toString(), QStringLiteral("m"));
    focus(QEvent::FocusIn);
    EXPECT_TRUE(text->textCursor().selectedText().isEmpty());
    QTest::mouseRelease(text->viewport(), Qt::LeftButton, {}, QPoint(5, 5));

    focus(QEvent::FocusOut);
    EXPECT_TRUE(text->property("Tag").toString().isEmpty());
}

// The user's click on "Include on Previous Issues Page" sets the issue's row; a value set by
// code leaves the row alone.
TEST_F(IssuePane, TheArchiveListingFollowsOnlyTheUsersClick)
{
    addSite();
    frmBrevant *w = startOn(issue);
    auto *box = child<QCheckBox>(w, "chkPreviousIssuesPage");
    const auto stored = [&] {
        return db().scalar(QStringLiteral("SELECT PreviousIssuesPage FROM Issue WHERE IssueID = ?"), {issue}).toInt();
    };
    db().exec(QStringLiteral("UPDATE Issue SET PreviousIssuesPage = 0 WHERE IssueID = ?"), {issue});
    w->setFocus();
    box->setChecked(!box->isChecked());
    EXPECT_EQ(stored(), 0) << "set by code";
    box->setChecked(false);
    box->setFocus();
    box->click();
    EXPECT_NE(stored(), 0);
    box->click();
    EXPECT_EQ(stored(), 0);
}
