/*
 * Holds the mail bytes built by clsMessageForms against those MimeMessage writes for the same
 * input. A forms object is made once with the sender and any attachment and then builds message
 * after message, so the tests use one object repeatedly to see that nothing of an earlier message
 * changes a later one. Both sides get the same date, the attachment form also the same boundary,
 * and message ids are masked before comparing. Chosen cases cover headers, bodies and attachments,
 * random ones the body encoding, and the last test the ids themselves.
 */
#include "sender/clsMessageForms.h"

#include "platform/net/MimeMessage.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <optional>

#include <gtest/gtest.h>

namespace {

// The message id is new in every message; the rest must be what MimeMessage writes.
QByteArray withoutId(QByteArray wire)
{
    // The id may not run past its own line, so the match cannot swallow other headers. The line
    // ends on both sides are put back by the replacement.
    static const QRegularExpression id(QStringLiteral("\r\nMessage-Id: <[^>\r\n]*>\r\n"));
    // Latin-1 turns each byte into one character and back, so bytes above 0x7f pass through the
    // QString unchanged.
    QString text = QString::fromLatin1(wire);
    text.replace(id, QStringLiteral("\r\nMessage-Id: <ID>\r\n"));
    return text.toLatin1();
}

TEST(MessageForms, SameBytesAsTheMessageGMimeMakes)
{
    const QString file = TestEnvironment::home() + "report.pdf";
    {
        // Leaving the block closes the file, so its content is written out before a case reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The space after \xff also ends the escape, which would otherwise take in the b as a hex
        // digit. Without the terminating zero these are 19 bytes, 760 after the 40 repeats.
        const char bytes[] = "%PDF-1.4\n\x01\x02\xff binary";
        f.write(QByteArray(bytes, sizeof bytes - 1).repeated(40));
    }
    const QString u = QString::fromUtf8("Zoë Müller");
    // 11 characters 20 times make 220, far beyond the 76 that a quoted-printable line may have, so
    // soft breaks are needed.
    const QString longLine = QString("0123456789 ").repeated(20);
    struct Case {
        const char *why;
        OutgoingMail::Form form;
        QString from, to, subject, text, html;
        std::optional<QByteArray> attached = {}; // the attachment's bytes, when not the report's
    };
    QByteArray large(200001, Qt::Uninitialized); // encoded in several slices, its length no multiple of 3
    QRandomGenerator(20261229).fillRange(reinterpret_cast<quint32 *>(large.data()), large.size() / 4);
    // The table holds inputs only; what is expected comes from MimeMessage for each case.
    const Case cases[] = {
        {"names outside ASCII in subject and bodies", OutgoingMail::Alternative, "\"Garden Club\" <news@example.org>",
         "zoe@example.org", "News for " + u, "Dear " + u + ",\r\n\r\n\u4e2d \u03a9 \u20ac", "<p>Dear " + u + "</p>"},
        {"CR and LF inside header values", OutgoingMail::Alternative, "news@example.org", "ann@example.org",
         "Spring\r\nBcc: all@example.org", "text", "<p>html</p>"},
        {"lines that begin with a dot", OutgoingMail::Plain, "news@example.org", "ann@example.org", "Dots",
         ".\r\n..two\r\n.end", QString()},
        {"trailing blanks and tabs", OutgoingMail::Alternative, "news@example.org", "ann@example.org", "Blanks",
         "blank \r\ntab\t\r\nboth \t\r\n", "<p> </p> \r\n"},
        {"long lines and a long subject", OutgoingMail::Alternative, "news@example.org", "ann@example.org",
         "A subject long enough to be folded by the writer of headers, " + longLine.left(60), longLine + "\r\n" + longLine,
         "<p>" + longLine + "</p>"},
        {"a text-only member", OutgoingMail::Plain, "\"Garden Club\" <news@example.org>", "bob@example.org", "Plain",
         "Hi Bob\r\nBye", QString()},
        {"an empty text: the HTML stands in the plain part", OutgoingMail::Alternative, "news@example.org",
         "ann@example.org", "Only HTML", QString(), "<p>only</p>"},
        {"an attachment", OutgoingMail::WithAttachment, "\"Garden, Club\" <news@example.org>", "ann@example.org",
         "With file", "See the file.\r\n", QString()},
        {"an attachment to an address with a name", OutgoingMail::WithAttachment, "news@example.org",
         "Ann Lee <ann@example.org>", "With file", "See the file.", QString()},
        {"an empty attachment", OutgoingMail::WithAttachment, "news@example.org", "ann@example.org", "Empty file", "t",
         QString(), QByteArray("")},
        {"a large attachment", OutgoingMail::WithAttachment, "news@example.org", "ann@example.org", "Large file", "t",
         QString(), large},
        {"what looks like an encoded word", OutgoingMail::Plain, "news@example.org", "ann@example.org",
         "=?utf-8?q?not?= encoded", "x", QString()},
        {"a long body of repeated lines, some with the member's values", OutgoingMail::Alternative, "news@example.org",
         "ann@example.org", "Long", (QString("Line of the issue with news. \r\n") + u + "\r\n").repeated(300),
         QString("<p>" + longLine + "</p>\r\n").repeated(50)},
        {"a text-only member with an empty text", OutgoingMail::Plain, "news@example.org", "ann@example.org", "Empty",
         QString(), QString()},
        {"an empty subject, lone CR and LF", OutgoingMail::Plain, "news@example.org", "ann@example.org", QString(),
         "a\rb\nc\r\n", QString()},
        {"an address with a name", OutgoingMail::Alternative, "news@example.org", "Ann Lee <ann@example.org>", "Hi",
         "t", "<p>h</p>"},
        {"an address outside ASCII", OutgoingMail::Plain, "news@example.org", QString::fromUtf8("zoë@exämple.org"),
         "Hi", "t", QString()},
        {"\"From \" at a line start and a line of 76", OutgoingMail::Plain, "news@example.org", "ann@example.org", "F",
         "From here\r\n" + QString(76, 'x') + "\r\n" + QString(75, 'y') + "=", QString()},
    };
    // The offset of 3600 seconds makes the date one of a zone an hour ahead of UTC, so the zone
    // has to be written correctly too.
    const QDateTime when(QDate(2025, 3, 15), QTime(10, 0, 7), Qt::OffsetFromUTC, 3600);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The optional tells an attachment of no bytes, which is a case of its own, from a case
        // that names none and takes the report's.
        const MimeMessage::Attached attached =
            c.form == OutgoingMail::WithAttachment
                ? MimeMessage::attached(file, c.attached ? *c.attached : TestEnvironment::readFile(file))
                : MimeMessage::Attached();
        // Sender and attachment are fixed when the object is made, so each case needs a new one,
        // and nothing encoded for one case can help the next.
        clsMessageForms forms(c.from, attached);
        OutgoingMail mail;
        mail.form = c.form;
        mail.from = c.from;
        mail.to = c.to;
        mail.subject = c.subject;
        mail.text = c.text;
        mail.html = c.html;
        mail.attachment = c.form == OutgoingMail::WithAttachment ? file : QString();
        mail.attached = attached;
        const QByteArray built = forms.build(mail, when);
        // A second message of the same form takes its unchanged lines from what the first encoded.
        EXPECT_EQ(withoutId(forms.build(mail, when)), withoutId(built));
        // Every message has the attachment from the one encoding of it, not a copy of its own.
        if (!attached.bytes.isEmpty()) {
            // Both lists are kept alive while the addresses are compared. Equal addresses then
            // mean one shared buffer, whereas comparing the bytes would also pass for two copies.
            const QByteArrayList first = forms.pieces(mail, when), second = forms.pieces(mail, when);
            ASSERT_EQ(first.size(), 3);
            ASSERT_EQ(second.size(), 3);
            EXPECT_EQ(first[1].constData(), second[1].constData());
        }

        MimeMessage reference;
        switch (c.form) {
        case OutgoingMail::Plain: reference = MimeMessage::plainForm(c.from, c.to, c.subject, c.text); break;
        case OutgoingMail::WithAttachment:
            reference = MimeMessage::attachmentForm(c.from, c.to, c.subject, c.text, attached);
            // The boundary stands in the message's bytes, so the reference has to take over the
            // one the forms object used, or the two could not be equal.
            reference.boundary = QString::fromLatin1(forms.attachmentBoundary());
            ASSERT_FALSE(reference.boundary.isEmpty());
            break;
        case OutgoingMail::Alternative: reference = MimeMessage::alternativeForm(c.from, c.to, c.subject, c.text, c.html); break;
        }
        // The date has to be set before toBytes writes the header from it.
        reference.date = when;
        EXPECT_EQ(withoutId(built).toStdString(), withoutId(reference.toBytes()).toStdString());
        // The envelope addresses go to the server apart from the message, so equal bytes do not
        // prove them. value(0) gives an empty string when the reference has no recipient, which
        // fails the comparison instead of reading past the list.
        EXPECT_EQ(forms.envelopeSender(), reference.envelopeSender().toUtf8());
        EXPECT_EQ(QString::fromUtf8(clsMessageForms::envelopeRecipient(c.to)), reference.envelopeRecipients().value(0));
    }
}

