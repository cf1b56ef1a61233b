/*
 * Uploads pages for a queue of jobs, one job at a time, by FTP or through a delivery service.
 * Publication and Issue must be set before the window loads, as loading builds the queue from them
 * and starts Timer1. Timer1 starts the job at the front, whose files are listed in the
 * TAB-separated FileList; the answer to one transfer leads to the next until that list is empty. A
 * job that ends is deleted from the front, and where Timer1 is started again it takes the next job
 * or, with none left, closes the window.
 */
#include "main/publish/frmUploadProgress.h"

#include "main/publish/clsVelm.h"
#include "main/publish/modFtpSites.h"
#include "main/render/modIssuePage.h"
#include "main/render/modRender.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/net/FtpClient.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsAllSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Network.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString kTab = QStringLiteral("\t");

// Indexed by the client's state number, 1 to 24, so the order must not change. Entry 0 is null
// because state 0 has no text here, and code that walks the table has to skip it.
const char *const kStateTexts[] = {
    nullptr,
    "Connected",
    "Connecting...",
    "Logging on -- username sent.",
    "Logging on -- password sent.",
    "Logging on -- account sent.",
    "Disconnecting...",
    "Reading data from the server.",
    "Sending data to the server.",
    "Allocating space on the server.",
    "Creating a directory on the server.",
    "Changing the server's working directory.",
    "Deleting a file from the server.",
    "Deleting a directory from the server.",
    "Retrieving the current directory name.",
    "Negotiating the data socket with server.",
    "Have negotiated the data socket with server.",
    "Getting listing.",
    "Getting a file.",
    "Uploading file...",
    "Renaming file -- specifying file to rename.",
    "Renaming file -- specifying file's new name.",
    "Aborting a transfer.",
    "Setting the server's transfer mode.",
    "Sending a raw command.",
};

QString refusedNameText(const QString &name)
{
    // Meant for names that IsRemoteName refuses, as the reason is empty for others. Both values go
    // into one arg call, so a "%2" inside a page name is not taken for a placeholder.
    return QStringLiteral("The page \"%1\" was not uploaded: %2.").arg(name, frmUploadProgress::RemoteNameRefusal(name));
}

// Why the archive page of the job is not in Preview, where the publish command has just made it
// when it could: what its making needs from the archive settings and did not find there.
QString archiveNotMadeText(const clsSettings &archive, const QString &workingFolder)
{
    const QString notMade = QStringLiteral("The Previous Issues page was not uploaded: it could not be made, since ");
    // The causes are tested in order: no template chosen, then a template without a page in Cache,
    // and what remains is a failure while the page was made.
    if (archive.m_lDefaultTemplate <= 0)
        return notMade + QStringLiteral("no template is chosen for it. Choose its Template in the Archive Settings "
                                        "(Settings... beside Upload Previous Issues Page) and publish again.");
    // The template is loaded into a settings object of its own, so that the job's archive settings
    // stay untouched.
    clsSettings chosen;
    chosen.setWorkingFolder(workingFolder);
    chosen.setTemplateID(archive.m_lDefaultTemplate);
    const QString page = workingFolder + QStringLiteral("Cache/") + chosen.m_sHTMLFile;
    if (chosen.m_sHTMLFile.isEmpty() || !QFileInfo(page).isFile())
        return notMade + QStringLiteral("the template chosen for it has no page in the data folder. Choose another "
                                        "Template in the Archive Settings (Settings... beside Upload Previous Issues "
                                        "Page) and publish again.");
    return QStringLiteral("The Previous Issues page was not uploaded: it could not be made (the error shown as it "
                          "was made says why).");
}

// The text before the first TAB (the whole list without one), and the list after it.
QString takeFirst(QString &list)
{
    // From "a", TAB, "b" this returns "a" and leaves "b"; the next call returns "b" and leaves the
    // list empty, which is how callers see the end.
    const qsizetype tab = list.indexOf(QLatin1Char('\t'));
    const QString first = tab < 0 ? list : list.left(tab);
    list = tab < 0 ? QString() : list.mid(tab + 1);
    return first;
}

// Throws for a path that is missing or is a folder, naming the calling procedure in the error. The
// size is a double so that the percentage is worked out without integer division.
double fileSize(const QString &path, const char *procedure)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw BvnError(BvnErr::FileNotFound, QStringLiteral("File not found: ") + path,
                       QStringLiteral("frmUploadProgress_") + QLatin1String(procedure));
    return double(info.size());
}

}

