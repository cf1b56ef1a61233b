// The main window's mail views: New Mail (the replies of the selected list not yet processed,
// where the user corrects their categories) and Old Mail (the processed ones), their filters,
// sorting, button states and commands.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/replies/DataControl.h"
#include "main/replies/ReplyGrid.h"
#include "main/replies/frmViewMail.h"
#include "main/ground/NavigationTree.h"
#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Text.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QSqlRecord>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

namespace {

// Fills the two mail grids from SQL statements held by one DataControl each, and lets the user
// view, answer, delete and copy the replies shown. A filter choice builds a whole new statement, a
// header click replaces only its sort, and the copy command runs the current statement once more.
// Moving to another row switches the buttons, and the view and reply commands then work on that
// row. Column numbers used further down are positions in these field lists, so a changed field
// order must be followed there.
const QString NewMailFields = QStringLiteral("SELECT EmailID, EmailTypeID, Subject, RecognizedEmail, Received FROM Activity");
const QString OldMailFields = QStringLiteral("SELECT EmailID, EmailTypeID, [From], Subject, Received FROM Activity");

// The replies of the selected list, processed or not, newest first; one category unless "All".
void filterReplies(QTreeWidget *lists, QComboBox *filter, DataControl *data, bool processed)
{
    QTreeWidgetItem *entry = lists->currentItem();
    // With no list selected the view keeps the statement and rows it had.
    if (!entry)
        return;
    // Any true value counts as processed, whichever program wrote it.
    QString sql = processed ? OldMailFields + QStringLiteral(" WHERE MailingListID = ? AND Processed <> ?")
                            : NewMailFields + QStringLiteral(" WHERE MailingListID = ? AND Processed = ?");
    // The values stand in the order of the question marks. The 0 serves both tests: "= 0" for New
    // Mail, "<> 0" for Old Mail. In SQL a NULL in Processed meets neither.
    QVariantList values = {NavigationTree::tag(entry), 0};
    // Index 0 is "All" and -1 means nothing chosen; both leave out the category test. With list 7
    // and category 3 chosen, the values become 7, 0, 3.
    if (filter->currentIndex() > 0) {
        sql += QStringLiteral(" AND EmailTypeID = ?");
        values << filter->currentData();
    }
    sql += QStringLiteral(" ORDER BY Received DESC");
    data->setRecordSource(sql, values);
    data->Refresh();
}

// The same rows in ascending order of the clicked column's field.
void sortReplies(DataControl *data, int column)
{
    const QString field = data->fieldName(column);
    // A view that has not been filtered yet has no statement to sort.
    if (field.isEmpty() || data->RecordSource().isEmpty())
        return;
    // Cutting off the old sort keeps repeated clicks from piling up ORDER BY clauses, while the
    // WHERE part keeps its question marks, so the same values still fit. A click on New Mail
    // column 2 turns "ORDER BY Received DESC" into a sort by Subject. The name is quoted because
    // From is an SQL keyword.
    const QString sql = modExtLib::TextBefore(data->RecordSource(), QStringLiteral(" ORDER BY"))
                        + QStringLiteral(" ORDER BY ") + Db::quoteName(field);
    data->setRecordSource(sql, data->RecordSourceValues());
    data->Refresh();
}

// "mailto:" and the one address the cell holds, escaped for the link; empty without exactly one.
QString replyLink(const QString &cell)
{
    // Several addresses come back joined by spaces, and such a text does not pass as one valid
    // address.
    const QString address = modExtLib::ExtractEmailAddresses(cell, QStringLiteral(" "));
    if (!modExtLib::IsValidEmail(address))
        return QString();
    // Characters with a meaning of their own in a link, such as "?" or "&", are escaped, so they
    // stay part of the address; only "@" is exempted. A plus sign becomes %2B.
    return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address.trimmed(), "@"));
}

}

