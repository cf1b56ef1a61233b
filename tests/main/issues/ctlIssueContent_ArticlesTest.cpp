/*
 * Drives the article list of an issue's content page through adding, reusing, editing, removing,
 * dragging and the popup, and compares what the list shows with the IssueContent rows behind it. A
 * test sets up settings and an issue first, calls show, then queues the answers to the boxes it is
 * about to raise, and last acts by click, key or mouse event. The forms that open during the
 * action are answered by the callback installed in SetUp, which also records the state in which
 * the editor was opened. Because the events are delivered synchronously, the list and the database
 * can be checked on the very next line. The later tests cover rows that vanish from the database
 * while the list still shows them, and writes that the database refuses halfway.
 */
#include "main/issues/IssueContentFixture.h"

#include "main/editor/frmNewContent.h"
#include "main/render/clsContent.h"
#include "main/issues/frmSelectContent.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/clsContentArea.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Registry.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <functional>

namespace {

// The articles of the content page, with the content editor and the picker answered through
// their public fields: the editor's answer saves as the editor does (through clsContent) and
// sets what it hands back (or, where a test sets `work`, the real editor is worked as the user
// works it); the picker's answer is a content id.
class IssueArticles : public IssueContent
{
protected:
    // A copy of the editor's fields as they stood on opening, so later changes to the form do not
    // alter what a test compares. It is filled by position from a brace list in SetUp, so a field
    // added or moved here has to be added or moved there too.
    struct EditorSeen {
        QString caption, contentArea, htmlTemplate, contentName, rtf, html, issueName;
        qint32 contentID, issueContentID, issueID, articleEntry, showTitle, backToTop, displayHTML, displayText;
        qint32 backColor, foreColor, useWidths, preserveFont, authorID;
        bool snapshotShown;
    };

