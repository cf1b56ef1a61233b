// The content bank pane of the main window: Add, Edit and Delete of stored articles, and how
// its list answers the user (header clicks, double click, Enter, the Delete key and the
// preview of an article's text as the list's tooltip). The list itself is filled by
// LoadContent; the popup menu is the navigation menu's.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/editor/frmNewContent.h"
#include "main/members/PaneEventHook.h"
#include "main/ground/NavigationTree.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Text.h"

#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QTreeWidget>

#include <memory>

namespace {

// Today in the two date columns: the short date shown and the "yyyymmdd" the list sorts by.
QStringList todayColumns()
{
    const QDate today = QDate::currentDate();
    return {VB::FormatDate(QDateTime(today, QTime(0, 0), Qt::UTC), QStringLiteral("Short Date")),
            today.toString(QStringLiteral("yyyyMMdd"))};
}

// What the content editor is given by both commands; the issue settings mean nothing in the
// content bank and are never stored from there.
void prepareEditor(frmNewContent &editor, const QString &workingFolder)
{
    editor.setWorkingFolder(workingFolder);
    editor.ContentBank = true;
    editor.ContentType = 1;
    editor.DisplayInHTMLContentAreaList = 1;
    editor.DisplayInTextContentAreaList = 1;
    editor.ShowTitle = 1;
    editor.BackToTop = 1;
    editor.MyBackColor = -1;
    editor.MyForeColor = -1;
}

}

void frmBrevant::connectContentPane()
{
    if (m_bContentPaneConnected)
        return;
    m_bContentPaneConnected = true;
    Ui::frmBrevant &ui = *m_ui;
    ui.cmdAddContent->setToolTip(QStringLiteral("Add an article to the Content Bank"));
    ui.cmdEditContent->setToolTip(QStringLiteral("Edit the selected Content"));
    ui.cmdDeleteContent->setToolTip(QStringLiteral("Delete the selected Content"));
    connect(ui.cmdAddContent, &QAbstractButton::clicked, this, &frmBrevant::cmdAddContent_Click);
    connect(ui.cmdEditContent, &QAbstractButton::clicked, this, &frmBrevant::cmdEditContent_Click);
    connect(ui.cmdDeleteContent, &QAbstractButton::clicked, this, &frmBrevant::cmdDeleteContent_Click);

    QTreeWidget *list = ui.lvwContent;
    list->header()->setSectionsClickable(true);
    connect(list->header(), &QHeaderView::sectionClicked, this,
            [this](int section) { lvwContent_ColumnClick(section + 1); });
    hookPaneList(list, &frmBrevant::lvwContent_MouseDown, &frmBrevant::lvwContent_DblClick,
                 &frmBrevant::lvwContent_KeyPress, &frmBrevant::lvwContent_KeyUp);
    // The preview follows the mouse; the tooltip shows the text set last.
    list->viewport()->setMouseTracking(true);
    PaneEventHook::attach(m_oPaneHooks.get(), list->viewport(), [this, list](QObject *, QEvent *event) {
        if (event->type() == QEvent::MouseMove) {
            lvwContent_MouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
        } else if (event->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(event);
            if (list->toolTip().isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), list->toolTip(), list->viewport());
            return true;
        }
        return false;
    });
}

// ---- Commands -------------------------------------------------------------------------------------

void frmBrevant::cmdAddContent_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdAddContent_Click"), snapshotReporter());
    std::unique_ptr<frmNewContent> editor;
    QTreeWidget *list = m_ui->lvwContent;
    trap.steps({
        [&] { TakeSnapshot(); },
        [&] {
            editor = std::make_unique<frmNewContent>();
            prepareEditor(*editor, m_sWorkingFolder);
            editor->MyCaption = QStringLiteral("New Content");
            editor->showModal();
        },
        [&] {
            if (!editor || !editor->OK)
                return;
            if (QTreeWidgetItem *current = list->currentItem())
                current->setSelected(false);
            auto *entry = new QTreeWidgetItem(QStringList{editor->ContentName} + todayColumns());
            NavigationTree::setKey(entry, QStringLiteral("!Content") + QString::number(editor->ContentID));
            NavigationTree::setTag(entry, editor->ContentID);
            list->addTopLevelItem(entry);
            list->setCurrentItem(entry);
            entry->setSelected(true);
            list->viewport()->update();
            m_ui->cmdEditContent->setEnabled(true);
            m_ui->cmdDeleteContent->setEnabled(true);
        },
        [&] {
            HideSnapshotAfterDialog();
            editor.reset();
        },
    });
}