// Binds grids, data controls and buttons together. Run it once per window: each further run would
// connect the signals again, and every handler would then be called twice.
void frmBrevant::setupMailViews()
{
    Ui::frmBrevant &ui = *m_ui;
    ReplyGrid *newMail = ui.ssgNewMail;
    ReplyGrid *oldMail = ui.ssgOldMail;
    newMail->setDataControl(m_dtaNewMail);
    oldMail->setDataControl(m_dtaOldMail);
    // Only the New Mail category is edited; Old Mail rows are only deleted.
    m_dtaNewMail->setUpdatable(QStringLiteral("Activity"), QStringLiteral("EmailID"), {1});
    // No column is listed as editable, but the table and its key are still named, since
    // cmdDeleteMail_Click deletes through this control.
    m_dtaOldMail->setUpdatable(QStringLiteral("Activity"), QStringLiteral("EmailID"), {});
    oldMail->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The width of 19 capital X with two spaces on either side, 23 characters in the window's
    // font, so the columns grow with the font.
    const int W = fontMetrics().horizontalAdvance(QStringLiteral("  ") + QString(19, QLatin1Char('X')) + QStringLiteral("  "));
    // Columns follow NewMailFields: 0 is EmailID, which stays hidden, 1 EmailTypeID, 2 Subject, 3
    // RecognizedEmail and 4 Received.
    newMail->setColumn(0, QString(), false, 0);
    newMail->setColumn(1, QStringLiteral("Category"), true, W);
    newMail->setColumn(2, QString(), true, W);
    newMail->setColumn(3, QStringLiteral("From"), true, W);
    newMail->setColumn(4, QString(), true, W);
    // The cell's value is an EmailTypeID; the lookup rows supply the EmailType text that goes with
    // it.
    newMail->setDropDown(1, m_dtaLookUp, QStringLiteral("EmailTypeID"), QStringLiteral("EmailType"));
    newMail->setDateColumn(4);
    // OldMailFields has another order: the sender is column 2 and the subject column 3. The id and
    // the category are fetched but hidden.
    oldMail->setColumn(0, QString(), false, 0);
    oldMail->setColumn(1, QString(), false, 0);
    oldMail->setColumn(2, QStringLiteral("From"), true, W);
    oldMail->setColumn(3, QString(), true, W);
    oldMail->setColumn(4, QString(), true, W);
    oldMail->setDateColumn(4);

    // This signal comes only when the index changes, by the user or by code; choosing the same
    // entry again does not rerun the filter.
    connect(ui.cboSort, &QComboBox::currentIndexChanged, this, &frmBrevant::cboSort_Click);
    connect(ui.cboSortOldMail, &QComboBox::currentIndexChanged, this, &frmBrevant::cboSortOldMail_Click);
    connect(m_dtaNewMail, &DataControl::Reposition, this, &frmBrevant::dtaNewMail_Reposition);
    connect(m_dtaOldMail, &DataControl::Reposition, this, &frmBrevant::dtaOldMail_Reposition);
    connect(newMail, &ReplyGrid::HeadClick, this, &frmBrevant::ssgNewMail_HeadClick);
    connect(oldMail, &ReplyGrid::HeadClick, this, &frmBrevant::ssgOldMail_HeadClick);
    connect(newMail, &ReplyGrid::DblClick, this, &frmBrevant::ssgNewMail_DblClick);
    connect(oldMail, &ReplyGrid::DblClick, this, &frmBrevant::ssgOldMail_DblClick);
    connect(oldMail, &ReplyGrid::SelChange, this, &frmBrevant::ssgOldMail_SelChange);
    connect(newMail, &ReplyGrid::CloseUp, this, &frmBrevant::SSDBDropDown1_CloseUp);
    connect(ui.cmdViewNewMail, &QToolButton::clicked, this, &frmBrevant::cmdViewNewMail_Click);
    connect(ui.cmdViewOldMail, &QToolButton::clicked, this, &frmBrevant::cmdViewOldMail_Click);
    connect(ui.cmdReplyNewMail, &QToolButton::clicked, this, &frmBrevant::cmdReplyNewMail_Click);
    connect(ui.cmdReplyOldMail, &QToolButton::clicked, this, &frmBrevant::cmdReplyOldMail_Click);
    connect(ui.cmdDeleteMail, &QToolButton::clicked, this, &frmBrevant::cmdDeleteMail_Click);
    connect(ui.cmdCopyData, &QToolButton::clicked, this, &frmBrevant::cmdCopyData_Click);
}

void frmBrevant::cboSort_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cboSort_Click"),
                    [&] { filterReplies(m_ui->lvwMailingLists, m_ui->cboSort, dtaNewMail(), false); });
}

void frmBrevant::cboSortOldMail_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cboSortOldMail_Click"),
                    [&] { filterReplies(m_ui->lvwMailingLists, m_ui->cboSortOldMail, dtaOldMail(), true); });
}

