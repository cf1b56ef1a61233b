/*
 * Serves a table of members whose order is fixed by a list of ids, fetching names and addresses
 * only when a view asks for a cell. A request goes from data to cells, which lets the page cache
 * call readPage if the row's page is not held. Pages are keyed by row position, so whatever
 * changes the ids must also drop the pages it affects.
 */
#include "main/members/clsMemberIdModel.h"

#include "main/members/modGroups.h"
#include "platform/BvnError.h"
#include "shared/util/modExtLib_Text.h"

#include <QSqlQuery>

#include <algorithm>

clsMemberIdModel::clsMemberIdModel(QObject *parent) : QAbstractTableModel(parent) {}

void clsMemberIdModel::setIds(const Db &db, QList<qint32> ids)
{
    // The ids and the cached pages change together inside the reset, since an old page would show
    // other members' names at the same row numbers.
    beginResetModel();
    m_db = db;
    m_ids = std::move(ids);
    m_pages.clear();
    endResetModel();
}

void clsMemberIdModel::append(const QList<qint32> &ids)
{
    if (ids.isEmpty())
        return;
    // The range given to Qt is inclusive and must be announced before m_ids grows. With 130 rows
    // and 3 new ids it is 130 to 132, and page (130 - 1) / 128 = 1 is dropped.
    const int first = int(m_ids.size());
    beginInsertRows(QModelIndex(), first, first + int(ids.size()) - 1);
    // The last page may have been read short; it is read again with its new rows.
    if (first > 0)
        m_pages.remove((first - 1) / PageSize);
    m_ids += ids;
    endInsertRows();
}

void clsMemberIdModel::clear()
{
    beginResetModel();
    m_ids.clear();
    m_pages.clear();
    endResetModel();
}

qint32 clsMemberIdModel::memberId(int row) const
{
    return row >= 0 && row < m_ids.size() ? m_ids.at(row) : 0;
}

void clsMemberIdModel::readPage(int page) const
{
    const int from = page * PageSize;
    // The last page is cut to what is left: with 130 ids, page 1 starts at 128 and takes 2.
    const QList<qint32> slice = m_ids.mid(from, std::min(PageSize, int(m_ids.size()) - from));
    QHash<qint32, Cells> found;
    found.reserve(slice.size());
    // The database may return the rows in any order, so they are gathered by id first and then
    // laid out in the order of the slice.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT MemberID, FirstName, LastName, Email FROM [Member] "
                                           "WHERE MemberID IN (SELECT value FROM json_each(?))"),
                            {modGroups::IdArray(slice)});
    while (q.next()) {
        Cells c;
        c.name = modExtLib::ValueOrDefault(q.value(1), QString()).toString() + QLatin1Char(' ')
                 + modExtLib::ValueOrDefault(q.value(2), QString()).toString();
        c.email = modExtLib::ValueOrDefault(q.value(3), QString()).toString();
        found.insert(q.value(0).toInt(), c);
    }
    QList<Cells> rows;
    rows.reserve(slice.size());
    for (const qint32 id : slice)
        rows.append(found.value(id)); // a member deleted meanwhile shows empty
    m_pages.insert(page, std::move(rows));
}

// The pointer leads into the cache and may dangle once another page is read, so it should be used
// at once and not kept.
const clsMemberIdModel::Cells *clsMemberIdModel::cells(int row) const
{
    if (row < 0 || row >= m_ids.size())
        return nullptr;
    return m_pages.at(row, [this](int page) { readPage(page); });
}

int clsMemberIdModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int clsMemberIdModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant clsMemberIdModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The id is answered from m_ids alone, so asking for it reads no page.
    if (role == MemberIdRole)
        return memberId(index.row());
    // The tip shows a text too long for its column whole.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const Cells *c = cells(index.row());
    if (!c)
        return {};
    return index.column() == Name ? c->name : c->email;
}

QVariant clsMemberIdModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == Name)
        return QStringLiteral("Name");
    if (section == Email)
        return QStringLiteral("Email");
    return {};
}
