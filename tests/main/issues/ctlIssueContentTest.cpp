/*
 * Drives the ctlIssueContent panel in the main window and compares its controls with the stored
 * Issue row. Showing an issue loads it and lets its content style pick one of three faces:
 * articles with template and areas, own HTML and text, or an attachment with text. A chosen
 * template or picked attachment is stored at once, while typed text waits for SaveSettings, for
 * another issue to be shown or for the focus to leave. Several tests depend on the order of the
 * show() calls, because the panel carries its areas and unsaved text from one issue to the next.
 */
#include "main/issues/IssueContentFixture.h"
#include "support/TryCheck.h"

namespace {

TEST_F(IssueContent, EachContentStyleShowsItsOwnControls)
{
    // Each row lists what the face must show and what it must hide; labels are named where they
    // belong to the face.
    const struct {
        qint32 issue;
        qint32 style;
        std::vector<const char *> shownControls, hiddenControls;
    } cases[] = {
        {articles, 0, {"cmdAddArticle", "cmdEditArticle", "cmdRemoveArticle", "lvwArticles", "cboTemplate", "lvwContentAreas"},
         {"txtHTML", "txtText", "txtAttachment", "cmdAttachment", "txtSubjectLine"}},
        {own, 1, {"labHTML", "txtHTML", "labText", "txtText"},
         {"lvwArticles", "cboTemplate", "lvwContentAreas", "txtAttachment", "cmdAttachment"}},
        {attached, 2, {"labAttachment", "txtAttachment", "cmdAttachment", "labText", "txtText"},
         {"lvwArticles", "cboTemplate", "txtHTML", "lvwContentAreas"}},
        {bare, 0, {"lvwArticles", "cboTemplate"}, {"txtHTML", "txtText", "txtAttachment"}}, // a Null style is 0
    };
    // One panel goes through all the issues in turn, so each step also proves that the controls of
    // the previous face were hidden again.
    for (const auto &c : cases) {
        show(c.issue);
        EXPECT_EQ(panel->ContentStyle(), c.style);
        for (const char *name : c.shownControls)
            EXPECT_TRUE(shown(name)) << name << " style " << c.style;
        for (const char *name : c.hiddenControls)
            EXPECT_FALSE(shown(name)) << name << " style " << c.style;
    }
    show(own);
    EXPECT_EQ(panel->HTML(), QStringLiteral("<p>Hi</p>"));
    EXPECT_EQ(child<QPlainTextEdit>(panel, "txtText")->toPlainText(), QStringLiteral("Hi"));
    show(attached);
    EXPECT_EQ(panel->Attachment(), QStringLiteral("/tmp/report.pdf"));
    EXPECT_EQ(panel->TemplateID(), mainOnly);

    // A style the panel does not know hides every control of the three faces.
    db().update(QStringLiteral("Issue"), QStringLiteral("IssueID"), bare, {{QStringLiteral("ContentStyle"), 3}});
    show(bare);
    for (const char *name : {"lvwArticles", "cboTemplate", "txtHTML", "txtText", "txtAttachment", "cmdAttachment"})
        EXPECT_FALSE(shown(name)) << name;
}

TEST_F(IssueContent, LoadingListsTheAreasAndTheirArticlesWithoutWriting)
{
    // Attached before the first load, so that a signal caused by merely filling the template list
    // would be counted.
    QSignalSpy changes(panel, &ctlIssueContent::TemplateChange);
    show(articles);
    EXPECT_EQ(combo()->currentData().toInt(), twoAreas);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(texts("lvwContentAreas"), QStringList({"(default)", "Sidebar"}));
    // A Null and a "(default)" area are the default area; an empty text is no area at all.
    EXPECT_EQ(texts("lvwArticles"), QStringList({"Null area", "Default area"}));
    auto *list = child<QTreeWidget>(panel, "lvwArticles");
    // The first column carries the article's id twice: as a number in UserRole, and in UserRole +
    // 1 as a text key, the word Article followed by the id.
    EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toInt(), nullArea);
    EXPECT_TRUE(child<QToolButton>(panel, "cmdEditArticle")->isEnabled());
    chooseArea(1);
    // The article sidebarNoTitle is listed as "New Content"; its key below proves which row the
    // entry stands for.
    EXPECT_EQ(texts("lvwArticles"), QStringList({"New Content", "Second in Sidebar"}));
    EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole + 1).toString(), QStringLiteral("Article%1").arg(sidebarNoTitle));

    // The selected article stays through a refill of the same area, not through another area.
    list->setCurrentItem(list->topLevelItem(1));
    chooseArea(1);
    EXPECT_EQ(selectedArticle(), QStringLiteral("Second in Sidebar"));
    chooseArea(0);
    // The entry selected in the other area is not in this list, so the selection falls to the
    // first article.
    EXPECT_EQ(selectedArticle(), QStringLiteral("Null area"));

    // A template whose one area is Main lists only the default area, over the whole width.
    show(attached);
    // The row is changed while another issue is shown, so that showing this one again reads the
    // new template.
    db().update(QStringLiteral("Issue"), QStringLiteral("IssueID"), articles, {{QStringLiteral("TemplateID"), mainOnly}});
    show(articles);
    EXPECT_EQ(texts("lvwContentAreas"), QStringList({"(default)"}));
    // With a single area there is nothing to choose: the area list is hidden and the article list
    // moves to the left edge.
    EXPECT_FALSE(shown("lvwContentAreas"));
    EXPECT_EQ(child<QWidget>(panel, "lvwArticles")->x(), 0);
    EXPECT_EQ(texts("lvwArticles"), QStringList({"Null area", "Default area"}));
    // Loading has set the template list several times by now, and none of it may count as a choice
    // by the user.
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(IssueContent, ChoosingATemplateStoresItAtOnceAndReportsIt)
{
    QSignalSpy changes(panel, &ctlIssueContent::TemplateChange);
    show(articles);
    // The change of the index alone has to store the template; SaveSettings is not called.
    combo()->setCurrentIndex(combo()->findData(mainOnly));
    EXPECT_EQ(stored("TemplateID", articles).toInt(), mainOnly);
    ASSERT_EQ(changes.count(), 1);
    // The signal carries the new template first and the former one second.
    EXPECT_EQ(changes[0], QVariantList({mainOnly, twoAreas}));
    EXPECT_EQ(panel->TemplateID(), mainOnly);
    EXPECT_EQ(texts("lvwContentAreas"), QStringList({"(default)"}));
    // The tree marks the issue's new template.
    EXPECT_TRUE(w->node(QStringLiteral("!template%1").arg(mainOnly))->font(0).bold());
    EXPECT_FALSE(w->node(QStringLiteral("!template%1").arg(twoAreas))->font(0).bold());
    // The Sidebar articles keep their rows and come back with a template that has the area.
    combo()->setCurrentIndex(combo()->findData(twoAreas));
    chooseArea(1);
    EXPECT_EQ(texts("lvwArticles"), QStringList({"New Content", "Second in Sidebar"}));

    // A Null template counts as none: the issue loads, and a choice is stored and reported.
    changes.clear();
    show(bare);
    EXPECT_EQ(combo()->currentIndex(), -1);
    // Loading must not turn the Null into a 0 or into the first template of the list.
    EXPECT_TRUE(stored("TemplateID", bare).isNull());
    combo()->setCurrentIndex(combo()->findData(twoAreas));
    EXPECT_EQ(stored("TemplateID", bare).toInt(), twoAreas);
    ASSERT_EQ(changes.count(), 1);
    // The former template was Null and is reported as 0.
    EXPECT_EQ(changes[0], QVariantList({twoAreas, 0}));
}

