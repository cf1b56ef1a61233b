/*
 * Keeps a queue of expected boxes and takes one off for each box shown; answer() also records the
 * box, nextAnswer() does not.
 */
#include "support/ExpectedBoxes.h"

#include <gtest/gtest.h>

void ExpectedBoxes::expect(const QString &textContains, const QVariant &answerGiven)
{
    expected.push_back({textContains, answerGiven});
}

QVariant ExpectedBoxes::answer(const MessageBox::Request &r)
{
    seen.push_back(r);
    return nextAnswer(r);
}

QVariant ExpectedBoxes::nextAnswer(const MessageBox::Request &r)
{
    if (!expected.empty()) {
        // A copy, since pop_front() destroys the entry. It is used up even when the text does not
        // match, so the next box meets the next entry.
        const Expected e = expected.front();
        expected.pop_front();
        EXPECT_TRUE(r.text.contains(e.textContains) || r.title.contains(e.textContains))
            << "Box \"" << r.text.toStdString() << "\" where \"" << e.textContains.toStdString() << "\" was expected";
        return e.answer;
    }
    ADD_FAILURE() << "Unexpected box \"" << r.title.toStdString() << "\": " << r.text.toStdString();
    // A message gets OK, a possible answer to it; other kinds get an invalid QVariant.
    return r.kind == MessageBox::Request::Message ? QVariant(int(MessageBox::OK)) : QVariant();
}

void ExpectedBoxes::checkAllShown() const
{
    for (const Expected &e : expected)
        ADD_FAILURE() << "Expected box never shown: " << e.textContains.toStdString();
}
