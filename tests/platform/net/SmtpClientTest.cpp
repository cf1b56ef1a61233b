/*
 * Drives SmtpClient through whole conversations with servers on loopback and checks both ends:
 * what the server received, and the states, errors and protocol lines the client reports.
 * SmtpServer takes real mail, ScriptedServer plays fixed replies and delays, and ProxyServer
 * stands in between for the proxy test. Calls on the client block until their part of the
 * conversation is over, so results can be read on the next line. Failures are thrown and compared
 * by number: a refusal by the server is 20000 plus its reply code, so a 550 reads as 20550, while
 * connection failures have NetErr numbers.
 */
#include "platform/net/SmtpClient.h"

#include "platform/net/CurlSession.h"
#include "platform/net/MailMessage.h"
#include "support/Servers.h"
#include "NetTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gmime/gmime.h>
#include <gtest/gtest.h>

using NetTest::errorOf;

namespace {

// A client on the given port of loopback, with every line it reports kept.
struct Client {
    SmtpClient smtp;
    QStringList lines;

    // Sets up the server address but does not connect, so a test can still change the host, the
    // timeout or the login first.
    explicit Client(int port, const NetProxy &proxy = NetProxy()) : smtp(proxy)
    {
        // Connected before any call is made, so that the greeting and the login are among the kept
        // lines too.
        QObject::connect(&smtp, &SmtpClient::protocolLine, [this](const QString &l) { lines << l; });
        smtp.setServer(QStringLiteral("127.0.0.1"));
        smtp.setPort(port);
        smtp.setTimeout(10);
    }
    // Has to come before connectToServer(), because the login is part of the conversation that
    // call holds: a wrong password fails the connect, not the first mail.
    void login(const QString &user, const QString &password)
    {
        smtp.setAuthentication(1);
        smtp.setAuthenticationMode(1);
        smtp.setUserName(user);
        smtp.setPassword(password);
    }
};

// The decoded bytes of a part of a received message, and its file name, through GMime.
struct PartInfo {
    QString contentType;
    QString encoding;
    QString fileName;
    QByteArray content;
};

// Parses the raw message and describes the child at the given index, counted from 0, of its
// outermost multipart. If the message does not parse, its body is not a multipart or the index is
// too high, every field stays empty, and the comparisons in the tests then fail instead of
// crashing.
PartInfo partOf(const QByteArray &raw, int index)
{
    PartInfo info;
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    // The body, and below it the part and its content, are borrowed from the message and must not
    // be released here. Only the message, the parser and the two streams are owned by this
    // function.
    GMimeObject *body = message ? g_mime_message_get_mime_part(message) : nullptr;
    if (body && GMIME_IS_MULTIPART(body) && index < g_mime_multipart_get_count(GMIME_MULTIPART(body))) {
        GMimeObject *part = g_mime_multipart_get_part(GMIME_MULTIPART(body), index);
        // This string is a new allocation, unlike the file name further down, so it is freed once
        // copied.
        char *type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(part));
        info.contentType = QString::fromUtf8(type);
        g_free(type);
        // A nested multipart is no GMimePart and has no content of its own; for such a child only
        // the content type is filled in.
        if (GMIME_IS_PART(part)) {
            info.encoding = QString::fromUtf8(g_mime_content_encoding_to_string(g_mime_part_get_content_encoding(GMIME_PART(part))));
            const char *name = g_mime_part_get_filename(GMIME_PART(part));
            info.fileName = QString::fromUtf8(name ? name : "");
            GMimeStream *out = g_mime_stream_mem_new();
            // Writing the data wrapper out undoes the transfer encoding, so the result can be
            // compared with the bytes that were given to the client, not with their base64 or
            // quoted-printable text.
            g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(GMIME_PART(part)), out);
            GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
            // The byte array belongs to the memory stream, so its bytes are copied before the
            // stream is released.
            info.content = QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
            g_object_unref(out);
        }
    }
    // The parser can return null, which g_object_unref() does not accept.
    if (message)
        g_object_unref(message);
    g_object_unref(parser);
    g_object_unref(stream);
    return info;
}

// Every line of a message on the wire ends in CR LF and holds 7-bit text only.
void expectWireClean(const QByteArray &data)
{
    for (qsizetype i = 0; i < data.size(); ++i) {
        // Plain char may be signed; a byte such as 0xC3 would then be negative and slip through
        // the comparison with 0x80.
        const unsigned char c = static_cast<unsigned char>(data[i]);
        // A failed ASSERT returns from this helper only. The first bad byte is reported once, and
        // the calling test goes on.
        ASSERT_LT(c, 0x80) << "8-bit byte at " << i;
        if (c == '\n') {
            // The check of i comes first so that a message starting with LF does not read the byte
            // before the data.
            ASSERT_TRUE(i > 0 && data[i - 1] == '\r') << "bare LF at " << i;
        }
    }
}

// Cuts at the blank line but keeps the CR LF of the last header, so a test can search for a full
// "Name: value\r\n" wherever it stands. For "A: 1\r\n\r\nx" the blank line is found at 4 and the
// first 6 bytes are returned. Without a blank line, indexOf() gives -1 and a single byte is left,
// which makes the header checks fail.
QByteArray headerBlock(const QByteArray &data)
{
    return data.left(data.indexOf("\r\n\r\n") + 2);
}

