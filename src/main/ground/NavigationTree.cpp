/*
 * Keeps the navigation tree in step with the database, the panes and a small state file, with keys
 * as the common currency. Nodes enter through addNode, and the model's own signals feed a key
 * index that node() reads, so lookups need no walk of the tree. Mouse, keyboard and restored state
 * all end in NodeClick, which moves the bold marks, has the commands object show the pane and may
 * open the popup menu. CreateRoots has to run before other nodes are added, since those name a
 * root as parent. Most public actions run inside guarded, which turns exceptions into reports
 * through the current commands object.
 */
#include "main/ground/NavigationTree.h"

#include "shared/util/modExtLib_Text.h"

#include "main/ground/ImageList1.h"
#include "main/ground/NavigationCommands.h"
#include "main/ground/NavigationMenu.h"
#include "platform/VbInput.h"
#include "main/ground/clsViews.h"
#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "platform/Folders.h"
#include "platform/VBCompat.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QSignalBlocker>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <functional>

namespace {

// The tree control's own error numbers.
constexpr long ElementNotFound = 35601;
constexpr long KeyNotUnique = 35602;

// One row holds what InsertTreeNode needs for a kind: the type name it is called with, where the
// name is stored, the root to hang the node under, the key prefix, and the icons for the shown and
// hidden states.
struct InsertKind {
    const char *type;
    const char *table;
    const char *idColumn;
    const char *nameColumn;
    const char *root;
    const char *prefix;
    int icon;
    int hiddenIcon;
};

// Calendars are read from the Publication table and greeting cards from the Issue table, yet each
// has its own root and key prefix. For "Template" and id 4 the row leads to SELECT TemplateName
// FROM Template WHERE TemplateID = ? and a node "!template4" under "_templates".
const InsertKind InsertKinds[] = {
    {"Template", "Template", "TemplateID", "TemplateName", "_templates", "!template", ImageList1::Template,
     ImageList1::TemplateHidden},
    {"Mailing List", "MailingList", "MailingListID", "MailingListName", "_mailinglists", "!mailinglist",
     ImageList1::MailingList, ImageList1::MailingListHidden},
    {"Calendar", "Publication", "PublicationID", "PublicationName", "_calendars", "!calendar", ImageList1::Calendar,
     ImageList1::CalendarHidden},
    {"Greeting Card", "Issue", "IssueID", "IssueName", "_cards", "!card", ImageList1::Card, ImageList1::CardHidden},
};

// The list of the panes that holds the items of an item node's kind.
QString listOfKind(const QString &key)
{
    // No prefix here is the beginning of another, so the order of the rows does not matter; a new
    // kind must keep that true or stand before the shorter prefix.
    static const std::pair<const char *, const char *> kinds[] = {
        {"!publication", "lvwPublications"}, {"!issue", "lvwIssues"},       {"!card", "lvwGreetingCards"},
        {"!calendar", "lvwCalendars"},       {"!mailinglist", "lvwMailingLists"}, {"!template", "lvwTemplates"},
    };
    for (const auto &[prefix, list] : kinds)
        if (key.startsWith(QLatin1String(prefix)))
            return QLatin1String(list);
    // Roots and other keys without a list give an empty name, which the caller looks up like any
    // other and finds no list for.
    return QString();
}

}

