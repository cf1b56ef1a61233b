/*
 * Builds a small dialog around one list and routes its buttons, popup entries, double-click and
 * keys to three commands that a derived class overrides. Control arrives through the signal
 * connections made in the constructor and through eventFilter, which sees events before the list
 * does. The enabled state of the Edit and Remove buttons is the shared state, and the popup reads
 * it whenever it opens. addEntries leaves that state alone, so it is settled by selectFirstEntry,
 * enableEntryCommands or the next change of row.
 */
#include "main/ground/ListDialog.h"

#include "main/ground/ButtonIcons.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlRecord>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Only the addresses of the two hooks are kept, so the hook objects must outlive the dialog. A
// hook assigned after construction still takes effect, because it is looked up when the popup or
// the help opens.
ListDialog::ListDialog(const Frame &frame, QWidget *parent)
    : QDialog(parent)
    , m_sHelpTopic(frame.helpTopic)
    , m_popupHook(frame.popupHook)
    , m_helpHook(frame.helpHook)
    , m_bRightPressKeepsSelection(frame.rightPressKeepsSelection)
{
    setObjectName(frame.objectName);
    setWindowTitle(frame.title);
    // CustomizeWindowHint drops the default title bar hints, so the title and the close button are
    // all that is asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(frame.label, this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *tools = new QHBoxLayout;
    const auto tool = [&](const char *name, const QString &tip, const QIcon &icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setIcon(icon);
        tools->addWidget(b);
        return b;
    };
    // The same pictures as the main window's list buttons.
    m_cmdAdd = tool("cmdAdd", frame.addTip, ButtonIcons::New());
    m_cmdEdit = tool("cmdEdit", frame.editTip, style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_cmdRemove = tool("cmdRemove", frame.removeTip, ButtonIcons::Remove());
    tools->addStretch();
    layout->addLayout(tools);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // With this policy right-button events reach the list as plain presses and releases, which
    // eventFilter turns into the popup.
    m_list->setContextMenuPolicy(Qt::PreventContextMenu);
    layout->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(frame.closeCaption, this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Push buttons in a QDialog are auto-default unless told otherwise; left on, Enter could
    // trigger Close or Help.
    close->setAutoDefault(false);
    auto *help = new QPushButton(QStringLiteral("&Help <F1>"), this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setAutoDefault(false);
    buttons->addWidget(close);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    m_mnuPopup = new QMenu(frame.menuTitle, this);
    m_mnuPopup->setObjectName(frame.menuName);
    m_mnuNew = m_mnuPopup->addAction(QStringLiteral("&New..."));
    m_mnuNew->setObjectName(QStringLiteral("mnuNew"));
    m_mnuProperties = m_mnuPopup->addAction(QStringLiteral("&Properties..."));
    m_mnuProperties->setObjectName(QStringLiteral("mnuProperties"));
    QAction *dash = m_mnuPopup->addSeparator();
    dash->setObjectName(QStringLiteral("mnuDash"));
    m_mnuDelete = m_mnuPopup->addAction(QStringLiteral("&Delete"));
    m_mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    // The default entry matches the double-click, which runs the same cmdEdit_Click.
    m_mnuPopup->setDefaultAction(m_mnuProperties);

    // The list is still empty and no row change has been signalled, so the state for "nothing
    // selected" is set by hand.
    m_cmdEdit->setEnabled(false);
    m_cmdRemove->setEnabled(false);

    // The commands are each window's own: the calls go to the window's overrides.
    connect(m_cmdAdd, &QToolButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(m_cmdEdit, &QToolButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(m_cmdRemove, &QToolButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &ListDialog::cmdHelp_Click);
    connect(m_list, &QListWidget::currentRowChanged, this, &ListDialog::List1_Click);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { cmdEdit_Click(); });
    connect(m_mnuNew, &QAction::triggered, this, [this] { cmdAdd_Click(); });
    connect(m_mnuProperties, &QAction::triggered, this, [this] { cmdEdit_Click(); });
    connect(m_mnuDelete, &QAction::triggered, this, [this] { cmdRemove_Click(); });
    m_list->installEventFilter(this);
    // A list widget gets its keys itself but its mouse events through the viewport, so both need
    // the filter.
    m_list->viewport()->installEventFilter(this);
    // The window sees F1 before its controls do, whichever has the focus.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

void ListDialog::List1_Click()
{
    const bool selected = m_list->currentRow() >= 0;
    m_cmdEdit->setEnabled(selected);
    m_cmdRemove->setEnabled(selected);
}

void ListDialog::cmdHelp_Click()
{
    // A null hook pointer is passed on as an empty hook. With objectName "Lists" the trap's label
    // is "Lists_cmdHelp_Click".
    ErrorTrap::call(objectName() + QStringLiteral("_cmdHelp_Click"),
                    [&] { DialogHelp::Show(m_helpHook ? *m_helpHook : HelpHook(), m_sHelpTopic); });
}

// Copies the buttons' state at this moment, so the buttons must be up to date before the popup
// opens.
void ListDialog::showPopupEntries()
{
    m_mnuNew->setVisible(m_cmdAdd->isEnabled());
    m_mnuProperties->setVisible(m_cmdEdit->isEnabled());
    m_mnuDelete->setVisible(m_cmdRemove->isEnabled());
}

void ListDialog::addEntries(const QList<QSqlRecord> &rows)
{
    for (const QSqlRecord &r : rows) {
        // Constructing the item with m_list as its parent appends it and gives the list ownership.
        auto *entry = new QListWidgetItem(modExtLib::ValueOrDefault(r.value(1), QString()).toString(), m_list);
        entry->setData(Qt::UserRole, r.value(0).toInt()); // ItemData
    }
}

void ListDialog::selectFirstEntry()
{
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    // Called directly because setCurrentRow signals nothing for an empty list or when row 0 is
    // already current.
    List1_Click();
}

// Goes by the number of entries, where List1_Click goes by the current row: with three entries and
// no current row both buttons come on here, until the next row change sets them again.
void ListDialog::enableEntryCommands()
{
    const bool any = m_list->count() > 0;
    m_cmdEdit->setEnabled(any);
    m_cmdRemove->setEnabled(any);
}

QListWidgetItem *ListDialog::selectedEntry() const
{
    return m_list->currentRow() < 0 ? nullptr : m_list->currentItem();
}

qint32 ListDialog::selectedId() const
{
    QListWidgetItem *entry = m_list->currentItem();
    // An entry without stored id data also gives 0, since an invalid QVariant converts to 0.
    return entry ? entry->data(Qt::UserRole).toInt() : 0;
}

void ListDialog::List1_MouseUp(const QPoint &at)
{
    ErrorTrap::call(objectName() + QStringLiteral("_List1_MouseUp"), [&] {
        showPopupEntries();
        // Both tests are needed: the pointer is null when the Frame named no hook, and the
        // function is empty when no hook is set.
        if (m_popupHook && *m_popupHook)
            (*m_popupHook)(m_mnuPopup, at);
        else
            m_mnuPopup->exec(m_list->mapToGlobal(at), m_mnuProperties);
    });
}

bool ListDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        // This test comes before the ones on the watched object, so it serves every filtered
        // control. Skipping auto-repeat opens help once for a held key.
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            cmdHelp_Click();
            return true;
        }
    }
    if (watched == m_list) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter, like Delete below, runs the command without asking whether its button is
                // enabled, so an override can be called with no entry selected.
                cmdEdit_Click();
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Delete) {
                cmdRemove_Click();
                return true;
            }
            if (key->key() == Qt::Key_Menu) {
                List1_MouseUp(QPoint(0, 0));
                return true;
            }
        }
    } else if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            // List1_MouseUp expects a point of the list, while the event counts from the viewport,
            // which lies inside the list's frame.
            List1_MouseUp(m_list->viewport()->mapTo(m_list, mouse->position().toPoint()));
            return true;
        }
    } else if (m_bRightPressKeepsSelection && watched == m_list->viewport()
               && event->type() == QEvent::MouseButtonPress) {
        // The list view moves its selection on the press, so swallowing that is enough; the
        // release still reaches the branch above and opens the popup.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ListDialog::keyReleaseEvent(QKeyEvent *event)
{
    // The filter is not installed on the dialog itself, so this covers F1 when the dialog has the
    // focus and not one of its controls.
    if (event->key() == Qt::Key_F1 && !event->isAutoRepeat()) {
        cmdHelp_Click();
        return;
    }
    QDialog::keyReleaseEvent(event);
}
