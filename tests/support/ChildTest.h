#pragma once

#include <QProcess>
#include <QString>

#include <utility>
#include <vector>

// A second program on the same files, in a test: this test program started again to run one
// test of its own (a child entry that skips itself unless its variables are set), which tells
// how far it has got in lines on its standard output.
namespace ChildTest {

// Starts the child that runs `test` (Suite.Name), with `environment` added to this process's and
// its errors passed on to this test's. False when it did not start.
bool start(QProcess &child, const QString &test, const std::vector<std::pair<const char *, QString>> &environment);

// The child's next line, waiting for it as long as a loaded machine may need; null once it has
// ended or said nothing for a minute.
QString nextLine(QProcess &child);

// Reads the child's lines up to the first that starts with `start`, and gives that line; null
// when none came.
QString lineStartingWith(QProcess &child, const QString &start);

}