NavigationTree::NavigationTree(QWidget *parent)
    : QTreeWidget(parent), m_defaultCommands(std::make_unique<NavigationCommands>())
{
    setObjectName(QStringLiteral("TreeView1"));
    setColumnCount(1);
    setHeaderHidden(true);
    // Editing starts from code alone: StartLabelEdit forces it past this setting.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every node is one line of text beside its icon, bold or not; knowing that, the view places
    // a row of a long history without measuring every row before it.
    setUniformRowHeights(true);
    // The built-in commands object stands in until setCommands supplies another, so m_commands can
    // be used without a null test.
    m_defaultCommands->m_tree = this;
    m_commands = m_defaultCommands.get();
    m_menu = std::make_unique<NavigationMenu>(this);

    // The key index follows every change of the tree's items, however it is made.
    QAbstractItemModel *items = model();
    // Rows are indexed after insertion, when their indexes are valid, but must be taken out before
    // removal, while the items can still be reached through the model.
    connect(items, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) { indexRows(parent, first, last, true); });
    connect(items, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &parent, int first, int last) { indexRows(parent, first, last, false); });
    // Clearing the whole tree resets the model and does not announce each row's removal, so both
    // maps are emptied together here; otherwise they would keep pointers to deleted items.
    connect(items, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_nodesByKey.clear();
        m_keyOfNode.clear();
    });
    connect(items, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // An empty role list means that anything may have changed. Changes that name other
                // roles, such as the fonts NodeClick sets on every node, are passed over at once.
                if (!roles.isEmpty() && !roles.contains(KeyRole))
                    return;
                // Keys live in column 0, so one look at each row is enough, whatever columns the
                // change spans.
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                    QTreeWidgetItem *item = itemFromIndex(topLeft.sibling(row, 0));
                    const auto known = m_keyOfNode.constFind(item);
                    // Items not indexed yet are left to the insertion signal, and an unchanged key
                    // needs no work.
                    if (!item || known == m_keyOfNode.constEnd() || *known == key(item))
                        continue;
                    // The old key comes from m_keyOfNode because the item already carries the new
                    // one. It has to be used before the next line overwrites it.
                    m_nodesByKey.remove(*known, item);
                    m_keyOfNode.insert(item, key(item));
                    m_nodesByKey.insert(key(item), item);
                }
            });
}

// Both ends of the row range are included, as the model's signals give them.
void NavigationTree::indexRows(const QModelIndex &parent, int first, int last, bool add)
{
    for (int row = first; row <= last; ++row)
        indexItem(itemFromIndex(model()->index(row, 0, parent)), add);
}

// Updates both maps for an item and everything below it. m_keyOfNode remembers the key an item was
// filed under, so removal finds the right entry in m_nodesByKey even if the item's data has
// changed since.
void NavigationTree::indexItem(QTreeWidgetItem *item, bool add)
{
    if (!item)
        return;
    if (add) {
        m_keyOfNode.insert(item, key(item));
        m_nodesByKey.insert(key(item), item);
    } else {
        const auto known = m_keyOfNode.constFind(item);
        if (known != m_keyOfNode.constEnd()) {
            // The pair of key and item is removed, not the key alone, because other nodes may
            // share the key. The iterator is still read here, so it is erased afterwards.
            m_nodesByKey.remove(*known, item);
            m_keyOfNode.erase(known);
        }
    }
    // A branch comes and goes with its children, which raise nothing of their own.
    for (int i = 0; i < item->childCount(); ++i)
        indexItem(item->child(i), add);
}

NavigationTree::~NavigationTree()
{
    // The items are deleted after the index is gone: it must not hear of them.
    model()->disconnect(this);
}

void NavigationTree::setDatabase(const QString &connectionName)
{
    m_connection = connectionName;
}

// Without views InsertTreeNode treats every item as shown.
void NavigationTree::setViews(clsViews *views)
{
    m_views = views;
}

void NavigationTree::setCommands(NavigationCommands *commands)
{
    // Null brings back the built-in commands object. A supplied one is not owned by the tree and
    // must outlive its use here.
    m_commands = commands ? commands : m_defaultCommands.get();
    m_commands->m_tree = this;
}

void NavigationTree::setListView(QTreeWidget *list)
{
    if (!list)
        return;
    // A list registered under a name already taken replaces the earlier one. The object name has
    // to be set before this call, since it is the lookup key.
    m_lists.insert(list->objectName(), list);
    m_menu->attachList(list);
}

QTreeWidget *NavigationTree::listView(const QString &name) const
{
    // The map holds QPointers, so a list that has been destroyed gives null, just as an unknown
    // name does.
    return m_lists.value(name);
}

// ---- Items ------------------------------------------------------------------------------------

