#pragma once

#include <QStyledItemDelegate>

#include <functional>

// The label editor of the navigation tree's nodes. When the user ends an edit (Enter, or the
// focus leaving the editor), the window is asked first with the edited text; the node takes
// the text only when the window accepts it. Escape ends the edit without asking.
class NodeLabelDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Answers true to cancel: the node keeps its old text.
    using AfterLabelEdit = std::function<bool(const QString &newString)>;

    NodeLabelDelegate(QObject *parent, AfterLabelEdit afterEdit);

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    AfterLabelEdit m_afterEdit;
};
