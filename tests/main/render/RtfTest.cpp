/*
 * Checks the RTF print copy, first as a whole and then by its parts. The fixture places a template
 * in a resource folder of its own and fills an issue with three articles; its tests call
 * CreateRTF, which writes 7_20020707.rtf to the preview folder, and then compare the bytes or read
 * them back through RtfReader. The table tests at the end need no fixture and call
 * FindDefaultFont, PrepRTF and EscapeRtf directly on short strings.
 */
#include "main/render/modRenderRtf.h"

#include "support/TestEnvironment.h"
#include "platform/Folders.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using modRenderRtf::Article;
using modRenderRtf::Copy;

namespace {

const QString kFixtures = QStringLiteral(BVN_TEST_FIXTURES_DIR "/render/rtf/");

// A file that cannot be opened gives "<missing>" instead of an empty array, so a copy that was not
// written is easy to tell in the failure output.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class RtfTest : public ::testing::Test
{
protected:
    // A failed ASSERT ends the set-up, and GoogleTest then skips the test body, so no test runs
    // without its template.
    void SetUp() override
    {
        // The default locale holds for the whole process. The expected text has "JUL", so the
        // month name must not depend on the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        preview = TestEnvironment::home() + QStringLiteral("Preview/");
        QDir().mkpath(preview);
        // A print template of the test's own, in a resource folder the test can change.
        const QString resources = TestEnvironment::home() + QStringLiteral("resources/");
        QDir().mkpath(resources);
        Folders::overrideResourceFolder(resources);
        // The resource folder must be replaced first, or TemplatePath() would not lead to the
        // test's folder. QFile::copy does not overwrite, so a template already there fails the
        // assertion.
        ASSERT_TRUE(QFile::copy(kFixtures + QStringLiteral("bvndraft.rtf"), modRenderRtf::TemplatePath()));
        copy.previewFolder = preview;
        copy.publicationId = 7;
        // The names hold braces, a backslash and letters inside and beyond Windows-1252, so the
        // merge has to escape what it inserts.
        copy.publicationName = QString::fromUtf8("Caf\xC3\xA9 {News}");
        copy.issueDate = QDate(2002, 7, 7);
        copy.issueName = QStringLiteral("Back\\slash");
        copy.issueSubtitle = QString::fromUtf8("\xCE\xA9 and \xE4\xB8\xAD");
        copy.dateFormat = QStringLiteral("MMM d, yyyy");
        copy.responseEmail = QStringLiteral("leave@example.org");
        // List numbers count only the listed articles: "Second" is left out of the list, so "No
        // body" gets number 2 although it stands third here.
        copy.articles = {
            {QStringLiteral("First {one}"), true,
             QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}\\margl0\\margt0\\margr0\\margb0\\pard"
                            " \\f0 Alpha \\f1 beta \\f21 gamma\\par }")},
            {QStringLiteral("Second"), false,
             QStringLiteral("{\\rtf1\\ansi\\deff0\\pard\\plain Other engine\\par }")},  // no zero margins
            {QStringLiteral("No body"), true, QString()},                                // listed, no block
        };
    }

    QString preview;
    Copy copy;
};

}

