/*
 * Shows the members of one mailing list, optionally narrowed by a condition and a group, as a
 * table sorted by one column with the MemberID breaking ties. Loading counts the rows and reads
 * the first page; later pages are read when a row is asked for, starting where possible from the
 * edge row of a neighbouring page. Paging and searching rely on one strict order of sort key and
 * id, in which NULL keys come first. The filter's SQL and its values are built separately, so
 * their placeholders must stay in the same sequence.
 */
#include "main/members/clsMemberListModel.h"

#include "platform/BvnError.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// The SQL counterpart of StatusText, used for sorting and searching while StatusText makes the
// text shown; the two must give the same words. A NULL status satisfies neither comparison and so
// ends at 'Subscribed'.
const QString StatusExpr = QStringLiteral("(CASE WHEN [Member].[_Status] = -1 THEN 'Removed' "
                                          "WHEN [Member].[_Status] > 1 THEN 'Bounceback Removal' "
                                          "ELSE 'Subscribed' END)");
const QString IdExpr = QStringLiteral("[Member].[MemberID]");

// A text to look for inside a cell, as a Like pattern with '\' as escape.
QString containsPattern(const QString &text)
{
    // The text 50%_a becomes %50\%\_a%, so its percent sign and underscore are looked for as plain
    // characters. An empty text becomes %%, which matches any value that is not NULL.
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

}

clsMemberListModel::clsMemberListModel(QObject *parent) : QAbstractTableModel(parent) {}

QString clsMemberListModel::StatusText(const QVariant &status)
{
    if (status.isNull() || !status.isValid())
        return QStringLiteral("Subscribed");
    const int s = status.toInt();
    if (s == -1)
        return QStringLiteral("Removed");
    // Only values from 2 up count as bounceback removals: 2 gives "Bounceback Removal", while 0
    // and 1 give "Subscribed".
    if (s > 1)
        return QStringLiteral("Bounceback Removal");
    return QStringLiteral("Subscribed");
}

// Answers true for exactly those values that StatusText does not call "Subscribed". The sum in
// load applies the same test in SQL, so a change here belongs there too.
bool clsMemberListModel::CountsAsRemoved(const QVariant &status)
{
    if (status.isNull() || !status.isValid())
        return false;
    const int s = status.toInt();
    return s == -1 || s > 1;
}

void clsMemberListModel::load(const Db &db, qint32 mailingListId, const modMemberCriteria::SqlCondition &condition,
                              qint32 groupId)
{
    // The filter is stored because each later page read and search builds its query from it again.
    // The sort column is not touched and carries over from one load to the next.
    beginResetModel();
    m_db = db;
    m_mailingListId = mailingListId;
    m_condition = condition;
    m_groupId = groupId;
    m_pages.clear();
    m_count = 0;
    m_removed = 0;
    m_loaded = false;
    try {
        // The counts and the first page are read from one state of the file, so that the rows
        // the view shows first agree with the counts beside them whatever another program
        // commits in between.
        const Db::ReadTogether together(m_db);
        {
            // Over no rows SUM yields NULL, which toInt turns into 0. The inner block ends this
            // query before the page is read.
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN [Member].[_Status] = -1 OR "
                                                   "[Member].[_Status] > 1 THEN 1 ELSE 0 END) ")
                                        + fromWhere(),
                                    baseValues());
            if (q.next()) {
                m_count = q.value(0).toInt();
                m_removed = q.value(1).toInt();
            }
        }
        // m_count must be set by now, as readPage works out from it how many rows to ask for.
        // Called directly, a failing read throws out of load, whereas through row() the cache
        // would swallow a BvnError.
        if (m_count > 0)
            readPage(0);
        m_loaded = true;
    } catch (...) {
        // The reset has to be closed before the exception travels on, or attached views would wait
        // for its end. m_loaded stays false in that case.
        endResetModel();
        throw;
    }
    endResetModel();
}

void clsMemberListModel::sortByColumn(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // The held pages go because both their rows and their stored keys belong to the old column.
    // The counts stay, since sorting does not change which members are listed.
    beginResetModel();
    m_sortColumn = column;
    m_pages.clear();
    endResetModel();
}

