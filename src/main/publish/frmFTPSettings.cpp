// The web-site editor as a whole and its right half: the folders chosen for uploads, OK, Cancel
// and Help. The left half, the folder browser, is in frmFTPSettings_Browser.cpp.

#include "main/publish/frmFTPSettings.h"

#include "main/publish/modFtpSites.h"
#include "platform/ClockTimer.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/net/FtpClient.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/settings/modBrevant_Network.h"
#include "shared/util/modExtLib_Window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlRecord>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void minimumTwips(QWidget *w, int width, int height)
{
    w->setMinimumSize(Twips::toPixelsX(width), Twips::toPixelsY(height));
}

// The chosen folders stay in alphabetical order without regard to letter case.
class FolderEntry : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem &other) const override
    {
        const int c = text().compare(other.text(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : text() < other.text();
    }
};

QLabel *boldLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setBuddy(buddy);
    return label;
}

const QString HelpTopic = QStringLiteral("v2/web_site_settings.htm");

}

frmFTPSettings::frmFTPSettings(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFTPSettings"));
    setWindowTitle(QStringLiteral("Web Site Settings (FTP)"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(Twips::toPixelsX(240), Twips::toPixelsY(240)));
    auto *instructions = new QLabel(
        QStringLiteral("Use the section below to list the folders to be used when uploading content. By default the "
                       "root of your web site is used, such as 'http://www.example.com'. You may also name a "
                       "subfolder, such as 'http://www.example.com/news'."),
        this);
    instructions->setObjectName(QStringLiteral("labInstructions"));
    instructions->setWordWrap(true);
    instructions->setTextFormat(Qt::PlainText);
    instructions->setMinimumWidth(Twips::toPixelsX(8760));

    m_TreeView1 = new QTreeWidget(this);
    m_TreeView1->setObjectName(QStringLiteral("TreeView1"));
    m_TreeView1->setHeaderHidden(true);
    m_TreeView1->setColumnCount(1);
    minimumTwips(m_TreeView1, 4140, 4740);
    // The still picture lies over the tree while the connection changes folders.
    m_picSnapshot = new QLabel(m_TreeView1);
    m_picSnapshot->setObjectName(QStringLiteral("picSnapshot"));
    m_picSnapshot->hide();

    m_lboFolders = new QListWidget(this);
    m_lboFolders->setObjectName(QStringLiteral("lboFolders"));
    m_lboFolders->setSortingEnabled(true);
    minimumTwips(m_lboFolders, 4365, 4740);

    const auto button = [this](const char *name, const QString &text, int width) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        minimumTwips(b, width, 390);
        return b;
    };
    m_cmdAddFolder = button("cmdAddFolder", QStringLiteral(">>"), 390);
    m_cmdRemoveFolder = button("cmdRemoveFolder", QStringLiteral("<<"), 390);
    m_cmdFTPConnect = button("cmdFTPConnect", QStringLiteral("&Settings..."), 1290);
    m_cmdMakeDirectory = button("cmdMakeDirectory", QStringLiteral("&New Folder..."), 1290);
    auto *ok = button("cmdOK", QStringLiteral("OK"), 1290);
    ok->setDefault(true);
    auto *cancel = button("cmdCancel", QStringLiteral("Cancel"), 1290);
    auto *help = button("cmdHelp", QStringLiteral("&Help <F1>"), 1290);
    m_cmdAddFolder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_cmdRemoveFolder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_cmdAddFolder->setEnabled(false);
    m_cmdRemoveFolder->setEnabled(false);
    m_cmdMakeDirectory->setEnabled(false);

    m_StatusBar1 = new QStatusBar(this);
    m_StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    m_StatusBar1->setSizeGripEnabled(false);
    // Server texts are shown as they came, never as markup.
    const auto panel = [this](const char *name) {
        auto *p = new QLabel(m_StatusBar1);
        p->setObjectName(QLatin1String(name));
        p->setTextFormat(Qt::PlainText);
        p->setWordWrap(true);
        p->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_StatusBar1->addWidget(p, 1); // each half the width
        return p;
    };
    m_panel1 = panel("StatusBar1_Panel1");
    m_panel2 = panel("StatusBar1_Panel2");

    m_Timer1 = new ClockTimer(this);
    m_Timer1->setObjectName(QStringLiteral("Timer1"));
    m_Timer1->setInterval(15000);
    m_Timer2 = new QTimer(this);
    m_Timer2->setObjectName(QStringLiteral("Timer2"));
    m_Timer2->setInterval(500);

    // Layout: instructions over the two halves, the buttons under each half, the status bar.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Twips::toPixelsX(225), Twips::toPixelsY(225), Twips::toPixelsX(225), 0);
    auto *top = new QHBoxLayout;
    top->addWidget(image, 0, Qt::AlignTop);
    top->addWidget(instructions, 1);
    layout->addLayout(top);
    auto *grid = new QGridLayout;
    grid->addWidget(boldLabel(QStringLiteral("&Available Web Site Folders"), m_TreeView1, this), 0, 0);
    grid->addWidget(m_TreeView1, 1, 0);
    auto *middle = new QVBoxLayout;
    middle->addSpacing(Twips::toPixelsY(900));
    middle->addWidget(m_cmdAddFolder);
    middle->addWidget(m_cmdRemoveFolder);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    grid->addWidget(boldLabel(QStringLiteral("&Selected Folders for Use with Brevant"), m_lboFolders, this), 0, 2);
    grid->addWidget(m_lboFolders, 1, 2);
    auto *left = new QHBoxLayout;
    left->addWidget(m_cmdFTPConnect);
    left->addStretch();
    left->addWidget(m_cmdMakeDirectory);
    grid->addLayout(left, 2, 0);
    auto *right = new QHBoxLayout;
    right->addStretch();
    right->addWidget(ok);
    right->addWidget(cancel);
    right->addWidget(help);
    grid->addLayout(right, 2, 2);
    grid->setRowStretch(1, 1);
    layout->addLayout(grid, 1);
    layout->addWidget(m_StatusBar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_cmdAddFolder, &QPushButton::clicked, this, &frmFTPSettings::cmdAddFolder_Click);
    connect(m_cmdRemoveFolder, &QPushButton::clicked, this, &frmFTPSettings::cmdRemoveFolder_Click);
    connect(m_cmdFTPConnect, &QPushButton::clicked, this, &frmFTPSettings::cmdFTPConnect_Click);
    connect(m_cmdMakeDirectory, &QPushButton::clicked, this, &frmFTPSettings::cmdMakeDirectory_Click);
    connect(ok, &QPushButton::clicked, this, &frmFTPSettings::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmFTPSettings::cmdCancel_Click);
    connect(help, &QPushButton::clicked, this, &frmFTPSettings::cmdHelp_Click);
    connect(m_lboFolders, &QListWidget::itemSelectionChanged, this, &frmFTPSettings::lboFolders_Click);
    connect(m_TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1_NodeClick(); });
    connect(m_Timer1, &ClockTimer::timeout, this, &frmFTPSettings::Timer1_Timer);
    connect(m_Timer2, &QTimer::timeout, this, &frmFTPSettings::Timer2_Timer);

    ErrorTrap::call(QStringLiteral("frmFTPSettings_Form_Initialize"), [&] {
        m_oFTP = modBrevant::NewFtpClient();
        connect(m_oFTP.get(), &FtpClient::done, this, &frmFTPSettings::m_oFTP_Done);
        connect(m_oFTP.get(), &FtpClient::stateChanged, this, [this](int state, int) { m_oFTP_StateChanged(state); });
        connect(m_oFTP.get(), &FtpClient::protocolLine, this, &frmFTPSettings::m_oFTP_Debug);
        connect(m_oFTP.get(), &FtpClient::dirItem, this, &frmFTPSettings::m_oFTP_DirItem);
    });

    // The dialog sees F1 before its controls do, whichever has the focus.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

