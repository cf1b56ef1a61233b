#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/calendar/ctlActivities.h"
#include "main/issues/ctlIssue.h"
#include "main/issues/ctlIssueContent.h"
#include "main/members/clsMembers.h"
#include "main/members/frmEmail.h"
#include "main/publish/clsVelm.h"
#include "main/render/PreviewBrowser.h"
#include "main/replies/DataControl.h"
#include "main/replies/ReplyGrid.h"
#include "main/ground/ButtonIcons.h"
#include "main/ground/MyTab.h"
#include "main/ground/clsViews.h"
#include "main/ground/modWorkingFolder.h"
#include "main/templates/clsPreview.h"
#include "main/templates/ctlTemplate.h"
#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/Ipc.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Upgrade.h"
#include "shared/settings/modDatabaseCheck.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modSchema.h"
#include "shared/util/modCustomRoutines_FileDialogs.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Registry.h"
#include "shared/util/modExtLib_System.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include <QPainter>
#include <QScreen>
#include <QSqlQueryModel>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <optional>

namespace {

const QString kCaption = QStringLiteral("Brevant 2.0");
const QString kSettingsKey = QStringLiteral("Software\\BVN\\2.0\\Settings");
const QString kMainKey = QStringLiteral("Software\\BVN\\2.0\\Settings\\Metrics\\Main");
const QString kMainConnection = QStringLiteral("brevant.main");
const QString kReplyConnection = QStringLiteral("brevant.reply");
constexpr qint32 kDefaultSplitter = 2550;

frmBrevant::EndHook &endHook()
{
    static frmBrevant::EndHook hook;
    return hook;
}

void restoreNormalPointer()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// Removes the folder when it and the folders below it hold no file (a link counts as one).
bool removeEmptyFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return false;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (!removeEmptyFolder(it.filePath()))
            return false;
    }
    return QDir().rmdir(path);
}

}

void frmBrevant::setEndHook(EndHook hook)
{
    endHook() = std::move(hook);
}