    void SetUp() override
    {
        // The base set-up comes first, so that nothing it does can replace the answerer installed
        // below.
        IssueContent::SetUp();
        MessageBox::setAnswerer([this](const MessageBox::Request &r) -> QVariant {
            // A form arrives as a Custom request with its name in formName and the form object
            // itself in extra, from which qobject_cast gets the typed form back.
            if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmNewContent")) {
                auto *e = qobject_cast<frmNewContent *>(r.extra.value<QObject *>());
                // Recorded before the editor is worked, since saving overwrites ContentID,
                // IssueContentID and ContentName on the same object.
                editors.push_back({e->MyCaption, e->ContentArea, e->HTMLTemplate, e->ContentName, e->RTF, e->HTML,
                                   e->IssueName, e->ContentID, e->IssueContentID, e->IssueID, e->ArticleEntry,
                                   e->ShowTitle, e->BackToTop, e->DisplayInHTMLContentAreaList,
                                   e->DisplayInTextContentAreaList, e->MyBackColor, e->MyForeColor, e->UseWidths,
                                   e->PreserveFont, e->AuthorID, snapshotShown()});
                // A set work takes precedence over editorTitle. With neither set the form is left
                // untouched, which is how the tests play an editor closed without saving.
                if (work)
                    work(*e);
                else if (!editorTitle.isEmpty())
                    saveAsEditor(*e, editorTitle);
                // The outcome travels in the form's own fields, so there is nothing to return.
                return QVariant();
            }
            if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmSelectContent")) {
                ++pickers;
                // A pick of 0, the initial value, plays a picker closed without a choice.
                qobject_cast<frmSelectContent *>(r.extra.value<QObject *>())->ContentID = pick;
                return QVariant();
            }
            // Everything else, such as the choice box and the remove question, is answered by the
            // base fixture from what the test queued with expect.
            return answer(r);
        });
    }

    // What the editor's Save and Close writes and hands back.
    static void saveAsEditor(frmNewContent &e, const QString &title)
    {
        // Works for both cases: a new article comes in with both ids 0, an edited one with the ids
        // of its existing rows.
        clsContent c;
        c.IssueContent_IssueID = e.IssueID;
        c.setContentID(e.ContentID);
        c.IssueContentID = e.IssueContentID;
        c.Content_ContentName = title;
        c.IssueContent_Title = title;
        c.Content_HTML = QStringLiteral("<p>Written</p>");
        c.IssueContent_Order = e.ArticleEntry;
        c.IssueContent_ContentArea = e.ContentArea;
        // Comparing with 0 accepts both forms of a set flag: a new article brings 1, an edited one
        // the stored -1, and both become true.
        c.IssueContent_ShowTitle = e.ShowTitle != 0;
        c.IssueContent_BackToTop = e.BackToTop != 0;
        c.IssueContent_BackColor = e.MyBackColor;
        c.IssueContent_TextColor = e.MyForeColor;
        c.Save();
        // Read only after Save, because for a new article the ids do not exist before it. They let
        // the caller find the row that was written.
        e.IssueContentID = c.IssueContentID;
        e.ContentID = c.ContentID();
        e.ContentName = title;
        e.OK = true;
    }

    // Tested at two moments: while the editor is open, when the picture is expected on the main
    // window, and after the action, when it has to be gone again, also after a cancel or a refused
    // write.
    bool snapshotShown() { return child<QWidget>(w, "picSnapshot")->isVisible(); }

    // Stores where new articles go for the publication: in the cases below 0 means the bottom and
    // 1 the top. The folder and publication are set before saving because they say which settings
    // are written.
    void setArticleEntry(qint32 entry)
    {
        clsSettings s;
        s.setWorkingFolder(dataFolder());
        s.setPublicationID(publication);
        s.m_lArticleEntry = entry;
        s.SavePublication();
    }

    // An issue of style 0 with the given template and default-area articles of these Orders,
    // titled "A", "B", ...
    qint32 issueWith(qint32 templateId, const std::vector<int> &orders)
    {
        const qint32 issue = addIssue({{QStringLiteral("IssueName"), QStringLiteral("Ordered")},
                                       {QStringLiteral("TemplateID"), templateId},
                                       {QStringLiteral("ContentStyle"), 0}});
        // The issue was written straight to the database, past the window, so the window has to
        // load again before a test can show it.
        w->LoadPublications();
        for (size_t i = 0; i < orders.size(); ++i) {
            // The letter follows the index: five Orders give the names "A" to "E".
            const qint32 content = qint32(db().add(QStringLiteral("Content"),
                                                   {{QStringLiteral("ContentName"), QString(QChar('A' + int(i)))}}));
            // The temporary QByteArray lives until the end of this full expression, so its
            // constData pointer stays valid for the call but must not be kept beyond it.
            const qint32 id = addArticle(issue, QStringLiteral("(default)"), QByteArray(1, char('A' + i)).constData(),
                                         orders[i]);
            // The placement is created first and tied to its content here, so that editing and
            // reuse find a real Content row behind each article.
            db().update(QStringLiteral("IssueContent"), QStringLiteral("IssueContentID"), id,
                        {{QStringLiteral("ContentID"), content}});
            // Appended without clearing. A test that builds issues in a loop and indexes from 0
            // must clear ids itself; one that does not clear has to count from the end.
            ids.push_back(id);
        }
        return issue;
    }

    qint32 orderOf(qint32 issueContentId)
    {
        // Order is an SQL keyword, hence the quotes around the column name.
        return db().scalar(QStringLiteral("SELECT \"Order\" FROM IssueContent WHERE IssueContentID = ?"), {issueContentId})
            .toInt();
    }
    QSqlRecord placement(qint32 issueContentId)
    {
        // The result is dereferenced unchecked, so call this only for a placement whose row still
        // exists.
        return *db().find(QStringLiteral("IssueContent"), {QStringLiteral("IssueContentID")}, {issueContentId});
    }
    qint32 rowsOf(qint32 issue)
    {
        // Counts across all content areas: three default articles and one in Sidebar give 4.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM IssueContent WHERE IssueID = ?"), {issue}).toInt();
    }
    QTreeWidget *list() { return child<QTreeWidget>(panel, "lvwArticles"); }
    QTreeWidgetItem *item(int row) { return list()->topLevelItem(row); }
    // The item carries its IssueContentID under UserRole; the tests also check a key under
    // UserRole + 1, such as "Article12" for id 12.
    qint32 tagAt(int row) { return item(row)->data(0, Qt::UserRole).toInt(); }
    QPoint pointOf(int row) { return list()->visualItemRect(item(row)).center(); }
    // A point 5 to the right of and 20 below the last row's bottom left corner, where no item
    // lies. The list must hold at least one item.
    QPoint belowTheLast() { return list()->visualItemRect(item(list()->topLevelItemCount() - 1)).bottomLeft() + QPoint(5, 20); }
    // The held argument is the button state after the event, as Qt reports it: a press includes
    // its own button, a release no longer does, and a move has NoButton with the held one beside
    // it. Points are in viewport coordinates and may lie outside, as they do when a pressed mouse
    // leaves the widget.
    void mouse(QEvent::Type type, Qt::MouseButton button, const QPoint &at, Qt::MouseButtons held)
    {
        QWidget *v = list()->viewport();
        QMouseEvent e(type, QPointF(at), QPointF(v->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(v, &e);
    }
    // A left press on one row, a move over the second point and the release there.
    void drag(int from, const QPoint &to)
    {
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, pointOf(from), Qt::LeftButton);
        // A first small move close to the pressed point, so that the drag gets under way at its
        // source before it jumps to the target.
        mouse(QEvent::MouseMove, Qt::NoButton, pointOf(from) + QPoint(0, 2), Qt::LeftButton);
        mouse(QEvent::MouseMove, Qt::NoButton, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to, Qt::NoButton);
    }
    // Queues the answer to the choice box: 0 opens the editor, 1 the picker, 2 is Cancel and -1
    // Escape.
    void expectChoice(int choice) { expect(QStringLiteral("You can enter new content"), choice); }
    // The database refuses a new Order for this placement, as a file another program holds would.
    static void refuseOrderOf(qint32 issueContentId)
    {
        // The trigger fires only for an UPDATE that names the Order column, so inserts and updates
        // of other columns still pass. In SQLite, ABORT undoes just the failing statement and
        // leaves the transaction open, so earlier writes of the same change disappear only if the
        // caller rolls back. The fixed trigger name allows one call per database.
        db().exec(QStringLiteral("CREATE TRIGGER RefuseOrder BEFORE UPDATE OF \"Order\" ON IssueContent WHEN "
                                 "NEW.IssueContentID = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                      .arg(issueContentId));
    }

    // One entry per opening, in order, so its size also tells how often the editor was opened.
    std::vector<EditorSeen> editors;
    std::function<void(frmNewContent &)> work; // when set, works the editor in place of saveAsEditor
    QString editorTitle; // empty: the editor closes without saving
    qint32 pick = 0;
    int pickers = 0;
    std::vector<qint32> ids;
};

TEST_F(IssueArticles, ANewArticleGoesToTheBottomOrTheTopWithItsPlaces)
{
    const struct {
        const char *why;
        qint32 entry;
        // ordersAfter holds the Orders expected of the existing articles, index for index with
        // orders; newRow is the list row expected for the new one.
        std::vector<int> orders, ordersAfter;
        qint32 newOrder;
        int newRow;
    } cases[] = {
        {"an empty list gives 1 at the bottom", 0, {}, {}, 1, 0},
        {"an empty list gives 1 at the top", 1, {}, {}, 1, 0},
        {"at the bottom the count plus one; the others stay", 0, {1, 2, 7}, {1, 2, 7}, 4, 3},
        {"at the top 1, and the listed ones follow in list order", 1, {1, 5, 5}, {2, 3, 4}, 1, 0},
    };
    // The third case shows that the bottom place comes from the count and not from the highest
    // Order: three articles give 4 although one has 7, and the new item still stands last. In the
    // fourth the tied Orders 5 and 5 become 3 and 4, since renumbering goes by list position;
    // adding one to each would give 2, 6, 6.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ids.clear();
        editors.clear();
        setArticleEntry(c.entry);
        const qint32 issue = issueWith(twoAreas, c.orders);
        show(issue);
        expectChoice(0);
        editorTitle = QStringLiteral("Fresh");
        child<QToolButton>(panel, "cmdAddArticle")->click();

        ASSERT_EQ(editors.size(), 1u);
        const EditorSeen &e = editors[0];
        EXPECT_EQ(e.caption, QStringLiteral("New Article"));
        // The editor receives the computed Order, not the publication's setting: setting 0 with
        // three articles arrives as 4.
        EXPECT_EQ(e.articleEntry, c.newOrder);
        EXPECT_EQ(e.contentArea, QStringLiteral("(default)"));
        EXPECT_EQ(e.issueID, issue);
        EXPECT_EQ(e.issueName, QStringLiteral("Ordered"));
        EXPECT_EQ(e.contentID, 0);
        EXPECT_EQ(e.issueContentID, 0);
        EXPECT_EQ(e.displayHTML, 1);
        EXPECT_EQ(e.displayText, 1);
        EXPECT_EQ(e.showTitle, 1);
        EXPECT_EQ(e.backToTop, 1);
        EXPECT_EQ(e.backColor, -1);
        EXPECT_EQ(e.foreColor, -1);
        // The snapshot covers the time the editor is open and is taken away once it closes.
        EXPECT_TRUE(e.snapshotShown);
        EXPECT_FALSE(snapshotShown());

        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(orderOf(ids[i]), c.ordersAfter[i]) << i;
        ASSERT_EQ(list()->topLevelItemCount(), int(ids.size()) + 1);
        QTreeWidgetItem *added = item(c.newRow);
        EXPECT_EQ(added->text(0), QStringLiteral("Fresh"));
        EXPECT_EQ(orderOf(added->data(0, Qt::UserRole).toInt()), c.newOrder);
        EXPECT_EQ(added->data(0, Qt::UserRole + 1).toString(),
                  QStringLiteral("Article%1").arg(added->data(0, Qt::UserRole).toInt()));
        // The new article is left as the sole selection, which is also why Edit and Remove are
        // enabled even when the list was empty before.
        EXPECT_EQ(list()->selectedItems(), QList<QTreeWidgetItem *>{added});
        EXPECT_TRUE(child<QToolButton>(panel, "cmdEditArticle")->isEnabled());
        EXPECT_TRUE(child<QToolButton>(panel, "cmdRemoveArticle")->isEnabled());
    }
}

// The editor itself, worked as the user works it: a title typed, text typed, Save and Close.
TEST_F(IssueArticles, TheEditorsSaveAndCloseWritesTheNewArticleIntoTheIssue)
{
    modExtLib::WriteRegValue(modBrevant::MessagesKey, QStringLiteral("AlwaysSpellCheck"), 1, 4); // no spell check box
    setArticleEntry(0);
    const qint32 issue = issueWith(twoAreas, {1, 2});
    show(issue);
    expectChoice(0);
    work = [](frmNewContent &e) {
        // An ASSERT here ends only the lambda, not the test; the checks after the click still run
        // and would then fail on the missing article.
        ASSERT_TRUE(e.isVisible());
        e.txtTitle->setText(QStringLiteral("Summer fair"));
        QTest::keyClicks(e.TXTextControl1->editor(), QStringLiteral("Come along"));
        e.cmdOK->click();
    };
    child<QToolButton>(panel, "cmdAddArticle")->click();

    ASSERT_EQ(editors.size(), 1u);
    ASSERT_EQ(list()->topLevelItemCount(), 3);
    QTreeWidgetItem *added = item(2);
    EXPECT_EQ(added->text(0), QStringLiteral("Summer fair"));
    EXPECT_EQ(list()->selectedItems(), QList<QTreeWidgetItem *>{added});
    const qint32 placed = added->data(0, Qt::UserRole).toInt();
    ASSERT_GT(placed, 0);
    const QSqlRecord p = placement(placed);
    EXPECT_EQ(p.value("IssueID").toInt(), issue);
    EXPECT_EQ(p.value("Title").toString(), QStringLiteral("Summer fair"));
    // Two articles stand in the area, so the bottom place is 2 + 1 = 3.
    EXPECT_EQ(p.value("Order").toInt(), 3);
    EXPECT_EQ(p.value("ContentArea").toString(), QStringLiteral("(default)"));
    // The new article's flags went into the editor as 1 but are stored as -1, the database's form
    // of true.
    EXPECT_EQ(p.value("ShowTitle").toInt(), -1);
    EXPECT_EQ(p.value("BackToTop").toInt(), -1);
    const auto content = db().find(QStringLiteral("Content"), {QStringLiteral("ContentID")}, {p.value("ContentID")});
    ASSERT_TRUE(content);
    EXPECT_EQ(content->value("ContentName").toString(), QStringLiteral("Summer fair"));
    // The same typing is kept three ways: plain text that matches exactly, HTML that contains it
    // within markup, and RTF known by its opening.
    EXPECT_EQ(content->value("Text").toString(), QStringLiteral("Come along"));
    EXPECT_TRUE(content->value("HTML").toString().contains(QLatin1String("Come along")));
    EXPECT_TRUE(content->value("RTF").toString().startsWith(QLatin1String("{\\rtf1")));
    EXPECT_EQ(rowsOf(issue), 3);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(orderOf(ids[i]), int(i) + 1) << i;
}

TEST_F(IssueArticles, ACancelAnywhereWritesNothing)
{
    // Top entry makes an early write visible: if the others were renumbered before the cancel, A
    // would have moved from 1 to 2.
    setArticleEntry(1);
    const qint32 issue = issueWith(twoAreas, {1, 2});
    show(issue);
    const struct {
        const char *why;
        int choice;
        qint32 picked;
    } cases[] = {
        {"Escape in the choice box", -1, 0},
        {"Cancel in the choice box", 2, 0},
        {"the editor closed without saving", 0, 0},
        {"the picker closed without a choice", 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // editorTitle stays empty throughout, so choice 0 opens an editor that closes without
        // saving, and a pick of 0 does the same for the picker.
        expectChoice(c.choice);
        pick = c.picked;
        panel->cmdAddArticle_Click();
        EXPECT_EQ(rowsOf(issue), 2);
        EXPECT_EQ(orderOf(ids[0]), 1);
        EXPECT_EQ(list()->topLevelItemCount(), 2);
        EXPECT_FALSE(snapshotShown());
    }
    // Totals over the four cases: neither form opens on Cancel or Escape, and each of the other
    // two choices opens its own form once.
    EXPECT_EQ(editors.size(), 1u);
    EXPECT_EQ(pickers, 1);
}

TEST_F(IssueArticles, ReusedContentIsPlacedByItsTypeOrByTheArea)
{
    // Sidebar shows no titles, has a back-to-top link, colours and a default subtemplate.
    {
        clsSettings s;
        s.setWorkingFolder(dataFolder());
        s.setTemplateID(twoAreas);
        auto sidebar = s.ContentAreas().Item(QStringLiteral("Sidebar"));
        ASSERT_TRUE(sidebar);
        sidebar->ShowTitles = 0;
        sidebar->BackToTop = 1;
        sidebar->BackgroundColor = 0x112233;
        sidebar->TextColor = 0x445566;
        sidebar->subTemplates.Add(QStringLiteral("plain.hbv"));
        // The default is deliberately the second entry, so taking simply the first subtemplate
        // would give "plain.hbv" and fail. Add hands back the new entry, which lets the flag be
        // set at once.
        sidebar->subTemplates.Add(QStringLiteral("side.hbv"))->DefaultSubtemplate = true;
        s.SaveTemplate();
    }
    const qint32 noAreas = addTemplate("No Areas", "none.htm", "<html><body>No tags</body></html>");
    w->LoadTemplates();
    // Gives type 1 a subtemplate that differs from both of Sidebar's, so the stored name tells
    // which source won.
    db().update(QStringLiteral("ContentType"), QStringLiteral("ContentTypeID"), 1,
                {{QStringLiteral("HTMLSubtemplate"), QStringLiteral("type.hbv")}});
    const auto content = [](qint32 type) {
        return qint32(db().add(QStringLiteral("Content"), {{QStringLiteral("ContentName"), QStringLiteral("Stored")},
                                                          {QStringLiteral("ContentTypeID"), type},
                                                          {QStringLiteral("HTML"), QStringLiteral("<p>Kept</p>")}}));
    };
    const struct {
        const char *why;
        qint32 templateId;
        int area; // row of the content-area list
        qint32 type;
        QString contentArea, subtemplate;
        bool showTitle, backToTop;
        qint32 backColor, textColor;
    } cases[] = {
        {"(i) a known type: the area's name, the type's subtemplate, every flag on", twoAreas, 1, 1, "Sidebar",
         "type.hbv", true, true, -1, -1},
        {"(ii) an unknown type: the area's settings", twoAreas, 1, 99, "Sidebar", "side.hbv", false, true, 0x112233,
         0x445566},
        {"(ii) an area the template keeps no record of: the default values", mainOnly, 0, 99, "(default)", "", true,
         true, -1, -1},
        {"(iii) an unknown type and no areas", noAreas, 0, 99, "(default)", "", true, true, -1, -1},
    };
    // The first two cases use the same area and differ only in type. Type 1 ignores Sidebar's
    // ShowTitles of 0 and its colours and stores true with -1 and -1; type 99 takes them over, so
    // the title flag is false and the colours are 0x112233 and 0x445566.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const qint32 issue = issueWith(c.templateId, {1});
        if (c.templateId == noAreas) {
            clsSettings s;
            s.setWorkingFolder(dataFolder());
            s.setTemplateID(noAreas);
            // Makes sure the template really has no areas; otherwise the last case would run
            // through the area branch and prove nothing about its own.
            ASSERT_EQ(s.ContentAreas().Count(), 0);
        }
        show(issue);
        EXPECT_EQ(panel->TemplateID(), c.templateId);
        chooseArea(c.area);
        // Read after the area is chosen, as it depends on it: issueWith fills just the default
        // area, so Sidebar starts at 0 and its first article gets Order 1. It also serves as the
        // row of the new item.
        const int before = list()->topLevelItemCount();
        pick = content(c.type);
        expectChoice(1);
        panel->cmdAddArticle_Click();
        ASSERT_EQ(list()->topLevelItemCount(), before + 1);
        const qint32 id = tagAt(before);
        const QSqlRecord r = placement(id);
        EXPECT_EQ(r.value("IssueID").toInt(), issue);
        EXPECT_EQ(r.value("ContentID").toInt(), pick);
        EXPECT_EQ(r.value("Title").toString(), QStringLiteral("Stored"));
        EXPECT_EQ(r.value("Order").toInt(), before + 1);
        EXPECT_EQ(r.value("ContentArea").toString(), c.contentArea);
        EXPECT_EQ(r.value("HTMLSubtemplate").toString(), c.subtemplate);
        // Flags are stored as -1 for true and 0 for false, so a test for 1 would fail here.
        EXPECT_EQ(r.value("ShowTitle").toInt(), c.showTitle ? -1 : 0);
        EXPECT_EQ(r.value("BackToTop").toInt(), c.backToTop ? -1 : 0);
        EXPECT_EQ(r.value("DisplayInHTMLContentAreaList").toInt(), -1);
        EXPECT_EQ(r.value("DisplayInTextContentAreaList").toInt(), -1);
        EXPECT_EQ(r.value("BackColor").toInt(), c.backColor);
        EXPECT_EQ(r.value("TextColor").toInt(), c.textColor);
        EXPECT_EQ(r.value("Link").toInt(), 1);
        EXPECT_EQ(item(before)->text(0), QStringLiteral("Stored"));
        EXPECT_EQ(list()->selectedItems(), QList<QTreeWidgetItem *>{item(before)});
    }
    // The same content twice gives two placements; a top entry renumbers the others with it.
    setArticleEntry(1);
    const qint32 issue = issueWith(twoAreas, {3, 4});
    show(issue);
    pick = content(1);
    for (int i = 0; i < 2; ++i) {
        expectChoice(1);
        panel->cmdAddArticle_Click();
    }
    // The first top entry takes 1 and pushes 3 and 4 to 2 and 3; the second takes 1 and pushes the
    // first to 2 and the old ones to 3 and 4. ids still holds the placements of the cases above,
    // so this issue's two are the last two.
    EXPECT_EQ(rowsOf(issue), 4);
    EXPECT_EQ(orderOf(tagAt(0)), 1);
    EXPECT_EQ(orderOf(tagAt(1)), 2);
    EXPECT_EQ(orderOf(ids[ids.size() - 2]), 3);
    EXPECT_EQ(orderOf(ids.back()), 4);
}

TEST_F(IssueArticles, EditingOpensTheSelectedArticleAndTakesItsNewTitle)
{
    const qint32 issue = issueWith(twoAreas, {1, 2});
    const qint32 content = placement(ids[1]).value("ContentID").toInt();
    db().update(QStringLiteral("Content"), QStringLiteral("ContentID"), content,
                {{QStringLiteral("RTF"), QStringLiteral("{\\rtf1 B}")}, {QStringLiteral("UseWidths"), -1},
                 {QStringLiteral("KeepFont"), -1}, {QStringLiteral("AuthorID"), 7}});
    // Raw stored values, with a Null title and a mix of set and cleared flags, so that each field
    // below can be traced to the row it came from.
    db().update(QStringLiteral("IssueContent"), QStringLiteral("IssueContentID"), ids[1],
                {{QStringLiteral("Title"), QVariant()}, {QStringLiteral("ShowTitle"), -1},
                 {QStringLiteral("BackToTop"), 0}, {QStringLiteral("DisplayInHTMLContentAreaList"), -1},
                 {QStringLiteral("BackColor"), 255}, {QStringLiteral("TextColor"), -1}});
    show(issue);
    list()->setCurrentItem(item(1));
    child<QToolButton>(panel, "cmdEditArticle")->click(); // closed without saving
    ASSERT_EQ(editors.size(), 1u);
    // Refers into the vector, so e must not be used after the editor opens again: push_back may
    // move the elements.
    const EditorSeen &e = editors[0];
    EXPECT_EQ(e.caption, QStringLiteral("Edit Article"));
    EXPECT_EQ(e.contentID, content);
    EXPECT_EQ(e.issueContentID, ids[1]);
    EXPECT_EQ(e.contentName, QString()); // a Null title opens empty
    EXPECT_EQ(e.rtf, QStringLiteral("{\\rtf1 B}"));
    EXPECT_EQ(e.authorID, 7);
    EXPECT_EQ(e.useWidths, 1); // the content's switches go over as 1 ...
    EXPECT_EQ(e.preserveFont, 1);
    EXPECT_EQ(e.showTitle, -1); // ... the placement's flags as stored
    EXPECT_EQ(e.backToTop, 0);
    EXPECT_EQ(e.displayHTML, -1);
    EXPECT_EQ(e.backColor, 255);
    EXPECT_EQ(e.foreColor, -1);
    EXPECT_EQ(e.contentArea, QStringLiteral("(default)"));
    EXPECT_EQ(e.issueID, issue);
    EXPECT_EQ(item(1)->text(0), QStringLiteral("New Content"));
    EXPECT_FALSE(snapshotShown());

    // Saved with a new title: the item takes it at once and keeps its place and Order.
    editorTitle = QStringLiteral("Renamed");
    // This local hides the fixture's own articles, which other tests pass to show as an issue id.
    auto *articles = list();
    QTest::keyClick(articles, Qt::Key_Return);
    ASSERT_EQ(editors.size(), 2u);
    EXPECT_EQ(item(1)->text(0), QStringLiteral("Renamed"));
    EXPECT_EQ(orderOf(ids[1]), 2);
    EXPECT_EQ(placement(ids[1]).value("Title").toString(), QStringLiteral("Renamed"));

    // A double click on an article edits it; one below the last adds a new one.
    editorTitle.clear();
    // The full event sequence of a real double click: press, release, double click, release. No
    // choice box is queued for it, since editing does not ask one.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, pointOf(0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, pointOf(0), Qt::NoButton);
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, pointOf(0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, pointOf(0), Qt::NoButton);
    ASSERT_EQ(editors.size(), 3u);
    EXPECT_EQ(editors[2].caption, QStringLiteral("Edit Article"));
    EXPECT_EQ(editors[2].issueContentID, ids[0]);
    expectChoice(0);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, belowTheLast(), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, belowTheLast(), Qt::NoButton);
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, belowTheLast(), Qt::LeftButton);
    ASSERT_EQ(editors.size(), 4u);
    EXPECT_EQ(editors[3].caption, QStringLiteral("New Article"));

    // With nothing selected Enter opens nothing.
    list()->clearSelection();
    QTest::keyClick(articles, Qt::Key_Return);
    EXPECT_EQ(editors.size(), 4u);
}

