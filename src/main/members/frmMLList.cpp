#include "main/members/frmMLList.h"

#include "main/members/frmMailingListSettings.h"
#include "main/members/modMailingLists.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QListWidget>
#include <QSqlRecord>
#include <QToolButton>

frmMLList::frmMLList(QWidget *parent)
    : ListDialog({QStringLiteral("frmMLList"), QStringLiteral("Mailing Lists"),
                  QStringLiteral("Send messages to different audiences through different identities."),
                  QStringLiteral("Add a Mailing List"), QStringLiteral("Edit selected Mailing List"),
                  QStringLiteral("Remove selected Mailing List"), QStringLiteral("Close"),
                  QStringLiteral("EditMailingLists"), QStringLiteral("mnuEditMailingLists"),
                  QStringLiteral("v2/mailing_list_settings.htm"), &popupHook(), &helpHook(),
                  /* rightPressKeepsSelection */ true},
                 parent)
{
}

frmMLList::~frmMLList() = default;

void frmMLList::setWorkingFolder(const QString &folder)
{
    m_sWorkingFolder = folder;
}

int frmMLList::exec()
{
    ErrorTrap(QStringLiteral("frmMLList_Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { ListMailingList(); },
    });
    return QDialog::exec();
}

void frmMLList::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmMLList_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

void frmMLList::ListMailingList()
{
    ErrorTrap trap(QStringLiteral("frmMLList_ListMailingList"));
    trap.steps({
        [&] { m_list->clear(); },
        [&] {
            addEntries(modBrevant::m_oMainDatabase.rows(QStringLiteral(
                "SELECT MailingListID, MailingListName FROM MailingList ORDER BY MailingListName, MailingListID")));
        },
        [&] { m_cmdRemove->setEnabled(m_list->count() > 0); },
        [&] { selectFirstEntry(); },
    });
}

void frmMLList::cmdAdd_Click()
{
    ErrorTrap::call(QStringLiteral("frmMLList_cmdAdd_Click"), [&] {
        QString name;
        MailingListFields fields;
        if (!frmMailingListSettings::AskNewList(this, m_sWorkingFolder, name, fields))
            return;
        modMailingLists::CreateMailingList(m_sWorkingFolder, name, fields);
        ListMailingList();
        enableEntryCommands();
    });
}

void frmMLList::cmdEdit_Click()
{
    ErrorTrap::call(QStringLiteral("frmMLList_cmdEdit_Click"), [&] {
        QListWidgetItem *entry = selectedEntry();
        if (!entry)
            return;
        const qint32 id = selectedId();
        frmMailingListSettings settings(this);
        settings.MailingListID = id;
        settings.setWorkingFolder(m_sWorkingFolder);
        const QVariant stored = modBrevant::m_oMainDatabase.scalar(
            QStringLiteral("SELECT MailingListName FROM MailingList WHERE MailingListID = ?"), {id});
        settings.MailingListName = modExtLib::ValueOrDefault(stored, QStringLiteral("New Mailing List")).toString();
        settings.fields() = modMailingLists::LoadSettings(m_sWorkingFolder, id);
        settings.exec();
        if (!settings.OK)
            return;
        if (settings.MailingListName != entry->text())
            modMailingLists::RenameList(id, settings.MailingListName);
        modMailingLists::SaveSettings(m_sWorkingFolder, id, settings.fields());
        ListMailingList();
    });
}

void frmMLList::cmdRemove_Click()
{
    ErrorTrap::call(QStringLiteral("frmMLList_cmdRemove_Click"), [&] {
        if (!selectedEntry())
            return;
        const qint32 id = selectedId();
        if (!modMailingLists::ConfirmAndRemove(m_sWorkingFolder, id, true, this))
            return;
        ListMailingList();
    });
}

void frmMLList::mnuEditMailingLists_Click()
{
    showPopupEntries();
}