frmBrevant::frmBrevant(QWidget *parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::frmBrevant>())
{
    m_ui->setupUi(this);
    // The border cannot be dragged below this size; the twips minimum of the layout still holds
    // where a larger screen scale makes it the larger.
    setMinimumSize(720, 560);
    // The window's controls are placed in twips for a small dialog font; the whole window takes
    // the desktop's font at that size.
    QFont small = font();
    small.setPointSizeF(8.25);
    setFont(small);
    menuBar()->setFont(QApplication::font("QMenuBar"));
    // Only the caption of the home page's Settings frame is bold.
    for (QWidget *inside : m_ui->fraSetup->findChildren<QWidget *>()) {
        QFont f = inside->font();
        f.setBold(false);
        inside->setFont(f);
    }
    for (QLabel *view : {m_ui->Label4, m_ui->labNewMailView, m_ui->labOldMailView})
        view->adjustSize();
    setButtonIcons();
    m_ui->Image1->setPixmap(bannerPicture(m_ui->Image1->size()));

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(250);
    connect(m_timer1, &QTimer::timeout, this, &frmBrevant::Timer1_Timer);

    // The bars and pages.
    const QPalette pal = palette();
    m_ui->Picture1->setBackColor(pal.color(QPalette::Dark)); // the application-workspace grey
    for (QLabel *label : {m_ui->labActive, m_ui->labRotation}) {
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, pal.color(QPalette::Base));
        label->setPalette(lp);
    }
    m_ui->labRotation->installEventFilter(this);
    m_ui->picWizard->setBackColor(pal.color(QPalette::Base));
    m_ui->picSnapshot->setBackColor(pal.color(QPalette::Base));
    m_ui->picSplitter->setCursor(Qt::SplitHCursor);
    m_ui->client->installEventFilter(this);

    connect(m_ui->Picture1, &PictureBox::Resize, this, &frmBrevant::Picture1_Resize);
    connect(m_ui->Picture2, &PictureBox::Resize, this, &frmBrevant::Picture2_Resize);
    connect(m_ui->picSplitter, &PictureBox::MouseDown, this, &frmBrevant::picSplitter_MouseDown);
    connect(m_ui->picSplitter, &PictureBox::MouseMove, this, &frmBrevant::picSplitter_MouseMove);
    connect(m_ui->picSplitter, &PictureBox::MouseUp, this, &frmBrevant::picSplitter_MouseUp);
    connect(m_ui->picSplitter, &PictureBox::Paint, this, &frmBrevant::picSplitter_Paint);
    connect(m_ui->picWizard, &PictureBox::Paint, this, &frmBrevant::picWizard_Paint);
    connect(m_ui->picWizard, &PictureBox::Resize, this, &frmBrevant::picWizard_Resize);
    connect(m_ui->picSnapshot, &PictureBox::Click, this, [this] {
        ErrorTrap::call(QStringLiteral("frmBrevant_picSnapshot_Click"), [&] { m_ui->picSnapshot->setVisible(false); });
    });

    m_ui->tabPreview->setOrientation(false);
    connect(m_ui->tabIssue, &MyTab::AfterTabChange, this, &frmBrevant::tabIssue_AfterTabChange);
    connect(m_ui->ctlIssue1, &ctlIssue::ChangeName, this, &frmBrevant::ctlIssue1_ChangeName);
    connect(m_ui->ctlIssue1, &ctlIssue::LostFocus, this, &frmBrevant::ctlIssue1_LostFocus);
    connect(m_ui->ctlIssueContent1, &ctlIssueContent::LostFocus, this, &frmBrevant::ctlIssueContent1_LostFocus);
    connect(m_ui->ctlIssueContent1, &ctlIssueContent::TemplateChange, this, &frmBrevant::ctlIssueContent1_TemplateChange);
    connect(m_ui->tabPreview, &MyTab::AfterTabChange, this, &frmBrevant::tabPreview_AfterTabChange);
    connect(m_ui->tabMailingList, &MyTab::AfterTabChange, this, &frmBrevant::tabMailingList_AfterTabChange);

    connect(m_ui->mnuExit, &QAction::triggered, this, &frmBrevant::mnuExit_Click);

    m_dtaLookUp = new DataControl(QStringLiteral("dtaLookUp"), this);
    m_dtaNewMail = new DataControl(QStringLiteral("dtaNewMail"), this);
    m_dtaOldMail = new DataControl(QStringLiteral("dtaOldMail"), this);
    setupMailViews();

    setupListDrawing();
    setupTree();
    connectPublishCommands();
    setupMenus();
    setupKeys();
    connectMonitorLink();
}

frmBrevant::~frmBrevant()
{
    // The panes lose the focus while the window's controls are being destroyed, and their
    // reports (a name changed, the focus lost) would reach a window that is no longer whole.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
}

void frmBrevant::setButtonIcons()
{
    // The pane buttons show pictures; their names say what they do.
    const std::pair<const char *, QStyle::StandardPixmap> kinds[] = {
        {"cmdEdit", QStyle::SP_FileDialogDetailedView},
        {"cmdQuickEntry", QStyle::SP_FileDialogListView}, {"cmdImport", QStyle::SP_ArrowDown},
        {"cmdExport", QStyle::SP_ArrowUp},        {"cmdGroups", QStyle::SP_DirIcon},
        {"cmdFindMember", QStyle::SP_FileDialogInfoView}, {"cmdFind", QStyle::SP_FileDialogContentsView},
        {"cmdGetNewMail", QStyle::SP_BrowserReload}, {"cmdReply", QStyle::SP_ArrowBack},
        {"cmdView", QStyle::SP_FileDialogContentsView}, {"cmdCopyData", QStyle::SP_DialogSaveButton},
    };
    for (QToolButton *button : findChildren<QToolButton *>()) {
        const QString name = button->objectName();
        if (name == QLatin1String("cmdAddToGroup")) {
            button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
            continue;
        }
        if (name == QLatin1String("cmdRemoveFilter")) {
            button->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
            continue;
        }
        // The style's blank page and bin are pale enough to pass for disabled pictures.
        if (name.startsWith(QLatin1String("cmdAdd"))) {
            button->setIcon(ButtonIcons::New());
            continue;
        }
        if (name.startsWith(QLatin1String("cmdRemove")) || name.startsWith(QLatin1String("cmdDelete"))) {
            button->setIcon(ButtonIcons::Remove());
            continue;
        }
        for (const auto &[prefix, icon] : kinds) {
            if (name.startsWith(QLatin1String(prefix))) {
                button->setIcon(style()->standardIcon(icon));
                break;
            }
        }
    }
}

