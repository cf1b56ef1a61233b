#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// A subject or body of a mailing cut once, at the start of a run, into literal pieces and the
// member merge tags "[bvn_data_<Field>]" between them, so that each message is put together
// by joining pieces instead of searching the whole body once per field.
//
// Tags are found without regard to case. A tag whose field is not one of the fields given
// stays in the text as written. Values go in as they are: a value that itself looks like a
// tag is not replaced again.
class clsMergeText
{
public:
    clsMergeText() = default;
    // fields: the Member fields in table order; a tag names one of them without regard to case
    clsMergeText(const QString &text, const QStringList &fields);

    // values[i] replaces the tags of fields[i]
    QString merge(const QVector<QString> &values) const;

    bool hasTags() const { return !m_fieldOfPiece.isEmpty(); }
    // The fields whose tags occur, each once.
    QVector<int> fieldsUsed() const;
    const QString &source() const { return m_source; }

    static const QString &tagOpening(); // "[bvn_data_"

private:
    QString m_source;
    QStringList m_literals;       // m_literals.size() == m_fieldOfPiece.size() + 1
    QVector<int> m_fieldOfPiece;  // the field index of the tag after m_literals[i]
};
