#include "main/issues/modNewIssue.h"

#include "platform/BvnError.h"
#include "shared/settings/Db.h"
#include "shared/util/modExtLib_Dates.h"
#include "shared/util/modExtLib_Text.h"

#include <QSqlRecord>

#include <limits>

namespace modNewIssue {

namespace {

// SplitOffNumber groups and matches by a text's last number whatever its size.
constexpr qint32 NoLimit = std::numeric_limits<qint32>::max();

// The entry of the list whose number equals `number`; entries without a number match nothing.
int firstNumbered(const QStringList &subjects, qint32 number)
{
    for (int i = 0; i < subjects.size(); ++i)
        if (NumberOf(subjects[i], -1) == number && number != -1)
            return i;
    return -1;
}

}

NumberedText Numbered(const QString &text)
{
    NumberedText n;
    n.Text = text;
    n.Number = -1;
    n.Stem = modExtLib::SplitOffNumber(text, n.Number, NoLimit);
    return n;
}

qint32 NumberOf(const QString &text, qint32 none)
{
    qint32 number = none;
    modExtLib::SplitOffNumber(text, number, NoLimit);
    return number;
}

QStringList DistillList(const QList<NumberedText> &pastTexts)
{
    QList<NumberedText> kept;
    for (const NumberedText &entry : pastTexts) {
        NumberedText *same = nullptr;
        for (NumberedText &k : kept) {
            if (k.Stem.compare(entry.Stem, Qt::CaseInsensitive) == 0) {
                same = &k;
                break;
            }
        }
        if (!same) {
            kept << entry;
        } else if (entry.Number > same->Number) {
            same->Text = entry.Text;
            same->Number = entry.Number;
        }
    }
    QStringList out;
    for (const NumberedText &k : kept)
        out << modExtLib::IncrementNumberInText(k.Text, RaiseLimit);
    return out;
}

QStringList PastTexts(qint32 publicationId, const QString &column)
{
    if (column != QLatin1String("IssueName") && column != QLatin1String("SubjectLine"))
        throw BvnError(DbErr::BadName, QStringLiteral("Invalid field name"), QStringLiteral("modNewIssue_PastTexts"));
    // Texts that differ only in case are one, as the column compares them; each group shows
    // the text of its latest issue (the row MAX picks), and the latest issue comes first.
    const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
        QStringLiteral("SELECT %1, MAX(IssueID) AS Latest FROM Issue WHERE PublicationID = ? GROUP BY %1 "
                       "ORDER BY Latest DESC")
            .arg(column),
        {publicationId});
    QStringList out;
    for (const QSqlRecord &r : rows)
        out << modExtLib::ValueOrDefault(r.value(0), QString()).toString();
    return out;
}

Suggestions PostSuggestions(qint32 publicationId, const QString &publicationName)
{
    Suggestions s;
    const QStringList names = PastTexts(publicationId, QStringLiteral("IssueName"));
    if (names.isEmpty()) {
        s.names = {QStringLiteral("Issue 1"), QStringLiteral("Issue I")};
        s.subjects = {publicationName + QStringLiteral(": Issue 1"), publicationName + QStringLiteral(": Issue I")};
        return s;
    }
    QList<NumberedText> past;
    for (const QString &n : names)
        past << Numbered(n);
    s.names = DistillList(past);
    past.clear();
    for (const QString &subject : PastTexts(publicationId, QStringLiteral("SubjectLine")))
        past << Numbered(subject);
    s.subjects = DistillList(past);
    return s;
}

int OpeningSubject(const QString &name, const QStringList &subjects)
{
    const qint32 wanted = NumberOf(name, 0);
    qint32 carried = 0;
    for (int i = 0; i < subjects.size(); ++i) {
        carried = NumberOf(subjects[i], carried);
        if (carried == wanted)
            return i;
    }
    return subjects.isEmpty() ? -1 : 0;
}

SubjectStep FollowName(const QString &name, const QString &subject, const QStringList &subjects,
                       const QString &publicationName)
{
    SubjectStep step;
    const qint32 nameNumber = NumberOf(name, 0);
    if (!subject.isEmpty()) {
        const qint32 subjectNumber = NumberOf(subject, 0);
        if (subjectNumber <= 0 || name.isEmpty() || nameNumber == subjectNumber)
            return step;
        step.select = firstNumbered(subjects, nameNumber);
        return step;
    }
    if (nameNumber <= 0)
        return step;
    step.select = firstNumbered(subjects, nameNumber);
    if (step.select < 0 || subjects[step.select].isEmpty()) {
        step.setText = true;
        step.text = publicationName + QStringLiteral(": ") + name;
    }
    return step;
}

}
