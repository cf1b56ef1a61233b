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

namespace {

ListDialog::PopupHook &popupHook()
{
    static ListDialog::PopupHook hook;
    return hook;
}

ListDialog::HelpHook &helpHook()
{
    static ListDialog::HelpHook hook;
    return hook;
}

}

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

void frmMLList::setPopupHook(std::function<void(QMenu *, const QPoint &)> hook)
{
    popupHook() = std::move(hook);
}

void frmMLList::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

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
            const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
                QStringLiteral("SELECT MailingListID, MailingListName FROM MailingList ORDER BY MailingListName, MailingListID"));
            for (const QSqlRecord &r : rows) {
                auto *entry = new QListWidgetItem(modExtLib::ValueOrDefault(r.value(1), QString()).toString(), m_list);
                entry->setData(Qt::UserRole, r.value(0).toInt()); // ItemData
            }
        },
        [&] { m_cmdRemove->setEnabled(m_list->count() > 0); },
        [&] {
            if (m_list->count() > 0)
                m_list->setCurrentRow(0);
            List1_Click();
        },
    });
}

qint32 frmMLList::selectedId() const
{
    QListWidgetItem *entry = m_list->currentItem();
    return entry ? entry->data(Qt::UserRole).toInt() : 0;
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
        m_cmdEdit->setEnabled(m_list->count() > 0);
        m_cmdRemove->setEnabled(m_list->count() > 0);
    });
}

void frmMLList::cmdEdit_Click()
{
    ErrorTrap::call(QStringLiteral("frmMLList_cmdEdit_Click"), [&] {
        QListWidgetItem *entry = m_list->currentItem();
        if (!entry || m_list->currentRow() < 0)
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
        if (m_list->currentRow() < 0)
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
