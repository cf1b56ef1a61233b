/*
 * Drives the local messaging layer from both ends: endpoints listen under a caption, and senders
 * look that caption up to get a handle and then post numbers or texts to it. Endpoint and sender
 * mostly share one process, so a posted message is seen only after a wait that lets the endpoint
 * read it. Some tests go beneath the interface with a raw socket or a socket file bound by hand,
 * taking paths from the shared socket folder. They expect to find just their own files there, so
 * endpoints must not outlive their test. The last pair starts this same program again as a child
 * and passes it captions and home through environment variables.
 */
#include "platform/Ipc.h"

#include "platform/Folders.h"
#include "shared/util/modExtLib_Window.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include "support/TryCheck.h"

namespace {

using Received = std::tuple<qint32, qint32, qint32>;

// Turns the spy's rows into tuples that can be compared in one go. It reads three arguments from
// each row, so it suits a spy on messageReceived and not one on a signal with fewer.
QList<Received> received(const QSignalSpy &spy)
{
    QList<Received> out;
    for (const QList<QVariant> &args : spy)
        out.append({args[0].toInt(), args[1].toInt(), args[2].toInt()});
    return out;
}

QStringList captions()
{
    QStringList out;
    for (const Ipc::WindowInfo &w : Ipc::listWindows())
        out << w.caption;
    return out;
}

// What a program killed while listening leaves behind: a socket file nobody listens on
// and the caption beside it.
QString leaveStaleEndpoint(const QString &caption)
{
    // A real endpoint listens for a moment, just to learn which file name belongs to this caption.
    // It is closed again before the same name is bound by hand below.
    Ipc::Endpoint probe;
    EXPECT_TRUE(probe.listen(caption));
    // The socket's path is its caption file's path without the 8 characters of ".caption". Taking
    // the first match presumes that no other endpoint is listening at this moment.
    const QString path = QFileInfo(Ipc::socketFolder() + QDir(Ipc::socketFolder())
                                                            .entryList({"*.caption"}, QDir::Files)
                                                            .first())
                             .filePath()
                             .chopped(8);
    probe.close();

    // bind() creates the socket file, and closing the descriptor does not remove it. As listen()
    // is not called in between, the file stays with nobody behind it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // The extra byte copies the terminating null. The path has to fit into sun_path, which is
    // short, so a deep home folder would not do.
    memcpy(addr.sun_path, encoded.constData(), size_t(encoded.size()) + 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    ::close(fd);
    QFile sidecar(path + ".caption");
    EXPECT_TRUE(sidecar.open(QIODevice::WriteOnly));
    // The text reaches the disk when the QFile goes out of scope at the return, so callers find
    // the caption complete.
    sidecar.write(caption.toUtf8());
    return path;
}

}

TEST(Ipc, EndpointsAreFoundByAnyPartOfTheirCaption)
{
    Ipc::Endpoint monitor;
    Ipc::Endpoint main;
    ASSERT_TRUE(monitor.listen("BVN Response Monitor")) << monitor.errorString().toStdString();
    ASSERT_TRUE(main.listen("Brevant 2.0")) << main.errorString().toStdString();
    EXPECT_NE(monitor.handle(), main.handle());
    EXPECT_EQ(captions().size(), 2);
    EXPECT_TRUE(captions().contains("BVN Response Monitor"));

    // The second column is a handle the search must pass over, with 0 where none is meant. The
    // fourth row excludes the one window that matches, so the answer is -1 as if it were absent.
    const struct {
        const char *text;
        qint32 exclude;
        qint32 expected;
    } cases[] = {
        {"MONITOR", 0, monitor.handle()},
        {"bvn response monitor", 0, monitor.handle()},
        {"Brevant 2.0", 0, main.handle()},
        {"Brevant 2.0", main.handle(), -1},
        {"colour picker", 0, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Ipc::findWindow(c.text, c.exclude), c.expected) << c.text;

    // No event loop runs between closing and searching: the caption must be gone as soon as
    // close() returns.
    monitor.close();
    EXPECT_EQ(Ipc::findWindow("monitor"), -1);
    EXPECT_EQ(captions(), QStringList{"Brevant 2.0"});
}

TEST(Ipc, MessagesArriveInOrderWithTheirParameters)
{
    Ipc::Endpoint monitor;
    ASSERT_TRUE(monitor.listen("BVN Response Monitor"));
    QSignalSpy spy(&monitor, &Ipc::Endpoint::messageReceived);
    // Any part of the caption will do, in any letter case: this one skips the first word.
    const qint32 handle = Ipc::findWindow("response monitor");
    ASSERT_NE(handle, -1);
    // The three go out before the wait below. The negative value shows that the sign survives the
    // journey, and the comparison of the whole list shows the order.
    EXPECT_TRUE(Ipc::postMessage(handle, 0x8100, 0, 42));
    EXPECT_TRUE(Ipc::postMessage(handle, 0x8100, 1, -7));
    EXPECT_TRUE(Ipc::postMessage(handle, 0x8300, 12, 4));
    TRY_ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(received(spy), (QList<Received>{{0x8100, 0, 42}, {0x8100, 1, -7}, {0x8300, 12, 4}}));

    monitor.close();
    // A handle kept from before the close must be refused, just like one that no endpoint here was
    // given.
    EXPECT_FALSE(Ipc::postMessage(handle, 0x8100, 0, 1));
    EXPECT_FALSE(Ipc::postMessage(999999, 0x8100, 0, 1));
}

// A text travels whole, in its place among the plain messages: one that comes in pieces is
// waited for, one beyond the limit is cut at a character's start, and a frame that claims
// more than the limit is not ours.
TEST(Ipc, TextsArriveWholeInTheirPlace)
{
    Ipc::Endpoint main;
    ASSERT_TRUE(main.listen("Brevant 2.0"));
    // Both signals write into one list. Two separate spies would show what arrived but not whether
    // a text kept its place between two messages.
    QStringList got;
    QObject::connect(&main, &Ipc::Endpoint::messageReceived,
                     [&](qint32 id, qint32 w, qint32 l) { got << QStringLiteral("%1 %2 %3").arg(id).arg(w).arg(l); });
    QObject::connect(&main, &Ipc::Endpoint::textReceived,
                     [&](qint32 id, qint32 w, const QString &text) { got << QStringLiteral("%1 %2 [%3]").arg(id).arg(w).arg(text); });
    // Letters of one, two and three bytes in UTF-8 and a line break, so a length counted in
    // characters instead of bytes would cut the text short.
    const QString accented = QString::fromUtf8("Grüße, Ω ł 中\nsecond line");
    EXPECT_TRUE(Ipc::postMessage(main.handle(), 1, 2, 3));
    EXPECT_TRUE(Ipc::postText(main.handle(), 4, 5, accented));
    // A null string is still delivered, as an empty text. It must not be dropped or hold up the
    // message behind it.
    EXPECT_TRUE(Ipc::postText(main.handle(), 6, 0, QString()));
    EXPECT_TRUE(Ipc::postMessage(main.handle(), 7, 8, 9));
    TRY_ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got, (QStringList{"1 2 3", "4 5 [" + accented + "]", "6 0 []", "7 8 9"}));

    // 30,000 characters of three bytes each: cut to the last whole one within 64 KiB.
    got.clear();
    // 30,000 times three is 90,000 bytes, over the limit of 65,536. 65536 / 3 gives 21,845 whole
    // characters, or 65,535 bytes; the one byte left over cannot hold another.
    EXPECT_TRUE(Ipc::postText(main.handle(), 1, 0, QString(30000, QChar(0x4E2D))));
    TRY_ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], "1 0 [" + QString(65536 / 3, QChar(0x4E2D)) + "]");

    // Builds the 16 bytes that precede a text, little-endian: the mark at 0, the id at 4 and the
    // length in bytes at 12. Bytes 8 to 11 stay zero, which arrives as the second number, the 0 in
    // "11 0 [hello]".
    const auto header = [](quint32 mark, qint32 id, qint32 length) {
        QByteArray h(16, '\0');
        qToLittleEndian<quint32>(mark, h.data());
        qToLittleEndian<qint32>(id, h.data() + 4);
        qToLittleEndian<qint32>(length, h.data() + 12);
        return h;
    };
    // QDir::System lists sockets but not the plain caption file beside them. With a single
    // endpoint listening, the first entry is the right one.
    const QString path = Ipc::socketFolder() + QDir(Ipc::socketFolder()).entryList(QDir::System).first();
    QLocalSocket raw;
    raw.connectToServer(path);
    ASSERT_TRUE(raw.waitForConnected(1000));
    got.clear();
    // The header announces five bytes and only two follow.
    raw.write(header(0x544E5642, 11, 5) + "he");
    raw.waitForBytesWritten(1000);
    // Lets the endpoint run and read the first part. Without this pause the list would be empty
    // simply because nothing had been read yet.
    QTest::qWait(100);
    EXPECT_TRUE(got.isEmpty()) << "a text waits for its last bytes";
    raw.write("llo");
    raw.waitForBytesWritten(1000);
    TRY_ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], "11 0 [hello]");
    // One byte over the limit. A sender's long text is cut before it leaves, but a header claiming
    // this much makes the endpoint drop the connection, and the count below stays at the one
    // earlier text.
    raw.write(header(0x544E5642, 12, 65537) + QByteArray(65537, 'x'));
    raw.waitForBytesWritten(1000);
    TRY_ASSERT_EQ(raw.state(), QLocalSocket::UnconnectedState);
    EXPECT_EQ(got.size(), 1);
}

