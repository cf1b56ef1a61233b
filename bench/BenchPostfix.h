#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

// Postfix's test tools the mail benchmarks set beside the program (Debian package postfix),
// and the loopback ports they listen on.
namespace BenchPostfix {

inline const char *kSink = "/usr/sbin/smtp-sink";
inline const char *kSource = "/usr/sbin/smtp-source";

inline int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Waits up to about 15 s for something to listen on the port.
inline bool waitForPort(int port)
{
    for (int i = 0; i < 100; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

}
