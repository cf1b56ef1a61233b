/*
 * Runs the HTTP client against local servers and checks what its caller sees: the method, code and
 * text of the Done signal, the states, the progress, the body and the logged lines. A test builds
 * a Client, starts a request and takes the result with next(), which runs the event loop until the
 * request has ended. A request refused up front is checked through errorOf instead, with no wait
 * for a Done. The trusted authorities are a static setting of CurlSession, so the test that sets
 * them clears them at its end.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/CurlSession.h"

#include "support/Servers.h"
#include "NetTestSupport.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using NetTest::errorOf;

namespace {

struct Client {
    HttpClient http;
    QStringList lines;
    QList<int> states;
    // Attached before a request can start, so a Done that comes early is recorded as well.
    QSignalSpy done{&http, &HttpClient::done};

    explicit Client(const NetProxy &proxy = NetProxy()) : http(proxy)
    {
        QObject::connect(&http, &HttpClient::protocolLine, [this](const QString &l) { lines << l; });
        QObject::connect(&http, &HttpClient::stateChanged, [this](int s) { states << s; });
        http.setTimeout(10);
    }
    // {method, errorCode, errorText} of the next Done.
    QList<QVariant> next()
    {
        // The result of a wait in vain has three values like a real Done, so a test that prints
        // d.at(2) stays within the list.
        if (done.isEmpty() && !done.wait(15000))
            return {-1, -1, QString()};
        return done.takeFirst();
    }
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT_TRUE returns from the function it stands in, so that function must return void. The
    // calling test goes on after such a failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Byte i is i * 7 mod 256: 0, 7, 14 up to 252 at i = 36, then 3 at i = 37. As 7 and 256 share no
// factor, all 256 byte values occur, zero and the line ends among them, before the pattern
// repeats.
QByteArray sample(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char(i * 7 % 256));
    return bytes;
}

}

TEST(HttpClient, GetsIntoAFileWithProgressAndTheReceivingState)
{
    HttpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const QByteArray archive = sample(600000);
    // QFile makes no directories, so the folder has to be there before the archive is written into
    // it.
    QDir().mkpath(server.root() + QStringLiteral("abc-1"));
    writeFile(server.root() + QStringLiteral("abc-1/bv_update.zip"), archive);

    Client c;
    QSignalSpy progress(&c.http, &HttpClient::progress);
    const QString target = server.folder() + QStringLiteral("bv_update.zip");
    // The target has to be named before get(), which decides where the bytes of this answer go.
    c.http.setResponseFile(target);
    c.http.get(server.url(QStringLiteral("abc-1/bv_update.zip")));
    const QList<QVariant> d = c.next();
    EXPECT_EQ(d.at(0).toInt(), HttpClient::Get);
    EXPECT_EQ(d.at(1).toInt(), 0) << d.at(2).toString().toStdString();
    EXPECT_EQ(c.http.statusCode(), 200);
    EXPECT_EQ(TestEnvironment::readFile(target), archive);
    // The bytes went to the response file, so none of them are kept in memory.
    EXPECT_TRUE(c.http.body().isEmpty());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().at(0).toInt(), HttpClient::Get);
    // The last report has to be the full one: 600000 bytes done of 600000.
    EXPECT_EQ(progress.last().at(1).toLongLong(), archive.size());
    EXPECT_EQ(progress.last().at(2).toLongLong(), archive.size());
    // The whole list is compared, so a state reported twice, left out or out of its order fails
    // the test.
    EXPECT_EQ(c.states, (QList<int>{HttpClient::Connecting, HttpClient::Sending, HttpClient::Receiving, HttpClient::Idle}));
}

TEST(HttpClient, AnErrorStatusIsAnErrorAndItsBodyStaysInMemory)
{
    HttpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c;
    const QString target = server.folder() + QStringLiteral("bv_update.zip");
    c.http.setResponseFile(target);
    c.http.get(server.url(QStringLiteral("nothing/bv_update.zip")));
    const QList<QVariant> d = c.next();
    // The code is 21000 plus the HTTP status: 404 gives 21404, as the proxy's 407 gives 21407
    // further down.
    EXPECT_EQ(d.at(1).toInt(), 21404);
    EXPECT_EQ(d.at(2).toString(), QStringLiteral("404 Not Found"));
    EXPECT_EQ(c.http.statusCode(), 404);
    EXPECT_TRUE(c.http.bodyText().contains(QStringLiteral("Not Found")));
    // The error page must not end up where the caller expects an archive. QFileInfo gives size 0
    // for a file that does not exist too, so this holds whether or not the target was created.
    EXPECT_EQ(QFileInfo(target).size(), 0);
}

TEST(HttpClient, PostsAMultipartFormWithItsFieldsInOrder)
{
    HttpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    server.setReply("0system part#!SysDivider!#Mailing accepted#!Divider!#rest");
    const QString params = server.folder() + QStringLiteral("params.txt");
    const QString body = server.folder() + QStringLiteral("text body.txt");
    writeFile(params, "Subject=Issue 12\r\n");
    // In UTF-8 one line has 9 bytes, since the two letters outside ASCII take 2 each, which makes
    // 180000 bytes. That is large enough to be sent in several pieces.
    writeFile(body, QByteArray("Grüße\r\n").repeated(20000));

    Client c;
    QSignalSpy progress(&c.http, &HttpClient::progress);
    c.http.addFormField(QStringLiteral("name"), QStringLiteral("account"));
    c.http.addFormField(QStringLiteral("password"), QStringLiteral("pässword"));
    c.http.addFormField(QStringLiteral("key"), QStringLiteral("K-1"));
    c.http.addFormFile(QStringLiteral("file1"), params);
    c.http.addFormFile(QStringLiteral("file4"), body);
    c.http.post(server.url(QStringLiteral("bvo/deliver.php")));
    const QList<QVariant> d = c.next();
    EXPECT_EQ(d.at(0).toInt(), HttpClient::Post);
    EXPECT_EQ(d.at(1).toInt(), 0) << d.at(2).toString().toStdString();
    EXPECT_EQ(c.http.bodyText(), QStringLiteral("0system part#!SysDivider!#Mailing accepted#!Divider!#rest"));

    const QList<QJsonObject> posts = server.posts();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().value(QStringLiteral("path")).toString(), QStringLiteral("/bvo/deliver.php"));
    const QJsonArray fields = posts.first().value(QStringLiteral("fields")).toArray();
    ASSERT_EQ(fields.size(), 5);
    QStringList names;
    for (const QJsonValue &f : fields)
        names << f.toObject().value(QStringLiteral("name")).toString();
    // The list is compared in order, so fields and files have to arrive in the sequence in which
    // they were added.
    EXPECT_EQ(names, (QStringList{"name", "password", "key", "file1", "file4"}));
    EXPECT_EQ(fields[1].toObject().value(QStringLiteral("value")).toString(), QStringLiteral("pässword"));
    EXPECT_EQ(fields[3].toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("params.txt"));
    EXPECT_EQ(fields[3].toObject().value(QStringLiteral("content")).toString(), QStringLiteral("Subject=Issue 12\r\n"));
    EXPECT_EQ(fields[4].toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("text body.txt"));
    // Counted in characters, not bytes: the line is 7 characters long, so 140000 are expected from
    // the 180000 bytes of the file.
    EXPECT_EQ(fields[4].toObject().value(QStringLiteral("content")).toString().size(), QStringLiteral("Grüße\r\n").size() * 20000);

    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().at(0).toInt(), HttpClient::Post);
    // The total covers the whole multipart body, with the other fields, the part headers and the
    // boundaries, so it is more than the largest file alone.
    EXPECT_GT(progress.last().at(2).toLongLong(), QFileInfo(body).size());
    EXPECT_EQ(progress.last().at(1).toLongLong(), progress.last().at(2).toLongLong());

    // A file of the form that is not there fails the post at once; nothing is sent.
    c.http.clearForm();
    c.http.addFormFile(QStringLiteral("file"), server.folder() + QStringLiteral("missing.jpg"));
    // The failure comes out of post() itself, so there is no next() here.
    EXPECT_EQ(errorOf([&] { c.http.post(server.url(QStringLiteral("bvo/image.php"))); }), 53);
    // Still the one post from above: the server has seen nothing of the second.
    EXPECT_EQ(server.posts().size(), 1);
}

TEST(HttpClient, CancelEndsTheRequestWithoutAReply)
{
    ScriptedServer server;
    // The server takes the request and then keeps silent for 5 seconds, so the cancel after 200 ms
    // meets a request that is still open.
    ASSERT_TRUE(server.start({QStringLiteral("recvuntil "), QStringLiteral("sleep 5000")})) << server.errorString().toStdString();
    Client c;
    // Set before the request because the timer fires only once an event loop runs, as it does
    // while next() waits. The lambda holds c by reference, and c lives until the test ends.
    QTimer::singleShot(200, [&] { c.http.cancel(); });
    c.http.get(QStringLiteral("http://127.0.0.1:%1/slow").arg(server.port()));
    const QList<QVariant> d = c.next();
    EXPECT_EQ(d.at(0).toInt(), HttpClient::Get);
    EXPECT_EQ(d.at(1).toInt(), NetErr::HttpCancelled);
    EXPECT_EQ(c.http.state(), HttpClient::Idle);
}

TEST(HttpClient, FailuresCarryTheirNumbers)
{
    struct Case {
        const char *name;
        QStringList script; // empty: no server
        QString host;
        int expected;
    };
    // The last two rows differ in how far the answer came: one server closes without a byte, the
    // other promises 1000 bytes and closes after the 3 of "abc". Both have to count as a lost
    // connection, so a short body is not taken for a complete one.
    const QList<Case> cases = {
        {"unknown host", {}, NetTest::unknownHost(), NetErr::HostNotFound},
        {"refused", {}, QStringLiteral("127.0.0.1"), NetErr::ConnectionRefused},
        {"no answer", {QStringLiteral("recvuntil "), QStringLiteral("sleep 10000")}, QStringLiteral("127.0.0.1"), NetErr::TimedOut},
        {"closes without an answer", {QStringLiteral("recvuntil "), QStringLiteral("close")}, QStringLiteral("127.0.0.1"),
         NetErr::Disconnected},
        {"answer cut short", {QStringLiteral("recvuntil "), QStringLiteral("send HTTP/1.1 200 OK"),
                              QStringLiteral("send Content-Length: 1000"), QStringLiteral("send "), QStringLiteral("sendraw abc"),
                              QStringLiteral("close")},
         QStringLiteral("127.0.0.1"), NetErr::Disconnected},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedServer server;
        const ClosedPort closed;
        int port = closed.port();
        // Without a script the request goes to the closed port. For the unknown host the port
        // plays no part, since the name fails to resolve before a connection is tried.
        if (!k.script.isEmpty()) {
            ASSERT_TRUE(server.start(k.script)) << server.errorString().toStdString();
            port = server.port();
        }
        Client c;
        // Shortened from the 10 that Client sets, so that the silent server's 10000 ms of sleep
        // outlast it.
        c.http.setTimeout(1);
        c.http.get(QStringLiteral("http://%1:%2/x").arg(k.host).arg(port));
        const QList<QVariant> d = c.next();
        EXPECT_EQ(d.at(1).toInt(), k.expected) << d.at(2).toString().toStdString();
        // The number stays readable on the client after the signal has been taken.
        EXPECT_EQ(c.http.lastError(), k.expected);
    }

    // Only web addresses: a file or another scheme is refused before anything starts.
    HttpClient http;
    for (const char *url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "http://", "gopher://x/"})
        EXPECT_EQ(errorOf([&] { http.get(QString::fromLatin1(url)); }), NetErr::InvalidArgument) << url;
}

TEST(HttpClient, AnHttpsAddressIsFetchedOnlyFromAServerWhoseCertificateVerifies)
{
    // The address asks for TLS: unlike TLS a mail or FTP server merely offers, a certificate
    // that does not verify ends the request.
    HttpServer server;
    ASSERT_TRUE(server.startTls(NetTest::fixture(QStringLiteral("selfsigned.crt")), NetTest::fixture(QStringLiteral("selfsigned.key"))))
        << server.errorString().toStdString();
    writeFile(server.root() + QStringLiteral("page.htm"), "<p>hello</p>");
    for (const NetTest::OfferedTls &k : NetTest::offeredTlsCases()) {
        SCOPED_TRACE(k.name);
        // Set anew in each pass, since the value would otherwise carry over from the case before.
        // An empty string takes the test certificate out again.
        CurlSession::setTrustedAuthorities(k.trusted ? NetTest::fixture(QStringLiteral("selfsigned.crt")) : QString());
        Client c;
        c.http.get(QStringLiteral("https://%1:%2/page.htm").arg(k.host).arg(server.port()));
        const QList<QVariant> d = c.next();
        // An empty k.unverified marks the case in which the certificate verifies; only there may
        // the page arrive.
        if (k.unverified.isEmpty()) {
            EXPECT_EQ(d.at(1).toInt(), 0) << d.at(2).toString().toStdString();
            EXPECT_EQ(c.http.body(), QByteArray("<p>hello</p>"));
        } else {
            EXPECT_EQ(d.at(1).toInt(), NetErr::InternalError);
            EXPECT_TRUE(d.at(2).toString().contains(QStringLiteral("certificate"))) << d.at(2).toString().toStdString();
            // A refused certificate ends the request before the page is read, so nothing of it may
            // show up in the body.
            EXPECT_TRUE(c.http.body().isEmpty());
        }
        // Holds in both branches: the client either verifies the certificate or stops, so it never
        // has to log that it went on without verification.
        EXPECT_TRUE(NetTest::unverifiedTlsLines(c.lines).isEmpty()) << c.lines.join('\n').toStdString();
    }
    // The setting outlives this test's objects, and later tests in the same process would inherit
    // it.
    CurlSession::setTrustedAuthorities(QString());
}

TEST(HttpClient, RedirectsAreFollowedOnlyToWebAddresses)
{
    HttpServer target;
    ASSERT_TRUE(target.start()) << target.errorString().toStdString();
    writeFile(target.root() + QStringLiteral("page.htm"), "<p>moved here</p>");
    for (const QString &location : {target.url(QStringLiteral("page.htm")), QStringLiteral("file:///etc/hostname")}) {
        SCOPED_TRACE(location.toStdString());
        ScriptedServer redirect;
        // A complete answer without a body: the empty line ends the headers and Content-Length is
        // 0. The sleep keeps the server from closing the connection at once, so the client has to
        // act on the headers.
        ASSERT_TRUE(redirect.start({QStringLiteral("recvuntil "), QStringLiteral("send HTTP/1.1 302 Found"),
                                    QStringLiteral("send Location: ") + location, QStringLiteral("send Content-Length: 0"),
                                    QStringLiteral("send "), QStringLiteral("sleep 2000")}))
            << redirect.errorString().toStdString();
        Client c;
        c.http.get(QStringLiteral("http://127.0.0.1:%1/old").arg(redirect.port()));
        const QList<QVariant> d = c.next();
        // Only the first of the two locations begins with "http"; the file address goes to the
        // other branch.
        if (location.startsWith(QStringLiteral("http"))) {
            EXPECT_EQ(d.at(1).toInt(), 0);
            EXPECT_EQ(c.http.bodyText(), QStringLiteral("<p>moved here</p>"));
        } else {
            EXPECT_NE(d.at(1).toInt(), 0);
            // A host name file ordinarily ends in a line feed, so a line feed in the body would
            // show that the local file had been read.
            EXPECT_FALSE(c.http.bodyText().contains(QStringLiteral("\n")));
        }
    }
}

TEST(HttpClient, GoesThroughAWebProxyWithItsLoginMasked)
{
    HttpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    writeFile(server.root() + QStringLiteral("page.htm"), "<p>via proxy</p>");
    ProxyServer proxy;
    ASSERT_TRUE(proxy.start(QStringLiteral("puser"), QStringLiteral("ppass"))) << proxy.errorString().toStdString();
    Client c(NetProxy{NetProxy::Http, QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("puser"), QStringLiteral("ppass")});
    c.http.get(server.url(QStringLiteral("page.htm")));
    const QList<QVariant> d = c.next();
    EXPECT_EQ(d.at(1).toInt(), 0) << d.at(2).toString().toStdString();
    EXPECT_EQ(c.http.bodyText(), QStringLiteral("<p>via proxy</p>"));
    // A request through a proxy names the full address instead of the path alone. The proxy's own
    // record proves that the page did not come directly from the server.
    EXPECT_EQ(proxy.requests(), QStringList{QStringLiteral("GET ") + server.url(QStringLiteral("page.htm")) + QStringLiteral(" puser")});
    EXPECT_TRUE(c.lines.contains(QStringLiteral("Proxy-Authorization: ****"))) << c.lines.join('\n').toStdString();
    // Basic authentication sends "user:password" in Base64, which anyone can decode, so the
    // encoded form has to be kept out of the log too.
    EXPECT_TRUE(NetTest::noLineHolds(c.lines, QString::fromLatin1(QByteArray("puser:ppass").toBase64())));

    // A wrong proxy login: the proxy refuses with 407.
    Client wrong(NetProxy{NetProxy::Http, QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("puser"), QStringLiteral("no")});
    wrong.http.get(server.url(QStringLiteral("page.htm")));
    // 21000 plus 407: a refusal by the proxy is numbered like one by the server.
    EXPECT_EQ(wrong.next().at(1).toInt(), 21407);
}

TEST(HttpClient, ARedirectionCanBeTakenAsItCameAndABodyCutAtItsLimit)
{
    ScriptedServer redirect;
    ASSERT_TRUE(redirect.start({QStringLiteral("recvuntil "), QStringLiteral("send HTTP/1.1 301 Moved"),
                                QStringLiteral("send LOCATION: /new/place.htm"), QStringLiteral("send Content-Length: 5"),
                                QStringLiteral("send "), QStringLiteral("sendraw moved"), QStringLiteral("sleep 2000")}))
        << redirect.errorString().toStdString();
    Client c;
    // With redirects followed, the client would ask for /new/place.htm and the 301 would not be
    // the final answer.
    c.http.setFollowRedirects(false);
    c.http.get(QStringLiteral("http://127.0.0.1:%1/old").arg(redirect.port()));
    QList<QVariant> d = c.next();
    EXPECT_EQ(d.at(1).toInt(), 0);
    EXPECT_EQ(c.http.statusCode(), 301);
    // The header name is compared in capitals, as the server sent it: names are handed on without
    // a change of case.
    EXPECT_TRUE(c.http.responseHeaders().contains(qMakePair(QStringLiteral("LOCATION"), QStringLiteral("/new/place.htm"))));

    // A body past the limit ends the transfer with what came first, as an answer received.
    HttpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    writeFile(server.root() + QStringLiteral("big.htm"), QByteArray(300000, 'x'));
    // The same client is used again, so its limit applies from this request on.
    c.http.setMaxBodySize(1000);
    c.http.get(server.url(QStringLiteral("big.htm")));
    d = c.next();
    EXPECT_EQ(d.at(1).toInt(), 0) << d.at(2).toString().toStdString();
    // Exactly the limit, though the data may arrive in larger pieces: the piece that crosses 1000
    // is cut, not kept whole or dropped.
    EXPECT_EQ(c.http.body().size(), 1000);
    // As the code is 0 here, this flag is what tells a cut body from a complete one.
    EXPECT_TRUE(c.http.bodyTruncated());
    // The headers still give the full 300000, so a caller can learn how much there would have
    // been.
    EXPECT_TRUE(c.http.responseHeaders().contains(qMakePair(QStringLiteral("Content-Length"), QStringLiteral("300000"))));
}
