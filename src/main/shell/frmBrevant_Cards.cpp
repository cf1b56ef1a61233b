// The main window's greeting cards: the card list and the cards' nodes, the card pane, the
// card's name and subject boxes, and the frame from which the card is sent. A card is a
// publication of its own kind with one issue, and the main window knows it by that issue's id.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/ground/PublicationLoader.h"
#include "main/render/clsContent.h"
#include "main/members/PaneEventHook.h"
#include "main/members/clsMembers.h"
#include "main/members/frmSelect.h"
#include "main/ground/NavigationTree.h"
#include "platform/BvnError.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QTreeWidgetItem *selectedCard(QTreeWidget *list)
{
    QTreeWidgetItem *item = list->currentItem();
    if (item && item->isSelected())
        return item;
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    item = selected.isEmpty() ? item : selected.first();
    if (!item)
        throw BvnError(91, QStringLiteral("Object variable or With block variable not set"));
    return item;
}

QString textOf(const QVariant &value, const QString &fallback)
{
    return modExtLib::ValueOrDefault(value, fallback).toString();
}

}

void frmBrevant::LoadCards()
{
    connectCardPane();
    connectCardList();
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadCards"), [&] {
        const Db &db = modBrevant::m_oMainDatabase;
        m_oCards.open(db, QStringLiteral("Publication"), QStringLiteral("PublicationID"),
                      QStringLiteral("SELECT * FROM Publication WHERE PublicationTypeID = 2 ORDER BY PublicationName"));
        m_oIssues.open(db, QStringLiteral("Issue"), QStringLiteral("IssueID"), QStringLiteral("SELECT * FROM Issue"));

        // The same shapes as every other loader of the tree's cards, from the rows just read.
        PublicationLoader::LoadCards(*TreeView1(), m_oCards.rows(), m_oIssues.rows());
        QTreeWidget *list = m_ui->lvwGreetingCards;
        // The cursor stands past its last card until the tree positions it.
        while (!m_oCards.EOF_())
            m_oCards.MoveNext();
        const bool any = list->topLevelItemCount() > 0;
        m_ui->cmdEditGreetingCard->setEnabled(any);
        m_ui->cmdDeleteGreetingCard->setEnabled(any);
    });
}

void frmBrevant::LoadCard()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadCard"), [&] {
        // Members picked by hand for another card or issue are not carried over to this card.
        Recipients()->Clear();
        ProofRecipients()->Clear();

        TreeView1()->BoldTreeItem(QStringLiteral("!template")
                                  + QString::number(m_oIssues.value(QStringLiteral("TemplateID")).toInt()));

        const qint32 issueId = NavigationTree::tag(selectedCard(m_ui->lvwGreetingCards)).toInt();
        const Db &db = modBrevant::m_oMainDatabase;
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM IssueContent WHERE IssueID = ?"), {issueId}).toInt() == 0) {
            // The card's one content item is made on its first opening; the record writes the
            // Content row and its placement together or not at all.
            clsContent content;
            content.IssueContent_IssueID = issueId;
            content.IssueContent_Title = textOf(m_oIssues.value(QStringLiteral("IssueName")), QStringLiteral("New Card"));
            content.IssueContent_ContentArea = QStringLiteral("(default)");
            content.IssueContent_BackColor = -1;
            content.IssueContent_TextColor = -1;
            content.IssueContent_Order = 1;
            content.Content_ContentName = content.IssueContent_Title;
            content.Save();
        }

        // Every mailing list by name; choosing the first one fills the recipients. Without any
        // list the recipients keep what they held.
        QComboBox *lists = m_ui->cboCardMailingList;
        {
            const QSignalBlocker quiet(lists);
            lists->clear();
            for (const QSqlRecord &row : db.rows(QStringLiteral(
                     "SELECT MailingListID, MailingListName FROM MailingList ORDER BY MailingListName")))
                lists->addItem(textOf(row.value(1), QString()), row.value(0).toInt());
            lists->setCurrentIndex(-1);
        }
        if (lists->count() > 0)
            lists->setCurrentIndex(0);
        ApplyCardSendRule();

        m_ui->txtCardName->setText(textOf(m_oIssues.value(QStringLiteral("IssueName")), QString()));
        m_ui->txtSubjectLine->setText(textOf(m_oIssues.value(QStringLiteral("SubjectLine")), QString()));
    });
}