QPixmap frmBrevant::bannerPicture(const QSize &size)
{
    QPixmap banner(size);
    banner.fill(Qt::transparent);
    QPainter p(&banner);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size.width(), 0);
    fill.setColorAt(0, QColor(0x1F, 0x4E, 0x79));
    fill.setColorAt(1, QColor(0x5B, 0x9B, 0xD5));
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, size.height() * 0.2, size.width(), size.height() * 0.6), 8, 8);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(qMax(10, int(size.height() * 0.3)));
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size.width(), size.height()), Qt::AlignCenter, QStringLiteral("Brevant"));
    return banner;
}

clsViews *frmBrevant::Views()
{
    if (!m_oViews)
        m_oViews = std::make_unique<clsViews>();
    return m_oViews.get();
}

clsMembers *frmBrevant::Recipients()
{
    if (!m_oRecipients)
        m_oRecipients = std::make_unique<clsMembers>();
    return m_oRecipients.get();
}

clsMembers *frmBrevant::ProofRecipients()
{
    if (!m_oProofRecipients)
        m_oProofRecipients = std::make_unique<clsMembers>();
    return m_oProofRecipients.get();
}

// ---- Start-up -----------------------------------------------------------------------------------

frmBrevant::StartResult frmBrevant::Form_Load()
{
    // 1. One main window per user: a second start brings the first forward and ends unseen.
    if (otherInstanceRunning()) {
        modExtLib::ActivateWindowByCaption(0, kCaption);
        return StartResult::OtherInstance;
    }
    m_bStarted = true;

    ErrorTrap trap(QStringLiteral("frmBrevant_Form_Load"));
    const auto step = [&trap](const std::function<void()> &body) { return trap.run(body); };

    if (!step([&] { m_oPost = std::make_unique<clsVelm>(); }))
        return StartResult::Running;
    if (!step([&] {
            setWindowTitle(kCaption);
            modBrevant::m_sWebDomain = QStringLiteral("brevant.example");
        }))
        return StartResult::Running;
    // 4. An update leaves its emptied folder behind, with the folders it held; one that still
    // holds a file cannot go.
    if (!step([&] {
            const QString update = Folders::programFolder() + QStringLiteral("update");
            if (modExtLib::FileExists(update) && !removeEmptyFolder(update))
                throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error"));
        }))
        return StartResult::Running;
    if (!step([&] { setLastDirectoryDefault(); }))
        return StartResult::Running;
    if (!step([&] { readSplitterPosition(); }))
        return StartResult::Running;
    if (!step([&] { setHeaderFont(); }))
        return StartResult::Running;
    if (!step([&] { setHeaderHeight(); }))
        return StartResult::Running;
    if (!step([&] {
            m_sWorkingFolder = modExtLib::AddBackslash(modBrevant::GetFolder(modBrevant::DataFolder));
            m_sDatabaseName = modSchema::MainDatabaseName;
        }))
        return StartResult::Running;

    // 10. Without both databases nothing is created, opened or stored: the program ends.
    bool databasesPresent = true;
    if (!step([&] {
            databasesPresent = modExtLib::FileExists(m_sWorkingFolder + m_sDatabaseName)
                               && modExtLib::FileExists(m_sWorkingFolder + modSchema::ReplyDatabaseName);
        }))
        return StartResult::Running;
    // A database that is there but cannot be read is left exactly as it is, and the program
    // does not run on it. Nor does it on one whose disk has no room for the engine to read it
    // through: every step after would fail for the same cause.
    QString unreadable;
    if (databasesPresent
        && !step([&] {
               try {
                   modDatabaseCheck::CheckDatabaseFile(m_sWorkingFolder + m_sDatabaseName, true);
                   modDatabaseCheck::CheckDatabaseFile(m_sWorkingFolder + modSchema::ReplyDatabaseName, false);
               } catch (const BvnError &e) {
                   if (e.number() == BvnErr::DiskFull)
                       unreadable = QStringLiteral("Brevant cannot start: ") + e.description();
                   else if (e.number() == DbErr::CannotOpen)
                       unreadable = e.description();
                   else
                       throw;
               }
           }))
        return StartResult::Running;
    if (!databasesPresent || !unreadable.isEmpty()) {
        MessageBox::show(unreadable.isEmpty() ? QStringLiteral("The database file cannot be found.") : unreadable,
                         MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Shutting Down"), this);
        m_endpoint.reset();
        m_bStarted = false;
        return StartResult::NoDatabase;
    }

    const std::initializer_list<std::function<void()>> steps = {
        [&] { createFolders(); },
        [&] { removeHandOverLeftovers(); },
        // A change of the working folder cut short left its copy in the folder it copied into;
        // without the endpoint another window may be copying.
        [&] {
            if (m_endpoint)
                modWorkingFolder::RemoveCutCopy();
        },
        [&] { Views()->LoadViewItems(clsViews::viewFile(m_sWorkingFolder)); },
        [&] { openDatabases(); },
        [&] { modBrevant::UpgradeDatabase(); },
        [&] { m_ui->ctlTemplate1->setWorkingFolder(m_sWorkingFolder); },
        [&] { buildTreeRoots(); },
        [&] { m_ui->fraPublications->setVisible(true); },
        [&] { addReplyStyleSets(); },
        [&] {
            m_ui->webPreviewHTML->Navigate(PreviewBrowser::BlankPage());
            m_ui->webPreviewCard->Navigate(PreviewBrowser::BlankPage());
        },
        [&] { m_ui->picWizard->setFont(QFont(QStringLiteral("Arial"), 10)); },
        [&] {
            setupColumns();
            setupTabStrips();
            setupMemberColumns();
        },
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 0); },
        [&] { openKeptRecordsets(); },
        [&] { setupReplyControls(); },
        [&] { initUserControls(); },
        // The calendar pane reads the network settings as it takes its folder. A damaged w.bvl
        // answered Ignore gives up that step alone: the calendar's tables and the issue content
        // pane's folder are set in steps of their own.
        [&] { m_ui->ctlActivities1->setWorkingFolder(m_sWorkingFolder); },
        [&] { m_ui->ctlActivities1->Init(); },
        [&] { m_ui->ctlIssueContent1->setWorkingFolder(m_sWorkingFolder); },
        [&] { runFirstRunSetup(); },
        [&] { loadLists(); },
        [&] { Timer1_Timer(); },
        [&] { fillCategoryFilters(); },
        [&] { GetTreeSettings(); },
        [&] { fitDefaultSplitter(); },
        [&] { show(); },
        [&] { tellCutImports(); },
        [&] { removeImportLeftovers(); },
        [&] { askProofAddress(); },
        [&] { m_timer1->start(); },
        [&] { raiseSnapshotAndSplitter(); },
    };
    // A step answered "leave" stops the start-up where it got to; the window opens all the same.
    if (!trap.steps(steps) && !isVisible())
        show();
    return StartResult::Running;
}

