// The main window's member record commands: adding a member and editing one, both through the
// member dialog, which hands the member back for these commands to store.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/members/frmSubscriber.h"
#include "main/members/modMembers.h"
#include "main/ground/NavigationTree.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/VBCompat.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modSchema.h"
#include "shared/util/modExtLib_Text.h"

#include <QComboBox>
#include <QTreeWidget>

namespace {

const QString FilterMarker = QStringLiteral(" (filtered)");

QDate storedDate(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QDate();
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return value.toDate();
    return VB::FromIsoDateTime(value.toString()).date();
}

QString textOf(const QSqlRecord &row, const QString &field)
{
    return modExtLib::ValueOrDefault(row.value(field), QString()).toString();
}

modMembers::MemberValues valuesOf(const frmSubscriber &dialog, qint32 listId)
{
    modMembers::MemberValues v;
    v.MailingListID = listId;
    v.FullName = dialog.FullName;
    v.FirstName = dialog.FirstName;
    v.LastName = dialog.LastName;
    v.EmailAddress = dialog.EmailAddress;
    v.Greeting = dialog.Greeting;
    v.Notes = dialog.Notes;
    v.BirthDay = dialog.BirthDay;
    v.BirthMonth = dialog.BirthMonth;
    v.TextOnly = dialog.TextOnly;
    v.Fields = dialog.Fields;
    v.Groups = dialog.Groups;
    return v;
}

bool cancelled(const frmSubscriber &dialog)
{
    return dialog.EmailAddress.isEmpty() && dialog.FirstName.isEmpty() && dialog.LastName.isEmpty();
}

// Reports a failure with the live tree back, so the user reads it over the real tree.
ErrorTrap::Reporter reportOverLiveTree(Ui::frmBrevant &ui)
{
    return [&ui](qint32 number, const QString &description, const QString &procedure, const QString &extra) {
        ui.picSnapshot->setVisible(false);
        return modBrevant::ReportError(number, description, procedure, extra);
    };
}

}

void frmBrevant::cmdAddMember_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    const Db &db = modBrevant::m_oMainDatabase;
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdAddMember_Click"), reportOverLiveTree(ui));
    std::unique_ptr<frmSubscriber> dialog;
    qint32 listId = 0;
    std::optional<qint32> duplicate;
    const bool ran = trap.steps({
        [&] { TakeSnapshot(); },
        [&] {
            dialog = std::make_unique<frmSubscriber>(this);
            dialog->Fields = modMembers::CustomFields(db);
        },
        [&] {
            // In a group view the new member starts in that group.
            QComboBox *view = ui.cboGroupView;
            const qint32 groupId = view->currentData().toInt();
            if (groupId > 0) {
                QString name = modExtLib::TextBeforeLast(view->currentText(), QStringLiteral(" Group"));
                if (name.size() >= 2 && name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\'')))
                    name = name.mid(1, name.size() - 2);
                dialog->Groups = name;
                dialog->GroupID = groupId;
            }
        },
        [&] {
            listId = selectedMailingListID();
            dialog->MailingListID = listId;
            dialog->Source = modSchema::MemberSource::ByHand;
        },
        [&] { dialog->exec(); },
        [&] {
            if (cancelled(*dialog))
                return;
            if (!dialog->EmailAddress.isEmpty()) {
                duplicate = modMembers::FindByEmail(db, listId, dialog->EmailAddress);
                if (duplicate)
                    MessageBox::show(QStringLiteral("The subscriber that you've entered already exists in the subscriber list."),
                                     MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Duplicate Entry"), this);
            }
            if (!duplicate && (!dialog->FirstName.isEmpty() || !dialog->LastName.isEmpty())) {
                const std::optional<qint32> namesake =
                    modMembers::FindByName(db, listId, dialog->FirstName, dialog->LastName);
                if (namesake) {
                    const int answer = MessageBox::show(
                        QStringLiteral("The subscriber that you've entered already exists in the subscriber list. Do you "
                                       "wish to continue and add this person to the list?\r\n\r\n(If you click No, the grid "
                                       "will filter to the duplicate for your investigation.)"),
                        MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                        QStringLiteral("Duplicate Entry"), this);
                    if (answer != MessageBox::Yes)
                        duplicate = namesake;
                }
            }
            if (duplicate) {
                // The list shows the member found, for the user to look into.
                LoadMembers(QStringLiteral("Member.MemberID = %1").arg(*duplicate), 0);
                QComboBox *view = ui.cboGroupView;
                if (view->currentIndex() >= 0 && !view->currentText().endsWith(FilterMarker))
                    view->setItemText(view->currentIndex(), view->currentText() + FilterMarker);
                ui.cmdRemoveFilter->setEnabled(true);
                return;
            }
            modMembers::AddMember(db, valuesOf(*dialog, listId), dialog->Source, Clock::now().date());
            LoadGroups(ui.cboGroupView->currentData().toInt());
        },
    });
    if (!ran && trap.hasLeft())
        return;
    HideSnapshotAfterDialog();
    if (ui.lvwMembers->isVisible())
        ui.lvwMembers->setFocus();
}

