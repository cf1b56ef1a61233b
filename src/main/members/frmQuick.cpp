#include "main/members/frmQuick.h"

#include "main/members/clsQuickModel.h"
#include "main/members/frmGroup.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/clsName.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

frmQuick::HelpHook &helpHook()
{
    static frmQuick::HelpHook hook;
    return hook;
}

enum Column { colMemberID = 0, colMailingListID, colSourceID, colDateEntered, colEmail, colFirstName, colLastName,
              colGreeting, colTextOnly };

}

// Enter in a cell ends its edit and hands the move on to the window, never breaking the line.
// F1 in a cell opens the window's help: the editor takes the key's release for itself, so the
// window would never see it. A cell being typed in stays open while another window (the help)
// is in front, so that back in the window the typing goes on where it stopped. The open editor
// is known, so that the window can take its text before a row is written.
class frmQuick::QuickDelegate : public QStyledItemDelegate
{
public:
    QuickDelegate(QObject *parent, std::function<void()> enter, std::function<void()> help)
        : QStyledItemDelegate(parent), m_enter(std::move(enter)), m_help(std::move(help))
    {
    }

    // What is typed in the open editor goes into the row, the editor staying open.
    void commitOpenEditor()
    {
        if (m_editor && !m_editor->isHidden()) // a closed editor is hidden until it goes
            Q_EMIT commitData(m_editor);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_editor = editor;
        // Each change of the text reaches the row at once, cleaned as it is typed: a
        // member begun in the "*" row shows a fresh "*" row below it while it is typed, and
        // the text shows in the colour the row gives it (an address a mailing would leave
        // out in red) while it is typed, not only once the cell is left.
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            auto *self = const_cast<QuickDelegate *>(this);
            const QPersistentModelIndex cell(index);
            connect(line, &QLineEdit::textEdited, self, [self, line, cell] {
                Q_EMIT self->commitData(line);
                showInCellColour(line, cell);
            });
        }
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        // The row's own echo of what is being typed leaves the editor and its cursor alone; a
        // text that the row cleaned of line breaks, TABs or NULs is shown cleaned.
        if (!line || line->text() != index.data(Qt::EditRole).toString())
            QStyledItemDelegate::setEditorData(editor, index);
        if (line)
            showInCellColour(line, index);
    }

protected:
    bool eventFilter(QObject *editor, QEvent *event) override
    {
        if (modExtLib::HelpOnF1Release(event, m_help))
            return true;
        // What was typed is in the row already; the editor keeps its text and cursor, and the
        // window gives it the focus back when it is active again.
        if (event->type() == QEvent::FocusOut
            && static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason)
            return false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto *widget = qobject_cast<QWidget *>(editor);
                Q_EMIT commitData(widget);
                Q_EMIT closeEditor(widget, QAbstractItemDelegate::NoHint);
                m_enter();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    static void showInCellColour(QLineEdit *line, const QModelIndex &index)
    {
        const QVariant foreground = index.data(Qt::ForegroundRole);
        QColor colour = foreground.typeId() == QMetaType::QBrush ? foreground.value<QBrush>().color()
                                                                 : foreground.value<QColor>();
        if (!colour.isValid())
            colour = line->parentWidget()->palette().color(QPalette::Text);
        QPalette palette = line->palette();
        if (palette.color(QPalette::Text) == colour)
            return;
        palette.setColor(QPalette::Text, colour);
        line->setPalette(palette);
    }

    std::function<void()> m_enter;
    std::function<void()> m_help;
    mutable QPointer<QWidget> m_editor;
};

namespace {

// A click on the cell already selected opens its editor at once. The grid's own way waits out a
// double click first, and the keys typed meanwhile went to the grid's search instead of the
// cell, so that an address typed straight after the click lost its first characters. A double
// click has nothing else to do here: its second click lands in the open editor.
class QuickGrid : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        if (trigger != SelectedClicked)
            return QTableView::edit(index, trigger, event);
        // The wait also held back bringing a cell half out of sight into view.
        scrollTo(index);
        return QTableView::edit(index, DoubleClicked, event);
    }
};

