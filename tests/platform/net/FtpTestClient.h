/*
 * Drives one FTP client through a test step by step: the signals it sends are collected in lists
 * as they arrive, and next() hands out the finished operations in the order they ended. The
 * constructors chain through the one that takes a port, which connects the lists before an
 * operation can start. op() builds the pair a test compares with what next() gives.
 */
#pragma once

#include "platform/net/FtpClient.h"

#include "support/Servers.h"

#include <QFile>
#include <QPair>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace NetTest {

// A client whose operations the test waits for one by one, as the upload chains them.
struct FtpTestClient {
    FtpClient ftp;
    QStringList lines;
    QStringList items;
    QList<int> states;
    // Must stand after ftp: members are initialised in the order they are declared, and the spy
    // attaches to a finished object.
    QSignalSpy done{&ftp, &FtpClient::done};

    explicit FtpTestClient(int port)
    {
        QObject::connect(&ftp, &FtpClient::protocolLine, [this](const QString &l) { lines << l; });
        QObject::connect(&ftp, &FtpClient::dirItem, [this](const QString &l) { items << l; });
        QObject::connect(&ftp, &FtpClient::stateChanged, [this](int s, int) { states << s; });
        ftp.setServer(QStringLiteral("127.0.0.1"));
        ftp.setPort(port);
        ftp.setTimeout(10);
    }
    FtpTestClient(const FtpServer &server, const QString &password = QString()) : FtpTestClient(server.port())
    {
        ftp.setUserName(server.user());
        ftp.setPassword(password.isEmpty() ? server.password() : password);
    }
    FtpTestClient(int port, const QString &user, const QString &password) : FtpTestClient(port)
    {
        ftp.setUserName(user);
        ftp.setPassword(password);
    }
    // A scripted server takes any name and password.
    explicit FtpTestClient(const ScriptedServer &scripted) : FtpTestClient(scripted.port())
    {
        ftp.setUserName(QStringLiteral("web"));
        ftp.setPassword(QStringLiteral("secret"));
    }
    // Waits for the next Done and gives its code and error: {operation, errorCode}.
    QPair<int, int> next()
    {
        // A Done that came earlier already lies in the spy, and wait() would look only for a
        // further one, so the stored ones are checked first.
        if (done.isEmpty() && !done.wait(15000))
            return {-1, -1};
        const QList<QVariant> args = done.takeFirst();
        return {args.at(0).toInt(), args.at(1).toInt()};
    }
};

inline QPair<int, int> op(int operation, int error = 0)
{
    return {operation, error};
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}
