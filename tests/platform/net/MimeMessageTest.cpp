/*
 * Checks what MimeMessage builds for plain, alternative and attachment mails, mostly by writing a
 * message with toBytes and then looking at the bytes or reading them back with MailMessage::parse.
 * Header rules are compared on the raw header block, where line breaks show as they go out. The
 * attachment encoding is compared with GMime's own encoder run over the whole file. The date test
 * installs a fixed clock for the writing, and that clock has to be taken out again before the test
 * ends.
 */
#include "platform/net/MimeMessage.h"

#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/net/GMimeInit.h"
#include "platform/net/MailMessage.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// The + 2 keeps the line break that ends the last field, so a check for a field with its "\r\n"
// works for the last one too. Without a blank line indexOf gives -1 and a single byte is left,
// which fails the checks for fields.
QByteArray headerBlock(const QByteArray &data)
{
    return data.left(data.indexOf("\r\n\r\n") + 2);
}

}

TEST(MimeMessage, AlternativeFormPutsTheHtmlSourceInThePlainPartWhenTheTextIsEmpty)
{
    const MimeMessage m = MimeMessage::alternativeForm(QStringLiteral("a@example.org"), QStringLiteral("b@example.org"),
                                                       QStringLiteral("s"), QString(), QStringLiteral("<p>only html</p>"));
    ASSERT_EQ(m.parts.size(), 2);
    EXPECT_EQ(m.parts[0].first, QStringLiteral("1"));
    EXPECT_EQ(m.parts[0].second.subType, QStringLiteral("plain"));
    // With no text given, the HTML source itself, tags included, becomes the plain part.
    EXPECT_EQ(m.parts[0].second.content, QByteArray("<p>only html</p>"));
    EXPECT_EQ(m.parts[1].second.subType, QStringLiteral("html"));
    const MailMessage parsed = MailMessage::parse(m.toBytes());
    EXPECT_EQ(parsed.partTexts(), (QStringList{QStringLiteral("<p>only html</p>"), QStringLiteral("<p>only html</p>")}));
}

TEST(MimeMessage, TextOnlyMemberWithNoTextStillGetsAMessage)
{
    const QByteArray data = MimeMessage::plainForm(QStringLiteral("a@example.org"), QStringLiteral("b@example.org"),
                                                   QStringLiteral("s"), QString())
                                .toBytes();
    const MailMessage parsed = MailMessage::parse(data);
    EXPECT_EQ(parsed.subject(), QStringLiteral("s"));
    // Trimmed, so a body that is a bare line break counts as empty too.
    EXPECT_TRUE(parsed.bodyText().trimmed().isEmpty());
}

