#pragma once

#include "main/members/modMemberImport.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class clsImportModel;

// "Import Members": the preview of a member file with its address and name columns recognised,
// the mapping of each column to a member field, a new field or nothing, and the group the new
// members go into. OK writes the mapped values to the hand-over file and leaves the mapping in
// Fields, the header-row choice in IgnoreFirstRow and the group in GroupID; Cancel leaves Fields
// empty. The preview is a model over the rows read, so a long file shows as fast as a short one.
class frmImport : public QDialog
{
    Q_OBJECT

public:
    explicit frmImport(QWidget *parent = nullptr);
    ~frmImport() override;

    // In.
    qint32 MailingListID = 0;
    QString FileName;
    // The main window's progress bar, driven while the file is read and while OK cuts the rows.
    QProgressBar *ProgressBar = nullptr;
    // In and out.
    qint32 GroupID = 0;
    // Out.
    QString Fields;
    qint32 IgnoreFirstRow = 0;

    // Loads the file and the groups; showModal runs it before the window shows.
    void Form_Load();
    void showModal();

    // The preview's state, for the window's own tests.
    const QList<modMemberImport::Column> &Columns() const { return m_columns; }
    int SelectedColumn() const { return m_lColumn; }
    int EmailColumn() const { return m_lEmailColumn; }
    // Selects a column as a click on its header does.
    void ListView1_ColumnClick(int column);
    void ListView1_ItemClick(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class clsImportModel;
    void ShowData();
    void RefreshListView();
    void chkFirstRow_Click();
    void cboField_Click();
    void mnuNew_Click();
    void setField(int index);
    void LoadGroups();
    void chkAddToGroup_Click();
    void cboGroupView_Click();
    void cmdNewGroup_Click();
    void cmdOK_Click();
    void cmdHelp_Click();
    void setCaption(int column, const QString &caption, int type);
    void updateCount();
    void setProgress(int value);

    QStringList m_sRows;
    QList<modMemberImport::Column> m_columns;
    QStringList m_memberFields;
    int m_lColumn = 0;
    int m_lEmailColumn = -1;
    bool m_inMapping = false;

    clsImportModel *m_model;
    QTableView *m_list;
    QCheckBox *m_chkFirstRow;
    QLabel *m_label3;
    QLabel *m_label5;
    QComboBox *m_cboField;
    QCheckBox *m_chkAddToGroup;
    QComboBox *m_cboGroupView;
    QPushButton *m_cmdNewGroup;
};
