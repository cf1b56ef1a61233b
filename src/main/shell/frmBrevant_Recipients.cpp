// The recipient choosers of the issue pane: the proof frame's list, recipients, member pick and
// "Send Now", and the publish frame's recipients and member pick. The publish operation reads
// what they leave: the chosen list's item data, the recipients box's text, selected entry and
// item data, and the two member sets.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/issues/ctlIssueContent.h"
#include "main/members/clsMembers.h"
#include "main/members/PaneEventHook.h"
#include "main/members/frmSelect.h"
#include "main/members/modGroups.h"
#include "platform/BvnError.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Address.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>

namespace {

const QString kSelectedMembers = QStringLiteral("Selected Members");

int selectedMembersEntry(const QComboBox *combo)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == kSelectedMembers)
            return i;
    }
    return -1;
}

// The groups of a list as chooser entries: "'<name>' Group", the GroupID as item data.
void addGroups(QComboBox *combo, const QVariant &mailingListId, bool previewGroups)
{
    QSqlQuery rows = modBrevant::m_oMainDatabase.exec(
        QStringLiteral("SELECT GroupID, GroupName FROM [Group] WHERE MailingListID = ? AND %1 ORDER BY GroupName")
            .arg(previewGroups ? QStringLiteral("PreviewGroup <> 0") : QStringLiteral("(PreviewGroup = 0 OR PreviewGroup IS NULL)")),
        {mailingListId});
    while (rows.next())
        combo->addItem(QLatin1Char('\'') + (rows.value(1).isNull() ? QString() : rows.value(1).toString())
                           + QStringLiteral("' Group"),
                       rows.value(0).toInt());
}

// Text typed into a recipients box that is not the chosen entry's leaves the box without a
// chosen entry, so that the typed address, and not the entry last chosen, is what counts.
void dropEntryOnTyping(QComboBox *combo, const QString &text)
{
    if (combo->currentIndex() < 0 || combo->itemText(combo->currentIndex()) == text)
        return;
    QLineEdit *edit = combo->lineEdit();
    const int caret = edit ? edit->cursorPosition() : 0;
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(-1);
    if (edit) {
        edit->setText(text);
        edit->setCursorPosition(caret);
    }
}

void setTextColour(QComboBox *combo, const QColor &colour)
{
    if (QLineEdit *edit = combo->lineEdit()) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, colour);
        edit->setPalette(palette);
    }
}

}

