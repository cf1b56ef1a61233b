#pragma once

#include "platform/MessageBox.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <vector>

// Failed comparisons of Qt strings print their text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

// Every test runs with a fresh BREVANT_HOME (a temporary folder that is removed after
// it), a program folder of its own inside it, and a message-box answerer that fails the
// test for any box it did not expect, so that no test can hang on a modal box.
namespace TestEnvironment {

void prepareProcess(); // before QApplication: offscreen platform, no WebEngine sandbox
void install();        // after QApplication: registers the per-test listener

QString home();          // the current test's BREVANT_HOME, with a trailing '/'
QString programFolder(); // the current test's program folder, with a trailing '/'

// The bytes of the file at `path`; none when it cannot be read.
QByteArray readFile(const QString &path);

// The permission bits of the file or folder at `path` (0600, 0755, ...), a link not followed;
// -1 when there is none.
int fileMode(const QString &path);

// The files and folders below `root`, as paths relative to it, that users other than their
// owner may read, write or enter.
QStringList openToOthers(const QString &root);

}

// The default for new files (the umask) of this process, and of the programs it starts, while it
// lives: a test of what the programs make starts from what a desktop session commonly has (022),
// whatever the test run itself was started with.
class ScopedUmask
{
public:
    explicit ScopedUmask(unsigned mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    unsigned m_before;
};

// Environment variables set, or unset where no value is given, while it lives; each is put back
// as it was. For a test of what follows the user's desktop (HOME, the XDG folders).
class ScopedEnvironment
{
public:
    using Values = std::initializer_list<std::pair<const char *, std::optional<QString>>>;
    ScopedEnvironment(Values values);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    struct Saved {
        QByteArray name;
        std::optional<QByteArray> value;
    };
    std::vector<Saved> m_saved;
};

// Answers the boxes of one test in order. Each expected box is matched on a part of its
// text; the answer is given back. Boxes left unanswered at the end fail the test.
class ScopedAnswers
{
public:
    struct Expect {
        QString textContains;
        QVariant answer;
    };

    ScopedAnswers();
    explicit ScopedAnswers(std::vector<Expect> expected);
    ~ScopedAnswers();

    void expect(const QString &textContains, const QVariant &answer);
    // Answers every box with the same answer and records it, without expectations.
    void answerAll(const QVariant &answer);

    const std::vector<MessageBox::Request> &seen() const { return m_seen; }
    int count() const { return int(m_seen.size()); }

private:
    QVariant answer(const MessageBox::Request &r);

    std::vector<Expect> m_expected;
    std::vector<MessageBox::Request> m_seen;
    bool m_answerAll = false;
    QVariant m_allAnswer;
};
