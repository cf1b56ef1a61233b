/*
 * Asks for a picture name, a web site and a folder, then sends the picture file there as a JPG.
 * Depending on the site's settings, OK takes one of two routes: the delivery service's client, or
 * an FTP client that logs on, enters the folders one by one and stores the file. Both routes go on
 * through signals: each report of the client starts the next step or shows a failure. On success
 * PublishLocation and PublishName are filled in and a short timer closes the window; after a
 * failure it stays open for another attempt. Form_Load must have run before any of this, since it
 * makes both clients.
 */
#include "main/pictures/frmUploadPicture.h"

#include "main/publish/clsVelm.h"
#include "main/publish/frmResponse.h"
#include "main/publish/modFtpSites.h"
#include "main/publish/modSettingsFrame.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/net/FtpClient.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/settings/modBrevant_Network.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlRecord>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

const QString HelpTopic = QStringLiteral("v2/pictures.htm");

// Kept as a static inside the function, so it exists from the first use on; it is one hook shared
// by all instances of the dialog.
std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

}

// While a hook is set, the help button and F1 call it with the topic instead of opening the help.
// Passing an empty function brings the normal help back.
void frmUploadPicture::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

frmUploadPicture::frmUploadPicture(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUploadPicture"));
    setWindowTitle(QStringLiteral("Upload Picture"));
    // CustomizeWindowHint turns off the default title bar buttons, so just the title and the close
    // button remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout(this);
    labImageName = new QLabel(QStringLiteral("Picture &name"), this);
    labImageName->setObjectName(QStringLiteral("labImageName"));
    txtImageName = new QLineEdit(this);
    txtImageName->setObjectName(QStringLiteral("txtImageName"));
    txtImageName->setMinimumSize(Twips::toPixelsX(5040), Twips::toPixelsY(315));
    labImageName->setBuddy(txtImageName);
    grid->addWidget(labImageName, 0, 0);
    grid->addWidget(txtImageName, 0, 1, 1, 2);

    labWebSite = new QLabel(QStringLiteral("&Web Site"), this);
    labWebSite->setObjectName(QStringLiteral("Label2_0"));
    cboFTP = new QComboBox(this);
    cboFTP->setObjectName(QStringLiteral("cboFTP"));
    cboFTP->setMinimumSize(Twips::toPixelsX(4590), Twips::toPixelsY(315));
    labWebSite->setBuddy(cboFTP);
    cmdNew = new QToolButton(this);
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    cmdNew->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    cmdNew->setToolTip(QStringLiteral("Add Web Site"));
    cmdNew->setAccessibleName(QStringLiteral("Add Web Site"));
    cmdNew->setMinimumSize(Twips::toPixelsX(390), Twips::toPixelsY(390));
    grid->addWidget(labWebSite, 1, 0);
    grid->addWidget(cboFTP, 1, 1);
    grid->addWidget(cmdNew, 1, 2);

    labFolder = new QLabel(QStringLiteral("Web Site &Folder"), this);
    labFolder->setObjectName(QStringLiteral("Label2_1"));
    cboFTPFolder = new QComboBox(this);
    cboFTPFolder->setObjectName(QStringLiteral("cboFTPFolder"));
    cboFTPFolder->setMinimumSize(Twips::toPixelsX(4590), Twips::toPixelsY(315));
    // Folder addresses can be long: the list shows them whole, the box its start.
    cboFTPFolder->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboFTPFolder->setMinimumContentsLength(30);
    cboFTP->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboFTP->setMinimumContentsLength(30);
    labFolder->setBuddy(cboFTPFolder);
    grid->addWidget(labFolder, 2, 0);
    grid->addWidget(cboFTPFolder, 2, 1);

    // The progress bar, once shown, lies over the note on the picture format.
    labDirectoryInstruction = new QLabel(QStringLiteral("The graphic format will be JPG"), this);
    labDirectoryInstruction->setObjectName(QStringLiteral("labDirectoryInstruction"));
    // Made after the label that shares its grid cell, so it is stacked above it.
    pgbStatus = new QProgressBar(this);
    pgbStatus->setObjectName(QStringLiteral("pgbStatus"));
    pgbStatus->setMinimumSize(Twips::toPixelsX(4590), Twips::toPixelsY(315));
    pgbStatus->setRange(0, 100);
    pgbStatus->setValue(0);
    pgbStatus->setVisible(false);
    grid->addWidget(labDirectoryInstruction, 3, 1);
    grid->addWidget(pgbStatus, 3, 1);

    // ButtonRow supplies the three buttons, so it has to run before they are disabled and
    // connected below.
    QHBoxLayout *buttons = modSettingsFrame::ButtonRow(this, cmdOK, cmdCancel, cmdHelp);
    cmdOK->setEnabled(false);
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    // Started when an upload has succeeded; it fires once, 250 ms later, and closes the window.
    m_Timer1 = new QTimer(this);
    m_Timer1->setObjectName(QStringLiteral("Timer1"));
    m_Timer1->setInterval(250);
    m_Timer1->setSingleShot(true);

    // activated is sent for the user's own choice, not for setCurrentIndex. Code that selects an
    // entry therefore calls the matching _Click method itself.
    connect(cboFTP, &QComboBox::activated, this, [this] { cboFTP_Click(); });
    connect(cboFTPFolder, &QComboBox::activated, this, [this] { cboFTPFolder_Click(); });
    connect(txtImageName, &QLineEdit::textChanged, this, [this] { txtImageName_Change(); });
    connect(cmdNew, &QToolButton::clicked, this, [this] { cmdNew_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(m_Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    // The window sees keys before its controls do.
    installEventFilter(this);
    // Has to come after all controls have been made, since findChildren finds just those that
    // exist by now.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

// The override cursor belongs to the whole application, so a dialog destroyed without passing
// through done() must still give it back.
frmUploadPicture::~frmUploadPicture()
{
    SetHourglass(false);
}

// Loads first, so the window's size and contents are settled before the base class shows it. For
// other ways of showing the window, showEvent does the loading; m_bLoaded keeps it to one run.
int frmUploadPicture::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmUploadPicture::showModal()
{
    MessageBox::execOrAnswer(this);
}

void frmUploadPicture::showEvent(QShowEvent *event)
{
    if (!m_bLoaded)
        Form_Load();
    QDialog::showEvent(event);
}

QString frmUploadPicture::LogPath()
{
    return modExtLib::AddBackslash(modBrevant::GetFolder(modBrevant::HandOverFolder)) + QStringLiteral("ftptest.txt");
}

void frmUploadPicture::Form_Load()
{
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    // The window takes the size its contents need and is then frozen at it, before the saved
    // position is restored.
    adjustSize();
    setFixedSize(size());
    ErrorTrap(QStringLiteral("frmUploadPicture_Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] {
            // The client reports through these three signals. cmdOK_Click makes the same
            // connections when it replaces the client, so a change here is needed there too.
            m_oFTP = modBrevant::NewFtpClient();
            connect(m_oFTP.get(), &FtpClient::done, this, &frmUploadPicture::m_oFTP_Done);
            connect(m_oFTP.get(), &FtpClient::progress, this, &frmUploadPicture::m_oFTP_Progress);
            connect(m_oFTP.get(), &FtpClient::protocolLine, this, &frmUploadPicture::m_oFTP_Debug);
        },
        [&] {
            m_oPost = std::make_unique<clsVelm>();
            connect(m_oPost.get(), &clsVelm::Progress, this, &frmUploadPicture::m_oPost_Progress);
            connect(m_oPost.get(), &clsVelm::Response, this, &frmUploadPicture::m_oPost_Response);
        },
        [&] { txtImageName->setText(QString(SuggestedName).remove(QLatin1Char('.')).toLower()); },
        [&] {
            // Made anew on every opening; the conversation may name the user's login, so the
            // file is readable by the user alone.
            const QString path = LogPath();
            if (QFile::exists(path))
                QFile::remove(path);
            QFile log(path);
            if (!log.open(QIODevice::WriteOnly))
                throw BvnError(75, QStringLiteral("Path/File access error"));
            // The permissions are narrowed before the first text is written.
            log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            log.write("FTP Log");
        },
        [&] {
            // The settings need the working folder before a site is selected, so this step stands
            // ahead of filling the list.
            m_sWorkingFolder = modExtLib::AddBackslash(modBrevant::GetFolder(modBrevant::DataFolder));
            m_oSettings.setWorkingFolder(m_sWorkingFolder);
        },
        [&] { LoadFTPs(); },
        [&] {
            // The default site of a publication goes before the first site of the list. The return
            // ends this step, so the first entry is not selected on top of it.
            if (PublicationID > 0) {
                m_oSettings.setPublicationID(PublicationID);
                if (m_oSettings.m_lDefaultFTP > 0) {
                    setDefaultFTPID(m_oSettings.m_lDefaultFTP);
                    return;
                }
            }
            if (cboFTP->count() > 0) {
                cboFTP->setCurrentIndex(0);
                cboFTP_Click();
            }
        },
    });
}

void frmUploadPicture::LoadFTPs()
{
    ErrorTrap(QStringLiteral("frmUploadPicture_LoadFTPs")).steps({
        [&] { cboFTP->clear(); },
        [&] {
            // The FTPID in the sort order keeps sites of the same name in a fixed order. The id
            // travels as the entry's data, and cboFTP_Click and setDefaultFTPID work with it, not
            // with the name.
            const QList<QSqlRecord> rows =
                modBrevant::m_oMainDatabase.rows(QStringLiteral("SELECT FTPID, FTPName FROM FTP ORDER BY FTPName, FTPID"));
            for (const QSqlRecord &r : rows)
                cboFTP->addItem(modExtLib::ValueOrDefault(r.value(1), QStringLiteral("New FTP")).toString(),
                                r.value(0).toInt());
            // A list filled in code selects nothing of itself.
            cboFTP->setCurrentIndex(-1);
        },
    });
}

// An id that is not in the list leaves the selection as it is. Otherwise the click handler is
// called by hand, so that the site's settings and folders follow the selection.
void frmUploadPicture::setDefaultFTPID(qint32 id)
{
    const int index = cboFTP->findData(id);
    if (index < 0)
        return;
    cboFTP->setCurrentIndex(index);
    cboFTP_Click();
}

// m_oSettings must hold the selected site, because cmdOK_Click takes the host, login and route
// from there and not from the list.
void frmUploadPicture::setFTPID(qint32 id)
{
    m_oSettings.setFTPID(id);
    setFolders(m_oSettings.m_sFolders);
}

// The addresses are separated by tabs. "a<tab>b" gives two entries, a tab at the very end adds
// none, and two tabs in a row give an empty entry between them. An empty text leaves the list
// empty with nothing selected, which keeps OK disabled.
void frmUploadPicture::setFolders(const QString &folders)
{
    cboFTPFolder->clear();
    QString rest = folders;
    while (!rest.isEmpty()) {
        const int tab = rest.indexOf(QLatin1Char('\t'));
        cboFTPFolder->addItem(tab < 0 ? rest : rest.left(tab));
        rest = tab < 0 ? QString() : rest.mid(tab + 1);
    }
    cboFTPFolder->setCurrentIndex(cboFTPFolder->count() > 0 ? 0 : -1);
    cboFTPFolder_Click();
}

// Selects the first entry that matches, upper and lower case being equal; without a match the
// selection stays.
void frmUploadPicture::setFTPFolder(const QString &folder)
{
    for (int i = 0; i < cboFTPFolder->count(); ++i) {
        if (cboFTPFolder->itemText(i).compare(folder, Qt::CaseInsensitive) == 0) {
            cboFTPFolder->setCurrentIndex(i);
            cboFTPFolder_Click();
            return;
        }
    }
}

void frmUploadPicture::cboFTP_Click()
{
    ErrorTrap(QStringLiteral("frmUploadPicture_cboFTP_Click")).steps({
        [&] {
            if (cboFTP->currentIndex() >= 0)
                setFTPID(cboFTP->currentData().toInt());
        },
        [&] { ApplyOKRule(); },
    });
}

void frmUploadPicture::cboFTPFolder_Click()
{
    ErrorTrap::call(QStringLiteral("frmUploadPicture_cboFTPFolder_Click"), [&] { ApplyOKRule(); });
}

// OK needs a name, a site and a folder. Whatever changes one of the three has to end in a call of
// this method, or the button shows an outdated state.
void frmUploadPicture::ApplyOKRule()
{
    cmdOK->setEnabled(!txtImageName->text().isEmpty() && cboFTP->currentIndex() >= 0
                      && cboFTPFolder->currentIndex() >= 0);
}

void frmUploadPicture::cmdNew_Click()
{
    ErrorTrap::call(QStringLiteral("frmUploadPicture_cmdNew_Click"), [&] {
        const qint32 id = modSettingsFrame::AddWebSite(this, m_sWorkingFolder);
        // An id of 0 means there is no new site to select, so the list and the present selection
        // stay untouched.
        if (id == 0)
            return;
        // Refilling the list drops the selection, so the new site is selected after it and not
        // before.
        LoadFTPs();
        setDefaultFTPID(id);
    });
}

void frmUploadPicture::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmUploadPicture_cmdHelp_Click"), [&] {
        if (helpHook())
            helpHook()(HelpTopic);
        else
            modBrevant::ShowHelp(HelpTopic);
    });
}

