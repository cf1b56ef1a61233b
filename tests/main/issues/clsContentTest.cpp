/*
 * Saves and loads clsContent records and compares them with the Content row and with the
 * IssueContent row that places an article in an issue. Save writes the content first and the
 * placement second, because the placement stores the ContentID that the first step yields;
 * SaveActivityContent writes the content alone. An id of 0 leads to a new row and a set id to an
 * update of that row. Failures are provoked with a trigger or a deleted row, with the answer to
 * the error box announced before the save.
 */
#include "IssuesFixture.h"

#include "main/render/clsContent.h"
#include "platform/BvnError.h"

namespace {

class ContentRecord : public IssuesTest
{
protected:
    // An article as the content editor hands it over.
    static void fillArticle(clsContent &c, const QString &name)
    {
        // IssueContent_IssueID is left out on purpose: without an issue Save stores the content
        // alone, so a test that wants a placement sets it afterwards.
        c.Content_ContentName = name;
        c.IssueContent_Title = name;
        c.Content_RTF = QStringLiteral("{\\rtf1 body}");
        c.Content_Text = QStringLiteral("body");
        c.Content_HTML = QStringLiteral("<p>body</p>");
        c.Content_UseWidths = true;
        c.Content_AuthorID = 4;
        c.IssueContent_HTMLSubtemplate = QStringLiteral("side.hbv");
        c.IssueContent_DisplayInHTMLContentAreaList = true;
        c.IssueContent_ShowTitle = true;
        c.IssueContent_Order = 3;
        // Differs from the 1 that Save stores, so a test can tell that the field is not what
        // reaches the row.
        c.IssueContent_Link = 0;
        c.IssueContent_BackColor = -1;
        c.IssueContent_TextColor = 255;
        c.IssueContent_ContentArea = QStringLiteral("(default)");
    }

    static void refuse(const QString &table)
    {
        // RAISE(ABORT) undoes the INSERT and gives the error the text "refused", which expect()
        // looks for. Updates are not affected. Both places of %1 take the table's name, so the
        // triggers of two tables do not clash.
        db().exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                      .arg(table));
    }
};

TEST_F(ContentRecord, SaveAddsContentAloneForTheContentBank)
{
    clsContent c;
    fillArticle(c, QStringLiteral("Bank item"));
    c.Save();
    ASSERT_GT(c.ContentID(), 0);
    // No issue was given, so there is no placement and its id stays 0.
    EXPECT_EQ(c.IssueContentID, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IssueContent")), 0);
    const QSqlRecord r = row(QStringLiteral("Content"), QStringLiteral("ContentID"), c.ContentID());
    EXPECT_EQ(r.value("ContentName").toString(), QStringLiteral("Bank item"));
    EXPECT_EQ(r.value("HTML").toString(), QStringLiteral("<p>body</p>"));
    // Yes/No fields are stored as -1 for true and 0 for false, so a comparison with 1 would fail.
    EXPECT_EQ(r.value("UseWidths").toInt(), -1);
    EXPECT_EQ(r.value("KeepFont").toInt(), 0);
    EXPECT_EQ(r.value("AuthorID").toInt(), 4);
    // The Null is tested in SQL because toInt() gives 0 both for a Null and for a stored 0.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Content WHERE ContentID = ? AND ContentTypeID IS NULL"),
                    {c.ContentID()}),
              1); // only activities get a type
    EXPECT_FALSE(r.value("DateCreated").isNull());  // the table dates a new row
}

