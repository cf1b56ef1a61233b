// The issue pane of the main window: loading an issue into its panels and its publish and proof
// choices, the rule that allows publishing, and the switching of its tabs and preview tabs.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/issues/ctlIssue.h"
#include "main/issues/ctlIssueContent.h"
#include "main/members/PaneEventHook.h"
#include "main/members/clsMembers.h"
#include "main/render/PreviewBrowser.h"
#include "main/ground/MyTab.h"
#include "main/ground/NavigationTree.h"
#include "platform/BvnError.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Registry.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString kPublicationChoices = QStringLiteral("Software\\BVN\\2.0\\Publication\\Publish Settings\\");
const QString kIssueChoices = QStringLiteral("Software\\BVN\\2.0\\Issue\\Publish Settings\\");

// A stored publish choice: 1 ticked; missing or anything else unticked.
Qt::CheckState storedChoice(const QString &key, const QString &name)
{
    const QVariant value = modExtLib::ValueOrDefault(modExtLib::ReadMachineRegValue(key, name), 0);
    return value.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
}

void storeChoice(const QString &key, const QString &name, const QCheckBox *box)
{
    modExtLib::WriteMachineRegValue(key, name, box->checkState() == Qt::Checked ? 1 : 0, modExtLib::RegDWord);
}

// Every mailing list by name; the entry of `preferred` is selected, else the first one.
void fillMailingLists(QComboBox *combo, qint32 preferred)
{
    // The issue's loading runs the choosers' handling itself, once, when both are filled.
    const QSignalBlocker quiet(combo);
    combo->clear();
    QSqlQuery rows = modBrevant::m_oMainDatabase.exec(
        QStringLiteral("SELECT MailingListID, MailingListName FROM MailingList ORDER BY MailingListName"));
    while (rows.next())
        combo->addItem(rows.value(1).isNull() ? QString() : rows.value(1).toString(), rows.value(0).toInt());
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toInt() == preferred) {
            combo->setCurrentIndex(i);
            break;
        }
    }
    if (combo->currentIndex() < 0 && combo->count() > 0)
        combo->setCurrentIndex(0);
}

// The list's selected entry, else the one with the caret; none in an empty list.
QTreeWidgetItem *selectedEntry(const QTreeWidget *list)
{
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? list->currentItem() : selected.first();
}

qint32 selectedId(const QTreeWidget *list)
{
    const QTreeWidgetItem *entry = selectedEntry(list);
    return entry ? NavigationTree::tag(entry).toInt() : 0;
}

}