QString NavigationTree::key(const QTreeWidgetItem *item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

void NavigationTree::setKey(QTreeWidgetItem *item, const QString &key)
{
    item->setData(0, KeyRole, key);
}

QVariant NavigationTree::tag(const QTreeWidgetItem *item)
{
    return item ? item->data(0, TagRole) : QVariant();
}

void NavigationTree::setTag(QTreeWidgetItem *item, const QVariant &tag)
{
    item->setData(0, TagRole, tag);
}

int NavigationTree::image(const QTreeWidgetItem *item)
{
    return item ? item->data(0, ImageRole).toInt() : 0;
}

void NavigationTree::setImage(QTreeWidgetItem *item, int position)
{
    // The position is stored beside the icon because an icon cannot be turned back into its
    // number; NodeClick and SwitchItems read it to recognise hidden items.
    item->setData(0, ImageRole, position);
    item->setIcon(0, ImageList1::icon(position));
}

int NavigationTree::itemsWidth()
{
    // The style and font must be final before anything is measured.
    ensurePolished();
    int needed = 0;
    // Any item may turn bold when it is chosen: each is measured as the view draws it in bold,
    // for the difference of the two fonts' advances can miss the delegate's rounding by a pixel.
    const QSignalBlocker quiet(model());
    std::function<void(QTreeWidgetItem *)> measure = [&](QTreeWidgetItem *item) {
        const QModelIndex index = indexFromItem(item);
        const bool wasBold = isBold(item);
        if (!wasBold)
            setBold(item, true);
        const int width = sizeHintForIndex(index).width();
        if (!wasBold)
            setBold(item, false);
        // visualRect is relative to the scrolled viewport, so the offset is added back. An item 40
        // pixels in, scrolled by 30, shows at 10; 10 + 30 + a width of 120 needs 160.
        needed = qMax(needed, visualRect(index).x() + horizontalOffset() + width);
        // Children of a collapsed item are not visible and do not count.
        if (item->isExpanded())
            for (int i = 0; i < item->childCount(); ++i)
                measure(item->child(i));
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        measure(topLevelItem(i));
    return needed + 2 * frameWidth();
}

bool NavigationTree::isBold(const QTreeWidgetItem *item)
{
    return item && item->font(0).bold();
}

void NavigationTree::setBold(QTreeWidgetItem *item, bool bold)
{
    QFont font = item->font(0);
    // Leaving early spares the view a change signal, which matters when NodeClick clears the mark
    // on every node.
    if (font.bold() == bold)
        return;
    font.setBold(bold);
    item->setFont(0, font);
}

QTreeWidgetItem *NavigationTree::addListItem(QTreeWidget *list, const QString &key, const QVariant &tag,
                                             const QString &text, int image, const QString &visibleCell)
{
    // The constructor appends the item to the list, which then owns it.
    auto *item = new QTreeWidgetItem(list);
    item->setText(0, text);
    // A null string leaves the second column untouched, while an empty but non-null one is written
    // to it.
    if (!visibleCell.isNull())
        item->setText(1, visibleCell);
    setKey(item, key);
    setTag(item, tag);
    setImage(item, image);
    return item;
}

// ---- Nodes ------------------------------------------------------------------------------------

void NavigationTree::CreateRoots()
{
    addNode(QString(), QStringLiteral("_home"), QStringLiteral("Brevant"), ImageList1::Home);
    const struct {
        const char *key, *text;
        int icon;
    } roots[] = {
        {"_publications", "Publications", ImageList1::Publications},
        {"_cards", "Greeting Cards", ImageList1::Cards},
        {"_mailinglists", "Mailing Lists", ImageList1::MailingLists},
        {"_calendars", "Calendars", ImageList1::Calendars},
        {"_templates", "Templates", ImageList1::Templates},
    };
    for (const auto &r : roots) {
        QTreeWidgetItem *root = addNode(QStringLiteral("_home"), QLatin1String(r.key), QLatin1String(r.text), r.icon);
        // This flag makes addNode place later children by name. The home root does not carry it,
        // so these roots stay in the order of the array.
        root->setData(0, SortedRole, true);
    }
    addNode(QStringLiteral("_publications"), QStringLiteral("_contentbank"), QStringLiteral(" Content Bank"),
            ImageList1::ContentBank);
}

QTreeWidgetItem *NavigationTree::addNode(const QString &parentKey, const QString &key, const QString &text, int image,
                                         const QVariant &tag)
{
    // Both checks come before the item is created, so a refused call leaves the tree as it was and
    // leaks nothing.
    if (node(key))
        throw BvnError(KeyNotUnique, QStringLiteral("Key is not unique in collection"), QStringLiteral("TreeView1_Nodes_Add"));
    QTreeWidgetItem *parent = nullptr;
    if (!parentKey.isEmpty()) {
        parent = node(parentKey);
        if (!parent)
            throw BvnError(ElementNotFound, QStringLiteral("Element not found"), QStringLiteral("TreeView1_Nodes_Add"));
    }
    // The item is filled in before it joins the tree, so the index files it under its final key at
    // once. After insertion the tree owns it, and the returned pointer lasts only until the node
    // is removed.
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    setKey(item, key);
    setImage(item, image);
    if (tag.isValid())
        setTag(item, tag);
    // The counter only goes up, so the serial keeps the order of adding even where sorting puts a
    // node elsewhere.
    item->setData(0, SerialRole, ++m_serial);
    if (!parent) {
        addTopLevelItem(item);
    } else if (parent->data(0, SortedRole).toBool()) {
        // The program's own nodes (the Content Bank) stay in front of every item by name, a name
        // that begins with blanks too.
        int at = 0;
        // Stops at the first item whose text comes later, ignoring case; equal names go behind
        // those present. Adding "beta" to Content Bank, "Alpha", "Gamma" passes the first two and
        // inserts at 2.
        while (at < parent->childCount()
               && (NavigationTree::key(parent->child(at)).startsWith(QLatin1Char('_'))
                   || parent->child(at)->text(0).compare(text, Qt::CaseInsensitive) <= 0))
            ++at;
        parent->insertChild(at, item);
    } else {
        parent->addChild(item);
    }
    return item;
}

QTreeWidgetItem *NavigationTree::node(const QString &key) const
{
    if (key.isEmpty())
        return nullptr;
    // addNode refuses a taken key, but setKey does not check, so more than one node can be found.
    const QList<QTreeWidgetItem *> found = m_nodesByKey.values(key);
    if (found.size() < 2)
        return found.value(0, nullptr);
    // Several nodes share the key: the first of them in the tree's order, as a search finds it.
    for (QTreeWidgetItemIterator it(const_cast<NavigationTree *>(this)); *it; ++it)
        if (found.contains(*it))
            return *it;
    return nullptr;
}

bool NavigationTree::removeNode(const QString &key)
{
    QTreeWidgetItem *item = node(key);
    if (!item)
        return false;
    // Deleting the item takes it out of the tree with its children, and the model's removal signal
    // clears them from the index. Pointers to any of them are invalid afterwards.
    delete item;
    return true;
}

void NavigationTree::removeChildNodes(const QString &parentKey, bool itemsOnly)
{
    QTreeWidgetItem *parent = node(parentKey);
    if (!parent)
        return;
    // Going backwards keeps the remaining positions valid while children are deleted.
    for (int i = parent->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *child = parent->child(i);
        // With itemsOnly the program's own nodes, such as "_contentbank", stay.
        if (!itemsOnly || key(child).startsWith(QLatin1Char('!')))
            delete child;
    }
}

QList<QTreeWidgetItem *> NavigationTree::nodesInCollectionOrder() const
{
    QList<QTreeWidgetItem *> nodes;
    for (QTreeWidgetItemIterator it(const_cast<NavigationTree *>(this)); *it; ++it)
        nodes << *it;
    // The tree's order and the order of adding differ under sorted roots, so the serial decides.
    std::stable_sort(nodes.begin(), nodes.end(), [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        return a->data(0, SerialRole).toLongLong() < b->data(0, SerialRole).toLongLong();
    });
    return nodes;
}

void NavigationTree::InsertTreeNode(const QString &type, qint32 id)
{
    guarded(QStringLiteral("frmBrevant_InsertTreeNode"), [&] {
        const InsertKind *kind = nullptr;
        for (const InsertKind &k : InsertKinds)
            if (type == QLatin1String(k.type))
                kind = &k;
        // An unknown type is ignored without a report, and so is an id with no row below.
        if (!kind)
            return;
        QSqlQuery query(QSqlDatabase::database(m_connection));
        // Table and column names cannot be bound as parameters, so they come from the fixed rows
        // of InsertKinds; the id is bound.
        query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                          .arg(QLatin1String(kind->nameColumn), QLatin1String(kind->table), QLatin1String(kind->idColumn)));
        query.addBindValue(id);
        if (!query.exec())
            throw BvnError(BvnErr::DatabaseError, query.lastError().text(), QStringLiteral("frmBrevant_InsertTreeNode"));
        if (!query.next())
            return;
        const QVariant name = query.value(0);
        // A NULL name gives a text such as "New Template", while an empty name is kept as it is.
        const QString text = name.isNull() ? QStringLiteral("New ") + type : name.toString();
        const QString nodeKey = QLatin1String(kind->prefix) + QString::number(id);
        // Tested here because addNode would throw for a node that is already present, and that
        // would be reported as an error.
        if (node(nodeKey))
            return;
        const bool hidden = m_views && m_views->Archived(nodeKey);
        QTreeWidgetItem *added =
            addNode(QLatin1String(kind->root), nodeKey, text, hidden ? kind->hiddenIcon : kind->icon, id);
        if (hidden)
            setBold(added, true);
    });
}

void NavigationTree::BoldTreeItem(const QString &key)
{
    guarded(QStringLiteral("frmBrevant_BoldTreeItem"), [&] {
        for (QTreeWidgetItemIterator it(this); *it; ++it) {
            if (NavigationTree::key(*it) == key) {
                setBold(*it, true);
                return;
            }
        }
        // The id is read from the digits after the kind's word, so "!template4" asks for template
        // 4. Other kinds are not added when missing.
        if (key.contains(QLatin1String("template"), Qt::CaseInsensitive))
            InsertTreeNode(QStringLiteral("Template"), VB::CLng(modExtLib::TextAfter(key, QStringLiteral("template"))));
        else if (key.contains(QLatin1String("mailinglist"), Qt::CaseInsensitive))
            InsertTreeNode(QStringLiteral("Mailing List"), VB::CLng(modExtLib::TextAfter(key, QStringLiteral("mailinglist"))));
    });
}

void NavigationTree::SwitchItems(const QString &newKey, const QString &oldKey)
{
    // Each step goes on whatever the one before it met: the new template is marked all the same.
    try {
        if (QTreeWidgetItem *old = node(oldKey)) {
            // The stored icon position tells whether the node was there only for the moment; an
            // ordinary node just loses its bold mark. An empty or unknown old key finds no node
            // and skips both.
            if (ImageList1::isHiddenIcon(image(old)))
                removeNode(oldKey); // it was in the tree only as a bold hidden item
            else
                setBold(old, false);
        }
    } catch (...) {
    }
    BoldTreeItem(newKey);
}

// ---- Clicks and keys ----------------------------------------------------------------------------

void NavigationTree::NodeClick(QTreeWidgetItem *clicked)
{
    guarded(QStringLiteral("frmBrevant_TreeView1_NodeClick"), [&] {
        m_menu->setListPopup(false);
        m_menu->entry(QStringLiteral("mnuPopupShow"))->setVisible(false);
        const QString nodeKey = key(clicked);
        // A repeated click on the same node skips the pane and the marks, but can still open the
        // menu below.
        if (clicked && nodeKey != m_lastNodeKey) {
            m_lastNodeKey = nodeKey;
            for (QTreeWidgetItemIterator it(this); *it; ++it)
                setBold(*it, false);
            // Hidden items shown for the moment leave with the next click elsewhere.
            bool removed = true;
            // Removing a node takes away the item the iterator stands on, so the search starts
            // again after each removal until a pass finds nothing. The clicked node is spared,
            // since it is used further down.
            while (removed) {
                removed = false;
                for (QTreeWidgetItemIterator it(this); *it; ++it) {
                    if (*it != clicked && ImageList1::isHiddenIcon(image(*it))) {
                        removeNode(key(*it));
                        removed = true;
                        break;
                    }
                }
            }
            // The matching row in the pane's list is found by id, as both items carry it in their
            // Tag.
            if (QTreeWidget *list = listView(listOfKind(nodeKey))) {
                const qint64 id = tag(clicked).toLongLong();
                for (int i = 0; i < list->topLevelItemCount(); ++i) {
                    QTreeWidgetItem *item = list->topLevelItem(i);
                    if (tag(item).toLongLong() == id) {
                        list->setCurrentItem(item);
                        break;
                    }
                }
            }
            // Issues are not in this list, so a clicked issue is not made bold.
            static const char *const boldKinds[] = {"!publication", "!card", "!calendar", "!mailinglist", "!template"};
            for (const char *prefix : boldKinds)
                if (nodeKey.startsWith(QLatin1String(prefix)))
                    setBold(clicked, true);
            m_commands->ShowNodePane(clicked);
            // From here on the node is found by its key: the pane's loader may have rebuilt it.
            if (nodeKey.startsWith(QLatin1String("!mailinglist")))
                m_commands->LoadMailingList();
            // A calendar also marks the template it uses. If that template is hidden and so not in
            // the tree, BoldTreeItem adds it, and a later click on another node removes it again.
            if (nodeKey.startsWith(QLatin1String("!calendar")))
                BoldTreeItem(QStringLiteral("!template") + QString::number(m_commands->CalendarTemplateID()));
        }
        QTreeWidgetItem *current = node(nodeKey);
        // Button 2 is the right button, or the context-menu key posing as it in keyReleaseEvent.
        if (m_lTreeButton == 2 && current && currentItem()) {
            if (m_menu->SetTreeEntries(current))
                m_menu->ShowPopUpMenu();
        }
        m_lTreeButton = 0;
    });
    // Repeated outside the guarded body, so a failure cannot leave a right click pending for the
    // next call.
    m_lTreeButton = 0;
}

bool NavigationTree::StartLabelEdit()
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return false;
    // AllEditTriggers makes the view open the editor although the edit triggers are switched off.
    // The call goes through the override below, which turns roots away.
    return edit(indexFromItem(item), QAbstractItemView::AllEditTriggers, nullptr);
}