bool frmUploadPicture::eventFilter(QObject *watched, QEvent *event)
{
    // F1 is handled ahead of everything else and goes no further, whichever control has the focus.
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    if (watched == txtImageName) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            // A character that may not stand in a picture name is not typed at all; capitals
            // are typed as small letters by the box's own change handling.
            const auto *key = static_cast<QKeyEvent *>(event);
            const QString text = key->text();
            // Backspace and other control characters are not printable and pass, as do Ctrl and
            // Alt combinations, so pasting still works; pasted text is cleaned in
            // txtImageName_Change.
            if (text.size() == 1 && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                const QChar c = text.at(0).toLower();
                if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                      || c == QLatin1Char('-') || c == QLatin1Char('_')))
                    return true;
            }
            break;
        }
        case QEvent::MouseButtonPress:
            txtImageName->setProperty("Tag", QStringLiteral("m"));
            break;
        case QEvent::FocusOut:
            txtImageName->setProperty("Tag", QString());
            break;
        case QEvent::FocusIn: {
            // The base class handles the event first, and the selecting waits until the event loop
            // runs again. Otherwise the mouse press that brought the focus would set the cursor
            // and undo the selection. With the box as context, the call lapses if the box is
            // destroyed before then.
            const bool handled = QDialog::eventFilter(watched, event);
            QTimer::singleShot(0, txtImageName, [this] { modExtLib::SelectAllText(txtImageName, false); });
            return handled;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Keeps a to z, 0 to 9, "-" and "_" after turning capitals into small letters; everything else is
// dropped, accented letters and points included. "My Photo.1" becomes "myphoto1". The result can
// be empty, and OK is then disabled.
QString frmUploadPicture::PictureName(const QString &text)
{
    QString name;
    for (const QChar ch : text.toLower()) {
        if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            || ch == QLatin1Char('-') || ch == QLatin1Char('_'))
            name += ch;
    }
    return name;
}

