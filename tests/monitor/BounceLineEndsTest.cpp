#include "ResponseMonitorFixture.h"

#include <QSqlRecord>

namespace {

using M = clsResponseMonitor;

// A delivery report whose first part is the text given, in the transfer encoding given.
QByteArray bounceWith(const QByteArray &encoding, const QByteArray &encodedText)
{
    return "From: MAILER-DAEMON@mx.example.net (Mail Delivery System)\r\nTo: news@news.example\r\n"
           "Subject: Undelivered Mail Returned to Sender\r\nDate: Tue, 14 Dec 2004 10:11:12 -0500\r\n"
           "Message-ID: <bounce@mx.example.net>\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/report; report-type=delivery-status; boundary=\"XX\"\r\n\r\n"
           "--XX\r\nContent-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: "
           + encoding + "\r\n\r\n" + encodedText
           + "\r\n--XX\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx.example.net\r\n"
             "--XX--\r\n";
}

// Quoted-printable of the text with each line end written as its codes (=0D, =0A), in lines of
// 76 characters at most joined by soft line breaks.
QByteArray quotedPrintable(const QByteArray &text)
{
    QByteArray encoded;
    for (const char c : text)
        encoded += c == '\r' ? QByteArray("=0D") : c == '\n' ? QByteArray("=0A") : c == '=' ? QByteArray("=3D") : QByteArray(1, c);
    QByteArray out;
    while (encoded.size() > 75) {
        qsizetype cut = 75;
        // A code is not cut in two.
        if (encoded.at(cut - 1) == '=')
            cut -= 1;
        else if (encoded.at(cut - 2) == '=')
            cut -= 2;
        out += encoded.left(cut) + "=\r\n";
        encoded.remove(0, cut);
    }
    return out + encoded;
}

}

// A bounce whose text part was written with CR LF, LF or CR line ends, and sent in base64 or in
// quoted-printable with its line ends as codes, counts against the member it names, fetched over
// IMAP or POP3 and processed: the part keeps the line ends its sender wrote, each of which ends a
// line where the addresses are gathered. (Once an address at the end of an LF or CR line was
// glued to the next line's first word and never found.)
TEST_F(ResponseMonitor, ABounceOfEveryLineEndCountsAgainstTheMemberItNames)
{
    const qint64 gone = main.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), 1},
                                                            {QStringLiteral("Email"), QStringLiteral("gone@x.org")},
                                                            {QStringLiteral("_Status"), 0}});
    addPhrase(4, QStringLiteral("mailer-daemon"), true, false, false, false);
    // The address ends its line, and the next line starts with a word.
    const QByteArray lines[] = {"This is the mail system at host mx.example.net.", "",
                                "Your message could not be delivered to:", "gone@x.org",
                                "Reason: the mailbox does not exist."};
    const struct {
        const char *name;
        QByteArray lineEnd;
    } lineEnds[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    const struct {
        const char *name;
        QByteArray (*encode)(const QByteArray &);
    } encodings[] = {
        {"base64", [](const QByteArray &text) { return text.toBase64(); }},
        {"quoted-printable", quotedPrintable},
    };
    for (const auto &end : lineEnds) {
        QByteArray text;
        for (const QByteArray &line : lines)
            text += line + end.lineEnd;
        for (const auto &encoding : encodings) {
            const QByteArray bounce = bounceWith(encoding.name, encoding.encode(text));
            for (const bool imap : {true, false}) { // IMAP first: it leaves the bounce for POP3
                SCOPED_TRACE(std::string(end.name) + " in " + encoding.name + (imap ? ", IMAP" : ", POP3"));
                errors.clear();
                reply.exec(QStringLiteral("DELETE FROM [Activity]"));
                // The same bounce fetched again over the other route is another run's reply here.
                main.exec(QStringLiteral("DELETE FROM [ProcessedReply]"));
                main.exec(QStringLiteral("UPDATE [Member] SET [_Status] = 0"));
                if (imap)
                    dovecot.addMessage(bounce);
                saveListOn(dovecot, imap, true);
                ASSERT_NO_FATAL_FAILURE(fetchList());
                const QList<QSqlRecord> rows = replies();
                ASSERT_EQ(rows.size(), 1);
                EXPECT_EQ(rows[0].value("Body").toString(), QString::fromLatin1(text)) << "the sender's line ends kept";
                EXPECT_EQ(rows[0].value("EmailTypeID").toInt(), 4);
                EXPECT_EQ(rows[0].value("RecognizedEmail").toString(), "gone@x.org");

                M monitor(reporter());
                ASSERT_TRUE(monitor.Form_Load());
                monitor.SubClass1_WndMessage(M::MailCheckMessage, 1, 1);
                ASSERT_NO_FATAL_FAILURE(runToEnd(monitor));
                EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
                EXPECT_EQ(main.scalar(QStringLiteral("SELECT [_Status] FROM [Member] WHERE [MemberID] = ?"), {gone}).toInt(), 1)
                    << "one bounce counted";
            }
        }
    }
    EXPECT_TRUE(dovecot.messageFiles().isEmpty()) << "fetched over POP3, then cleaned off the server";
}
