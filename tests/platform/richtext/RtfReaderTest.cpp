/*
 * Feeds RTF to the reader and checks the resulting document, mostly through its text dump. Most
 * checks are tables of cases: a fragment of RTF, a piece the dump must contain and the reason,
 * which is printed on failure. Well-formed input must be read completely, while damaged input must
 * end in time and keep the text listed for it. Further tests cover picture data and the
 * application's default template bodies, and a seeded loop reads randomly damaged copies of a
 * valid text.
 */
#include "RichTextDump.h"

#include "platform/richtext/RtfReader.h"
#include "shared/settings/TemplateDefaults.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The document lives only inside this call, so whatever a test needs from it must be in the dump
// or in the optional result.
QString readDump(const QByteArray &rtf, RtfReader::Result *result = nullptr)
{
    QTextDocument doc;
    const RtfReader::Result r = RtfReader::read(rtf, &doc);
    if (result)
        *result = r;
    return RichTextDump::dump(&doc);
}

// The document group is left open: text appended to it has to bring the closing brace. The colour
// table starts with an empty entry, so index 1 is red and 2 is blue. In a dump red is the lowest
// byte, which makes red 255 and blue 255 * 65536 = 16711680.
const char *const kHead = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times New Roman;}}"
                          "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

}

TEST(RtfReader, ReadsTextFormatsAndStructure)
{
    const struct { const char *body; const char *contains; const char *why; } cases[] = {
        {"\\f0\\fs20 Hello \\b bold\\b0  tail\\par}", "{Arial 10 b|bold}", "bold on and off"},
        {"\\f1\\fs30\\i\\ul it\\par}", "{Times New Roman 15 i u|it}", "font, half-point size, italic, underline"},
        {"\\plain caf\\'e9 \\'80\\'93\\par}", "|caf\xc3\xa9 \xe2\x82\xac\xe2\x80\x9c}", "Windows-1252 escapes, € and “ too"},
        {"\\uc1\\u937?\\u20013?x\\par}", "|\xce\xa9\xe4\xb8\xad" "x}", "\\u beyond Windows-1252, fallback skipped"},
        {"\\uc2\\u937\\'41\\'42C\\par}", "|\xce\xa9" "C}", "\\uc2 skips two \\'xx fallbacks"},
        {"\\uc0\\u937 x\\par}", "|\xce\xa9x}", "\\uc0 skips nothing"},
        {"\\u-10179?\\u-8704?\\par}", "|\xf0\x9f\x98\x80}", "negative \\u and a surrogate pair"},
        {"\\cf1 red\\cf0  auto\\par}", "fg255|red}", "colour table index"},
        {"\\highlight2 marked\\par}", "bg16711680|marked}", "background from the colour table"},
        {"\\pard\\qc centred\\par\\pard\\qr right\\par}", "P4:{Arial 12|centred}\nP2:", "alignment, \\pard resets it"},
        {"a\\line b\\tab c\\~d\\par}", "|a\xe2\x80\xa8" "b\tc\xc2\xa0" "d}", "special characters"},
        {"\\{braces\\} and \\\\\\par}", "|{braces} and \\}", "escaped specials"},
        {"{\\*\\unknown secret}{\\stylesheet{\\s0 Normal;}}{\\info{\\title t}}visible\\par}", "|visible}",
         "unknown \\* destinations, style sheet and info skipped"},
        {"{\\field{\\*\\fldinst HYPERLINK \"http://x.org/?a=1&b=2\"}{\\fldrslt click}} after\\par}",
         "link1=http://x.org/?a=1&b=2 kind1|click}{Arial 12| after}", "a HYPERLINK field, its text once"},
        {"{\\field{\\*\\fldinst HYPERLINK \\\\l \"top\"}{\\fldrslt up}}\\par}", "link1=#top kind2|up}", "an anchor link"},
        {"{\\field{\\*\\fldinst HYPERLINK \"a\\\\\"b\"}{\\fldrslt q}}\\par}", "link1=a\"b kind1|q}", "a quote inside the address"},
        {"{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}\\par}", "{Arial 12|7}", "another field shows its result as text"},
        {"\\trowd\\clcbpat1\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\cellx2000\\clbrdrt\\brdrnone\\cellx5000"
         "\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par}",
         "T1x2 widths 2000 3000\n cell 1,1 bg255 borders 10 0 0 10\n  P1:{Arial 12|a}\n cell 1,2 bg-1 borders 0 0 0 0\n  "
         "P1:{Arial 12|b}\nP1:{Arial 12|after}\n",
         "a table: widths, shading, borders, the paragraph after it"},
        {"\\pard\\intbl a\\cell b\\cell\\trowd\\cellx1000\\cellx2000\\row}", "T1x2 widths 1000 1000",
         "the row's definition may come after its cells"},
        {"\\trowd\\cellx1000\\pard\\intbl 1\\cell\\row\\trowd\\cellx1000\\pard\\intbl 2\\cell\\row}",
         "T2x1 widths 1000", "rows of one table"},
    };
    for (const auto &c : cases) {
        // Bodies end in the brace that closes the group opened by the header.
        const QByteArray rtf = QByteArray(kHead) + c.body;
        RtfReader::Result r;
        const QString dump = readDump(rtf, &r);
        EXPECT_TRUE(r.ok && r.complete) << c.why;
        // Expected pieces are UTF-8 bytes, written as escapes where they are not ASCII. The match
        // is a substring, so a case says nothing about the rest of the dump.
        EXPECT_TRUE(dump.contains(QString::fromUtf8(c.contains))) << c.why << "\n" << dump.toStdString();
    }
}