// The display name is quoted and has letters outside ASCII, so it must be encoded in the header,
// while the envelope takes just the address in the angle brackets.
const QString From = QStringLiteral("\"Jörg Ünger\" <news@example.org>");

}

TEST(SmtpClient, ConnectsSendsManyMessagesOnOneConnectionAndSaysGoodbye)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server.port());
    // The spy has to exist before the connect, or the change to Connecting would be missed.
    QSignalSpy states(&c.smtp, &SmtpClient::stateChanged);
    c.smtp.connectToServer();
    EXPECT_EQ(c.smtp.state(), SmtpClient::Connected);
    for (int i = 0; i < 3; ++i)
        c.smtp.sendMail(QStringLiteral("\"News\" <news@example.org>"), QStringLiteral("member%1@example.org").arg(i),
                        QStringLiteral("Issue %1").arg(i), QStringLiteral("Hello %1").arg(i));
    EXPECT_EQ(c.smtp.state(), SmtpClient::Connected);
    c.smtp.disconnectFromServer();
    EXPECT_EQ(c.smtp.state(), SmtpClient::Disconnected);
    EXPECT_EQ(c.smtp.lastError(), 0);

    // Asserted, not just expected, because the loop below indexes three messages.
    ASSERT_TRUE(server.waitForMessages(3));
    const auto messages = server.messages();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(messages[i].mailFrom, QStringLiteral("news@example.org"));
        EXPECT_EQ(messages[i].recipients, QStringList{QStringLiteral("member%1@example.org").arg(i)});
        const MailMessage m = MailMessage::parse(messages[i].data);
        EXPECT_EQ(m.subject(), QStringLiteral("Issue %1").arg(i));
        // The text was given without a final line break and arrives with one.
        EXPECT_EQ(m.bodyText(), QStringLiteral("Hello %1\r\n").arg(i));
    }
    // One greeting: all three went over the connection that connect opened.
    EXPECT_EQ(c.lines.filter(QRegularExpression(QStringLiteral("^EHLO "))).size(), 1) << c.lines.join('\n').toStdString();
    // The goodbye is said once, by disconnectFromServer(), and not after each mail.
    EXPECT_EQ(c.lines.filter(QRegularExpression(QStringLiteral("^QUIT$"))).size(), 1);
    EXPECT_TRUE(c.lines.contains(QStringLiteral("RCPT TO:<member2@example.org>")));
    EXPECT_TRUE(c.lines.contains(QStringLiteral("221 Bye")));
    // The signal carries the new state as its first argument.
    QList<int> seen;
    for (const auto &s : states)
        seen << s.at(0).toInt();
    // The list is exact, so it also proves that none of the three sends changed the state.
    EXPECT_EQ(seen, (QList<int>{SmtpClient::Connecting, SmtpClient::Connected, SmtpClient::Disconnecting,
                                SmtpClient::Disconnected}));
}

TEST(SmtpClient, PlainFormArrivesWithItsHeadersAndUtf8TextIntact)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server.port());
    c.smtp.connectToServer();
    // The last line begins with a dot, which SMTP doubles on the way out and the receiver removes
    // again. Without that step the text would arrive altered.
    c.smtp.sendMail(From, QStringLiteral("member@example.org"), QStringLiteral("Grüße aus Köln"),
                    QStringLiteral("Line one\r\nLine two ÄÖÜ\r\n.starts with a dot\r\n"));
    ASSERT_TRUE(server.waitForMessages(1));
    const QByteArray data = server.messages().first().data;
    expectWireClean(data);
    const QByteArray head = headerBlock(data);
    for (const char *h : {"MIME-Version: 1.0\r\n", "X-Mailer: Brevant\r\n", "To: member@example.org\r\n",
                          "Content-Type: text/plain; charset=utf-8\r\n", "Content-Transfer-Encoding: quoted-printable\r\n"})
        EXPECT_TRUE(head.contains(h)) << h << "\n" << head.constData();
    // Date may be the very first header, where no CR LF stands before it, so both positions are
    // accepted. Looking for "Date: " alone would also match the end of a longer header name.
    EXPECT_TRUE(head.contains("\r\nDate: ") || head.startsWith("Date: "));
    EXPECT_TRUE(head.contains("Message-Id: <"));

    const MailMessage m = MailMessage::parse(data);
    EXPECT_EQ(m.subject(), QStringLiteral("Grüße aus Köln"));
    // The quotes around the name belong to the header syntax and are gone after parsing.
    EXPECT_EQ(m.from(), QStringLiteral("Jörg Ünger <news@example.org>"));
    EXPECT_EQ(m.fromAddress(), QStringLiteral("news@example.org"));
    // This text already ended in CR LF and comes back with just that one: a final line break is
    // added only where it is absent.
    EXPECT_EQ(m.bodyText(), QStringLiteral("Line one\r\nLine two ÄÖÜ\r\n.starts with a dot\r\n"));
}