void frmBrevant::ssgNewMail_HeadClick(int column)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_ssgNewMail_HeadClick"), [&] { sortReplies(dtaNewMail(), column); });
}

void frmBrevant::ssgOldMail_HeadClick(int column)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_ssgOldMail_HeadClick"), [&] { sortReplies(dtaOldMail(), column); });
}

void frmBrevant::dtaNewMail_Reposition()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_dtaNewMail_Reposition"), [&] {
        // An empty view has no current row, which disables the buttons that need one.
        // ssgNewMail_DblClick relies on this state too.
        const bool onRow = dtaNewMail()->hasCurrentRow();
        m_ui->cmdProcess->setEnabled(onRow);
        m_ui->cmdReplyNewMail->setEnabled(onRow);
        m_ui->cmdViewNewMail->setEnabled(onRow);
    });
}

void frmBrevant::dtaOldMail_Reposition()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_dtaOldMail_Reposition"), [&] {
        const bool onRow = dtaOldMail()->hasCurrentRow();
        m_ui->cmdReplyOldMail->setEnabled(onRow);
        m_ui->cmdViewOldMail->setEnabled(onRow);
    });
}

void frmBrevant::ssgOldMail_SelChange()
{
    // Deleting depends on the selected rows, not on the current row, so this button is switched
    // here and not in dtaOldMail_Reposition.
    ErrorTrap::call(QStringLiteral("frmBrevant_ssgOldMail_SelChange"),
                    [&] { m_ui->cmdDeleteMail->setEnabled(!m_ui->ssgOldMail->SelBookmarks().isEmpty()); });
}

void frmBrevant::SSDBDropDown1_CloseUp()
{
    // Update is called as soon as the category list closes, without waiting for the user to leave
    // the row.
    ErrorTrap::call(QStringLiteral("frmBrevant_SSDBDropDown1_CloseUp"), [&] { m_ui->ssgNewMail->Update(); });
}

void frmBrevant::ssgNewMail_DblClick()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_ssgNewMail_DblClick"));
    // Update comes before the viewer opens, because the viewer is given only an EmailID and
    // viewMail looks the row up in the table, not in the grid.
    trap.steps({
        [&] { m_ui->ssgNewMail->Update(); },
        [&] {
            // The button's state stands for "there is a current row", so a double click on an
            // empty grid does not bring up the "no mail" message.
            if (m_ui->cmdViewNewMail->isEnabled())
                cmdViewNewMail_Click();
        },
    });
}

void frmBrevant::ssgOldMail_DblClick()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_ssgOldMail_DblClick"));
    trap.steps({
        [&] { m_ui->ssgOldMail->Update(); },
        [&] {
            if (m_ui->cmdViewOldMail->isEnabled())
                cmdViewOldMail_Click();
        },
    });
}

namespace {

// View: the viewer on the row the view stands on, found afresh in Activity.
void viewMail(frmBrevant &w, const QString &procedure, DataControl *data, bool modal)
{
    ErrorTrap trap(procedure, w.snapshotReporter());
    // Each stage runs under the one trap, and a false result ends the whole method.
    const auto step = [&](const std::function<void()> &body) { return w.snapshotStep(trap, body); };
    if (!step([&] { w.TakeSnapshot(); }))
        return;
    QVariant emailId;
    bool found = false;
    if (!step([&] {
            // The return below leaves only this step. As found is still false, no viewer opens,
            // but the last step still takes the snapshot away.
            if (!data->hasCurrentRow()) {
                MessageBox::show(QStringLiteral("There is no mail to view."), MessageBox::OKOnly | MessageBox::Information,
                                 QStringLiteral("View Mail"), &w);
                return;
            }
            emailId = data->value(QStringLiteral("EmailID"));
            // The grid may still show a reply whose row has since gone from Activity; then no
            // viewer is opened.
            found = modBrevant::m_oResponseDatabase.seek(QStringLiteral("Activity"), QStringLiteral("EmailID"), {emailId})
                        .has_value();
        }))
        return;
    if (found) {
        if (!step([&] {
                if (modal) {
                    // The modal viewer can live on the stack, since exec returns only after it has
                    // closed.
                    frmViewMail viewer(&w, {w.dtaNewMail(), w.dtaOldMail(), w.ui()->ssgNewMail});
                    viewer.EmailID = emailId.toInt();
                    viewer.exec();
                } else {
                    auto *viewer = new frmViewMail(&w, {w.dtaNewMail(), w.dtaOldMail(), w.ui()->ssgNewMail});
                    // The modeless viewer outlives this method, so it is created on the heap and
                    // deletes itself when closed.
                    viewer->setAttribute(Qt::WA_DeleteOnClose);
                    viewer->EmailID = emailId.toInt();
                    viewer->showModeless();
                }
            }))
            return;
    }
    // Reached with or without a viewer; after a modeless one this runs while that window is still
    // open.
    step([&] { w.HideSnapshotAfterDialog(); });
}

}

