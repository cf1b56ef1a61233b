/*
 * Feeds raw messages to MailMessage and checks the headers, dates, types and texts it gives back.
 * Expected values come from three places: literals, GMime's own header decoder, and a second
 * reading of the same bytes through parseWhole, which must agree with parse. readsPlain tells
 * which road parse takes, so the tables pin both the choice of road and the equality of the
 * results. The last test builds very deep and very wide messages and holds the counters of
 * readWork to limits that grow in step with the message, so that repeated reading of nested parts
 * shows up as a failure without any timing.
 */
#include "platform/net/GMimeInit.h"
#include "platform/net/MailMessage.h"

#include <gtest/gtest.h>

#include <gmime/gmime.h>

TEST(MailMessage, ReadsHeadersInOrderUnfoldedAndDecoded)
{
    // The name A stands twice with another field between, so the list must keep duplicates and
    // their places rather than group fields by name. The Subject joins an encoded word, where FC
    // is ü and DF is ß in Latin-1, to a folded second line.
    const MailMessage m = MailMessage::parse("A: 1\r\n"
                                             "Subject: =?iso-8859-1?q?Gr=FC=DFe?= and\r\n"
                                             " more\r\n"
                                             "B: 2\r\n"
                                             "A: 3\r\n"
                                             "\r\n"
                                             "body\r\n");
    // Names and values go into separate lists so that a failure shows whether the order of the
    // fields or the decoding went wrong.
    QStringList names, values;
    for (const auto &h : m.headers()) {
        names << h.name;
        values << h.value;
    }
    // Both A fields are present here, while the lookup by name below gives one value. That lookup
    // ignores case: "a" finds A, and of 1 and 3 it gives 3.
    EXPECT_EQ(names, (QStringList{"A", "Subject", "B", "A"}));
    // Unfolding drops the line end and leaves one blank, so "and", CRLF, " more" reads as "and
    // more".
    EXPECT_EQ(values, (QStringList{"1", QStringLiteral("Grüße and more"), "2", "3"}));
    EXPECT_EQ(m.header(QStringLiteral("a")), QStringLiteral("3")); // the last of that name
    // The header text is the raw block: the encoded word and the fold stay as sent, and the line
    // end after the last field is left off.
    EXPECT_EQ(m.headerText(), QStringLiteral("A: 1\r\nSubject: =?iso-8859-1?q?Gr=FC=DFe?= and\r\n more\r\nB: 2\r\nA: 3"));
    EXPECT_EQ(m.bodyText(), QStringLiteral("body\r\n"));
}

TEST(MailMessage, HeaderValuesReadAsGMimeDecodesThem)
{
    // Plain ASCII is not handed to the decoder; it must come out as the decoder gives it.
    GMimeInit::ensure();
    // The values sit around the edge of what needs decoding: runs of blanks and tabs, "=?" and
    // "?=" that open or close no encoded word, control characters, quotes and comments, then a
    // real encoded word and raw 8-bit bytes, once as UTF-8 and once as Latin-1. A shortcut for
    // plain ASCII that tidied blanks or took "=?" alone for an encoded word would differ from the
    // decoder in one of them.
    const char *values[] = {"plain text", "a  b", "a\tb", "x,y;z<a@b>", "a=?b", "=?bad", "a ?= b", "\x01\x7f ctl",
                            "Re: [list] x", "quoted \"a  b\"", "(comment  x)", "=?utf-8?q?K=C3=B6ln?= and more",
                            "8-bit K\xc3\xb6ln", "Latin-1 K\xf6ln"};
    for (const char *value : values) {
        SCOPED_TRACE(value);
        // GMime returns a newly allocated string that the caller must free. QString::fromUtf8
        // copies it, so it can be released before the comparison.
        char *decoded = g_mime_utils_header_decode_text(nullptr, value);
        // The decoder's result is trimmed because a header value is expected without blanks at its
        // ends, such as the one after the colon.
        const QString expected = QString::fromUtf8(decoded).trimmed();
        g_free(decoded);
        EXPECT_EQ(MailMessage::parse(QByteArray("X-Value: ") + value + "\r\n\r\nb\r\n").header(QStringLiteral("X-Value")),
                  expected);
    }
}