TEST(Ipc, ACaptionListensOnceAtATime)
{
    Ipc::Endpoint first;
    Ipc::Endpoint second;
    ASSERT_TRUE(first.listen("Brevant 2.0"));
    EXPECT_FALSE(second.listen("BREVANT 2.0")); // letter case makes no other window
    EXPECT_FALSE(second.errorString().isEmpty());
    // Closing frees the caption at once, so the endpoint that was refused can try again with the
    // same object.
    first.close();
    EXPECT_TRUE(second.listen("BREVANT 2.0"));
}

TEST(Ipc, LeftoversOfAnEndedProgramAreIgnoredAndReplaced)
{
    const QString path = leaveStaleEndpoint("BVN Response Monitor");
    ASSERT_TRUE(QFileInfo::exists(path));
    // The search finds the caption file but gets no answer from the socket, so it reports nothing
    // and clears the leftovers.
    EXPECT_EQ(Ipc::findWindow("monitor"), -1);
    EXPECT_FALSE(QFileInfo::exists(path + ".caption")); // cleaned away

    // The search above removed the first set, so a second one is laid down. This time listen()
    // itself meets it and has to take its place.
    leaveStaleEndpoint("BVN Response Monitor");
    Ipc::Endpoint monitor;
    ASSERT_TRUE(monitor.listen("BVN Response Monitor")) << monitor.errorString().toStdString();
    QSignalSpy spy(&monitor, &Ipc::Endpoint::messageReceived);
    EXPECT_TRUE(Ipc::postMessage(Ipc::findWindow("monitor"), 1, 2, 3));
    TRY_ASSERT_EQ(spy.count(), 1);
}