bool frmBrevant::otherInstanceRunning()
{
    m_endpoint = std::make_unique<Ipc::Endpoint>();
    if (m_endpoint->listen(kCaption)) {
        m_endpoint->setWindow(this);
        connect(m_endpoint.get(), &Ipc::Endpoint::messageReceived, this, &frmBrevant::SubClass1_WndMessage);
        connect(m_endpoint.get(), &Ipc::Endpoint::textReceived, this, &frmBrevant::SubClass1_WndText);
        return false;
    }
    // Listening fails when a main window of this user holds the caption; any other failure
    // (no socket can be made) leaves this window without its endpoint but running.
    m_endpoint.reset();
    return Ipc::findWindow(kCaption) >= 0;
}

void frmBrevant::setLastDirectoryDefault()
{
    // The file boxes open first in the user's documents. What earlier starts stored here is no
    // folder the user picked, and gives way to the documents as well: the program folder, and the
    // folder that holds the programs' own documents folder, which BREVANT_HOME moves.
    const QString current = VB::CStr(modExtLib::ReadRegValue(kSettingsKey, QStringLiteral("Last Directory")));
    const QString ownDocuments = Folders::withSlash(QFileInfo(Folders::documentsFolder().chopped(1)).path());
    const QString stored = Folders::withSlash(current);
    if (!current.isEmpty() && stored != Folders::programFolder() && stored != ownDocuments)
        return;
    modExtLib::WriteRegValue(kSettingsKey, QStringLiteral("Last Directory"), modCustomRoutines::UserDocumentsFolder(),
                             Registry::String);
}

