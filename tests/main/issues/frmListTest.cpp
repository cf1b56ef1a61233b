#include "IssuesFixture.h"

#include "main/issues/frmList.h"

#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {

class Authors : public IssuesTest
{
protected:
    void SetUp() override
    {
        IssuesTest::SetUp();
        frmList::setHelpHook([this](const QString &topic) { topics << topic; });
    }
    void TearDown() override
    {
        frmList::setHelpHook({});
        IssuesTest::TearDown();
    }

    std::unique_ptr<frmList> open(const QString &item = QStringLiteral("Author"))
    {
        auto d = std::make_unique<frmList>(item);
        d->Form_Load();
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }

    static qint32 addAuthor(const QVariant &name)
    {
        return qint32(db().add(QStringLiteral("Author"), {{QStringLiteral("AuthorName"), name}}));
    }
    static void addContent(qint32 author)
    {
        db().add(QStringLiteral("Content"), {{QStringLiteral("ContentName"), QStringLiteral("c")},
                                             {QStringLiteral("AuthorID"), author}});
    }

    static QListWidget *list(frmList *d) { return d->findChild<QListWidget *>(QStringLiteral("List1")); }
    static QStringList names(frmList *d)
    {
        QStringList out;
        for (int i = 0; i < list(d)->count(); ++i)
            out << list(d)->item(i)->text();
        return out;
    }
    static QStringList stored()
    {
        QStringList out;
        for (const QSqlRecord &r : db().rows(QStringLiteral("SELECT AuthorName FROM Author ORDER BY AuthorID")))
            out << r.value(0).toString();
        return out;
    }
    static bool editable(frmList *d)
    {
        const bool edit = d->findChild<QToolButton *>(QStringLiteral("cmdEdit"))->isEnabled();
        EXPECT_EQ(edit, d->findChild<QToolButton *>(QStringLiteral("cmdRemove"))->isEnabled());
        return edit;
    }

    QStringList topics;
};

TEST_F(Authors, OpensWithTheAuthorsInIdOrder)
{
    addAuthor(QStringLiteral("Zoe"));
    addAuthor(QStringLiteral("adam"));
    addAuthor(QVariant());
    auto d = open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Authors"));
    EXPECT_EQ(d->findChild<QToolButton *>(QStringLiteral("cmdAdd"))->toolTip(), QStringLiteral("Add Author"));
    EXPECT_EQ(d->findChild<QToolButton *>(QStringLiteral("cmdEdit"))->toolTip(), QStringLiteral("Edit the selected Author"));
    EXPECT_EQ(d->findChild<QToolButton *>(QStringLiteral("cmdRemove"))->toolTip(),
              QStringLiteral("Remove the selected Author"));
    EXPECT_EQ(names(d.get()), QStringList({"Zoe", "adam", ""}));
    EXPECT_EQ(list(d.get())->currentRow(), 0);
    EXPECT_TRUE(editable(d.get()));
}

TEST_F(Authors, AnEmptyListOffersOnlyAdd)
{
    auto d = open();
    EXPECT_FALSE(editable(d.get()));
    list(d.get())->setFocus();
    QTest::keyClick(list(d.get()), Qt::Key_Return);
    QTest::keyClick(list(d.get()), Qt::Key_Delete);
    QTest::mouseDClick(list(d.get())->viewport(), Qt::LeftButton);
    EXPECT_TRUE(seen.empty());
}

TEST_F(Authors, AddStoresNewNamesAndRefusesOnesTheListHas)
{
    addAuthor(QStringLiteral("Ann Lee"));
    addAuthor(QStringLiteral("Bob"));
    auto d = open();
    const QString longName(255, u'q');
    const struct { QVariant answer; QStringList after; const char *why; } cases[] = {
        {QVariant(), {"Ann Lee", "Bob"}, "Cancel"},
        {QString(), {"Ann Lee", "Bob"}, "an empty answer"},
        {QStringLiteral("ANN LEE"), {"Ann Lee", "Bob"}, "the same name in other letters"},
        {QStringLiteral("  "), {"Ann Lee", "Bob"}, "blanks only: no name to tell the row by"},
        {QStringLiteral(" \t "), {"Ann Lee", "Bob"}, "white space of any kind"},
        {longName + QStringLiteral("tail"), {"Ann Lee", "Bob", longName}, "cut to the field's length"},
        {longName.toUpper() + QStringLiteral("other"), {"Ann Lee", "Bob", longName}, "equal once cut: refused"},
    };
    for (const auto &c : cases) {
        list(d.get())->setCurrentRow(0);
        expect(QStringLiteral("Enter the name of the new Author in the space provided below."), c.answer);
        d->cmdAdd_Click();
        EXPECT_EQ(stored(), c.after) << c.why;
        EXPECT_EQ(names(d.get()), c.after) << c.why;
        if (c.answer.toString().isEmpty())
            continue;
        // After an addition the new row, after a refused name the last row, is selected.
        EXPECT_EQ(list(d.get())->currentRow(), c.after.size() - 1) << c.why;
        EXPECT_TRUE(editable(d.get())) << c.why;
    }
    EXPECT_EQ(seen.front().title, QStringLiteral("New Author"));
}

