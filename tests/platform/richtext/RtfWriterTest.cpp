/*
 * Checks the RTF writer from three sides: reading its output back, looking for literal control
 * words in it, and handing it to an external converter. The round trip compares dumps of the
 * document before and after writing, so anything the dump leaves out is not covered. Some tests
 * write files below the test environment's home folder, and the converter test is skipped where
 * the tool is not installed.
 */
#include "RichTextDump.h"
#include "RichTextSamples.h"

#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "shared/settings/TemplateDefaults.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTextCursor>
#include <QRegularExpression>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Reads, writes and reads again, then dumps the second document. The bytes in between are handed
// out on request, for messages and for further checks.
QString roundTrip(const QByteArray &rtf, QByteArray *written = nullptr)
{
    QTextDocument doc;
    RtfReader::read(rtf, &doc);
    const QByteArray out = RtfWriter::write(&doc);
    if (written)
        *written = out;
    QTextDocument again;
    // Whatever the input was, the writer's own output must be readable to its end.
    EXPECT_TRUE(RtfReader::read(out, &again).complete);
    return RichTextDump::dump(&again);
}

QString readDump(const QByteArray &rtf)
{
    QTextDocument doc;
    RtfReader::read(rtf, &doc);
    return RichTextDump::dump(&doc);
}

}

TEST(RtfWriter, RoundTripKeepsTextFormatsTablesLinksAndPictures)
{
    // The small samples are edge cases: a table with no paragraph before it, trailing empty
    // paragraphs, and two adjacent rows with different cell counts.
    const QByteArray samples[] = {
        RichTextSamples::article(),
        TemplateDefaults::NewsletterBody().toLatin1(),
        TemplateDefaults::CalendarBody().toLatin1(),
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx1000\\pard\\intbl first\\cell\\row}", // a table first
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}a\\par\\par\\par}",                        // empty paragraphs at the end
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx1000\\pard\\intbl x\\cell\\row\\trowd\\cellx500\\cellx900\\pard\\intbl y\\cell z\\cell\\row}",
    };
    for (const QByteArray &rtf : samples) {
        const QString first = readDump(rtf);
        QByteArray written;
        const QString second = roundTrip(rtf, &written);
        // Compared as standard strings so that a failure prints readable text.
        EXPECT_EQ(second.toStdString(), first.toStdString()) << written.toStdString();
        // Written again, the text comes out the same.
        QTextDocument doc;
        RtfReader::read(written, &doc);
        // Stricter than equal dumps: writing must be stable to the byte, so repeated saves don't
        // let the text grow or drift.
        EXPECT_EQ(RtfWriter::write(&doc), written);
    }
}

TEST(RtfWriter, WritesThePageSetUpBeforeTheBodyAndMarksItsOwnText)
{
    QTextDocument doc;
    RtfReader::read(RichTextSamples::article(), &doc);
    RtfWriter::Options o;
    // Only the paper width is set; the margins keep their defaults and are expected as 0.
    o.paperWidth = 12240;
    const QByteArray rtf = RtfWriter::write(&doc, o);
    EXPECT_TRUE(rtf.contains("TX_RTF"));
    EXPECT_TRUE(rtf.contains("\\paperw12240\\margl0\\margt0\\margr0\\margb0\\pard"));
    // The print copy takes the body from after the page set-up to the last brace: it must
    // start with the first paragraph's text and hold every paragraph.
    const QByteArray marker = "margl0\\margt0\\margr0\\margb0\\pard";
    // The length runs from the end of the marker to just before the last brace. The marker already
    // ends in \pard, so the \pard expected next belongs to the first paragraph, which the sample
    // centres.
    const QByteArray body = rtf.mid(rtf.indexOf(marker) + marker.size(), rtf.lastIndexOf('}') - rtf.indexOf(marker) - marker.size()).trimmed();
    EXPECT_TRUE(body.startsWith("\\pard\\qc")) << body.left(40).toStdString();
    EXPECT_TRUE(body.contains("after table"));
    // Windows-1252 as \'xx, beyond it \uN with a fallback.
    EXPECT_TRUE(rtf.contains("\\'e9t\\'e9 \\'80 \\u937?\\u20013?")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("{\\field{\\*\\fldinst HYPERLINK \\\\l \"top\"}"));
    EXPECT_TRUE(rtf.contains("\\clcbpat"));
    EXPECT_TRUE(rtf.contains("\\clbrdrl\\brdrs\\brdrw10"));
    // The same right edges as in the sample, so widths must survive reading and writing without
    // rounding.
    EXPECT_TRUE(rtf.contains("\\cellx4380\\cellx4620\\cellx9000"));
}

TEST(RtfWriter, PictureFromAFileKeepsItsName)
{
    // The space in the name checks that the path survives being written into a field instruction.
    const QString file = TestEnvironment::home() + QStringLiteral("Cache/pic 1.png");
    QDir().mkpath(TestEnvironment::home() + QStringLiteral("Cache"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(RichTextDump::picture("PNG", 10, 10, Qt::red));
    f.close();
    QTextDocument doc;
    QTextImageFormat img;
    img.setName(file);
    img.setWidth(10);
    img.setHeight(10);
    // The image format carries only a name and a size; the picture's data is in the file just
    // written.
    QTextCursor(&doc).insertImage(img);
    const QByteArray rtf = RtfWriter::write(&doc);
    EXPECT_TRUE(rtf.contains("INCLUDEPICTURE")) << rtf.toStdString();
    QTextDocument again;
    RtfReader::read(rtf, &again);
    // The picture is the only content, so it is the first fragment of the first block.
    EXPECT_EQ(again.begin().begin().fragment().charFormat().toImageFormat().name(), file);
}

// Word processors read what we write: unrtf, the reference reader here, without a warning.
TEST(RtfWriter, UnrtfReadsOurRtfWithoutWarnings)
{
    QTextDocument doc;
    RtfReader::read(RichTextSamples::article(), &doc);
    const QString path = TestEnvironment::home() + QStringLiteral("article.rtf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(RtfWriter::write(&doc));
    // Closing flushes the text to disk before another process opens it.
    f.close();
    for (const char *mode : {"--text", "--html"}) {
        // The file is written once and converted in both modes, so a problem in one output form
        // can't hide behind the other.
        const RichTextSamples::ToolRun r = RichTextSamples::runTool(QStringLiteral("unrtf"), {QLatin1String(mode), path});
        // Only -1 skips the test. A crash is reported as -2 and fails the exit code check below.
        if (r.exitCode == -1)
            GTEST_SKIP() << "unrtf is not installed (scripts/setup.sh installs it)";
        EXPECT_EQ(r.exitCode, 0) << mode;
        EXPECT_TRUE(r.err.trimmed().isEmpty()) << mode << ": " << r.err.toStdString();
        const QString out = QString::fromUtf8(r.out);
        // Words from the title, the formatted runs, the link, the table cells and the last
        // paragraph, so that a part dropped on the way is noticed.
        for (const char *expected : {"Title", "mono", "link", "text", "one", "2c", "after table"})
            EXPECT_TRUE(out.contains(QLatin1String(expected))) << mode << " " << expected;
    }
}