TEST_F(IssueArticles, RemovingRenumbersTheAreaAsOneChange)
{
    const qint32 issue = issueWith(twoAreas, {1, 2, 3});
    const qint32 sidebar = addArticle(issue, QStringLiteral("Sidebar"), "Side", 2);
    // Fetched before the removal, because the placement that names the content will be gone
    // afterwards.
    const qint32 content = placement(ids[1]).value("ContentID").toInt();
    show(issue);
    auto *articles = list();

    // No changes nothing; No is the default.
    list()->setCurrentItem(item(1));
    expect(QStringLiteral("Are you certain that you want to remove B?"), int(MessageBox::No));
    QTest::keyClick(articles, Qt::Key_Delete);
    EXPECT_EQ(rowsOf(issue), 4);
    // With Yes and No shown, the second button is No, so a careless Enter keeps the article.
    EXPECT_EQ(seen.back().style, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2);
    EXPECT_EQ(seen.back().title, QStringLiteral("Remove Content?"));

    expect(QStringLiteral("remove B?"), int(MessageBox::Yes));
    QTest::keyClick(articles, Qt::Key_Delete);
    EXPECT_EQ(texts("lvwArticles"), QStringList({"A", "C"}));
    EXPECT_EQ(orderOf(ids[0]), 1);
    EXPECT_EQ(orderOf(ids[2]), 2);
    EXPECT_EQ(rowsOf(issue), 3);
    EXPECT_EQ(orderOf(sidebar), 2); // another area keeps its places
    // Removing takes away the placement only; the content itself stays available for reuse.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Content WHERE ContentID = ?"), {content}).toInt(), 1);
    // B stood in row 1; the selection goes to A before it, not to C, which moved up into B's row.
    EXPECT_EQ(list()->selectedItems(), QList<QTreeWidgetItem *>{item(0)});

    // A row deleted meanwhile elsewhere is skipped, not written again.
    db().remove(QStringLiteral("IssueContent"), QStringLiteral("IssueContentID"), ids[0]);
    list()->setCurrentItem(item(1));
    expect(QStringLiteral("remove C?"), int(MessageBox::Yes));
    child<QToolButton>(panel, "cmdRemoveArticle")->click();
    EXPECT_EQ(rowsOf(issue), 1);
    EXPECT_EQ(texts("lvwArticles"), QStringList({"A"}));
    EXPECT_TRUE(child<QToolButton>(panel, "cmdRemoveArticle")->isEnabled());

    // The last one that the list still shows has no row: nothing is deleted, the item stays.
    expect(QStringLiteral("remove A?"), int(MessageBox::Yes));
    panel->findChild<QAction *>(QStringLiteral("mnuRemoveArticle"))->trigger();
    EXPECT_EQ(texts("lvwArticles"), QStringList({"A"}));
    EXPECT_EQ(orderOf(sidebar), 2);

    // The only article removed: an empty list with Edit and Remove off; Delete then asks nothing.
    const qint32 only = issueWith(twoAreas, {4});
    show(only);
    expect(QStringLiteral("remove A?"), int(MessageBox::Yes));
    QTest::keyClick(articles, Qt::Key_Delete);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_FALSE(child<QToolButton>(panel, "cmdEditArticle")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(panel, "cmdRemoveArticle")->isEnabled());
    // No answer is queued for this key press, because with an empty list no question is due.
    QTest::keyClick(articles, Qt::Key_Delete);
}

