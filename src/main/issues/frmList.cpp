/*
 * Runs a modal dialog that lists the rows of one table by name and lets the user add, rename and
 * remove them, writing each change to the database at once. exec calls Form_Load, which ends in
 * LoadItems; that method checks the item word, remembers the table and the length of its name
 * field, and fills the list with the row ids as item data. Add and Edit share one path: ask for a
 * name, cut it to the field's length, refuse blanks and duplicates, write the row, then change the
 * list. Remove asks first, detaches the content that refers to the row, and reloads the list.
 */
#include "main/issues/frmList.h"
#include "ui_frmList.h"

#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QKeyEvent>
#include <QSqlRecord>
#include <QStyle>

namespace {

// Shared by every instance of the dialog. While it is empty, cmdHelp_Click opens the help window
// instead.
std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// The tables the dialog may keep; the item word names one of them.
const QStringList ItemTables = {QStringLiteral("Author")};

void minimumTwips(QWidget *w, int width, int height)
{
    w->setMinimumSize(Twips::toPixelsX(width), Twips::toPixelsY(height));
}

Db db()
{
    return modBrevant::m_oMainDatabase;
}

}

frmList::frmList(const QString &item, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::frmList>())
    , m_sItem(item)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_ui->cmdAdd->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_ui->cmdEdit->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_ui->cmdRemove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    minimumTwips(m_ui->Label1, 4365, 390);
    for (QWidget *b : {static_cast<QWidget *>(m_ui->cmdAdd), static_cast<QWidget *>(m_ui->cmdEdit),
                       static_cast<QWidget *>(m_ui->cmdRemove)})
        minimumTwips(b, 390, 390);
    minimumTwips(m_ui->List1, 4365, 2985);
    minimumTwips(m_ui->cmdClose, 1290, 390);
    minimumTwips(m_ui->cmdHelp, 1290, 390);

    connect(m_ui->cmdAdd, &QToolButton::clicked, this, &frmList::cmdAdd_Click);
    connect(m_ui->cmdEdit, &QToolButton::clicked, this, &frmList::cmdEdit_Click);
    connect(m_ui->cmdRemove, &QToolButton::clicked, this, &frmList::cmdRemove_Click);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->cmdHelp, &QPushButton::clicked, this, &frmList::cmdHelp_Click);
    // This signal follows the current row however it changes, by mouse, by keyboard or from code,
    // so the two buttons stay in step with it.
    connect(m_ui->List1, &QListWidget::currentRowChanged, this, &frmList::List1_Click);
    connect(m_ui->List1, &QListWidget::itemDoubleClicked, this, &frmList::cmdEdit_Click);
    // The window sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

frmList::~frmList() = default;

void frmList::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

// Only exec loads the list; a dialog opened with show() would stay without title, tooltips and
// rows.
int frmList::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmList::Form_Load()
{
    // The layout settles the window's own size before it is placed.
    adjustSize();
    ErrorTrap(QStringLiteral("frmList_Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { setWindowTitle(modExtLib::Pluralize(2, m_sItem)); },
        [&] {
            m_ui->cmdAdd->setToolTip(QStringLiteral("Add ") + m_sItem);
            m_ui->cmdEdit->setToolTip(QStringLiteral("Edit the selected ") + m_sItem);
            m_ui->cmdRemove->setToolTip(QStringLiteral("Remove the selected ") + m_sItem);
        },
        [&] { LoadItems(); },
    });
}

void frmList::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmList_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