void frmBrevant::EditMember(qint32 memberId)
{
    Ui::frmBrevant &ui = *m_ui;
    const Db &db = modBrevant::m_oMainDatabase;
    ErrorTrap trap(QStringLiteral("frmBrevant_EditMember"), reportOverLiveTree(ui));
    std::unique_ptr<frmSubscriber> dialog;
    std::optional<QSqlRecord> row;
    qint32 listId = 0;
    qint32 viewValue = 0;
    const bool ran = trap.steps({
        [&] { TakeSnapshot(); },
        [&] { row = db.seek(QStringLiteral("Member"), QStringLiteral("MemberID"), {memberId}); },
        [&] {
            if (!row)
                return;
            viewValue = ui.cboGroupView->currentData().toInt();
            listId = selectedMailingListID();
            const qint32 status = modExtLib::ValueOrDefault(row->value(QStringLiteral("_Status")), 0).toInt();
            dialog = std::make_unique<frmSubscriber>(this);
            dialog->Fields = modMembers::CustomFields(db, row);
            dialog->MailingListID = listId;
            dialog->MemberID = memberId;
            dialog->FullName = textOf(*row, QStringLiteral("FullName"));
            dialog->FirstName = textOf(*row, QStringLiteral("FirstName"));
            dialog->LastName = textOf(*row, QStringLiteral("LastName"));
            dialog->EmailAddress = textOf(*row, QStringLiteral("Email"));
            dialog->Notes = textOf(*row, QStringLiteral("Notes"));
            dialog->Greeting = textOf(*row, QStringLiteral("Greeting"));
            dialog->TextOnly = row->value(QStringLiteral("_TextOnly")).toInt() != 0 ? 1 : 0;
            dialog->BirthDay = modExtLib::ValueOrDefault(row->value(QStringLiteral("BirthDay")), 0).toInt();
            dialog->BirthMonth = modExtLib::ValueOrDefault(row->value(QStringLiteral("BirthMonth")), 0).toInt();
            dialog->BouncebackCount = status > 0 ? status : 0;
            dialog->EntryDate = storedDate(row->value(QStringLiteral("_DateEntered")));
            dialog->RemovalDate = storedDate(row->value(QStringLiteral("_DateRemoved")));
            dialog->Subscribed = status == 0 || status == 1;
            dialog->Source = row->value(QStringLiteral("_SourceID")).toInt();
        },
        [&] {
            if (dialog)
                dialog->exec();
        },
        [&] {
            if (!dialog || cancelled(*dialog))
                return;
            modMembers::MemberEdit edit;
            edit.MemberID = memberId;
            edit.values = valuesOf(*dialog, listId);
            edit.Subscribed = dialog->Subscribed;
            edit.ReSubscribed = dialog->ReSubscribed;
            edit.BouncebackCount = dialog->BouncebackCount;
            edit.StartEmail = dialog->m_sEmail;
            edit.ExcludedEmail = dialog->ExcludedEmail;
            const modMembers::EditOutcome outcome = modMembers::SaveMember(db, edit, Clock::now().date());
            if (!outcome.found)
                return;
            const bool wasRemoved = modMembers::CountsAsRemoved(outcome.oldStatus);
            const bool isRemoved = modMembers::CountsAsRemoved(outcome.newStatus);
            if (!wasRemoved && isRemoved)
                ++m_lRemovedCount;
            else if (wasRemoved && !isRemoved)
                --m_lRemovedCount;
            RefreshMemberItem(memberId);
            LoadNever();
            if (outcome.groupAdded)
                LoadGroups(viewValue);
        },
    });
    if (!ran && trap.hasLeft())
        return;
    ui.lvwMembers->setFocus();
    ShowMemberCounts();
    HideSnapshotAfterDialog();
}
