#pragma once

#include "shared/settings/Db.h"

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// The rows a query read, with a current row: what a window keeps of a list it has loaded, so
// that showing one of the list's items positions the set on that item's row and a rename or an
// edit writes back into exactly that row. Rows are read when the set is opened or requeried;
// changes made through the set reach the table at once (by the row's key) and the row read
// back. Values reach SQL only as bound parameters.
class Dynaset
{
public:
    Dynaset() = default;

    // Reads the rows of a query on one table. keyField names the table's key, by which the
    // current row is written back.
    void open(const Db &db, const QString &table, const QString &keyField, const QString &sql,
              const QVariantList &values = {});
    void requery();
    void close();
    bool isOpen() const { return m_open; }

    int RecordCount() const { return int(m_rows.size()); }
    bool EOF_() const { return m_current < 0 || m_current >= m_rows.size(); }
    // False after a FindFirst that found nothing (the current row stays where it was).
    bool NoMatch() const { return m_noMatch; }

    void MoveFirst();
    void MoveNext();
    int AbsolutePosition() const { return m_current; }
    // Positions on the first row whose field equals the value (numbers compare as numbers,
    // texts exactly).
    bool FindFirst(const QString &field, const QVariant &value);

    // A field of the current row; an invalid QVariant without a current row.
    QVariant value(const QString &field) const;
    QSqlRecord record() const;
    const QList<QSqlRecord> &rows() const { return m_rows; }

    // Writes the values into the current row's table row and reads it back. Throws BvnError
    // without a current row or when the database refuses.
    void Update(const Db::Values &values);
    // Adds a row to the table and makes it the current one (it is appended to the set).
    qint64 AddNew(const Db::Values &values);

    QString table() const { return m_table; }

private:
    void checkOpen(const char *what) const;

    Db m_db;
    QString m_table;
    QString m_keyField;
    QString m_sql;
    QVariantList m_values;
    QList<QSqlRecord> m_rows;
    int m_current = -1;
    bool m_open = false;
    bool m_noMatch = false;
};
