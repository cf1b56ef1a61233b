#pragma once

#include "main/ground/ListDialog.h"

#include <QString>

// "Mailing Lists": every mailing list by name, with the ways to add, edit and remove them. The
// caller sets WorkingFolder, shows the window and reloads its own lists once it has closed; the
// window changes nothing in the main window itself.
class frmMLList : public ListDialog, public ListDialogHooks<frmMLList>
{
    Q_OBJECT

public:
    explicit frmMLList(QWidget *parent = nullptr);
    ~frmMLList() override;

    void setWorkingFolder(const QString &folder);

    int exec() override;

    // Fills List1 by name, each entry carrying its list's id, and selects the first.
    void ListMailingList();

    void cmdAdd_Click() override;
    void cmdEdit_Click() override;
    void cmdRemove_Click() override;
    // Sets which popup entries show.
    void mnuEditMailingLists_Click();

protected:
    void done(int result) override;

private:
    QString m_sWorkingFolder;
};