TEST_F(Authors, RenameIsRefusedForANameTheListHas)
{
    addAuthor(QStringLiteral("Ann"));
    addAuthor(QStringLiteral("Bob"));
    auto d = open();
    list(d.get())->setCurrentRow(1);
    const struct { QVariant answer; QStringList after; const char *why; } cases[] = {
        {QVariant(), {"Ann", "Bob"}, "Cancel"},
        {QStringLiteral("aNN"), {"Ann", "Bob"}, "another row's name"},
        {QStringLiteral("BOB"), {"Ann", "BOB"}, "its own name in other letters"},
        {QStringLiteral("Robert"), {"Ann", "Robert"}, "a new name"},
        {QStringLiteral("   "), {"Ann", "Robert"}, "blanks only"},
    };
    for (const auto &c : cases) {
        expect(QStringLiteral("Edit the name of the Author in the space provided below."), c.answer);
        d->cmdEdit_Click();
        EXPECT_EQ(stored(), c.after) << c.why;
        EXPECT_EQ(names(d.get()), c.after) << c.why;
    }
    EXPECT_EQ(seen.front().title, QStringLiteral("Edit Author"));
    EXPECT_EQ(seen.front().defaultText, QStringLiteral("Bob"));
}

TEST_F(Authors, RemoveAsksWithTheNumberOfItemsAndClearsThem)
{
    const qint32 ann = addAuthor(QStringLiteral("Ann"));
    const qint32 bob = addAuthor(QStringLiteral("Bob"));
    const qint32 cy = addAuthor(QStringLiteral("Cy"));
    addContent(bob);
    addContent(cy);
    addContent(cy);
    auto d = open();
    const struct { int row; const char *question; int answer; QStringList after; const char *why; } cases[] = {
        {0, "Are you sure that you want to remove the selected Author?", MessageBox::No, {"Ann", "Bob", "Cy"}, "No"},
        {1, "The selected Author is referenced to 1 content item. Are you sure", MessageBox::Yes, {"Ann", "Cy"}, "one"},
        {1, "The selected Author is referenced to 2 content items. Are you sure", MessageBox::Yes, {"Ann"}, "several"},
        {0, "Are you sure that you want to remove the selected Author?", MessageBox::Yes, {}, "the last one"},
    };
    for (const auto &c : cases) {
        list(d.get())->setCurrentRow(c.row);
        expect(QString::fromLatin1(c.question), c.answer);
        d->cmdRemove_Click();
        EXPECT_EQ(names(d.get()), c.after) << c.why;
        EXPECT_EQ(stored(), c.after) << c.why;
        EXPECT_EQ(list(d.get())->currentRow(), c.after.isEmpty() ? -1 : 0) << c.why;
        EXPECT_EQ(editable(d.get()), !c.after.isEmpty()) << c.why;
    }
    EXPECT_EQ(seen[0].title, QStringLiteral("Delete Author?"));
    EXPECT_EQ(seen[0].style, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Content WHERE AuthorID <> 0")), 0);
    Q_UNUSED(ann)
}

TEST_F(Authors, AFailedRemovalLeavesTheContentWithItsAuthor)
{
    const qint32 bob = addAuthor(QStringLiteral("Bob"));
    addContent(bob);
    db().exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Author BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    auto d = open();
    expect(QStringLiteral("referenced to 1 content item"), MessageBox::Yes);
    expect(QStringLiteral("kept"), MessageBox::Abort);
    d->cmdRemove_Click();
    EXPECT_EQ(stored(), QStringList({"Bob"}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Content WHERE AuthorID = ?"), {bob}), 1);
}

TEST_F(Authors, KeysActOnce)
{
    addAuthor(QStringLiteral("Ann"));
    auto d = open();
    list(d.get())->setFocus();
    expect(QStringLiteral("Edit the name"), QVariant());
    QTest::keyClick(list(d.get()), Qt::Key_Return);
    expect(QStringLiteral("Are you sure"), MessageBox::No);
    QTest::keyClick(list(d.get()), Qt::Key_Delete);
    QTest::keyClick(list(d.get()), Qt::Key_F1);
    EXPECT_EQ(topics, QStringList({"v2/authors.htm"}));
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(d->isVisible());
    QTest::keyClick(list(d.get()), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(Authors, OpensNoTableButAuthor)
{
    expect(QStringLiteral("Could not find table 'Member'"), MessageBox::Abort);
    auto d = open(QStringLiteral("Member"));
    EXPECT_EQ(list(d.get())->count(), 0);
    expect(QStringLiteral("Enter the name of the new Member"), QStringLiteral("x"));
    expect(QStringLiteral("Could not find table 'Member'"), MessageBox::Abort);
    d->cmdAdd_Click();
}

}

namespace {

TEST_F(Authors, OpensCentredFirstAndThenWhereItWasClosed)
{
    auto first = open();
    const QRect area = first->screen()->availableGeometry();
    EXPECT_NEAR(first->geometry().center().x(), area.center().x(), 2);
    EXPECT_NEAR(first->geometry().center().y(), area.center().y(), 2);
    const QSize own = first->size();
    first->move(120, 90);
    QTest::keyClick(first.get(), Qt::Key_Escape);
    EXPECT_FALSE(first->isVisible());
    auto again = open();
    EXPECT_EQ(again->pos(), QPoint(120, 90));
    EXPECT_EQ(again->size(), own);
}

}