TEST_F(IssueArticles, TheSelectedArticleIsKeptOnlyForTheSameIssueAndArea)
{
    const qint32 other = issueWith(twoAreas, {1, 2});
    show(articles);
    list()->setCurrentItem(item(1));
    // Same issue and same area, so the second row stays selected through the reload.
    panel->setIssueID(articles); // the same issue loaded again, its first area shown
    EXPECT_EQ(selectedArticle(), QStringLiteral("Default area"));
    chooseArea(0);
    EXPECT_EQ(selectedArticle(), QStringLiteral("Default area"));
    show(other);
    EXPECT_EQ(selectedArticle(), QStringLiteral("A"));
    show(articles);
    // The choice is not remembered per issue: after a visit to another one the list starts again
    // at its first article.
    EXPECT_EQ(selectedArticle(), QStringLiteral("Null area"));

    // An article added meanwhile elsewhere is listed by the next fill.
    addArticle(articles, QVariant(), "Later", 9);
    chooseArea(0);
    EXPECT_EQ(texts("lvwArticles"), QStringList({"Null area", "Default area", "Later"}));
}

TEST_F(IssueArticles, DraggingMovesTheArticleAndWritesOnlyTheMovedRange)
{
    const struct {
        const char *why;
        int from;
        int onto; // -1: below the last article; -2: outside the list
        QStringList after;
        std::vector<int> orders; // of A to E afterwards
        int selected;
    } cases[] = {
        {"D onto B: D stands before B", 3, 1, {"A", "D", "B", "C", "E"}, {0, 3, 4, 2, 50}, 1},
        {"B onto D: B stands after D", 1, 3, {"A", "C", "D", "B", "E"}, {0, 4, 2, 3, 50}, 3},
        {"onto a neighbour: two rows", 0, 1, {"B", "A", "C", "D", "E"}, {2, 1, 3, 4, 50}, 1},
        {"the first onto the last: every row", 0, 4, {"B", "C", "D", "E", "A"}, {5, 1, 2, 3, 4}, 4},
        {"onto itself: nothing", 2, 2, {"A", "B", "C", "D", "E"}, {0, 2, 3, 4, 50}, 2},
        {"below the last article: nothing", 2, -1, {"A", "B", "C", "D", "E"}, {0, 2, 3, 4, 50}, 2},
        {"released outside the list: nothing", 2, -2, {"A", "B", "C", "D", "E"}, {0, 2, 3, 4, 50}, 2},
    };
    // The range between source and target is renumbered by list position. D onto B gives D 2, B 3
    // and C 4 and leaves A at 0 and E at 50; B onto D gives C 2, D 3 and B 4. So an upward drag
    // lands before the target and a downward one after it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ids.clear();
        // A and E carry Orders that differ from their places: only a written row would change.
        const qint32 issue = issueWith(twoAreas, {0, 2, 3, 4, 50});
        const qint32 sidebar = addArticle(issue, QStringLiteral("Sidebar"), "Side", 7);
        show(issue);
        const QPoint to = c.onto >= 0 ? pointOf(c.onto) : c.onto == -1 ? belowTheLast() : QPoint(-20, -20);
        drag(c.from, to);
        EXPECT_EQ(texts("lvwArticles"), c.after);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(orderOf(ids[i]), c.orders[i]) << char('A' + i);
        EXPECT_EQ(orderOf(sidebar), 7);
        EXPECT_EQ(list()->selectedItems(), QList<QTreeWidgetItem *>{item(c.selected)});
        for (int i = 0; i < 5; ++i) {
            // Id and key have to travel with the moved item; if they stayed with the row, the next
            // edit or removal would hit another article.
            EXPECT_EQ(item(i)->data(0, Qt::UserRole + 1).toString(), QStringLiteral("Article%1").arg(tagAt(i)));
            EXPECT_EQ(item(i)->background(0).style(), Qt::NoBrush) << "no drop mark is left";
        }
        // Qt keeps override cursors on a stack, so null means that each one set during the drag
        // was restored, also when nothing was moved.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(IssueArticles, ADragSkipsARowDeletedMeanwhile)
{
    const qint32 issue = issueWith(twoAreas, {1, 2, 3, 4});
    show(issue);
    db().remove(QStringLiteral("IssueContent"), QStringLiteral("IssueContentID"), ids[2]);
    drag(3, pointOf(1)); // D onto B over the deleted C
    // C is still listed although its row is gone; the drag rearranges items without loading them
    // afresh.
    EXPECT_EQ(texts("lvwArticles"), QStringList({"A", "D", "B", "C"}));
    EXPECT_EQ(orderOf(ids[3]), 2);
    EXPECT_EQ(orderOf(ids[1]), 3);
    EXPECT_EQ(orderOf(ids[0]), 1);
    EXPECT_EQ(rowsOf(issue), 3);
    // C would have received Order 4. D has left that place for 2, so a count of 0 shows that no
    // row was written for C.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM IssueContent WHERE IssueID = ? AND \"Order\" = 4"), {issue})
                  .toInt(),
              0);
}