void NavigationTree::mousePressEvent(QMouseEvent *event)
{
    // Must be cleared before the stored release is replayed, or mouseReleaseEvent would store it
    // again.
    m_pressComing = false;
    m_lTreeButton = VbInput::button(event->button());
    // A persistent index follows its row when others come or go, and turns invalid if the row
    // itself is removed before the release.
    m_pressedIndex = indexAt(event->position().toPoint());
    QTreeWidget::mousePressEvent(event);
    // The click this press began ends now, after the pane left has been saved.
    if (const std::unique_ptr<QMouseEvent> release = std::move(m_earlyRelease); release && release->button() == event->button())
        mouseReleaseEvent(release.get());
}

// A press gives the tree the focus before the press itself arrives. The pane that loses the
// focus saves itself then, and saving lets waiting window events run: the press's own release
// can reach the tree first.
void NavigationTree::focusInEvent(QFocusEvent *event)
{
    m_pressComing = event->reason() == Qt::MouseFocusReason;
    QTreeWidget::focusInEvent(event);
}

void NavigationTree::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressComing) {
        // The event belongs to its sender and ends with this call, so a copy is kept for
        // mousePressEvent.
        m_earlyRelease.reset(event->clone());
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem *item = itemAt(at);
    // The item's rectangle leaves out the indentation and the expand arrow, so opening a branch is
    // not a click on its node.
    const bool onLabel = item && visualItemRect(item).contains(at);
    const bool samePress = m_pressedIndex.isValid() && itemFromIndex(m_pressedIndex) == item;
    // Cleared before NodeClick, so the finished press cannot count for a later release.
    m_pressedIndex = QPersistentModelIndex();
    if (item && samePress && onLabel)
        NodeClick(item);
    else
        m_lTreeButton = 0;
}

