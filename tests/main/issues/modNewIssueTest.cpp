/*
 * Checks the rules that turn a publication's past issue names and subject lines into suggestions
 * for the next issue. The first three tests feed tables of texts to the rules directly: raising
 * numbers, choosing the opening subject, and keeping the subject in step with the name. The last
 * two go through the database to check which issues are read and in what order.
 */
#include "IssuesFixture.h"

#include "main/issues/modNewIssue.h"

namespace {

// Pairs each text with the number found in it and keeps the order, which matters because the text
// read first wins when numbers are equal and stems are offered in the order they first appear.
QList<modNewIssue::NumberedText> numbered(const QStringList &texts)
{
    QList<modNewIssue::NumberedText> out;
    for (const QString &t : texts)
        out << modNewIssue::Numbered(t);
    return out;
}

// Texts are grouped by what precedes their last number, and the highest of each group is raised.
// "Issue 5 2004" and "Issue 6 2004" end in 2004, so their stems "Issue 5" and "Issue 6" differ and
// both are offered. The number raised is the last one not above 900: 5 becomes 6, 6 becomes 7, and
// the year stays. "Summer 2005" has no such number and is offered as it is.
TEST(NewIssueSuggestions, OneRaisedSuggestionPerStem)
{
    const struct { QStringList past; QStringList offered; const char *why; } cases[] = {
        {{"Issue 1", "Issue 2", "Issue 10"}, {"Issue 11"}, "the highest number of the stem wins"},
        {{"issue 3", "Issue 4"}, {"Issue 5"}, "stems compare without regard to case"},
        {{"Issue 4", "Issue IV"}, {"Issue 5"}, "equal numbers: the one read first"},
        {{"Issue IV", "Issue 4"}, {"Issue V"}, "equal numbers: the one read first, Roman"},
        {{"Volume xvii"}, {"Volume XVIII"}, "a Roman numeral stays Roman, in capitals"},
        {{"Edition CM"}, {"Edition CMI"}, "900 is still raised"},
        {{"Edition M"}, {"Edition M"}, "1000 is above the limit"},
        {{"Issue IIII"}, {"Issue IIII"}, "no valid numeral: no number"},
        {{"Volume 2 Issue 5", "Volume 2 Issue 6", "Volume 3 Issue 1"}, {"Volume 2 Issue 7", "Volume 3 Issue 2"},
         "two stems"},
        {{"Issue 5 2004", "Issue 6 2004"}, {"Issue 6 2004", "Issue 7 2004"}, "grouped by the year, which stays"},
        {{"Summer 2004", "Summer 2005"}, {"Summer 2005"}, "one stem, the year is not raised"},
        {{"Issue 900", "Issue 901"}, {"Issue 901"}, "901 survives and is above the limit"},
        {{"Issue 899"}, {"Issue 900"}, "raised up to the limit"},
        {{"Issue 5 of 2004"}, {"Issue 6 of 2004"}, "the last number not above 900"},
        {{"Issue 007"}, {"Issue 8"}, "digits written plainly"},
        {{"7", "8"}, {"9"}, "bare numbers share the empty stem"},
        {{"Special Edition"}, {"Special Edition"}, "no number: offered unchanged"},
        {{"Summer Mix"}, {"Summer Mix"}, "MIX is 1009"},
        {{"What I Did"}, {"What II Did"}, "a lone I is one"},
        {{"", "Issue 2"}, {"", "Issue 3"}, "an empty name has the empty stem"},
        {{"Issue 99999999999"}, {"Issue 99999999999"}, "too large for 32 bits: no number, no failure"},
        {{"Issue 3 99999999999", "Issue 4 99999999999"}, {"Issue 5 99999999999"},
         "the word too large is passed over"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modNewIssue::DistillList(numbered(c.past)), c.offered) << c.why;
}

// A line without a number counts as having the number of the line before it. For "Special" with
// "News 3", "Other", "Plain", the last two both carry 3, so no line is without a number and the
// choice falls back to position 0.
TEST(NewIssueSuggestions, SubjectAtOpeningFollowsTheNameNumber)
{
    const struct { const char *name; QStringList subjects; int selected; const char *why; } cases[] = {
        {"Issue 8", {"Special Edition 4", "Weekly News: Issue 8"}, 1, "the first with the name's number"},
        {"Special", {"Weekly", "News 3", "Other"}, 0, "no number: the first line before any number"},
        {"Special", {"News 3", "Other", "Plain"}, 0, "no line without number first: the first line"},
        {"Issue 4", {"A 3", "B", "C 5"}, 0, "no match: the first line"},
        {"Issue 3", {"A 2", "B", "C 3"}, 2, "an entry without number carries the number before it"},
        {"Issue 2", {"A 2", "B"}, 0, "the first match wins"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modNewIssue::OpeningSubject(QString::fromUtf8(c.name), c.subjects), c.selected) << c.why;
}

// The result is either a list position to select, a text to set, or neither, shown by -1 and a
// null text. The first entry with the number wins however its wording differs: for "Issue 12" that
// is "Letter 12" at position 1, not "Weekly News: Issue 12" at 2. A text is made only when the
// subject is empty and no entry has the number.
TEST(NewIssueSuggestions, PickingANameBringsTheSubjectInStep)
{
    const QString pub = QStringLiteral("Weekly News");
    const QStringList subjects = {"Weekly News: Issue 11", "Letter 12", "Weekly News: Issue 12"};
    const struct { const char *name; const char *subject; QStringList list; int select; const char *text; const char *why; }
        cases[] = {
            {"Issue 12", "", subjects, 1, nullptr, "empty subject: the first entry numbered 12"},
            {"Issue 13", "", subjects, -1, "Weekly News: Issue 13", "empty subject, no entry: made from the name"},
            {"Issue 12", "Weekly News: Issue 11", subjects, 1, nullptr, "another number: the first entry numbered 12"},
            {"Issue 14", "Weekly News: Issue 11", subjects, -1, nullptr, "no entry numbered 14: unchanged"},
            {"Issue I", "Weekly News: Issue 1", subjects, -1, nullptr, "both numbers are 1"},
            {"Issue 12", "Weekly News", subjects, -1, nullptr, "a subject without number is never changed"},
            {"Issue 12", "Weekly News 0", subjects, -1, nullptr, "nor one numbered 0"},
            {"Special", "", subjects, -1, nullptr, "a name without number leaves an empty subject empty"},
            {"Issue 0", "", subjects, -1, nullptr, "so does a name numbered 0"},
            {"", "Weekly News: Issue 11", subjects, -1, nullptr, "an empty name changes nothing"},
        };
    for (const auto &c : cases) {
        const modNewIssue::SubjectStep step = modNewIssue::FollowName(QString::fromUtf8(c.name),
                                                                      QString::fromUtf8(c.subject), c.list, pub);
        EXPECT_EQ(step.select, c.select) << c.why;
        EXPECT_EQ(step.setText, c.text != nullptr) << c.why;
        if (c.text) {
            EXPECT_EQ(step.text, QString::fromUtf8(c.text)) << c.why;
        }
    }
}

// Name and subject are variants so that a test can store a null, as an issue without a subject
// line has.
class NewIssueSuggestionsRead : public IssuesTest
{
protected:
    static void addIssue(qint32 publication, const QVariant &name, const QVariant &subject)
    {
        db().add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), publication},
                                           {QStringLiteral("IssueName"), name},
                                           {QStringLiteral("SubjectLine"), subject}});
    }
};

