/*
 * Puts a question between a finished label edit and the model: the callback sees the text first,
 * and a true answer leaves the model untouched.
 */
#include "main/ground/NodeLabelDelegate.h"

#include <QLineEdit>

NodeLabelDelegate::NodeLabelDelegate(QObject *parent, AfterLabelEdit afterEdit)
    : QStyledItemDelegate(parent)
    , m_afterEdit(std::move(afterEdit))
{
}

void NodeLabelDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    // An editor of another class is asked about as an empty text.
    const QString text = line ? line->text() : QString();
    if (m_afterEdit && m_afterEdit(text))
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
}
