// The main window's mailing-list panes: the list of mailing lists with its mouse and keys, and one
// list with its name, its tabs, members, groups, excluded addresses and reply pages.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/ground/MailingListLoader.h"
#include "main/members/PaneEventHook.h"
#include "main/replies/DataControl.h"
#include "main/ground/ImageList1.h"
#include "main/ground/MyTab.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/PaneListLoader.h"
#include "platform/VbInput.h"
#include "main/ground/clsViews.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QGuiApplication>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

void frmBrevant::connectMailingListPanes()
{
    if (m_bMailingListPanesConnected)
        return;
    m_bMailingListPanesConnected = true;
    Ui::frmBrevant &ui = *m_ui;

    QLineEdit *title = ui.txtMailingListTitle;
    title->setProperty("Tag", QString());
    PaneEventHook::attach(m_oPaneHooks.get(), title, [this](QObject *, QEvent *event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: txtMailingListTitle_MouseDown(); break;
        case QEvent::FocusIn:
            // After the box has taken the focus, so that the selection is not undone by it.
            QTimer::singleShot(0, this, [this] { txtMailingListTitle_GotFocus(); });
            break;
        case QEvent::FocusOut: txtMailingListTitle_LostFocus(); break;
        case QEvent::KeyPress: {
            int key = static_cast<QKeyEvent *>(event)->text().isEmpty() ? 0 : static_cast<QKeyEvent *>(event)->text().at(0).unicode();
            const int qtKey = static_cast<QKeyEvent *>(event)->key();
            if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
                key = 13;
            if (key == 0)
                return false;
            txtMailingListTitle_KeyPress(key);
            return key == 0;
        }
        default: break;
        }
        return false;
    });

    QTreeWidget *lists = ui.lvwMailingLists;
    connect(lists, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { lvwMailingLists_ItemClick(item); });
    PaneEventHook::attach(m_oPaneHooks.get(), lists->viewport(), [this](QObject *, QEvent *event) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            lvwMailingLists_MouseDown(VbInput::button(mouse->button()), mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            m_lastListPress = mouse->position().toPoint();
            lvwMailingLists_DblClick();
            return true;
        }
        return false;
    });
    PaneEventHook::attachListKeys(
        m_oPaneHooks.get(), lists, [this](int keyAscii) { lvwMailingLists_KeyPress(keyAscii); },
        [this](int keyCode) { lvwMailingLists_KeyUp(keyCode); });
    connect(ui.cmdEditMailingList, &QToolButton::clicked, this, &frmBrevant::cmdEditMailingList_Click);

    connectNeverPane();
    connect(ui.cmdQuickEntry, &QToolButton::clicked, this, &frmBrevant::cmdQuickEntry_Click);
}

void frmBrevant::LoadMailingLists()
{
    connectMailingListPanes();
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadMailingLists"), [&] {
        m_oMailingLists.open(modBrevant::m_oMainDatabase, QStringLiteral("MailingList"), QStringLiteral("MailingListID"),
                             QStringLiteral("SELECT * FROM MailingList ORDER BY MailingListName"));
        MailingListLoader::LoadMailingLists(*TreeView1());
        // The list view's own default: its first entry selected.
        QTreeWidget *list = m_ui->lvwMailingLists;
        if (list->topLevelItemCount() > 0 && !list->currentItem()) {
            list->setCurrentItem(list->topLevelItem(0));
            list->topLevelItem(0)->setSelected(true);
        }
        m_ui->cmdEditMailingList->setEnabled(list->topLevelItemCount() > 0);
    });
}

