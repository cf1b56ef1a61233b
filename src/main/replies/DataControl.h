#pragma once

#include "shared/settings/Db.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

class DataControl;

// The rows a data control holds, as a grid shows them. Headings given to a column stay with
// the column across reloads; only the columns the control was told may be edited can be.
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RecordsetModel(DataControl *control);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    friend class DataControl;
    DataControl *m_control;
    QSqlRecord m_fields;
    QList<QSqlRecord> m_rows;
    QMap<int, QVariant> m_headings;
};

// A data control: a database file and a record source whose rows a grid shows, with a current
// row. Setting the database opens the control's own connection to the file; Refresh runs the
// record source again. The record source's values are bound, never put into its text.
//
// The current row moves as a recordset's does: before the first row (BOF), on a row, or past
// the last (EOF); each move and each reload is followed by Reposition. A control told its
// table and key writes a changed cell to that row of the table at once, and deletes rows there.
class DataControl : public QObject
{
    Q_OBJECT

public:
    explicit DataControl(const QString &name, QObject *parent = nullptr);
    ~DataControl() override;

    void setDatabaseName(const QString &path);
    QString DatabaseName() const { return m_path; }
    void setRecordSource(const QString &sql, const QVariantList &values = {});
    QString RecordSource() const { return m_sql; }
    QVariantList RecordSourceValues() const { return m_values; }

    // Where changed cells and deleted rows are written, and which columns may be edited.
    void setUpdatable(const QString &table, const QString &keyField, const QList<int> &editableColumns);
    bool isEditable(int column) const;

    // Runs the record source again (nothing without one) and stands on the first row.
    // Throws BvnError on a database failure.
    void Refresh();
    int refreshCount() const { return m_refreshes; }
    RecordsetModel *model() const { return m_model; }
    Db database() const { return m_db; }

    int RecordCount() const { return int(m_model->m_rows.size()); }
    QString fieldName(int column) const;
    int fieldIndex(const QString &field) const;

    // The current row: -1 before the first, RecordCount() past the last.
    int AbsolutePosition() const { return m_position; }
    bool isBOF() const { return m_position < 0 || RecordCount() == 0; }
    bool isEOF() const { return m_position >= RecordCount() || RecordCount() == 0; }
    bool hasCurrentRow() const { return !isBOF() && !isEOF(); }
    // Moves past either end are allowed once; a further move that way throws 3021.
    void MoveNext();
    void MovePrevious();
    // Stands on that row (a grid's current row), -1 for none.
    void MoveTo(int row);

    // A field of the current row; throws 3021 without one.
    QVariant value(const QString &field) const;
    QVariant value(int row, int column) const;
    // Writes the cell to its row of the table, then shows it. Throws BvnError on failure.
    void setValue(int row, int column, const QVariant &value);
    // Shows a value another window stored for the row with that key (no write).
    void showStoredValue(const QVariant &key, const QString &field, const QVariant &value);
    // Deletes the rows from the table and from the control, in one transaction.
    void Delete(QList<int> rows);

Q_SIGNALS:
    void Reposition();

private:
    QString m_path;
    QString m_sql;
    QVariantList m_values;
    QString m_table;
    QString m_keyField;
    QList<int> m_editable;
    Db m_db;
    RecordsetModel *m_model;
    int m_position = -1;
    int m_refreshes = 0;
};