TEST_F(ContentRecord, SaveAddsArticleWithItsPlacementLinked)
{
    clsContent c;
    fillArticle(c, QStringLiteral("Lead story"));
    // The issue's id is what makes Save add a placement besides the content.
    c.IssueContent_IssueID = 7;
    c.Save();
    ASSERT_GT(c.ContentID(), 0);
    ASSERT_GT(c.IssueContentID, 0);
    const QSqlRecord p = row(QStringLiteral("IssueContent"), QStringLiteral("IssueContentID"), c.IssueContentID);
    EXPECT_EQ(p.value("IssueID").toInt(), 7);
    // The link can be right only if the content row was added first and its new id was handed on
    // to the placement.
    EXPECT_EQ(p.value("ContentID").toInt(), c.ContentID());
    EXPECT_EQ(p.value("Title").toString(), QStringLiteral("Lead story"));
    EXPECT_EQ(p.value("HTMLSubtemplate").toString(), QStringLiteral("side.hbv"));
    EXPECT_EQ(p.value("DisplayInHTMLContentAreaList").toInt(), -1);
    EXPECT_EQ(p.value("DisplayInTextContentAreaList").toInt(), 0);
    EXPECT_EQ(p.value("Order").toInt(), 3);
    EXPECT_EQ(p.value("Link").toInt(), 1); // whatever IssueContent_Link held
    EXPECT_EQ(p.value("BackColor").toInt(), -1);
    EXPECT_EQ(p.value("TextColor").toInt(), 255);
    EXPECT_EQ(p.value("ContentArea").toString(), QStringLiteral("(default)"));
}

TEST_F(ContentRecord, SaveUpdatesBothRowsAndKeepsWhereThePlacementStands)
{
    clsContent first;
    fillArticle(first, QStringLiteral("Draft"));
    first.IssueContent_IssueID = 7;
    first.Save();

    clsContent c;
    c.IssueContent_IssueID = 99;    // not stored for an existing placement
    // setContentID loads the row and overwrites the Content_ fields, so it has to come before the
    // new values are assigned. What is not assigned afterwards, such as the author, is written
    // back as loaded.
    c.setContentID(first.ContentID());
    c.IssueContentID = first.IssueContentID;
    c.Content_ContentName = QStringLiteral("Final");
    c.IssueContent_Title = QStringLiteral("Final title");
    c.Content_HTML = QStringLiteral("<p>final</p>");
    c.IssueContent_Order = 42;       // not stored for an existing placement
    c.IssueContent_Link = 5;
    c.IssueContent_ContentArea = QStringLiteral("Sidebar");
    c.Save();
    EXPECT_EQ(c.ContentID(), first.ContentID());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Content")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IssueContent")), 1);
    const QSqlRecord r = row(QStringLiteral("Content"), QStringLiteral("ContentID"), c.ContentID());
    EXPECT_EQ(r.value("ContentName").toString(), QStringLiteral("Final"));
    EXPECT_EQ(r.value("HTML").toString(), QStringLiteral("<p>final</p>"));
    EXPECT_EQ(r.value("AuthorID").toInt(), 4); // loaded by ContentID and written back
    const QSqlRecord p = row(QStringLiteral("IssueContent"), QStringLiteral("IssueContentID"), c.IssueContentID);
    EXPECT_EQ(p.value("Title").toString(), QStringLiteral("Final title"));
    EXPECT_EQ(p.value("ContentArea").toString(), QStringLiteral("Sidebar"));
    // An update leaves the issue, the order and the link as first saved: 7, 3 and 1, although the
    // record now holds 99, 42 and 5.
    EXPECT_EQ(p.value("IssueID").toInt(), 7);
    EXPECT_EQ(p.value("ContentID").toInt(), first.ContentID());
    EXPECT_EQ(p.value("Order").toInt(), 3);
    EXPECT_EQ(p.value("Link").toInt(), 1);
}