void frmBrevant::connectCardPane()
{
    if (m_bCardPaneConnected)
        return;
    m_bCardPaneConnected = true;
    Ui::frmBrevant &ui = *m_ui;
    ui.cmdAddGreetingCard->setToolTip(QStringLiteral("Add a new Greeting Card"));
    ui.cmdEditGreetingCard->setToolTip(QStringLiteral("Edit the selected Greeting Card"));
    ui.cmdDeleteGreetingCard->setToolTip(QStringLiteral("Delete the selected Greeting Card"));
    ui.labCardName->setText(QStringLiteral("Card &Name"));
    ui.labCardName->setBuddy(ui.txtCardName);
    ui.txtCardName->setMaxLength(100);
    ui.labSubjectLine->setText(QStringLiteral("Email Subject &Line"));
    ui.labSubjectLine->setBuddy(ui.txtSubjectLine);
    ui.txtSubjectLine->setMaxLength(150);

    // Only the send frame's title is bold, not what the frame holds.
    QFont bold = ui.fraSendCard->font();
    bold.setBold(true);
    ui.fraSendCard->setFont(bold);
    QFont plain = bold;
    plain.setBold(false);
    for (QWidget *child : ui.fraSendCard->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setFont(plain);
    ui.cboCardMailingList->setEditable(false);
    ui.cboCardGroup->setEditable(true);
    ui.cboCardGroup->setInsertPolicy(QComboBox::NoInsert);
    connect(ui.cboCardMailingList, &QComboBox::currentIndexChanged, this, [this] { cboCardMailingList_Click(); });
    connect(ui.cboCardGroup, &QComboBox::currentIndexChanged, this, [this] { cboCardGroup_Click(); });
    // Typed or erased recipients are judged at once, so an empty box never reaches the sending.
    connect(ui.cboCardGroup, &QComboBox::editTextChanged, this, [this] { ApplyCardSendRule(); });
    connect(ui.cmdCardSelectMembers, &QPushButton::clicked, this, [this] { cmdCardSelectMembers_Click(); });
    connect(ui.cmdCardSendNow, &QPushButton::clicked, this, [this] { cmdCardSendNow_Click(); });

    struct Box {
        QLineEdit *box;
        void (frmBrevant::*mouseDown)();
        void (frmBrevant::*gotFocus)();
        void (frmBrevant::*keyPress)(int &);
        void (frmBrevant::*lostFocus)();
    };
    const Box boxes[] = {
        {ui.txtCardName, &frmBrevant::txtCardName_MouseDown, &frmBrevant::txtCardName_GotFocus,
         &frmBrevant::txtCardName_KeyPress, &frmBrevant::txtCardName_LostFocus},
        {ui.txtSubjectLine, &frmBrevant::txtSubjectLine_MouseDown, &frmBrevant::txtSubjectLine_GotFocus,
         &frmBrevant::txtSubjectLine_KeyPress, &frmBrevant::txtSubjectLine_LostFocus},
    };
    for (const Box &b : boxes) {
        b.box->setProperty("Tag", QString());
        PaneEventHook::attach(m_oPaneHooks.get(), b.box, [this, b](QObject *, QEvent *event) {
            switch (event->type()) {
            case QEvent::MouseButtonPress: (this->*b.mouseDown)(); break;
            case QEvent::FocusIn:
                // After the box has taken the focus, so that the selection is not undone by it.
                QTimer::singleShot(0, this, [this, b] { (this->*b.gotFocus)(); });
                break;
            case QEvent::FocusOut: (this->*b.lostFocus)(); break;
            case QEvent::KeyPress: {
                const int qtKey = static_cast<QKeyEvent *>(event)->key();
                if (qtKey != Qt::Key_Return && qtKey != Qt::Key_Enter)
                    return false;
                int key = 13;
                (this->*b.keyPress)(key);
                return key == 0;
            }
            default: break;
            }
            return false;
        });
    }
}

void frmBrevant::txtCardName_MouseDown()
{
    m_ui->txtCardName->setProperty("Tag", QStringLiteral("m"));
}

void frmBrevant::txtCardName_GotFocus()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_txtCardName_GotFocus"),
                    [&] { modExtLib::SelectAllText(m_ui->txtCardName, false); });
}

void frmBrevant::txtCardName_KeyPress(int &keyAscii)
{
    if (keyAscii != 13)
        return;
    keyAscii = 0;
    // Enter moves on as Tab does; leaving the box stores the name.
    modExtLib::MoveOnAsTab(this);
}

void frmBrevant::txtCardName_LostFocus()
{
    QLineEdit *box = m_ui->txtCardName;
    box->setProperty("Tag", QString());
    if (!m_oIssues.isOpen() || m_oIssues.EOF_())
        return;
    ErrorTrap::call(QStringLiteral("frmBrevant_txtCardName_LostFocus"), [&] {
        const QString name = box->text();
        const QString stored = textOf(m_oIssues.value(QStringLiteral("IssueName")), QString());
        if (name == stored)
            return;
        if (name.isEmpty()) {
            // A card keeps a name: the emptied box gets the stored one back.
            box->setText(stored);
            return;
        }
        const QString key = QStringLiteral("!card") + m_oIssues.value(QStringLiteral("IssueID")).toString();
        if (QTreeWidgetItem *n = node(key))
            n->setText(0, name);
        QTreeWidget *list = m_ui->lvwGreetingCards;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (NavigationTree::key(list->topLevelItem(i)) == key)
                list->topLevelItem(i)->setText(0, name);
        m_ui->labActive->setText(name);
        m_oIssues.Update({{QStringLiteral("IssueName"), name}});
    });
}

