#include "main/publish/frmListFTP.h"

#include "main/publish/frmFTPSettings.h"
#include "main/publish/modFtpSites.h"
#include "main/shell/ButtonIcons.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QFile>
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

const QString HelpTopic = QStringLiteral("v2/web_site_settings.htm");

}

frmListFTP::frmListFTP(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmListFTP"));
    setWindowTitle(QStringLiteral("Upload Settings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Upload content that you create to a location on the web"), this);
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
    // The same pictures as the other lists of the program.
    m_cmdAdd = tool("cmdAdd", QStringLiteral("Add web location"), ButtonIcons::New());
    m_cmdEdit = tool("cmdEdit", QStringLiteral("Edit selected location"), style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_cmdRemove = tool("cmdRemove", QStringLiteral("Remove selected location"), ButtonIcons::Remove());
    tools->addStretch();
    layout->addLayout(tools);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::PreventContextMenu);
    layout->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setAutoDefault(false);
    auto *help = new QPushButton(QStringLiteral("&Help <F1>"), this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setAutoDefault(false);
    buttons->addWidget(close);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    m_mnuFTPPopup = new QMenu(QStringLiteral("FTP Popup"), this);
    m_mnuFTPPopup->setObjectName(QStringLiteral("mnuFTPPopup"));
    m_mnuNew = m_mnuFTPPopup->addAction(QStringLiteral("&New..."));
    m_mnuNew->setObjectName(QStringLiteral("mnuNew"));
    m_mnuProperties = m_mnuFTPPopup->addAction(QStringLiteral("&Properties..."));
    m_mnuProperties->setObjectName(QStringLiteral("mnuProperties"));
    QAction *dash = m_mnuFTPPopup->addSeparator();
    dash->setObjectName(QStringLiteral("mnuDash"));
    m_mnuDelete = m_mnuFTPPopup->addAction(QStringLiteral("&Delete"));
    m_mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    m_mnuFTPPopup->setDefaultAction(m_mnuProperties);

    m_cmdEdit->setEnabled(false);
    m_cmdRemove->setEnabled(false);

    connect(m_cmdAdd, &QToolButton::clicked, this, &frmListFTP::cmdAdd_Click);
    connect(m_cmdEdit, &QToolButton::clicked, this, &frmListFTP::cmdEdit_Click);
    connect(m_cmdRemove, &QToolButton::clicked, this, &frmListFTP::cmdRemove_Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &frmListFTP::cmdHelp_Click);
    connect(m_list, &QListWidget::currentRowChanged, this, &frmListFTP::List1_Click);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &frmListFTP::cmdEdit_Click);
    connect(m_mnuNew, &QAction::triggered, this, &frmListFTP::cmdAdd_Click);
    connect(m_mnuProperties, &QAction::triggered, this, &frmListFTP::cmdEdit_Click);
    connect(m_mnuDelete, &QAction::triggered, this, &frmListFTP::cmdRemove_Click);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // The dialog sees F1 before its controls do, whichever has the focus.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

frmListFTP::~frmListFTP() = default;

void frmListFTP::setPopupHook(std::function<void(QMenu *, const QPoint &)> hook)
{
    popupHook() = std::move(hook);
}

void frmListFTP::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

void frmListFTP::setWorkingFolder(const QString &folder)
{
    m_sWorkingFolder = folder;
    settings().setWorkingFolder(folder);
}

clsSettings &frmListFTP::settings()
{
    if (!m_oSettings) {
        m_oSettings = std::make_unique<clsSettings>();
        if (!m_sWorkingFolder.isEmpty())
            m_oSettings->setWorkingFolder(m_sWorkingFolder);
    }
    return *m_oSettings;
}

int frmListFTP::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmListFTP::Form_Load()
{
    // A caller that named no folder gets the data folder's sites, never a folder of its own.
    if (m_sWorkingFolder.isEmpty())
        setWorkingFolder(modBrevant::GetFolder(modBrevant::DataFolder));
    ErrorTrap(QStringLiteral("frmListFTP_Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { ListFTP(); },
    });
}

void frmListFTP::done(int result)
{
    ErrorTrap(QStringLiteral("frmListFTP_Form_Unload")).steps({
        [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); },
        [&] { m_oSettings.reset(); },
    });
    QDialog::done(result);
}