void frmUploadPicture::txtImageName_Change()
{
    ErrorTrap::call(QStringLiteral("frmUploadPicture_txtImageName_Change"), [&] {
        // Pasted text keeps to the rules of typed text: the name becomes a remote file name,
        // where a blank, "/" or ".." would lead elsewhere.
        const QString name = PictureName(txtImageName->text());
        // setText fires this handler again from inside itself, and m_bChanging keeps that inner
        // call from rewriting the text once more.
        if (name != txtImageName->text() && !m_bChanging) {
            m_bChanging = true;
            const int cursor = txtImageName->cursorPosition();
            txtImageName->setText(name);
            // setText moves the cursor to the end, so its place is put back, limited to the new
            // length: with "A b" and the cursor at 3, the name is "ab" and the cursor goes to 2.
            txtImageName->setCursorPosition(qMin(cursor, int(name.size())));
            m_bChanging = false;
        }
        ApplyOKRule();
    });
}

// Qt stacks override cursors, so each one set must be restored exactly once. The flag sees to
// that, and lets the failure, closing and destructor paths all switch it off without checking
// first.
void frmUploadPicture::SetHourglass(bool on)
{
    if (on == m_bHourglass)
        return;
    m_bHourglass = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Starts the upload and returns; the outcome arrives later in m_oPost_Response or m_oFTP_Done.
void frmUploadPicture::cmdOK_Click()
{
    if (!cmdOK->isEnabled())
        return;
    ErrorTrap trap(QStringLiteral("frmUploadPicture_cmdOK_Click"));
    if (m_oSettings.m_lFTP_PVN_ID > 0) {
        // A site with an account of the delivery service goes there, whatever its FTP values.
        trap.steps({
            [&] { m_oSettings.setPVN_ID(m_oSettings.m_lFTP_PVN_ID); },
            [&] {
                // The account name and password are read after setPVN_ID has selected the account
                // in the previous step.
                m_oPost->setName(m_oSettings.m_sPVNAccountName);
                m_oPost->setImageFile(TempName);
                m_oPost->setImageName(txtImageName->text() + QStringLiteral(".jpg"));
                m_oPost->setPassword(m_oSettings.m_sPVNPassword);
            },
            [&] { m_oPost->UploadImage(); },
            [&] {
                pgbStatus->setRange(0, 100);
                pgbStatus->setValue(0);
                pgbStatus->setVisible(true);
            },
        });
        if (trap.hasLeft())
            SetHourglass(false);
        // The service route ends here, so the check of the host, login and password below concerns
        // FTP sites alone.
        return;
    }
    if (m_oSettings.m_sHost.isEmpty() || m_oSettings.m_sLogin.isEmpty() || m_oSettings.m_sPassword.isEmpty()) {
        MessageBox::show(QStringLiteral("You'll need to enter your web site settings before you can continue."),
                         MessageBox::OKOnly | MessageBox::Information, QStringLiteral("Upload Picture"), this);
        return;
    }
    trap.steps({
        [&] {
            // A connection left from an earlier attempt goes with its client: the new attempt
            // logs in afresh and walks from the log-on folder.
            if (m_oFTP->state() != FtpClient::NotConnected) {
                // Destroying the old client also removes its connections, so no late report from
                // it can reach this window. The new one starts without any, hence the three
                // connects.
                m_oFTP.reset();
                m_oFTP = modBrevant::NewFtpClient();
                connect(m_oFTP.get(), &FtpClient::done, this, &frmUploadPicture::m_oFTP_Done);
                connect(m_oFTP.get(), &FtpClient::progress, this, &frmUploadPicture::m_oFTP_Progress);
                connect(m_oFTP.get(), &FtpClient::protocolLine, this, &frmUploadPicture::m_oFTP_Debug);
            }
        },
        [&] { SetHourglass(true); },
        [&] {
            // The server setting takes a bare host name, so a scheme in front of it is cut off.
            // The test comes first, so that a host without "://" is left alone.
            if (m_oSettings.m_sHost.contains(QStringLiteral("://")))
                m_oSettings.m_sHost = modExtLib::TextAfter(m_oSettings.m_sHost, QStringLiteral("://"));
        },
        [&] {
            m_oFTP->setServer(m_oSettings.m_sHost);
            m_oFTP->setUserName(m_oSettings.m_sLogin);
            m_oFTP->setPassword(m_oSettings.m_sPassword);
            if (!m_oSettings.m_sAccount.isEmpty())
                m_oFTP->setAccount(m_oSettings.m_sAccount);
            // A port of 0 or above 65535 raises an error here instead of going to the client.
            if (m_oSettings.m_lPort < 1 || m_oSettings.m_lPort > 65535)
                throw BvnError(6, QStringLiteral("Overflow"));
            m_oFTP->setPort(m_oSettings.m_lPort);
            // The stored value runs opposite to its name: 0 turns passive mode on, anything else
            // turns it off.
            m_oFTP->setPassive(m_oSettings.m_lPassiveConnection == 0);
        },
        [&] { m_oFTP->connectToServer(); },
    });
    // If no step failed, the wait cursor stays on while the signals carry the upload forward;
    // UploadDone or ShowFailure takes it off.
    if (trap.hasLeft())
        SetHourglass(false);
}

void frmUploadPicture::cmdCancel_Click()
{
    reject();
}

void frmUploadPicture::Timer1_Timer()
{
    m_Timer1->stop();
    accept();
}

// Runs its clean-up once, however often it is called. The timer is stopped first, so that it
// cannot accept a window that has just been cancelled. Releasing the clients ends their signals.
// Since m_bLoaded stays set and Form_Load will not make new clients, one dialog object serves for
// one showing.
void frmUploadPicture::done(int result)
{
    if (!m_bUnloaded) {
        m_bUnloaded = true;
        m_Timer1->stop();
        SetHourglass(false);
        ErrorTrap(QStringLiteral("frmUploadPicture_Form_Unload")).steps({
            [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); },
            [&] { m_oFTP.reset(); },
            [&] { m_oPost.reset(); },
        });
    }
    QDialog::done(result);
}

