#include "support/Servers.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

// The refused port of the network tests: a client sent there meets a refusal for the whole test,
// never a server that a test beside it started on the same number meanwhile.
TEST(ClosedPort, RefusesEveryConnectionAndNoServerTakesItWhileHeld)
{
    const ClosedPort closed;
    const quint16 number = quint16(closed.port());
    ASSERT_GT(number, 0);

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, number);
    EXPECT_FALSE(client.waitForConnected(5000));
    EXPECT_EQ(client.error(), QAbstractSocket::ConnectionRefusedError);

    // A server asks to share the address (as Qt's and Python's servers do) and still fails.
    QTcpServer server;
    EXPECT_FALSE(server.listen(QHostAddress::LocalHost, number));
    EXPECT_FALSE(server.listen(QHostAddress::Any, number));
}
