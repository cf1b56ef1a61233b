#pragma once

#include "main/ground/ListDialog.h"

#include <QString>

#include <memory>

class clsSettings;

// "Upload Settings": the list of upload locations (web sites), with the ways to add, edit and
// remove them. The caller sets WorkingFolder, shows the dialog and reads nothing back. A site is
// its FTP row and its settings file f<id>.bvl: Add stores both or neither, Remove takes both and
// lets go of the publications that named the site as their default.
class frmListFTP : public ListDialog, public ListDialogHooks<frmListFTP>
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

    void cmdAdd_Click() override;
    void cmdEdit_Click() override;
    void cmdRemove_Click() override;
    // Sets which popup entries show.
    void mnuFTPPopup_Click();

protected:
    void done(int result) override;

    QString m_sWorkingFolder;

private:
    clsSettings &settings();

    std::unique_ptr<clsSettings> m_oSettings;
};
