/*
 * Checks how clsContent keeps the cached copy of a template in step with its source file, replaces
 * old bracket tags and warns when no content area tag is found. A test writes the files and the
 * Cache row, announces an expected message box and its answer with expect(), and then calls
 * setCacheName, setSource or one of the verify methods. The answer has to be announced first,
 * because the setters run the check themselves. Results are read from the files, the record's
 * fields, the boxes in seen and the help pages in topics.
 */
#include "IssuesFixture.h"

#include "main/render/clsContent.h"
#include "shared/util/modExtLib_System.h"

#include <QFileInfo>

namespace {

// Part of the warning's text, by which expect() is told which box to answer. The answer 0 is the
// first button, OK, so no help page is recorded.
const char *const Warning = "One tag is critical";
// Already carries the current tag, so neither the upgrade nor the warning has a reason to act on
// it.
QByteArray Plain() { return QByteArray("<p>[bvn_contentarea]</p>"); }

// Template source files in the test's own folder, their copies in the data folder's Cache
// folder, and the Cache rows that tie them together.
class TemplateCheck : public IssuesTest
{
protected:
    void SetUp() override
    {
        // Both folders have to exist before lay() writes into them; mkpath also accepts a folder
        // that is already there.
        IssuesTest::SetUp();
        sources = TestEnvironment::home() + QStringLiteral("sources");
        QDir().mkpath(sources);
        QDir().mkpath(data + QStringLiteral("Cache"));
        // Collects the requested help pages in topics instead of opening them, in the order they
        // are asked for.
        clsContent::setHelpHook([this](const QString &topic) { topics << topic; });
    }
    void TearDown() override
    {
        // The hook is static and captures this fixture. It has to be emptied here, or a later help
        // request would append to the list of a destroyed object.
        clsContent::setHelpHook({});
        IssuesTest::TearDown();
    }

    QString sourcePath(const QString &name) const { return sources + QStringLiteral("/") + name; }
    // The folder name is appended directly, so data has to end with a slash; sources has none, and
    // sourcePath adds it.
    QString copyPath(const QString &name) const { return data + QStringLiteral("Cache/") + name; }

    // A registered template: its source file, its copy and its row.
    void lay(const QString &cacheName, const QByteArray &copy, const QByteArray &source, int type = 2,
             const QString &machine = modExtLib::GetMachineName(), const QString &sourceName = QString())
    {
        // Without a sourceName the source and its copy share one file name. A test that registers
        // one source under several cache names passes it separately.
        const QString name = sourceName.isEmpty() ? cacheName : sourceName;
        // A null array means that no file is written. QByteArray("") is empty but not null, so it
        // still produces a file of zero bytes.
        if (!copy.isNull())
            writeFile(copyPath(cacheName), copy);
        if (!source.isNull())
            writeFile(sourcePath(name), source);
        // The row is added even when neither file was written, which is how a missing source is
        // set up. SourceLocation and SourceName together give the path that setSource is called
        // with.
        db().add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), cacheName},
                                           {QStringLiteral("CacheType"), type},
                                           {QStringLiteral("MachineName"), machine},
                                           {QStringLiteral("SourceLocation"), sources},
                                           {QStringLiteral("SourceName"), name}});
    }

    static void silence(int rememberedAnswer)
    {
        // Two values are needed: this one marks the warning as no longer shown, the next one holds
        // the answer used in its place.
        Registry::write(Registry::Root::CurrentUser, modBrevant::MessagesKey, QStringLiteral("WarnContentArea"), 1,
                        Registry::DWord);
        Registry::write(Registry::Root::CurrentUser, modBrevant::AnswersKey, QStringLiteral("WarnContentArea"),
                        rememberedAnswer, Registry::DWord);
    }

    QString sources;
    QStringList topics;
};