TEST(RtfReader, ReadsPictures)
{
    const QByteArray png = RichTextDump::picture("PNG", 40, 20, Qt::red);
    const QByteArray jpg = RichTextDump::picture("JPG", 30, 30, Qt::blue);
    // Three ways a picture can arrive: directly with a goal size, inside \shppict with a
    // \nonshppict twin, and as the result of an INCLUDEPICTURE field. The twin must add nothing,
    // so exactly three pictures are expected.
    const QByteArray rtf = QByteArray(kHead) + "a{\\pict\\pngblip\\picw40\\pich20\\picwgoal1200\\pichgoal600 " + png.toHex() +
                           "}b{\\*\\shppict{\\pict\\jpegblip " + jpg.toHex() + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}"
                           "{\\field{\\*\\fldinst INCLUDEPICTURE \"/data/Cache/k.png\"}{\\fldrslt{\\pict\\pngblip " +
                           png.toHex() + "}}}\\par}";
    QTextDocument doc;
    ASSERT_TRUE(RtfReader::read(rtf, &doc).complete);
    // 1200 twips are 80 pixels at 96 DPI; a picture without a goal keeps its own size.
    EXPECT_EQ(RichTextDump::dump(&doc), QStringLiteral("P1:{Arial 12|a}[img 80x40]{Arial 12|b}[img 30x30][img 40x20]\n"));
    // The picture from a file keeps the file's name; the others are held in the document.
    QStringList names;
    // Looks only at the first paragraph, which holds the whole text of this sample.
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            names << it.fragment().charFormat().toImageFormat().name();
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names.at(2), QStringLiteral("/data/Cache/k.png"));
    // The stored resource must equal the source byte for byte, so the reader may not decode and
    // encode the picture again.
    EXPECT_EQ(doc.resource(QTextDocument::ImageResource, QUrl(names.at(0))).toByteArray(), png);
}

