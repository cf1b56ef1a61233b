// The main window's list of addresses a mailing list is never sent to: loading it, adding,
// changing and deleting addresses, importing and exporting them, and the list's mouse and keys.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/ground/PaneListLoader.h"
#include "main/members/PaneEventHook.h"
#include "main/members/modNeverImport.h"
#include "main/ground/NavigationTree.h"
#include "platform/VbInput.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "shared/util/modExtLib_Window.h"
#include "shared/settings/DbBatch.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modCustomRoutines_FileDialogs.h"
#include "shared/util/modExtLib_Address.h"

#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QTreeWidgetItem *currentNever(QTreeWidget *never)
{
    return PaneListLoader::SelectedItem(never, false);
}

// Asks until the answer is a valid address or empty (Cancel answers empty).
QString askAddress(const QString &title, const QString &prompt, const QString &defaultText, QWidget *owner)
{
    QString answer = MessageBox::input(prompt, title, defaultText, nullptr, owner);
    while (!answer.isEmpty() && !modExtLib::IsValidEmail(answer))
        answer = MessageBox::input(QStringLiteral("Please correct the email address in the space provided below."), title,
                                   answer, nullptr, owner);
    return modNeverImport::TrimSpaces(answer);
}


}

void frmBrevant::connectNeverPane()
{
    Ui::frmBrevant &ui = *m_ui;
    connect(ui.cmdAddNever, &QToolButton::clicked, this, &frmBrevant::cmdAddNever_Click);
    connect(ui.cmdEditNever, &QToolButton::clicked, this, &frmBrevant::cmdEditNever_Click);
    connect(ui.cmdRemoveNever, &QToolButton::clicked, this, &frmBrevant::cmdRemoveNever_Click);
    connect(ui.cmdImportNever, &QToolButton::clicked, this, &frmBrevant::cmdImportNever_Click);
    connect(ui.cmdExportNever, &QToolButton::clicked, this, &frmBrevant::cmdExportNever_Click);
    QTreeWidget *never = ui.lvwNever;
    never->setSortingEnabled(false);
    never->header()->setSectionsClickable(true);
    connect(never->header(), &QHeaderView::sectionClicked, this, [this](int section) { lvwNever_ColumnClick(section + 1); });
    PaneEventHook::attach(m_oPaneHooks.get(), never->viewport(), [this](QObject *, QEvent *event) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_lastListPress = static_cast<QMouseEvent *>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            lvwNever_DblClick(static_cast<QMouseEvent *>(event)->position().toPoint());
            return true;
        }
        return false;
    });
    PaneEventHook::attachListKeys(
        m_oPaneHooks.get(), never, [this](int keyAscii) { lvwNever_KeyPress(keyAscii); }, [this](int keyCode) { lvwNever_KeyUp(keyCode); });
}

void frmBrevant::LoadNever()
{
    QTreeWidget *never = m_ui->lvwNever;
    ErrorTrap trap(QStringLiteral("frmBrevant_LoadNever"));
    const modExtLib::Hourglass hourglass;
    trap.steps({
        [&] {
            never->setVisible(false);
            never->clear();
        },
        [&] {
            QTreeWidgetItem *entry = PaneListLoader::SelectedItem(m_ui->lvwMailingLists);
            if (!entry)
                return;
            const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
                QStringLiteral("SELECT Email FROM Removal WHERE MailingListID = ? ORDER BY Email"), {NavigationTree::tag(entry)});
            QList<QTreeWidgetItem *> items;
            for (const QSqlRecord &r : rows)
                items << new QTreeWidgetItem(QStringList{r.value(0).toString()});
            never->addTopLevelItems(items);
            if (never->property("Sorted").toBool())
                never->sortItems(never->property("SortKey").toInt(), Qt::AscendingOrder);
            ConfigureColumnWidth(QStringLiteral("never"));
        },
        [&] {
            if (never->topLevelItemCount() > 0) {
                never->setCurrentItem(never->topLevelItem(0));
                never->topLevelItem(0)->setSelected(true);
            }
        },
        [&] {
            const bool any = never->topLevelItemCount() > 0;
            m_ui->cmdRemoveNever->setEnabled(any);
            m_ui->cmdEditNever->setEnabled(any);
        },
        [&] { never->setVisible(true); },
    });
}

void frmBrevant::cmdAddNever_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdAddNever_Click"), [&] {
        const QString address = askAddress(
            QStringLiteral("Add Email Address to Exclude"),
            QStringLiteral("Enter the email that you wish to exclude from future mailings in the space provided below."),
            QString(), this);
        if (address.isEmpty())
            return;
        const qint32 listId = selectedMailingListID();
        QTreeWidget *never = m_ui->lvwNever;
        if (modNeverImport::Exclude(modBrevant::m_oMainDatabase, listId, address, Clock::now().date())) {
            never->setProperty("Sorted", false);
            never->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{address}));
            ConfigureColumnWidth(QStringLiteral("never"));
        }
        LoadMembers(QString(), 0);
        const bool any = never->topLevelItemCount() > 0;
        m_ui->cmdRemoveNever->setEnabled(any);
        m_ui->cmdEditNever->setEnabled(any);
    });
}