// The byte comparison pins the exact markup. Reading it back then shows that the escapes turn into
// the original characters again and that the reader gets to the end.
TEST_F(RtfTest, CopyMatchesFixtureAndReadsBack)
{
    ASSERT_TRUE(modRenderRtf::CreateRTF(copy));
    const QByteArray written = readBytes(preview + QStringLiteral("7_20020707.rtf"));
    EXPECT_EQ(written, readBytes(kFixtures + QStringLiteral("copy.expected.rtf")));

    QTextDocument doc;
    const RtfReader::Result r = RtfReader::read(written, &doc);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.complete);
    const QString text = doc.toPlainText();
    for (const char *line : {"Caf\xC3\xA9 {News}", "Back\\slash", "\xCE\xA9 and \xE4\xB8\xAD", "JUL 7, 2002",
                             "1. First {one}", "2. No body", "Alpha beta gamma", "Other engine",
                             "To stop my subscription, write to leave@example.org."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
}

TEST_F(RtfTest, ArticleFromTheRichTextWriter)
{
    QTextDocument article;
    QTextCursor cursor(&article);
    cursor.insertText(QString::fromUtf8("Written here: \xE2\x82\xAC and \xCE\xA9 {braces}"));
    // Latin-1 maps each byte of the writer's output to one character, so the markup enters the
    // copy unchanged.
    copy.articles = {{QStringLiteral("Ours"), true, QString::fromLatin1(RtfWriter::write(&article))}};
    ASSERT_TRUE(modRenderRtf::CreateRTF(copy));
    QTextDocument doc;
    const RtfReader::Result r = RtfReader::read(readBytes(preview + QStringLiteral("7_20020707.rtf")), &doc);
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(doc.toPlainText().contains(QString::fromUtf8("Written here: \xE2\x82\xAC and \xCE\xA9 {braces}")))
        << doc.toPlainText().toStdString();
}

// Without a template CreateRTF must return false and leave no file behind, not even an empty one.
TEST_F(RtfTest, NoTemplateWritesNothing)
{
    QFile::remove(modRenderRtf::TemplatePath());
    EXPECT_FALSE(modRenderRtf::CreateRTF(copy));
    EXPECT_FALSE(QFile::exists(preview + QStringLiteral("7_20020707.rtf")));
}

// Only the first style counts, and its whole number is read: \f51 gives nothing and is not cut to
// \f5. \fs24 is a font size, so a style with nothing else yields an empty string.
TEST(RtfParts, FindDefaultFont)
{
    const struct { const char *templ; const char *font; } cases[] = {
        {"{\\stylesheet{\\s0\\f0\\fs24 [Normal];}", "\\f0"},
        {"{\\STYLESHEET{\\s0\\f12\\fs24 Normal;}", "\\f12"},          // 12, not 1
        {"{\\stylesheet{\\s0\\f7\\f2 Normal;}", "\\f2"},             // the lowest number named
        {"{\\stylesheet{\\s0\\fs24 Normal;}{\\s1\\f2 h;}}", ""},        // the first style only
        {"{\\stylesheet{\\s0\\f51 Normal;}", ""},                    // beyond 50
        {"{\\rtf1 no sheet \\f0}", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modRenderRtf::FindDefaultFont(c.templ), QString(c.font)) << c.templ;
}

// The body starts after the \pard that follows the four zero margins and ends before the last
// brace, trimmed. In the first row the font table is dropped, \f0, \f1 and \f12 become \f3, and
// \f21 stays. Without a \pard or a closing brace the result is empty.
TEST(RtfParts, PrepRTF)
{
    const struct { const char *rtf; const char *font; const char *body; } cases[] = {
        {"{\\rtf1{\\f0 A;}\\margl0\\margt0\\margr0\\margb0\\pard \\f0 a \\f1 b \\f12 c \\f21 d\\par }", "\\f3",
         "\\f3 a \\f3 b \\f3 c \\f21 d\\par"},                          // fonts 0 to 20 move, 21 stays
        {"{\\rtf1\\MARGL0\\MARGT0\\MARGR0\\MARGB0\\PARD \\f1 a\\par }", "", "\\f1 a\\par"}, // no default font
        {"{\\rtf1\\deff0\\pardirnatural x\\pard\\plain b\\par }", "", "\\plain b\\par"},  // no marker: first \pard
        {"{\\rtf1\\margl0\\margt0\\margr0\\margb0\\pard a \\\\f1 b}", "\\f3", "a \\\\f1 b"}, // a backslash of the text
        {"{\\rtf1 no paragraph}", "\\f3", ""},
        {"{\\rtf1\\margl0\\margt0\\margr0\\margb0\\pard unclosed", "", ""},
        {"", "\\f0", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modRenderRtf::PrepRTF(c.rtf, c.font), QString(c.body)) << c.rtf;
}

TEST(RtfParts, EscapeRtf)
{
    const struct { const char *value; const char *rtf; } cases[] = {
        {"a\\b{c}", "a\\\\b\\{c\\}"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\\'e9 \\'80"},        // in Windows-1252
        {"\xCE\xA9\xE4\xB8\xAD", "\\u937?\\u20013?"},          // beyond it
        {"\xEF\xBC\xA1", "\\u-223?"},                          // above 32767: negative
        {"one\r\ntwo", "one\\line two"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modRenderRtf::EscapeRtf(QString::fromUtf8(c.value)), QString(c.rtf)) << c.value;
}