TEST_F(NewIssueSuggestionsRead, APublicationWithoutIssuesGetsTheFirstNumbers)
{
    // This issue belongs to publication 2 and must not affect publication 1, which starts with 1
    // in both Arabic and Roman form.
    addIssue(2, QStringLiteral("Issue 5"), QStringLiteral("Other: Issue 5"));
    const modNewIssue::Suggestions s = modNewIssue::PostSuggestions(1, QStringLiteral("Weekly News"));
    EXPECT_EQ(s.names, QStringList({"Issue 1", "Issue I"}));
    EXPECT_EQ(s.subjects, QStringList({"Weekly News: Issue 1", "Weekly News: Issue I"}));
}

TEST_F(NewIssueSuggestionsRead, TheLatestIssueGivesTheFirstSuggestion)
{
    addIssue(1, QStringLiteral("Special 1"), QStringLiteral("Special"));
    addIssue(1, QStringLiteral("Issue 10"), QStringLiteral("News: Issue 10"));
    addIssue(1, QStringLiteral("issue 11"), QVariant()); // differs from a later one in case only
    addIssue(1, QStringLiteral("Special 2"), QStringLiteral("Special"));
    addIssue(1, QStringLiteral("Issue 11"), QStringLiteral("News: Issue 11"));
    addIssue(2, QStringLiteral("Other 40"), QStringLiteral("Other 40"));
    const modNewIssue::Suggestions s = modNewIssue::PostSuggestions(1, QStringLiteral("News"));
    EXPECT_EQ(s.names, QStringList({"Issue 12", "Special 3"}));
    EXPECT_EQ(s.subjects, QStringList({"News: Issue 12", "Special", ""}));
}

}
