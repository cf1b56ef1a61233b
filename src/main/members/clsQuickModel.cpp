/*
 * Shows the rows of a query as an editable grid and writes changed rows back to the Member table.
 * Refresh runs the stored query and fills the rows; setData copies a row into a buffer at its
 * first change, and commit writes that buffer or abandon drops it. Cells are read through
 * rowCells, so the grid shows buffered values before they are stored. One row at most is pending,
 * and m_pendingRow is -1 when none is; changing a second row therefore commits the first.
 */
#include "main/members/clsQuickModel.h"

#include "main/members/clsPublishRecipients.h"
#include "platform/BvnError.h"

#include <QColor>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

clsQuickModel::clsQuickModel(const Db &db, QObject *parent)
    : QAbstractTableModel(parent)
    , m_db(db)
{
}

void clsQuickModel::setRecordSource(const QString &sql, const QVariantList &values)
{
    // Only stores the query; the rows shown stay as they are until Refresh.
    m_sql = sql;
    m_values = values;
}

void clsQuickModel::Refresh()
{
    // Runs before the reset begins, so a query that throws leaves the old rows and the pending one
    // in place.
    QSqlQuery query = m_db.exec(m_sql, m_values);
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    m_pendingRow = -1;
    m_pending.clear();
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c)
        m_fields << record.fieldName(c);
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < m_fields.size(); ++c)
            row << query.value(c);
        m_rows << row;
    }
    m_newRow = QVariantList(m_fields.size());
    endResetModel();
}

QString clsQuickModel::fieldName(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column) : QString();
}

int clsQuickModel::columnOf(const QString &field) const
{
    // Gives -1 for a field the result does not have. Letter case counts, so commit finds the key
    // only under the exact name MemberID.
    return int(m_fields.indexOf(field));
}

QString clsQuickModel::storedName(int column) const
{
    const QString name = fieldName(column);
    return m_aliases.value(name, name);
}

QVariantList clsQuickModel::rowCells(int row) const
{
    // The buffer takes precedence over the stored row. With three stored rows and a member being
    // typed, row 3 is the buffer and row 4 the empty row.
    if (row == m_pendingRow)
        return m_pending;
    return row < m_rows.size() ? m_rows.at(row) : m_newRow;
}

QVariant clsQuickModel::cell(int row, int column) const
{
    const QVariantList cells = rowCells(row);
    return column >= 0 && column < cells.size() ? cells.at(column) : QVariant();
}

int clsQuickModel::rowCount(const QModelIndex &parent) const
{
    // Three stored rows give four rows with the "*" row, and five while a new member is being
    // typed.
    return parent.isValid() ? 0 : int(m_rows.size()) + (newRowPending() ? 2 : 1);
}

int clsQuickModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QString clsQuickModel::cleanText(const QString &text)
{
    QString cleaned = text;
    for (const QChar c : {QChar(10), QChar(13), QChar(9), QChar(0)})
        cleaned.remove(c);
    return cleaned;
}

QVariant clsQuickModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QVariant value = cell(index.row(), index.column());
    if (index.column() == m_checkColumn) {
        if (role == Qt::CheckStateRole)
            return value.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        // No display text, so the number does not appear beside the check box.
        return role == Qt::EditRole ? value : QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return value.isNull() ? QVariant(QString()) : value;
    case Qt::ForegroundRole:
        // An address a mailing would leave the member out for shows in red, stored or just
        // typed into the row.
        if (index.column() == m_badEmailColumn && !value.toString().isEmpty()
            && !clsPublishRecipients::AddressFault(value.toString()).isEmpty())
            return QColor(255, 0, 0);
        return {};
    default: return {};
    }
}

