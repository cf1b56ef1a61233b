#include "platform/net/MailMessage.h"

#include <gtest/gtest.h>

TEST(MailMessage, ReadsHeadersInOrderUnfoldedAndDecoded)
{
    const MailMessage m = MailMessage::parse("A: 1\r\n"
                                             "Subject: =?iso-8859-1?q?Gr=FC=DFe?= and\r\n"
                                             " more\r\n"
                                             "B: 2\r\n"
                                             "A: 3\r\n"
                                             "\r\n"
                                             "body\r\n");
    QStringList names, values;
    for (const auto &h : m.headers()) {
        names << h.name;
        values << h.value;
    }
    EXPECT_EQ(names, (QStringList{"A", "Subject", "B", "A"}));
    EXPECT_EQ(values, (QStringList{"1", QStringLiteral("Grüße and more"), "2", "3"}));
    EXPECT_EQ(m.header(QStringLiteral("a")), QStringLiteral("3")); // the last of that name
    EXPECT_EQ(m.headerText(), QStringLiteral("A: 1\r\nSubject: =?iso-8859-1?q?Gr=FC=DFe?= and\r\n more\r\nB: 2\r\nA: 3"));
    EXPECT_EQ(m.bodyText(), QStringLiteral("body\r\n"));
}

TEST(MailMessage, MissingPartsReadAsEmpty)
{
    struct Case {
        const char *name;
        QByteArray raw;
        QString mainType;
        QString contentType;
        int parts;
        QString body;
    };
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
        EXPECT_TRUE(m.subject().isEmpty() || m.subject() == QStringLiteral("x"));
        EXPECT_FALSE(m.date().isValid());
    }
    // A part that holds parts gives the text of its first one; its parts have numbers of their own.
    const MailMessage nested = MailMessage::parse(cases[3].raw);
    EXPECT_EQ(nested.partText(QStringLiteral("1")), QStringLiteral("inner text"));
    EXPECT_EQ(nested.partText(QStringLiteral("1.1")), QStringLiteral("inner text"));
    EXPECT_TRUE(nested.partText(QStringLiteral("2")).isEmpty());
}

TEST(MailMessage, DateThatIsNoDateReadsAsInvalid)
{
    EXPECT_FALSE(MailMessage::parse("Date: sometime soon\r\n\r\nb").date().isValid());
    const MailMessage m = MailMessage::parse("Date: 14 Dec 2004 10:11:12 +0100\r\n\r\nb");
    EXPECT_EQ(m.date(), QDateTime(QDate(2004, 12, 14), QTime(10, 11, 12), Qt::OffsetFromUTC, 3600));
    EXPECT_EQ(m.dateText(), QStringLiteral("14 Dec 2004 10:11:12 +0100"));
}