TEST_F(IssueContent, TheTemplateListIsKeptByIdAndExactName)
{
    const int before = combo()->count();
    // The id is already listed, so the call adds nothing, even with a different name.
    panel->AddTemplate(twoAreas, QStringLiteral("Again"));
    EXPECT_EQ(combo()->count(), before);
    // A template whose name is the text "12" stands beside the entry with the id 12, so that a
    // mix-up of name and id shows when "12" is removed.
    const auto named12 = qint32(db().add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), QStringLiteral("12")}}));
    panel->AddTemplate(12, QStringLiteral("Twelve"));
    panel->AddTemplate(named12, QStringLiteral("12"));
    // This name and the next differ in case alone and both are kept, so the removal of "weekly"
    // below has to compare exactly.
    panel->AddTemplate(900, QStringLiteral("Weekly"));
    panel->AddTemplate(901, QStringLiteral("weekly"));
    EXPECT_EQ(combo()->itemText(combo()->count() - 1), QStringLiteral("weekly")); // appended, not sorted
    panel->RemoveTemplate(QStringLiteral("12")); // by id, never the entry named "12"
    EXPECT_EQ(combo()->findData(12), -1);
    EXPECT_GE(combo()->findData(named12), 0);
    // A text that is no number is taken as a name: 901 goes, and 900, still called "Weekly",
    // stays.
    panel->RemoveTemplate(QStringLiteral("weekly"));
    EXPECT_GE(combo()->findData(900), 0);
    EXPECT_EQ(combo()->findData(901), -1);
    // The name comes first here and the id second, the reverse of AddTemplate.
    panel->EditTemplate(QStringLiteral("Renamed"), 900);
    EXPECT_EQ(combo()->itemText(combo()->findData(900)), QStringLiteral("Renamed"));

    // Removing the shown issue's template leaves no entry selected and the issue as it was.
    show(articles);
    QSignalSpy changes(panel, &ctlIssueContent::TemplateChange);
    panel->RemoveTemplate(QStringLiteral("Two Areas"));
    EXPECT_EQ(combo()->currentIndex(), -1);
    // The entry disappears from the list, but that is not a choice of "no template": the row keeps
    // its id and no signal is sent.
    EXPECT_EQ(stored("TemplateID", articles).toInt(), twoAreas);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(IssueContent, SaveWritesOnlyADifferenceAndRunsBeforeAnotherIssueLoads)
{
    show(bare);
    // A stored Null against an empty field is no difference: nothing is written.
    panel->SaveSettings();
    // Tested for Null and not for an empty text, because a needless write would have replaced the
    // Null with an empty string.
    EXPECT_TRUE(stored("Text", bare).isNull());
    EXPECT_TRUE(stored("HTML", bare).isNull());

    show(own);
    auto *html = child<QPlainTextEdit>(panel, "txtHTML");
    // The comparison with the stored text has to respect case, or this edit would be lost.
    html->setPlainText(QStringLiteral("<P>Hi</P>")); // differs in case only
    panel->SaveSettings();
    EXPECT_EQ(stored("HTML", own).toString(), QStringLiteral("<P>Hi</P>"));
    EXPECT_EQ(stored("Text", own).toString(), QStringLiteral("Hi"));
    EXPECT_EQ(stored("Attachment", own).toString(), QString()); // all three texts are written
    EXPECT_EQ(stored("ContentStyle", own).toInt(), 1);

    // Text typed and then left by selecting another issue is stored before that issue loads.
    child<QPlainTextEdit>(panel, "txtText")->setPlainText(QStringLiteral("Typed"));
    // The typed text belongs to the issue shown before, so it has to be written under that issue's
    // id before the panel takes over the new one.
    show(attached);
    EXPECT_EQ(stored("Text", own).toString(), QStringLiteral("Typed"));
    show(own);
    EXPECT_EQ(child<QPlainTextEdit>(panel, "txtText")->toPlainText(), QStringLiteral("Typed"));

    // F5 is the deliberate reload: what was typed since is dropped.
    auto *text = child<QPlainTextEdit>(panel, "txtText");
    text->setPlainText(QStringLiteral("Dropped"));
    // Unlike showing another issue, this reload must not save first, or it would store the very
    // text it is meant to drop.
    QTest::keyClick(text, Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Typed"));
    EXPECT_EQ(stored("Text", own).toString(), QStringLiteral("Typed"));
}

TEST_F(IssueContent, IssueDateAndSubjectLineComeFromTheRow)
{
    show(bare);
    EXPECT_EQ(panel->SubjectLine(), QString());
    EXPECT_EQ(panel->IssueDate(), QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
    EXPECT_EQ(stored("IssueDate", bare).toString(), QStringLiteral("2025-06-01 00:00:00"));
    // The clock moves on three days, so an answer made from the current day would now be 4 June.
    clock.current = clock.current.addDays(3);
    EXPECT_EQ(panel->IssueDate(), QDateTime(QDate(2025, 6, 1), QTime(0, 0))); // stored once
}

TEST_F(IssueContent, TheLayoutFollowsTheContentStyle)
{
    // At 96 DPI one pixel is 1440 / 96 = 15 twips, which makes the expected numbers below
    // independent of the screen.
    Twips::overrideDpi(96);
    w->resize(w->width() + 1, w->height()); // lays the panes out at the fixed DPI
    const auto tw = [](int pixels) { return Twips::fromPixelsX(pixels); };
    // In twips. They divide evenly by 15, giving 536 by 488 pixels. The loop adds a height of one
    // twip more, which does not fall on a whole pixel.
    const int W = 8040, H = 7320;
    for (const int height : {H, H + 1}) {
        show(articles);
        panel->resize(Twips::toPixelsX(W), Twips::toPixelsY(height));
        const QRect areas = child<QWidget>(panel, "lvwContentAreas")->geometry();
        const QRect list = child<QWidget>(panel, "lvwArticles")->geometry();
        // 1590 twips are 106 pixels and the article list starts at 1665, pixel 111, which leaves a
        // gap of 5 pixels between the two lists.
        EXPECT_EQ(tw(areas.width()), 1590);
        EXPECT_EQ(tw(list.left()), 1665);
        // QRect::right() and bottom() give the last pixel inside the rectangle, so 1 is added to
        // get the edge.
        EXPECT_EQ(list.right() + 1, panel->width());
        EXPECT_GE(tw(list.top()), 450);
        EXPECT_EQ(list.bottom() + 1, panel->height());
        EXPECT_EQ(areas.bottom() + 1, panel->height());

        show(own);
        panel->resize(Twips::toPixelsX(W), Twips::toPixelsY(height));
        const QRect html = child<QWidget>(panel, "txtHTML")->geometry();
        const QRect labText = child<QWidget>(panel, "labText")->geometry();
        const QRect text = child<QWidget>(panel, "txtText")->geometry();
        // The two text fields share what is left after 600 twips: (7320 - 600) / 2 = 3360 twips,
        // or 224 pixels each. Dividing by 2.0 keeps the half twip of the odd height.
        EXPECT_EQ(html.height(), Twips::toPixelsY((height - 600) / 2.0));
        EXPECT_EQ(text.height(), html.height());
        EXPECT_GT(labText.top(), html.bottom());
        EXPECT_GT(text.top(), labText.bottom());
        EXPECT_LE(text.bottom(), panel->height());
        EXPECT_EQ(html.width(), panel->width());

        show(attached);
        panel->resize(Twips::toPixelsX(W), Twips::toPixelsY(height));
        const QRect box = child<QWidget>(panel, "txtAttachment")->geometry();
        const QRect button = child<QWidget>(panel, "cmdAttachment")->geometry();
        const QRect text2 = child<QWidget>(panel, "txtText")->geometry();
        EXPECT_EQ(button.right() + 1, panel->width());
        // The field ends 75 twips, 5 pixels, before the button, so it takes up whatever width the
        // panel has left.
        EXPECT_EQ(box.right() + 1 + Twips::toPixelsX(75), button.left());
        EXPECT_GE(tw(box.left()), 1125);
        EXPECT_GT(child<QWidget>(panel, "labText")->y(), box.bottom());
        // The attachment row takes more room: (7320 - 900) / 2 = 3210 twips, or 214 pixels.
        EXPECT_EQ(text2.height(), Twips::toPixelsY((height - 900) / 2.0));
    }
    // A small panel clamps its sizes at 0.
    panel->resize(Twips::toPixelsX(600), Twips::toPixelsY(300));
    for (QWidget *c : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(c->width() >= 0 && c->height() >= 0) << c->objectName().toStdString();
    EXPECT_EQ(child<QWidget>(panel, "txtText")->height(), 0);
}

}

namespace {

TEST_F(IssueContent, ThePickedAttachmentIsStoredAtOnce)
{
    show(attached);
    auto *field = child<QLineEdit>(panel, "txtAttachment");
    // Makes the field differ from the row, so that a cancelled dialog which cleared the field or
    // stored it would be noticed.
    field->setText(QStringLiteral("typed, not saved"));
    expect(QStringLiteral("Locate Attachment"), QVariant()); // cancelled
    // Called directly for the cancelled dialog; the second pick goes through the button and so
    // proves the connection too.
    panel->cmdAttachment_Click();
    EXPECT_EQ(field->text(), QStringLiteral("typed, not saved"));
    EXPECT_EQ(stored("Attachment", attached).toString(), QStringLiteral("/tmp/report.pdf"));

    const QString picked = Folders::withSlash(dataFolder()) + QStringLiteral("bvn.mdb"); // a file that exists
    expect(QStringLiteral("Locate Attachment"), QVariantMap{{QStringLiteral("FileName"), picked}});
    child<QToolButton>(panel, "cmdAttachment")->click();
    EXPECT_EQ(field->text(), picked);
    // Stored without SaveSettings, and the text typed earlier is replaced by the picked path.
    EXPECT_EQ(stored("Attachment", attached).toString(), picked);
}

TEST_F(IssueContent, EnterInTheAttachmentFieldMovesToItsButtonAndCtrlASelectsTheText)
{
    show(attached);
    w->activateWindow();
    // A widget receives the focus only in an active window, so the focus checks below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto *field = child<QLineEdit>(panel, "txtAttachment");
    field->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(field->selectedText(), field->text()); // entered from the keyboard
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    TRY_ASSERT(child<QWidget>(panel, "cmdAttachment")->hasFocus());
    // The whole text was selected when Enter arrived, so a key treated as input would have
    // replaced it.
    EXPECT_EQ(field->text(), QStringLiteral("/tmp/report.pdf"));

    show(own);
    auto *text = child<QPlainTextEdit>(panel, "txtText");
    // Focus by mouse and not by Tab, so that the selection can be put down to Ctrl+A and not to
    // entering the field from the keyboard.
    text->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(text->textCursor().selectedText(), QStringLiteral("Hi"));
}

}

namespace {

TEST_F(IssueContent, ATemplateWithoutAnEntryOrNoneKeepsTheAreasAndRefreshLeavesTheArticles)
{
    show(articles);
    // Leaves the second area chosen, so that the fall back to the first one in the next issue can
    // be seen.
    chooseArea(1);
    // A template id that the list does not hold: nothing selected, the areas stay, the first chosen.
    const auto unlisted = qint32(db().add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), QStringLiteral("Unlisted")}}));
    // This issue normally has its own text, style 1. Style 0 brings up the face with the areas.
    db().update(QStringLiteral("Issue"), QStringLiteral("IssueID"), own, {{QStringLiteral("TemplateID"), unlisted},
                                                                          {QStringLiteral("ContentStyle"), 0}});
    show(own);
    EXPECT_EQ(combo()->currentIndex(), -1);
    // These are the areas of the issue shown before: without an entry to select there is no
    // template to read new ones from.
    EXPECT_EQ(texts("lvwContentAreas"), QStringList({"(default)", "Sidebar"}));
    EXPECT_EQ(child<QTreeWidget>(panel, "lvwContentAreas")->currentItem()->text(0), QStringLiteral("(default)"));
    EXPECT_EQ(stored("TemplateID", own).toInt(), unlisted);

    // Refreshing to a one-area template changes the areas and the layout, not the articles.
    show(articles);
    chooseArea(1);
    const QStringList sidebar = texts("lvwArticles");
    // Refreshing takes the areas of the given template without choosing it: neither the selected
    // entry nor the issue's row changes.
    panel->RefreshTemplate(mainOnly);
    EXPECT_EQ(texts("lvwContentAreas"), QStringList({"(default)"}));
    EXPECT_EQ(child<QWidget>(panel, "lvwArticles")->x(), 0);
    // The articles are still those of Sidebar, although that area is no longer in the list.
    EXPECT_EQ(texts("lvwArticles"), sidebar);
    EXPECT_EQ(combo()->currentData().toInt(), twoAreas);
    EXPECT_EQ(stored("TemplateID", articles).toInt(), twoAreas);
}

}

namespace {

TEST_F(IssueContent, TextIsStoredWhenTheFocusLeavesThePanel)
{
    show(own);
    w->activateWindow();
    // The test depends on a real change of focus, which needs the window to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto *text = child<QPlainTextEdit>(panel, "txtText");
    text->setFocus(Qt::MouseFocusReason);
    // With everything selected the typed keys replace the loaded "Hi" and are not added to it.
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("Typed here"));
    // A click on the publication above the issue: no other issue is loaded into the panel.
    QTreeWidget *tree = w->TreeView1();
    QTreeWidgetItem *publicationNode = w->node(QStringLiteral("!issue%1").arg(own))->parent();
    // visualItemRect is measured in the visible part of the tree, so the node has to be scrolled
    // into view before its centre can be clicked.
    tree->scrollToItem(publicationNode);
    // The viewport receives the tree's mouse events, and the rectangle is in its coordinates.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(publicationNode).center());
    EXPECT_EQ(tree->currentItem(), publicationNode);
    // Neither SaveSettings nor the load of another issue has run, so it is the loss of focus that
    // stored the text.
    EXPECT_EQ(stored("Text", own).toString(), QStringLiteral("Typed here"));
}

}