TEST(MimeMessage, DateIsTheMomentOfWritingAndTheObjectHeadersAreKept)
{
    // The offset of 3600 seconds is what the Date field has to show as +0100.
    Clock::TestClock clock{QDateTime(QDate(2004, 12, 14), QTime(10, 11, 12), Qt::OffsetFromUTC, 3600)};
    Clock::install(&clock);
    MimeMessage m;
    m.sender = QStringLiteral("\"The News\" <news@example.org>");
    m.recipient = QStringLiteral("member@example.org");
    m.subject = QStringLiteral("Hello");
    m.addHeader(QStringLiteral("X-Mailer"), QStringLiteral("Brevant"));
    // The name loses its colon and space and becomes X-Badname. In the value CR and LF each become
    // a space, hence the two spaces before Bcc; left as they are, they would start a Bcc field of
    // its own.
    m.addHeader(QStringLiteral("X-Bad: name"), QStringLiteral("line\r\nBcc: x@example.org"));
    m.contentType = QStringLiteral("multipart");
    m.subType = QStringLiteral("alternative");
    m.boundary = MimeMessage::AlternativeBoundary;
    m.addPart(QStringLiteral("1"), MimeMessage::textPart(QStringLiteral("plain"), QStringLiteral("t")));
    const QByteArray head = headerBlock(m.toBytes());
    EXPECT_TRUE(head.contains("Date: Tue, 14 Dec 2004 10:11:12 +0100\r\n")) << head.constData();
    EXPECT_TRUE(head.contains("X-Mailer: Brevant\r\n"));
    EXPECT_TRUE(head.contains("X-Badname: line  Bcc: x@example.org\r\n")) << head.constData();
    // The line break in front matters, since "Bcc:" does stand inside the X-Badname value.
    EXPECT_FALSE(head.contains("\r\nBcc:"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Message-Id: <[^>]+@example\\.org>")).match(QString::fromLatin1(head)).hasMatch());
    // The checks above are EXPECT and not ASSERT, so a failed one still gets here and the local
    // clock is taken out before it goes out of scope.
    Clock::install(nullptr);
}

TEST(MimeMessage, EnvelopeTakesTheBareAddresses)
{
    // The same text is set as sender and as recipient. Of a list, the envelope sender is the first
    // address while the recipients are all of them. A comma inside quotes parts nothing, and text
    // without an address is passed on unchanged.
    struct Case {
        QString text;
        QString sender;
        QStringList recipients;
    };
    const QList<Case> cases = {
        {QStringLiteral("a@example.org"), QStringLiteral("a@example.org"), {QStringLiteral("a@example.org")}},
        {QStringLiteral("\"Jörg, Ünger\" <j@example.org>"), QStringLiteral("j@example.org"), {QStringLiteral("j@example.org")}},
        {QStringLiteral("A <a@example.org>, b@example.org"), QStringLiteral("a@example.org"),
         {QStringLiteral("a@example.org"), QStringLiteral("b@example.org")}},
        {QStringLiteral("not an address"), QStringLiteral("not an address"), {QStringLiteral("not an address")}},
    };
    for (const Case &k : cases) {
        MimeMessage m;
        m.sender = k.text;
        m.recipient = k.text;
        EXPECT_EQ(m.envelopeSender(), k.sender) << k.text.toStdString();
        EXPECT_EQ(m.envelopeRecipients(), k.recipients) << k.text.toStdString();
    }
}

TEST(MimeMessage, AttachmentFormRaisesFileNotFoundForAMissingFile)
{
    try {
        MimeMessage::attachmentForm(QStringLiteral("a@example.org"), QStringLiteral("b@example.org"), QStringLiteral("s"),
                                    QStringLiteral("t"), QStringLiteral("/nonexistent/issue.pdf"));
        // Reached when nothing is raised. FAIL records the failure and returns from the test.
        FAIL() << "no error";
    } catch (const BvnError &e) {
        EXPECT_EQ(e.number(), BvnErr::FileNotFound);
    }
}

// A large attached file is encoded straight into the message: its part holds what GMime's
// encoder makes of the whole file at once, in CR LF lines, whatever its length, and the rest of
// the message is what GMime writes around it.
TEST(MimeMessage, ALargeAttachmentIsWrittenAsGMimeEncodesIt)
{
    // The lambda below calls GMime directly, before this test has made its first MimeMessage.
    GMimeInit::ensure();
    auto encodedWhole = [](const QByteArray &bytes) {
        GMimeEncoding encoder;
        g_mime_encoding_init_encode(&encoder, GMIME_CONTENT_ENCODING_BASE64);
        // outlen gives room for the longest possible result; flush returns the number of bytes
        // really written, and the truncation drops the uninitialized rest.
        QByteArray out(qsizetype(g_mime_encoding_outlen(&encoder, size_t(bytes.size()))), Qt::Uninitialized);
        out.truncate(qsizetype(g_mime_encoding_flush(&encoder, bytes.constData(), size_t(bytes.size()), out.data())));
        return out.replace("\n", "\r\n");
    };
    // A base64 line of 76 characters holds 57 bytes, so the sizes end in different last lines:
    // 65536 leaves 43 bytes over, 175105 leaves 1 and 1000000 leaves 49.
    for (const qsizetype size : {qsizetype(64 * 1024), qsizetype(57 * 1024 * 3 + 1), qsizetype(1000000)}) {
        SCOPED_TRACE(size);
        QByteArray bytes(size, Qt::Uninitialized);
        // fillRange counts 32-bit words and not bytes, hence size / 4.
        QRandomGenerator(quint32(size)).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
        MimeMessage::Attached file;
        file.fileName = QStringLiteral("programme.pdf");
        file.mimeType = QStringLiteral("application/pdf");
        file.bytes = bytes;
        MimeMessage m = MimeMessage::attachmentForm(QStringLiteral("news@example.org"), QStringLiteral("ann@example.org"),
                                                    QStringLiteral("s"), QStringLiteral("t"), file);
        // A known boundary lets the end of the message be compared literally.
        m.boundary = QStringLiteral("BOUNDARY");
        const QByteArray wire = m.toBytes();
        const QByteArray encoded = encodedWhole(bytes);
        // The size is worked out from the length alone and has to match the encoder's result to
        // the byte, line breaks included.
        EXPECT_EQ(MimeMessage::base64LinesSize(size), encoded.size());
        const qsizetype at = wire.indexOf("filename=programme.pdf\r\n\r\n");
        ASSERT_GT(at, 0) << wire.left(1000).toStdString();
        const qsizetype body = at + qsizetype(strlen("filename=programme.pdf\r\n\r\n"));
        // Compared with == inside EXPECT_TRUE, so a failure does not print up to a million bytes
        // and more.
        EXPECT_TRUE(wire.mid(body, encoded.size()) == encoded);
        // mid without a length runs to the end, so nothing but the closing boundary may follow the
        // encoded file.
        EXPECT_EQ(wire.mid(body + encoded.size()), QByteArray("\r\n--BOUNDARY--\r\n"));
    }
}

TEST(MimeMessage, ReadBackEachFormGivesItsContentTypeAndFields)
{
    // GMime files the Content- fields of a message under its body part: a reader that looked
    // only at the message's own fields found no content type in what the sender wrote.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("issue.pdf"));
    {
        // The file closes at the end of this block, so its bytes are written out before
        // attachmentForm reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 issue");
    }
    const QString from = QStringLiteral("\"Garden Club\" <news@example.org>");
    const QString to = QStringLiteral("m@example.org");
    // parts is the expected size of partTexts, which is 0 and not 1 for a message that is not
    // multipart.
    struct Case {
        const char *name;
        MimeMessage message;
        QString contentType;
        QString mainType;
        int parts;
    };
    const QList<Case> cases = {
        {"plain", MimeMessage::plainForm(from, to, QStringLiteral("s"), QStringLiteral("t")), "text/plain", "text", 0},
        {"attachment", MimeMessage::attachmentForm(from, to, QStringLiteral("s"), QStringLiteral("t"), file),
         "multipart/mixed", "multipart", 2},
        {"alternative", MimeMessage::alternativeForm(from, to, QStringLiteral("s"), QStringLiteral("t"), QStringLiteral("<p>h</p>")),
         "multipart/alternative", "multipart", 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const MailMessage read = MailMessage::parse(k.message.toBytes());
        EXPECT_EQ(read.contentType(), k.contentType);
        EXPECT_EQ(read.mainType(), k.mainType);
        EXPECT_EQ(read.partTexts().size(), k.parts);
        EXPECT_EQ(read.subject(), QStringLiteral("s"));
        EXPECT_EQ(read.fromAddress(), QStringLiteral("news@example.org"));
        EXPECT_EQ(read.header(QStringLiteral("MIME-Version")), QStringLiteral("1.0"));
        // Can fail just for the plain message; a multipart passes with or without the field.
        EXPECT_FALSE(read.header(QStringLiteral("Content-Transfer-Encoding")).isEmpty() && k.parts == 0);
    }
}