frmUploadProgress::frmUploadProgress(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUploadProgress"));
    setWindowTitle(QStringLiteral("Upload Files"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout(this);
    Label2_2 = new QLabel(QStringLiteral("Document Progress"), this);
    Label2_2->setObjectName(QStringLiteral("Label2_2"));
    pgbStatus = new QProgressBar(this);
    pgbStatus->setObjectName(QStringLiteral("pgbStatus"));
    Label2_3 = new QLabel(QStringLiteral("Upload Progress"), this);
    Label2_3->setObjectName(QStringLiteral("Label2_3"));
    pgbUploadStatus = new QProgressBar(this);
    pgbUploadStatus->setObjectName(QStringLiteral("pgbUploadStatus"));
    for (QProgressBar *bar : {pgbStatus, pgbUploadStatus}) {
        bar->setMinimumSize(Twips::toPixelsX(5265), Twips::toPixelsY(315));
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    labState = new QLabel(QStringLiteral("Disconnected."), this);
    labState->setObjectName(QStringLiteral("labState"));
    // The state line may carry what a server said: shown as it is, never as markup.
    labState->setTextFormat(Qt::PlainText);
    // Wide enough for every state text, so that a change of state never resizes the window.
    int widest = labState->fontMetrics().horizontalAdvance(QStringLiteral("Disconnected."));
    // Skips the null entry at index 0.
    for (const char *text : kStateTexts)
        if (text)
            widest = std::max(widest, labState->fontMetrics().horizontalAdvance(QLatin1String(text)));
    labState->setMinimumWidth(widest);
    grid->addWidget(Label2_2, 0, 0);
    grid->addWidget(pgbStatus, 0, 1);
    grid->addWidget(Label2_3, 1, 0);
    grid->addWidget(pgbUploadStatus, 1, 1);
    grid->addWidget(labState, 2, 1);
    // A way out at every moment: a server that never answers would otherwise hold the modal
    // window, and the program behind it, for the whole of its time-out.
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    // Closing by this button, the title bar or the Exit entry ends in done, where the timers stop
    // and the transfer objects are let go.
    connect(cmdCancel, &QPushButton::clicked, this, &frmUploadProgress::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    for (QTimer *t : {Timer1, Timer2}) {
        // Each timer fires once, half a second after it is started, so a next step begins from the
        // event loop and not inside the handler that asked for it.
        t->setInterval(500);
        t->setSingleShot(true);
    }
    connect(Timer1, &QTimer::timeout, this, &frmUploadProgress::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &frmUploadProgress::Timer2_Timer);
    // Shows the values that ShowProgress held back, once its waiting time is over.
    m_pShow = new QTimer(this);
    m_pShow->setSingleShot(true);
    connect(m_pShow, &QTimer::timeout, this, [this] { ShowProgress(true); });

    mnuPopupMenu = new QMenu(QStringLiteral("PopupMenu"), this);
    mnuPopupMenu->setObjectName(QStringLiteral("mnuPopupMenu"));
    QAction *exit = mnuPopupMenu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, &frmUploadProgress::mnuExit_Click);
}

frmUploadProgress::~frmUploadProgress()
{
    // Also covers a window destroyed without having been closed; after done it finds nothing left
    // to release.
    ReleaseComponents();
}

// Accepts a plain file name such as "news.htm". An empty name, "a/b.htm", "a\b.htm" and also
// "a..b" are refused, as are control characters: a line break, for one, would end an FTP command
// early.
bool frmUploadProgress::IsRemoteName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

// Empty for a name that is accepted. The upload settings window uses the same words, so both
// places refuse a name alike.
QString frmUploadProgress::RemoteNameRefusal(const QString &name)
{
    if (IsRemoteName(name))
        return QString();
    return QStringLiteral("a page's name on the web site must be a plain file name, without \"/\", \"\\\" or \"..\"");
}

// Takes the file part of the path and drops the publication's prefix: "Preview/12_my_page.htm"
// gives "12_my_page.htm" and then "my_page.htm". Only the first underscore counts, so local files
// must carry the prefix or a part of their own name would be lost.
QString frmUploadProgress::RemoteName(const QString &localPath)
{
    return modExtLib::TextAfter(modExtLib::TextAfterLast(localPath, QStringLiteral("/")), QStringLiteral("_"));
}

int frmUploadProgress::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmUploadProgress::showEvent(QShowEvent *event)
{
    Form_Load();
    QDialog::showEvent(event);
}

void frmUploadProgress::Form_Load()
{
    if (m_bLoaded)
        return;
    // Set before anything is created, since exec and showEvent both come here and a second run
    // would make a second client and queue.
    m_bLoaded = true;
    adjustSize();
    ErrorTrap(QStringLiteral("frmUploadProgress_Form_Load")).steps({
        [&] {
            // The client leaves its unique_ptr and gets this window as parent; ReleaseComponents
            // normally deletes it sooner.
            m_oFTP = modBrevant::NewFtpClient().release();
            m_oFTP->setParent(this);
            connect(m_oFTP, &FtpClient::done, this, &frmUploadProgress::m_oFTP_Done);
            connect(m_oFTP, &FtpClient::progress, this, &frmUploadProgress::m_oFTP_Progress);
            connect(m_oFTP, &FtpClient::stateChanged, this, [this](int state, int) { m_oFTP_StateChanged(state); });
        },
        [&] {
            m_oPost = new clsVelm(this);
            connect(m_oPost, &clsVelm::Progress, this, &frmUploadProgress::m_oPost_Progress);
            connect(m_oPost, &clsVelm::Response, this, &frmUploadProgress::m_oPost_Response);
        },
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] {
            // The folder must be known before the queue is filled, and Timer1 comes last because
            // its handler needs everything made above it.
            m_sWorkingFolder = modExtLib::AddBackslash(modBrevant::GetFolder(modBrevant::DataFolder));
            m_oQueue = std::make_unique<clsAllSettings>();
            m_oQueue->m_sWorkingFolder = m_sWorkingFolder;
        },
        [&] { m_oQueue->AddForFTP(Publication, Issue); },
        [&] { Timer1->start(); },
    });
}

void frmUploadProgress::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmUploadProgress_Form_Unload"), [&] {
        // Shows what was held back and stops the delayed update; the other two timers are stopped
        // before the queue they work on is released.
        ShowProgress(true);
        Timer1->stop();
        Timer2->stop();
        modExtLib::SaveFormPosition(this, modExtLib::MetricsKey);
    });
    // A transfer still running is abandoned with the client, without a goodbye.
    ReleaseComponents();
    QDialog::done(result);
}