void frmBrevant::connectIssuePane()
{
    Ui::frmBrevant &ui = *m_ui;
    // Only the frames' titles and the three ways of publishing are bold, not what the frames hold.
    for (QGroupBox *frame : {ui.fraSending, ui.fraProof}) {
        QFont plain = frame->font();
        plain.setBold(false);
        for (QWidget *child : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setFont(plain);
    }
    for (QCheckBox *box : {ui.chkEmailIssue, ui.chkUploadIssue, ui.chkUploadArchive}) {
        QFont bold = box->font();
        bold.setBold(true);
        box->setFont(bold);
    }
    // A box follows every change of its value, but only the user's click (mouse, Space or its
    // access key) is a choice to keep: a box set by the program for display stores nothing.
    connect(ui.chkEmailIssue, &QCheckBox::stateChanged, this, [this] { chkEmailIssue_Click(); });
    connect(ui.chkEmailIssue, &QCheckBox::clicked, this, [this] {
        ErrorTrap::call(QStringLiteral("frmBrevant_chkEmailIssue_Click"), [&] {
            storeChoice(kPublicationChoices + QString::number(selectedId(m_ui->lvwPublications)),
                        QStringLiteral("EmailIssue"), m_ui->chkEmailIssue);
        });
    });
    connect(ui.chkUploadIssue, &QCheckBox::stateChanged, this, [this] { chkUploadIssue_Click(); });
    connect(ui.chkUploadIssue, &QCheckBox::clicked, this, [this] {
        ErrorTrap::call(QStringLiteral("frmBrevant_chkUploadIssue_Click"), [&] {
            storeChoice(kIssueChoices + QString::number(m_ui->ctlIssue1->IssueID()), QStringLiteral("UploadIssue"),
                        m_ui->chkUploadIssue);
        });
    });
    connect(ui.chkUploadArchive, &QCheckBox::clicked, this, [this] { chkUploadArchive_Click(); });
    connect(ui.chkPreviousIssuesPage, &QCheckBox::clicked, this, [this] { chkPreviousIssuesPage_Click(); });
    connectPublishPanel();
    connect(ui.cboPublishMailingList, &QComboBox::currentIndexChanged, this, [this] { cboPublishMailingList_Click(); });

    QTextEdit *text = ui.txtPreviewText;
    text->setProperty("Tag", QString());
    for (QObject *watched : {static_cast<QObject *>(text), static_cast<QObject *>(text->viewport())}) {
        PaneEventHook::attach(m_oPaneHooks.get(), watched, [this](QObject *, QEvent *event) {
            switch (event->type()) {
            case QEvent::MouseButtonPress: txtPreviewText_MouseDown(); break;
            case QEvent::FocusIn:
                // After the box has taken the focus, so that the selection is not undone by it.
                QTimer::singleShot(0, this, [this] { txtPreviewText_GotFocus(); });
                break;
            case QEvent::FocusOut: txtPreviewText_LostFocus(); break;
            default: break;
            }
            return false;
        });
    }
}

void frmBrevant::LoadIssue()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadIssue"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        QTreeWidgetItem *entry = selectedEntry(ui.lvwIssues);
        if (!entry)
            throw BvnError(91, QStringLiteral("Object variable or With block variable not set"));
        const qint32 id = NavigationTree::tag(entry).toInt();
        const qint32 publicationId = selectedId(ui.lvwPublications);
        m_oIssues.FindFirst(QStringLiteral("IssueID"), id);
        const qint32 templateId =
            modExtLib::ValueOrDefault(m_oIssues.value(QStringLiteral("TemplateID")), 0).toInt();

        ui.ctlIssue1->setWorkingFolder(m_sWorkingFolder);
        ui.ctlIssue1->setIssueID(id);
        ui.ctlIssueContent1->setIssueID(id);

        // Members picked by hand belong to the issue they were picked for.
        Recipients()->Clear();
        ProofRecipients()->Clear();
        ui.chkDupes->setCheckState(Qt::Unchecked);

        ui.chkEmailIssue->setCheckState(
            storedChoice(kPublicationChoices + QString::number(publicationId), QStringLiteral("EmailIssue")));
        ui.chkUploadIssue->setCheckState(storedChoice(kIssueChoices + QString::number(id), QStringLiteral("UploadIssue")));
        // The archive choice is kept per issue, beside the upload choice.
        ui.chkUploadArchive->setCheckState(
            storedChoice(kIssueChoices + QString::number(id), QStringLiteral("UploadArchive")));

        const qint32 defaultList = PublicationDefaultMailingList(publicationId);
        BoldTreeItem(QStringLiteral("!mailinglist") + QString::number(defaultList));
        BoldTreeItem(QStringLiteral("!template") + QString::number(templateId));

        fillMailingLists(ui.cboPreviewMailingList, defaultList);
        fillMailingLists(ui.cboPublishMailingList, defaultList);
        ApplyPublishRule();
        LoadPreviewGroups();
        FillPublishGroups();
        // Last: where the pages can go decides the upload boxes over what was read above.
        ValidateFTP();
    });
}

void frmBrevant::FillPublishGroups()
{
    QComboBox *groups = m_ui->cboPublishGroup;
    {
        const QSignalBlocker quiet(groups);
        groups->clear();
        groups->addItem(QStringLiteral("All Members"), 0);
        const int list = m_ui->cboPublishMailingList->currentIndex();
        if (list >= 0) {
            QSqlQuery rows = modBrevant::m_oMainDatabase.exec(
                QStringLiteral("SELECT GroupID, GroupName FROM [Group] WHERE MailingListID = ? "
                               "AND (PreviewGroup = 0 OR PreviewGroup IS NULL) ORDER BY GroupName"),
                {m_ui->cboPublishMailingList->itemData(list)});
            while (rows.next())
                groups->addItem(QLatin1Char('\'') + rows.value(1).toString() + QStringLiteral("' Group"),
                                rows.value(0).toInt());
        }
        groups->setCurrentIndex(0);
    }
    // Choosing "All Members" as the user would: a pick's entry is gone, and the box is judged.
    cboPublishGroup_Click();
}

bool frmBrevant::PublishAllowed() const
{
    const Ui::frmBrevant &ui = *m_ui;
    const bool buildable = IssueCanBeBuilt();
    // A greyed box is no choice.
    const bool email = ui.chkEmailIssue->checkState() == Qt::Checked && ui.cboPublishMailingList->currentIndex() >= 0;
    const bool upload =
        ui.chkUploadArchive->checkState() == Qt::Checked || ui.chkUploadIssue->checkState() == Qt::Checked;
    // While e-mail is ticked the mailing goes out with the rest, so its recipients must be usable
    // too: a chosen entry or a valid typed address.
    const bool recipients = ui.chkEmailIssue->checkState() != Qt::Checked || PublishRecipientsUsable();
    return buildable && (email || upload) && recipients;
}

bool frmBrevant::PublishRecipientsUsable() const
{
    const QComboBox *recipients = m_ui->cboPublishGroup;
    return recipients->currentIndex() >= 0 || modExtLib::IsValidEmail(recipients->currentText());
}

bool frmBrevant::IssueCanBeBuilt() const
{
    // An issue of articles is built from its template, which must still be there.
    const qint32 templateId = m_ui->ctlIssueContent1->TemplateID();
    return m_ui->ctlIssueContent1->ContentStyle() != 0
           || (templateId > 0
               && modBrevant::m_oMainDatabase
                          .scalar(QStringLiteral("SELECT COUNT(*) FROM Template WHERE TemplateID = ?"), {templateId})
                          .toInt()
                      > 0);
}

