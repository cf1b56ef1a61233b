/*
 * Builds the data for tests of the issue content panel and gives them short ways to work it. SetUp
 * starts the window, writes templates, issues and articles straight to the database and then
 * reloads the lists. A test usually calls show() first, which brings an issue into the panel, and
 * then uses the other helpers to pick areas and read lists or stored fields.
 */
#pragma once

#include "main/shell/BrevantFixture.h"

#include "main/issues/ctlIssueContent.h"
#include "main/ground/MyTab.h"
#include "platform/Clock.h"
#include "platform/Twips.h"
#include "shared/settings/clsSettings.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QToolButton>
#include <QTreeWidget>

// A started main window on the sample data with two templates of the test's own, whose cached
// copies name the default area and Sidebar, or only Main; and issues of the sample newsletter
// in each content style, the first with articles in several areas.
class IssueContent : public BrevantTest
{
protected:
    void SetUp() override
    {
        BrevantTest::SetUp();
        // The fixed time is installed before start(), so the window already sees 1 June 2025,
        // 9:00, when it opens.
        clock.current = QDateTime(QDate(2025, 6, 1), QTime(9, 0));
        Clock::install(&clock);
        prepareData();
        w = start();
        panel = child<ctlIssueContent>(w, "ctlIssueContent1");
        twoAreas = addTemplate("Two Areas", "two.htm", "<html><body>[bvn_contentarea] [bvn_contentarea_Sidebar]</body></html>");
        mainOnly = addTemplate("Main Only", "main.htm", "<html><body>[bvn_contentarea_Main]</body></html>");
        // Must come before the first addIssue(), which puts this ID into its rows.
        publication = db().scalar(QStringLiteral("SELECT PublicationID FROM Publication WHERE PublicationName = 'My Newsletter'")).toInt();
        articles = addIssue({{QStringLiteral("IssueName"), QStringLiteral("Articles")},
                             {QStringLiteral("TemplateID"), twoAreas},
                             {QStringLiteral("ContentStyle"), 0}});
        // Style 1 carries its own HTML and text, style 2 below an attachment, and style 0 above
        // takes its content from articles.
        own = addIssue({{QStringLiteral("IssueName"), QStringLiteral("Own HTML")},
                        {QStringLiteral("TemplateID"), twoAreas},
                        {QStringLiteral("ContentStyle"), 1},
                        {QStringLiteral("HTML"), QStringLiteral("<p>Hi</p>")},
                        {QStringLiteral("Text"), QStringLiteral("Hi")}});
        attached = addIssue({{QStringLiteral("IssueName"), QStringLiteral("Attached")},
                             {QStringLiteral("TemplateID"), mainOnly},
                             {QStringLiteral("ContentStyle"), 2},
                             {QStringLiteral("Attachment"), QStringLiteral("/tmp/report.pdf")}});
        bare = addIssue({{QStringLiteral("IssueName"), QStringLiteral("Bare")}}); // Null template, style and texts
        // The default area is written in three ways: Null, "(default)" and an empty string. The
        // order numbers run from 1 to 3 across them, and Sidebar starts again at 1.
        nullArea = addArticle(articles, QVariant(), "Null area", 1);
        defaultArea = addArticle(articles, QStringLiteral("(default)"), "Default area", 2);
        addArticle(articles, QString(""), "Empty area", 3);
        sidebarNoTitle = addArticle(articles, QStringLiteral("Sidebar"), nullptr, 1);
        addArticle(articles, QStringLiteral("Sidebar"), "Second in Sidebar", 2);
        // The rows were written after the window had started, so the tree and the template list
        // are filled again.
        w->LoadPublications();
        w->LoadTemplates();
    }
    // These settings are global and outlast the test. The clock is a member of this fixture, so
    // its pointer has to be withdrawn before the fixture is destroyed.
    void TearDown() override
    {
        Twips::overrideDpi(0);
        Clock::install(nullptr);
        BrevantTest::TearDown();
    }

    // Writes the row first, because its ID is what the settings are saved under. The HTML goes
    // into the Cache folder, which must already exist, and the settings get only the bare file
    // name.
    qint32 addTemplate(const char *name, const char *file, const char *html)
    {
        const auto id = qint32(db().add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), QLatin1String(name)}}));
        QFile copy(Folders::withSlash(dataFolder()) + QStringLiteral("Cache/") + QLatin1String(file));
        EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(html);
        clsSettings s;
        s.setWorkingFolder(dataFolder());
        s.setTemplateID(id);
        s.m_sHTMLFile = QLatin1String(file);
        s.SaveTemplate();
        return id;
    }
    // Takes the values by copy, so adding the publication leaves the caller's list as it was.
    // Fields not given are left out of the insert.
    qint32 addIssue(Db::Values values)
    {
        values.append({QStringLiteral("PublicationID"), publication});
        return qint32(db().add(QStringLiteral("Issue"), values));
    }
    // A nullptr title is stored as Null, and the area is a QVariant so that a Null and an empty
    // string stay distinct.
    qint32 addArticle(qint32 issue, const QVariant &area, const char *title, int order)
    {
        return qint32(db().add(QStringLiteral("IssueContent"),
                               {{QStringLiteral("IssueID"), issue},
                                {QStringLiteral("ContentArea"), area},
                                {QStringLiteral("Title"), title ? QVariant(QLatin1String(title)) : QVariant()},
                                {QStringLiteral("Order"), order}}));
    }
    // Selects the issue in the tree and shows the Content tab.
    void show(qint32 issue)
    {
        click(w, QStringLiteral("!issue%1").arg(issue));
        child<MyTab>(w, "tabIssue")->setActiveTab(1);
        // In a helper, ASSERT leaves only the helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(panel->isVisible());
    }
    QStringList texts(const char *list)
    {
        QStringList out;
        auto *l = child<QTreeWidget>(panel, list);
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            out << l->topLevelItem(i)->text(0);
        return out;
    }
    // Needs a current article, as currentItem() is used without a null check.
    QString selectedArticle() { return child<QTreeWidget>(panel, "lvwArticles")->currentItem()->text(0); }
    void chooseArea(int row)
    {
        auto *areas = child<QTreeWidget>(panel, "lvwContentAreas");
        QTreeWidgetItem *item = areas->topLevelItem(row);
        areas->setCurrentItem(item);
        // Setting the current item does not emit itemClicked, so the signal is sent by hand to act
        // as the user's click.
        Q_EMIT areas->itemClicked(item, 0);
    }
    QComboBox *combo() { return child<QComboBox>(panel, "cboTemplate"); }
    // The field as stored, a Null as Null (the rows the programs read give a Null id as 0).
    QVariant stored(const char *field, qint32 issue)
    {
        // A column name cannot be bound as a parameter, so it is put into the statement; the ID is
        // bound. A missing row gives an invalid QVariant, which also counts as Null.
        QSqlQuery q = db().exec(QStringLiteral("SELECT %1 FROM Issue WHERE IssueID = ?").arg(QLatin1String(field)), {issue});
        return q.next() ? q.value(0) : QVariant();
    }
    // Asks whether the widget would show if the panel did, so the answer does not depend on the
    // panel or its window being visible.
    bool shown(const char *name) { return child<QWidget>(panel, name)->isVisibleTo(panel); }

    Clock::TestClock clock;
    frmBrevant *w = nullptr;
    ctlIssueContent *panel = nullptr;
    qint32 twoAreas = 0, mainOnly = 0, publication = 0;
    qint32 articles = 0, own = 0, attached = 0, bare = 0;
    qint32 nullArea = 0, defaultArea = 0, sidebarNoTitle = 0;
};
