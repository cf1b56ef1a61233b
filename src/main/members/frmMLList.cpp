#include "main/members/frmMLList.h"

#include "main/members/frmMailingListSettings.h"
#include "main/members/modMailingLists.h"
#include "main/shell/ButtonIcons.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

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

namespace {

std::function<void(QMenu *, const QPoint &)> &popupHook()
{
    static std::function<void(QMenu *, const QPoint &)> hook;
    return hook;
}

std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

}

frmMLList::frmMLList(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMLList"));
    setWindowTitle(QStringLiteral("Mailing Lists"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Send messages to different audiences through different identities."), this);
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
    m_cmdAdd = tool("cmdAdd", QStringLiteral("Add a Mailing List"), ButtonIcons::New());
    m_cmdEdit = tool("cmdEdit", QStringLiteral("Edit selected Mailing List"),
                     style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_cmdRemove = tool("cmdRemove", QStringLiteral("Remove selected Mailing List"), ButtonIcons::Remove());
    tools->addStretch();
    layout->addLayout(tools);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::PreventContextMenu);
    layout->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setAutoDefault(false);
    auto *help = new QPushButton(QStringLiteral("&Help <F1>"), this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setAutoDefault(false);
    buttons->addWidget(close);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    m_mnuEditMailingLists = new QMenu(QStringLiteral("EditMailingLists"), this);
    m_mnuEditMailingLists->setObjectName(QStringLiteral("mnuEditMailingLists"));
    m_mnuNew = m_mnuEditMailingLists->addAction(QStringLiteral("&New..."));
    m_mnuNew->setObjectName(QStringLiteral("mnuNew"));
    m_mnuProperties = m_mnuEditMailingLists->addAction(QStringLiteral("&Properties..."));
    m_mnuProperties->setObjectName(QStringLiteral("mnuProperties"));
    QAction *dash = m_mnuEditMailingLists->addSeparator();
    dash->setObjectName(QStringLiteral("mnuDash"));
    m_mnuDelete = m_mnuEditMailingLists->addAction(QStringLiteral("&Delete"));
    m_mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    m_mnuEditMailingLists->setDefaultAction(m_mnuProperties);

    m_cmdEdit->setEnabled(false);
    m_cmdRemove->setEnabled(false);

    connect(m_cmdAdd, &QToolButton::clicked, this, &frmMLList::cmdAdd_Click);
    connect(m_cmdEdit, &QToolButton::clicked, this, &frmMLList::cmdEdit_Click);
    connect(m_cmdRemove, &QToolButton::clicked, this, &frmMLList::cmdRemove_Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &frmMLList::cmdHelp_Click);
    connect(m_list, &QListWidget::currentRowChanged, this, &frmMLList::List1_Click);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &frmMLList::cmdEdit_Click);
    connect(m_mnuNew, &QAction::triggered, this, &frmMLList::cmdAdd_Click);
    connect(m_mnuProperties, &QAction::triggered, this, &frmMLList::cmdEdit_Click);
    connect(m_mnuDelete, &QAction::triggered, this, &frmMLList::cmdRemove_Click);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // The window sees F1 before its controls do, whichever has the focus.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

frmMLList::~frmMLList() = default;

void frmMLList::setPopupHook(std::function<void(QMenu *, const QPoint &)> hook)
{
    popupHook() = std::move(hook);
}

void frmMLList::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

void frmMLList::setWorkingFolder(const QString &folder)
{
    m_sWorkingFolder = folder;
}

int frmMLList::exec()
{
    ErrorTrap(QStringLiteral("frmMLList_Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { ListMailingList(); },
    });
    return QDialog::exec();
}

void frmMLList::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmMLList_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

void frmMLList::ListMailingList()
{
    ErrorTrap trap(QStringLiteral("frmMLList_ListMailingList"));
    trap.steps({
        [&] { m_list->clear(); },
        [&] {
            const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
                QStringLiteral("SELECT MailingListID, MailingListName FROM MailingList ORDER BY MailingListName, MailingListID"));
            for (const QSqlRecord &r : rows) {
                auto *entry = new QListWidgetItem(modExtLib::ValueOrDefault(r.value(1), QString()).toString(), m_list);
                entry->setData(Qt::UserRole, r.value(0).toInt()); // ItemData
            }
        },
        [&] { m_cmdRemove->setEnabled(m_list->count() > 0); },
        [&] {
            if (m_list->count() > 0)
                m_list->setCurrentRow(0);
            List1_Click();
        },
    });
}

qint32 frmMLList::selectedId() const
{
    QListWidgetItem *entry = m_list->currentItem();
    return entry ? entry->data(Qt::UserRole).toInt() : 0;
}

void frmMLList::List1_Click()
{
    const bool selected = m_list->currentRow() >= 0;
    m_cmdEdit->setEnabled(selected);
    m_cmdRemove->setEnabled(selected);
}

void frmMLList::cmdAdd_Click()
{
    ErrorTrap::call(QStringLiteral("frmMLList_cmdAdd_Click"), [&] {
        QString name;
        MailingListFields fields;
        if (!frmMailingListSettings::AskNewList(this, m_sWorkingFolder, name, fields))
            return;
        modMailingLists::CreateMailingList(m_sWorkingFolder, name, fields);
        ListMailingList();
        m_cmdEdit->setEnabled(m_list->count() > 0);
        m_cmdRemove->setEnabled(m_list->count() > 0);
    });
}

void frmMLList::cmdEdit_Click()
{
    ErrorTrap::call(QStringLiteral("frmMLList_cmdEdit_Click"), [&] {
        QListWidgetItem *entry = m_list->currentItem();
        if (!entry || m_list->currentRow() < 0)
            return;
        const qint32 id = selectedId();
        frmMailingListSettings settings(this);
        settings.MailingListID = id;
        settings.setWorkingFolder(m_sWorkingFolder);
        const QVariant stored = modBrevant::m_oMainDatabase.scalar(
            QStringLiteral("SELECT MailingListName FROM MailingList WHERE MailingListID = ?"), {id});
        settings.MailingListName = modExtLib::ValueOrDefault(stored, QStringLiteral("New Mailing List")).toString();
        settings.fields() = modMailingLists::LoadSettings(m_sWorkingFolder, id);
        settings.exec();
        if (!settings.OK)
            return;
        if (settings.MailingListName != entry->text())
            modMailingLists::RenameList(id, settings.MailingListName);
        modMailingLists::SaveSettings(m_sWorkingFolder, id, settings.fields());
        ListMailingList();
    });
}

void frmMLList::cmdRemove_Click()
{
    ErrorTrap::call(QStringLiteral("frmMLList_cmdRemove_Click"), [&] {
        if (m_list->currentRow() < 0)
            return;
        const qint32 id = selectedId();
        if (!modMailingLists::ConfirmAndRemove(m_sWorkingFolder, id, true, this))
            return;
        ListMailingList();
    });
}

void frmMLList::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmMLList_cmdHelp_Click"), [&] {
        const QString topic = QStringLiteral("v2/mailing_list_settings.htm");
        if (helpHook())
            helpHook()(topic);
        else
            modBrevant::ShowHelp(topic);
    });
}

void frmMLList::mnuEditMailingLists_Click()
{
    m_mnuNew->setVisible(m_cmdAdd->isEnabled());
    m_mnuProperties->setVisible(m_cmdEdit->isEnabled());
    m_mnuDelete->setVisible(m_cmdRemove->isEnabled());
}

void frmMLList::List1_MouseUp(const QPoint &at)
{
    ErrorTrap::call(QStringLiteral("frmMLList_List1_MouseUp"), [&] {
        mnuEditMailingLists_Click();
        const QPoint global = m_list->mapToGlobal(at);
        if (popupHook())
            popupHook()(m_mnuEditMailingLists, at);
        else
            m_mnuEditMailingLists->exec(global, m_mnuProperties);
    });
}

bool frmMLList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            cmdHelp_Click();
            return true;
        }
    }
    if (watched == m_list) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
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
            List1_MouseUp(m_list->viewport()->mapTo(m_list, mouse->position().toPoint()));
            return true;
        }
    } else if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The right button does not move the selection: the popup acts on the entry selected before.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmMLList::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && !event->isAutoRepeat()) {
        cmdHelp_Click();
        return;
    }
    QDialog::keyReleaseEvent(event);
}