TEST_F(IssueArticles, TheDropTargetIsMarkedWhileTheDragLasts)
{
    const qint32 issue = issueWith(twoAreas, {1, 2, 3});
    show(issue);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, pointOf(0), Qt::LeftButton);
    mouse(QEvent::MouseMove, Qt::NoButton, pointOf(2), Qt::LeftButton);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_NE(item(2)->background(0).style(), Qt::NoBrush);
    EXPECT_EQ(list()->selectedItems(), QList<QTreeWidgetItem *>{item(0)}); // the list does not select by dragging
    // The mark follows the pointer: moving on must clear the old row as well as mark the new one,
    // or several targets would stay coloured.
    mouse(QEvent::MouseMove, Qt::NoButton, pointOf(1), Qt::LeftButton);
    EXPECT_EQ(item(2)->background(0).style(), Qt::NoBrush);
    EXPECT_NE(item(1)->background(0).style(), Qt::NoBrush);
    // Outside the list there is no target and so no mark, but the drag goes on until the release,
    // which restores the cursor.
    mouse(QEvent::MouseMove, Qt::NoButton, QPoint(-20, -20), Qt::LeftButton); // leaving the list
    EXPECT_EQ(item(1)->background(0).style(), Qt::NoBrush);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(-20, -20), Qt::NoButton);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A click without a move begins no drag, and no later move does either.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, pointOf(1), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, pointOf(1), Qt::NoButton);
    mouse(QEvent::MouseMove, Qt::NoButton, pointOf(2), Qt::NoButton);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(texts("lvwArticles"), QStringList({"A", "B", "C"}));
}