// The copy starts with unrelated text, so finding the upgraded text in it proves that it was
// replaced from the source after the source was changed.
TEST_F(TemplateCheck, OldTagsAreUpgradedInTheSourceAndTheCopyFollows)
{
    // The presence of [articles] decides whether the other old tags are touched: with it
    // [greeting] becomes [bvn_data_Greeting], without it [greeting] stays as it is.
    const struct { const char *source; const char *upgraded; const char *why; } cases[] = {
        {"<p>[articles]</p>", "<p>[bvn_contentarea]</p>", "the tag that starts the upgrade"},
        {"[ArTiClEs] [ARTICLES]", "[bvn_contentarea] [bvn_contentarea]", "any letter case, every occurrence"},
        {"[articles][articlelist][issuedate][issuename][newslettertitle]",
         "[bvn_contentarea][bvn_contentarealist][bvn_issuedate][bvn_issuename][bvn_publicationname]", "the table"},
        {"[articles] [greeting] [responseactivity] [responseemail]",
         "[bvn_contentarea] [bvn_data_Greeting] [bvn_responseaction] [bvn_responseemail]", "greeting and responses"},
        {"[greeting] [bvn_contentarea]", "[greeting] [bvn_contentarea]", "no [articles]: no upgrade"},
        {"[articles] caf\xc3\xa9 \xe2\x82\xac", "[bvn_contentarea] caf\xc3\xa9 \xe2\x82\xac", "other bytes stay"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // A name for each case, t1.htm, t2.htm and so on, keeps the rows and files of earlier
        // cases out of the lookup.
        const QString name = QStringLiteral("t%1.htm").arg(++n);
        lay(name, QByteArray("old copy"), QByteArray(c.source));
        clsContent record;
        record.setCacheName(name);
        EXPECT_EQ(readFile(sourcePath(name)), QByteArray(c.upgraded)) << c.why;
        EXPECT_EQ(readFile(copyPath(name)), QByteArray(c.upgraded)) << c.why;
        // The files are compared as bytes but the record holds decoded text, so the expected value
        // is read as UTF-8: the bytes c3 a9 must arrive as one character.
        EXPECT_EQ(record.HTML(), QString::fromUtf8(c.upgraded)) << c.why;
        EXPECT_TRUE(record.HasContentArea) << c.why;
        EXPECT_EQ(record.Source(), sourcePath(name));
        EXPECT_EQ(record.CacheType(), 2);
    }
    // Every case ends with a content area tag, so none of them may have shown the warning.
    EXPECT_TRUE(seen.empty());
}

TEST_F(TemplateCheck, OnlyTheRegisteringComputerTouchesFiles)
{
    const QString me = modExtLib::GetMachineName();
    const struct { QString machine; bool sourceThere; bool refreshed; const char *why; } cases[] = {
        {me, true, true, "this computer"},
        {me.toUpper() == me ? me.toLower() : me.toUpper(), true, true, "the name compares without case"},
        {QStringLiteral("elsewhere"), true, false, "another computer"},
        {me, false, false, "the source file is gone"},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString name = QStringLiteral("m%1.htm").arg(++n);
        // For a missing source a null array is passed, so lay() writes the copy and the row but no
        // source file.
        lay(name, QByteArray("[articles] copy"), c.sourceThere ? QByteArray("[articles] source") : QByteArray(), 2, c.machine);
        if (!c.refreshed)
            expect(QString::fromLatin1(Warning), 0); // the copy keeps its old tag and lacks the new one
        clsContent record;
        record.setCacheName(name);
        // MachineMatch is false for a missing source too, even though the computer's name agrees
        // in that case.
        EXPECT_EQ(record.MachineMatch(), c.refreshed) << c.why;
        if (c.refreshed) {
            // The word "source" shows which file the text came from; an upgrade made in the copy
            // itself would have left "copy" there.
            EXPECT_EQ(readFile(copyPath(name)), QByteArray("[bvn_contentarea] source")) << c.why;
            EXPECT_EQ(record.HTML(), QStringLiteral("[bvn_contentarea] source")) << c.why;
        } else {
            EXPECT_EQ(readFile(copyPath(name)), QByteArray("[articles] copy")) << c.why;
            EXPECT_EQ(record.HTML(), QStringLiteral("[articles] copy")) << c.why;
            // The source of another computer must not be upgraded either. In the last case there
            // is no source file to read.
            if (c.sourceThere) {
                EXPECT_EQ(readFile(sourcePath(name)), QByteArray("[articles] source")) << c.why;
            }
        }
    }
}

TEST_F(TemplateCheck, ACopyEqualToItsSourceIsLeftAlone)
{
    lay(QStringLiteral("same.htm"), Plain(), Plain());
    // A date far in the past makes any rewrite visible: writing the same bytes again would leave
    // the content equal but move the modification time to now.
    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0));
    for (const QString &path : {copyPath(QStringLiteral("same.htm")), sourcePath(QStringLiteral("same.htm"))}) {
        QFile f(path);
        // setFileTime needs an open file, and ReadWrite opens it without emptying it.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    clsContent record;
    record.setCacheName(QStringLiteral("same.htm"));
    EXPECT_EQ(QFileInfo(copyPath(QStringLiteral("same.htm"))).lastModified(), old);
    EXPECT_EQ(QFileInfo(sourcePath(QStringLiteral("same.htm"))).lastModified(), old);
    EXPECT_EQ(record.HTML(), QString::fromLatin1(Plain()));
}