void frmBrevant::cmdEditNever_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdEditNever_Click"), [&] {
        QTreeWidgetItem *item = currentNever(m_ui->lvwNever);
        if (!item)
            return;
        const QString title = QStringLiteral("Edit Email Address to Exclude");
        const QString address =
            askAddress(title, QStringLiteral("Edit the email in the space provided below."), item->text(0), this);
        if (!modExtLib::IsValidEmail(address))
            return;
        const Db &db = modBrevant::m_oMainDatabase;
        const qint32 listId = selectedMailingListID();
        const qint64 rowId = modNeverImport::RemovalIdOf(db, listId, item->text(0));
        const qint64 holder = modNeverImport::RemovalIdOf(db, listId, address);
        if (holder != 0 && holder != rowId) {
            MessageBox::show(QStringLiteral("The email address that you've entered is already in the Excluded list."),
                             MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Duplicate Email Address"), this);
            return;
        }
        {
            Db::Transaction transaction(db);
            if (rowId != 0) {
                db.update(QStringLiteral("Removal"), QStringLiteral("RemovalID"), rowId, {{QStringLiteral("Email"), address}});
            }
            // A row deleted elsewhere since the list was loaded: the new address is still excluded.
            modNeverImport::Exclude(db, listId, address, Clock::now().date());
            transaction.commit();
        }
        item->setText(0, address);
        LoadMembers(QString(), 0);
    });
}

void frmBrevant::cmdRemoveNever_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdRemoveNever_Click"), [&] {
        const int answer = MessageBox::show(
            QStringLiteral("Are you sure that you want to delete the selected email addresses?"),
            MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2, QStringLiteral("Delete Email Addresses?"), this);
        if (answer != MessageBox::Yes)
            return;
        const modExtLib::Hourglass hourglass;
        const qint32 listId = selectedMailingListID();
        QTreeWidget *never = m_ui->lvwNever;
        QStringList addresses;
        const int count = never->topLevelItemCount();
        for (int i = 0; i < count; ++i)
            if (never->topLevelItem(i)->isSelected())
                addresses << never->topLevelItem(i)->text(0);
        const Db &db = modBrevant::m_oMainDatabase;
        try {
            // Each address stands on its own: many are removed a batch at a time.
            DbBatch batch(db);
            for (const QString &address : std::as_const(addresses)) {
                if (const qint64 id = modNeverImport::RemovalIdOf(db, listId, address))
                    db.remove(QStringLiteral("Removal"), QStringLiteral("RemovalID"), id);
                batch.next();
            }
            batch.commit();
        } catch (...) {
            // The batches written before the failure stay: the list shows what is left.
            LoadNever();
            throw;
        }
        LoadNever();
    });
}

void frmBrevant::cmdImportNever_Click()
{
    // The tree comes back to life before an error is shown.
    const ErrorTrap::Reporter reporter = [this](qint32 number, const QString &description, const QString &procedure,
                                                const QString &extra) {
        QGuiApplication::restoreOverrideCursor();
        m_ui->picSnapshot->setVisible(false);
        return modBrevant::ReportError(number, description, procedure, extra);
    };
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdImportNever_Click"), reporter);
    bool importing = false;
    trap.run([&] {
        TakeSnapshot();
        const qint32 listId = selectedMailingListID();
        const qint32 choice = modBrevant::ShowMessage(
            QStringLiteral("Import"), QStringLiteral("Locate File\tCancel"), QStringLiteral("Import Email Addresses"),
            QStringLiteral("To import a list of email addresses, you'll need to select a text file. The text file should "
                           "have 1 column only: the email address."),
            1, 0, false, 0);
        if (choice != 0)
            return;
        const QString path = modCustomRoutines::GetOpenFileName(
            QStringLiteral("Text File Location"), QStringLiteral("Text Files (*.txt,*.csv)") + QChar(0) + QStringLiteral("*.txt;*.csv"),
            QStringLiteral("Last Directory"), QString(), this);
        if (path.isEmpty())
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw BvnError(53, QStringLiteral("File not found"));
        importing = true;
        modNeverImport::Import(modBrevant::m_oMainDatabase, listId, file.readAll(), Clock::now().date());
        LoadMembers(QString(), 0);
        LoadNever();
        QGuiApplication::restoreOverrideCursor();
    });
    if (!trap.hasLeft()) {
        HideSnapshotAfterDialog();
    } else if (importing) {
        // The batches written before a failure stay: both lists show what was excluded.
        LoadMembers(QString(), 0);
        LoadNever();
    }
}

void frmBrevant::cmdExportNever_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdExportNever_Click"), [&] {
        const QString path = modCustomRoutines::GetSaveFileName(
            QStringLiteral("Export File Name"), QStringLiteral("Text Files (*.txt)") + QChar(0) + QStringLiteral("*.txt"), QString(),
            QStringLiteral("txt"), QString(), this);
        if (path.isEmpty())
            return;
        const modExtLib::Hourglass hourglass;
        const qint32 listId = selectedMailingListID();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw BvnError(75, QStringLiteral("Path/File access error"));
        file.write(modNeverImport::ExportText(modBrevant::m_oMainDatabase, listId));
        if (!file.flush())
            throw BvnError(61, QStringLiteral("Disk full"));
    });
}

void frmBrevant::lvwNever_ColumnClick(int index)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwNever_ColumnClick"), [&] {
        QTreeWidget *never = m_ui->lvwNever;
        never->setProperty("SortKey", index - 1);
        never->setProperty("Sorted", true);
        never->sortItems(index - 1, Qt::AscendingOrder);
    });
}

void frmBrevant::lvwNever_DblClick(const QPoint &at)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwNever_DblClick"), [&] {
        if (m_ui->lvwNever->itemAt(at))
            cmdEditNever_Click();
        else
            cmdAddNever_Click();
    });
}

void frmBrevant::lvwNever_KeyPress(int keyAscii)
{
    if (keyAscii == 13 && currentNever(m_ui->lvwNever))
        cmdEditNever_Click();
}

void frmBrevant::lvwNever_KeyUp(int keyCode)
{
    // The context-menu key and the right button open the shared popup through the menu's own
    // watch on the list.
    if (keyCode == VbInput::KeyDelete && currentNever(m_ui->lvwNever))
        cmdRemoveNever_Click();
}