TEST_F(IssueArticles, TheRightButtonAndTheMenuKeyShowThePopup)
{
    const qint32 issue = issueWith(twoAreas, {1});
    show(issue);
    auto *menu = panel->findChild<QMenu *>(QStringLiteral("mnuPopupMenu"));
    ASSERT_NE(menu, nullptr);
    auto *remove = panel->findChild<QAction *>(QStringLiteral("mnuRemoveArticle"));
    // The menu is still open when the events return, so it is shown without blocking; it is closed
    // before each next step so that the later check cannot see the earlier popup.
    mouse(QEvent::MouseButtonPress, Qt::RightButton, pointOf(0), Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, pointOf(0), Qt::NoButton);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(remove->isVisible());
    menu->close();

    // With nothing selected the popup still opens but hides Remove, leaving no way to remove an
    // article that is not chosen.
    list()->clearSelection();
    QTest::keyClick(list(), Qt::Key_Menu);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(remove->isVisible());
    menu->close();

    // "&New Article" adds, as the Add button does.
    expectChoice(2);
    panel->findChild<QAction *>(QStringLiteral("mnuNewArticle"))->trigger();
}

TEST_F(IssueArticles, ADoubleClickOnAnAreaAndTheTreesNewCommandAdd)
{
    show(articles);
    expectChoice(2);
    auto *areas = child<QTreeWidget>(panel, "lvwContentAreas");
    const QPoint at = areas->visualItemRect(areas->topLevelItem(1)).center();
    // Built by hand because the mouse helper sends its events to the article list, and this one is
    // meant for the list of areas.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), QPointF(areas->viewport()->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(areas->viewport(), &dbl);

    expectChoice(2);
    w->ctlIssueContent_cmdAddArticle_Click();
}