void clsMemberListModel::clear()
{
    // The database and filter are kept; with a count of 0, row() and findNext return before
    // running any query.
    beginResetModel();
    m_pages.clear();
    m_count = 0;
    m_removed = 0;
    m_loaded = false;
    endResetModel();
}

// This one expression is selected as the key, sorted by and compared against. If those uses
// differed, pages would skip or repeat rows.
QString clsMemberListModel::keyExpression() const
{
    switch (m_sortColumn) {
    case FirstName: return QStringLiteral("[Member].[FirstName]");
    case Email: return QStringLiteral("[Member].[Email]");
    case Greeting: return QStringLiteral("[Member].[Greeting]");
    case Status: return StatusExpr;
    default: return QStringLiteral("[Member].[LastName]");
    }
}

QString clsMemberListModel::fromWhere() const
{
    // The text must begin with exactly "FROM [Member]", because findNext replaces that many
    // characters at its start.
    QString sql = QStringLiteral("FROM [Member] WHERE [Member].[MailingListID] = ?");
    // The brackets keep an OR inside the condition from reaching past the list's own test.
    if (!m_condition.isEmpty())
        sql += QStringLiteral(" AND (") + m_condition.sql + QLatin1Char(')');
    // Group -1 stands for members in no group and takes no value, 0 for no group filter, and any
    // other number is bound as the last value.
    if (m_groupId == -1)
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM [GroupMember] WHERE [GroupMember].[MemberID] = [Member].[MemberID])");
    else if (m_groupId != 0)
        sql += QStringLiteral(" AND [Member].[MemberID] IN (SELECT [GroupMember].[MemberID] FROM [GroupMember] "
                              "WHERE [GroupMember].[GroupID] = ?)");
    return sql;
}

QVariantList clsMemberListModel::baseValues() const
{
    // The sequence follows the placeholders of fromWhere: list, condition, group. Values for
    // anything added behind that text are appended after these.
    QVariantList values{m_mailingListId};
    values += m_condition.values;
    if (m_groupId != 0 && m_groupId != -1)
        values << m_groupId;
    return values;
}

// Builds the test for rows at or behind a position and appends its values, so it must be called
// when the values of all earlier placeholders are already in the list. From key B and id 7 it
// takes B/7, B/9 and C/2 but not B/5.
QString clsMemberListModel::atOrAfter(const QVariant &key, QVariantList &values, qint32 id) const
{
    const QString k = keyExpression();
    // NULL keys sort first, so every row with a key lies behind this position, along with the NULL
    // rows whose id is not lower.
    if (key.isNull()) {
        values << id;
        return QStringLiteral("(%1 IS NOT NULL OR %2 >= ?)").arg(k, IdExpr);
    }
    values << key << key << id;
    return QStringLiteral("(%1 >= ? AND (%1 > ? OR %2 >= ?))").arg(k, IdExpr);
}

// The exact opposite of atOrAfter: for the same position, each row of the list satisfies one of
// the two tests and not both. NULL keys therefore have to be let in by name when the position has
// a key, as a comparison with NULL is not true.
QString clsMemberListModel::before(const QVariant &key, QVariantList &values, qint32 id) const
{
    const QString k = keyExpression();
    if (key.isNull()) {
        values << id;
        return QStringLiteral("(%1 IS NULL AND %2 < ?)").arg(k, IdExpr);
    }
    values << key << key << id;
    return QStringLiteral("(%1 IS NULL OR %1 < ? OR (%1 = ? AND %2 < ?))").arg(k, IdExpr);
}

// Expects seven columns in a fixed sequence: the id, the four texts in the order of the table's
// columns, the status and the sort key.
clsMemberListModel::Row clsMemberListModel::rowFrom(const QSqlQuery &q)
{
    Row r;
    r.id = q.value(0).toInt();
    for (int c = 0; c < Status; ++c) {
        const QVariant v = q.value(c + 1);
        r.cells[c] = v.isNull() ? QString() : v.toString();
    }
    r.cells[Status] = StatusText(q.value(5));
    // The key stays a QVariant so that NULL and an empty text remain distinct; they sort at
    // different places and need different tests.
    r.key = q.value(6);
    return r;
}