void frmBrevant::ApplyPublishRule()
{
    m_ui->cmdPublish->setEnabled(PublishAllowed());
}

void frmBrevant::chkEmailIssue_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_chkEmailIssue_Click"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        const bool ticked = ui.chkEmailIssue->checkState() == Qt::Checked;
        for (QWidget *w : std::initializer_list<QWidget *>{ui.chkDupes, ui.Label1_2, ui.cboPublishGroup, ui.Label1_6,
                                                           ui.cboPublishMailingList, ui.cmdSelectRecipients})
            w->setEnabled(ticked);
    });
    // Judges the recipients' colour and applies the rule.
    cboPublishGroup_Change();
}

void frmBrevant::chkUploadIssue_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_chkUploadIssue_Click"), [&] { ApplyPublishRule(); });
}

// The user's click on the archive box (the program's settings of it store nothing): the choice
// is kept per issue, and the upload part of the frame is worked out again.
void frmBrevant::chkUploadArchive_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_chkUploadArchive_Click"), [&] {
        storeChoice(kIssueChoices + QString::number(m_ui->ctlIssue1->IssueID()), QStringLiteral("UploadArchive"),
                    m_ui->chkUploadArchive);
        ValidateFTP();
    });
}

// The user's click on "Include on Previous Issues Page" (the panel's refresh sets the box from
// the row without changing it).
void frmBrevant::chkPreviousIssuesPage_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_chkPreviousIssuesPage_Click"), [&] {
        if (!m_oIssues.isOpen() || !m_oIssues.FindFirst(QStringLiteral("IssueID"), m_ui->ctlIssue1->IssueID()))
            throw BvnError(3021, QStringLiteral("No current record."), QStringLiteral("frmBrevant"));
        m_oIssues.Update({{QStringLiteral("PreviousIssuesPage"), m_ui->chkPreviousIssuesPage->isChecked() ? -1 : 0}});
    });
}

void frmBrevant::cboPublishMailingList_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cboPublishMailingList_Click"), [&] {
        FillPublishGroups();
        ApplyPublishRule();
    });
}

void frmBrevant::tabIssue_AfterTabChange(int tab)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_tabIssue_AfterTabChange"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        ui.webPreviewHTML->Stop();
        for (QWidget *page : std::initializer_list<QWidget *>{ui.ctlIssue1, ui.ctlIssueContent1, ui.fraPreview,
                                                              ui.fraPublish})
            page->setVisible(false);
        const bool buildable = ui.ctlIssueContent1->TemplateID() > 0 || ui.ctlIssueContent1->ContentStyle() > 0;
        switch (tab) {
        case 0:
            ui.ctlIssue1->setVisible(true);
            // Reading the issue again shows what is stored, its sending runs included.
            ui.ctlIssue1->setIssueID(ui.ctlIssue1->IssueID());
            break;
        case 1: ui.ctlIssueContent1->setVisible(true); break;
        case 2:
            tabPreview_AfterTabChange(ui.tabPreview->ActiveTab());
            ui.fraPreview->setVisible(true);
            ui.cmdPreviewSend->setEnabled(buildable && modExtLib::IsValidEmail(ui.cboPreviewGroup->currentText()));
            CreateHTML(0);
            CreateText();
            CreateRSS();
            break;
        case 3:
            ApplyPublishRule();
            if (ui.ctlIssue1->IssueID() >= 1)
                ui.fraPublish->setVisible(selectedId(ui.lvwPublications) != 0);
            break;
        default: break;
        }
    });
}

void frmBrevant::tabPreview_AfterTabChange(int tab)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_tabPreview_AfterTabChange"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        for (QWidget *w : std::initializer_list<QWidget *>{ui.picWarning, ui.webPreviewHTML, ui.txtPreviewText,
                                                           ui.cmdCopyHTML, ui.cmdCopyText})
            w->setVisible(false);
        if (tab == 0) {
            if (ui.ctlIssueContent1->TemplateID() == 0 && ui.ctlIssueContent1->ContentStyle() == 0) {
                ui.picWarning->setVisible(true);
            } else {
                ui.webPreviewHTML->setVisible(true);
                ui.cmdCopyHTML->setVisible(true);
            }
        } else if (tab == 1) {
            ui.txtPreviewText->setVisible(true);
            ui.cmdCopyText->setVisible(true);
        }
    });
}

void frmBrevant::txtPreviewText_MouseDown()
{
    m_ui->txtPreviewText->setProperty("Tag", QStringLiteral("m"));
}

void frmBrevant::txtPreviewText_GotFocus()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_txtPreviewText_GotFocus"),
                    [&] { modExtLib::SelectAllText(m_ui->txtPreviewText, false); });
}

void frmBrevant::txtPreviewText_LostFocus()
{
    m_ui->txtPreviewText->setProperty("Tag", QString());
}