void frmListFTP::ListFTP()
{
    ErrorTrap(QStringLiteral("frmListFTP_ListFTP")).steps({
        [&] { m_list->clear(); },
        [&] {
            const QList<QSqlRecord> rows =
                modBrevant::m_oMainDatabase.rows(QStringLiteral("SELECT FTPID, FTPName FROM FTP ORDER BY FTPName, FTPID"));
            for (const QSqlRecord &r : rows) {
                auto *entry = new QListWidgetItem(modExtLib::ValueOrDefault(r.value(1), QString()).toString(), m_list);
                entry->setData(Qt::UserRole, r.value(0).toInt()); // ItemData
            }
        },
        [&] {
            if (m_list->count() > 0)
                m_list->setCurrentRow(0);
            List1_Click();
        },
    });
}

void frmListFTP::List1_Click()
{
    const bool selected = m_list->currentRow() >= 0;
    m_cmdEdit->setEnabled(selected);
    m_cmdRemove->setEnabled(selected);
}

void frmListFTP::cmdAdd_Click()
{
    ErrorTrap::call(QStringLiteral("frmListFTP_cmdAdd_Click"), [&] {
        frmFTPSettings editor(this);
        editor.m_sWorkingFolder = m_sWorkingFolder;
        editor.exec();
        if (!editor.m_sSettingsName.isEmpty()) {
            // The row and its settings file are stored together or not at all.
            const Db &db = modBrevant::m_oMainDatabase;
            Db::Transaction change(db);
            const auto id = qint32(db.add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), editor.m_sSettingsName}}));
            clsSettings &s = settings();
            s.setFTPID(id);
            s.m_lFTP_PVN_ID = editor.m_lFTP_PVN_ID;
            s.m_sHost = editor.m_sHost;
            s.m_sLogin = editor.m_sLogin;
            s.m_sAccount = editor.m_sAccount;
            s.m_sPassword = editor.m_sPassword;
            s.m_sHomeDirectory = editor.m_sHomeDirectory;
            s.m_sHomePage = editor.m_sHomePage;
            s.m_lPort = editor.m_lPort;
            s.m_lPassiveConnection = editor.m_lPassiveConnection;
            s.m_sFolders = editor.m_sFolders;
            s.SaveFTP();
            try {
                change.commit();
            } catch (...) {
                QFile::remove(modExtLib::AddSlash(m_sWorkingFolder) + QStringLiteral("Settings/f%1.bvl").arg(id));
                throw;
            }
        }
        ListFTP();
        m_cmdEdit->setEnabled(m_list->count() > 0);
        m_cmdRemove->setEnabled(m_list->count() > 0);
    });
}