void clsMemberListModel::readPage(int page) const
{
    const QString columns = QStringLiteral("SELECT [Member].[MemberID], [Member].[FirstName], [Member].[LastName], "
                                           "[Member].[Email], [Member].[Greeting], [Member].[_Status], %1 ")
                                .arg(keyExpression());
    const QString order = QStringLiteral(" ORDER BY %1, %2").arg(keyExpression(), IdExpr);
    const QString reverse = QStringLiteral(" ORDER BY %1 DESC, %2 DESC").arg(keyExpression(), IdExpr);
    // The last page asks only for what is left: if PageSize were 100, page 2 of 250 rows would
    // want 50.
    const int wanted = std::min(PageSize, int(m_count) - page * PageSize);
    QVariantList values = baseValues();
    QString sql;
    bool backwards = false;
    // These pointers lead into the cache and are used only before the insert at the end, which may
    // drop the very page they point to.
    const auto *prev = m_pages.find(page - 1);
    const auto *nextPage = m_pages.find(page + 1);
    if (prev && !prev->rows.isEmpty()) {
        const Row &last = prev->rows.last();
        // atOrAfter includes its own position, so the id is raised by one to start behind the last
        // row: after B/7 the page begins at B/8 or later.
        sql = columns + fromWhere() + QStringLiteral(" AND ") + atOrAfter(last.key, values, last.id + 1) + order +
              QStringLiteral(" LIMIT %1").arg(wanted);
    } else if (nextPage && !nextPage->rows.isEmpty()) {
        // Scrolling upwards, the rows wanted are those nearest before the next page. Reading in
        // descending order makes LIMIT keep these, and they are turned round below.
        const Row &first = nextPage->rows.first();
        sql = columns + fromWhere() + QStringLiteral(" AND ") + before(first.key, values, first.id) + reverse +
              QStringLiteral(" LIMIT %1").arg(wanted);
        backwards = true;
    } else {
        // With no neighbour held, as after a jump of the scroll bar, the rows are counted off from
        // the start of the list. The product is taken in 64 bits so that it cannot overflow an
        // int.
        sql = columns + fromWhere() + order + QStringLiteral(" LIMIT %1 OFFSET %2").arg(wanted).arg(qint64(page) * PageSize);
    }
    QSqlQuery q = m_db.exec(sql, values);
    ++m_pageReads;
    QList<Row> rows;
    rows.reserve(wanted);
    while (q.next())
        rows.push_back(rowFrom(q));
    if (backwards)
        std::reverse(rows.begin(), rows.end());
    m_pages.insert(page, std::move(rows));
}

const clsMemberListModel::Row *clsMemberListModel::row(int r) const
{
    if (r < 0 || r >= m_count)
        return nullptr;
    // Gives null also when the read fails with a BvnError or the page came back too short. The
    // pointer holds only until another page is read, which may push this one out.
    return m_pages.at(r, [this](int page) { readPage(page); });
}

qint32 clsMemberListModel::memberId(int r) const
{
    // This may read a page from the database, and 0 covers both a row out of range and one that
    // could not be read.
    const Row *found = row(r);
    return found ? found->id : 0;
}

