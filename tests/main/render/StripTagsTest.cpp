#include "main/render/modStripTags.h"

#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

using modStripTags::DecodeEntity;
using modStripTags::StripTags;

namespace {

QString crlf(const char *text)
{
    return QString::fromUtf8(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

}

TEST(StripTags, LaysOutTextForMail)
{
    // Outputs are written with "\n" for a line break; the conversion writes CR LF.
    const struct { const char *html; const char *text; } cases[] = {
        {"plain & text, no tags", "plain & text, no tags"},                     // nothing to convert
        {"Hi <b>there</b><p>again", ""},                                         // no body: nothing shows
        {"<html><head><title>T &amp; U</title></head><body>Hi</body></html>", "T &amp; U\n\nHi"}, // title as it stands
        {"<body>a</b> <i>b</body>", "ab"},                                       // blank between two tags
        {"<body>a\r\nb  c\td</body>", "a b c d"},                                // whitespace folds to one blank
        {"<body><p>one<p class=x>two</p></body>", "one\n\ntwo"},                  // one empty line between paragraphs
        {"<body><p>one</p>\n<p>two</p></body>", "one\n\ntwo"},
        {"<body>x<ol><li>a<li>b</ol>y</body>", "x\n\n1. a\n2. b\n\ny"},
        {"<body>x<ol><li>a</ol><ol><li>b</ol></body>", "x\n\n1. a\n\n1. b\n\n"},   // a second list starts at 1
        {"<body>x<ul><li>a<li>b</ul>y</body>", "x\n\n\xE2\x80\xA2 a\n\xE2\x80\xA2 b\n\ny"},
        {"<body><table><tr><td>A</td><td>B</td></tr></table></body>", "\nA   B"},   // short row on one line
        {"<body><table><tr><th>A</th><td>B</td><td>C</td></tr><tr><td>D</td></tr></table></body>", "\nA   B   C\nD"},
        {"<body><table><tr><td>A<br>x</td><td>B</td></tr></table></body>", "\n\nA\nx\nB"}, // a break in a cell
        {"<body><table><tr><td><p>A</td><td>B</td></tr></table></body>", "\n\nA\nB"},
        {"<body>t<table><tr><td>A</td></tr><tr><td><table><tr><td>B</td></tr></table></td></tr></table></body>",
         "t\n\nA\n\nB"},                                                       // a table in a row
        {"<body><a href=\"news.htm\">More</a></body>", "(news.htm) More"},       // the address before the text
        {"<body><a href=\"#top\">Top</a></body>", "Top"},                        // an anchor in the page: no address
        {"<body><a name=x href=\"news.htm\">More</a></body>", "More"},           // another attribute first
        {"<body>AT&T rocks</body>", "AT&T rocks"},                               // no ";" near the "&"
        {"<body>a &abcdefgh; b</body>", "a &abcdefgh; b"},                       // too long to be a reference
        {"<body>a &bogus; b</body>", "a  b"},                                    // unknown: nothing written
        {"<body>caf&eacute; &#8364;5 &euro; &#x263A; &rightarrow; &apos;x&apos;</body>",
         "caf\xC3\xA9 \xE2\x82\xAC" "5 \xE2\x82\xAC \xE2\x98\xBA \xE2\x86\x92 'x'"}, // Unicode, hex, long names
        {"<body>a<script>if (x - y) { z = \"&amp;\"; }</script>b</body>", "ab"},   // script text and dashes vanish
        {"<body>a<!-- c - d &amp; -->b</body>", "ab"},                           // comment text vanishes
        {"<body>a<!---->b</body>", "ab"},                                         // an empty comment ends at once
        {"<head><!-- <body> --></head><body>a</body>", "a"},                      // a tag in a comment does nothing
        {"<body>- a -</body>", " a -"},                                          // dashes wait for the body to begin
        {"<body>a<br>&nbsp;<br><br><br>b</body>", "a\n\nb"},                     // never two empty lines
        {"<body>a<br>   <br><br>b</body>", "a\n\nb"},                            // a line of blanks counts as empty
        {"<body>a<select><option>x<option>y</select></body>", "a\n\tx\n\ty"},
        {"<body>a<b", "a"},                                                      // a tag that never ends
        {"<body>a<!-- - b", "a"},                                                // a comment that never ends
        {"<body><table><tr><td>A<td>B", "\n\nA\nB"},                             // an open last row keeps its text
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripTags(QString::fromUtf8(c.html)), crlf(c.text)) << c.html;
}

TEST(StripTags, BreaksLongLinesAtABlank)
{
    const QString word = QStringLiteral("abcdefghi ");
    const QString text = StripTags(QStringLiteral("<body>") + word.repeated(150) + QStringLiteral("</body>"));
    // The 100th blank brings the line to 1000 characters.
    EXPECT_EQ(text, word.repeated(100) + QStringLiteral("\r\n") + word.repeated(50));

    // A row of 1000 characters or more is no longer short: its cells start lines.
    const QString cell = QString(600, u'x');
    EXPECT_EQ(StripTags("<body><table><tr><td>" + cell + "</td><td>" + cell + "</td></tr></table>"),
              "\r\n\r\n" + cell + "\r\n" + cell);
}

TEST(StripTags, DecodesCharacterReferences)
{
    const struct { const char *name; const char *out; } cases[] = {
        {"amp", "&"}, {"lt", "<"}, {"quot", "\""},
        {"copy", "\xC2\xA9"}, {"COPY", "\xC2\xA9"},                      // in any case
        {"eacute", "\xC3\xA9"}, {"Eacute", "\xC3\x89"},
        {"agrave", "\xC3\xA0"}, {"AGRAVE", "\xC3\x80"},                 // a capital in the name: the capital letter
        {"#233", "\xC3\xA9"}, {"233", "\xC3\xA9"},                     // with or without "#"
        {"#150", "\xE2\x80\x93"},                                       // 128 to 159 as in Windows-1252
        {"#937", "\xCE\xA9"}, {"#x3a9", "\xCE\xA9"}, {"#X3A9", "\xCE\xA9"}, // above 255, hexadecimal
        {"#x1F600", "\xF0\x9F\x98\x80"},                               // outside the first plane
        {"#65.5", "B"}, {"#66.5", "B"},                                // fractions round half to even
        {"euro", "\xE2\x82\xAC"}, {"apos", "'"}, {"hellip", "\xE2\x80\xA6"},
        {"NotEqualTilde", "\xE2\x89\x82\xCC\xB8"},                      // two characters
        {"#0", "\xEF\xBF\xBD"}, {"#xD800", "\xEF\xBF\xBD"}, {"#x110000", "\xEF\xBF\xBD"},
        {"bogus", ""}, {"#", ""}, {"#x", ""}, {"#xZZ", ""}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeEntity(QString::fromUtf8(c.name)), QString::fromUtf8(c.out)) << c.name;
}

TEST(StripTags, WritesTheOutputFile)
{
    const QString path = TestEnvironment::home() + "out.txt";
    const struct { const char *html; const char *bytes; } cases[] = {
        {"no tags \xCE\xA9", "no tags \xCE\xA9\r\n"},                   // the shortcut writes too
        {"<body>a<p>\xE4\xB8\xAD</body>", "a\r\n\r\n\xE4\xB8\xAD\r\n"},  // UTF-8, then one line break
    };
    for (const auto &c : cases) {
        StripTags(QString::fromUtf8(c.html), path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(c.bytes)) << c.html;
    }
    // A file that cannot be written is passed over; the text still comes back.
    EXPECT_EQ(StripTags("<body>a</body>", TestEnvironment::home() + "missing/folder/out.txt"), "a");
}