void frmBrevant::readSplitterPosition()
{
    const QVariant stored = modExtLib::ReadRegValue(kMainKey, QStringLiteral("Splitter"));
    if (stored.isValid() && VB::IsNumeric(stored))
        m_lSplitterPos = VB::CLng(stored);
    // The tree never starts narrower than the default gives it: a position that narrow is one
    // left by a squeezed layout, and the user would have to find a bar beside a strip of tree.
    m_bSplitterStored = m_lSplitterPos >= kDefaultSplitter;
    if (!m_bSplitterStored)
        m_lSplitterPos = kDefaultSplitter;
}

void frmBrevant::fitDefaultSplitter()
{
    // The default position is the least: at the system font the tree gets the room its items
    // need, the tree standing 75 twips from the window's edge and 75 from the bar.
    if (m_bSplitterStored)
        return;
    const qint32 needed = qint32(std::ceil(TreeView1()->itemsWidth() * Twips::perPixelX())) + 150;
    const qint32 grown = needed - m_lSplitterPos;
    if (grown <= 0)
        return;
    m_lSplitterPos = needed;
    // A window at its first, unstored size grows by as much, within the screen, so the panes keep
    // the room they were drawn for.
    const QVariant placed = Registry::read(Registry::Root::CurrentUser,
                                           modExtLib::MetricsKey + QLatin1Char('\\') + objectName(), QStringLiteral("Maximized"));
    if (placed.isValid() || isMaximized())
        return;
    const QScreen *screen = this->screen();
    const int room = screen ? screen->availableGeometry().width() - (frameGeometry().width() - width()) : width();
    resize(qMin(width() + Twips::toPixelsX(grown), qMax(width(), room)), height());
    modExtLib::CenterForm(this);
}

