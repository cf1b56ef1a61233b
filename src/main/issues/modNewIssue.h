#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the new-issue wizard proposes: the next issue names and subject lines of a publication,
// each made from its earlier ones with the last number raised by one, and the subject line
// that goes with a chosen name. A text's number is the last of its words that is a Roman
// numeral or a whole number; numbers are raised only up to 900, so a year stays as it is.
namespace modNewIssue {

// Numbers above this are never raised.
constexpr qint32 RaiseLimit = 900;

// One earlier name or subject line: the text, the text without its number, and the number
// (-1 when it has none).
struct NumberedText {
    QString Text;
    QString Stem;
    qint32 Number = -1;
};

NumberedText Numbered(const QString &text);

// The text's number, or `none` when it has none (a word too large for 32 bits is no number).
qint32 NumberOf(const QString &text, qint32 none);

// One suggestion per stem (stems compared without regard to case), in the order the stems
// first occur, each from the text with the highest number of its stem (the first read on a
// tie), its last number not above 900 raised by one.
QStringList DistillList(const QList<NumberedText> &pastTexts);

// The distinct names or subject lines ("IssueName" or "SubjectLine") of a publication's
// issues, the latest issue's first; a Null reads as the empty text.
QStringList PastTexts(qint32 publicationId, const QString &column);

struct Suggestions {
    QStringList names;
    QStringList subjects;
};
// The lists the wizard offers. A publication without issues gets "Issue 1" and "Issue I",
// and the publication's name followed by ": Issue 1" and ": Issue I".
Suggestions PostSuggestions(qint32 publicationId, const QString &publicationName);

// Which subject line the wizard selects at opening for the selected name: the first whose
// number, carried on from the entries before it when it has none, equals the name's (0 for a
// name without number); else the first.
int OpeningSubject(const QString &name, const QStringList &subjects);

// What picking or leaving a name does to the subject line: nothing, select an entry of the
// list, or (with an empty subject and no entry to select) set the text.
struct SubjectStep {
    int select = -1;  // the entry to select, -1 for none
    bool setText = false;
    QString text;
};
SubjectStep FollowName(const QString &name, const QString &subject, const QStringList &subjects,
                       const QString &publicationName);

}
