/*
 * Starts the test program again as a child and reads what it prints, one line at a time.
 */
#include "support/ChildTest.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

namespace ChildTest {

bool start(QProcess &child, const QString &test, const std::vector<std::pair<const char *, QString>> &environment)
{
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : environment)
        variables.insert(QString::fromLatin1(name), value);
    child.setProcessEnvironment(variables);
    // Only the errors are forwarded; standard output stays a pipe, which nextLine() reads.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    return child.waitForStarted(30000);
}

QString nextLine(QProcess &child)
{
    // Half a line does not count: text the child leaves without a line end before it exits is
    // never returned.
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(60000))
            return QString();
    }
    return QString::fromUtf8(child.readLine()).trimmed();
}

QString lineStartingWith(QProcess &child, const QString &start)
{
    QString line;
    do {
        line = nextLine(child);
    } while (!line.isNull() && !line.startsWith(start));
    return line;
}

}