TEST(Ipc, SocketsArePrivateToTheUser)
{
    Ipc::Endpoint endpoint;
    ASSERT_TRUE(endpoint.listen("Brevant 2.0"));
    const QFileInfo folder(Ipc::socketFolder());
    // The mask keeps just the rights of group and others, so an empty result means that neither
    // has any. The owner's rights are not part of the comparison.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    const QStringList sockets = QDir(Ipc::socketFolder()).entryList(QDir::System);
    ASSERT_EQ(sockets.size(), 1);
    const QFileInfo socket(Ipc::socketFolder() + sockets.first());
    // The file name opens with the user's number and a dash, which keeps the sockets of two users
    // apart by name.
    EXPECT_TRUE(socket.fileName().startsWith(QString::number(::getuid()) + '-'));
    EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST(Ipc, ForeignDataEndsTheConnectionButNotTheEndpoint)
{
    Ipc::Endpoint endpoint;
    ASSERT_TRUE(endpoint.listen("Brevant 2.0"));
    QSignalSpy spy(&endpoint, &Ipc::Endpoint::messageReceived);
    const QString path = Ipc::socketFolder() + QDir(Ipc::socketFolder()).entryList(QDir::System).first();
    QLocalSocket raw;
    raw.connectToServer(path);
    ASSERT_TRUE(raw.waitForConnected(1000));
    // 18 characters and 16 zero bytes make 34, more than one whole 16-byte header. The endpoint
    // therefore has enough to judge and cannot just go on waiting for the rest.
    raw.write(QByteArray("GET / HTTP/1.0\r\n\r\n") + QByteArray(16, '\0'));
    raw.waitForBytesWritten(1000);
    TRY_ASSERT_EQ(raw.state(), QLocalSocket::UnconnectedState);
    EXPECT_EQ(spy.count(), 0);
    // A new connection to the same endpoint still works, so only the foreign one was ended.
    EXPECT_TRUE(Ipc::postMessage(endpoint.handle(), 5, 6, 7));
    TRY_ASSERT_EQ(spy.count(), 1);
}

TEST(Ipc, BringForwardRestoresAndRaisesTheWindow)
{
    QWidget window;
    window.setWindowTitle("BVN Response Monitor");
    window.showMinimized();
    Ipc::Endpoint endpoint;
    // The endpoint needs to know its window in order to restore it by itself; no handler in this
    // test does so.
    endpoint.setWindow(&window);
    ASSERT_TRUE(endpoint.listen(window.windowTitle()));
    QSignalSpy forward(&endpoint, &Ipc::Endpoint::bringForwardRequested);
    QSignalSpy messages(&endpoint, &Ipc::Endpoint::messageReceived);
    EXPECT_TRUE(Ipc::postMessage(endpoint.handle(), Ipc::BringForwardMessage));
    TRY_ASSERT_EQ(forward.count(), 1);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    // The request has a signal of its own and is not reported as an ordinary message as well.
    EXPECT_EQ(messages.count(), 0);

    // A hidden window (the monitor lives in the tray) is shown.
    window.hide();
    EXPECT_TRUE(Ipc::postMessage(endpoint.handle(), Ipc::BringForwardMessage));
    TRY_ASSERT_EQ(forward.count(), 2);
    EXPECT_TRUE(window.isVisible());
}

TEST(Ipc, StartsProgramsWithoutAShell)
{
    const QString script = Folders::programFolder() + "echo-args";
    {
        // The inner scope closes the file, so the script is completely written before it is
        // started.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // printf repeats its format for each argument, so the arguments "a b" and "two" give "a
        // b|two|". The bars show where one argument ends and the next begins.
        f.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A shell would split this at the spaces and the semicolon, then run touch and id. Passed on
    // directly it stays one argument, and no file named "injected" appears.
    const QString tricky = "a b; touch injected $(id)";
    EXPECT_TRUE(Ipc::startProgram("echo-args", {tricky, "two"})); // a bare name: the program folder
    // The program runs on its own, and its shell creates the file empty before printf fills it.
    // Waiting for a size above zero avoids reading it too early.
    TRY_ASSERT(QFileInfo(Folders::programFolder() + "args.txt").size() > 0);
    QFile args(Folders::programFolder() + "args.txt");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), tricky + "|two|");
    EXPECT_FALSE(QFileInfo::exists(Folders::programFolder() + "injected"));

    EXPECT_FALSE(Ipc::startProgram("no-such-program"));
    EXPECT_FALSE(Ipc::startProgram(Folders::programFolder() + "args.txt")); // not executable
}

