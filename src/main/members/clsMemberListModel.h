#pragma once

#include "main/members/PageCache.h"

#include "main/members/modMemberCriteria.h"
#include "shared/settings/Db.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The rows of the member list: the members of one mailing list that a view (a group choice and a
// condition) selects, in the order of one column. The model knows only how many rows there are;
// it reads them from the database a page at a time as the view asks for them and keeps a bounded
// number of pages, so a list of a million members costs no more memory than one of a thousand.
// A page that follows a page already read is found from that page's last sort key; any other
// page by its position.
class clsMemberListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { FirstName, LastName, Email, Greeting, Status, ColumnCount };
    static constexpr int MemberIdRole = Qt::UserRole + 1;
    static constexpr int PageSize = 128;
    static constexpr int MaxPages = 64;
    static constexpr int NearRows = 2000; // rows a find reads in list order before it scans the table

    explicit clsMemberListModel(QObject *parent = nullptr);

    // Selects the members anew: of this list, meeting the condition, and by group (0 any, -1 in no
    // group, else in that group). Reads the counts and the first page at once, from one state of
    // the file.
    void load(const Db &db, qint32 mailingListId, const modMemberCriteria::SqlCondition &condition, qint32 groupId);
    // Orders the rows by a column (ascending, by the text shown), and keeps that order for later loads.
    void sortByColumn(int column);
    int sortColumn() const { return m_sortColumn; }
    // Empties the list (no mailing list shown).
    void clear();

    qint32 memberCount() const { return m_count; }
    qint32 removedCount() const { return m_removed; }
    // The MemberID of a row, 0 for a row out of range.
    qint32 memberId(int row) const;
    // The first row at or after `from` whose cells contain the text (letter case ignored), or -1.
    int findNext(const QString &text, int from) const;
    // Reads one member's cells again into every row of the pages held; false when it is not held.
    bool refreshMember(qint32 memberId);

    // The status text of a member's _Status.
    static QString StatusText(const QVariant &status);
    static bool CountsAsRemoved(const QVariant &status);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // How many pages are held now, and how many statements read rows (for the benchmark and tests).
    int pagesHeld() const { return int(m_pages.size()); }
    int pageReads() const { return m_pageReads; }

private:
    struct Row {
        qint32 id = 0;
        QString cells[ColumnCount];
        QVariant key; // the sort key as the database compares it (Null kept)
    };
    QString keyExpression() const;
    QString fromWhere() const; // "FROM [Member] WHERE ..." with the view's conditions
    QVariantList baseValues() const;
    const Row *row(int r) const;
    void readPage(int page) const;
    // Keyset predicates around a row's (key, id): rows at or after it, and rows before it.
    QString atOrAfter(const QVariant &key, QVariantList &values, qint32 id) const;
    QString before(const QVariant &key, QVariantList &values, qint32 id) const;
    static Row rowFrom(const class QSqlQuery &q);
    static QString matchPredicate(const QString &statusExpr);

    Db m_db;
    qint32 m_mailingListId = 0;
    modMemberCriteria::SqlCondition m_condition;
    qint32 m_groupId = 0;
    int m_sortColumn = LastName; // the load order until a column is clicked
    qint32 m_count = 0;
    qint32 m_removed = 0;
    bool m_loaded = false;
    mutable PageCache<Row, PageSize, MaxPages> m_pages;
    mutable int m_pageReads = 0;
};
