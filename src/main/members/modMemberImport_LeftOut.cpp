// The records an import left out, and what the user is told of them at its end.
#include "main/members/modMemberImport.h"

#include "shared/settings/modMemberFields.h"
#include "shared/util/modExtLib_Text.h"

#include <algorithm>

namespace modMemberImport {

namespace {

// A name as a box can show it: a word the box cannot wrap is cut off at its edge, so a long one
// (an address too long for a member, thousands of characters of a value) is shown by its ends.
QString shown(const QString &name)
{
    constexpr qsizetype kMost = 80;
    if (name.size() <= kMost)
        return name;
    return name.left(50) + QChar(0x2026) + name.right(29);
}

// An error's words as the end of a sentence.
QString sentence(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char('!')) || t.endsWith(QLatin1Char('?')))
        return t;
    return t + QLatin1Char('.');
}

QString invalidSentence(int count)
{
    return QStringLiteral("%1 %2 %3 not imported because of an invalid email address.")
        .arg(QString::number(count), modExtLib::Pluralize(count, QStringLiteral("record")),
             count == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

const QString kSaveOffer = QStringLiteral("You can store this information into a file for you to inspect and correct. Would you "
                                          "like to save the information now?");

}

void LeftOut::add(Why why, int position, const QString &record, const QString &name, const QString &failure)
{
    m_entries.append({why, position, record, name, failure});
}

int LeftOut::count(Why why) const
{
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(), [why](const Entry &e) { return e.why == why; }));
}

QStringList LeftOut::records() const
{
    // A member the engine refused is noted after the records that followed it.
    QList<Entry> sorted = m_entries;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry &a, const Entry &b) { return a.position < b.position; });
    QStringList out;
    for (const Entry &e : std::as_const(sorted))
        out << e.record;
    return out;
}

LeftOut LeftOut::upTo(int done) const
{
    LeftOut out;
    for (const Entry &e : m_entries)
        if (e.position <= done)
            out.m_entries.append(e);
    return out;
}

QString LeftOut::Told() const
{
    QStringList told;
    if (const int n = count(InvalidAddress))
        told << invalidSentence(n);
    // The first of a kind is the first in the file.
    const auto first = [this](Why why) {
        const Entry *found = nullptr;
        for (const Entry &e : m_entries)
            if (e.why == why && (!found || e.position < found->position))
                found = &e;
        return found;
    };
    if (const int n = count(LongAddress)) {
        const QString name = shown(first(LongAddress)->name);
        const QString most = QString::number(modMemberFields::EmailSize);
        told << (n == 1 ? QStringLiteral("1 record was not imported because its email address is longer than the %1 characters "
                                         "a member's address may have: %2.")
                              .arg(most, name)
                        : QStringLiteral("%1 records were not imported because their email addresses are longer than the %2 "
                                         "characters a member's address may have; the first is %3.")
                              .arg(QString::number(n), most, name));
    }
    if (const int n = count(LongName)) {
        const Entry *e = first(LongName);
        told << (n == 1 ? QStringLiteral("1 record was not imported because %1: %2.").arg(e->failure, shown(e->name))
                        : QStringLiteral("%1 records were not imported because a name in each is longer than its field may "
                                         "hold; the first is %2: %3.")
                              .arg(QString::number(n), shown(e->name), e->failure));
    }
    if (const int n = count(Failed)) {
        const Entry *e = first(Failed);
        QString text = n == 1 ? QStringLiteral("1 record was not imported because an error stopped it: %1.").arg(shown(e->name))
                              : QStringLiteral("%1 records were not imported because errors stopped them; the first is %2.")
                                    .arg(QString::number(n), shown(e->name));
        if (const QString why = sentence(e->failure); !why.isEmpty())
            text += (n == 1 ? QStringLiteral(" The error: ") : QStringLiteral(" Its error: ")) + why;
        told << text;
    }
    return told.join(QLatin1Char(' '));
}

QString RecordName(const QString &record, int emailPosition)
{
    const QStringList values = record.split(ValueSeparator);
    const QString address = modExtLib::TrimSpaces(values.value(emailPosition));
    if (!address.isEmpty())
        return address;
    QStringList given;
    for (const QString &v : values)
        if (const QString t = modExtLib::TrimSpaces(v); !t.isEmpty())
            given << t;
    return given.join(QStringLiteral(", "));
}

QString InvalidRecordsText(const QStringList &mapping, const QStringList &records)
{
    const auto line = [](const QStringList &values) {
        QStringList quoted;
        for (QString v : values)
            quoted << QLatin1Char('"') + v.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        return quoted.join(QLatin1Char(','));
    };
    QStringList lines = {line(mapping)};
    for (const QString &r : records)
        lines << line(r.split(ValueSeparator));
    return lines.join(QStringLiteral("\r\n"));
}

QString InvalidRecordsMessage(int count)
{
    return invalidSentence(count) + QLatin1Char(' ') + kSaveOffer;
}

QString LeftOutMessage(const LeftOut &leftOut)
{
    return leftOut.Told() + QLatin1Char(' ') + kSaveOffer;
}

}
