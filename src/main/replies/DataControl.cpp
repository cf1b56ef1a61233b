#include "main/replies/DataControl.h"

#include "platform/BvnError.h"
#include "shared/settings/ErrorTrap.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

constexpr long NoCurrentRecord = 3021;

BvnError noCurrentRecord(const QString &source)
{
    return BvnError(NoCurrentRecord, QStringLiteral("No current record."), source);
}

}

// ---- RecordsetModel ------------------------------------------------------------------------

RecordsetModel::RecordsetModel(DataControl *control)
    : QAbstractTableModel(control)
    , m_control(control)
{
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_fields.count();
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return m_rows.at(index.row()).value(index.column());
}

bool RecordsetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_control->isEditable(index.column()))
        return false;
    // A failed write is reported as the grid's own update, and the cell keeps what is stored.
    return ErrorTrap::call(QStringLiteral("%1_%2_Update").arg(m_control->parent() ? m_control->parent()->objectName() : QString(),
                                                              m_control->objectName()),
                           [&] { m_control->setValue(index.row(), index.column(), value); });
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (m_headings.contains(section))
        return m_headings.value(section);
    return m_fields.fieldName(section);
}

bool RecordsetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::EditRole)
        return false;
    m_headings.insert(section, value);
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_control->isEditable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

// ---- DataControl ---------------------------------------------------------------------------

DataControl::DataControl(const QString &name, QObject *parent)
    : QObject(parent)
    , m_model(new RecordsetModel(this))
{
    setObjectName(name);
}

DataControl::~DataControl()
{
    if (m_db.isOpen())
        m_db.close();
}

void DataControl::setDatabaseName(const QString &path)
{
    m_path = path;
    m_db = Db::open(path, QStringLiteral("bvn_data_%1_%2").arg(objectName()).arg(quintptr(this), 0, 16));
}

void DataControl::setRecordSource(const QString &sql, const QVariantList &values)
{
    m_sql = sql;
    m_values = values;
}

void DataControl::setUpdatable(const QString &table, const QString &keyField, const QList<int> &editableColumns)
{
    m_table = table;
    m_keyField = keyField;
    m_editable = editableColumns;
}

bool DataControl::isEditable(int column) const
{
    return !m_table.isEmpty() && m_editable.contains(column);
}

void DataControl::Refresh()
{
    ++m_refreshes;
    if (m_sql.isEmpty() || !m_db.isOpen())
        return;
    QSqlQuery query(m_db.database());
    query.setForwardOnly(true);
    if (!query.prepare(m_sql))
        throw BvnError(DbErr::General, query.lastError().text(), QStringLiteral("DataControl_Refresh"));
    for (const QVariant &v : m_values)
        query.addBindValue(v);
    if (!query.exec())
        throw BvnError(DbErr::General, query.lastError().text(), QStringLiteral("DataControl_Refresh"));
    QList<QSqlRecord> rows;
    while (query.next())
        rows << query.record();
    if (query.lastError().isValid())
        throw BvnError(DbErr::General, query.lastError().text(), QStringLiteral("DataControl_Refresh"));
    const QSqlRecord fields = query.record();
    query.finish();

    m_model->beginResetModel();
    m_model->m_fields = fields;
    m_model->m_rows = rows;
    m_model->endResetModel();
    m_position = rows.isEmpty() ? -1 : 0;
    Q_EMIT Reposition();
}

QString DataControl::fieldName(int column) const
{
    return m_model->m_fields.fieldName(column);
}

int DataControl::fieldIndex(const QString &field) const
{
    return m_model->m_fields.indexOf(field);
}

void DataControl::MoveNext()
{
    if (isEOF())
        throw noCurrentRecord(QStringLiteral("DataControl_MoveNext"));
    ++m_position;
    Q_EMIT Reposition();
}

void DataControl::MovePrevious()
{
    if (isBOF())
        throw noCurrentRecord(QStringLiteral("DataControl_MovePrevious"));
    --m_position;
    Q_EMIT Reposition();
}

void DataControl::MoveTo(int row)
{
    const int to = row < 0 || row >= RecordCount() ? -1 : row;
    if (to == m_position)
        return;
    m_position = to;
    Q_EMIT Reposition();
}

QVariant DataControl::value(const QString &field) const
{
    if (!hasCurrentRow())
        throw noCurrentRecord(QStringLiteral("DataControl_Value"));
    const int column = fieldIndex(field);
    if (column < 0)
        throw BvnError(DbErr::NoSuchField, QStringLiteral("Item not found in this collection."), QStringLiteral("DataControl_Value"));
    return m_model->m_rows.at(m_position).value(column);
}

QVariant DataControl::value(int row, int column) const
{
    if (row < 0 || row >= RecordCount())
        return QVariant();
    return m_model->m_rows.at(row).value(column);
}

void DataControl::setValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= RecordCount())
        throw noCurrentRecord(QStringLiteral("DataControl_Update"));
    const int key = fieldIndex(m_keyField);
    if (m_table.isEmpty() || key < 0)
        throw BvnError(DbErr::General, QStringLiteral("The rows cannot be changed."), QStringLiteral("DataControl_Update"));
    QSqlRecord &record = m_model->m_rows[row];
    m_db.update(m_table, m_keyField, record.value(key), {{fieldName(column), value}});
    record.setValue(column, value);
    const QModelIndex first = m_model->index(row, 0);
    const QModelIndex last = m_model->index(row, m_model->columnCount() - 1);
    Q_EMIT m_model->dataChanged(first, last);
}

void DataControl::showStoredValue(const QVariant &key, const QString &field, const QVariant &value)
{
    const int keyColumn = fieldIndex(m_keyField.isEmpty() ? QStringLiteral("EmailID") : m_keyField);
    const int column = fieldIndex(field);
    if (keyColumn < 0 || column < 0)
        return;
    for (int row = 0; row < RecordCount(); ++row) {
        QSqlRecord &record = m_model->m_rows[row];
        if (record.value(keyColumn) != key)
            continue;
        record.setValue(column, value);
        Q_EMIT m_model->dataChanged(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    }
}

void DataControl::Delete(QList<int> rows)
{
    const int key = fieldIndex(m_keyField);
    if (m_table.isEmpty() || key < 0)
        throw BvnError(DbErr::General, QStringLiteral("The rows cannot be deleted."), QStringLiteral("DataControl_Delete"));
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    {
        Db::Transaction transaction(m_db);
        for (int row : rows)
            if (row >= 0 && row < RecordCount())
                m_db.remove(m_table, m_keyField, m_model->m_rows.at(row).value(key));
        transaction.commit();
    }
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int row = *it;
        if (row < 0 || row >= RecordCount())
            continue;
        m_model->beginRemoveRows(QModelIndex(), row, row);
        m_model->m_rows.removeAt(row);
        m_model->endRemoveRows();
        if (m_position > row)
            --m_position;
    }
    if (m_position >= RecordCount())
        m_position = RecordCount() == 0 ? -1 : RecordCount() - 1;
    Q_EMIT Reposition();
}