void frmBrevant::setHeaderFont()
{
    QString face;
    qint32 size = 0;
    bool bold = false, italic = false, underline = false;
    modExtLib::GetCaptionFont(face, size, bold, italic, underline);
    QFont font(face);
    if (size > 0)
        font.setPointSize(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    m_ui->labActive->setFont(font);
    m_ui->labRotation->setFont(font);
    m_ui->labActive->setText(QStringLiteral("Iy"));
    m_ui->labActive->adjustSize();
}

void frmBrevant::setHeaderHeight()
{
    m_lHeaderHeight = modExtLib::GetCaptionHeight();
    QRect bar = m_ui->Picture1->geometry();
    bar.setHeight(Twips::toPixelsY(m_lHeaderHeight));
    m_ui->Picture1->setGeometry(bar);
    m_ui->labActive->adjustSize();
    m_ui->labRotation->adjustSize();
    const int top = (m_ui->Picture1->height() - m_ui->labActive->height()) / 2;
    m_ui->labActive->move(m_ui->labActive->x(), top);
    m_ui->labRotation->move(m_ui->labRotation->x(), top);
}

void frmBrevant::createFolders()
{
    modExtLib::CreateFolderPath(m_sWorkingFolder);
    for (const char *sub : {"Preview", "Cache", "Settings", "Templates", "Temp"})
        modExtLib::CreateFolderPath(m_sWorkingFolder + QLatin1String(sub));
    const QString appData = modBrevant::GetFolder(modBrevant::AppDataFolder);
    modExtLib::CreateFolderPath(appData + QStringLiteral("Temp"));
    modExtLib::CreateFolderPath(appData + QStringLiteral("Brevant"));
}

void frmBrevant::removeHandOverLeftovers()
{
    // What a window, or response processing, ended inside the write of a file of the hand-over
    // folder left there under the file's temporary name. Without the endpoint another window may
    // be writing its own. The description's goes under the hand-over lock, under which it is
    // written: while another program holds it, the next start or response processing takes it.
    if (!m_endpoint)
        return;
    modHandOver::dropLeftBehind(modHandOver::Writer::MainWindow);
    std::optional<clsHandOverLock> lock;
    try {
        lock.emplace(0);
    } catch (const BvnError &) {
        return; // held by another program, or its file cannot be made: nothing is written under it
    }
    modHandOver::dropLeftBehind(modHandOver::Writer::HandOverLock);
}

void frmBrevant::openDatabases()
{
    modBrevant::m_oMainDatabase = Db::open(m_sWorkingFolder + m_sDatabaseName, kMainConnection);
    modBrevant::m_oResponseDatabase = Db::open(m_sWorkingFolder + modSchema::ReplyDatabaseName, kReplyConnection);
    TreeView1()->setDatabase(kMainConnection);
}

void frmBrevant::addReplyStyleSets()
{
    const struct {
        const char *name;
        QRgb color;
    } sets[] = {{"Subscribed", 0xC0FFC0}, {"Removed", 0xFFC0C0}, {"Bounceback", 0xFFFFC0},
                {"Office", 0xF0F0F0},     {"Ignored", 0xF0F0F0}};
    for (ReplyGrid *grid : {m_ui->ssgNewMail, m_ui->ssgOldMail}) {
        for (const auto &s : sets) {
            grid->AddStyleSet(QLatin1String(s.name));
            grid->setStyleSetBackColor(QLatin1String(s.name), QColor(s.color));
        }
    }
}

void frmBrevant::setupColumns()
{
    const auto widthOf = [this](const QString &sample) { return fontMetrics().horizontalAdvance(sample); };
    const QString x22 = QStringLiteral("  ") + QString(22, QLatin1Char('X')) + QStringLiteral("  ");
    const QString x24 = QStringLiteral("  ") + QString(24, QLatin1Char('X')) + QStringLiteral("  ");
    const QString x30 = QStringLiteral("  ") + QString(30, QLatin1Char('X')) + QStringLiteral("  ");
    const QString visible = QStringLiteral("  Visible  ");
    const auto columns = [&](QTreeWidget *list, const QList<std::pair<QString, QString>> &cols) {
        list->setColumnCount(int(cols.size()));
        QStringList captions;
        for (const auto &c : cols)
            captions << c.first;
        list->setHeaderLabels(captions);
        list->header()->setMinimumSectionSize(0);
        list->header()->setStretchLastSection(false);
        for (int i = 0; i < cols.size(); ++i)
            list->setColumnWidth(i, widthOf(cols.at(i).second));
    };
    columns(m_ui->lvwPublications, {{QStringLiteral("Publication Name"), x22}});
    columns(m_ui->lvwGreetingCards, {{QStringLiteral("Card Name"), x22}, {QStringLiteral("Visible"), visible}});
    columns(m_ui->lvwContent,
            {{QStringLiteral("Content Name"), x22}, {QStringLiteral("Date Created"), x24}, {QStringLiteral("SortedDate"), x22}});
    m_ui->lvwContent->setColumnWidth(2, 0); // the hidden sort key
    columns(m_ui->lvwMailingLists, {{QStringLiteral("List Name"), x22}, {QStringLiteral("Visible"), visible}});
    columns(m_ui->lvwTemplates, {{QStringLiteral("Template Name"), x22}, {QStringLiteral("Visible"), visible}});
    columns(m_ui->lvwCalendars, {{QStringLiteral("Calendar Name"), x22}, {QStringLiteral("Visible"), visible}});
    columns(m_ui->lvwIssues, {{QStringLiteral("Issue Name"), x22}, {QStringLiteral("Visible"), visible}});
    columns(m_ui->lvwNever, {{QStringLiteral("Email"), x30}});
    for (QTreeWidget *list : {m_ui->lvwPublications, m_ui->lvwGreetingCards, m_ui->lvwMailingLists, m_ui->lvwTemplates,
                              m_ui->lvwCalendars, m_ui->lvwIssues})
        list->setIconSize(QSize(16, 16));
}

void frmBrevant::setupTabStrips()
{
    const auto tabs = [](MyTab *strip, const QStringList &captions) {
        strip->setNumberOfTabs(int(captions.size()));
        for (int i = 0; i < captions.size(); ++i)
            strip->setCaption(i, captions.at(i));
    };
    tabs(m_ui->tabIssue, {QStringLiteral("Issue Details"), QStringLiteral("Content"), QStringLiteral("Preview"),
                          QStringLiteral("Publish")});
    tabs(m_ui->tabPreview, {QStringLiteral("HTML"), QStringLiteral("Text")});
    tabs(m_ui->tabMailingList, {QStringLiteral("Members"), QStringLiteral("Excluded"), QStringLiteral("New Mail"),
                                QStringLiteral("Old Mail")});
}

void frmBrevant::openKeptRecordsets()
{
    const Db &db = modBrevant::m_oMainDatabase;
    m_oMembers.open(db, QStringLiteral("Member"), QStringLiteral("MemberID"));
    m_oRemovals.open(db, QStringLiteral("Removal"), QStringLiteral("MailingListIDEmail"));
    m_oContent.open(db, QStringLiteral("Content"), QStringLiteral("ContentID"));
    m_oContentText.open(db, QStringLiteral("Content"), QStringLiteral("ContentID"));
}

void frmBrevant::setupReplyControls()
{
    const QString reply = m_sWorkingFolder + modSchema::ReplyDatabaseName;
    m_dtaLookUp->setDatabaseName(reply);
    m_dtaLookUp->setRecordSource(QStringLiteral("SELECT * FROM EmailType ORDER BY EmailType"));
    m_dtaLookUp->Refresh();
    m_dtaNewMail->setDatabaseName(reply);
    m_dtaOldMail->setDatabaseName(reply);
}

void frmBrevant::initUserControls()
{
    m_ui->ctlIssue1->Init();
    m_ui->ctlIssueContent1->Init();
    m_ui->ctlTemplate1->setWorkingFolder(m_sWorkingFolder);
    m_ui->ctlTemplate1->Init();
}

void frmBrevant::runFirstRunSetup()
{
    clsPreview preview;
    preview.WorkingFolder = modExtLib::AddBackslash(m_sWorkingFolder);
    preview.InitialSetup();
}

void frmBrevant::loadLists()
{
    LoadPublications();
    LoadCards();
    LoadCalendars();
    LoadContent();
    LoadTemplates();
    LoadMailingLists();
    LoadNever();
}

void frmBrevant::fillCategoryFilters()
{
    QComboBox *filters[] = {m_ui->cboSort, m_ui->cboSortOldMail};
    for (QComboBox *c : filters) {
        const QSignalBlocker quiet(c);
        c->clear();
        c->addItem(QStringLiteral("All"), 0);
    }
    const QList<QSqlRecord> rows =
        modBrevant::m_oResponseDatabase.rows(QStringLiteral("SELECT * FROM EmailType ORDER BY EmailType"));
    for (const QSqlRecord &row : rows) {
        const QString name = modExtLib::ValueOrDefault(row.value(QStringLiteral("EmailType")), QString()).toString();
        for (QComboBox *c : filters) {
            const QSignalBlocker quiet(c);
            c->addItem(name, row.value(QStringLiteral("EmailTypeID")));
        }
    }
    // Choosing "All" loads the new-mail and old-mail grids of the selected list.
    for (QComboBox *c : filters) {
        {
            const QSignalBlocker quiet(c);
            c->setCurrentIndex(0);
        }
        if (c == m_ui->cboSort)
            cboSort_Click();
        else
            cboSortOldMail_Click();
    }
}

void frmBrevant::askProofAddress()
{
    const QList<QSqlRecord> first =
        modBrevant::m_oMainDatabase.rows(QStringLiteral("SELECT MailingListID FROM MailingList ORDER BY rowid LIMIT 1"));
    if (first.isEmpty())
        return;
    const qint32 listId = first.first().value(0).toInt();
    clsSettings settings;
    settings.setWorkingFolder(m_sWorkingFolder);
    settings.setMailingListID(listId);
    if (!settings.m_sSendingEmailPreview.isEmpty())
        return;

    frmEmail email(this);
    email.showModal();
    if (modExtLib::IsValidEmail(email.EmailAddress)) {
        settings.m_sSendingEmailPreview = email.EmailAddress;
        settings.SaveMailingList();
    } else {
        MessageBox::show(QStringLiteral("You didn't set up the sample issue email address for Brevant. To enter this "
                                        "setting later, right-click on the mailing list and choose Settings."),
                         MessageBox::OKOnly | MessageBox::Information, QStringLiteral("Sample Issue Email Address"), this);
    }
}

void frmBrevant::raiseSnapshotAndSplitter()
{
    m_ui->picSnapshot->raise();
    m_ui->picSplitter->raise();
}

// ---- Shut-down ----------------------------------------------------------------------------------

void frmBrevant::mnuExit_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_mnuExit_Click"));
    trap.run([&] { close(); });
}

