/*
 * Builds raw mails, parses them and compares the recipients' actions that DeliveryStatus finds
 * with those expected. Some mails are read from fixture files, and the others are put together by
 * notice() from a message type, the headers of its second part and a report. Each mail goes
 * through both MailMessage::parse and MailMessage::parseWhole, and the two must lead to the same
 * list.
 */
#include "platform/net/DeliveryStatus.h"
#include "platform/net/MailMessage.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray fixture(const char *name)
{
    // A file that cannot be opened gives empty bytes; the loop's check for an empty mail then
    // stops the test, so that it is not taken for a mail without actions.
    QFile f(QStringLiteral(BVN_TEST_FIXTURES_DIR "/replies/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A notice of that type whose second part (of that type, in that transfer encoding) is the report.
QByteArray notice(const QByteArray &type, const QByteArray &reportPart, const QByteArray &report)
{
    // The boundary is added after the type, which may therefore bring parameters of its own. The
    // blank line after reportPart ends that part's headers, so reportPart comes without a line end
    // and can hold several headers joined by CRLF, as the base64 case does.
    return "From: MAILER-DAEMON@mx.example.net\r\nSubject: notice\r\nMIME-Version: 1.0\r\nContent-Type: " + type
           + "; boundary=\"B\"\r\n\r\n--B\r\nContent-Type: text/plain\r\n\r\n<a@x.org>: about your mail\r\n\r\n--B\r\n"
           + reportPart + "\r\n\r\n" + report + "\r\n--B--\r\n";
}

const QByteArray kReport = "multipart/report; report-type=delivery-status";
const QByteArray kStatusPart = "Content-Type: message/delivery-status";
// Ends in a blank line, which closes the group about the message as a whole; what is appended
// starts the first recipient's group.
const QByteArray kMessageGroup = "Reporting-MTA: dns; mx.example.net\r\n\r\n";

}

// The action of each recipient of a delivery-status notice, whichever way its report is written,
// and none of a message that is no such notice.
TEST(DeliveryStatus, TheActionOfEachRecipientOfANotice)
{
    // Actions are expected in the order of the recipients, in small letters and without a comment,
    // so "Delivered (to mailbox)" becomes "delivered". Equal actions are not merged: two delayed
    // recipients give two entries. The last rows hold an Action line where it must not count,
    // because the report is of another type, the part is plain text or the mail has no parts, and
    // these expect an empty list.
    const struct {
        const char *why;
        QByteArray raw;
        QStringList actions;
    } cases[] = {
        {"Postfix's warning that the mail is delayed", fixture("postfix-delayed.eml"), {"delayed"}},
        {"Postfix's notice that the mail failed", fixture("postfix-failed.eml"), {"failed"}},
        {"two recipients, one failed and one delayed",
         notice(kReport, kStatusPart,
                kMessageGroup + "Final-Recipient: rfc822; a@x.org\r\nAction: failed\r\nStatus: 5.1.1\r\n\r\n"
                                "Final-Recipient: rfc822; b@x.org\r\nAction: delayed\r\nStatus: 4.4.1\r\n"),
         {"failed", "delayed"}},
        {"a notice of delivery, in capitals with a comment",
         notice(kReport, kStatusPart, kMessageGroup + "Final-Recipient: rfc822; a@x.org\r\nACTION: Delivered (to mailbox)\r\n"),
         {"delivered"}},
        {"an action folded onto its own line",
         notice(kReport, kStatusPart, kMessageGroup + "Final-Recipient: rfc822; a@x.org\r\nAction:\r\n   relayed\r\n"),
         {"relayed"}},
        {"line ends of LF alone, no group for the message",
         notice(kReport, kStatusPart, "Final-Recipient: rfc822; a@x.org\nAction: delayed\n\nFinal-Recipient: rfc822; b@x.org\nAction: delayed\n"),
         {"delayed", "delayed"}},
        {"groups parted by a line of blanks",
         notice(kReport, kStatusPart, "Reporting-MTA: dns; mx\r\n  \t\r\nFinal-Recipient: rfc822; a@x.org\r\nAction: delayed\r\n"),
         {"delayed"}},
        {"the report in base64",
         notice(kReport, kStatusPart + "\r\nContent-Transfer-Encoding: base64",
                (kMessageGroup + "Final-Recipient: rfc822; a@x.org\r\nAction: delayed\r\n").toBase64()),
         {"delayed"}},
        {"a report of mail in UTF-8",
         notice("multipart/report; report-type=global-delivery-status", "Content-Type: message/global-delivery-status",
                kMessageGroup + "Final-Recipient: utf-8; j\xc3\xb6rg@x.org\r\nAction: failed\r\n"),
         {"failed"}},
        {"a report that names no action",
         notice(kReport, kStatusPart, kMessageGroup + "Final-Recipient: rfc822; a@x.org\r\nStatus: 5.1.1\r\n"), {}},
        {"a report of another type",
         notice("multipart/report; report-type=disposition-notification", "Content-Type: message/disposition-notification",
                "Final-Recipient: rfc822; a@x.org\r\nAction: delayed\r\n"),
         {}},
        {"no report at all, though its second part reads like one",
         notice("multipart/mixed", "Content-Type: text/plain", "Final-Recipient: rfc822; a@x.org\r\nAction: delayed\r\n"), {}},
        {"a plain message", "From: ann@x.org\r\nSubject: Action: delayed\r\n\r\nAction: delayed\r\n", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_FALSE(c.raw.isEmpty());
        // The lists are compared whole, so an extra, missing or misplaced action fails the row.
        EXPECT_EQ(DeliveryStatus::Actions(MailMessage::parse(c.raw)), c.actions);
        // The same bytes through the second parser, so that neither way of reading a mail can
        // drift from the other in folding, line ends or transfer encoding.
        EXPECT_EQ(DeliveryStatus::Actions(MailMessage::parseWhole(c.raw)), c.actions) << "through GMime's parser";
    }
}