// The bodies are encoded by the forms' own quoted-printable writer: on bodies made at random of
// what the encoding treats apart (blanks before a line end, lines about the length where soft
// breaks fall, =, CR and LF alone or together, characters outside ASCII and outside the basic
// plane), it writes what GMime writes.
TEST(MessageForms, BodiesEncodedAsGMimeEncodesThem)
{
    // The runs of 70 and 73 letters bring a line near the limit of 76, so the pieces drawn next
    // fall before, on or after a soft break. The four-byte character is a surrogate pair in the
    // QString and must be encoded as one character, not as two halves.
    const QStringList pieces = {"a", "Z", " ", "\t", "=", ".", "\r", "\n", "\r\n", "  \r\n", "\t\n", QString(70, 'x'),
                                QString(73, 'y') + " ", QString::fromUtf8("é"), QString::fromUtf8("中"),
                                QString::fromUtf8("\xf0\x9f\x98\x80"), QString(QChar(0x7f)), QString(QChar(1)), "~"};
    // A fixed seed draws the same bodies in each run, so a failure can be repeated.
    QRandomGenerator random(20261228);
    const QDateTime when(QDate(2025, 3, 15), QTime(10, 0, 7), Qt::UTC);
    // One object builds all 400 messages, so anything it keeps from one body is also tried against
    // the different bodies that follow.
    clsMessageForms forms("news@example.org");
    for (int n = 0; n < 400; ++n) {
        QString bodies[2];
        for (QString &b : bodies) {
            // bounded(60) gives 0 to 59 pieces, so empty bodies can come up as well.
            const int count = int(random.bounded(60));
            for (int k = 0; k < count; ++k)
                b += pieces[int(random.bounded(int(pieces.size())))];
        }
        OutgoingMail mail;
        // Even rounds are plain and odd ones alternative, so the two forms take turns on the same
        // object. The second body is drawn in plain rounds too but not used.
        mail.form = n % 2 ? OutgoingMail::Alternative : OutgoingMail::Plain;
        mail.from = "news@example.org";
        mail.to = "ann@example.org";
        mail.subject = "Random";
        mail.text = bodies[0];
        mail.html = mail.form == OutgoingMail::Alternative ? bodies[1] : QString();
        MimeMessage reference = mail.form == OutgoingMail::Plain
                                    ? MimeMessage::plainForm(mail.from, mail.to, mail.subject, mail.text)
                                    : MimeMessage::alternativeForm(mail.from, mail.to, mail.subject, mail.text, mail.html);
        reference.date = when;
        const std::string expected = withoutId(reference.toBytes()).toStdString();
        // Stops at the first difference and prints the bodies that caused it.
        ASSERT_EQ(withoutId(forms.build(mail, when)).toStdString(), expected)
            << "text: " << mail.text.toStdString() << "\nhtml: " << mail.html.toStdString();
    }
}

TEST(MessageForms, EveryMessageHasItsOwnId)
{
    clsMessageForms forms("\"Garden Club\" <news@example.org>");
    OutgoingMail mail;
    mail.to = "ann@example.org";
    const QDateTime when(QDate(2025, 3, 15), QTime(10, 0, 7), Qt::UTC);
    // The id has the shape of a random UUID: the third group begins with the version digit 4 and
    // the fourth with 8, 9, a or b. After the @ comes the domain of the sender's address, without
    // the display name or the closing bracket.
    static const QRegularExpression id(
        QStringLiteral("\r\nMessage-Id: <[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}@example\\.org>\r\n"));
    // Mail and date are the same for both, so only the id itself can make the two captured lines
    // differ.
    const QString first = QString::fromLatin1(forms.build(mail, when));
    const QString second = QString::fromLatin1(forms.build(mail, when));
    const QRegularExpressionMatch a = id.match(first), b = id.match(second);
    ASSERT_TRUE(a.hasMatch()) << first.toStdString();
    ASSERT_TRUE(b.hasMatch());
    EXPECT_NE(a.captured(), b.captured());
}

}
