#pragma once

#include "shared/settings/Db.h"

#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <optional>

// A table opened with one of its indexes, as the windows keep the tables they look rows up in
// for as long as they run: the table and the index must exist when it is opened, and a seek
// finds the first row whose index fields equal the keys.
class TableRecordset
{
public:
    void open(const Db &db, const QString &table, const QString &index);
    // Fails (BvnError 3420) when the recordset is not open, as closing a closed one does.
    void close();
    bool isOpen() const { return m_open; }

    QString table() const { return m_table; }
    QString index() const { return m_index; }
    std::optional<QSqlRecord> Seek(const QVariantList &keys) const;
    Db database() const { return m_db; }

private:
    Db m_db;
    QString m_table;
    QString m_index;
    bool m_open = false;
};
