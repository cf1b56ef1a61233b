/*
 * Remembers a database, table and index once both names have been checked, and passes each seek on
 * to the database while it is open.
 */
#include "main/ground/TableRecordset.h"

#include "platform/BvnError.h"

void TableRecordset::open(const Db &db, const QString &table, const QString &index)
{
    if (!db.hasTable(table))
        throw BvnError(DbErr::NoSuchTable, QStringLiteral("Cannot find the table '%1'.").arg(table),
                       QStringLiteral("TableRecordset_open"));
    if (!db.hasIndex(table, index))
        throw BvnError(3800, QStringLiteral("'%1' is not an index in this table.").arg(index),
                       QStringLiteral("TableRecordset_open"));
    // Nothing is stored before both checks pass, so a failed open leaves the earlier state.
    m_db = db;
    m_table = table;
    m_index = index;
    m_open = true;
}

void TableRecordset::close()
{
    if (!m_open)
        throw BvnError(3420, QStringLiteral("Object invalid or no longer set."), QStringLiteral("TableRecordset_close"));
    // Only the flag changes; the table, index and database can still be read.
    m_open = false;
}

std::optional<QSqlRecord> TableRecordset::Seek(const QVariantList &keys) const
{
    if (!m_open)
        throw BvnError(3420, QStringLiteral("Object invalid or no longer set."), QStringLiteral("TableRecordset_Seek"));
    return m_db.seek(m_table, m_index, keys);
}