void NavigationTree::keyReleaseEvent(QKeyEvent *event)
{
    QTreeWidget::keyReleaseEvent(event);
    // A held key sends repeated releases. Skipping them lets the selection run on while the pane
    // loads once, at the real release.
    if (event->isAutoRepeat())
        return;
    QTreeWidgetItem *selected = currentItem();
    switch (VbInput::keyCode(event)) {
    case VbInput::KeyDelete:
        // Item keys contain "!", so the Delete key does nothing on a root.
        if (selected && key(selected).contains(QLatin1Char('!')))
            m_menu->mnuPopupDelete_Click();
        break;
    case VbInput::KeyPageUp:
    case VbInput::KeyPageDown:
    case VbInput::KeyUp:
    case VbInput::KeyDown:
        if (selected)
            NodeClick(selected);
        break;
    case VbInput::KeyF2: StartLabelEdit(); break;
    case VbInput::KeyApps:
        // Set before NodeClick because the menu opens inside it; -100 tells that no mouse position
        // goes with the request. Both values are reset afterwards.
        m_lMouseX = -100;
        m_lTreeButton = 2;
        if (selected)
            NodeClick(selected);
        m_lMouseX = 0;
        m_lTreeButton = 0;
        break;
    default: break;
    }
}

// Only item nodes can be renamed; the roots keep their names.
bool NavigationTree::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!key(currentItem()).contains(QLatin1Char('!')))
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