void frmUploadProgress::ReleaseComponents()
{
    // Released after the event that may be under way in them is over.
    if (m_oFTP) {
        // Disconnected first, so that no signal reaches the window between here and the deferred
        // deletion. The pointer is cleared, which lets this method run again without effect and
        // lets other methods test for a released client.
        m_oFTP->disconnect(this);
        m_oFTP->deleteLater();
        m_oFTP = nullptr;
    }
    m_oQueue.reset();
    // Deletes the temporary folder together with the pages made in it.
    m_oMade.reset();
    if (m_oPost) {
        m_oPost->disconnect(this);
        m_oPost->deleteLater();
        m_oPost = nullptr;
    }
}

void frmUploadProgress::mnuExit_Click()
{
    close();
}

// ---------------------------------------------------------------- the job driver

void frmUploadProgress::Timer1_Timer()
{
    Timer1->stop();
    // An error while a host name is not found ends the window, as the connection cannot be made.
    ErrorTrap trap(QStringLiteral("frmUploadProgress_Timer1_Timer"),
                   [this](qint32 number, const QString &description, const QString &procedure, const QString &extra) {
                       // The error may have been raised here or only noted by the client, so both
                       // are checked.
                       if (number == NetErr::HostNotFound || (m_oFTP && m_oFTP->lastError() == NetErr::HostNotFound)) {
                           QApplication::restoreOverrideCursor();
                           MessageBox::show(QStringLiteral("Unable to connect to the web server."),
                                            MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Unable to Connect"), this);
                           close();
                           return qint32(0);
                       }
                       return modBrevant::ReportError(number, description, procedure, extra);
                   });
    const bool carriedOn = trap.run([&] {
        // The usual end: when the last job has been deleted, the next tick finds the queue empty
        // and closes the window.
        if (!m_oQueue || m_oQueue->Count() == 0) {
            close();
            return;
        }
        const clsAllSettings::Job job = m_oQueue->Item(1);
        // The target is loaded before the route is chosen, as the test below and both start
        // methods read its fields. A positive m_lFTP_PVN_ID selects the delivery service, anything
        // else FTP.
        job->LoadUploadTarget();
        if (job->m_lFTP_PVN_ID > 0)
            StartDelivery();
        else
            StartFtp();
    });
    // A window closed by the error handler above is no longer visible and needs no closing state.
    if (!carriedOn && isVisible())
        Stopped(); // nothing more will happen here
}

void frmUploadProgress::CannotRun(const QString &text)
{
    // Said, not passed over: the caller must not believe the pages are online.
    MessageBox::show(text, MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Unable to Upload"), this);
    // The job at hand is item 1 throughout, so deleting item 1 drops it, and Timer1 goes on with
    // the next one. Callers must return at once after this call.
    m_oQueue->Delete(1);
    Timer1->start();
}

void frmUploadProgress::StartDelivery()
{
    const clsAllSettings::Job job = m_oQueue->Item(1);
    if (job->m_sPVNAccountName.isEmpty() || job->m_sPVNPassword.isEmpty()) {
        CannotRun(QStringLiteral("The pages were not uploaded: the delivery-service account of their web site has no "
                                 "account name or password. Complete the web site's settings and publish again."));
        return;
    }
    // On false the reason has already been shown and, where CannotRun was used, the job deleted,
    // so there is nothing left to do here.
    if (!CreateFileList())
        return;
    pgbStatus->setRange(0, 100);
    pgbStatus->setValue(0);
    // One TAB stands between two files, so the count is the TABs plus one: two files hold one TAB
    // and give a range of 0 to 2.
    pgbUploadStatus->setRange(0, int(modExtLib::CountOccurrences(FileList, kTab)) + 1);
    pgbUploadStatus->setValue(0);
    if (FileList.isEmpty()) {
        // Nothing to post, so no answer will come: the job ends as one whose files have gone.
        Timer2->start();
        return;
    }
    SetNextPostFile();
}

void frmUploadProgress::StartFtp()
{
    const clsAllSettings::Job job = m_oQueue->Item(1);
    const qint32 site = job->FTPID();
    // A site needs both a positive id and its settings file: for site 7 that is Settings/f7.bvl in
    // the working folder.
    if (site <= 0 || !QFileInfo::exists(m_sWorkingFolder + QStringLiteral("Settings/f%1.bvl").arg(site))) {
        CannotRun(QStringLiteral("The pages were not uploaded: no web site is chosen for them, or the web site chosen "
                                 "has been removed. Choose a web site in the upload settings and publish again."));
        return;
    }
    if (job->m_sHost.isEmpty() || job->m_sLogin.isEmpty() || job->m_sPassword.isEmpty()) {
        CannotRun(QStringLiteral("The pages were not uploaded: their web site has no host, login name or password. "
                                 "Complete the web site's settings and publish again."));
        return;
    }
    // The files are listed, and made if need be, before connecting, so a job without a page to
    // send never logs on.
    if (!CreateFileList())
        return;
    if (job->m_sHost.contains(QLatin1String("://")))
        job->m_sHost = modExtLib::TextAfter(job->m_sHost, QStringLiteral("://"));
    m_oFTP->setServer(job->m_sHost);
    m_oFTP->setUserName(job->m_sLogin);
    m_oFTP->setPassword(job->m_sPassword);
    if (!job->m_sAccount.isEmpty())
        m_oFTP->setAccount(job->m_sAccount);
    // Checked before the port reaches the client. The error goes to the trap in Timer1_Timer,
    // which reports it and leaves the window in its stopped state.
    if (job->m_lPort < 1 || job->m_lPort > 65535)
        throw BvnError(6, QStringLiteral("Overflow"), QStringLiteral("frmUploadProgress_Timer1_Timer"));
    m_oFTP->setPort(job->m_lPort);
    // The stored 0, the default, is passive mode.
    m_oFTP->setPassive(job->m_lPassiveConnection == 0);
    // From here the client's done signal carries the job on, through m_oFTP_Done.
    m_oFTP->connectToServer();
}

bool frmUploadProgress::CreateFileList()
{
    // Becomes true only at the very end, so a refusal or a trapped error returns false.
    bool listed = false;
    ErrorTrap::call(QStringLiteral("frmUploadProgress_CreateFileList"), [&] {
        const clsAllSettings::Job job = m_oQueue->Item(1);
        // The publication number decides the files. A negative one means the archive page;
        // otherwise a positive issue id means that issue's page and feed, made afresh; with
        // neither, the publication's files in Preview are taken.
        const qint32 p = job->UploadPublication;
        const QString preview = m_sWorkingFolder + QStringLiteral("Preview/");
        const QString prefix = preview + QString::number(p) + QLatin1Char('_');
        FileList.clear();
        if (p < 0) {
            // With no name set the page is called "archive." plus the extension, "archive.htm" if
            // that is empty too. For publication -3 the local file is then "-3_archive.htm".
            const QString name = !job->m_sWebFileName.isEmpty()
                                     ? job->m_sWebFileName
                                     : QStringLiteral("archive.") + (job->m_sExtension.isEmpty() ? QStringLiteral("htm") : job->m_sExtension);
            if (!IsRemoteName(name)) {
                CannotRun(refusedNameText(name));
                return;
            }
            if (!QFileInfo(prefix + name).isFile()) {
                // Said, not passed over with a log-on that stores nothing.
                CannotRun(archiveNotMadeText(*job, m_sWorkingFolder));
                return;
            }
            FileList = prefix + name;
        } else if (job->UploadIssue > 0) {
            const QString name = job->UploadIssueFile;
            if (!IsRemoteName(name)) {
                CannotRun(refusedNameText(name));
                return;
            }
            if (!MakeIssuePages(job->UploadIssue, QString::number(p) + QLatin1Char('_'), name))
                return;
        } else {
            QString folder = preview;
            QStringList found;
            // The underscore in the pattern keeps publications apart: "1_*.*" does not match a
            // file of publication 12.
            modExtLib::FindFiles(folder, QString::number(p) + QStringLiteral("_*.*"), found, 0, 0);
            FileList = found.join(kTab);
        }
        // Notes the remote names of all files, working on a copy so that FileList stays whole.
        // Each name leaves this list when the server confirms its file, and what remains is named
        // to the user if the upload fails.
        m_oNotConfirmed.clear();
        for (QString rest = FileList; !rest.isEmpty();)
            m_oNotConfirmed << RemoteName(takeFirst(rest));
        listed = true;
    });
    return listed;
}

bool frmUploadProgress::MakeIssuePages(qint32 issueId, const QString &prefix, const QString &name)
{
    // The page is made here from the issue itself, as its preview is, and held for the job in a
    // folder of the window's own: a page in Preview is named by its publication and date alone,
    // which another issue of the same day shares.
    const Db &db = modBrevant::m_oMainDatabase;
    const std::optional<modIssuePage::Issue> issue = modIssuePage::Read(db, issueId);
    if (!issue) {
        CannotRun(QStringLiteral("The issue's page was not uploaded: the issue is no longer in the database."));
        return false;
    }
    const std::optional<QString> page = modRenderHtml::WebPage(modIssuePage::PageOf(db, *issue, m_sWorkingFolder));
    // No page can be a result without an error, so the reason is asked for and shown.
    if (!page) {
        CannotRun(QStringLiteral("The page of the issue \"%1\" was not uploaded: %2.")
                      .arg(issue->issueName, modIssuePage::NoPageReason(*issue)));
        return false;
    }
    // Replacing the folder deletes the one of an earlier job, whose transfers are over by now.
    m_oMade = std::make_unique<QTemporaryDir>();
    if (!m_oMade->isValid())
        throw BvnError(75, QStringLiteral("Path/File access error: ") + m_oMade->errorString(),
                       QStringLiteral("frmUploadProgress_CreateFileList"));
    // The file gets the publication's prefix only for RemoteName to take off again: "12_news.htm"
    // is stored on the server as "news.htm".
    const QString pagePath = m_oMade->filePath(prefix + name);
    modRender::WriteText(pagePath, *page);
    FileList = pagePath;
    const std::optional<QByteArray> feed = modRenderRss::FeedBytes(modIssuePage::FeedOf(db, *issue, m_sWorkingFolder));
    // The feed is optional. If there is one, page "news.htm" gets a feed "news.rdf" beside it,
    // sent after the page.
    if (feed) {
        const QString feedPath =
            m_oMade->filePath(prefix + modExtLib::TextBeforeLast(name, QStringLiteral(".")) + QStringLiteral(".rdf"));
        modRender::WriteBytes(feedPath, *feed);
        FileList += kTab + feedPath;
    }
    return true;
}

// ---------------------------------------------------------------- the FTP conversation

void frmUploadProgress::m_oFTP_Done(int operation, int errorCode, const QString &errorText)
{
    // A host not found, raised or reported, is told as such; the window stays for the user.
    const auto hostNotFound = [this] {
        // The client and the queue are tested because this may run when they have already been
        // released.
        QApplication::restoreOverrideCursor();
        const QString text = modFtpSites::HostNotFoundText(m_oFTP ? m_oFTP->connectionHost() : QString(),
                                                           m_oFTP ? m_oFTP->connectionPort() : 0);
        MessageBox::show(text, MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Unable to Connect to Server"),
                         this);
        if (m_oQueue)
            m_oQueue->Delete(1);
        Stopped();
    };
    ErrorTrap trap(QStringLiteral("frmUploadProgress_m_oFTP_Done"),
                   [&](qint32 number, const QString &description, const QString &procedure, const QString &extra) {
                       // Covers errors raised by the code below as well as the code the client
                       // reported, so the user gets the same message for both.
                       if (number == NetErr::HostNotFound || errorCode == NetErr::HostNotFound) {
                           hostNotFound();
                           return qint32(0);
                       }
                       return modBrevant::ReportError(number, description, procedure, extra);
                   });
    trap.run([&] {
        if (errorCode != 0) {
            ShowProgress(true);
            QApplication::restoreOverrideCursor();
            if (errorCode == NetErr::HostNotFound) {
                hostNotFound();
            } else if (errorCode == NetErr::ReplyBase + 530) {
                // 530 is the FTP reply for "not logged in". The window closes here, and any jobs
                // left in the queue go with it.
                MessageBox::show(QStringLiteral("Unable to connect to the web server."),
                                 MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Unable to Connect"), this);
                close();
            } else if (operation == FtpClient::OpDisconnect && m_oNotConfirmed.isEmpty()) {
                // The goodbye failed (the server ended the connection itself, with a 421 to the
                // last NOOP, say) after the server had confirmed every page whole: nothing is
                // missing, and the job has ended as one whose pages are all on the server.
                m_oQueue->Delete(1);
                Timer1->start();
            } else {
                QString text = errorText;
                // When the connection itself failed nothing could have been sent, so the list of
                // missing pages is added only for later operations.
                if (operation != FtpClient::OpConnect)
                    text += NotSentText();
                if (m_oFTP)
                    text = modFtpSites::LogOnFailureText(text, m_oFTP->connectionHost(), m_oFTP->connectionPort());
                MessageBox::show(text, MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Upload Error"), this);
                // The job is dropped without starting Timer1, so the window stays up with its
                // Close button until the user leaves it.
                m_oQueue->Delete(1);
                Stopped();
            }
            return;
        }
        // Each success starts the next step: connecting leads to the folder changes, the last of
        // these to the first file, each stored file to the next, and the disconnect after the last
        // file to the next job.
        switch (operation) {
        case FtpClient::OpConnect:
            ConnectionComplete();
            break;
        case FtpClient::OpChangeFolder:
        case FtpClient::OpParentFolder:
            // An empty path means that the last folder has been reached.
            if (m_sRemotePath.isEmpty())
                SetNextFile();
            else
                FolderStep();
            break;
        case FtpClient::OpStore:
            // The server has said the page came whole (226).
            m_oNotConfirmed.removeOne(RemoteName(m_sLocalFile));
            // Counts on from the value still waiting to be shown, if there is one, and otherwise
            // from the bar: with the bar at 2 and 3 waiting, the new value is 4. Counting from the
            // bar alone would lose a file when two finish within one waiting time.
            m_lUploadShown = (m_lUploadShown >= 0 ? m_lUploadShown : pgbUploadStatus->value()) + 1;
            ShowProgress(false);
            SetNextFile();
            break;
        case FtpClient::OpDisconnect:
            m_oQueue->Delete(1);
            Timer1->start();
            break;
        default:
            break;
        }
    });
}

void frmUploadProgress::ConnectionComplete()
{
    pgbStatus->setRange(0, 100);
    pgbStatus->setValue(0);
    pgbUploadStatus->setRange(0, int(modExtLib::CountOccurrences(FileList, kTab)) + 1);
    pgbUploadStatus->setValue(0);

    const clsAllSettings::Job job = m_oQueue->Item(1);
    const QString home = job->m_sHomeDirectory;
    const QString homePage = job->m_sHomePage;
    const QString folder = job->UploadFolder;
    const QString trimmed = modExtLib::RemoveSlash(folder);
    // With a home directory the path starts there, followed by the part of the upload folder after
    // the home page. Home "www", home page "site" and folder "site/news" give "www/news". A
    // backslash in the home directory makes the path a backslash one.
    if (!home.isEmpty()) {
        m_sRemotePath = home;
        if (!folder.isEmpty()) {
            if (home.contains(QLatin1Char('\\')))
                m_sRemotePath = (home.endsWith(QLatin1Char('\\')) ? home : home + QLatin1Char('\\'))
                                + modExtLib::TextAfter(trimmed, homePage);
            else
                m_sRemotePath = modExtLib::AddSlash(home) + modExtLib::TextAfter(trimmed, modExtLib::AddSlash(homePage));
        }
        FolderStep();
        return;
    }
    // Without a home directory only the part after the home page is walked, starting from the
    // log-on folder. If nothing follows it, the files are stored right there.
    const QString rest = modExtLib::TextAfter(trimmed, homePage);
    if (rest.isEmpty()) {
        SetNextFile();
        return;
    }
    m_sRemotePath = rest;
    FolderStep();
}

// Changes one folder level per call; m_oFTP_Done calls again while some path is left. Of
// "www/news" the first call enters "www" and leaves "news". The rest is stored before the command
// goes out, as the handler reads it when the answer comes.
void frmUploadProgress::FolderStep()
{
    const QString separator = m_sRemotePath.contains(QLatin1Char('\\')) ? QStringLiteral("\\") : QStringLiteral("/");
    const QString name = modExtLib::TextBefore(m_sRemotePath, separator);
    m_sRemotePath = modExtLib::TextAfter(m_sRemotePath, separator);
    if (name == QLatin1String(".."))
        m_oFTP->changeToParent();
    else
        m_oFTP->changeFolder(name);
}

void frmUploadProgress::SetNextFile()
{
    ErrorTrap::call(QStringLiteral("frmUploadProgress_SetNextFile"), [&] {
        // All files are stored, so the connection is closed; the done signal of that disconnect
        // deletes the job and starts Timer1.
        if (FileList.isEmpty()) {
            if (m_oFTP->state() == FtpClient::Connected)
                m_oFTP->disconnectFromServer();
            return;
        }
        m_lDocumentShown = 0;
        ShowProgress(false);
        // The file is taken from a copy, and FileList is shortened only after the store call, so
        // an error raised on the way leaves the file in the list.
        QString rest = FileList;
        const QString file = takeFirst(rest);
        m_sLocalFile = file;
        // Must be set before the transfer starts, as the progress handler divides by it.
        m_dFileSize = fileSize(file, "SetNextFile");
        const QString remote = RemoteName(file);
        if (!IsRemoteName(remote)) {
            EndJobWithMessage(refusedNameText(remote), MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Upload Error"));
            return;
        }
        m_oFTP->store(m_sLocalFile, remote);
        FileList = rest;
    });
}

// Empty when every file was confirmed, so it can be added to a message as it is. Two names give
// "These pages were not uploaded: news.htm, news.rdf."
QString frmUploadProgress::NotSentText() const
{
    const QStringList &names = m_oNotConfirmed;
    if (names.isEmpty())
        return QString();
    return QStringLiteral("\r\n\r\n")
           + (names.size() == 1 ? QStringLiteral("This page was not uploaded: ") : QStringLiteral("These pages were not uploaded: "))
           + names.join(QStringLiteral(", ")) + QLatin1Char('.');
}

void frmUploadProgress::EndJobWithMessage(const QString &text, int style, const QString &title)
{
    // Brings the bars up to date before the message holds the window. The job is then dropped and
    // Timer1 is not started.
    ShowProgress(true);
    MessageBox::show(text, style, title, this);
    m_oQueue->Delete(1);
    Stopped();
}

// Shows waiting values at most once in 200 ms, unless now is set. If the last showing was 150 ms
// ago, a timer of 50 ms is started; further calls only overwrite the waiting values, so the newest
// are what it shows.
void frmUploadProgress::ShowProgress(bool now)
{
    if (!now && m_oShown.isValid() && !m_oShown.hasExpired(200)) {
        if (!m_pShow->isActive())
            m_pShow->start(int(200 - m_oShown.elapsed()));
        return;
    }
    // This showing covers whatever the timer was waiting for.
    m_pShow->stop();
    m_oShown.start();
    if (m_lDocumentShown >= 0)
        pgbStatus->setValue(m_lDocumentShown);
    if (m_lUploadShown >= 0)
        pgbUploadStatus->setValue(m_lUploadShown);
    if (!m_sStateShown.isEmpty())
        labState->setText(m_sStateShown);
    // Below zero means that nothing is waiting; 0 cannot serve for that, since it is a real bar
    // position.
    m_lDocumentShown = -1;
    m_lUploadShown = -1;
    m_sStateShown.clear();
}

void frmUploadProgress::Stopped()
{
    // Must come before the label is set, or a state text still waiting would later replace
    // "Disconnected."
    ShowProgress(true);
    // The job has ended without its pages: the state line no longer claims work under way, and
    // the window offers its Close at once.
    if (!m_oFTP || m_oFTP->state() == FtpClient::NotConnected)
        labState->setText(QStringLiteral("Disconnected."));
    cmdCancel->setText(QStringLiteral("Close"));
    cmdCancel->setDefault(true);
    cmdCancel->setFocus();
}

void frmUploadProgress::m_oFTP_Progress(qint64 bytesTransferred)
{
    // An empty file counts as complete, which also avoids a division by zero.
    if (m_dFileSize <= 0) {
        m_lDocumentShown = 100;
    } else {
        // Rounded as the system rounds, halves to the even neighbour.
        const double percent = std::nearbyint(double(bytesTransferred) / m_dFileSize * 100.0);
        // With 1 of 8 bytes sent, 12.5 becomes 12; with 3 of 8, 37.5 becomes 38. The clamp keeps
        // the value on the bar if more bytes are reported than the file held at the start.
        m_lDocumentShown = int(std::clamp(percent, 0.0, 100.0));
    }
    ShowProgress(false);
}

void frmUploadProgress::m_oFTP_StateChanged(int newState)
{
    // The bounds keep the index inside the text table and pass over its null entry; other states
    // leave the line unchanged.
    if (newState >= 1 && newState <= 24) {
        m_sStateShown = QLatin1String(kStateTexts[newState]);
        ShowProgress(false);
    }
}

// ---------------------------------------------------------------- the delivery route

void frmUploadProgress::SetNextPostFile()
{
    ErrorTrap::call(QStringLiteral("frmUploadProgress_SetNextPostFile"), [&] {
        if (FileList.isEmpty())
            return;
        const clsAllSettings::Job job = m_oQueue->Item(1);
        m_oPost->ResetPost();
        m_oPost->setName(job->m_sPVNAccountName);
        m_oPost->setPassword(job->m_sPVNPassword);
        pgbStatus->setValue(0);
        QString rest = FileList;
        m_sLocalFile = takeFirst(rest);
        m_dFileSize = fileSize(m_sLocalFile, "SetNextPostFile");
        const QString remote = RemoteName(m_sLocalFile);
        if (!IsRemoteName(remote)) {
            // The name is checked before anything is posted; a refused one ends the whole job, not
            // just this file.
            EndDeliveryJob(refusedNameText(remote));
            return;
        }
        m_oPost->setImageFile(m_sLocalFile);
        m_oPost->setImageName(remote);
        // Shortened before the upload starts, because the answer leads to Timer2, which tells from
        // this list whether another file follows.
        FileList = rest;
        labState->setText(QStringLiteral("Uploading..."));
        m_oPost->UploadImage();
    });
}

void frmUploadProgress::m_oPost_Progress(int percent)
{
    pgbStatus->setValue(std::clamp(percent, 0, 100));
}

void frmUploadProgress::m_oPost_Response()
{
    ErrorTrap::call(QStringLiteral("frmUploadProgress_m_oPost_Response"), [&] {
        if (m_oPost->Success()) {
            pgbUploadStatus->setValue(pgbUploadStatus->value() + 1);
            // The next file waits for Timer2, so the post object is not set up anew from inside
            // its own signal.
            Timer2->start();
            return;
        }
        EndDeliveryJob(m_oPost->Text());
    });
}

// Unlike EndJobWithMessage this goes on with the next job, after a pause of two seconds.
void frmUploadProgress::EndDeliveryJob(const QString &text)
{
    MessageBox::show(text, MessageBox::OKOnly, QStringLiteral("Brevant"), this);
    Clock::sleepMs(2000);
    // The window may have been closed while the message was up, which releases the queue.
    if (m_oQueue) {
        m_oQueue->Delete(1);
        Timer1->start();
    }
}

void frmUploadProgress::Timer2_Timer()
{
    Timer2->stop();
    ErrorTrap::call(QStringLiteral("frmUploadProgress_Timer2_Timer"), [&] {
        // A closed window has no queue left, so a late tick does nothing.
        if (!m_oQueue || m_oQueue->Count() == 0)
            return;
        // Files left in the list mean the job goes on, by the route its settings name.
        if (!FileList.isEmpty()) {
            if (m_oQueue->Item(1)->m_lFTP_PVN_ID > 0)
                SetNextPostFile();
            else
                SetNextFile();
            return;
        }
        // An empty list means that the last file was accepted or that there was none to post.
        // After two seconds the job is deleted and Timer1 takes the next one.
        Clock::sleepMs(2000);
        m_oQueue->Delete(1);
        Timer1->start();
    });
}