void frmListFTP::cmdEdit_Click()
{
    ErrorTrap::call(QStringLiteral("frmListFTP_cmdEdit_Click"), [&] {
        QListWidgetItem *entry = m_list->currentItem();
        if (!entry || m_list->currentRow() < 0)
            return;
        const qint32 id = entry->data(Qt::UserRole).toInt();
        const QString name = entry->text();
        clsSettings &s = settings();
        s.setFTPID(id);
        if (s.m_lFTP_PVN_ID > 0) {
            MessageBox::show(QStringLiteral("Postvane account settings cannot be edited."),
                             MessageBox::OKOnly | MessageBox::Information, QStringLiteral("Unable to Edit"), this);
            return;
        }
        frmFTPSettings editor(this);
        editor.m_sWorkingFolder = m_sWorkingFolder;
        editor.m_sSettingsName = name;
        editor.m_sHost = s.m_sHost;
        editor.m_sLogin = s.m_sLogin;
        editor.m_sAccount = s.m_sAccount;
        editor.m_sPassword = s.m_sPassword;
        editor.m_sHomeDirectory = s.m_sHomeDirectory;
        editor.m_sHomePage = s.m_sHomePage;
        editor.m_lPort = s.m_lPort;
        editor.m_lPassiveConnection = s.m_lPassiveConnection;
        editor.m_sFolders = s.m_sFolders;
        editor.exec();
        if (editor.m_sSettingsName.isEmpty())
            return;
        if (editor.m_sSettingsName != name)
            modBrevant::m_oMainDatabase.update(QStringLiteral("FTP"), QStringLiteral("FTPID"), id,
                                              {{QStringLiteral("FTPName"), editor.m_sSettingsName}});
        s.m_sHost = editor.m_sHost;
        s.m_sLogin = editor.m_sLogin;
        s.m_sAccount = editor.m_sAccount;
        s.m_sPassword = editor.m_sPassword;
        s.m_sHomeDirectory = editor.m_sHomeDirectory;
        s.m_sHomePage = editor.m_sHomePage;
        s.m_lPort = editor.m_lPort;
        s.m_lPassiveConnection = editor.m_lPassiveConnection;
        s.m_sFolders = editor.m_sFolders;
        s.SaveFTP();
        ListFTP();
    });
}

void frmListFTP::cmdRemove_Click()
{
    ErrorTrap::call(QStringLiteral("frmListFTP_cmdRemove_Click"), [&] {
        QListWidgetItem *entry = m_list->currentItem();
        if (!entry || m_list->currentRow() < 0)
            return;
        const qint32 id = entry->data(Qt::UserRole).toInt();
        const Db &db = modBrevant::m_oMainDatabase;
        clsSettings publication;
        publication.setWorkingFolder(m_sWorkingFolder);
        QList<qint32> users;
        for (const QSqlRecord &r : db.rows(QStringLiteral("SELECT PublicationID FROM Publication ORDER BY PublicationID"))) {
            publication.setPublicationID(r.value(0).toInt());
            if (publication.m_lDefaultFTP == id)
                users << r.value(0).toInt();
        }
        const int answer = MessageBox::show(modFtpSites::RemoveSiteQuestion(int(users.size())),
                                            MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                            QStringLiteral("Remove Web Site?"), this);
        if (answer != MessageBox::Yes)
            return;
        // The publications keep their default folder; only the site goes.
        for (const qint32 user : std::as_const(users)) {
            publication.setPublicationID(user);
            publication.m_lDefaultFTP = 0;
            publication.SavePublication();
        }
        db.remove(QStringLiteral("FTP"), QStringLiteral("FTPID"), id);
        QFile::remove(modExtLib::AddSlash(m_sWorkingFolder) + QStringLiteral("Settings/f%1.bvl").arg(id));
        ListFTP();
    });
}

void frmListFTP::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmListFTP_cmdHelp_Click"), [&] {
        if (helpHook())
            helpHook()(HelpTopic);
        else
            modBrevant::ShowHelp(HelpTopic);
    });
}

void frmListFTP::mnuFTPPopup_Click()
{
    m_mnuNew->setVisible(m_cmdAdd->isEnabled());
    m_mnuProperties->setVisible(m_cmdEdit->isEnabled());
    m_mnuDelete->setVisible(m_cmdRemove->isEnabled());
}

void frmListFTP::List1_MouseUp(const QPoint &at)
{
    ErrorTrap::call(QStringLiteral("frmListFTP_List1_MouseUp"), [&] {
        mnuFTPPopup_Click();
        if (popupHook())
            popupHook()(m_mnuFTPPopup, at);
        else
            m_mnuFTPPopup->exec(m_list->mapToGlobal(at), m_mnuProperties);
    });
}

bool frmListFTP::eventFilter(QObject *watched, QEvent *event)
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
    }
    return QDialog::eventFilter(watched, event);
}

void frmListFTP::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && !event->isAutoRepeat()) {
        cmdHelp_Click();
        return;
    }
    QDialog::keyReleaseEvent(event);
}
