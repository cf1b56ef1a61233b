#include "main/replies/ReplyGrid.h"

#include <QHeaderView>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyledItemDelegate>

namespace {

// Draws each cell on the background of its row's style set.
class StyleSetDelegate : public QStyledItemDelegate
{
public:
    explicit StyleSetDelegate(ReplyGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor back = m_grid->styleSetBackColor(m_grid->rowStyleSet(index.row()));
        if (back.isValid())
            option->backgroundBrush = back;
    }

private:
    ReplyGrid *m_grid;
};

}

ReplyGrid::ReplyGrid(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    verticalHeader()->setVisible(false);
    setItemDelegate(new StyleSetDelegate(this));
}

QString ReplyGrid::rowStyleSet(int row) const
{
    const auto *sqlModel = qobject_cast<const QSqlQueryModel *>(model());
    if (!sqlModel)
        return QString();
    const int column = sqlModel->record().indexOf(QStringLiteral("EmailTypeID"));
    if (column < 0)
        return QString();
    return styleSetForCategory(sqlModel->record(row).value(column).toInt());
}

int ReplyGrid::AddStyleSet(const QString &name)
{
    m_styleSets.append({name, QColor()});
    return int(m_styleSets.size()) - 1;
}

void ReplyGrid::setStyleSetBackColor(const QString &name, const QColor &color)
{
    for (StyleSet &s : m_styleSets)
        if (s.name == name)
            s.backColor = color;
}

QColor ReplyGrid::styleSetBackColor(const QString &name) const
{
    for (const StyleSet &s : m_styleSets)
        if (s.name == name)
            return s.backColor;
    return QColor();
}

QString ReplyGrid::styleSetForCategory(int emailTypeId)
{
    switch (emailTypeId) {
    case 1: return QStringLiteral("Ignored");
    case 2: return QStringLiteral("Removed");
    case 3: return QStringLiteral("Subscribed");
    case 4: return QStringLiteral("Bounceback");
    case 5: return QStringLiteral("Office");
    default: return QString();
    }
}