// ---- State file -----------------------------------------------------------------------------

QString NavigationTree::treeStateFile()
{
    // The application data folder: created when missing.
    const QString folder = Folders::documentsFolder();
    QDir().mkpath(folder);
    return Folders::withSlash(folder) + QStringLiteral("tree.dat");
}

void NavigationTree::SetTreeSettings()
{
    guarded(QStringLiteral("frmBrevant_SetTreeSettings"), [&] {
        const QString path = treeStateFile();
        if (QFile::exists(path) && !QFile::remove(path))
            throw BvnError(BvnErr::PermissionDenied, QStringLiteral("Permission denied"), QStringLiteral("frmBrevant_SetTreeSettings"));
        QString text;
        // The result looks like "!issue12", TAB, "_home", TAB, "_publications": the selected key
        // is put in front last, and each expanded key brings its own TAB.
        for (QTreeWidgetItem *n : nodesInCollectionOrder())
            if (n->isExpanded())
                text += QLatin1Char('\t') + key(n);
        QTreeWidgetItem *selected = currentItem();
        // The old file is already gone here, so with nothing selected the next GetTreeSettings
        // falls back to the default state.
        if (!selected || !selected->isSelected())
            return;
        text.prepend(key(selected));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(Codec1252::fromUnicode(text)) < 0)
            throw BvnError(BvnErr::PathFileAccess, file.errorString(), QStringLiteral("frmBrevant_SetTreeSettings"));
    });
}

