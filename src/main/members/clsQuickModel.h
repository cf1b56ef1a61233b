#pragma once

#include "shared/settings/Db.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include <functional>

// The rows of the quick entry grid: the members a record source on Member selects, followed by
// one empty "*" row to type a new member into. Once a member is begun in the "*" row, a fresh
// "*" row stands below it, where the cursor goes when the member is done. Cells change in a
// row buffer; the buffer reaches the table only when the row is committed (the grid moving to
// another row, or the window asking), after the row check has had its say. Columns are the record source's fields by
// position; a field given an alias (TextOnly for _TextOnly) is written back to its own name.
class clsQuickModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Before a row is written: the row's cells by column, changeable; set cancel to keep the row
    // out of the table.
    using BeforeUpdate = std::function<void(int row, QVariantList &cells, bool &cancel)>;

    explicit clsQuickModel(const Db &db, QObject *parent = nullptr);

    void setRecordSource(const QString &sql, const QVariantList &values = {});
    QString RecordSource() const { return m_sql; }
    // Runs the record source again; pending changes are dropped. Throws BvnError.
    void Refresh();
    // The field name of a column of the current result (the alias where one is given).
    QString fieldName(int column) const;
    int columnOf(const QString &field) const;

    void setBeforeUpdate(BeforeUpdate check) { m_beforeUpdate = std::move(check); }
    void setHeaderCaption(int column, const QString &caption) { m_captions[column] = caption; }
    void setCheckColumn(int column) { m_checkColumn = column; }
    // The record source names a field by another name: written back under its own.
    void setAlias(const QString &alias, const QString &field) { m_aliases[alias] = field; }
    // The column whose address shows in red when a mailing would leave the member out for it.
    void setBadEmailColumn(int column) { m_badEmailColumn = column; }

    // Writes the pending row. False when the check refused it or nothing was pending.
    bool commit();
    // Drops the pending row's changes: a new row empties, a stored row gets its values back.
    void abandon();
    // What the grid asks for when Esc leaves the cell being typed in: the row being typed is
    // dropped, as Esc on the grid itself drops it, so that one Esc is enough.
    void revert() override { abandon(); }
    bool hasPending() const { return m_pendingRow >= 0; }
    int pendingRow() const { return m_pendingRow; }

    // Stored rows (the row being typed and the trailing "*" row not counted), and a row's cell.
    int storedRowCount() const { return int(m_rows.size()); }
    QVariant cell(int row, int column) const;
    bool isNewRow(int row) const { return row >= m_rows.size(); }
    // A member is being typed into the "*" row (not yet written).
    bool newRowPending() const { return m_pendingRow >= 0 && isNewRow(m_pendingRow); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Text typed or pasted into a cell loses its line breaks, TABs and NULs.
    static QString cleanText(const QString &text);

private:
    QVariantList rowCells(int row) const;
    QString storedName(int column) const;

    Db m_db;
    QString m_sql;
    QVariantList m_values;
    QStringList m_fields;   // as the result names them
    QStringList m_sources;  // the Member field each column is written to
    QList<QVariantList> m_rows;
    QVariantList m_newRow;
    int m_pendingRow = -1;
    QVariantList m_pending;
    BeforeUpdate m_beforeUpdate;
    QMap<int, QString> m_captions;
    QMap<QString, QString> m_aliases;
    int m_checkColumn = -1;
    int m_badEmailColumn = -1;
};