void frmBrevant::LoadMailingList()
{
    connectMailingListPanes();
    ErrorTrap trap(QStringLiteral("frmBrevant_LoadMailingList"));
    clsSettings settings;
    Ui::frmBrevant &ui = *m_ui;
    bool loaded = false;
    trap.run([&] {
        settings.setWorkingFolder(m_sWorkingFolder);
        // Opened from the list of all lists the tree's node is the folder, which names no list:
        // the selected list item tells then whether the pane already holds it.
        QTreeWidgetItem *treeNode = TreeView1()->currentItem();
        QVariant shown = treeNode && NavigationTree::key(treeNode).startsWith(QLatin1String("!mailinglist"))
                             ? NavigationTree::tag(treeNode)
                             : QVariant();
        QTreeWidgetItem *entry = selectedMailingListItem();
        if (!shown.isValid() && entry)
            shown = NavigationTree::tag(entry);
        loaded = shown.toInt() == m_lMailingListID && m_lMailingListID != 0;
    });
    if (trap.hasLeft())
        return;
    if (!loaded) {
        const bool goOn = trap.steps({
            [&] { m_lMailingListID = selectedMailingListID(); },
            [&] { m_oMailingLists.FindFirst(QStringLiteral("MailingListID"), m_lMailingListID); },
            [&] {
                const QVariant name = m_oMailingLists.NoMatch() ? QVariant() : m_oMailingLists.value(QStringLiteral("MailingListName"));
                ui.txtMailingListTitle->setText(name.isNull() ? QStringLiteral("New List") : name.toString());
            },
            [&] { settings.setMailingListID(m_lMailingListID); },
            [&] {
                MyTab *tabs = ui.tabMailingList;
                if (settings.m_lSubscriptionUseBVN == 1) {
                    if (tabs->NumberOfTabs() == 2)
                        tabs->setNumberOfTabs(4);
                } else if (tabs->NumberOfTabs() == 4) {
                    if (tabs->ActiveTab() == 2 || tabs->ActiveTab() == 3)
                        tabs->setActiveTab(0);
                    tabs->setNumberOfTabs(2);
                }
            },
            [&] { LoadNever(); },
            [&] { LoadGroups(0); },
            [&] {
                dtaNewMail()->setRecordSource(
                    QStringLiteral("SELECT EmailID, EmailTypeID, Subject, RecognizedEmail, Received FROM Activity "
                                   "WHERE MailingListID = ? AND Processed = 0 ORDER BY Received DESC"),
                    {m_lMailingListID});
                dtaNewMail()->Refresh();
            },
            [&] {
                dtaOldMail()->setRecordSource(
                    QStringLiteral("SELECT EmailID, EmailTypeID, [From], Subject, Received FROM Activity "
                                   "WHERE MailingListID = ? AND Processed <> 0 ORDER BY Received DESC"),
                    {m_lMailingListID});
                dtaOldMail()->Refresh();
            },
        });
        if (!goOn)
            return;
    }
    trap.run([&] { MailingListLoader::BoldPublicationsOfList(*TreeView1(), m_lMailingListID); });
}

void frmBrevant::txtMailingListTitle_MouseDown()
{
    m_ui->txtMailingListTitle->setProperty("Tag", QStringLiteral("m"));
}

void frmBrevant::txtMailingListTitle_GotFocus()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_txtMailingListTitle_GotFocus"),
                    [&] { modExtLib::SelectAllText(m_ui->txtMailingListTitle, false); });
}

void frmBrevant::txtMailingListTitle_KeyPress(int &keyAscii)
{
    if (keyAscii != 13)
        return;
    keyAscii = 0;
    // Enter moves on as Tab does once this key is done with; leaving the box stores the name.
    modExtLib::MoveOnAsTab(this);
}

void frmBrevant::txtMailingListTitle_LostFocus()
{
    QLineEdit *title = m_ui->txtMailingListTitle;
    title->setProperty("Tag", QString());
    if (m_lMailingListID == 0 || !m_oMailingLists.isOpen())
        return;
    const QString text = title->text();
    ErrorTrap(QStringLiteral("frmBrevant_txtMailingListTitle_LostFocus")).steps({
        [&] {
            // The set may stand on another row after a requery elsewhere.
            if (m_oMailingLists.value(QStringLiteral("MailingListID")).toInt() != m_lMailingListID &&
                !m_oMailingLists.FindFirst(QStringLiteral("MailingListID"), m_lMailingListID)) {
                // Rows added since the set was read: read it again.
                m_oMailingLists.requery();
                m_oMailingLists.FindFirst(QStringLiteral("MailingListID"), m_lMailingListID);
            }
        },
        [&] {
            // A list removed meanwhile has no name left to change.
            if (m_oMailingLists.value(QStringLiteral("MailingListID")).toInt() != m_lMailingListID)
                return;
            const QString stored = m_oMailingLists.value(QStringLiteral("MailingListName")).toString();
            if (text.isEmpty() || text == stored)
                return;
            showMailingListName(m_lMailingListID, text);
            m_oMailingLists.Update({{QStringLiteral("MailingListName"), text}});
        },
    });
}