TEST_F(IssueArticles, ARenumberingThatFailsWritesNothingOfItsChange)
{
    // Needed for the last step: only an entry at the top renumbers the existing articles and so
    // reaches B.
    setArticleEntry(1);
    const qint32 issue = issueWith(twoAreas, {1, 2, 3, 4, 5});
    refuseOrderOf(ids[1]); // B
    show(issue);
    const std::vector<int> unchanged{1, 2, 3, 4, 5};
    // Checks rows, Orders and list together, since a rollback in the database would be of little
    // use if the list had already changed.
    const auto expectUnchanged = [&] {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(orderOf(ids[i]), unchanged[i]) << char('A' + i);
        EXPECT_EQ(rowsOf(issue), 5);
        EXPECT_EQ(texts("lvwArticles"), QStringList({"A", "B", "C", "D", "E"}));
    };

    // Removing A renumbers B first: A's row comes back and the list keeps it.
    list()->setCurrentItem(item(0));
    expect(QStringLiteral("remove A?"), int(MessageBox::Yes));
    // Queued after the question because it comes second: the deletion runs, B's change from 2 to 1
    // is refused, and the database's message is answered with Abort.
    expect(QStringLiteral("refused"), int(MessageBox::Abort));
    panel->findChild<QAction *>(QStringLiteral("mnuRemoveArticle"))->trigger();
    expectUnchanged();

    // D onto B writes C, then B: C's new place goes back too.
    expect(QStringLiteral("refused"), int(MessageBox::Abort));
    drag(3, pointOf(1));
    expectUnchanged();
    // A failed drop has to clean up like a successful one: no mark on the target and no drag
    // cursor left.
    EXPECT_EQ(item(1)->background(0).style(), Qt::NoBrush);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A reused content at the top pushes B down: the new placement is not kept either.
    pick = placement(ids[0]).value("ContentID").toInt();
    expectChoice(1);
    expect(QStringLiteral("refused"), int(MessageBox::Abort));
    panel->cmdAddArticle_Click();
    expectUnchanged();
    EXPECT_FALSE(snapshotShown());
}

}