TEST_F(ContentRecord, SaveLeavesTheContentRowAloneWithoutNameOrText)
{
    clsContent first;
    fillArticle(first, QStringLiteral("Kept"));
    first.IssueContent_IssueID = 7;
    first.Save();

    // The Content row is written when there is a name and at least one of RTF, text and HTML. Each
    // case takes away one of the two conditions.
    const struct { const char *name; bool anyText; } cases[] = {
        {"", true},          // no name
        {"Renamed", false},  // no text in any of the three forms
    };
    for (const auto &k : cases) {
        clsContent c;
        // Loading also fills the three texts from the stored row, so the case without a name still
        // has text, and the case without text has to clear them below.
        c.setContentID(first.ContentID());
        c.IssueContentID = first.IssueContentID;
        c.Content_ContentName = QString::fromUtf8(k.name);
        if (!k.anyText)
            c.Content_RTF = c.Content_Text = c.Content_HTML = QString();
        c.IssueContent_Title = QStringLiteral("Title ") + k.name;
        c.Save();
        const QSqlRecord r = row(QStringLiteral("Content"), QStringLiteral("ContentID"), first.ContentID());
        // Both cases work on the same row, so "Kept" must survive the empty name as well as
        // "Renamed".
        EXPECT_EQ(r.value("ContentName").toString(), QStringLiteral("Kept")) << k.name;
        // The placement is saved all the same.
        EXPECT_EQ(row(QStringLiteral("IssueContent"), QStringLiteral("IssueContentID"), first.IssueContentID)
                      .value("Title").toString(), QStringLiteral("Title ") + k.name);
    }
}

TEST_F(ContentRecord, SaveOfIdsWithoutRowsWritesNothingAndReportsNothing)
{
    clsContent c;
    fillArticle(c, QStringLiteral("Ghost"));
    // A set id means an update, never an insert under that number. With no such row the update
    // changes nothing, while the content, whose id is 0, is added as usual.
    c.IssueContentID = 500;
    c.Save(); // adds the content, the placement 500 has no row
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IssueContent")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Content")), 1);
    EXPECT_TRUE(seen.empty());
}