void frmUploadPicture::m_oPost_Progress(int percent)
{
    ErrorTrap::call(QStringLiteral("frmUploadPicture_m_oPost_Progress"),
                    [&] { pgbStatus->setValue(qBound(0, percent, 100)); });
}

void frmUploadPicture::m_oPost_Response()
{
    ErrorTrap(QStringLiteral("frmUploadPicture_m_oPost_Response")).steps({
        [&] { SetHourglass(false); },
        [&] {
            // The answer's success is read once and decides twice: whether the results are filled
            // in, and whether the window closes after the answer has been shown. The answer itself
            // is shown in either case.
            const bool success = m_oPost->Success();
            if (success) {
                PublishLocation = modExtLib::RemoveSlash(cboFTPFolder->currentText());
                PublishName = txtImageName->text() + QStringLiteral(".jpg");
            }
            frmResponse answer(this);
            answer.Response = m_oPost->Text();
            MessageBox::execOrAnswer(&answer);
            // The window closes from the timer, never from within the service's event.
            if (success)
                m_Timer1->start();
        },
    });
}

// The FTP route, from the client's report that it has logged on.

void frmUploadPicture::m_oFTP_Done(int operation, int errorCode, const QString &errorText)
{
    // Each finished FTP operation is reported here and leads to the next: the log-on starts the
    // walk, a folder change asks for the next folder, and the stored file ends the upload. An
    // error code at any stage breaks this chain with a message.
    m_lReportError = errorCode;
    if (errorCode != 0) {
        ShowFailure(errorCode, errorText);
        return;
    }
    // An error raised by a step: a host that cannot be found has its own message, the rest go
    // to the program's error report.
    ErrorTrap trap(QStringLiteral("frmUploadPicture_m_oFTP_Done"),
                   [this](qint32 number, const QString &description, const QString &procedure, const QString &extra) -> qint32 {
                       // The wait cursor goes off before either message appears, so the user does
                       // not face a message box with an hourglass.
                       SetHourglass(false);
                       if (number == 11001 || m_lReportError == 11001) {
                           ShowFailure(11001, description);
                           return 0;
                       }
                       return modBrevant::ReportError(number, description, procedure, extra);
                   });
    trap.run([&] {
        switch (operation) {
        case FtpClient::OpConnect:
            StartWalk();
            break;
        case FtpClient::OpChangeFolder:
        case FtpClient::OpParentFolder:
            NextFolder(true);
            break;
        case 2:
            StartUpload();
            break;
        case FtpClient::OpStore:
            UploadDone();
            break;
        default:
            break;
        }
    });
}