QWidget *place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(Twips::toPixelsX(left), Twips::toPixelsY(top), Twips::toPixelsX(width), Twips::toPixelsY(height));
    return w;
}

}

frmQuick::frmQuick(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQuick"));
    setWindowTitle(QStringLiteral("Quick Entry"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    resize(Twips::toPixelsX(9975), Twips::toPixelsY(5640));

    chkEditMembers = new QCheckBox(QStringLiteral("&Edit existing members"), this);
    chkEditMembers->setObjectName(QStringLiteral("chkEditMembers"));
    place(chkEditMembers, 75, 150, 1815, 240);
    m_grid = new QuickGrid(this);
    m_grid->setObjectName(QStringLiteral("ssgQuick"));
    place(m_grid, 0, 450, 9975, 4515);
    chkAddToGroup = new QCheckBox(QStringLiteral("Add new &members to this group"), this);
    chkAddToGroup->setObjectName(QStringLiteral("chkAddToGroup"));
    place(chkAddToGroup, 75, 5100, 2565, 315);
    cboGroupView = new QComboBox(this);
    cboGroupView->setObjectName(QStringLiteral("cboGroupView"));
    cboGroupView->setEnabled(false);
    place(cboGroupView, 2700, 5100, 2865, 315);
    cmdNewGroup = new QPushButton(QStringLiteral("New &Group..."), this);
    cmdNewGroup->setObjectName(QStringLiteral("cmdNewGroup"));
    cmdNewGroup->setEnabled(false);
    place(cmdNewGroup, 5625, 5100, 1290, 390);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    place(cmdClose, 7125, 5100, 1290, 390);
    cmdHelp = new QPushButton(QStringLiteral("&Help <F1>"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    place(cmdHelp, 8550, 5100, 1290, 390);
    for (QPushButton *b : {cmdNewGroup, cmdClose, cmdHelp}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The twips are the least room: a control grows to its text at the system font, and the
    // controls after it on the bottom row keep their 60-twip gaps.
    for (QWidget *w : std::initializer_list<QWidget *>{chkEditMembers, chkAddToGroup, cmdNewGroup, cmdClose, cmdHelp})
        w->resize(qMax(w->width(), w->sizeHint().width()), w->height());
    cboGroupView->move(chkAddToGroup->x() + chkAddToGroup->width() + Twips::toPixelsX(60), cboGroupView->y());
    cmdNewGroup->move(cboGroupView->x() + cboGroupView->width() + Twips::toPixelsX(60), cmdNewGroup->y());

    m_model = new clsQuickModel(modBrevant::m_oMainDatabase, this);
    m_model->setAlias(QStringLiteral("TextOnly"), QStringLiteral("_TextOnly"));
    m_model->setCheckColumn(colTextOnly);
    m_model->setBadEmailColumn(colEmail);
    m_model->setHeaderCaption(colFirstName, QStringLiteral("First Name"));
    m_model->setHeaderCaption(colLastName, QStringLiteral("Last Name"));
    m_model->setHeaderCaption(colTextOnly, QStringLiteral("Text Only"));
    m_model->setBeforeUpdate([this](int row, QVariantList &cells, bool &cancel) { ssgQuick_BeforeUpdate(row, cells, cancel); });
    m_grid->setModel(m_model);
    m_delegate = new QuickDelegate(m_grid, [this] { ssgQuick_KeyPress(); }, [this] { cmdHelp_Click(); });
    m_grid->setItemDelegate(m_delegate);
    m_grid->setSortingEnabled(false);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->installEventFilter(this);

    connect(chkEditMembers, &QCheckBox::clicked, this, &frmQuick::chkEditMembers_Click);
    connect(chkAddToGroup, &QCheckBox::clicked, this, &frmQuick::chkAddToGroup_Click);
    connect(cboGroupView, &QComboBox::activated, this, &frmQuick::cboGroupView_Click);
    connect(cmdNewGroup, &QPushButton::clicked, this, &frmQuick::cmdNewGroup_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmQuick::cmdClose_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmQuick::cmdHelp_Click);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmQuick::ssgQuick_HeadClick);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                ssgQuick_RowColChange(previous.row(), previous.column(), current.row());
            });
}

frmQuick::~frmQuick() = default;

void frmQuick::setHelpHook(HelpHook hook)
{
    helpHook() = std::move(hook);
}

int frmQuick::showModal()
{
    Form_Load();
    return exec();
}

QString frmQuick::ColumnText()
{
    static const QStringList notFurther = {
        QStringLiteral("MailingListID"), QStringLiteral("DateOfBirth"), QStringLiteral("FullName"),
        QStringLiteral("BirthDay"),      QStringLiteral("BirthMonth"),  QStringLiteral("FirstName"),
        QStringLiteral("LastName"),      QStringLiteral("Greeting"),    QStringLiteral("MemberID"),
        QStringLiteral("Email")};
    QString text = QStringLiteral("MemberID, MailingListID, [_SourceID], [_DateEntered], Email, FirstName, LastName, "
                                  "Greeting, [_TextOnly] AS TextOnly");
    for (const Db::Field &field : modBrevant::m_oMainDatabase.fields(QStringLiteral("Member"))) {
        if (field.name.startsWith(QLatin1Char('_')) || notFurther.contains(field.name))
            continue;
        // A name the user gave a column reaches SQL only once it is known to be a plain name.
        if (!Db::isValidName(field.name))
            continue;
        text += QStringLiteral(", ") + modExtLib::BracketFieldName(field.name);
    }
    return text;
}

void frmQuick::Form_Load()
{
    ErrorTrap(QStringLiteral("frmQuick_Form_Load")).steps({
        [&] { restorePlace(); },
        [&] {
            chkEditMembers->setChecked(false);
            chkEditMembers_Click();
        },
        [&] { LoadGroups(); },
        [&] {
            // The window opens ready for the first address: the cursor in the first cell of
            // the new row and the keyboard on the grid, whose first key opens that cell.
            m_grid->setCurrentIndex(m_model->index(m_model->rowCount() - 1, firstColumn()));
            m_grid->setFocus(Qt::OtherFocusReason);
        },
    });
    m_bLoaded = true;
}

void frmQuick::restorePlace()
{
    modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 0);
}

void frmQuick::chkEditMembers_Click()
{
    ErrorTrap(QStringLiteral("frmQuick_chkEditMembers_Click")).steps({
        [&] { commitRow(); },
        [&] { restorePlace(); },
        [&] {
            const QString columns = ColumnText();
            if (chkEditMembers->isChecked())
                m_model->setRecordSource(QStringLiteral("SELECT ") + columns +
                                             QStringLiteral(" FROM Member WHERE MailingListID = ? ORDER BY LastName"),
                                         {MailingListID});
            else
                m_model->setRecordSource(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM Member WHERE MemberID = 0"));
            m_model->Refresh();
            ssgQuick_InitColumnProps();
            scrollHome();
        },
        [&] {
            const bool adding = !chkEditMembers->isChecked();
            chkAddToGroup->setVisible(adding);
            cboGroupView->setVisible(adding);
            cmdNewGroup->setVisible(adding);
        },
    });
}

void frmQuick::LoadGroups()
{
    ErrorTrap::call(QStringLiteral("frmQuick_LoadGroups"), [&] {
        cboGroupView->clear();
        for (const QSqlRecord &r : modBrevant::m_oMainDatabase.rows(
                 QStringLiteral("SELECT GroupID, GroupName FROM [Group] WHERE MailingListID = ? ORDER BY GroupName"),
                 {MailingListID}))
            cboGroupView->addItem(modExtLib::ValueOrDefault(r.value(1), QString()).toString(), r.value(0).toInt());
        cboGroupView->setCurrentIndex(GroupID == 0 ? -1 : cboGroupView->findData(GroupID));
    });
}

void frmQuick::chkAddToGroup_Click()
{
    ErrorTrap::call(QStringLiteral("frmQuick_chkAddToGroup_Click"), [&] {
        if (cboGroupView->count() > 0) {
            if (cboGroupView->currentIndex() < 0) {
                cboGroupView->setCurrentIndex(0);
                cboGroupView_Click();
            }
            GroupID = chkAddToGroup->isChecked() ? cboGroupView->currentData().toInt() : 0;
        }
        cboGroupView->setEnabled(chkAddToGroup->isChecked());
        cmdNewGroup->setEnabled(chkAddToGroup->isChecked());
    });
}

void frmQuick::cboGroupView_Click()
{
    if (cboGroupView->currentIndex() >= 0)
        GroupID = cboGroupView->currentData().toInt();
}

void frmQuick::cmdNewGroup_Click()
{
    ErrorTrap::call(QStringLiteral("frmQuick_cmdNewGroup_Click"), [&] {
        const frmGroup::Made made = frmGroup::NewGroup(this, MailingListID);
        if (made.GroupID <= 0)
            return;
        cboGroupView->addItem(made.GroupName, made.GroupID);
        cboGroupView->setCurrentIndex(cboGroupView->count() - 1);
        cboGroupView_Click();
    });
}

void frmQuick::cmdClose_Click()
{
    // The close collects the new members, as every other way of closing does.
    close();
}

void frmQuick::collectMembers()
{
    if (!chkAddToGroup->isChecked() || GroupID <= 0 || chkEditMembers->isChecked())
        return;
    commitRow();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_grid->setVisible(false);
    QStringList ids;
    const int key = m_model->columnOf(QStringLiteral("MemberID"));
    for (int row = 0; row < m_model->storedRowCount(); ++row)
        ids << m_model->cell(row, key).toString();
    Members = ids.join(QChar(2));
    QGuiApplication::restoreOverrideCursor();
}

void frmQuick::Form_Unload()
{
    ErrorTrap(QStringLiteral("frmQuick_Form_Unload")).steps({
        [&] { commitRow(); },
        [&] { collectMembers(); },
        [&] {
            // The rows are in the file once written; the file is folded together a little later,
            // without holding the window.
            if (m_model->storedRowCount() > 0) {
                const Db db = modBrevant::m_oMainDatabase;
                QTimer::singleShot(4000, qApp, [db] {
                    try {
                        db.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
                    } catch (const std::exception &) {
                    }
                });
            }
        },
        [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); },
    });
}

void frmQuick::closeEvent(QCloseEvent *event)
{
    if (!m_bUnloaded) {
        m_bUnloaded = true;
        Form_Unload();
    }
    QDialog::closeEvent(event);
}

void frmQuick::cmdHelp_Click()
{
    const QString topic = QStringLiteral("v2/member_data_entry.htm#quick_entry");
    if (helpHook())
        helpHook()(topic);
    else
        modBrevant::ShowHelp(topic);
}

void frmQuick::keyPressEvent(QKeyEvent *event)
{
    // No button answers Enter: it belongs to the grid. Esc closes the window as its close box
    // does (a row being typed is stored); in the grid it first drops the row being typed.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmQuick::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1)
        cmdHelp_Click();
    QDialog::keyReleaseEvent(event);
}

void frmQuick::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmQuick::Form_Resize()
{
    ErrorTrap::call(QStringLiteral("frmQuick_Form_Resize"), [&] {
        if (isMinimized() || !cmdHelp)
            return;
        // Never so narrow that Close and Help would cover the bottom row's other controls.
        const int rowWidth = cmdNewGroup->x() + cmdNewGroup->width() + Twips::toPixelsX(150) + cmdClose->width()
                             + Twips::toPixelsX(75) + cmdHelp->width() + Twips::toPixelsX(150);
        const int minWidth = qMax(Twips::toPixelsX(10095) - (frameGeometry().width() - width()), rowWidth);
        const int minHeight = Twips::toPixelsY(3000) - (frameGeometry().height() - height());
        if (width() < minWidth || height() < minHeight) {
            resize(qMax(width(), minWidth), qMax(height(), minHeight));
            // A shown window may take its new size at once and report no further resize: the
            // controls are laid out at it here, not left where the constructor put them.
            if (width() < minWidth || height() < minHeight)
                return;
        }
        const int gap = Twips::toPixelsX(150);
        cmdHelp->move(width() - cmdHelp->width() - gap, height() - cmdHelp->height() - Twips::toPixelsY(150));
        cmdClose->move(cmdHelp->x() - cmdClose->width() - Twips::toPixelsX(75), cmdHelp->y());
        for (QWidget *w : {static_cast<QWidget *>(chkAddToGroup), static_cast<QWidget *>(cboGroupView),
                           static_cast<QWidget *>(cmdNewGroup)})
            w->move(w->x(), cmdHelp->y());
        m_grid->setGeometry(0, m_grid->y(), width(), qMax(0, cmdClose->y() - Twips::toPixelsY(150) - m_grid->y()));
    });
}

// ---- The grid ---------------------------------------------------------------------------------

void frmQuick::ssgQuick_InitColumnProps()
{
    ErrorTrap::call(QStringLiteral("frmQuick_ssgQuick_InitColumnProps"), [&] {
        for (int c = 0; c < m_model->columnCount(); ++c)
            m_grid->setColumnHidden(c, c <= colDateEntered);
        const QFontMetrics metrics(font());
        m_grid->setColumnWidth(colEmail, metrics.horizontalAdvance(QString(20, QLatin1Char('N'))));
        m_grid->setColumnWidth(colFirstName, metrics.horizontalAdvance(QString(20, QLatin1Char('N'))));
        m_grid->setColumnWidth(colGreeting, metrics.horizontalAdvance(QString(10, QLatin1Char('N'))));
        m_grid->setColumnWidth(colTextOnly, metrics.horizontalAdvance(QStringLiteral("  Text Only  ")));
    });
}

void frmQuick::ssgQuick_BeforeUpdate(int row, QVariantList &cells, bool &cancel)
{
    ErrorTrap::call(QStringLiteral("frmQuick_ssgQuick_BeforeUpdate"), [&] {
        const QString email = cells.value(colEmail).toString();
        if (email.isEmpty() && cells.value(colFirstName).toString().isEmpty() && cells.value(colLastName).toString().isEmpty()) {
            // A row with nothing to tell a member by is dropped: a new one empties, a stored one
            // gets its values back.
            QTimer::singleShot(0, this, [this] { m_model->abandon(); });
            cancel = true;
        }
        const bool isNew = cells.value(colMailingListID).isNull() || cells.value(colMailingListID).toString().isEmpty();
        if (!email.isEmpty()) {
            const std::optional<QSqlRecord> found = modBrevant::m_oMainDatabase.seek(
                QStringLiteral("Member"), QStringLiteral("MailingListIDEmail"), {MailingListID, email});
            const bool duplicate =
                found && (isNew || found->value(QStringLiteral("MemberID")).toString() != cells.value(colMemberID).toString());
            if (duplicate) {
                MessageBox::show(QStringLiteral("'") + email + QStringLiteral("' is a duplicate email address."),
                                 MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Duplicate Email Address"), this);
                cancel = true;
            }
        }
        if (cancel)
            return;
        cells[colMailingListID] = MailingListID;
        // A member corrected here keeps how and when it was first entered.
        if (isNew) {
            cells[colSourceID] = 1;
            cells[colDateEntered] = Clock::now().date();
        }
        Q_UNUSED(row)
    });
}

void frmQuick::ssgQuick_RowColChange(int rowLeft, int columnLeft, int row)
{
    if (m_bRestoringRow)
        return;
    ErrorTrap::call(QStringLiteral("frmQuick_ssgQuick_RowColChange"), [&] {
        if (rowLeft >= 0 && rowLeft != row && m_model->hasPending() && m_model->pendingRow() == rowLeft) {
            if (!m_model->commit() && m_model->hasPending()) {
                // A refused row stays in edit: the cursor goes back to it (a blank row is being
                // dropped meanwhile and lets the cursor go).
                const bool blank = m_model->cell(rowLeft, colEmail).toString().isEmpty() &&
                                   m_model->cell(rowLeft, colFirstName).toString().isEmpty() &&
                                   m_model->cell(rowLeft, colLastName).toString().isEmpty();
                if (!blank) {
                    const QModelIndex back = m_model->index(rowLeft, columnLeft);
                    QTimer::singleShot(0, this, [this, back] {
                        m_bRestoringRow = true;
                        m_grid->setCurrentIndex(back);
                        m_bRestoringRow = false;
                    });
                    return;
                }
            }
        }
        if (columnLeft == colFirstName && row >= 0 && m_model->cell(row, colGreeting).toString().isEmpty()) {
            // Greeted as every road that names a member greets a first name.
            const QString first = m_model->cell(row, colFirstName).toString();
            if (!first.isEmpty())
                m_model->setData(m_model->index(row, colGreeting), clsName::GreetingFor(first));
        }
    });
}

void frmQuick::ssgQuick_HeadClick(int column)
{
    ErrorTrap::call(QStringLiteral("frmQuick_ssgQuick_HeadClick"), [&] {
        // What is typed in the row is kept before the rows are read again.
        commitRow();
        const QString field = m_model->fieldName(column);
        Db::quoteName(field); // refuses a name that could not stand in SQL
        const QString sql = modExtLib::TextBefore(m_model->RecordSource(), QStringLiteral(" ORDER BY")) +
                            QStringLiteral(" ORDER BY ") + modExtLib::BracketFieldName(field);
        const QVariantList values = chkEditMembers->isChecked() ? QVariantList{MailingListID} : QVariantList{};
        m_model->setRecordSource(sql, values);
        m_model->Refresh();
        ssgQuick_InitColumnProps();
        scrollHome();
    });
}

void frmQuick::commitRow()
{
    // A close by the keyboard or a header click takes no focus from the cell being typed in:
    // its text is taken here, or the member would be written without it.
    m_delegate->commitOpenEditor();
    m_model->commit();
}

void frmQuick::scrollHome()
{
    // Rows read again start at the top left, the address whole, wherever the grid was scrolled.
    m_grid->scrollToTop();
    m_grid->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->minimum());
}

void frmQuick::ssgQuick_KeyPress()
{
    // Enter moves to the next cell of the row; from the last cell it goes to the first cell of
    // the row below, which writes the member typed and leaves the cursor in the fresh "*" row.
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    const QHeaderView *header = m_grid->horizontalHeader();
    int next = -1;
    for (int visual = header->visualIndex(current.column()) + 1; visual < header->count() && next < 0; ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            next = header->logicalIndex(visual);
    if (next >= 0)
        m_grid->setCurrentIndex(m_model->index(current.row(), next));
    else if (current.row() + 1 < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(current.row() + 1, firstColumn()));
}

int frmQuick::firstColumn() const
{
    const QHeaderView *header = m_grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            return header->logicalIndex(visual);
    return colEmail;
}

void frmQuick::ssgQuick_GotFocus()
{
    if (!m_grid->currentIndex().isValid() && m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, colEmail));
}

bool frmQuick::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid) {
        if (event->type() == QEvent::FocusIn) {
            ssgQuick_GotFocus();
        } else if (event->type() == QEvent::KeyPress) { // an open editor takes the keys itself
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape) {
                // The first Esc drops the row being typed; with nothing to drop it closes.
                if (m_model->hasPending())
                    m_model->abandon();
                else
                    close();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ssgQuick_KeyPress();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