TEST_F(ContentRecord, AFailedContentRowAddsNoPlacement)
{
    refuse(QStringLiteral("Content"));
    // Ignore lets Save continue after the error, which is the harder case: the placement step is
    // reached and still must not add a row without content to point to.
    expect(QStringLiteral("refused"), int(MessageBox::Ignore)); // go on with the next step
    clsContent c;
    fillArticle(c, QStringLiteral("Refused"));
    c.IssueContent_IssueID = 7;
    c.Save();
    EXPECT_EQ(c.ContentID(), 0);
    EXPECT_EQ(c.IssueContentID, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IssueContent")), 0);
}

TEST_F(ContentRecord, AFailedPlacementTakesTheNewContentRowBack)
{
    // The content row goes in without trouble here and the failure comes one step later, so Save
    // has to remove a row it has already written.
    refuse(QStringLiteral("IssueContent"));
    expect(QStringLiteral("refused"), int(MessageBox::Abort));
    clsContent c;
    fillArticle(c, QStringLiteral("Half"));
    c.IssueContent_IssueID = 7;
    c.Save();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Content")), 0);
    // Both ids have to go back to 0. An id left in the record would name a row that no longer
    // exists, and the next Save would try to update it.
    EXPECT_EQ(c.ContentID(), 0);
    EXPECT_EQ(c.IssueContentID, 0);
}

TEST_F(ContentRecord, ActivityContentHasItsTypeAndANameOfAtMostAHundred)
{
    // Lengths above, at and below the limit: 150 characters are cut to 100, while 100 and 3 are
    // stored whole.
    const struct { int length; int stored; } cases[] = {{150, 100}, {100, 100}, {3, 3}};
    for (const auto &k : cases) {
        clsContent c;
        c.Content_ContentName = QString(k.length, u'a');
        c.Content_HTML = QStringLiteral("<p>meeting</p>");
        c.SaveActivityContent();
        ASSERT_GT(c.ContentID(), 0);
        const QSqlRecord r = row(QStringLiteral("Content"), QStringLiteral("ContentID"), c.ContentID());
        EXPECT_EQ(r.value("ContentName").toString().size(), k.stored) << k.length;
        // The test never sets the type; SaveActivityContent supplies the 3 itself.
        EXPECT_EQ(r.value("ContentTypeID").toInt(), 3);
    }
}

TEST_F(ContentRecord, ActivityContentRewritesItsRowAndLeavesTheAuthor)
{
    clsContent first;
    fillArticle(first, QStringLiteral("Article"));
    // Stored by Save, so the row starts with author 4 and a Null type.
    first.Save();
    clsContent c;
    c.setContentID(first.ContentID());
    c.Content_ContentName = QStringLiteral("Meeting");
    // A value that would show up if it were written: the row must still have author 4 afterwards,
    // while its name and type change.
    c.Content_AuthorID = 0;
    c.SaveActivityContent();
    EXPECT_EQ(c.ContentID(), first.ContentID());
    const QSqlRecord r = row(QStringLiteral("Content"), QStringLiteral("ContentID"), c.ContentID());
    EXPECT_EQ(r.value("ContentName").toString(), QStringLiteral("Meeting"));
    EXPECT_EQ(r.value("AuthorID").toInt(), 4);
    EXPECT_EQ(r.value("ContentTypeID").toInt(), 3);
}

TEST_F(ContentRecord, ActivityContentOfAMissingRowIsReportedAndWritesNothing)
{
    expect(QStringLiteral("No current record"), int(MessageBox::Abort));
    clsContent c;
    c.Content_ContentName = QStringLiteral("x");
    // An id that was never stored: the record is made to hold it as after a deleted row.
    db().exec(QStringLiteral("INSERT INTO Content (ContentID, ContentName) VALUES (9, 'gone')"));
    // The load has to happen while the row exists, since setContentID throws for a positive id
    // without a row.
    c.setContentID(9);
    db().exec(QStringLiteral("DELETE FROM Content WHERE ContentID = 9"));
    c.SaveActivityContent();
    // The missing row is reported and not created again, unlike the missing placement in Save,
    // which passes without a box.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Content")), 0);
}

TEST_F(ContentRecord, LoadingReadsNullsAsEmptyAndIgnoresIdsOfZeroOrLess)
{
    // HTML and AuthorID are not given, so the row holds Null in them.
    const qint64 id = db().add(QStringLiteral("Content"), {{QStringLiteral("ContentName"), QStringLiteral("Old")},
                                                           {QStringLiteral("KeepFont"), true},
                                                           {QStringLiteral("ContentTypeID"), 2}});
    clsContent c;
    // A leftover value, to show that loading a Null replaces the field with an empty text and does
    // not skip it.
    c.Content_HTML = QStringLiteral("before");
    c.setContentID(qint32(id));
    EXPECT_EQ(c.ContentID(), id);
    EXPECT_EQ(c.Content_ContentName, QStringLiteral("Old"));
    EXPECT_EQ(c.Content_HTML, QString());
    EXPECT_EQ(c.Content_AuthorID, 0);
    EXPECT_EQ(c.Content_ContentTypeID, 2);
    EXPECT_TRUE(c.Content_KeepFont);
    // Zero and negative ids are passed over without an error, and the record keeps the row it had
    // loaded.
    for (qint32 ignored : {0, -3}) {
        c.setContentID(ignored);
        EXPECT_EQ(c.ContentID(), id);
    }
    // The table holds a single row, so this id cannot exist. The exception must leave the earlier
    // id in place.
    EXPECT_THROW(c.setContentID(qint32(id) + 100), BvnError);
    EXPECT_EQ(c.ContentID(), id);

    // Clear empties the content and placement fields but keeps the ContentID, the content type and
    // the flags of the template check, so these get values other than their defaults first.
    c.HasSubtitle = true;
    c.IssueContentID = 5;
    c.Clear();
    EXPECT_EQ(c.ContentID(), id);
    EXPECT_EQ(c.Content_ContentTypeID, 2);
    EXPECT_TRUE(c.HasSubtitle);
    EXPECT_EQ(c.IssueContentID, 0);
    EXPECT_EQ(c.Content_ContentName, QString());
}

}