void frmBrevant::cmdViewNewMail_Click()
{
    // New Mail opens its viewer modally, Old Mail does not, so several old messages can be open
    // side by side.
    viewMail(*this, QStringLiteral("frmBrevant_cmdViewNewMail_Click"), dtaNewMail(), true);
}

void frmBrevant::cmdViewOldMail_Click()
{
    viewMail(*this, QStringLiteral("frmBrevant_cmdViewOldMail_Click"), dtaOldMail(), false);
}

void frmBrevant::cmdReplyNewMail_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdReplyNewMail_Click"), [&] {
        // Column 3 is RecognizedEmail, read from the row the data control stands on. Without
        // exactly one address in it the link is empty and the click does nothing.
        const QString link = replyLink(m_ui->ssgNewMail->cellText(dtaNewMail()->AbsolutePosition(), 3));
        if (!link.isEmpty())
            ShellOpen::open(link);
    });
}

void frmBrevant::cmdReplyOldMail_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdReplyOldMail_Click"), [&] {
        // In Old Mail the sender is column 2, the From field.
        const QString link = replyLink(m_ui->ssgOldMail->cellText(dtaOldMail()->AbsolutePosition(), 2));
        if (!link.isEmpty())
            ShellOpen::open(link);
    });
}

void frmBrevant::cmdDeleteMail_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdDeleteMail_Click"));
    trap.steps({
        [&] {
            // The selection is read once, so the rows deleted are the ones counted in the
            // question.
            const QList<int> rows = m_ui->ssgOldMail->SelBookmarks();
            if (rows.isEmpty())
                return;
            // Deleted replies cannot be fetched again: the grid asks before it deletes them.
            const QString text = rows.size() == 1
                                     ? QStringLiteral("Delete the selected message?")
                                     : QStringLiteral("Delete the %1 selected messages?").arg(rows.size());
            // No is the default button, so pressing Enter at once deletes nothing; any answer but
            // Yes leaves the rows alone.
            if (MessageBox::show(text, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                 QStringLiteral("Delete Mail"), this)
                != MessageBox::Yes)
                return;
            dtaOldMail()->Delete(rows);
        },
        [&] { m_ui->cmdDeleteMail->setEnabled(false); },
    });
}

void frmBrevant::cmdCopyData_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdCopyData_Click"), [&] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Emptied first, so that a failing query does not leave older clipboard content to be
        // pasted by mistake.
        clipboard->clear();
        QStringList lines;
        QList<QSqlRecord> rows;
        // Running the statement again with its own values copies every row of the current filter
        // in its current sort order, whatever is selected. An unfiltered view has no statement and
        // gives no lines.
        if (!dtaOldMail()->RecordSource().isEmpty())
            rows = modBrevant::m_oResponseDatabase.rows(dtaOldMail()->RecordSource(), dtaOldMail()->RecordSourceValues());
        // NULL becomes an empty text, which keeps the tabs, and so the three columns, in place.
        const auto text = [](const QVariant &v) { return modExtLib::ValueOrDefault(v, QString()).toString(); };
        for (const QSqlRecord &row : rows) {
            QString received;
            // A reply without a date keeps its line, with the third column empty.
            if (const QVariant r = row.value(QStringLiteral("Received")); !r.isNull())
                received = ReplyGrid::DateTimeText(r);
            lines << text(row.value(QStringLiteral("From"))) + QLatin1Char('\t') + text(row.value(QStringLiteral("Subject")))
                         + QLatin1Char('\t') + received;
        }
        // The line break stands between lines only: two replies give one break and none at the
        // end.
        clipboard->setText(lines.join(QStringLiteral("\r\n")));
    });
}
