/*
 * Runs a query, holds its rows in memory with an index to the current one, and writes changes
 * through to the table by key. open stores the database and the query, then requery loads the
 * rows, so a later requery repeats the same query. Reading without a current row gives an empty
 * result, while moving, searching or writing on a closed set throws error 3420.
 */
#include "main/ground/Dynaset.h"

#include "platform/BvnError.h"
#include "platform/VBCompat.h"

namespace {

// Null and invalid values equal each other and nothing else. 5 and 5.0 match as doubles; what is
// not numeric on both sides compares as case-sensitive text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull() || !a.isValid() || !b.isValid())
        return (a.isNull() || !a.isValid()) && (b.isNull() || !b.isValid());
    if (VB::IsNumeric(a) && VB::IsNumeric(b))
        return VB::CDbl(a) == VB::CDbl(b);
    return a.toString() == b.toString();
}

}

void Dynaset::open(const Db &db, const QString &table, const QString &keyField, const QString &sql,
                   const QVariantList &values)
{
    m_db = db;
    m_table = table;
    m_keyField = keyField;
    m_sql = sql;
    m_values = values;
    // Must be set before requery, which throws on a closed set.
    m_open = true;
    requery();
}

void Dynaset::requery()
{
    checkOpen("requery");
    m_rows = m_db.rows(m_sql, m_values);
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_noMatch = false;
}

void Dynaset::close()
{
    if (!m_open)
        throw BvnError(3420, QStringLiteral("Object invalid or no longer set."), QStringLiteral("Dynaset_close"));
    m_open = false;
    m_rows.clear();
    m_current = -1;
}

void Dynaset::checkOpen(const char *what) const
{
    if (!m_open)
        throw BvnError(3420, QStringLiteral("Object invalid or no longer set."),
                       QStringLiteral("Dynaset_") + QLatin1String(what));
}

void Dynaset::MoveFirst()
{
    checkOpen("MoveFirst");
    m_current = m_rows.isEmpty() ? -1 : 0;
}

void Dynaset::MoveNext()
{
    checkOpen("MoveNext");
    // The index may go one past the last row, where EOF_ turns true, and further calls leave it
    // there.
    if (m_current < m_rows.size())
        ++m_current;
}

bool Dynaset::FindFirst(const QString &field, const QVariant &value)
{
    checkOpen("FindFirst");
    for (int i = 0; i < m_rows.size(); ++i) {
        if (sameValue(m_rows.at(i).value(field), value)) {
            m_current = i;
            m_noMatch = false;
            return true;
        }
    }
    m_noMatch = true;
    return false;
}

QVariant Dynaset::value(const QString &field) const
{
    if (!m_open || EOF_())
        return QVariant();
    return m_rows.at(m_current).value(field);
}

QSqlRecord Dynaset::record() const
{
    if (!m_open || EOF_())
        return QSqlRecord();
    return m_rows.at(m_current);
}

void Dynaset::Update(const Db::Values &values)
{
    checkOpen("Update");
    if (EOF_())
        throw BvnError(3021, QStringLiteral("No current record."), QStringLiteral("Dynaset_Update"));
    const QVariant key = m_rows.at(m_current).value(m_keyField);
    m_db.update(m_table, m_keyField, key, values);
    // The row is looked up by the key it had before the write; if none is found, the cached row
    // stays as it was.
    if (auto row = m_db.find(m_table, {m_keyField}, {key}))
        m_rows[m_current] = *row;
}

qint64 Dynaset::AddNew(const Db::Values &values)
{
    checkOpen("AddNew");
    const qint64 key = m_db.add(m_table, values);
    // If the new row can't be read back, the current row doesn't move, but the key is still
    // returned.
    if (auto row = m_db.find(m_table, {m_keyField}, {key})) {
        m_rows.append(*row);
        m_current = int(m_rows.size()) - 1;
    }
    return key;
}
