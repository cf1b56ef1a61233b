/*
 * Checks how SmtpAddress::forServer() turns an address into the bytes for the envelope, or refuses
 * it with a reason. The table covers the length limits on both sides of the edge and the choice
 * between UTF-8 and the ASCII form of a domain. Each row gives the address and whether the server
 * offers SMTPUTF8, and a single loop compares all three fields of the result.
 */
#include "platform/net/SmtpAddress.h"

#include <QList>

#include <gtest/gtest.h>

// The envelope form of an address, for a server with and without SMTPUTF8.
TEST(SmtpAddress, EnvelopeFormForEachKindOfServer)
{
    // 248 + 4 = 252 octets. With "a@" the address has 254, or 256 inside its angle brackets, and
    // just fits; "ab@" makes 255 and is refused.
    const QString domain252 = QString(248, QLatin1Char('d')) + QStringLiteral(".org");
    struct Case {
        const char *why;
        QString address;
        bool utf8Offered;
        QByteArray sent;    // empty: refused
        // Whether the mail has to be sent with SMTPUTF8. It stays false for a plain ASCII address
        // even where the server offers it.
        bool smtpUtf8;
        const char *fault;  // part of the reason when refused
    };
    // U+00E4 takes two octets in UTF-8, so 33 of them count as 66 and pass the limit of 64. The
    // literal "\xc3\xbc" "cher" is split because the hex escape would otherwise take in the "c"
    // that follows.
    const QList<Case> cases = {
        {"plain ASCII goes as it is", "ann@example.org", false, "ann@example.org", false, ""},
        {"plain ASCII needs no SMTPUTF8 where it is offered", "ann@example.org", true, "ann@example.org", false, ""},
        {"a part before the @ of 64 octets is taken", QString(64, 'a') + "@example.org", false,
         QString(64, 'a').toLatin1() + "@example.org", false, ""},
        {"one of 65 is not", QString(65, 'a') + "@example.org", true, "", false, "has 65 octets, more than the 64"},
        {"octets are counted, not characters", QString(33, QChar(0xE4)) + "@example.org", true, "", false,
         "has 66 octets"},
        {"a path of 256 octets with its brackets is taken", "a@" + domain252, false, "a@" + domain252.toLatin1(), false,
         ""},
        {"one of 257 is not", "ab@" + domain252, false, "", false, "it has 255 octets, more than the 254"},
        {"a domain over 255 octets is not", "a@" + QString(252, 'd') + ".org", false, "", false,
         "its domain has 256 octets"},
        {"an address of megabytes is refused at once", QString(5 << 20, 'a') + "@example.org", true, "", false,
         "has 5242880 octets"},
        {"an international domain goes in ASCII form to a server without SMTPUTF8",
         QString::fromUtf8("ann@b\u00fccher.example"), false, "ann@xn--bcher-kva.example", false, ""},
        {"and as it is with SMTPUTF8 where offered", QString::fromUtf8("ann@b\u00fccher.example"), true,
         "ann@b\xc3\xbc" "cher.example", true, ""},
        {"a part before the @ outside ASCII goes with SMTPUTF8", QString::fromUtf8("zo\u00eb@example.org"), true,
         "zo\xc3\xab@example.org", true, ""},
        {"and cannot go without it", QString::fromUtf8("zo\u00eb@example.org"), false, "", false,
         "not plain ASCII, and the mail server does not take such addresses (it offers no SMTPUTF8)"},
        {"a domain that has no ASCII form", QString::fromUtf8("ann@b\u00fccher..example"), false, "", false,
         "no ASCII form"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const SmtpAddress::Envelope e = SmtpAddress::forServer(c.address, c.utf8Offered);
        EXPECT_EQ(e.address, c.sent);
        EXPECT_EQ(e.smtpUtf8, c.smtpUtf8);
        // A refusal must come with its reason, and an accepted address must leave the reason
        // empty.
        if (c.sent.isEmpty()) {
            EXPECT_TRUE(e.fault.contains(QLatin1String(c.fault))) << e.fault.toStdString();
        } else {
            EXPECT_TRUE(e.fault.isEmpty()) << e.fault.toStdString();
        }
    }
}
