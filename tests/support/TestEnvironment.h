#pragma once

#include "platform/MessageBox.h"

#include <QByteArray>
#include <QString>

#include <functional>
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

}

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