void frmBrevant::connectPublishPanel()
{
    Ui::frmBrevant &ui = *m_ui;
    for (QComboBox *recipients : {ui.cboPreviewGroup, ui.cboPublishGroup}) {
        // A typed address is taken as typed, never completed into an entry's text.
        recipients->setCompleter(nullptr);
        recipients->setInsertPolicy(QComboBox::NoInsert);
    }
    connect(ui.cboPreviewMailingList, &QComboBox::currentIndexChanged, this, [this] { cboPreviewMailingList_Click(); });
    connect(ui.cboPreviewGroup, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            cboPreviewGroup_Click();
    });
    connect(ui.cboPreviewGroup, &QComboBox::editTextChanged, this, [this](const QString &text) {
        dropEntryOnTyping(m_ui->cboPreviewGroup, text);
        cboPreviewGroup_Change();
    });
    connect(ui.cboPublishGroup, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            cboPublishGroup_Click();
    });
    connect(ui.cboPublishGroup, &QComboBox::editTextChanged, this, [this](const QString &text) {
        dropEntryOnTyping(m_ui->cboPublishGroup, text);
        cboPublishGroup_Change();
    });
    connect(ui.cmdPreviewMembers, &QPushButton::clicked, this, &frmBrevant::cmdPreviewMembers_Click);
    connect(ui.cmdPreviewSend, &QPushButton::clicked, this, &frmBrevant::cmdPreviewSend_Click);
    connect(ui.cmdSelectRecipients, &QPushButton::clicked, this, &frmBrevant::cmdSelectRecipients_Click);
    connect(ui.cmdPrintCopy, &QPushButton::clicked, this, &frmBrevant::cmdPrintCopy_Click);
    connect(ui.cmdUploadIssueSettings, &QPushButton::clicked, this, &frmBrevant::cmdUploadIssueSettings_Click);
    connect(ui.cmdUploadArchiveSettings, &QPushButton::clicked, this, &frmBrevant::cmdUploadArchiveSettings_Click);
    // Members are picked from the proof list, which an issue's loading chooses.
    ui.cmdPreviewMembers->setEnabled(ui.cboPreviewMailingList->currentIndex() >= 0);
    for (QLabel *link : {ui.labUploadIssue, ui.labUploadArchive}) {
        // A long address does not widen the frame and push its buttons out of the pane.
        link->setSizePolicy(QSizePolicy::Ignored, link->sizePolicy().verticalPolicy());
        PaneEventHook::attach(m_oPaneHooks.get(), link, [this, link](QObject *, QEvent *event) {
            if (event->type() == QEvent::MouseButtonRelease
                && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                if (link == m_ui->labUploadIssue)
                    labUploadIssue_Click();
                else
                    labUploadArchive_Click();
            }
            return false;
        });
    }
    // The notice in place of the preview of an issue without a template: one line in red from
    // the top left corner, cut at the right edge when the pane is narrow.
    QLabel *warning = ui.picWarning;
    warning->setText(QStringLiteral("No template selected"));
    warning->setWordWrap(false);
    warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    warning->setMargin(0);
    warning->setContentsMargins(10, 10, 0, 0);
    warning->setAutoFillBackground(true);
    QPalette palette = warning->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    warning->setPalette(palette);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    warning->setFont(font);
}

void frmBrevant::cboPreviewMailingList_Click()
{
    LoadPreviewGroups();
}

void frmBrevant::LoadPreviewGroups()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadPreviewGroups"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        const int list = ui.cboPreviewMailingList->currentIndex();
        // Members are picked from the proof list: without one there is nothing to pick from.
        ui.cmdPreviewMembers->setEnabled(list >= 0);
        if (list < 0)
            return;
        const QVariant mailingListId = ui.cboPreviewMailingList->itemData(list);
        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
        settings.setMailingListID(mailingListId.toInt());
        QComboBox *recipients = ui.cboPreviewGroup;
        {
            const QSignalBlocker quiet(recipients);
            recipients->clear();
            recipients->addItem(settings.m_sSendingEmailPreview, 0);
            addGroups(recipients, mailingListId, true);
            recipients->setCurrentIndex(0);
        }
        cboPreviewGroup_Click();
    });
}

void frmBrevant::cboPreviewGroup_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cboPreviewGroup_Click"), [&] {
        QComboBox *recipients = m_ui->cboPreviewGroup;
        if (recipients->currentText() != kSelectedMembers) {
            const int picked = selectedMembersEntry(recipients);
            if (picked >= 0) {
                const QSignalBlocker quiet(recipients);
                recipients->removeItem(picked);
                ProofRecipients()->Clear();
            }
        }
    });
    cboPreviewGroup_Change();
}

void frmBrevant::cboPreviewGroup_Change()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cboPreviewGroup_Change"), [&] {
        const Ui::frmBrevant &ui = *m_ui;
        const bool chosen = ui.cboPreviewMailingList->currentIndex() >= 0 && ui.cboPreviewGroup->currentIndex() >= 0;
        ui.cmdPreviewSend->setEnabled(chosen || modExtLib::IsValidEmail(ui.cboPreviewGroup->currentText()));
    });
}

void frmBrevant::cboPublishGroup_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cboPublishGroup_Click"), [&] {
        QComboBox *recipients = m_ui->cboPublishGroup;
        if (recipients->currentText() != kSelectedMembers) {
            const int picked = selectedMembersEntry(recipients);
            if (picked >= 0) {
                const QSignalBlocker quiet(recipients);
                recipients->removeItem(picked);
                Recipients()->Clear();
            }
        }
    });
    cboPublishGroup_Change();
}