// Refills the list from the table and selects the first row, so an earlier selection is lost.
// m_sTable is set only after the checks have passed; until then it is empty, and cmdAdd_Click
// relies on that.
void frmList::LoadItems()
{
    ErrorTrap(QStringLiteral("frmList_LoadItems")).steps({
        [&] { m_ui->List1->clear(); },
        [&] {
            // The item word is never put into SQL as it stands: it must name a table the dialog
            // keeps, whose first two fields are the id and the name.
            if (!ItemTables.contains(m_sItem))
                throw BvnError(DbErr::NoSuchTable, QStringLiteral("Could not find table '%1'.").arg(m_sItem));
            const QList<Db::Field> fields = db().fields(m_sItem);
            // Two fields are the minimum, because the code here and in the add, edit and duplicate
            // checks takes fields[0] as the id and fields[1] as the name without looking again.
            if (fields.size() < 2)
                throw BvnError(DbErr::NoSuchField, QStringLiteral("Item not found in this collection."));
            m_sTable = m_sItem;
            m_iNameLength = fields[1].size;
            // Rows come in the order of their ids, not of their names. All three names are filled
            // in by a single arg call, so a percent sign inside one of them is not taken for a
            // placeholder.
            const QList<QSqlRecord> rows = db().rows(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                                                         .arg(Db::quoteName(fields[0].name), Db::quoteName(fields[1].name),
                                                              Db::quoteName(m_sTable)));
            for (const QSqlRecord &r : rows) {
                auto *entry = new QListWidgetItem(modExtLib::ValueOrDefault(r.value(1), QString()).toString(), m_ui->List1);
                entry->setData(Qt::UserRole, r.value(0).toInt());
            }
        },
        [&] {
            if (m_ui->List1->count() > 0)
                m_ui->List1->setCurrentRow(0);
            // Selecting a row already signals this method, but an empty list selects nothing and
            // sends no signal. The direct call disables Edit and Remove in that case.
            List1_Click();
        },
    });
}

// Gives 0 when no row is current.
qint32 frmList::selectedId() const
{
    QListWidgetItem *entry = m_ui->List1->currentItem();
    return entry ? entry->data(Qt::UserRole).toInt() : 0;
}

void frmList::List1_Click()
{
    const bool selected = m_ui->List1->currentItem() != nullptr;
    m_ui->cmdEdit->setEnabled(selected);
    m_ui->cmdRemove->setEnabled(selected);
}

// Goes by whether the list has rows at all, while List1_Click asks for a current row.
void frmList::enableEditing()
{
    const bool any = m_ui->List1->count() > 0;
    m_ui->cmdEdit->setEnabled(any);
    m_ui->cmdRemove->setEnabled(any);
}

// Cuts a name to what the field can hold, so that the duplicate check, the table and the list all
// work with the same text. With a length of 50, a 53-character name loses its last three; a length
// of 0 or less means no cut.
QString frmList::stored(const QString &name) const
{
    return m_iNameLength > 0 ? name.left(m_iNameLength) : name;
}

