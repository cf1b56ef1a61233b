#pragma once

#include "main/ground/DialogHelp.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QSqlRecord;
class QToolButton;

// The frame the program's small list windows share: a line of text, Add, Edit and Remove
// buttons over a list, Close and Help below it, and a popup of the same three commands. The
// window answers F1 wherever the focus is; in the list Enter edits, Delete removes and the menu
// key or the right button opens the popup. What the commands do is each window's own.
class ListDialog : public QDialog
{
    Q_OBJECT

public:
    using PopupHook = std::function<void(QMenu *, const QPoint &)>;
    using HelpHook = DialogHelp::Hook;

    // The texts and names that tell one list window from another.
    struct Frame
    {
        QString objectName;
        QString title;
        QString label;
        QString addTip;
        QString editTip;
        QString removeTip;
        QString closeCaption;
        QString menuTitle;
        QString menuName;
        QString helpTopic;
        // The window's own hooks, where tests stand in for the popup and the help viewer.
        const PopupHook *popupHook = nullptr;
        const HelpHook *helpHook = nullptr;
        // The right button leaves the selection as it was: the popup acts on the entry
        // selected before.
        bool rightPressKeepsSelection = false;
    };

    virtual void cmdAdd_Click() = 0;
    virtual void cmdEdit_Click() = 0;
    virtual void cmdRemove_Click() = 0;
    void cmdHelp_Click();
    void List1_Click();
    // Sets which popup entries show and opens the popup at a point of List1.
    void List1_MouseUp(const QPoint &at);

    QMenu *popupMenu() const { return m_mnuPopup; }

protected:
    ListDialog(const Frame &frame, QWidget *parent);

    // Shows the popup entries whose buttons are enabled.
    void showPopupEntries();

    // Puts one entry a row of (id, name) into List1, in the rows' order; the id rides along.
    void addEntries(const QList<QSqlRecord> &rows);
    // Selects the first entry, if there is one, and sets Edit and Remove by the selection.
    void selectFirstEntry();
    // Edit and Remove on while List1 holds an entry.
    void enableEntryCommands();
    // The entry with the caret, or none; its id, or 0.
    QListWidgetItem *selectedEntry() const;
    qint32 selectedId() const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

    QListWidget *m_list;
    QToolButton *m_cmdAdd;
    QToolButton *m_cmdEdit;
    QToolButton *m_cmdRemove;
    QMenu *m_mnuPopup;
    QAction *m_mnuNew;
    QAction *m_mnuProperties;
    QAction *m_mnuDelete;

private:
    QString m_sHelpTopic;
    const PopupHook *m_popupHook;
    const HelpHook *m_helpHook;
    bool m_bRightPressKeepsSelection;
};

// The hooks of one kind of list window, where tests stand in for its popup and help viewer: the
// window passes popupHook() and helpHook() in its Frame; tests set them through the window class.
template <typename Window>
class ListDialogHooks
{
public:
    // Where the popup opens; tests record the point instead (empty restores the menu).
    static void setPopupHook(ListDialog::PopupHook hook) { popupHook() = std::move(hook); }
    // Where help opens; tests record the topic instead (empty restores the help).
    static void setHelpHook(ListDialog::HelpHook hook) { helpHook() = std::move(hook); }

protected:
    static ListDialog::PopupHook &popupHook()
    {
        static ListDialog::PopupHook hook;
        return hook;
    }
    static ListDialog::HelpHook &helpHook()
    {
        static ListDialog::HelpHook hook;
        return hook;
    }
};
