#include "main/replies/ReplyGrid.h"

#include "main/replies/DataControl.h"
#include "platform/VBCompat.h"
#include "shared/util/modExtLib_Dates.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QStyledItemDelegate>

// Draws each cell on the background of its row's style set, shows drop-down and date columns
// as text, and edits a drop-down column in a list of the shown field.
class ReplyGridDelegate : public QStyledItemDelegate
{
public:
    explicit ReplyGridDelegate(ReplyGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    // Hands the open list's choice to the grid and closes it.
    void commitOpenEditor()
    {
        if (!m_editor)
            return;
        QWidget *editor = m_editor;
        Q_EMIT commitData(editor);
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_grid->dropDowns().contains(index.column()))
            return QStyledItemDelegate::createEditor(parent, option, index);
        const ReplyGrid::DropDown d = m_grid->dropDowns().value(index.column());
        auto *list = new QComboBox(parent);
        list->setObjectName(QStringLiteral("SSDBDropDown"));
        const int value = d.list->fieldIndex(d.listField);
        const int shown = d.list->fieldIndex(d.displayField);
        for (int row = 0; row < d.list->RecordCount(); ++row)
            list->addItem(d.list->value(row, shown).toString(), d.list->value(row, value));
        auto *self = const_cast<ReplyGridDelegate *>(this);
        self->m_editor = list;
        connect(list, &QComboBox::activated, m_grid, [grid = m_grid] { Q_EMIT grid->CloseUp(); });
        return list;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *list = qobject_cast<QComboBox *>(editor); list && m_grid->dropDowns().contains(index.column())) {
            list->setCurrentIndex(list->findData(index.data(Qt::EditRole)));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *list = qobject_cast<QComboBox *>(editor); list && m_grid->dropDowns().contains(index.column())) {
            if (list->currentIndex() >= 0 && list->currentData() != index.data(Qt::EditRole))
                model->setData(index, list->currentData(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (editor == m_editor)
            const_cast<ReplyGridDelegate *>(this)->m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor back = m_grid->styleSetBackColor(m_grid->rowStyleSet(index.row()));
        if (back.isValid())
            option->backgroundBrush = back;
        option->text = m_grid->cellText(index.row(), index.column());
    }

private:
    ReplyGrid *m_grid;
    QPointer<QWidget> m_editor;
};

ReplyGrid::ReplyGrid(QWidget *parent)
    : QTableView(parent)
    , m_delegate(new ReplyGridDelegate(this))
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    setItemDelegate(m_delegate);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ReplyGrid::HeadClick);
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { Q_EMIT DblClick(); });
}

void ReplyGrid::setDataControl(DataControl *data)
{
    m_data = data;
    setModel(data->model());
    connect(data->model(), &QAbstractItemModel::modelReset, this, &ReplyGrid::applyColumns);
    connect(data, &DataControl::Reposition, this, &ReplyGrid::followControl);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (!m_bFollowing && m_data)
            m_data->MoveTo(current.isValid() ? current.row() : -1);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Q_EMIT SelChange(); });
    applyColumns();
}

void ReplyGrid::followControl()
{
    if (!m_data || m_bFollowing)
        return;
    m_bFollowing = true;
    const int row = m_data->hasCurrentRow() ? m_data->AbsolutePosition() : -1;
    if (row < 0) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else if (currentIndex().row() != row) {
        int column = 0;
        while (column < model()->columnCount() && isColumnHidden(column))
            ++column;
        const QModelIndex at = model()->index(row, column);
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        scrollTo(at);
    }
    m_bFollowing = false;
}

void ReplyGrid::setColumn(int index, const QString &heading, bool visible, int width)
{
    m_columns.insert(index, {heading, visible, width});
    applyColumns();
}

void ReplyGrid::setDropDown(int column, DataControl *list, const QString &listField, const QString &displayField)
{
    m_dropDowns.insert(column, {list, listField, displayField});
}

void ReplyGrid::setDateColumn(int column)
{
    if (!m_dateColumns.contains(column))
        m_dateColumns << column;
}

void ReplyGrid::applyColumns()
{
    if (!model())
        return;
    for (auto it = m_columns.cbegin(); it != m_columns.cend(); ++it) {
        if (it.key() >= model()->columnCount())
            continue;
        if (!it->heading.isEmpty())
            model()->setHeaderData(it.key(), Qt::Horizontal, it->heading);
        setColumnHidden(it.key(), !it->visible);
        if (it->visible && it->width > 0)
            setColumnWidth(it.key(), it->width);
    }
}

QString ReplyGrid::dropDownText(int column, const QVariant &value) const
{
    const DropDown d = m_dropDowns.value(column);
    if (!d.list || value.isNull())
        return QString();
    const int key = d.list->fieldIndex(d.listField);
    const int shown = d.list->fieldIndex(d.displayField);
    for (int row = 0; row < d.list->RecordCount(); ++row)
        if (d.list->value(row, key) == value)
            return d.list->value(row, shown).toString();
    // A value the list does not hold shows as stored.
    return value.toString();
}

QString ReplyGrid::cellText(int row, int column) const
{
    if (!model())
        return QString();
    const QVariant value = model()->index(row, column).data(Qt::EditRole);
    if (m_dropDowns.contains(column))
        return dropDownText(column, value);
    if (isDateColumn(column))
        return DateTimeText(value);
    return value.toString();
}

QString ReplyGrid::DateTimeText(const QVariant &stored)
{
    if (stored.isNull())
        return QString();
    const QDateTime when = VB::FromIsoDateTime(stored.toString());
    if (!when.isValid())
        return stored.toString();
    return modExtLib::DateAndTimeText(when);
}

void ReplyGrid::Update()
{
    m_delegate->commitOpenEditor();
}

QList<int> ReplyGrid::SelBookmarks() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString ReplyGrid::rowStyleSet(int row) const
{
    if (!model() || model()->columnCount() < 2)
        return QString();
    const QVariant id = model()->index(row, 1).data(Qt::EditRole);
    return id.isNull() ? QString() : styleSetForCategory(id.toInt());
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