// ---- A second program in its own process ----

namespace {

// Sent by the parent; the child returns the same id with both numbers raised by one.
constexpr qint32 kRequest = 0x8100;
// The child's report that it was asked to come forward. It carries 1 if the window is no longer
// minimised, and the child's process id.
constexpr qint32 kForwarded = 0x8701;
// Ends the child's event loop, and with it the child's test.
constexpr qint32 kQuit = 0x0010;

}

// The other side of RealChildProcessAnswersAndComesForward: this test program started again
// with a filter for this test alone. Run on its own, it has nothing to do.
TEST(IpcChild, Serve)
{
    const QString caption = QString::fromUtf8(qgetenv("BVN_IPC_CHILD_CAPTION"));
    if (caption.isEmpty())
        GTEST_SKIP() << "the child side of Ipc.RealChildProcessAnswersAndComesForward";
    // Set before the first use of Ipc here, so that child and parent work in the same home and can
    // find each other.
    qputenv("BREVANT_HOME", qgetenv("BVN_IPC_CHILD_HOME"));
    const QString parentCaption = QString::fromUtf8(qgetenv("BVN_IPC_PARENT_CAPTION"));

    QWidget window;
    window.setWindowTitle(caption);
    // Starts minimised so that coming forward changes something the parent can check.
    window.showMinimized();
    Ipc::Endpoint endpoint;
    endpoint.setWindow(&window);
    ASSERT_TRUE(endpoint.listen(caption));
    QEventLoop loop;
    QTimer::singleShot(30000, &loop, &QEventLoop::quit); // never outlives a parent that failed
    // The parent is looked up by caption for each reply. If it has gone, the reply is dropped and
    // the child carries on until it is told to quit or its time is up.
    auto reply = [&](qint32 id, qint32 wParam, qint32 lParam) {
        const qint32 parent = Ipc::findWindow(parentCaption);
        if (parent != -1)
            Ipc::postMessage(parent, id, wParam, lParam);
    };
    QObject::connect(&endpoint, &Ipc::Endpoint::messageReceived, [&](qint32 id, qint32 wParam, qint32 lParam) {
        if (id == kQuit)
            loop.quit();
        else
            reply(id, wParam + 1, lParam + 1);
    });
    QObject::connect(&endpoint, &Ipc::Endpoint::bringForwardRequested,
                     [&] { reply(kForwarded, window.isMinimized() ? 0 : 1, qint32(QCoreApplication::applicationPid())); });
    loop.exec();
}

