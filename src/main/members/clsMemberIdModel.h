#pragma once

#include "main/members/PageCache.h"

#include "shared/settings/Db.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

// The rows of a list of members given by their ids in a fixed order (the members that may be
// chosen, the members chosen, the members of a group): "Name" (first name, one blank, last name)
// and "Email". The ids are all held, four bytes a row; the names and addresses are read from the
// database by id a page at a time as the view asks for them, and a bounded number of pages is
// kept, so a list of a hundred thousand members is shown at once.
class clsMemberIdModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Name, Email, ColumnCount };
    static constexpr int MemberIdRole = Qt::UserRole + 1;
    static constexpr int PageSize = 128;
    static constexpr int MaxPages = 64;

    explicit clsMemberIdModel(QObject *parent = nullptr);

    // Shows these members, in this order.
    void setIds(const Db &db, QList<qint32> ids);
    // Appends members after the last row.
    void append(const QList<qint32> &ids);
    void clear();

    const QList<qint32> &ids() const { return m_ids; }
    // The MemberID of a row, 0 for a row out of range.
    qint32 memberId(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int pagesHeld() const { return int(m_pages.size()); }

private:
    struct Cells {
        QString name;
        QString email;
    };
    const Cells *cells(int row) const;
    void readPage(int page) const;

    Db m_db;
    QList<qint32> m_ids;
    mutable PageCache<Cells, PageSize, MaxPages> m_pages;
};
