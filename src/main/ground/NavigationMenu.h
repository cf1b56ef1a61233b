#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class NavigationTree;
class QAction;
class QMenu;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The main window's one popup menu (mnuEditPopUp), shared by the navigation tree and the
// panes' lists. Each opener sets which entries show, then opens it. A chosen command is held
// in m_lPopupCommand and run by the 20 ms one-shot Timer2, after the menu has closed and the
// code that opened it has finished; Rename and Edit Member act at once.
class NavigationMenu : public QObject
{
    Q_OBJECT

public:
    enum Command { CardContent = 0, CheckForNewMail, Delete, Email, Hide, New, Settings, Show, WebSite };

    explicit NavigationMenu(NavigationTree *tree);
    ~NavigationMenu() override;

    QMenu *menu() const { return m_menu; }
    // An entry by its name ("mnuPopupNew", "mnuPopupDashStandard", ...).
    QAction *entry(const QString &name) const;
    QTimer *timer() const { return m_timer; } // Timer2
    int popupCommand() const { return m_lPopupCommand; }
    bool listPopup() const { return m_bListPopup; } // opened last from a list, not the tree
    void setListPopup(bool fromList) { m_bListPopup = fromList; }
    // Where the menu was last asked to open, in global coordinates.
    QPoint lastPopupPoint() const { return m_lastPopupPoint; }

    // The entries for a tree node; false for a node that opens no menu.
    bool SetTreeEntries(QTreeWidgetItem *node);
    // Opens the menu for the tree's selected node: beside it for the context-menu key, else at
    // the mouse pointer.
    void ShowPopUpMenu();
    // A list's key-up handler for the context-menu key (a right-button release over the list
    // runs it too): sets the entries for that list and opens the menu. False when it opened none.
    bool OpenForList(QTreeWidget *list);
    // Watches a list for the presses and releases that open the menu.
    void attachList(QTreeWidget *list);

    // Click handlers of the entries.
    void mnuPopupCardContent_Click() { storeCommand(CardContent); }
    void mnuPopupCheckForNewMail_Click() { storeCommand(CheckForNewMail); }
    void mnuPopupDelete_Click() { storeCommand(Delete); }
    void mnuPopupEmail_Click() { storeCommand(Email); }
    void mnuPopupHide_Click() { storeCommand(Hide); }
    void mnuPopupNew_Click() { storeCommand(New); }
    void mnuPopupSettings_Click() { storeCommand(Settings); }
    void mnuPopupShow_Click() { storeCommand(Show); }
    void mnuPopupWebSite_Click() { storeCommand(WebSite); }
    void mnuRename_Click();
    void mnuEditMember_Click();
    void Timer2_Timer();

    // The commands, each on the tree's selected node and on where the menu was opened.
    void PopupMenuCardContent();
    void PopupMenuCheckForNewMail();
    void PopupMenuDelete();
    void PopupMenuEmail();
    void PopupMenuHide();
    void PopupMenuNew();
    void PopupMenuSettings();
    void PopupMenuShow();
    void PopupMenuWebSite();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void storeCommand(int command);
    void showOnly(const QStringList &names);
    void setVisible(const QString &name, bool visible);
    void setNewCaption(const QString &caption);
    void popupAt(const QPoint &global);
    QTreeWidget *list(const QString &name) const;
    template <typename Step>
    void guarded(const char *source, Step step);

    NavigationTree *m_tree;
    QMenu *m_menu = nullptr;
    QTimer *m_timer = nullptr;
    int m_lPopupCommand = -1;
    bool m_bListPopup = false;
    QPoint m_lastPopupPoint;
    QPoint m_lastListPress{-1, -1}; // m_fMouseX, m_fMouseY: the last press in any of the lists
};