// Compares in memory and without regard to case, so "smith" clashes with "Smith". The row exceptId
// is passed over, which lets a row change only the case of its own name. m_sTable must be set,
// since fields[0] and fields[1] are read unchecked.
bool frmList::nameTaken(const QString &name, qint32 exceptId) const
{
    const QList<Db::Field> fields = db().fields(m_sTable);
    const QList<QSqlRecord> rows = db().rows(QStringLiteral("SELECT %1, %2 FROM %3")
                                                 .arg(Db::quoteName(fields[0].name), Db::quoteName(fields[1].name),
                                                      Db::quoteName(m_sTable)));
    for (const QSqlRecord &r : rows) {
        if (r.value(0).toInt() == exceptId)
            continue;
        if (modExtLib::ValueOrDefault(r.value(1), QString()).toString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool frmList::nameRefused(const QString &name, qint32 exceptId) const
{
    // A name of blanks only would show as an empty row that no one could tell apart.
    return name.trimmed().isEmpty() || nameTaken(name, exceptId);
}

void frmList::cmdAdd_Click()
{
    ErrorTrap trap(QStringLiteral("frmList_cmdAdd_Click"));
    QString answer;
    if (!trap.run([&] {
            answer = MessageBox::input(QStringLiteral("Enter the name of the new ") + m_sItem
                                           + QStringLiteral(" in the space provided below."),
                                       QStringLiteral("New ") + m_sItem, QString(), nullptr, this);
        }))
        return;
    if (answer.isEmpty())
        return;
    trap.steps({
        [&] {
            // The list may have failed to load, and then there is no table to write to. Raising
            // the error here keeps nameRefused from indexing an empty field list.
            if (m_sTable.isEmpty())
                throw BvnError(DbErr::NoSuchTable, QStringLiteral("Could not find table '%1'.").arg(m_sItem));
            // The cut comes before the check: two long names that differ only beyond the field's
            // length would be stored alike, and the second is caught as a duplicate. The 0 stands
            // for no row, as in selectedId.
            const QString name = stored(answer);
            if (nameRefused(name, 0))
                return;
            const QList<Db::Field> fields = db().fields(m_sTable);
            const qint64 id = db().add(m_sTable, {{fields[1].name, name}});
            auto *entry = new QListWidgetItem(name, m_ui->List1);
            entry->setData(Qt::UserRole, qint32(id));
        },
        [&] {
            // The new entry was appended, so the last row is the one to select.
            if (m_ui->List1->count() > 0)
                m_ui->List1->setCurrentRow(m_ui->List1->count() - 1);
            List1_Click();
            enableEditing();
        },
    });
}

void frmList::cmdEdit_Click()
{
    ErrorTrap trap(QStringLiteral("frmList_cmdEdit_Click"));
    QListWidgetItem *entry = m_ui->List1->currentItem();
    // A current entry also implies that LoadItems got as far as setting m_sTable, so no separate
    // check of the table is needed here.
    if (!entry)
        return;
    QString answer;
    if (!trap.run([&] {
            answer = MessageBox::input(QStringLiteral("Edit the name of the ") + m_sItem
                                           + QStringLiteral(" in the space provided below."),
                                       QStringLiteral("Edit ") + m_sItem, entry->text(), nullptr, this);
        }))
        return;
    if (answer.isEmpty())
        return;
    trap.run([&] {
        const QString name = stored(answer);
        const qint32 id = entry->data(Qt::UserRole).toInt();
        // A name another row has, or one of blanks only, is refused, as Add refuses it.
        if (nameRefused(name, id))
            return;
        const QList<Db::Field> fields = db().fields(m_sTable);
        db().update(m_sTable, fields[0].name, id, {{fields[1].name, name}});
        // The entry changes only after the update, so an error thrown by the write leaves the old
        // name on show.
        entry->setText(name);
    });
}

void frmList::cmdRemove_Click()
{
    ErrorTrap trap(QStringLiteral("frmList_cmdRemove_Click"));
    const qint32 id = selectedId();
    if (!m_ui->List1->currentItem())
        return;
    qint32 count = 0;
    // Starting from No means that a question which fails to appear cannot lead to a removal.
    int answer = MessageBox::No;
    trap.steps({
        [&] {
            // This count, the question and the removal name Author outright, which fits as long as
            // ItemTables holds that one word. Another table would need its own reference check and
            // statements here.
            count = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Content WHERE AuthorID = ?"), {id}).toInt();
        },
        [&] {
            const QString question = QStringLiteral("Are you sure that you want to remove the selected Author?");
            const QString text = count > 0 ? QStringLiteral("The selected Author is referenced to %1 content %2. ")
                                                     .arg(count)
                                                     .arg(modExtLib::Pluralize(count, QStringLiteral("item")))
                                                 + question
                                           : question;
            // The second button, No, is the default, so a hasty Enter removes nothing.
            answer = MessageBox::show(text, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                      QStringLiteral("Delete Author?"), this);
        },
        [&] {
            if (answer != MessageBox::Yes)
                return;
            // The content loses its author and the author goes, together or not at all.
            Db::Transaction transaction(db());
            if (count > 0)
                db().exec(QStringLiteral("UPDATE Content SET AuthorID = 0 WHERE AuthorID = ?"), {id});
            db().remove(QStringLiteral("Author"), QStringLiteral("AuthorID"), id);
            // The commit precedes any change to the list: if a statement throws, the entry stays
            // visible. Afterwards, deleting the entry takes it out of the list, and LoadItems
            // reads the table afresh.
            transaction.commit();
            delete m_ui->List1->currentItem();
            LoadItems();
        },
    });
    enableEditing();
}

void frmList::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmList_cmdHelp_Click"), [&] {
        if (helpHook())
            helpHook()(QStringLiteral("v2/authors.htm"));
        else
            modBrevant::ShowHelp(QStringLiteral("v2/authors.htm"));
    });
}

bool frmList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            cmdHelp_Click();
            return true;
        }
        // Holding the key down can send repeated releases; they are passed over, so one press asks
        // one question.
        if (watched == m_ui->List1 && key->key() == Qt::Key_Delete && !key->isAutoRepeat()) {
            cmdRemove_Click();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && watched == m_ui->List1) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!key->isAutoRepeat())
                cmdEdit_Click();
            // Enter is consumed even when it repeats. Otherwise it would go on to the dialog,
            // where it can press the default button; the repeat check only keeps the edit box from
            // opening again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The event filter is installed on the child controls, not on the window itself. This covers an F1
// release that reaches the dialog directly, as when no control has the focus.
void frmList::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && !event->isAutoRepeat()) {
        cmdHelp_Click();
        return;
    }
    QDialog::keyReleaseEvent(event);
}
