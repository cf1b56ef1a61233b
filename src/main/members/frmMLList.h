#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QListWidget;
class QMenu;
class QToolButton;
class clsSettings;

// "Mailing Lists": every mailing list by name, with the ways to add, edit and remove them. The
// caller sets WorkingFolder, shows the window and reloads its own lists once it has closed; the
// window changes nothing in the main window itself.
class frmMLList : public QDialog
{
    Q_OBJECT

public:
    explicit frmMLList(QWidget *parent = nullptr);
    ~frmMLList() override;

    void setWorkingFolder(const QString &folder);

    int exec() override;

    // Fills List1 by name, each entry carrying its list's id, and selects the first.
    void ListMailingList();

    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdRemove_Click();
    void cmdHelp_Click();
    void List1_Click();
    // Sets which popup entries show and opens the popup at a point of List1.
    void List1_MouseUp(const QPoint &at);
    void mnuEditMailingLists_Click();

    QMenu *popupMenu() const { return m_mnuEditMailingLists; }
    // Where the popup opens; tests record the point instead (empty restores the menu).
    static void setPopupHook(std::function<void(QMenu *, const QPoint &)> hook);
    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    qint32 selectedId() const;

    QString m_sWorkingFolder;
    QListWidget *m_list;
    QToolButton *m_cmdAdd;
    QToolButton *m_cmdEdit;
    QToolButton *m_cmdRemove;
    QMenu *m_mnuEditMailingLists;
    QAction *m_mnuNew;
    QAction *m_mnuProperties;
    QAction *m_mnuDelete;
};
