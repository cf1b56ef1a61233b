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

// "Upload Settings": the list of upload locations (web sites), with the ways to add, edit and
// remove them. The caller sets WorkingFolder, shows the dialog and reads nothing back. A site is
// its FTP row and its settings file f<id>.bvl: Add stores both or neither, Remove takes both and
// lets go of the publications that named the site as their default.
class frmListFTP : public QDialog
{
    Q_OBJECT

public:
    explicit frmListFTP(QWidget *parent = nullptr);
    ~frmListFTP() override;

    void setWorkingFolder(const QString &folder);

    int exec() override;
    void Form_Load();

    // Fills List1 by name, each entry carrying its site's id, and selects the first.
    void ListFTP();

    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdRemove_Click();
    void cmdHelp_Click();
    void List1_Click();
    // Sets which popup entries show and opens the popup at a point of List1.
    void List1_MouseUp(const QPoint &at);
    void mnuFTPPopup_Click();

    QMenu *popupMenu() const { return m_mnuFTPPopup; }
    // Where the popup opens; tests record the point instead (empty restores the menu).
    static void setPopupHook(std::function<void(QMenu *, const QPoint &)> hook);
    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void done(int result) override;

    QString m_sWorkingFolder;

private:
    clsSettings &settings();

    std::unique_ptr<clsSettings> m_oSettings;
    QListWidget *m_list;
    QToolButton *m_cmdAdd;
    QToolButton *m_cmdEdit;
    QToolButton *m_cmdRemove;
    QMenu *m_mnuFTPPopup;
    QAction *m_mnuNew;
    QAction *m_mnuProperties;
    QAction *m_mnuDelete;
};