// Holds five placeholders, four for the texts and one for the status, so whoever uses it must bind
// the pattern five times at the matching place.
QString clsMemberListModel::matchPredicate(const QString &statusExpr)
{
    QStringList parts;
    for (const char *f : {"FirstName", "LastName", "Email", "Greeting"})
        parts << QStringLiteral("[Member].[%1] LIKE ? ESCAPE '\\'").arg(QLatin1String(f));
    parts << statusExpr + QStringLiteral(" LIKE ? ESCAPE '\\'");
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Returns the number of the first matching row at or after `from`, or -1. It searches a stretch of
// rows in list order, then if needed the rest of the table, and finally turns the match's key and
// id into a row number.
int clsMemberListModel::findNext(const QString &text, int from) const
{
    if (from < 0)
        from = 0;
    if (from >= m_count)
        return -1;
    const Row *start = row(from);
    if (!start)
        throw BvnError(3000, QStringLiteral("The member list could not be read."), QStringLiteral("clsMemberListModel_findNext"));
    // Copied rather than referred to, so the position does not depend on the page staying in the
    // cache.
    const QVariant startKey = start->key;
    const qint32 startId = start->id;

    const QString pattern = containsPattern(text);
    QVariant key;
    qint32 id = 0;
    bool found = false;
    {
        // The rows just after the search position first, a bounded number of them in list order:
        // the usual find stops there.
        QVariantList values;
        // Here the match test stands in the SELECT list, ahead of FROM, so its five patterns are
        // bound before the values of the filter and the range.
        values << pattern << pattern << pattern << pattern << pattern;
        values += baseValues();
        const QString range = atOrAfter(startKey, values, startId);
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1, %2, %3 ").arg(IdExpr, keyExpression(), matchPredicate(StatusExpr)) +
                                    fromWhere() + QStringLiteral(" AND ") + range +
                                    QStringLiteral(" ORDER BY %1, %2 LIMIT %3").arg(keyExpression(), IdExpr).arg(NearRows),
                                values);
        int seen = 0;
        while (q.next()) {
            ++seen;
            key = q.value(1);
            id = q.value(0).toInt();
            // A NULL text can make the whole test NULL instead of 0; toInt reads both as no match.
            if (q.value(2).toInt() != 0) {
                found = true;
                break;
            }
        }
        // Fewer rows than the limit means the list ended within this stretch, so there is nothing
        // further to search.
        if (!found && seen < NearRows)
            return -1;
    }
    if (!found) {
        // Further on, the table is read through once in its stored order, which is much faster than
        // visiting a long list's rows in the order of a column, and the first match in list order kept.
        QVariantList values = baseValues();
        // After a stretch without a match, key and id hold its last row, and id + 1 goes on right
        // behind it. The test now stands in the WHERE clause after the range, so the patterns are
        // bound last.
        const QString range = atOrAfter(key, values, id + 1);
        for (int i = 0; i < ColumnCount; ++i)
            values << pattern;
        QString from = fromWhere();
        from.replace(0, QStringLiteral("FROM [Member]").size(), QStringLiteral("FROM [Member] NOT INDEXED"));
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1, %2 ").arg(IdExpr, keyExpression()) + from + QStringLiteral(" AND ") +
                                    range + QStringLiteral(" AND ") + matchPredicate(StatusExpr) +
                                    QStringLiteral(" ORDER BY %1, %2 LIMIT 1").arg(keyExpression(), IdExpr),
                                values);
        if (!q.next())
            return -1;
        id = q.value(0).toInt();
        key = q.value(1);
    }

    // The number of rows before the match is its row number, as rows count from 0: 41 earlier rows
    // make it row 41.
    QVariantList countValues = baseValues();
    const QString earlier = before(key, countValues, id);
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) ") + fromWhere() + QStringLiteral(" AND ") + earlier, countValues).toInt();
}

bool clsMemberListModel::refreshMember(qint32 memberId)
{
    // The NULL fills the place of the sort key that rowFrom reads. The list's filter is not
    // applied, so a member who no longer meets it is still refreshed.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT [Member].[MemberID], [Member].[FirstName], [Member].[LastName], "
                                           "[Member].[Email], [Member].[Greeting], [Member].[_Status], NULL "
                                           "FROM [Member] WHERE [Member].[MemberID] = ?"),
                            {memberId});
    if (!q.next())
        return false;
    const Row fresh = rowFrom(q);
    // False comes back when the member is gone from the database or is on no held page; in the
    // second case the next read of its page brings the new values anyway. The counts stay as load
    // set them.
    bool held = false;
    for (auto it = m_pages.pages().begin(); it != m_pages.pages().end(); ++it) {
        for (int i = 0; i < it->rows.size(); ++i) {
            Row &r = it->rows[i];
            if (r.id != memberId)
                continue;
            // The sort key stays: the row keeps its place until the next load.
            for (int c = 0; c < ColumnCount; ++c)
                r.cells[c] = fresh.cells[c];
            const int at = it.key() * PageSize + i;
            Q_EMIT dataChanged(index(at, 0), index(at, ColumnCount - 1));
            held = true;
        }
    }
    return held;
}

int clsMemberListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int clsMemberListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant clsMemberListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != MemberIdRole))
        return {};
    const Row *r = row(index.row());
    if (!r)
        return {};
    // The id lies in the row itself, so asking for it can cause a page read just as asking for a
    // text does.
    if (role == MemberIdRole)
        return r->id;
    return r->cells[index.column()];
}

QVariant clsMemberListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles are left to Qt's own answer.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *captions[ColumnCount] = {"First Name", "Last Name", "Email Address", "Greeting", "Status"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}
