#pragma once

#include <QHash>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

#include <memory>

class clsViews;
class NavigationCommands;
class NavigationMenu;

// The main window's navigation tree (objectName "TreeView1"): publications with their issues
// and the content bank, greeting cards, mailing lists, calendars and templates.
//
// One key names an item everywhere: its kind's prefix and its id ("!template4"), on its node,
// on its item in the pane's list and on its view flag; the id is the node's Tag. Root keys
// begin with "_". The panes' lists are QTreeWidgets whose items carry the same key, Tag and
// icon position through the item roles below; key(), tag() and image() read both alike.
//
// Nodes are added through addNode(), which keeps the order in which they were added (the tree
// state file lists expanded nodes in that order) and places the children of a sorted root by
// their text.
class NavigationTree : public QTreeWidget
{
    Q_OBJECT

public:
    enum Role { KeyRole = Qt::UserRole + 1, TagRole, ImageRole, SerialRole, SortedRole };

    explicit NavigationTree(QWidget *parent = nullptr);
    ~NavigationTree() override;

    // ---- What the tree works with -----------------------------------------------------------
    void setDatabase(const QString &connectionName); // the open connection to bvn.mdb
    QString databaseConnection() const { return m_connection; }
    void setViews(clsViews *views); // frmBrevant.m_oViews
    clsViews *views() const { return m_views; }
    void setCommands(NavigationCommands *commands);
    NavigationCommands *commands() const { return m_commands; }
    // The panes' lists by name: lvwPublications, lvwIssues, lvwGreetingCards, lvwCalendars,
    // lvwMailingLists, lvwTemplates, lvwContent, lvwMembers, lvwNever.
    void setListView(QTreeWidget *list); // by its objectName
    QTreeWidget *listView(const QString &name) const;
    NavigationMenu *popupMenu() const { return m_menu.get(); }

    // ---- Items of the tree and of the lists -------------------------------------------------
    static QString key(const QTreeWidgetItem *item);
    static void setKey(QTreeWidgetItem *item, const QString &key);
    static QVariant tag(const QTreeWidgetItem *item);
    static void setTag(QTreeWidgetItem *item, const QVariant &tag);
    static int image(const QTreeWidgetItem *item);
    static void setImage(QTreeWidgetItem *item, int position); // also sets the icon
    static bool isBold(const QTreeWidgetItem *item);
    // The width, frame included, that shows every expanded item whole, each measured as it is
    // drawn when its pane is shown (in bold).
    int itemsWidth();
    static void setBold(QTreeWidgetItem *item, bool bold);
    // A list item with key, Tag, text, icon and Visible cell ("0" shown, "1" hidden).
    static QTreeWidgetItem *addListItem(QTreeWidget *list, const QString &key, const QVariant &tag,
                                        const QString &text, int image, const QString &visibleCell = QString());

    // ---- Nodes ------------------------------------------------------------------------------
    // Creates the seven roots in their order; the five below the home root are sorted.
    void CreateRoots();
    // Adds a node under the node with parentKey (top level for an empty one). Throws BvnError
    // 35602 when the key is taken, 35601 when the parent is missing.
    QTreeWidgetItem *addNode(const QString &parentKey, const QString &key, const QString &text, int image,
                             const QVariant &tag = QVariant());
    QTreeWidgetItem *node(const QString &key) const;
    bool removeNode(const QString &key); // with its children; false when there is none
    void removeChildNodes(const QString &parentKey, bool itemsOnly);
    // Every node in the order it was added.
    QList<QTreeWidgetItem *> nodesInCollectionOrder() const;

    // Adds the node of one template, mailing list, calendar or greeting card ("Template",
    // "Mailing List", "Calendar", "Greeting Card") under its root unless it is there already;
    // a hidden item's node gets the greyed icon and is bold.
    void InsertTreeNode(const QString &type, qint32 id);
    // Marks the node with that key in bold, first adding it for a missing template or list.
    void BoldTreeItem(const QString &key);
    // Moves the bold mark from the old template node to the new one.
    void SwitchItems(const QString &newKey, const QString &oldKey);

    // ---- Clicks and keys --------------------------------------------------------------------
    // The node click: clears the bold marks, removes the nodes of hidden items that were in
    // the tree for the moment, shows and loads the node's pane, and opens the popup menu after
    // a right click or the context-menu key.
    void NodeClick(QTreeWidgetItem *node);
    QString lastNodeKey() const { return m_lastNodeKey; }
    int treeButton() const { return m_lTreeButton; } // m_lTreeButton: button of the last press
    void setTreeButton(int button) { m_lTreeButton = button; }
    int mouseX() const { return m_lMouseX; } // m_lMouseX: -100 while the keyboard asks for the menu
    // Starts in-place editing of the selected node's label; roots cannot be renamed.
    bool StartLabelEdit();

    // ---- State file tree.dat ----------------------------------------------------------------
    // The selected node's key, then a TAB and the key of each expanded node, in Windows-1252.
    void SetTreeSettings();
    void GetTreeSettings();
    static QString treeStateFile();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    // The nodes by key, kept in step with the tree's items so that a look-up by key does not
    // walk a tree of many thousand issues.
    void indexRows(const QModelIndex &parent, int first, int last, bool add);
    void indexItem(QTreeWidgetItem *item, bool add);
    QMultiHash<QString, QTreeWidgetItem *> m_nodesByKey;
    QHash<QTreeWidgetItem *, QString> m_keyOfNode;

    void restoreDefaultState();
    void reportError(const std::exception &error, const QString &source) const;
    template <typename Step>
    void guarded(const QString &source, Step step);

    QString m_connection;
    clsViews *m_views = nullptr;
    NavigationCommands *m_commands = nullptr;
    std::unique_ptr<NavigationCommands> m_defaultCommands;
    QHash<QString, QPointer<QTreeWidget>> m_lists;
    std::unique_ptr<NavigationMenu> m_menu;
    qint64 m_serial = 0;
    QString m_lastNodeKey;
    int m_lTreeButton = 0;
    int m_lMouseX = 0;
    QPersistentModelIndex m_pressedIndex; // the node under the last press, while it lasts
    bool m_pressComing = false;            // a press gave the tree the focus and has yet to arrive
    std::unique_ptr<QMouseEvent> m_earlyRelease; // that press's release, when it came first
};