TEST(RtfReader, ReadsTheDefaultTemplateBodies)
{
    QTextDocument doc;
    // The reader takes bytes, hence the conversion from the template's string.
    const RtfReader::Result r = RtfReader::read(TemplateDefaults::NewsletterBody().toLatin1(), &doc);
    ASSERT_TRUE(r.ok && r.complete);
    EXPECT_EQ(r.paperWidth, 12240);
    EXPECT_EQ(r.marginLeft, 0);
    const QString text = doc.toPlainText();
    // Exactly one: the link's text must be neither lost nor shown a second time from the field's
    // other parts.
    EXPECT_EQ(text.count(QStringLiteral("click here")), 1) << text.toStdString();
    const QString dump = RichTextDump::dump(&doc);
    // Bracketed placeholders and the placeholder font name must pass through as ordinary text.
    EXPECT_TRUE(dump.contains(QStringLiteral("P1:{bvn_fontname 12 b|[bvn_publicationname]}"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("{bvn_fontname 10 b|In this issue, you'll read:}")));
    EXPECT_TRUE(dump.contains(QStringLiteral("P4:{bvn_fontname 8|To remove yourself from this mailing list, }"
                                             "{bvn_fontname 8 u fg0 link1=mailto:[bvn_responseemail] kind1|click here}"
                                             "{bvn_fontname 8|.}\nP4:\n")))
        << dump.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("6d00"))) << "the field data is no text";

    // Only the start of each body is compared. A bare P4: or P1: line is an empty paragraph, which
    // has to survive too.
    const struct { QString rtf; const char *first; } others[] = {
        {TemplateDefaults::CalendarBody(), "P4:{bvn_fontname 12 b|Calendar of Events}\nP4:\nP4:{bvn_fontname 12 b|[bvn_title]}"},
        {TemplateDefaults::CardBody(), "P4:{bvn_fontname 12 b|[bvn_title]}\nP4:\nP4:{bvn_fontname 10|[bvn_contentarea]}\n"},
        {TemplateDefaults::ArchiveBody(), "P1:{bvn_fontname 12 b|Previous Issues:}\nP1:\nP1:{bvn_fontname 10|[bvn_contentarea]}\n"},
    };
    for (const auto &o : others) {
        QTextDocument d;
        ASSERT_TRUE(RtfReader::read(o.rtf.toLatin1(), &d).complete);
        EXPECT_TRUE(RichTextDump::dump(&d).startsWith(QString::fromUtf8(o.first))) << RichTextDump::dump(&d).toStdString();
    }
}