// The window stays open afterwards, and OK can start again with a fresh client. Two codes have
// messages of their own; the others show the client's text.
void frmUploadPicture::ShowFailure(int errorCode, const QString &errorText)
{
    SetHourglass(false);
    if (errorCode == 11001)
        MessageBox::show(modFtpSites::HostNotFoundText(m_oFTP ? m_oFTP->connectionHost() : QString(),
                                                       m_oFTP ? m_oFTP->connectionPort() : 0),
                         MessageBox::OKOnly | MessageBox::Exclamation,
                         QStringLiteral("Unable to Connect to Server"), this);
    else if (errorCode == 20530)
        MessageBox::show(QStringLiteral("Unable to connect to the web server."), MessageBox::OKOnly | MessageBox::Exclamation,
                         QStringLiteral("Unable to Connect"), this);
    else
        MessageBox::show(errorText, MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Upload Error"), this);
}

// Takes the first name off `rest` and shortens `rest` by it and its separator. "a/b\c" gives "a/b"
// first and then "c", because the backslash is looked for first. A separator at the start gives an
// empty name, which callers must expect.
QString frmUploadPicture::TakeFolderName(QString &rest)
{
    // Backslashes are used up before any slash.
    const QChar separator = rest.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    const int at = rest.indexOf(separator);
    if (at < 0) {
        const QString name = rest;
        rest.clear();
        return name;
    }
    const QString name = rest.left(at);
    rest = rest.mid(at + 1);
    return name;
}

namespace {

// What follows the first occurrence of `what` in `text`, letter case not regarded; empty when
// it does not occur.
QString After(const QString &text, const QString &what)
{
    const int at = text.indexOf(what, 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : text.mid(at + what.size());
}

// The remote path the walk enters; `walk` is false when the upload goes into the log-on folder.
QString RemotePathOf(const QString &homeDirectory, const QString &homePage, const QString &folderAddress, bool &walk)
{
    const QString folder = modExtLib::RemoveSlash(folderAddress);
    // With a home directory the path is that directory plus the part of the folder address behind
    // the home page: "/www", "host" and "host/img" give "/www/img". A backslash anywhere in the
    // home directory makes the joining separator a backslash too.
    if (!homeDirectory.isEmpty()) {
        walk = true;
        if (folderAddress.isEmpty())
            return homeDirectory;
        const QString relative = After(folder, modExtLib::AddSlash(homePage));
        if (homeDirectory.contains(QLatin1Char('\\')))
            return (homeDirectory.endsWith(QLatin1Char('\\')) ? homeDirectory : homeDirectory + QLatin1Char('\\')) + relative;
        return modExtLib::AddSlash(homeDirectory) + relative;
    }
    // Without a home directory the rest of the address is the path: "host/img" gives "/img", whose
    // empty first name is skipped later. If nothing follows the home page, there is no walk.
    const QString relative = After(folder, homePage);
    walk = !relative.isEmpty();
    return relative;
}

}

// Works out the names of the walk without a connection, by the same two functions the real walk
// uses. Empty names are still in the list, so "/www/img" gives "", "www" and "img", while
// NextFolder skips the first.
QStringList frmUploadPicture::WalkOf(const QString &homeDirectory, const QString &homePage, const QString &folderAddress)
{
    bool walk = false;
    QString rest = RemotePathOf(homeDirectory, homePage, folderAddress, walk);
    QStringList names;
    if (!walk)
        return names;
    do
        names << TakeFolderName(rest);
    while (!rest.isEmpty());
    return names;
}

void frmUploadPicture::StartWalk()
{
    pgbStatus->setRange(0, 100);
    pgbStatus->setValue(0);
    pgbStatus->setVisible(true);
    // The file is checked before any folder is changed, so a missing picture stops the upload at
    // the start. Its size is kept as the base for the progress percentage.
    const QFileInfo file(TempName);
    if (!file.isFile())
        throw BvnError(53, QStringLiteral("File not found"));
    m_dFileSize = double(file.size());
    bool walk = false;
    const QString path = RemotePathOf(m_oSettings.m_sHomeDirectory, m_oSettings.m_sHomePage, cboFTPFolder->currentText(), walk);
    if (!walk) {
        StartUpload();
        return;
    }
    // Holds the part of the path not yet entered; NextFolder takes names off it until it is empty.
    m_sRemotePath = path;
    NextFolder(false);
}

// Sends at most one folder command per call; its report comes back through m_oFTP_Done, which
// calls this again. For "/www/img" the first call skips the empty name and enters "www", the
// second enters "img", and the third starts the upload.
void frmUploadPicture::NextFolder(bool afterChange)
{
    if (afterChange && m_sRemotePath.isEmpty()) {
        StartUpload();
        return;
    }
    // An empty name (a separator at the start, or two in a row) leaves the folder as it is:
    // nothing is sent for it.
    QString name;
    do
        name = TakeFolderName(m_sRemotePath);
    while (name.isEmpty() && !m_sRemotePath.isEmpty());
    // The path ended in separators, so no name is left and the folder reached is the target.
    if (name.isEmpty())
        StartUpload();
    else if (name == QLatin1String(".."))
        m_oFTP->changeToParent();
    else
        m_oFTP->changeFolder(name);
}

// The name is stored without a path, so the file lands in whatever folder the walk has reached.
void frmUploadPicture::StartUpload()
{
    m_oFTP->store(TempName, txtImageName->text() + QStringLiteral(".jpg"));
}

void frmUploadPicture::UploadDone()
{
    PublishLocation = modExtLib::RemoveSlash(cboFTPFolder->currentText());
    PublishName = txtImageName->text() + QStringLiteral(".jpg");
    Clock::sleepMs(2000);
    pgbStatus->setVisible(false);
    SetHourglass(false);
    // Closing destroys the FTP client, and this runs inside that client's own signal. The timer
    // lets the signal return first.
    m_Timer1->start();
}

// A size of 0 counts as finished, which also avoids dividing by zero. 1 byte of 8 is 12.5 percent
// and gives 12, as a half goes to the even neighbour; more bytes than the size still give 100.
int frmUploadPicture::PercentOf(qint64 sent, double size)
{
    if (size <= 0)
        return 100;
    return qBound(0, int(std::nearbyint(double(sent) / size * 100.0)), 100);
}

// Relies on the file size that StartWalk stored before the transfer began.
void frmUploadPicture::m_oFTP_Progress(qint64 bytesSent)
{
    ErrorTrap::call(QStringLiteral("frmUploadPicture_m_oFTP_Progress"),
                    [&] { pgbStatus->setValue(PercentOf(bytesSent, m_dFileSize)); });
}

void frmUploadPicture::m_oFTP_Debug(const QString &line)
{
    ErrorTrap::call(QStringLiteral("frmUploadPicture_m_oFTP_Debug"), [&] {
        // The client masks the password already; a PASS line is masked here too, so that
        // no client ever puts one into the file.
        QString record = line;
        // The replacement has a fixed length, so it does not show how long the password is.
        if (record.startsWith(QLatin1String("PASS "), Qt::CaseInsensitive))
            record = QStringLiteral("PASS ********");
        // The file is opened and closed for each line, so what has been written is there even if
        // the upload breaks off. Append makes the file if it is absent, which is why the
        // permissions are set again here.
        QFile log(LogPath());
        if (!log.open(QIODevice::Append))
            throw BvnError(75, QStringLiteral("Path/File access error"));
        log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        log.write((QLatin1Char('"') + record + QStringLiteral("\"\r\n")).toUtf8());
    });
}