void NavigationTree::GetTreeSettings()
{
    guarded(QStringLiteral("frmBrevant_GetTreeSettings"), [&] {
        const QString path = treeStateFile();
        QString text;
        if (QFile::exists(path)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw BvnError(BvnErr::PathFileAccess, file.errorString(), QStringLiteral("frmBrevant_GetTreeSettings"));
            text = Codec1252::toUnicode(file.readAll());
        }
        // A missing file and an empty one are treated alike.
        if (text.isEmpty()) {
            restoreDefaultState();
            return;
        }
        const QStringList fields = text.split(QLatin1Char('\t'));
        // Field 0 is the selection, so the expanded keys start at 1. A single key that no longer
        // exists gives up the whole state; branches opened before that stay open.
        for (int i = 1; i < fields.size(); ++i) {
            QTreeWidgetItem *expanded = node(fields.at(i));
            if (!expanded) {
                restoreDefaultState();
                return;
            }
            expanded->setExpanded(true);
        }
        QTreeWidgetItem *selected = node(fields.at(0));
        if (!selected) {
            restoreDefaultState();
            return;
        }
        // NodeClick does not move the selection itself, so it is set first, here and in
        // restoreDefaultState.
        setCurrentItem(selected);
        NodeClick(selected);
    });
}

void NavigationTree::restoreDefaultState()
{
    // Expands every node that has children, then shows the home pane. Without a home root nothing
    // is selected.
    for (QTreeWidgetItem *n : nodesInCollectionOrder())
        if (n->childCount() > 0)
            n->setExpanded(true);
    QTreeWidgetItem *home = node(QStringLiteral("_home"));
    if (!home)
        return;
    setCurrentItem(home);
    NodeClick(home);
}

// ---- Errors -----------------------------------------------------------------------------------

void NavigationTree::reportError(const std::exception &error, const QString &source) const
{
    // An error keeps its own source if it has one, which names the place nearest the failure;
    // otherwise the guarded procedure's name is filled in. Other exceptions are passed on under a
    // general error number with their text.
    if (const auto *bvn = dynamic_cast<const BvnError *>(&error)) {
        m_commands->ReportError(bvn->source().isEmpty() ? BvnError(bvn->number(), bvn->description(), source) : *bvn);
        return;
    }
    m_commands->ReportError(BvnError(BvnErr::InvalidProcedureCall, QString::fromLocal8Bit(error.what()), source));
}

// Runs a procedure's body; a failure goes to the error reporter and the procedure is left.
template <typename Step>
void NavigationTree::guarded(const QString &source, Step step)
{
    // A return inside the step leaves only the step, so code after the guarded call still runs.
    // Exceptions not derived from std::exception pass through.
    try {
        step();
    } catch (const std::exception &error) {
        reportError(error, source);
    }
}