TEST_F(TemplateCheck, FlagsFromTheText)
{
    // The area flag follows the beginning of the tag in any letter case, so a named area and the
    // list tag count as well. The wizard's marker is what turns IsCustomTemplate off, and an empty
    // text counts as custom.
    const struct { const char *text; bool area; bool custom; bool subtitle; bool warns; } cases[] = {
        {"[bvn_contentarea]", true, true, false, false},
        {"[BVN_ContentArea_Sidebar]", true, true, false, false},
        {"[bvn_contentarealist]", true, true, false, false},
        {"<!-- bvn_templatewizard --> [bvn_contentarea] [bvn_issuesubtitle]", true, false, true, false},
        {"", false, true, false, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString name = QStringLiteral("f%1.htm").arg(++n);
        lay(name, QByteArray(c.text), QByteArray(c.text));
        // The empty text is the one case without a content area, so it is the one that needs an
        // answer ready.
        if (c.warns)
            expect(QString::fromLatin1(Warning), 0);
        clsContent record;
        record.setCacheName(name);
        EXPECT_EQ(record.HasContentArea, c.area) << c.text;
        EXPECT_EQ(record.IsCustomTemplate, c.custom) << c.text;
        EXPECT_EQ(record.HasSubtitle, c.subtitle) << c.text;
    }
}

TEST_F(TemplateCheck, WarningOncePerCheckWithItsHelp)
{
    lay(QStringLiteral("plain.htm"), QByteArray("<p>no area</p>"), QByteArray("<p>no area</p>"));
    // The answer is the button's index: 1 is the second of "OK" and "&Help", so the box closes
    // with a request for the help page.
    expect(QStringLiteral("Default Content Area Missing"), 1); // "&Help"
    clsContent record;
    record.setCacheName(QStringLiteral("plain.htm"));
    // A fatal check, because the next lines read seen[0], which does not exist if no box was
    // shown.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].formName, QStringLiteral("frmDontShow"));
    EXPECT_EQ(seen[0].buttons, QStringList({"OK", "&Help"}));
    EXPECT_TRUE(seen[0].text.startsWith(QStringLiteral("Brevant locates special text tags")));
    EXPECT_EQ(topics, QStringList({"v2/creating_template.htm"}));

    // Answered OK and the box ticked: the next checks show nothing and open no help.
    expect(QStringLiteral("Default Content Area Missing"), QVariantMap{{"choice", 0}, {"dontShow", true}});
    // The first call shows the box and stores the tick, the second finds it stored. So seen grows
    // from 1 to 2 and not to 3, and topics stays at 1 because the answer was OK.
    record.VerifyCachedVersion();
    record.VerifyCachedVersion();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(topics.size(), 1);
}

TEST_F(TemplateCheck, SilencedAfterHelpOpensTheHelpWithoutABox)
{
    lay(QStringLiteral("plain.htm"), QByteArray("x"), QByteArray("x"));
    // The remembered answer 1 stands for Help. It is carried out without the box, so the help page
    // still opens on a check that shows nothing.
    silence(1);
    clsContent record;
    record.setCacheName(QStringLiteral("plain.htm"));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(topics, QStringList({"v2/creating_template.htm"}));
}

TEST_F(TemplateCheck, SubtemplatesAndUnknownNamesNeverWarn)
{
    // Type 3 is a subtemplate. Its text has no content area tag, and the same text in a template
    // of type 2 would bring the warning.
    lay(QStringLiteral("side.hbv"), QByteArray("<td>[bvn_title]</td>"), QByteArray("<td>[bvn_title]</td>"), 3);
    clsContent sub;
    sub.setCacheName(QStringLiteral("side.hbv"));
    EXPECT_EQ(sub.CacheType(), 3);
    EXPECT_EQ(sub.HTML(), QStringLiteral("<td>[bvn_title]</td>"));
    // A name without a row is no error: the record is left with empty text, type 0 and
    // IsCustomTemplate true.
    clsContent none;
    none.setCacheName(QStringLiteral("nothing.htm"));
    EXPECT_EQ(none.HTML(), QString());
    EXPECT_EQ(none.CacheType(), 0);
    EXPECT_TRUE(none.IsCustomTemplate);
    EXPECT_TRUE(seen.empty());
}

TEST_F(TemplateCheck, TheSourceFindsItsRowExactlyAndOfTheKindAsked)
{
    // One source file registered as a template and as a subtemplate, and a row for a path that
    // differs only in case.
    lay(QStringLiteral("as-template.htm"), QByteArray("[bvn_contentarea] T"), QByteArray(), 2, modExtLib::GetMachineName(),
        QStringLiteral("Shared.htm"));
    lay(QStringLiteral("as-sub.hbv"), QByteArray("S"), QByteArray(), 3, modExtLib::GetMachineName(),
        QStringLiteral("Shared.htm"));
    lay(QStringLiteral("other-case.hbv"), QByteArray("O"), QByteArray(), 3, modExtLib::GetMachineName(),
        QStringLiteral("shared.htm"));
    writeFile(sourcePath(QStringLiteral("Shared.htm")), QByteArray("[bvn_contentarea] T"));

    clsContent sub;
    // Two rows share this path, so the kind passed as the second argument has to pick between
    // them.
    sub.setSource(sourcePath(QStringLiteral("Shared.htm")), clsContent::CacheSubtemplate);
    EXPECT_EQ(sub.CacheName(), QStringLiteral("as-sub.hbv"));
    clsContent tpl;
    tpl.setSource(sourcePath(QStringLiteral("Shared.htm")), clsContent::CacheTemplate);
    EXPECT_EQ(tpl.CacheName(), QStringLiteral("as-template.htm"));
    clsContent lower;
    lower.setSource(sourcePath(QStringLiteral("shared.htm")), clsContent::CacheSubtemplate);
    EXPECT_EQ(lower.CacheName(), QStringLiteral("other-case.hbv"));
    clsContent missing;
    // This spelling matches neither Shared.htm nor shared.htm, so no row is found and the type
    // stays 0.
    missing.setSource(sourcePath(QStringLiteral("SHARED.HTM")), clsContent::CacheSubtemplate);
    EXPECT_EQ(missing.CacheType(), 0);

    // The second check of the wizard looks the row up again by the source it found.
    tpl.VerifyCachedVersion();
    // The repeated lookup has to keep the kind as well as the path, or it could end at as-sub.hbv,
    // which has the same source.
    EXPECT_EQ(tpl.CacheName(), QStringLiteral("as-template.htm"));
    EXPECT_TRUE(tpl.HasContentArea);
}

TEST_F(TemplateCheck, ACopyNameThatLeavesTheCacheFolderIsRefused)
{
    // Cache/../secret.htm leads to this file beside the Cache folder. It holds a content area tag,
    // so reading it would show both in HTML() and in a warning that fails to appear.
    writeFile(data + QStringLiteral("secret.htm"), QByteArray("[bvn_contentarea] secret"));
    // The copy is passed as null so that lay() does not itself overwrite secret.htm through the
    // same path.
    lay(QStringLiteral("../secret.htm"), QByteArray(), QByteArray("[articles] source"), 2, modExtLib::GetMachineName(),
        QStringLiteral("src.htm"));
    expect(QString::fromLatin1(Warning), 0);
    clsContent record;
    record.setCacheName(QStringLiteral("../secret.htm"));
    EXPECT_EQ(record.HTML(), QString());
    EXPECT_EQ(readFile(data + QStringLiteral("secret.htm")), QByteArray("[bvn_contentarea] secret"));
    // The refusal comes before the upgrade: the source keeps [articles] although it is registered
    // for this computer.
    EXPECT_EQ(readFile(sourcePath(QStringLiteral("src.htm"))), QByteArray("[articles] source"));
}

TEST_F(TemplateCheck, ContentAreaCheckOfAFile)
{
    // This check works on a file directly, without a Cache row, and changes fewer tags than the
    // check by cache name: [articles] and [greeting] are replaced, the two response tags stay.
    const struct { const char *text; const char *after; bool warns; } cases[] = {
        {"[articles] [greeting] [responseactivity] [responseemail]",
         "[bvn_contentarea] [bvn_data_Greeting] [responseactivity] [responseemail]", false},
        {"[greeting]", "[greeting]", true},
        {"[bvn_contentarea_news]", "[bvn_contentarea_news]", false},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString path = sourcePath(QStringLiteral("v%1.htm").arg(++n));
        writeFile(path, QByteArray(c.text));
        // The box is recognised by the line that shows the tag to insert. The answer 1 is Help
        // again, which accounts for the single topic after the loop.
        if (c.warns)
            expect(QStringLiteral("    [bvn_contentarea]"), 1);
        clsContent record;
        record.VerifyContentArea(path);
        EXPECT_EQ(readFile(path), QByteArray(c.after)) << c.text;
        EXPECT_EQ(record.HasContentArea, !c.warns) << c.text;
    }
    EXPECT_EQ(topics, QStringList({"v2/brevant_tags.htm"}));
}

}
