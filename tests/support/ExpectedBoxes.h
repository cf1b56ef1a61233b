#pragma once

#include "platform/MessageBox.h"

#include <QString>
#include <QVariant>

#include <deque>
#include <vector>

// The boxes a fixture's test expects, answered in order: each expected box is matched on a part
// of its text or caption and given its answer, any other box fails the test, and a box still
// expected when the test ends fails it too. The fixture installs `answer` as the answerer (or
// its own, which hands on to `nextAnswer`) and calls `checkAllShown` as it tears down.
class ExpectedBoxes
{
public:
    struct Expected {
        QString textContains;
        QVariant answer;
    };

    void expect(const QString &textContains, const QVariant &answerGiven);

    // Records the box and answers it with the next expected answer.
    QVariant answer(const MessageBox::Request &r);
    // Answers the box with the next expected answer, failing the test where none is expected.
    QVariant nextAnswer(const MessageBox::Request &r);
    // Fails the test for every expected box that was never shown.
    void checkAllShown() const;

    std::deque<Expected> expected;
    std::vector<MessageBox::Request> seen;
};