void frmBrevant::showMailingListName(qint32 mailingListId, const QString &name)
{
    const QString key = QStringLiteral("!mailinglist") + QString::number(mailingListId);
    QTreeWidget *lists = m_ui->lvwMailingLists;
    for (int i = 0; i < lists->topLevelItemCount(); ++i)
        if (NavigationTree::key(lists->topLevelItem(i)) == key)
            lists->topLevelItem(i)->setText(0, name);
    if (QTreeWidgetItem *n = node(key))
        n->setText(0, name);
    // The title box stores what it holds into the list the pane holds once it loses the focus.
    if (m_lMailingListID == mailingListId)
        m_ui->txtMailingListTitle->setText(name);
    QTreeWidgetItem *current = TreeView1()->currentItem();
    if (current && NavigationTree::key(current) == key) {
        m_ui->labActive->setText(name);
        m_ui->labActive->adjustSize();
    }
}

void frmBrevant::lvwMailingLists_MouseDown(int button, const QPoint &at)
{
    Q_UNUSED(button)
    m_lastListPress = at;
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwMailingLists_MouseDown"), [&] {
        QTreeWidget *lists = m_ui->lvwMailingLists;
        QTreeWidgetItem *item = lists->itemAt(at);
        if (!item)
            return;
        const int left = lists->header()->sectionViewportPosition(1);
        if (at.x() < left || at.x() >= left + lists->header()->sectionSize(1))
            return;
        const bool archived = item->text(1).toInt() != 1;
        const qint32 id = NavigationTree::tag(item).toInt();
        const QString key = QStringLiteral("!mailinglist") + QString::number(id);
        Views()->Archived(key); // a list the flags do not know yet gets its flag, so the change lasts
        Views()->SetArchived(key, archived);
        item->setText(1, archived ? QStringLiteral("1") : QStringLiteral("0"));
        if (archived) {
            NavigationTree::setImage(item, ImageList1::MailingListHidden);
            TreeView1()->removeNode(key);
        } else {
            NavigationTree::setImage(item, ImageList1::MailingList);
            InsertTreeNode(QStringLiteral("Mailing List"), id);
        }
        lists->viewport()->update();
    });
}

void frmBrevant::lvwMailingLists_DblClick()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwMailingLists_DblClick"), [&] {
        QTreeWidget *lists = m_ui->lvwMailingLists;
        if (!lists->itemAt(m_lastListPress)) {
            cmdAddMailingList_Click();
            return;
        }
        QTreeWidgetItem *entry = selectedMailingListItem();
        const int firstRight = lists->header()->sectionViewportPosition(0) + lists->header()->sectionSize(0);
        if (firstRight <= m_lastListPress.x() || !entry)
            return;
        showEntryInTree(entry, PaneListLoader::MailingLists); // a hidden list opened is shown again first
        showNode(NavigationTree::key(entry));
    });
}

void frmBrevant::lvwMailingLists_ItemClick(QTreeWidgetItem *item)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwMailingLists_ItemClick"), [&] {
        if (item && NavigationTree::tag(item).toInt() != m_lMailingListID)
            LoadMailingList();
    });
}

void frmBrevant::lvwMailingLists_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        lvwMailingLists_DblClick();
}

void frmBrevant::lvwMailingLists_KeyUp(int keyCode)
{
    // The context-menu key and the right button open the shared popup through the menu's own
    // watch on the list.
    if (keyCode == VbInput::KeyDelete)
        ErrorTrap::call(QStringLiteral("frmBrevant_lvwMailingLists_KeyUp"), [&] { cmdRemoveMailingList_Click(); });
}

void frmBrevant::cmdEditMailingList_Click()
{
    lvwMailingLists_DblClick();
}

void frmBrevant::tabMailingList_AfterTabChange(int tab)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_tabMailingList_AfterTabChange"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        for (QWidget *page : {ui.fraMembers, ui.fraNever, ui.fraNewMail, ui.fraOldMail})
            page->setVisible(false);
        switch (tab) {
        case 0: ui.fraMembers->setVisible(true); break;
        case 1: ui.fraNever->setVisible(true); break;
        case 2:
            dtaNewMail()->Refresh();
            ui.fraNewMail->setVisible(true);
            break;
        case 3: ui.fraOldMail->setVisible(true); break;
        default: break;
        }
    });
}