void frmBrevant::cboPublishGroup_Change()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cboPublishGroup_Change"), [&] {
        const Ui::frmBrevant &ui = *m_ui;
        // The text's colour tells whether the recipients can be mailed to; the button itself
        // follows the one readiness rule, which weighs the recipients with everything else.
        if (IssueCanBeBuilt() && ui.chkEmailIssue->checkState() == Qt::Checked)
            setTextColour(ui.cboPublishGroup, PublishRecipientsUsable() ? QColor(Qt::black) : QColor(255, 0, 0));
        ApplyPublishRule();
    });
}

namespace {

// The picked members that can still be sent to, in the order picked: status 0 or 1 and an
// address not excluded for the list. A member picked earlier and shown as chosen again may have
// left the list or had the address excluded since; picking by hand never mails such a member.
QList<qint32> sendableOf(qint32 mailingListId, const QList<qint32> &memberIds)
{
    if (memberIds.isEmpty())
        return {};
    QList<qint32> ids;
    QSqlQuery rows = modBrevant::m_oMainDatabase.exec(
        QStringLiteral("SELECT j.value FROM json_each(?) AS j CROSS JOIN [Member] AS m ON m.MemberID = j.value "
                       "WHERE m.MailingListID = ? AND m.[_Status] > -1 AND m.[_Status] < 2 "
                       "AND NOT EXISTS (SELECT 1 FROM [Removal] AS r WHERE r.MailingListID = m.MailingListID "
                       "AND r.Email = m.Email) ORDER BY j.key"),
        {modGroups::IdArray(memberIds), mailingListId});
    while (rows.next())
        ids.append(rows.value(0).toInt());
    return ids;
}

// The member pick of either frame: the dialog opens on the list with the members picked before
// marked; on OK "Selected Members" becomes the chosen entry (once) and the set takes the pick.
void pickMembers(frmBrevant *window, const QString &procedure, QComboBox *list, QComboBox *recipients,
                 clsMembers *members)
{
    ErrorTrap trap(procedure, window->snapshotReporter());
    const auto step = [&](const std::function<void()> &body) { return window->snapshotStep(trap, body); };
    std::unique_ptr<frmSelect> picker;
    if (!step([&] { window->TakeSnapshot(); }))
        return;
    step([&] {
        if (list->currentIndex() < 0)
            throw BvnError(381, QStringLiteral("Invalid property array index"), QStringLiteral("frmBrevant"));
        picker = std::make_unique<frmSelect>(window);
        picker->MailingListID = list->itemData(list->currentIndex()).toInt();
        for (const qint32 id : members->Ids())
            picker->Members.Add(id);
        picker->exec();
        if (!picker->OK)
            return;
        if (selectedMembersEntry(recipients) < 0) {
            recipients->addItem(kSelectedMembers, 0);
            recipients->setCurrentIndex(recipients->count() - 1);
        }
        members->Clear();
        for (const qint32 id : sendableOf(picker->MailingListID, picker->Members.Ids()))
            members->Add(id);
    });
    if (!trap.hasLeft())
        window->HideSnapshotAfterDialog();
}

}

void frmBrevant::cmdPreviewMembers_Click()
{
    pickMembers(this, QStringLiteral("frmBrevant_cmdPreviewMembers_Click"), m_ui->cboPreviewMailingList,
                m_ui->cboPreviewGroup, ProofRecipients());
}

void frmBrevant::cmdSelectRecipients_Click()
{
    pickMembers(this, QStringLiteral("frmBrevant_cmdSelectRecipients_Click"), m_ui->cboPublishMailingList,
                m_ui->cboPublishGroup, Recipients());
}

void frmBrevant::cmdPreviewSend_Click()
{
    PublishIt(true);
}