void frmBrevant::txtSubjectLine_MouseDown()
{
    // The subject box keeps no mark: a click in it selects the whole subject.
    m_ui->txtSubjectLine->setProperty("Tag", QString());
}

void frmBrevant::txtSubjectLine_GotFocus()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_txtSubjectLine_GotFocus"),
                    [&] { modExtLib::SelectAllText(m_ui->txtSubjectLine, false); });
}

void frmBrevant::txtSubjectLine_KeyPress(int &keyAscii)
{
    txtCardName_KeyPress(keyAscii);
}

void frmBrevant::txtSubjectLine_LostFocus()
{
    QLineEdit *box = m_ui->txtSubjectLine;
    box->setProperty("Tag", QString());
    if (!m_oIssues.isOpen() || m_oIssues.EOF_())
        return;
    ErrorTrap::call(QStringLiteral("frmBrevant_txtSubjectLine_LostFocus"), [&] {
        const QString subject = box->text();
        if (subject == textOf(m_oIssues.value(QStringLiteral("SubjectLine")), QString()))
            return;
        m_oIssues.Update({{QStringLiteral("SubjectLine"), subject}});
    });
}

// ---- Sending the card -------------------------------------------------------------------------

namespace {

const QString SelectedMembers = QStringLiteral("Selected Members");

}

void frmBrevant::ApplyCardSendRule()
{
    // A card without a template has nothing to draw it with.
    const bool drawn = m_oIssues.isOpen() && !m_oIssues.EOF_()
                       && modExtLib::ValueOrDefault(m_oIssues.value(QStringLiteral("TemplateID")), 0).toInt() > 0;
    m_ui->cmdCardSendNow->setEnabled(drawn && m_ui->cboCardMailingList->currentIndex() >= 0 &&
                                     !m_ui->cboCardGroup->currentText().isEmpty());
}

void frmBrevant::cboCardMailingList_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cboCardMailingList_Click"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        const int chosen = ui.cboCardMailingList->currentIndex();
        if (chosen >= 0) {
            const qint32 listId = ui.cboCardMailingList->itemData(chosen).toInt();
            clsSettings settings;
            settings.setWorkingFolder(m_sWorkingFolder);
            settings.setMailingListID(listId);
            QComboBox *groups = ui.cboCardGroup;
            {
                const QSignalBlocker quiet(groups);
                groups->clear();
                groups->addItem(settings.m_sSendingEmailPreview, 0);
                groups->addItem(QStringLiteral("All Members"), 0);
                groups->addItem(QStringLiteral("Birthdays in the next week"), -1);
                for (const QSqlRecord &row : modBrevant::m_oMainDatabase.rows(
                         QStringLiteral("SELECT GroupID, GroupName FROM [Group] WHERE PreviewGroup = 0 AND MailingListID = ? "
                                        "ORDER BY GroupName"),
                         {listId}))
                    groups->addItem(QLatin1Char('\'') + textOf(row.value(1), QString()) + QStringLiteral("' Group"),
                                    row.value(0).toInt());
                groups->setCurrentIndex(-1);
            }
            // The proof address first; choosing it runs the recipients' handler.
            groups->setCurrentIndex(0);
        }
        ApplyCardSendRule();
    });
}

void frmBrevant::cboCardGroup_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cboCardGroup_Click"), [&] {
        QComboBox *groups = m_ui->cboCardGroup;
        if (groups->currentText() != SelectedMembers) {
            // Another choice drops the members picked by hand.
            const QSignalBlocker quiet(groups);
            for (int i = groups->count() - 1; i >= 0; --i) {
                if (groups->itemText(i) == SelectedMembers) {
                    groups->removeItem(i);
                    Recipients()->Clear();
                }
            }
        }
        ApplyCardSendRule();
    });
}

void frmBrevant::cmdCardSelectMembers_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    // With no mailing list there is nobody to pick from.
    if (ui.cboCardMailingList->currentIndex() < 0)
        return;
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdCardSelectMembers_Click"));
    std::unique_ptr<frmSelect> picker;
    const bool done = snapshotStep(trap, [&] {
        TakeSnapshot();
        picker = std::make_unique<frmSelect>(this);
        picker->MailingListID = ui.cboCardMailingList->currentData().toInt();
        for (qint32 id : Recipients()->Ids())
            picker->Members.Add(id);
        picker->exec();
    }) && picker->OK && snapshotStep(trap, [&] {
        QComboBox *groups = ui.cboCardGroup;
        if (groups->findText(SelectedMembers, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
            groups->addItem(SelectedMembers, 0);
            groups->setCurrentIndex(groups->count() - 1);
        }
        Recipients()->Clear();
        for (qint32 id : picker->Members.Ids())
            Recipients()->Add(id);
    });
    Q_UNUSED(done)
    HideSnapshotAfterDialog();
}

void frmBrevant::cmdCardSendNow_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdCardSendNow_Click"), [&] {
        // The page that goes out is the card as it stands now.
        CreateHTML(1);
        PublishIt(false);
    });
}