void frmBrevant::cmdEditContent_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdEditContent_Click"), snapshotReporter());
    QTreeWidget *list = m_ui->lvwContent;
    QTreeWidgetItem *current = list->currentItem();
    std::unique_ptr<frmNewContent> editor;
    if (current) {
        std::optional<QSqlRecord> row;
        if (!trap.run([&] {
                row = m_oContent.Seek({NavigationTree::tag(current).toInt()});
                if (!row)
                    throw BvnError(3021, QStringLiteral("No current record."));
                TakeSnapshot();
            }))
            return;
        const bool went = trap.steps({
            [&] {
                const auto text = [&](const char *field) {
                    return modExtLib::ValueOrDefault(row->value(QLatin1String(field)), QString()).toString();
                };
                editor = std::make_unique<frmNewContent>();
                prepareEditor(*editor, m_sWorkingFolder);
                editor->ContentID = NavigationTree::tag(current).toInt();
                editor->ContentName = text("ContentName");
                editor->RTF = text("RTF");
                editor->AuthorID = row->value(QStringLiteral("AuthorID")).toInt();
                editor->UseWidths = row->value(QStringLiteral("UseWidths")).toInt() != 0 ? 1 : 0;
                editor->PreserveFont = row->value(QStringLiteral("KeepFont")).toInt() != 0 ? 1 : 0;
                editor->MyCaption = QStringLiteral("Edit Content");
                editor->showModal();
            },
            [&] {
                if (!editor->OK)
                    return;
                current->setSelected(false);
                current->setText(0, editor->ContentName);
                list->viewport()->update();
            },
        });
        if (!went)
            return;
    }
    trap.run([&] {
        HideSnapshotAfterDialog();
        editor.reset();
    });
}

void frmBrevant::cmdDeleteContent_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdDeleteContent_Click"));
    QTreeWidget *list = m_ui->lvwContent;
    if (QTreeWidgetItem *current = list->currentItem()) {
        const qint32 id = NavigationTree::tag(current).toInt();
        const Db db = modBrevant::m_oMainDatabase;
        qint32 uses = 0;
        if (!trap.run([&] {
                uses = db.scalar(QStringLiteral("SELECT COUNT(*) FROM IssueContent WHERE ContentID = ?"), {id}).toInt();
                uses += db.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity WHERE ContentID = ?"), {id}).toInt();
            }))
            return;
        const QString name = current->text(0);
        const QString question = uses == 0 ? QStringLiteral("Are you sure that you want to delete '%1'?").arg(name)
                                           : QStringLiteral("The select content is currently attached to %1 %2. "
                                                            "Are you sure that you want to delete '%3'?")
                                                 .arg(uses)
                                                 .arg(modExtLib::Pluralize(uses, QStringLiteral("issue")), name);
        const int answer = MessageBox::show(question, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                            QStringLiteral("Delete Content?"), this);
        if (answer == MessageBox::Yes) {
            // One change: the placements, the row, and the activities that used it pointed at
            // no content, so that nothing is left reading a row that is gone. The item goes
            // only once that is stored.
            if (!trap.run([&] {
                    Db::Transaction transaction(db);
                    db.exec(QStringLiteral("DELETE FROM IssueContent WHERE ContentID = ?"), {id});
                    db.exec(QStringLiteral("DELETE FROM Content WHERE ContentID = ?"), {id});
                    db.exec(QStringLiteral("UPDATE Activity SET ContentID = 0 WHERE ContentID = ?"), {id});
                    transaction.commit();
                }))
                return;
            if (!trap.run([&] { delete current; }))
                return;
        }
    }
    trap.run([&] {
        const bool any = list->topLevelItemCount() > 0;
        m_ui->cmdEditContent->setEnabled(any);
        m_ui->cmdDeleteContent->setEnabled(any);
    });
}

// ---- The list's events -----------------------------------------------------------------------------

void frmBrevant::lvwContent_ColumnClick(int header)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwContent_ColumnClick"), [&] {
        // The name, or else the hidden "yyyymmdd" column, which keeps the calendar order of
        // the dates whatever the short date shows. The direction is never turned.
        m_lContentSortKey = header == 1 ? 0 : 2;
        m_ui->lvwContent->sortItems(m_lContentSortKey, Qt::AscendingOrder);
    });
}

void frmBrevant::lvwContent_MouseDown(int, const QPoint &at)
{
    m_sngMouseX = float(at.x());
    m_sngMouseY = float(at.y());
}

void frmBrevant::lvwContent_DblClick(const QPoint &)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwContent_DblClick"), [&] {
        const QPoint at{int(m_sngMouseX), int(m_sngMouseY)};
        if (m_ui->lvwContent->itemAt(at))
            cmdEditContent_Click();
        else
            cmdAddContent_Click();
    });
}

void frmBrevant::lvwContent_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        ErrorTrap::call(QStringLiteral("frmBrevant_lvwContent_KeyPress"), [&] { cmdEditContent_Click(); });
}

void frmBrevant::lvwContent_KeyUp(int keyCode)
{
    // The context-menu key's popup is the navigation menu's, which watches the list itself.
    if (keyCode == 46)
        ErrorTrap::call(QStringLiteral("frmBrevant_lvwContent_KeyUp"), [&] { cmdDeleteContent_Click(); });
}

void frmBrevant::lvwContent_MouseMove(const QPoint &at)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwContent_MouseMove"), [&] {
        QTreeWidget *list = m_ui->lvwContent;
        const QTreeWidgetItem *item = list->itemAt(at);
        if (!item) {
            list->setToolTip(QStringLiteral("Hover over an article to see a preview."));
            return;
        }
        const std::optional<QSqlRecord> row = m_oContent.Seek({NavigationTree::tag(item).toInt()});
        if (!row)
            throw BvnError(3021, QStringLiteral("No current record."));
        QString text = modExtLib::ValueOrDefault(row->value(QStringLiteral("Text")), QString()).toString();
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        list->setToolTip(text.left(150));
    });
}
