/*
 * Drives the adding of an issue from the main window to the database and back to the tree. The
 * fixture prepares a publication with a default template, two dated issues and a fixed clock, so
 * the name, date and position of a new issue are known beforehand. Each test registers a handler
 * for the wizard, starts the command, and then compares the rows, the tree and the template lists.
 */
#include "main/shell/BrevantFixture.h"

#include "main/issues/frmNewIssue.h"
#include "main/ground/NavigationTree.h"
#include "platform/Clock.h"
#include "shared/settings/clsSettings.h"

#include <QComboBox>
#include <QPushButton>
#include <QSqlRecord>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A started main window with a newsletter of the test's own, opened in the publication pane.
class AddIssue : public BrevantTest
{
protected:
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
        // The fixed day lies between the dates of the two issues added below, so a new issue has
        // to land in the middle of the tree.
        clock.current = QDateTime(QDate(2025, 6, 1), QTime(9, 0));
        Clock::install(&clock);
        templateId = qint32(db().add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), QStringLiteral("Plain")}}));
        publicationId = qint32(db().add(QStringLiteral("Publication"), {{QStringLiteral("PublicationName"), QStringLiteral("Gazette")},
                                                                        {QStringLiteral("PublicationTypeID"), 0}}));
        // Stores the template as this publication's default, which the wizard is expected to
        // preselect. The template row has to exist first, because its id is saved here.
        clsSettings s;
        s.setWorkingFolder(w->m_sWorkingFolder);
        s.setPublicationID(publicationId);
        s.m_lDefaultTemplate = templateId;
        s.SavePublication();
        addIssue(QStringLiteral("Issue 1"), QStringLiteral("2025-05-01 00:00:00"));
        addIssue(QStringLiteral("Issue 2"), QStringLiteral("2025-06-30 00:00:00"));
        // The rows went into the database after the window had started, so the tree must be
        // reloaded before the publication's node can be clicked.
        w->LoadPublications();
        click(w, QStringLiteral("!publication%1").arg(publicationId));
    }
    void TearDown() override
    {
        // The installed clock is a member of this fixture and must be withdrawn before the fixture
        // is destroyed.
        Clock::install(nullptr);
        BrevantTest::TearDown();
    }

    // Writes the database row only; the tree shows it after the next LoadPublications.
    void addIssue(const QString &name, const QString &date)
    {
        db().add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), publicationId},
                                           {QStringLiteral("IssueName"), name},
                                           {QStringLiteral("SubjectLine"), QStringLiteral("Gazette: ") + name},
                                           {QStringLiteral("IssueDate"), date}});
    }

    // Gives the texts from top to bottom. If the publication has no node, the list is empty, so a
    // comparison fails instead of following a null pointer.
    QStringList issueNodes() const
    {
        QStringList out;
        QTreeWidgetItem *p = w->node(QStringLiteral("!publication%1").arg(publicationId));
        for (int i = 0; p && i < p->childCount(); ++i)
            out << p->child(i)->text(0);
        return out;
    }

    Clock::TestClock clock;
    frmBrevant *w = nullptr;
    qint32 templateId = 0;
    qint32 publicationId = 0;
};

TEST_F(AddIssue, TheWizardsAnswersBecomeTheIssue)
{
    // No template has this id, so a handler that never ran shows up in the comparison below.
    qint32 preselected = -1;
    // Registered before the click, because the click does not return until the wizard has closed.
    onNextModal([&](QDialog *dialog) {
        auto *wizard = qobject_cast<frmNewIssue *>(dialog);
        ASSERT_NE(wizard, nullptr);
        preselected = wizard->findChild<QComboBox *>(QStringLiteral("cboTemplate"))->currentData().toInt();
        wizard->findChild<QPushButton *>(QStringLiteral("cmdFinish"))->click();
    });
    w->findChild<QToolButton *>(QStringLiteral("cmdAddIssue"))->click();
    EXPECT_EQ(dialogs, std::vector<QString>({QStringLiteral("frmNewIssue")}));
    EXPECT_EQ(preselected, templateId); // the publication's default template
    // The test types nothing: finishing at once takes the wizard's own proposals, with the name
    // following on from Issue 2.
    const QList<QSqlRecord> rows = db().rows(QStringLiteral("SELECT * FROM Issue WHERE IssueName = 'Issue 3'"));
    ASSERT_EQ(rows.size(), 1);
    const QSqlRecord &r = rows.first();
    EXPECT_EQ(r.value("PublicationID").toInt(), publicationId);
    EXPECT_EQ(r.value("SubjectLine").toString(), QStringLiteral("Gazette: Issue 3"));
    EXPECT_EQ(r.value("ContentStyle").toInt(), 2);
    EXPECT_EQ(r.value("TemplateID").toInt(), templateId);
    // The clock stands at 9:00, but the issue is stored with its day at midnight.
    EXPECT_EQ(r.value("IssueDate").toString(), QStringLiteral("2025-06-01 00:00:00"));
    // Between the issue of 30 June and that of 1 May, selected and open.
    EXPECT_EQ(issueNodes(), QStringList({"Issue 2", "Issue 3", "Issue 1"}));
    const QString key = QStringLiteral("!issue%1").arg(r.value("IssueID").toInt());
    EXPECT_EQ(NavigationTree::key(w->TreeView1()->currentItem()), key);
    EXPECT_TRUE(child(w, "fraIssue")->isVisible());
}

TEST_F(AddIssue, ACancelledWizardMakesNothing)
{
    onNextModal([](QDialog *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click(); });
    // Compared with a count taken beforehand, so issues already in the prepared data do not
    // matter.
    const int before = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Issue")).toInt();
    w->cmdAddIssue_Click();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Issue")).toInt(), before);
    EXPECT_EQ(issueNodes(), QStringList({"Issue 2", "Issue 1"}));
}

TEST_F(AddIssue, TheChosenTemplateJoinsTheTemplateListOnce)
{
    // The publication's default template was made after the start, so no list offers it yet.
    auto *templates = w->findChild<QTreeWidget *>(QStringLiteral("lvwTemplates"));
    const QString key = QStringLiteral("!template%1").arg(templateId);
    // Counts the rows that carry the template's key, so a second entry gives 2 and fails where a
    // mere search would not notice.
    auto listed = [&] {
        int n = 0;
        for (int i = 0; i < templates->topLevelItemCount(); ++i)
            n += NavigationTree::key(templates->topLevelItem(i)) == key;
        return n;
    };
    ASSERT_EQ(listed(), 0);
    for (int run = 0; run < 2; ++run) {
        // Adding an issue selects that issue, so the second run has to go back to the publication
        // first.
        click(w, QStringLiteral("!publication%1").arg(publicationId));
        onNextModal([](QDialog *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("cmdFinish"))->click(); });
        w->findChild<QToolButton *>(QStringLiteral("cmdAddIssue"))->click();
        EXPECT_EQ(listed(), 1) << run;
    }
    auto *choice = w->findChild<QWidget *>(QStringLiteral("ctlIssueContent1"))->findChild<QComboBox *>(QStringLiteral("cboTemplate"));
    // Equal positions mean that the first entry named Plain is this template. Both searches return
    // -1 when they find nothing, so the next check is needed to rule that out.
    EXPECT_EQ(choice->findText(QStringLiteral("Plain")), choice->findData(templateId));
    EXPECT_GE(choice->findData(templateId), 0);
}

}