bool clsQuickModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() >= m_fields.size())
        return false;
    QVariant stored = value;
    // A ticked box is stored as -1; data shows any nonzero value as ticked.
    if (index.column() == m_checkColumn && role == Qt::CheckStateRole)
        stored = value.toInt() == Qt::Checked ? -1 : 0;
    else if (role != Qt::EditRole)
        return false;
    else if (stored.typeId() == QMetaType::QString)
        stored = cleanText(stored.toString());
    const int row = index.row();
    if (m_pendingRow != row) {
        // An editor handing back a cell as it stood (the grid leaving a cell merely visited)
        // begins no row: it would write the row being typed or make an empty member.
        const QVariant before = cell(row, index.column());
        if (role == Qt::EditRole && (before.isNull() ? QString() : before.toString()) == stored.toString())
            return true;
        // If the row check refuses the other row, this edit is refused too and that row stays
        // pending. Committing a new member adds a stored row without moving the rows below, so the
        // row number still holds, and isNewRow has to be asked after this.
        if (m_pendingRow >= 0 && !commit())
            return false;
        // A member begun in the "*" row gets a fresh "*" row below it at once, so that the
        // cursor can move down out of it and the row be written.
        const bool begun = isNewRow(row);
        // Announced before m_pendingRow is set, because setting it is what makes rowCount one
        // larger; endInsertRows may follow only after that.
        if (begun)
            beginInsertRows({}, row + 1, row + 1);
        m_pending = rowCells(row);
        m_pendingRow = row;
        if (m_pending.size() < m_fields.size())
            m_pending = QVariantList(m_fields.size());
        if (begun) {
            endInsertRows();
            Q_EMIT headerDataChanged(Qt::Vertical, row, row);
        }
    }
    m_pending[index.column()] = stored;
    Q_EMIT dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return true;
}

Qt::ItemFlags clsQuickModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == m_checkColumn)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant clsQuickModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section < rowCount() - 1 ? QVariant(section + 1) : QVariant(QStringLiteral("*"));
    return m_captions.contains(section) ? m_captions.value(section) : fieldName(section);
}

bool clsQuickModel::commit()
{
    if (m_pendingRow < 0)
        return false;
    const int row = m_pendingRow;
    // The check works on a copy: if it cancels, its changes are lost and the row stays pending as
    // typed.
    QVariantList cells = m_pending;
    bool cancel = false;
    if (m_beforeUpdate)
        m_beforeUpdate(row, cells, cancel);
    if (cancel)
        return false;
    const int keyColumn = columnOf(QStringLiteral("MemberID"));
    Db::Values values;
    if (isNewRow(row)) {
        // Null cells are left out of the insert, and so is the key, which add hands back.
        for (int c = 0; c < cells.size(); ++c)
            if (c != keyColumn && !cells.at(c).isNull())
                values.append({storedName(c), cells.at(c)});
        const qint64 id = m_db.add(QStringLiteral("Member"), values);
        if (keyColumn >= 0)
            cells[keyColumn] = id;
        // The fresh row below, added when the member was begun, is the "*" row now.
        m_rows << cells;
        // The row count is unchanged, so no insertion is announced: with three stored rows it was
        // 3 + 2, and now it is 4 + 1.
        m_newRow = QVariantList(m_fields.size());
        m_pendingRow = -1;
        m_pending.clear();
        Q_EMIT headerDataChanged(Qt::Vertical, row, row + 1);
    } else {
        // The record source must contain MemberID for a stored row to be changed, since the key
        // held here picks the row to update. This refers into m_rows, so it is used up before the
        // row is overwritten below.
        const QVariantList &before = m_rows.at(row);
        for (int c = 0; c < cells.size(); ++c)
            if (c != keyColumn && cells.at(c) != before.at(c))
                values.append({storedName(c), cells.at(c)});
        // A row whose cells all ended as they began causes no update. The buffer is cleared only
        // after the write, so an exception from it leaves the row pending.
        if (!values.isEmpty())
            m_db.update(QStringLiteral("Member"), QStringLiteral("MemberID"), before.at(keyColumn), values);
        m_rows[row] = cells;
        m_pendingRow = -1;
        m_pending.clear();
    }
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

void clsQuickModel::abandon()
{
    if (m_pendingRow < 0)
        return;
    const int row = m_pendingRow;
    if (newRowPending()) {
        // The member given up is the "*" row again; the fresh row below it goes.
        beginRemoveRows({}, row + 1, row + 1);
        // Clearing m_pendingRow is what shrinks rowCount, so it stands between the begin and end
        // calls.
        m_pendingRow = -1;
        m_pending.clear();
        endRemoveRows();
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    } else {
        m_pendingRow = -1;
        m_pending.clear();
    }
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}
