/*
 * Splits a text once into literal pieces and the member fields between them, so that each merge
 * only joins pieces instead of searching for tags again. The constructor leaves one literal more
 * than there are fields, and merge relies on that to alternate the two and end on the last
 * literal.
 */
#include "sender/clsMergeText.h"

#include <QHash>

const QString &clsMergeText::tagOpening()
{
    static const QString opening = QStringLiteral("[bvn_data_");
    return opening;
}

clsMergeText::clsMergeText(const QString &text, const QStringList &fields) : m_source(text)
{
    QHash<QString, int> byName;
    for (int i = 0; i < fields.size(); ++i)
        if (!byName.contains(fields[i].toLower())) // the first of two equal names wins
            byName.insert(fields[i].toLower(), i);

    const QString &open = tagOpening();
    // An unknown tag moves only the search position, so its text stays in the current literal.
    // With fields Name and Email, "Hi [bvn_data_Email]!" gives the literals "Hi " and "!" around
    // index 1.
    qsizetype literalStart = 0;
    qsizetype from = 0;
    QString pending;
    while (true) {
        const qsizetype at = text.indexOf(open, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const qsizetype nameStart = at + open.size();
        const qsizetype close = text.indexOf(QLatin1Char(']'), nameStart);
        // No bracket after this opening means none after a later one either, so the rest is
        // literal.
        if (close < 0)
            break;
        const auto it = byName.constFind(text.mid(nameStart, close - nameStart).toLower());
        if (it == byName.constEnd()) {
            // Not a member field: the text stays, and the search goes on after the opening,
            // so "[bvn_data_[bvn_data_Email]" still finds the inner tag.
            from = nameStart;
            continue;
        }
        pending += QStringView(text).mid(literalStart, at - literalStart);
        m_literals << pending;
        pending.clear();
        m_fieldOfPiece << it.value();
        literalStart = from = close + 1;
    }
    pending += QStringView(text).mid(literalStart);
    m_literals << pending;
}

QString clsMergeText::merge(const QVector<QString> &values) const
{
    if (m_fieldOfPiece.isEmpty())
        return m_literals.isEmpty() ? QString() : m_literals.first();
    qsizetype size = 0;
    for (const QString &l : m_literals)
        size += l.size();
    for (int f : m_fieldOfPiece)
        if (f < values.size())
            size += values[f].size();
    QString out;
    out.reserve(size);
    for (int i = 0; i < m_fieldOfPiece.size(); ++i) {
        out += m_literals[i];
        const int f = m_fieldOfPiece[i];
        // A row shorter than the field list puts nothing in place of the tag. Inserted values are
        // not searched for tags.
        if (f < values.size())
            out += values[f];
    }
    out += m_literals.last();
    return out;
}

QVector<int> clsMergeText::fieldsUsed() const
{
    // Indexes come in order of first use, each once.
    QVector<int> used;
    for (int f : m_fieldOfPiece)
        if (!used.contains(f))
            used << f;
    return used;
}
