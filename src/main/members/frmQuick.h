#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableView;
class clsQuickModel;

// "Quick Entry": many members of one mailing list typed into a grid, one row per member, or
// with "Edit existing members" ticked all members of the list corrected in place. New members
// may be given a group of the list, which the caller fills from GroupID and Members once the
// window has closed, whichever way it was closed.
class frmQuick : public QDialog
{
    Q_OBJECT

public:
    explicit frmQuick(QWidget *parent = nullptr);
    ~frmQuick() override;

    // Set by the caller before the window is shown.
    qint32 MailingListID = 0;
    // Read by the caller after the close: the group the new members join (0 none), and their
    // MemberIDs joined by the character of code 2.
    qint32 GroupID = 0;
    QString Members;

    // Shows the window modally (Form_Load runs first).
    int showModal();
    // Form_Load without the modal loop, for callers that drive the window themselves.
    void Form_Load();

    void chkEditMembers_Click();
    void chkAddToGroup_Click();
    void cboGroupView_Click();
    void cmdNewGroup_Click();
    void cmdClose_Click();
    void cmdHelp_Click();
    void LoadGroups();

    // The grid's row check and its other handlers.
    void ssgQuick_InitColumnProps();
    void ssgQuick_BeforeUpdate(int row, QVariantList &cells, bool &cancel);
    void ssgQuick_RowColChange(int rowLeft, int columnLeft, int row);
    void ssgQuick_HeadClick(int column);
    void ssgQuick_GotFocus();
    // Enter in the grid: the next cell, or from the last cell the row below.
    void ssgQuick_KeyPress();

    QTableView *grid() const { return m_grid; }
    clsQuickModel *model() const { return m_model; }

    // The column text of the grid's record source, from the fields of Member.
    static QString ColumnText();

    // Where help opens; tests record the topic instead (empty restores the help window).
    using HelpHook = std::function<void(const QString &topic)>;
    static void setHelpHook(HelpHook hook);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Unload();
    void Form_Resize();
    void restorePlace();
    void collectMembers();
    // Writes the row being typed, the text of the cell still in edit included.
    void commitRow();
    void scrollHome();
    // The first column on screen, where a row's typing begins.
    int firstColumn() const;

    class QuickDelegate;
    QuickDelegate *m_delegate = nullptr;

    QCheckBox *chkEditMembers = nullptr;
    QTableView *m_grid = nullptr; // ssgQuick
    QCheckBox *chkAddToGroup = nullptr;
    QComboBox *cboGroupView = nullptr;
    QPushButton *cmdNewGroup = nullptr;
    QPushButton *cmdClose = nullptr;
    QPushButton *cmdHelp = nullptr;
    clsQuickModel *m_model = nullptr; // Data1
    bool m_bLoaded = false;
    bool m_bUnloaded = false;
    bool m_bRestoringRow = false;
};