frmFTPSettings::~frmFTPSettings()
{
    normalPointer();
}

void frmFTPSettings::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

int frmFTPSettings::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmFTPSettings::Form_Load()
{
    adjustSize();
    // A caller that named no folder works on the data folder's publications.
    if (m_sWorkingFolder.isEmpty())
        m_sWorkingFolder = modBrevant::GetFolder(modBrevant::DataFolder);
    ErrorTrap(QStringLiteral("frmFTPSettings_Form_Load")).steps({
        [&] { setFolders(m_sFolders); },
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { m_Timer2->start(); },
    });
}

void frmFTPSettings::done(int result)
{
    ErrorTrap(QStringLiteral("frmFTPSettings_Form_Unload")).steps({
        [&] {
            m_Timer1->setEnabled(false);
            m_Timer2->stop();
        },
        [&] {
            // A connected browser says goodbye first; the wait for it is bounded, and what the
            // conversation reports from now on is no longer the dialog's business.
            if (m_oFTP)
                m_oFTP->disconnect(this);
            if (m_oFTP && m_oFTP->state() != FtpClient::NotConnected)
                disconnectAndWait(1000);
        },
        [&] {
            if (m_oFTP)
                m_oFTP.release()->deleteLater();
        },
        [&] { normalPointer(); },
    });
    QDialog::done(result);
}

// ---- The chosen folders -----------------------------------------------------------------------

QString frmFTPSettings::folders() const
{
    QStringList entries;
    for (int i = 0; i < m_lboFolders->count(); ++i)
        entries << m_lboFolders->item(i)->text();
    return entries.join(QLatin1Char('\t'));
}

void frmFTPSettings::addFolderEntry(const QString &folder)
{
    m_lboFolders->addItem(new FolderEntry(folder));
}