TEST(SmtpClient, AttachmentFormCarriesTheFileByteForByte)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    QTemporaryDir dir;
    // The space and the umlaut make the name one that cannot stand bare in a header parameter, so
    // the test also covers how it is encoded.
    const QString path = dir.filePath(QStringLiteral("Zeitung März.pdf"));
    QByteArray bytes("%PDF-1.4\n");
    // 3000 bytes run through all 256 values eleven times and 184 bytes into a twelfth. That takes
    // in NUL, CR, LF and everything from 0x80 up, none of which would survive being treated as
    // text.
    for (int i = 0; i < 3000; ++i)
        bytes.append(char(i % 256));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the file, so that the client reads all of it from disk.
    file.close();

    Client c(server.port());
    c.smtp.connectToServer();
    c.smtp.sendMail(From, QStringLiteral("member@example.org"), QStringLiteral("With the issue"),
                    QStringLiteral("See the attached issue."), path);
    ASSERT_TRUE(server.waitForMessages(1));
    const QByteArray data = server.messages().first().data;
    expectWireClean(data);
    EXPECT_TRUE(headerBlock(data).contains("Content-Type: multipart/mixed;"));

    const PartInfo text = partOf(data, 0);
    EXPECT_EQ(text.contentType, QStringLiteral("text/plain"));
    // No line break at the end here, unlike in a plain mail: in a multipart, the CR LF before a
    // boundary belongs to the boundary.
    EXPECT_EQ(QString::fromUtf8(text.content), QStringLiteral("See the attached issue."));
    const PartInfo attached = partOf(data, 1);
    EXPECT_EQ(attached.contentType, QStringLiteral("application/pdf"));
    EXPECT_EQ(attached.encoding, QStringLiteral("base64"));
    EXPECT_EQ(attached.fileName, QStringLiteral("Zeitung März.pdf"));
    EXPECT_EQ(attached.content, bytes);

    // A file that is not there fails the one-call send before anything is sent.
    EXPECT_EQ(errorOf([&] {
                  c.smtp.sendMail(From, QStringLiteral("member@example.org"), QStringLiteral("x"), QStringLiteral("y"),
                                  dir.filePath(QStringLiteral("missing.pdf")));
              }),
              53);
    // The missing file costs this one mail; the connection stays open for the next.
    EXPECT_EQ(c.smtp.state(), SmtpClient::Connected);
}

TEST(SmtpClient, AlternativeFormHasTheFixedBoundaryAndQuotedPrintableParts)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server.port());
    c.smtp.connectToServer();
    // Two mails go out because the boundary is fixed: the second must carry the same one as the
    // first, with its own subject and texts.
    for (int i = 0; i < 2; ++i)
        c.smtp.sendMessage(MimeMessage::alternativeForm(From, QStringLiteral("member@example.org"),
                                                        QStringLiteral("Ausgabe %1 – Grüße").arg(i),
                                                        QStringLiteral("Text ä %1").arg(i),
                                                        QStringLiteral("<p>HTML ä %1</p>").arg(i)));
    ASSERT_TRUE(server.waitForMessages(2));
    for (int i = 0; i < 2; ++i) {
        const QByteArray data = server.messages().at(i).data;
        expectWireClean(data);
        const QByteArray head = headerBlock(data);
        EXPECT_TRUE(head.contains("X-Mailer: Brevant\r\n"));
        EXPECT_TRUE(head.contains("MIME-Version: 1.0\r\n"));
        EXPECT_TRUE(head.contains("Content-Type: multipart/alternative;"));
        EXPECT_TRUE(head.contains("boundary=\"----=_NextPart_000_0005_01C06B5E.74675200\""));
        // A delimiter line is the boundary with two more dashes in front, so four dashes in the
        // header become six here. There is one for each of the two parts. The closing delimiter is
        // not counted, since "--" and not CR LF follows it.
        EXPECT_EQ(data.count("\r\n------=_NextPart_000_0005_01C06B5E.74675200\r\n"), 2) << data.constData();
        EXPECT_TRUE(data.contains("\r\n------=_NextPart_000_0005_01C06B5E.74675200--"));

        const PartInfo plain = partOf(data, 0);
        const PartInfo html = partOf(data, 1);
        EXPECT_EQ(plain.contentType, QStringLiteral("text/plain"));
        EXPECT_EQ(plain.encoding, QStringLiteral("quoted-printable"));
        // Compared without a final line break, as the one before the next boundary is not part of
        // the text.
        EXPECT_EQ(QString::fromUtf8(plain.content), QStringLiteral("Text ä %1").arg(i));
        EXPECT_EQ(html.contentType, QStringLiteral("text/html"));
        EXPECT_EQ(html.encoding, QStringLiteral("quoted-printable"));
        EXPECT_EQ(QString::fromUtf8(html.content), QStringLiteral("<p>HTML ä %1</p>").arg(i));
        EXPECT_EQ(MailMessage::parse(data).subject(), QStringLiteral("Ausgabe %1 – Grüße").arg(i));
    }
}