TEST(RtfReader, MalformedInputEndsQuicklyWithWhatCouldBeRead)
{
    // Enough nesting to exhaust the stack of a reader that recurses for every group without a
    // limit.
    const QByteArray deep(100000, '{');
    QByteArray wide = "{\\rtf1 \\trowd";
    // Right edges 10, 20 up to 2000, then as many cells holding c1 to c200. All the edges come
    // before the first cell.
    for (int i = 1; i <= 200; ++i)
        wide += "\\cellx" + QByteArray::number(i * 10);
    for (int i = 1; i <= 200; ++i)
        wide += "\\pard\\intbl c" + QByteArray::number(i) + "\\cell";
    wide += "\\row}";
    const QByteArray png = RichTextDump::picture("PNG", 4, 4, Qt::red).toHex();
    // The flag is the expected ok: damage after a valid \rtf1 start still counts as ok, and only
    // input that never was RTF does not. Whether the read was complete is not checked here.
    // Colours out of range are clamped: red 999 becomes 255, green -3 becomes 0 and blue stays 2,
    // so the number is 255 + 2 * 65536 = 131327.
    const struct { QByteArray rtf; bool ok; const char *contains; const char *why; } cases[] = {
        {"", false, "", "empty"},
        {"plain text", false, "", "not RTF at all"},
        {"{\\rtf1 abc", true, "|abc}", "truncated group"},
        {"{\\rtf1 abc\\", true, "|abc}", "ends in a backslash"},
        {"{\\rtf1 " + deep + "x", true, "", "100,000 open groups"},
        {"{\\rtf1 a" + deep + "hidden" + QByteArray(100000, '}') + "b}", true, "|ab}", "too deep: skipped whole"},
        {"{\\rtf1 a\\bin999999999 b}", true, "|a}", "\\bin beyond the end"},
        {"{\\rtf1 a\\bin-5 b}", true, "|a}", "negative \\bin"},
        {"{\\rtf1 a{\\*\\x\\bin3 }}}}b}", true, "|ab}", "\\bin bytes inside a skipped group are skipped"},
        {"{\\rtf1 a{\\pict\\pngblip zz" + png + "}b}", true, "|ab}", "bad hex spoils the picture"},
        {"{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a0000}b}", true, "|ab}", "a cut-off picture"},
        {"{\\rtf1 a{\\pict\\pngblip\\bin99999999999 " + png + "}b}", true, "|a}", "a huge \\bin in a picture"},
        {"{\\rtf1 a{\\pict\\wmetafile8 " + png + "}b}", true, "|ab}", "an unsupported picture kind"},
        {"{\\rtf1 x\\cell y\\cell\\row z}", true, "|z}", "cells without a table definition"},
        {"{\\rtf1 \\trowd\\cellx1000\\cellx2000\\row q}", true, "|q}", "a row without cells"},
        {"{\\rtf1 \\intbl a\\cell b}", true, "a}", "a row never closed"},
        {wide, true, "T1x63 ", "200 cells in a row: 63 columns"},
        {wide, true, "|c200}", "the text of the cells beyond the 63rd is kept"},
        {"{\\rtf1 a\\'zzb\\'4}", true, "|azzb", "bad \\'xx escapes"},
        {"{\\rtf1 a\\u99999999999999? b}", true, "|a", "an out-of-range \\u"},
        {"{\\rtf1 a}}}}b}", true, "|a}", "text after the document's group"},
        {"{\\rtf1 \\" + QByteArray(10000, 'x') + "5 y}", true, "|y}", "a 10,000-letter control word"},
        {"{\\rtf1 {\\field{\\fldrslt r}}{\\*\\fldinst HYPERLINK \"z\"}s}", true, "|rs}", "fields without instruction, instruction without field"},
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt {\\field{\\*\\fldinst HYPERLINK \"v\"}{\\fldrslt w}}}}}", true,
         "link1=v kind1|w}", "a field inside a field's result"},
        {"{\\rtf1{\\fonttbl{\\f0 " + QByteArray(5000, 'N') + ";}}\\f0 t}", true, "|t}", "an endless font name"},
        {"{\\rtf1{\\colortbl;\\red999\\green-3\\blue2;}\\cf1 c\\cf77 d}", true, "fg131327|c}{", "colours out of range"},
    };
    QElapsedTimer total;
    // Runs over the case table and the mutation loop together.
    total.start();
    for (const auto &c : cases) {
        QElapsedTimer t;
        t.start();
        RtfReader::Result r;
        const QString dump = readDump(c.rtf, &r);
        // The limit covers reading and dumping, so a document that is slow to walk fails as well.
        EXPECT_LT(t.elapsed(), 2000) << c.why;
        EXPECT_EQ(r.ok, c.ok) << c.why;
        EXPECT_TRUE(dump.contains(QString::fromUtf8(c.contains))) << c.why << "\n" << dump.toStdString();
    }
    // Mutations of a valid text: cut, doubled and flipped bytes.
    const QByteArray valid = QByteArray(kHead) +
                             "\\trowd\\clcbpat1\\clbrdrl\\brdrs\\brdrw10\\cellx2000\\pard\\intbl a\\cell\\row"
                             "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt y}}{\\pict\\pngblip " + png + "}\\u937?\\par}";
    // The fixed seed gives the same 300 texts on each run, so a failure can be repeated.
    QRandomGenerator rng(12345);
    for (int i = 0; i < 300; ++i) {
        QByteArray m = valid;
        // One to five edits per text.
        const int edits = 1 + int(rng.bounded(5));
        for (int e = 0; e < edits; ++e) {
            // The bound must be above zero, which the check for an empty text at the end of the
            // loop ensures.
            const int pos = int(rng.bounded(m.size()));
            switch (rng.bounded(3)) {
            case 0: m.truncate(pos); break;
            // Doubles up to 19 bytes in place; near the end mid() returns fewer.
            case 1: m.insert(pos, m.mid(pos, int(rng.bounded(20)))); break;
            default: m[pos] = char(rng.bounded(256)); break;
            }
            // Cutting at position 0 leaves nothing to edit. The empty text is still given to the
            // reader below.
            if (m.isEmpty())
                break;
        }
        QTextDocument doc;
        // The result is not examined, as a mutated text has no known right answer; the read just
        // has to return without crashing.
        RtfReader::read(m, &doc);
    }
    EXPECT_LT(total.elapsed(), 20000);
}