TEST(Ipc, RealChildProcessAnswersAndComesForward)
{
    // The process id in both captions keeps two runs of the tests from finding each other's
    // windows.
    const QString childCaption = QStringLiteral("Ipc Test Child %1").arg(QCoreApplication::applicationPid());
    const QString parentCaption = QStringLiteral("Ipc Test Parent %1").arg(QCoreApplication::applicationPid());
    Ipc::Endpoint parent;
    ASSERT_TRUE(parent.listen(parentCaption));
    QSignalSpy spy(&parent, &Ipc::Endpoint::messageReceived);

    // The child inherits these when it is started. They are removed straight afterwards, so that
    // later tests and the programs they start do not see them.
    qputenv("BVN_IPC_CHILD_CAPTION", childCaption.toUtf8());
    qputenv("BVN_IPC_CHILD_HOME", qgetenv("BREVANT_HOME"));
    qputenv("BVN_IPC_PARENT_CAPTION", parentCaption.toUtf8());
    // Not found, so started; the answer may come before the child has its window up.
    modExtLib::RunOrActivate(0, childCaption, QCoreApplication::applicationFilePath(),
                             {"--gtest_filter=IpcChild.Serve"});
    qunsetenv("BVN_IPC_CHILD_CAPTION");
    qunsetenv("BVN_IPC_CHILD_HOME");
    qunsetenv("BVN_IPC_PARENT_CAPTION");
    qint32 child = -1;
    // Up to 200 rounds of 100 ms, or 20 seconds, for the child to start and listen.
    for (int i = 0; i < 200 && child == -1; ++i) {
        QTest::qWait(100);
        child = Ipc::findWindow(childCaption);
    }
    ASSERT_NE(child, -1) << "the child never listened";

    // The child adds one to each number, so 0 and 41 come back as 1 and 42.
    EXPECT_TRUE(Ipc::postMessage(child, kRequest, 0, 41));
    TRY_ASSERT_EQ_WITH_TIMEOUT(spy.count(), 1, 10000);
    EXPECT_EQ(received(spy).first(), Received(kRequest, 1, 42));

    // Found this time: brought forward, nothing started (the program named does not exist).
    EXPECT_EQ(modExtLib::RunOrActivate(0, childCaption.toUpper(), "/no/such/program"), child);
    TRY_ASSERT_EQ_WITH_TIMEOUT(spy.count(), 2, 10000);
    const Received forwarded = received(spy).at(1);
    EXPECT_EQ(std::get<0>(forwarded), kForwarded);
    EXPECT_EQ(std::get<1>(forwarded), 1); // no longer minimised
    // A different process id proves that the answer came from the child and not from this process.
    EXPECT_NE(std::get<2>(forwarded), qint32(QCoreApplication::applicationPid()));

    EXPECT_TRUE(Ipc::postMessage(child, kQuit));
    bool gone = false;
    // Waits up to 10 seconds for the caption to disappear, so the child has stopped listening
    // before the test ends.
    for (int i = 0; i < 100 && !gone; ++i) {
        QTest::qWait(100);
        gone = Ipc::findWindow(childCaption) == -1;
    }
    EXPECT_TRUE(gone);
}