TEST(SmtpClient, LineBreaksInValuesNeverMakeHeaderLines)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server.port());
    c.smtp.connectToServer();
    // Copied as it is, this subject would add a Bcc header, and its blank line would end the
    // headers early and turn the rest into the body.
    c.smtp.sendMail(QStringLiteral("news@example.org"), QStringLiteral("member@example.org"),
                    QStringLiteral("Hello\r\nBcc: victim@example.org\r\n\r\nInjected body"), QStringLiteral("Body"));
    ASSERT_TRUE(server.waitForMessages(1));
    const auto received = server.messages().first();
    EXPECT_EQ(received.recipients, QStringList{QStringLiteral("member@example.org")});
    const MailMessage m = MailMessage::parse(received.data);
    // Header names are case-insensitive, so the comparison is made in lower case.
    for (const auto &h : m.headers())
        EXPECT_NE(h.name.toLower(), QStringLiteral("bcc"));
    // Only the start is checked; how the client joins the rest of the text into one line is left
    // open.
    EXPECT_TRUE(m.subject().startsWith(QStringLiteral("Hello")));
    // The body is exactly the one given, so no text from the subject has moved into it.
    EXPECT_EQ(m.bodyText(), QStringLiteral("Body\r\n"));

    // The envelope takes no line break at all: such an address is refused, not sent.
    EXPECT_EQ(errorOf([&] {
                  // Here the line break sits in the recipient, where it would end the RCPT command
                  // and begin a second one.
                  c.smtp.sendMail(QStringLiteral("news@example.org"),
                                  QStringLiteral("member@example.org\r\nRCPT TO:<victim@example.org>"),
                                  QStringLiteral("s"), QStringLiteral("b"));
              }),
              NetErr::InvalidArgument);
    EXPECT_EQ(server.messages().size(), 1);
}

TEST(SmtpClient, LogsInWithoutShowingTheCredentials)
{
    SmtpServer server;
    // The first two options are the user name and password the server asks for.
    ASSERT_TRUE(server.start({QStringLiteral("sender"), QStringLiteral("s3cret-Pa55"), {}, {}, {}}))
        << server.errorString().toStdString();
    Client c(server.port());
    c.login(QStringLiteral("sender"), QStringLiteral("s3cret-Pa55"));
    c.smtp.connectToServer();
    c.smtp.sendMail(QStringLiteral("news@example.org"), QStringLiteral("member@example.org"), QStringLiteral("s"),
                    QStringLiteral("b"));
    ASSERT_TRUE(server.waitForMessages(1));
    EXPECT_EQ(server.messages().first().login, QStringLiteral("sender"));

    // Proves that the login was reported at all. Without this the checks below would also pass if
    // the client kept the whole exchange to itself.
    EXPECT_FALSE(c.lines.filter(QRegularExpression(QStringLiteral("^AUTH "))).isEmpty()) << c.lines.join('\n').toStdString();
    // The password is looked for in the three forms it could take: in the clear, in base64 as AUTH
    // LOGIN sends it, and inside the AUTH PLAIN answer. That answer holds NUL bytes, so its length
    // is given: 1 + 6 + 1 + 11 = 19. Without it the array would stop at the first NUL and be
    // empty.
    for (const QString &secret : {QStringLiteral("s3cret-Pa55"), QString::fromLatin1(QByteArray("s3cret-Pa55").toBase64()),
                                  QString::fromLatin1(QByteArray("\0sender\0s3cret-Pa55", 19).toBase64())})
        EXPECT_TRUE(NetTest::noLineHolds(c.lines, secret)) << c.lines.join('\n').toStdString();
}