void frmBrevant::closeEvent(QCloseEvent *event)
{
    // Closing cannot be refused; a window that never started (a second instance, missing
    // databases) has nothing to store.
    event->accept();
    if (m_bStarted && !m_bUnloading)
        Form_Unload();
}

void frmBrevant::Form_Unload()
{
    m_bUnloading = true;
    // A failing statement is skipped without a word; the program ends in every case.
    const auto quietly = [](const std::function<void()> &statement) {
        try {
            statement();
        } catch (const std::exception &) {
        }
    };
    quietly([] { QGuiApplication::setOverrideCursor(Qt::WaitCursor); });
    quietly([&] { m_oPost.reset(); });
    quietly([&] {
        if (!isMinimized())
            modExtLib::SaveFormPosition(this, modExtLib::MetricsKey);
    });
    quietly([&] {
        m_oRecipients.reset();
        m_oProofRecipients.reset();
    });
    quietly([&] { Views()->WriteViewItems(clsViews::viewFile(m_sWorkingFolder)); });
    quietly([&] { SetTreeSettings(); });
    quietly([&] {
        modExtLib::WriteRegValue(kMainKey, QStringLiteral("Splitter"), Twips::fromPixelsX(m_ui->picSplitter->x()),
                                 Registry::DWord);
    });
    quietly([&] { storePendingNewsletterTitle(); });
    quietly([&] {
        if (!m_ui->ctlIssue1->isHidden())
            m_ui->ctlIssue1->SaveSettings();
    });
    quietly([&] {
        if (!m_ui->ctlTemplate1->isHidden())
            m_ui->ctlTemplate1->SaveSettings();
    });
    quietly([&] {
        if (!m_ui->ctlIssueContent1->isHidden())
            m_ui->ctlIssueContent1->SaveSettings();
    });
    quietly([&] { m_ui->ctlIssue1->ShutDown(); });
    quietly([&] { m_ui->ctlIssueContent1->ShutDown(); });
    quietly([&] { m_ui->ctlActivities1->ShutDown(); });
    quietly([&] { m_ui->ctlTemplate1->ShutDown(); });
    // Each is closed only when set; closing one that is already closed fails quietly.
    for (Dynaset *rs : {&m_oTemplates, &m_oCards, &m_oCalendars, &m_oContentBank})
        quietly([&] { rs->close(); });
    for (TableRecordset *rs : {&m_oContent, &m_oContentText, &m_oRemovals, &m_oMembers})
        quietly([&] { rs->close(); });
    for (Dynaset *rs : {&m_oMailingLists, &m_oIssues, &m_oNewsletters})
        quietly([&] { rs->close(); });
    quietly([] {
        if (modBrevant::m_oMainDatabase.isOpen())
            modBrevant::m_oMainDatabase.close();
    });
    quietly([] { restoreNormalPointer(); });
    endProgram(0);
}

void frmBrevant::storePendingNewsletterTitle()
{
    if (m_ui->fraPublication->isHidden() || m_ui->txtPublicationTitle->text().isEmpty())
        return;
    const QString stored =
        modExtLib::ValueOrDefault(m_oNewsletters.value(QStringLiteral("PublicationName")), QString()).toString();
    if (m_ui->txtPublicationTitle->text() == stored)
        return;
    m_oNewsletters.Update({{QStringLiteral("PublicationName"), m_ui->txtPublicationTitle->text()}});
}

void frmBrevant::endProgram(int exitCode)
{
    m_bEnded = true;
    m_timer1->stop();
    Timer2()->stop();
    m_endpoint.reset();
    if (endHook())
        endHook()(exitCode);
    else
        QCoreApplication::exit(exitCode);
}