void frmFTPSettings::setFolders(const QString &text)
{
    if (text.isEmpty())
        return;
    for (const QString &entry : text.split(QLatin1Char('\t')))
        addFolderEntry(entry);
}

void frmFTPSettings::cmdAddFolder_Click()
{
    ErrorTrap::call(QStringLiteral("frmFTPSettings_cmdAddFolder_Click"), [&] {
        QTreeWidgetItem *node = m_TreeView1->currentItem();
        if (!node)
            return;
        const QString path = fullPath(node);
        for (int i = 0; i < m_lboFolders->count(); ++i)
            if (m_lboFolders->item(i)->text().compare(path, Qt::CaseInsensitive) == 0)
                return;
        addFolderEntry(path);
    });
}

void frmFTPSettings::cmdRemoveFolder_Click()
{
    ErrorTrap::call(QStringLiteral("frmFTPSettings_cmdRemoveFolder_Click"), [&] {
        QListWidgetItem *entry = m_lboFolders->currentItem();
        if (!entry || !entry->isSelected())
            return;
        const QString folder = entry->text();
        // Publications and archive pages that name the folder as their default upload folder.
        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
        int users = 0;
        const QList<QSqlRecord> rows =
            modBrevant::m_oMainDatabase.rows(QStringLiteral("SELECT PublicationID FROM Publication ORDER BY PublicationID"));
        for (const QSqlRecord &r : rows) {
            const qint32 id = r.value(0).toInt();
            for (const qint32 page : {id, -id}) {
                settings.setPublicationID(page);
                if (settings.m_sDefaultFTPFolder == folder)
                    ++users;
            }
        }
        if (users > 0) {
            const int answer = MessageBox::show(modFtpSites::RemoveFolderQuestion(users),
                                                MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                                QStringLiteral("Remove Web Site Folder?"), this);
            if (answer != MessageBox::Yes)
                return;
            // The publications let go of it only when the editor's OK keeps the change.
            if (!m_asRemovedDefaults.contains(folder))
                m_asRemovedDefaults << folder;
        }
        delete m_lboFolders->takeItem(m_lboFolders->row(entry));
        // No entry is selected after a removal, so a second Delete takes nothing by chance.
        m_lboFolders->clearSelection();
        m_lboFolders->setCurrentItem(nullptr);
        m_cmdRemoveFolder->setEnabled(false);
    });
}

void frmFTPSettings::lboFolders_Click()
{
    ErrorTrap::call(QStringLiteral("frmFTPSettings_lboFolders_Click"), [&] {
        if (!m_lboFolders->selectedItems().isEmpty())
            m_cmdRemoveFolder->setEnabled(true);
    });
}

void frmFTPSettings::cmdOK_Click()
{
    ErrorTrap(QStringLiteral("frmFTPSettings_cmdOK_Click")).steps({
        [&] { m_sFolders = folders(); },
        [&] {
            // A removed folder that was added back stays the publications' default.
            QStringList cleared;
            for (const QString &folder : std::as_const(m_asRemovedDefaults))
                if (!m_sFolders.split(QLatin1Char('\t')).contains(folder))
                    cleared << folder;
            m_asRemovedDefaults.clear();
            if (cleared.isEmpty())
                return;
            clsSettings settings;
            settings.setWorkingFolder(m_sWorkingFolder);
            const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
                QStringLiteral("SELECT PublicationID FROM Publication ORDER BY PublicationID"));
            for (const QSqlRecord &r : rows) {
                const qint32 id = r.value(0).toInt();
                for (const qint32 page : {id, -id}) {
                    settings.setPublicationID(page);
                    if (cleared.contains(settings.m_sDefaultFTPFolder)) {
                        settings.m_sDefaultFTPFolder.clear();
                        settings.SavePublication();
                    }
                }
            }
        },
        [&] { accept(); },
    });
}

void frmFTPSettings::cmdCancel_Click()
{
    ErrorTrap::call(QStringLiteral("frmFTPSettings_cmdCancel_Click"), [&] { reject(); });
}

void frmFTPSettings::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmFTPSettings_cmdHelp_Click"), [&] {
        if (helpHook())
            helpHook()(HelpTopic);
        else
            modBrevant::ShowHelp(HelpTopic);
    });
}

bool frmFTPSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            ErrorTrap::call(QStringLiteral("frmFTPSettings_Form_KeyUp"), [&] { cmdHelp_Click(); });
            return true;
        }
        if (watched == m_lboFolders && key->key() == Qt::Key_Delete) {
            ErrorTrap::call(QStringLiteral("frmFTPSettings_lboFolders_KeyUp"), [&] { cmdRemoveFolder_Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmFTPSettings::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && !event->isAutoRepeat()) {
        cmdHelp_Click();
        return;
    }
    QDialog::keyReleaseEvent(event);
}