TEST(SmtpClient, ServerRefusalsCarryTheReplyCode)
{
    SmtpServer server;
    ASSERT_TRUE(server.start({QStringLiteral("sender"), QStringLiteral("right"), {}, {}, {}}))
        << server.errorString().toStdString();

    // A wrong password: the connect fails with the server's 535.
    Client wrong(server.port());
    // Set before connecting, so the refusal comes out of connectToServer() itself.
    wrong.login(QStringLiteral("sender"), QStringLiteral("wrong"));
    EXPECT_EQ(errorOf([&] { wrong.smtp.connectToServer(); }), 20535);
    EXPECT_EQ(wrong.smtp.lastError(), 20535);
    EXPECT_TRUE(wrong.smtp.lastErrorText().startsWith(QStringLiteral("535"))) << wrong.smtp.lastErrorText().toStdString();
    // A failed login leaves no half-open connection behind that a mail could be tried on.
    EXPECT_EQ(wrong.smtp.state(), SmtpClient::Disconnected);

    // No login where the server wants one: the mail is refused with 530.
    Client none(server.port());
    // Connecting without a login succeeds even here; the server objects only once a mail is
    // started.
    none.smtp.connectToServer();
    EXPECT_EQ(errorOf([&] {
                  none.smtp.sendMail(QStringLiteral("news@example.org"), QStringLiteral("m@example.org"),
                                     QStringLiteral("s"), QStringLiteral("b"));
              }),
              20530);
    EXPECT_TRUE(none.smtp.lastErrorText().startsWith(QStringLiteral("530")));
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST(SmtpClient, RefusedRecipientFailsThatMessageOnlyAndTheNextConnectionWorks)
{
    SmtpServer server;
    // The third option lists the recipients the server refuses.
    ASSERT_TRUE(server.start({{}, {}, {QStringLiteral("gone@example.org")}, {}, {}})) << server.errorString().toStdString();
    Client c(server.port());
    c.smtp.connectToServer();
    EXPECT_EQ(errorOf([&] {
                  c.smtp.sendMail(QStringLiteral("news@example.org"), QStringLiteral("gone@example.org"),
                                  QStringLiteral("s"), QStringLiteral("b"));
              }),
              20550);
    // The number and text stay readable after the exception has been caught.
    EXPECT_EQ(c.smtp.lastError(), 20550);
    EXPECT_TRUE(c.smtp.lastErrorText().contains(QStringLiteral("Recipient address rejected")))
        << c.smtp.lastErrorText().toStdString();
    EXPECT_FALSE(c.lines.filter(QRegularExpression(QStringLiteral("^550 "))).isEmpty());

    // The test leaves open whether the connection outlives a refusal and connects again only if it
    // did not.
    if (c.smtp.state() != SmtpClient::Connected)
        c.smtp.connectToServer();
    c.smtp.sendMail(QStringLiteral("news@example.org"), QStringLiteral("here@example.org"), QStringLiteral("s"),
                    QStringLiteral("b"));
    // The successful send has cleared the 20550 of the one before.
    EXPECT_EQ(c.smtp.lastError(), 0);
    ASSERT_TRUE(server.waitForMessages(1));
    // The first stored message is the one to the second address, so the refused mail left nothing
    // on the server.
    EXPECT_EQ(server.messages().first().recipients, QStringList{QStringLiteral("here@example.org")});
}

TEST(SmtpClient, TheRefusalStaysTheErrorWhateverTheGoodbyeSays)
{
    // After a refusal curl says QUIT on its own; the server's "221 Bye" must not become
    // the error the sender writes into its error list.
    const QStringList greeting = {QStringLiteral("send 220 ready"), QStringLiteral("recv"), QStringLiteral("send 250 hello"),
                                  QStringLiteral("recv"), QStringLiteral("send 250 ok")};
    // Played after each refusal, so that the server does answer the QUIT with a reply that could
    // overwrite the error.
    const QStringList goodbye = {QStringLiteral("recv"), QStringLiteral("send 221 Bye")};
    struct Case {
        const char *name;
        QStringList exchange; // after the greeting, up to the refusal
        int expected;
        QString refusal;
    };
    // Each "recv" takes one command. For the refused recipient the first takes the sender and gets
    // 250, the second takes the recipient and gets 550. The 451 reply has two lines, "451-" and
    // "451 ", and its last line is the text expected. In the content case the script reads on to
    // the lone dot, so the refusal comes after the whole mail has been sent.
    const QList<Case> cases = {
        {"sender refused", {QStringLiteral("recv"), QStringLiteral("send 553 5.1.8 sender refused")}, 20553,
         QStringLiteral("553 5.1.8 sender refused")},
        {"recipient refused",
         {QStringLiteral("recv"), QStringLiteral("send 250 ok"), QStringLiteral("recv"),
          QStringLiteral("send 550 5.1.1 no such user here")},
         20550, QStringLiteral("550 5.1.1 no such user here")},
        {"recipient put off",
         {QStringLiteral("recv"), QStringLiteral("send 250 ok"), QStringLiteral("recv"),
          QStringLiteral("send 451-4.3.0 try again"), QStringLiteral("send 451 4.3.0 later")},
         20451, QStringLiteral("451 4.3.0 later")},
        {"content refused",
         {QStringLiteral("recv"), QStringLiteral("send 250 ok"), QStringLiteral("recv"), QStringLiteral("send 250 ok"),
          QStringLiteral("recv"), QStringLiteral("send 354 go on"), QStringLiteral("recvuntil ."),
          QStringLiteral("send 554 5.7.1 content refused")},
         20554, QStringLiteral("554 5.7.1 content refused")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The script runs from greeting to goodbye for one connection, so every case gets its own
        // server and client.
        ScriptedServer server;
        ASSERT_TRUE(server.start(greeting + k.exchange + goodbye)) << server.errorString().toStdString();
        Client c(server.port());
        c.smtp.connectToServer();
        EXPECT_EQ(errorOf([&] {
                      c.smtp.sendMail(QStringLiteral("news@example.org"), QStringLiteral("m@example.org"),
                                      QStringLiteral("s"), QStringLiteral("b"));
                  }),
                  k.expected);
        EXPECT_EQ(c.smtp.lastError(), k.expected);
        EXPECT_EQ(c.smtp.lastErrorText(), k.refusal) << c.lines.join('\n').toStdString();
        // Reading the state, as the sender does next, leaves the error alone.
        c.smtp.state();
        EXPECT_EQ(c.smtp.lastErrorText(), k.refusal);
    }
}

TEST(SmtpClient, SocketFailuresCarryTheirSocketNumbers)
{
    struct Case {
        const char *name;
        QStringList script; // empty: no server at all
        QString host;
        int expected;
    };
    // A 554 in place of the greeting counts as a reply like any other and gives 20554. The 999
    // does not become 20999: it is no valid SMTP code, and the failure is reported as an internal
    // error.
    const QList<Case> cases = {
        {"unknown host", {}, NetTest::unknownHost(), NetErr::HostNotFound},
        {"refused", {}, QStringLiteral("127.0.0.1"), NetErr::ConnectionRefused},
        {"no greeting", {QStringLiteral("sleep 10000")}, QStringLiteral("127.0.0.1"), NetErr::TimedOut},
        {"closes after EHLO", {QStringLiteral("send 220 ready"), QStringLiteral("recv"), QStringLiteral("close")},
         QStringLiteral("127.0.0.1"), NetErr::Disconnected},
        {"refuses service", {QStringLiteral("send 554 no service here")}, QStringLiteral("127.0.0.1"), 20554},
        {"malformed greeting", {QStringLiteral("send 999 what?")}, QStringLiteral("127.0.0.1"), NetErr::InternalError},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedServer server;
        const ClosedPort closed;
        // The closed port is the default, so the cases without a script find nobody listening. The
        // unknown host fails earlier, at the name lookup, whatever the port.
        int port = closed.port();
        if (!k.script.isEmpty()) {
            ASSERT_TRUE(server.start(k.script)) << server.errorString().toStdString();
            port = server.port();
        }
        Client c(port);
        // Replaces the loopback address the Client constructor has set.
        c.smtp.setServer(k.host);
        // A short timeout lets the case without a greeting end long before the script's sleep
        // does.
        c.smtp.setTimeout(1);
        EXPECT_EQ(errorOf([&] { c.smtp.connectToServer(); }), k.expected);
        EXPECT_EQ(c.smtp.lastError(), k.expected);
        // A text is required here as well, even where no server reply exists that could be quoted.
        EXPECT_FALSE(c.smtp.lastErrorText().isEmpty());
        EXPECT_EQ(c.smtp.state(), SmtpClient::Disconnected);
    }
}

TEST(SmtpClient, SendingWithoutAConnectionFails)
{
    // A client that was never set up: sending does not connect on its own but fails at once.
    SmtpClient smtp;
    EXPECT_EQ(errorOf([&] {
                  smtp.sendMail(QStringLiteral("a@example.org"), QStringLiteral("b@example.org"), QStringLiteral("s"),
                                QStringLiteral("b"));
              }),
              NetErr::NotConnected);
    // A name with spaces gives the same number as a host that cannot be found.
    smtp.setServer(QStringLiteral("bad host name"));
    EXPECT_EQ(errorOf([&] { smtp.connectToServer(); }), NetErr::HostNotFound);
}

// An address outside ASCII goes where the server offers SMTPUTF8; elsewhere its domain goes in
// ASCII form and a part before the @ outside ASCII is refused with the reason, as is an address
// longer than a server takes, before anything is sent.
TEST(SmtpClient, AddressesGoInTheFormTheServerTakes)
{
    const QString idn = QString::fromUtf8("ann@b\u00fccher.example");
    const QString accented = QString::fromUtf8("zo\u00eb@example.org");
    // 65 octets before the @, one more than the limit of 64, and therefore refused whether or not
    // SMTPUTF8 is offered.
    const QString tooLong = QString(65, QLatin1Char('a')) + QStringLiteral("@example.org");
    struct Case {
        bool smtpUtf8;
        QStringList received;     // the recipients the server took, in order
        QStringList refused;      // part of the reason, in order
    };
    // The international domain reaches the server in its ASCII form in both runs. What depends on
    // the offer is the accented part before the @: taken in the first run, refused in the second.
    const Case cases[] = {
        {true, {"ann@xn--bcher-kva.example", accented}, {"has 65 octets"}},
        {false, {"ann@xn--bcher-kva.example"}, {"it offers no SMTPUTF8", "has 65 octets"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.smtpUtf8 ? "SMTPUTF8 offered" : "no SMTPUTF8");
        SmtpServer server;
        SmtpServer::Options options;
        options.smtpUtf8 = k.smtpUtf8;
        ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
        Client c(server.port());
        c.smtp.connectToServer();
        // The client learns of the offer from the answer to EHLO, so this can be asked only after
        // connecting.
        EXPECT_EQ(c.smtp.offersSmtpUtf8(), k.smtpUtf8);
        QStringList refused;
        for (const QString &to : {idn, accented, tooLong}) {
            // Caught here and not through errorOf(), because the description is needed besides the
            // number.
            try {
                c.smtp.sendMail(QStringLiteral("news@example.org"), to, QStringLiteral("s"), QStringLiteral("b"));
            } catch (const BvnError &e) {
                EXPECT_EQ(e.number(), NetErr::InvalidArgument) << e.description().toStdString();
                EXPECT_EQ(c.smtp.lastErrorText(), e.description());
                refused << e.description();
            }
            // Holds after a refusal too, which is why the next address can go over the same
            // connection without a new connect.
            EXPECT_EQ(c.smtp.state(), SmtpClient::Connected);
        }
        c.smtp.disconnectFromServer();
        // Equal sizes keep both indexes in the loop below within range.
        ASSERT_EQ(refused.size(), k.refused.size()) << refused.join('\n').toStdString();
        for (int i = 0; i < refused.size(); ++i)
            EXPECT_TRUE(refused[i].contains(k.refused[i])) << refused[i].toStdString();
        EXPECT_FALSE(c.lines.join('\n').contains(tooLong)) << "nothing of it went out";
        ASSERT_TRUE(server.waitForMessages(int(k.received.size())));
        QStringList received;
        for (const SmtpServer::Message &m : server.messages())
            received << m.recipients;
        EXPECT_EQ(received, k.received);
    }
}

TEST(SmtpClient, OfferedStartTlsIsTakenWhateverTheCertificateRequiredTlsOnlyWithOneThatVerifies)
{
    SmtpServer server;
    SmtpServer::Options options;
    // With a certificate and key of its own the server can offer STARTTLS. The certificate is
    // self-signed, so it verifies only where it is itself set as a trusted authority.
    options.tlsCertificate = NetTest::fixture(QStringLiteral("selfsigned.crt"));
    options.tlsKey = NetTest::fixture(QStringLiteral("selfsigned.key"));
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    // One server serves all runs, so this counts the mails over all of them and waitForMessages()
    // is given the running total. Runs that end in a refused connection do not raise it.
    int sent = 0;
    for (const NetTest::OfferedTls &k : NetTest::offeredTlsCases()) {
        // The setting is static and not tied to one client, so each case sets it anew, an empty
        // path included.
        CurlSession::setTrustedAuthorities(k.trusted ? NetTest::fixture(QStringLiteral("selfsigned.crt")) : QString());
        for (const bool required : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (required ? ", required" : ", offered"));
            Client c(server.port());
            c.smtp.setServer(k.host);
            c.smtp.setRequireTls(required);
            // The case holds the reason the certificate does not verify; an empty one means that
            // it does.
            const bool verifies = k.unverified.isEmpty();
            if (required && !verifies) {
                // Never in the clear instead, nor over TLS whose certificate did not verify.
                EXPECT_EQ(errorOf([&] { c.smtp.connectToServer(); }), NetErr::InternalError) << c.smtp.lastErrorText().toStdString();
                EXPECT_TRUE(c.smtp.lastErrorText().contains(QStringLiteral("certificate"))) << c.smtp.lastErrorText().toStdString();
                // STARTTLS was said, so the failure comes from the certificate and not from a
                // server that offers no TLS.
                EXPECT_TRUE(c.lines.contains(QStringLiteral("STARTTLS"))) << c.lines.join('\n').toStdString();
                EXPECT_EQ(c.smtp.state(), SmtpClient::Disconnected);
                EXPECT_TRUE(NetTest::unverifiedTlsLines(c.lines).isEmpty());
                continue;
            }
            c.smtp.connectToServer();
            c.smtp.sendMail(QStringLiteral("news@example.org"), QStringLiteral("m@example.org"), QStringLiteral("s"),
                            QStringLiteral("b"));
            c.smtp.disconnectFromServer();
            ASSERT_TRUE(server.waitForMessages(++sent));
            const QString conversation = c.lines.join('\n');
            // Exactly one: a second try after a failed strict one would show up as another
            // STARTTLS.
            EXPECT_EQ(c.lines.count(QStringLiteral("STARTTLS")), 1) << conversation.toStdString();
            const QStringList unverified = NetTest::unverifiedTlsLines(c.lines);
            // A mail sent over a connection whose certificate did not verify must be marked by one
            // line, and a verified one by none.
            ASSERT_EQ(unverified.size(), verifies ? 0 : 1) << conversation.toStdString();
            if (!unverified.isEmpty()) {
                EXPECT_TRUE(unverified.first().contains(k.unverified)) << unverified.first().toStdString();
                // Right after the server's go-ahead for the handshake, before the greeting inside TLS.
                const qsizetype note = c.lines.indexOf(unverified.first());
                // Makes sure that the two lines before the note exist. They are STARTTLS at note -
                // 2 and the server's answer at note - 1; the EHLO inside TLS follows at note + 1.
                ASSERT_GT(note, 1);
                EXPECT_EQ(c.lines.at(note - 2), QStringLiteral("STARTTLS")) << conversation.toStdString();
                EXPECT_TRUE(c.lines.at(note + 1).startsWith(QLatin1String("EHLO "))) << conversation.toStdString();
            }
        }
    }
    // Put back, since the setting would otherwise stay in force for tests that run later in the
    // same process.
    CurlSession::setTrustedAuthorities(QString());
}

TEST(SmtpClient, GoesThroughTheProxyOfEachKind)
{
    struct Case {
        const char *name;
        int kind;
        const char *logged; // the start of the proxy's log line
    };
    for (const Case &k : {Case{"web proxy", NetProxy::Http, "CONNECT 127.0.0.1:"}, Case{"pipe", NetProxy::Tunnel, "CONNECT 127.0.0.1:"},
                          Case{"socks 5", NetProxy::Socks5, "SOCKS5 127.0.0.1:"}}) {
        SCOPED_TRACE(k.name);
        SmtpServer server;
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        ProxyServer proxy;
        // The proxy is started with a login of its own, so a client that did not pass its
        // credentials on could not get through.
        ASSERT_TRUE(proxy.start(QStringLiteral("puser"), QStringLiteral("ppass"))) << proxy.errorString().toStdString();
        Client c(server.port(), NetProxy{k.kind, QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("puser"),
                                         QStringLiteral("ppass")});
        c.smtp.connectToServer();
        c.smtp.sendMail(QStringLiteral("news@example.org"), QStringLiteral("m@example.org"), QStringLiteral("s"),
                        QStringLiteral("b"));
        c.smtp.disconnectFromServer();
        ASSERT_TRUE(server.waitForMessages(1));
        const QStringList requests = proxy.requests();
        // One request for connecting, sending and saying goodbye: everything ran over a single
        // proxied connection.
        ASSERT_EQ(requests.size(), 1) << requests.join('\n').toStdString();
        EXPECT_EQ(requests.first(), QLatin1String(k.logged) + QString::number(server.port()) + QStringLiteral(" puser"));
        // The form in which a web proxy gets the login, base64 of "user:password"; the password in
        // the clear is looked for after it.
        EXPECT_TRUE(NetTest::noLineHolds(c.lines, QString::fromLatin1(QByteArray("puser:ppass").toBase64())));
        EXPECT_TRUE(NetTest::noLineHolds(c.lines, QStringLiteral("ppass")));
    }
}

TEST(SmtpClient, ConversationLetsEventsRunAndACallMeanwhileIsBusy)
{
    ScriptedServer server;
    // The first sleep keeps connectToServer() waiting for its greeting, which is the window for
    // the timer. The last one holds the connection open, so that the state still reads Connected
    // at the end.
    ASSERT_TRUE(server.start({QStringLiteral("sleep 400"), QStringLiteral("send 220 ready"), QStringLiteral("recv"),
                              QStringLiteral("send 250 ok"), QStringLiteral("recv"), QStringLiteral("send 250 ok"),
                              QStringLiteral("sleep 5000")}))
        << server.errorString().toStdString();
    Client c(server.port());
    bool timerRan = false;
    int busyError = 0;
    // The timer runs on this same thread, so it can fire during the call only if connectToServer()
    // lets events run while it waits. At 50 ms it falls well inside the 400 ms before the
    // greeting.
    QTimer::singleShot(50, [&] {
        timerRan = true;
        busyError = errorOf([&] { c.smtp.connectToServer(); });
    });
    QElapsedTimer clock;
    clock.start();
    c.smtp.connectToServer();
    // Shows that the call really waited for the greeting. The bound is a little under 400 ms to
    // leave room for timer inaccuracy.
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(busyError, NetErr::Busy);
    // The call turned away as busy did not disturb the one under way.
    EXPECT_EQ(c.smtp.state(), SmtpClient::Connected);
}

TEST(SmtpClient, DeletedWhileWaitingTheCallReturnsWithAnInterruption)
{
    ScriptedServer server;
    ASSERT_TRUE(server.start({QStringLiteral("sleep 3000"), QStringLiteral("send 220 late")})) << server.errorString().toStdString();
    // On the heap because the object is deleted in the middle of its own call.
    auto *smtp = new SmtpClient;
    smtp->setServer(QStringLiteral("127.0.0.1"));
    smtp->setPort(server.port());
    // Runs from the events that connectToServer() lets through, while the server is still in its
    // sleep of 3000 ms.
    QTimer::singleShot(100, [smtp] { delete smtp; });
    QElapsedTimer clock;
    clock.start();
    // The pointer dangles once this returns, so the thrown number is all that can be checked:
    // asking for lastError() or the state would touch a deleted object.
    EXPECT_EQ(errorOf([smtp] { smtp->connectToServer(); }), NetErr::Interrupted);
    // Well below the 3000 ms at which the server speaks, so it was the deletion that ended the
    // call and not the greeting.
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(SmtpClient, AHandlerOfTheLastReplyCannotStartAnotherCallBeforeTheFirstEnds)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server.port());
    c.smtp.connectToServer();
    // -1 stands for "not tried yet". It limits the handler to one attempt and makes the check
    // below fail if the awaited line never came.
    int nested = -1;
    QObject::connect(&c.smtp, &SmtpClient::protocolLine, [&](const QString &line) {
        // The server's reply to the finished mail. At this point the mail is accepted but
        // sendMail() has not returned, so the client must still count as busy.
        if (line.startsWith(QStringLiteral("250 2.0.0")) && nested < 0)
            nested = errorOf([&] {
                c.smtp.sendMail(QStringLiteral("a@example.org"), QStringLiteral("b@example.org"), QStringLiteral("s"),
                                QStringLiteral("b"));
            });
    });
    c.smtp.sendMail(QStringLiteral("a@example.org"), QStringLiteral("first@example.org"), QStringLiteral("s"),
                    QStringLiteral("b"));
    EXPECT_EQ(nested, NetErr::Busy);
    // The nested failure must not leak into the result of the outer call, which succeeded.
    EXPECT_EQ(c.smtp.lastError(), 0);
    ASSERT_TRUE(server.waitForMessages(1));
    // Only the outer mail arrived; the nested one was turned away and not queued for later.
    EXPECT_EQ(server.messages().size(), 1);
}

TEST(SmtpClient, AConnectionTheServerClosedReadsAsClosed)
{
    ScriptedServer server;
    // After the two replies that complete the connect, the server waits 200 ms, says 421 unasked
    // and closes, with no call from the client under way.
    ASSERT_TRUE(server.start({QStringLiteral("send 220 ready"), QStringLiteral("recv"), QStringLiteral("send 250 ok"),
                              QStringLiteral("recv"), QStringLiteral("send 250 ok"), QStringLiteral("sleep 200"),
                              QStringLiteral("send 421 idle too long"), QStringLiteral("close")}))
        << server.errorString().toStdString();
    Client c(server.port());
    c.smtp.connectToServer();
    EXPECT_EQ(c.smtp.state(), SmtpClient::Connected);
    // Created after the connect, so it records only the change caused by the closing.
    QSignalSpy states(&c.smtp, &SmtpClient::stateChanged);
    // msleep() blocks the thread and runs no events, so it is the call to state() that has to
    // notice the closed connection. The loop gives up after 500 rounds of 20 ms, ten seconds in
    // all.
    for (int i = 0; i < 500 && c.smtp.state() == SmtpClient::Connected; ++i)
        QThread::msleep(20);
    EXPECT_EQ(c.smtp.state(), SmtpClient::Disconnected);
    // The change is announced once, however often the state is read.
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states.first().at(0).toInt(), SmtpClient::Disconnected);
    // The client does not quietly connect again; the caller has to do so itself.
    EXPECT_EQ(errorOf([&] {
                  c.smtp.sendMail(QStringLiteral("a@example.org"), QStringLiteral("b@example.org"), QStringLiteral("s"),
                                  QStringLiteral("b"));
              }),
              NetErr::NotConnected);
}