TEST(MailMessage, MissingPartsReadAsEmpty)
{
    // An empty body in a row means that the body text is not compared, as for the nested
    // multipart; it does not mean that the body must be empty.
    struct Case {
        const char *name;
        QByteArray raw;
        QString mainType;
        QString contentType;
        int parts;
        QString body;
    };
    // Without a Content-Type the main type is still "text" while contentType stays empty, so a
    // caller can tell a default from a stated type. The multipart whose boundary line "--zz" never
    // comes has no parts, and its whole body is given as the body text. The nested message counts
    // one part, since parts are counted at the top level. Its row is used again below by its
    // index, 3, so a row put in before it would change what that check reads.
    const QList<Case> cases = {
        {"no headers at all", "\r\njust a body\r\n", "text", "", 0, "just a body\r\n"},
        {"no content type", "Subject: x\r\n\r\nb\r\n", "text", "", 0, "b\r\n"},
        {"multipart without parts", "Content-Type: multipart/mixed; boundary=zz\r\n\r\nno parts here\r\n", "multipart",
         "multipart/mixed", 0, "no parts here\r\n"},
        {"nested multipart", "Content-Type: multipart/mixed; boundary=o\r\n\r\n--o\r\n"
                             "Content-Type: multipart/alternative; boundary=i\r\n\r\n--i\r\n"
                             "Content-Type: text/plain\r\n\r\ninner text\r\n--i--\r\n--o--\r\n",
         "multipart", "multipart/mixed", 1, ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const MailMessage m = MailMessage::parse(k.raw);
        EXPECT_EQ(m.mainType(), k.mainType);
        EXPECT_EQ(m.contentType(), k.contentType);
        EXPECT_EQ(m.partTexts().size(), k.parts);
        if (!k.body.isEmpty()) {
            EXPECT_EQ(m.bodyText(), k.body);
        }
        // The check is shared by all rows: one of them has the subject x and the others have none.
        // None has a Date field, so the date must be invalid throughout.
        EXPECT_TRUE(m.subject().isEmpty() || m.subject() == QStringLiteral("x"));
        EXPECT_FALSE(m.date().isValid());
    }
    // A part that holds parts gives the text of its first one; its parts have numbers of their own.
    const MailMessage nested = MailMessage::parse(cases[3].raw);
    // The line end before a delimiter belongs to the delimiter, so the text is "inner text"
    // without CRLF. Number 1 is the inner multipart and 1.1 the text in it, and both give the same
    // text; number 2 does not exist and reads as empty.
    EXPECT_EQ(nested.partText(QStringLiteral("1")), QStringLiteral("inner text"));
    EXPECT_EQ(nested.partText(QStringLiteral("1.1")), QStringLiteral("inner text"));
    EXPECT_TRUE(nested.partText(QStringLiteral("2")).isEmpty());
}

TEST(MailMessage, DateThatIsNoDateReadsAsInvalid)
{
    EXPECT_FALSE(MailMessage::parse("Date: sometime soon\r\n\r\nb").date().isValid());
    const MailMessage m = MailMessage::parse("Date: 14 Dec 2004 10:11:12 +0100\r\n\r\nb");
    // The offset +0100 is 3600 seconds, which makes the moment 09:11:12 UTC. QDateTime compares
    // moments, so the field as written is checked separately through dateText.
    EXPECT_EQ(m.date(), QDateTime(QDate(2004, 12, 14), QTime(10, 11, 12), Qt::OffsetFromUTC, 3600));
    EXPECT_EQ(m.dateText(), QStringLiteral("14 Dec 2004 10:11:12 +0100"));
}

// Rows marked false have a shape the plain road must decline: a blank before the colon, a repeated
// To, an unusable type, a missing header block or one that begins folded, a message/rfc822 part, a
// digest (whose parts are messages by default), or boundaries that are unclosed, shared or cut
// short. A change that widens the plain road has to move its row to true and still pass the
// comparisons.
TEST(MailMessage, PlainMessagesReadWithoutTheParserGiveWhatTheParserGives)
{
    // The usual reply, one text part, is read without GMime's parser; everything else goes
    // through it. Both roads must give every value alike, whichever a message takes.
    const QByteArray big = QByteArray("Gr\xfc\xdf" "e ").repeated(1500).toBase64(QByteArray::Base64Encoding);
    // The six Latin-1 bytes "Grüße " 1500 times make 9000 bytes, which are 12000 characters of
    // base64. Cut at 76 they give 157 full lines and a last one of 68, so groups of four are
    // carried across no line end but the decoder must skip many line ends.
    QByteArray bigLines;
    for (qsizetype i = 0; i < big.size(); i += 76)
        bigLines += big.mid(i, 76) + "\r\n";
    // Some literals are split, as in "\xbc" "cher", because a hex escape would otherwise swallow
    // the following letter c as a digit. The body with a NUL passes its length, since QByteArray
    // stops at the first NUL of a bare literal. Two rows with an empty part differ by one line
    // end: with "\n\n\n--b--" the header block has its own blank line and the delimiter another,
    // so the plain road takes it; with "\r\n\r\n--b--" the blank line is also the delimiter's line
    // end, and the message goes to GMime.
    const struct {
        const char *why;
        QByteArray raw;
        bool plain;
    } cases[] = {
        {"a usual reply", "From: Reader 1 <member1@example.org>\r\nTo: news@example.org\r\nSubject: subscribe\r\n"
                          "Date: Tue, 1 Dec 2026 08:00:00 +0000\r\nMessage-ID: <1@mx.example.net>\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\n\r\nPlease, thank you.\r\n", true},
        {"no type said", "From: a@x.org\r\nSubject: hi\r\n\r\nbody\r\n", true},
        {"quoted-printable Latin-1", "From: =?utf-8?q?Bj=C3=B6rn_Ek?= <bjorn@x.org>\r\nTo: Join <join@news.example>\r\n"
                                     "Subject: =?iso-8859-1?q?Gr=FC=DFe?=\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
                                     "Content-Transfer-Encoding: quoted-printable\r\n\r\nGr=FC=DFe aus K=F6ln=\r\n und =\r\nmehr\r\n", true},
        {"base64 UTF-8, the encoding in capitals", "Content-Type: text/plain; charset=\"UTF-8\"\r\nContent-Transfer-Encoding:  BASE64 \r\n\r\n"
                                                   + QByteArray("Grüße aus Köln\r\n").toBase64() + "\r\n", true},
        {"a long base64 body in Latin-1", "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: base64\r\n\r\n" + bigLines, true},
        {"HTML in Windows-1252", "Content-Type: text/html; charset=windows-1252\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                                 "<p>5 \x80 and \x93quotes\x94</p>\r\n", true},
        {"a folded type", "Content-Type: text/plain;\r\n\tcharset=\"us-ascii\";\r\n format=flowed\r\n\r\nplain\r\n", true},
        {"the type in capitals", "Content-Type: TEXT/Plain\r\n\r\nx\r\n", true},
        {"an unknown charset", "Content-Type: text/plain; charset=x-no-such-set\r\n\r\nodd \xe9 bytes\r\n", true},
        {"UTF-8 that is not", "Content-Type: text/plain; charset=utf-8\r\n\r\nbad \xff\xfe bytes\r\n", true},
        {"8-bit text without a charset", "Content-Type: text/plain\r\n\r\nK\xc3\xb6ln\r\n", true},
        {"a NUL in the body", QByteArray("Subject: n\r\n\r\nbefore\0after\r\n", 29), true},
        {"line ends of LF only", "From: Ann <ann@x.org>\nTo: a@x.org, Bob <b@y.org>\nSubject: lf\n\nline one\nline two\n", true},
        {"no line end at the end", "Subject: s\r\n\r\nlast line", true},
        {"an empty body", "Subject: s\r\n\r\n", true},
        {"a group and a folded recipient list",
         "From: \"Lee, Ann\" <ann@x.org>\r\nTo: Friends: a@x.org, \"B. Y.\" <b@y.org>;,\r\n c@z.org (Carl)\r\n"
         "Date: 14 Dec 2004 10:11:12 +0100\r\n\r\nb\r\n", true},
        {"bare recipients in either case", "To: News@Example.ORG, plain@example.org,\r\n =?utf-8?q?J=C3=B6rg?= <j@b\xc3\xbc" "cher.example>\r\n\r\nb\r\n", true},
        {"a bounce's sender with a comment", "From: MAILER-DAEMON@mx.example.net (Mail Delivery System)\r\n"
                                             "Date: sometime soon\r\n\r\nb\r\n", true},
        {"a date with a zone name", "Date: Tue, 14 Dec 2004 10:11:12 EST\r\n\r\nb\r\n", true},
        {"a blank before the colon", "Subject : x\r\nFrom: a@x.org\r\n\r\nb\r\n", false},
        {"two To fields", "To: a@x.org\r\nTo: b@x.org\r\n\r\nb\r\n", false},
        {"a type that is no type", "Content-Type: garbage\r\n\r\nb\r\n", false},
        {"no header block", "\r\njust a body\r\n", false},
        {"a block that begins folded", " folded: x\r\nSubject: s\r\n\r\nb\r\n", false},
        {"a bounce report",
         "From: MAILER-DAEMON@mx.example.net (Mail Delivery System)\r\nContent-Type: multipart/report; "
         "report-type=delivery-status;\r\n\tboundary=\"B1\"\r\n\r\nThis is a MIME-encapsulated message.\r\n\r\n--B1\r\n"
         "Content-Type: text/plain; charset=us-ascii\r\n\r\n<a@x.org>: 550 User unknown\r\n\r\n--B1\r\n"
         "Content-Type: message/delivery-status\r\n\r\nFinal-Recipient: rfc822; a@x.org\r\n\r\n--B1--\r\n", true},
        {"a message inside", "Content-Type: message/rfc822\r\n\r\nSubject: inner\r\n\r\ninner body\r\n", false},
        {"an attachment alone", "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\nAAEC\r\n", true},
        {"text and HTML inside mixed, preamble and epilogue",
         "Content-Type: Multipart/Mixed; boundary=\"=_outer 1\"\r\n\r\npreamble\r\n--=_outer 1\r\n"
         "Content-Type: multipart/alternative; boundary=inner\r\n\r\n--inner  \r\n"
         "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\nK=F6ln\r\n\r\n"
         "--inner\r\nContent-Type: text/html\r\n\r\n<p>K&ouml;ln</p>\r\n--inner--\r\nafter inner\r\n"
         "--=_outer 1\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERi0=\r\n"
         "--=_outer 1--\r\nepilogue\r\n", true},
        {"parts with line ends of LF only, one without headers",
         "Content-Type: multipart/mixed; boundary=b\n\n--b\n\nno headers\n--b\nContent-Type: text/plain\n\n\n--b--\n", true},
        {"an empty part, its blank line taken by the delimiter",
         "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n--b--\r\n", false},
        {"no close", "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nopen\r\n", false},
        {"a close before any part", "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b--\r\n", false},
        {"the inner boundary the outer one",
         "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
         "--b\r\n\r\nx\r\n--b--\r\n--b--\r\n", false},
        {"an inner part cut by the outer boundary",
         "Content-Type: multipart/mixed; boundary=o\r\n\r\n--o\r\nContent-Type: multipart/alternative; boundary=i\r\n\r\n"
         "--i\r\n\r\nx\r\n--o--\r\n", false},
        {"a message among the parts",
         "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nsee below\r\n--b\r\nContent-Type: message/rfc822\r\n\r\n"
         "Subject: inner\r\n\r\ninner body\r\n--b--\r\n", false},
        {"a digest", "Content-Type: multipart/digest; boundary=b\r\n\r\n--b\r\n\r\nSubject: s\r\n\r\nx\r\n--b--\r\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // For a row marked false parse goes through GMime as well, so the comparisons below say
        // little about it; this line is what fails if the plain road starts to accept it.
        EXPECT_EQ(MailMessage::readsPlain(c.raw), c.plain);
        const MailMessage quick = MailMessage::parse(c.raw);
        const MailMessage whole = MailMessage::parseWhole(c.raw);
        // Here names holds the fields of the quick reading and values those of the whole one, both
        // as "name:value", so one comparison covers order, names and decoded values.
        QStringList names, values;
        for (const auto &h : quick.headers())
            names << h.name + QLatin1Char(':') + h.value;
        for (const auto &h : whole.headers())
            values << h.name + QLatin1Char(':') + h.value;
        EXPECT_EQ(names, values);
        EXPECT_EQ(quick.headerText(), whole.headerText());
        EXPECT_EQ(quick.fromAddress(), whole.fromAddress());
        EXPECT_EQ(quick.toList(), whole.toList());
        EXPECT_EQ(quick.date(), whole.date());
        EXPECT_EQ(quick.contentType(), whole.contentType());
        EXPECT_EQ(quick.mainType(), whole.mainType());
        EXPECT_EQ(quick.partTexts(), whole.partTexts());
        // Many rows lack some of these numbers. Both roads must then agree on the answer for an
        // absent part too, and the number is added to the failure message.
        for (const char *part : {"1", "2", "1.1"})
            EXPECT_EQ(quick.partText(QString::fromLatin1(part)), whole.partText(QString::fromLatin1(part))) << part;
        EXPECT_EQ(quick.bodyText(), whole.bodyText());
    }
}

namespace {

// A reply whose first part holds the reader's text and, beside it, parts nested `chain` deep
// with a text at the bottom; a text follows them.
QByteArray nestedReply(int chain)
{
    // The reader's text comes first inside alt, so it is part 1.1 and also the text that part 1
    // gives. The nested chain starts beside it as part 1.2, with boundary b0.
    QByteArray raw = "From: ann@x.org\r\nSubject: deep\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"top\"\r\n\r\n"
                     "--top\r\nContent-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
                     "--alt\r\nContent-Type: text/plain\r\n\r\nPlease remove me.\r\n"
                     "--alt\r\nContent-Type: multipart/mixed; boundary=\"b0\"\r\n\r\n";
    // Each round opens a part of the multipart before it and declares the next boundary. With a
    // chain of 3 the rounds write "--b0" declaring b1, then "--b1" declaring b2; with a chain of 1
    // there is no round and b0 holds the text itself. The chain must be at least 1, as the lines
    // below use the boundary chain - 1.
    for (int i = 1; i < chain; ++i)
        raw += "--b" + QByteArray::number(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i)
               + "\"\r\n\r\n";
    // From a chain of 11 on, the delimiter "--b10" begins with "--b1", whose multipart is still
    // open, so a reader has to compare the whole boundary and not its start.
    raw += "--b" + QByteArray::number(chain - 1) + "\r\nContent-Type: text/plain\r\n\r\ndeep text\r\n";
    // Closes run from the innermost outwards, b2, b1, b0 for a chain of 3. In the other order an
    // outer close would cut the inner parts short.
    for (int i = chain - 1; i >= 0; --i)
        raw += "--b" + QByteArray::number(i) + "--\r\n";
    // The text "after" is part 2 of the message and shows that reading goes on behind a chain that
    // was given up.
    return raw + "--alt--\r\n--top\r\nContent-Type: text/plain\r\n\r\nafter\r\n--top--\r\n";
}

}

// However deep a reply nests its parts, reading it visits each part and looks at each byte a few
// times at most (once nested parts were read again at every level, and the time grew with the
// cube of the depth): parts deeper than the bound are not read, and the texts above them are,
// the same by either road.
TEST(MailMessage, PartsNestedPastTheBoundAreNotReadAndTheRestIs)
{
    const int bound = MailMessage::MaxDepth;
    // The deep text lies under top, alt and the chain, so under chain + 2 multiparts. A chain of
    // bound - 2 puts it under exactly bound of them, the last depth that is read; one more puts it
    // out of reach. Were the bound 10, chains of 8 and 9 would be the two sides of the edge.
    const struct {
        const char *why;
        int chain;
        QString deep; // the text of the nested parts: that of their first part, found within the bound
    } cases[] = {
        {"the text at the bound", bound - 2, QStringLiteral("deep text")},
        {"the text one past it", bound - 1, QString()},
        {"5,000 deep", 5000, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QByteArray raw = nestedReply(c.chain);
        const MailMessage quick = MailMessage::parse(raw);
        const MailMessage whole = MailMessage::parseWhole(raw);
        // A field twice in the header block sends the message GMime's road.
        const QByteArray unusual = "To: a@x.org\r\nTo: b@x.org\r\n" + raw;
        const MailMessage other = MailMessage::parse(unusual);
        EXPECT_FALSE(MailMessage::readsPlain(unusual));
        // The limit is a fixed multiple of the size. Reading the nested parts again at every level
        // of the 5,000 would cost roughly 2,500 times the size, far beyond it.
        EXPECT_LE(other.readWork().bytes, 3 * unusual.size());
        for (const MailMessage *m : {&quick, &whole, &other}) {
            // The deep text is missing from this list even when it is within the bound, since part
            // 1 gives the text of its first part alone. It is reached by number, as 1.2.
            EXPECT_EQ(m->partTexts(), QStringList({"Please remove me.", "after"}));
            EXPECT_EQ(m->partText(QStringLiteral("1")), QStringLiteral("Please remove me."));
            EXPECT_EQ(m->partText(QStringLiteral("1.2")), c.deep);
            EXPECT_EQ(m->partText(QStringLiteral("2")), QStringLiteral("after"));
        }
        // Depth alone does not send a message to GMime: even 5,000 levels stay on the plain road
        // and are cut at the bound. With the text at the bound there are bound multiparts and
        // three texts, bound + 3 parts, which the limit below just covers; deeper chains must not
        // raise the count.
        EXPECT_TRUE(MailMessage::readsPlain(raw));
        // The plain road looks at each line once and decodes each text once; GMime's road reads
        // the lines once ahead of the parser, then the parts the parser made.
        EXPECT_LE(quick.readWork().parts, bound + 4);
        EXPECT_LE(quick.readWork().bytes, 2 * raw.size());
        // Twice the limit of the plain road, as parts may be counted once in the reading ahead and
        // once among those GMime made.
        EXPECT_LE(whole.readWork().parts, 2 * (bound + 4));
        EXPECT_LE(whole.readWork().bytes, 2 * raw.size());
    }

    // Messages within messages, which only GMime's parser reads, and many parts side by side.
    QByteArray messages = "Subject: forwarded\r\nContent-Type: message/rfc822\r\n\r\n";
    // With the block above this makes 5,001 messages, each wrapped around the next, and the one
    // with the text innermost. Messages nest without boundaries, so the depth costs only header
    // lines.
    for (int i = 0; i < 5000; ++i)
        messages += "Subject: forwarded\r\nContent-Type: message/rfc822\r\n\r\n";
    messages += "Subject: the first\r\n\r\nremove me\r\n";
    QByteArray wide = "Content-Type: multipart/mixed; boundary=b\r\n\r\n";
    // These parts are all siblings, so the depth bound must not drop any of them, however many
    // there are.
    for (int i = 0; i < 5000; ++i)
        wide += "--b\r\nContent-Type: text/plain\r\n\r\npart " + QByteArray::number(i) + "\r\n";
    wide += "--b--\r\n";
    for (const QByteArray &raw : {messages, wide}) {
        const MailMessage m = MailMessage::parse(raw);
        // Both messages share one limit: two visits for each of the 5,000 levels or siblings, and
        // a margin of twice the bound for what surrounds them.
        EXPECT_LE(m.readWork().parts, 2 * 5000 + 2 * bound);
        EXPECT_LE(m.readWork().bytes, 3 * raw.size());
    }
    EXPECT_FALSE(MailMessage::readsPlain(messages));
    // Part numbers start at 1 while the loop counted from 0, so part 5000 holds "part 4999".
    // Finding it shows that the last sibling was read, not merely that the work stayed small.
    EXPECT_EQ(MailMessage::parse(wide).partText(QStringLiteral("5000")), QStringLiteral("part 4999"));
}
