// The left half of the web-site editor: the browser of the site's folders over FTP. Every step
// of the conversation starts from the end of the one before (m_oFTP_Done), so one operation of
// the client runs at a time.

#include "main/publish/frmFTPSettings.h"

#include "main/publish/frmFTPWizard.h"
#include "main/publish/modFtpSites.h"
#include "platform/BvnError.h"
#include "platform/ClockTimer.h"
#include "platform/MessageBox.h"
#include "platform/net/FtpClient.h"
#include "platform/net/NetError.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

namespace {

constexpr int KeyRole = Qt::UserRole;
const QString RootKey = QStringLiteral("rootwebsite0");
constexpr int HostNotFound = 11001;

}

// ---- Nodes ------------------------------------------------------------------------------------

QString frmFTPSettings::keyOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

QString frmFTPSettings::fullPath(const QTreeWidgetItem *node)
{
    QStringList parts;
    for (const QTreeWidgetItem *n = node; n; n = n->parent())
        parts.prepend(n->text(0));
    return parts.join(QLatin1Char('/'));
}

QString frmFTPSettings::relativePath(const QTreeWidgetItem *node) const
{
    // The names below the root, which is the home folder.
    QStringList parts;
    for (const QTreeWidgetItem *n = node; n && n->parent(); n = n->parent())
        parts.prepend(n->text(0));
    return parts.join(QLatin1Char('/'));
}

QTreeWidgetItem *frmFTPSettings::addFolderNode(QTreeWidgetItem *parent, const QString &name)
{
    // A key drawn at random is drawn again while the tree has it already.
    QSet<QString> keys;
    for (QTreeWidgetItemIterator it(m_TreeView1); *it; ++it)
        keys.insert(keyOf(*it));
    QString key;
    do
        key = QStringLiteral("child%1").arg(QRandomGenerator::global()->bounded(1, 1000000));
    while (keys.contains(key));
    auto *node = new QTreeWidgetItem(parent, {name});
    node->setData(0, KeyRole, key);
    node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    parent->sortChildren(0, Qt::AscendingOrder);
    return node;
}

void frmFTPSettings::clearTree()
{
    m_pTarget = nullptr;
    m_TreeView1->clear();
}

// ---- Pointer, snapshot, boxes -----------------------------------------------------------------

void frmFTPSettings::hourglass()
{
    if (m_bHourglass || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_bHourglass = true;
}

void frmFTPSettings::normalPointer()
{
    if (!m_bHourglass)
        return;
    QApplication::restoreOverrideCursor();
    m_bHourglass = false;
}

void frmFTPSettings::takeSnapshot()
{
    const QRect area = m_TreeView1->geometry();
    m_picSnapshot->setPixmap(modExtLib::CaptureClientArea(this, area.x(), area.y(), area.width(), area.height()));
    m_picSnapshot->setGeometry(m_TreeView1->rect());
    m_picSnapshot->raise();
    m_picSnapshot->show();
}

void frmFTPSettings::hideSnapshot()
{
    m_picSnapshot->hide();
}

void frmFTPSettings::cannotConnect(const QString &host, int port)
{
    MessageBox::show(modFtpSites::HostNotFoundText(host, port), MessageBox::OKOnly | MessageBox::Exclamation,
                     QStringLiteral("Unable to Connect to Server"), this);
}

// ---- Connecting -------------------------------------------------------------------------------

void frmFTPSettings::connectTo(const QString &hostText, const QString &login, const QString &password,
                               const QString &account)
{
    hourglass();
    m_oFTP->setTimeout(15);
    // The browser connects on port 21 in passive mode, whatever the location stores; a host
    // text may carry a port of its own after ":".
    const modFtpSites::HostAndPort server = modFtpSites::SplitHost(hostText, 21);
    m_oFTP->setServer(server.host);
    m_oFTP->setUserName(login);
    m_oFTP->setPassword(password);
    m_oFTP->setAccount(account);
    m_oFTP->setPort(server.port);
    m_oFTP->setPassive(true);
    // A new connection walks and lists afresh.
    m_sRemotePath.clear();
    m_sCurrentPath.clear();
    // A site stored in mode 1 is watched from the start of its log-on until it rests.
    if (m_lPassiveConnection == 1)
        m_Timer1->setEnabled(true);
    m_oFTP->connectToServer();
}

void frmFTPSettings::Timer2_Timer()
{
    m_Timer2->stop();
    if (!m_oFTP)
        return;
    ErrorTrap trap(QStringLiteral("frmFTPSettings_Timer2_Timer"));
    trap.steps({
        [&] { m_Timer2->stop(); },
        [&] {
            if (!m_sHost.isEmpty() && !m_sLogin.isEmpty() && !m_sPassword.isEmpty()) {
                m_sHost = modFtpSites::WithoutScheme(m_sHost);
                connectTo(m_sHost, m_sLogin, m_sPassword, m_sAccount);
            } else {
                cmdFTPConnect_Click();
            }
        },
    });
}

void frmFTPSettings::disconnectAndWait(int limitMs)
{
    if (!m_oFTP || m_oFTP->state() == FtpClient::NotConnected)
        return;
    m_oFTP->disconnectFromServer();
    // The client ends a disconnection within its time-out; the wait never outlasts the limit.
    QEventLoop wait;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
    const QMetaObject::Connection ended = connect(m_oFTP.get(), &FtpClient::stateChanged, &wait, [&wait](int state) {
        if (state == FtpClient::NotConnected)
            wait.quit();
    });
    limit.start(limitMs);
    if (m_oFTP->state() != FtpClient::NotConnected)
        wait.exec();
    disconnect(ended);
    // The end of the disconnection, when it is still to come, clears the tree as it would have.
    QCoreApplication::processEvents();
    if (m_oFTP->state() != FtpClient::NotConnected)
        clearTree();
}

void frmFTPSettings::settingsOnce(bool &askAgain)
{
    frmFTPWizard wizard(this);
    wizard.SettingsName = m_sSettingsName;
    wizard.Host = m_sHost;
    wizard.UserID = m_sLogin;
    wizard.Password = m_sPassword;
    wizard.Account = m_sAccount;
    wizard.Folder = m_sHomeDirectory;
    wizard.URL = m_sHomePage;
    wizard.OK = false;
    wizard.exec();
    if (wizard.OK && !wizard.Host.isEmpty() && !wizard.UserID.isEmpty() && !wizard.Password.isEmpty()) {
        m_sSettingsName = wizard.SettingsName;
        m_sHost = wizard.Host;
        m_sLogin = wizard.UserID;
        m_sPassword = wizard.Password;
        m_sAccount = wizard.Account;
        m_sHomeDirectory = wizard.Folder;
        m_lPort = 21;
        m_lPassiveConnection = 0;
        m_sHomePage = wizard.URL;
        try {
            connectTo(wizard.Host, wizard.UserID, wizard.Password, wizard.Account);
        } catch (const BvnError &e) {
            if (e.number() != HostNotFound && m_oFTP->lastError() != HostNotFound)
                throw;
            // A host that cannot be a name: the wizard once more, filled as the editor now is.
            normalPointer();
            const modFtpSites::HostAndPort server = modFtpSites::SplitHost(wizard.Host, 21);
            cannotConnect(server.host, server.port);
            askAgain = true;
        }
    } else {
        normalPointer();
    }
}

void frmFTPSettings::cmdFTPConnect_Click()
{
    if (!m_oFTP)
        return; // closed already: nothing connects any more
    ErrorTrap trap(QStringLiteral("frmFTPSettings_cmdFTPConnect_Click"));
    if (!trap.run([&] { disconnectAndWait(m_oFTP->timeout() * 1000 + 5000); }))
        return;
    if (!trap.run([&] { m_panel2->clear(); }))
        return;
    bool askAgain = true;
    while (askAgain) {
        askAgain = false;
        if (!trap.run([&] { settingsOnce(askAgain); }))
            return;
    }
}

// ---- The conversation -------------------------------------------------------------------------

void frmFTPSettings::m_oFTP_Done(int operation, int errorCode, const QString &errorText)
{
    ErrorTrap trap(QStringLiteral("frmFTPSettings_m_oFTP_Done"));
    const auto failed = [this, operation](int number, const QString &text) {
        // Titled as the window is: it browses the web site and uploads nothing.
        normalPointer();
        hideSnapshot();
        // A failed log-on names the server and port tried, as the upload's does.
        if (number == HostNotFound)
            cannotConnect(m_oFTP->connectionHost(), m_oFTP->connectionPort());
        else if (operation == FtpClient::OpConnect)
            MessageBox::show(modFtpSites::LogOnFailureText(text, m_oFTP->connectionHost(), m_oFTP->connectionPort()),
                             MessageBox::OKOnly | MessageBox::Exclamation, windowTitle(), this);
        else
            MessageBox::show(text, MessageBox::OKOnly | MessageBox::Exclamation, windowTitle(), this);
    };
    // A goodbye the server did not answer still ends the connection: no box about it.
    if (errorCode != 0 && operation != FtpClient::OpDisconnect) {
        if (operation == FtpClient::OpConnect) {
            const bool watched = m_Timer1->isEnabled();
            m_Timer1->setEnabled(false);
            // A log-on that stalls or is dropped in the stored mode 1 is what the watchdog is
            // for: the site is asked for again in mode 0, without a box about it.
            if (watched && m_lPassiveConnection == 1
                && (errorCode == NetErr::TimedOut || errorCode == NetErr::Disconnected)) {
                trap.run([&] { watchdog(); });
                return;
            }
        }
        // A new folder the server did not make is named, in the box and in the status line.
        QString text = errorText;
        if (operation == FtpClient::OpMakeFolder && !m_sNewFolder.isEmpty()) {
            text = newFolderFailedText(errorCode, errorText);
            const QString refusal = modFtpSites::RefusalText(errorText);
            m_panel2->setText(QStringLiteral("Error: ")
                              + newFolderFailedText(errorCode, refusal.isEmpty() ? errorText : refusal));
        }
        // A walk stops where it failed; the next move starts from there, not from the walk.
        m_sRemotePath.clear();
        m_sNewFolderParent.clear();
        m_sNewFolder.clear();
        trap.run([&] { failed(errorCode, text); });
        return;
    }
    const auto step = [&] {
        switch (operation) {
        case FtpClient::OpConnect:
            afterConnecting();
            break;
        case FtpClient::OpChangeFolder:
            if (!m_sRemotePath.isEmpty()) {
                walkStep();
            } else {
                // The server is in the target's folder now, listed or not.
                m_sCurrentPath = relativePath(m_pTarget);
                listFolder(m_pTarget);
                m_cmdMakeDirectory->setEnabled(true);
            }
            hideSnapshot();
            break;
        case FtpClient::OpParentFolder:
            if (!m_sRemotePath.isEmpty()) {
                walkStep();
                break;
            }
            if (!m_sCurrentPath.isEmpty()) {
                m_sCurrentPath = m_sCurrentPath.contains(QLatin1Char('/'))
                                     ? modExtLib::TextAfter(m_sCurrentPath, QStringLiteral("/"))
                                     : QString();
                m_oFTP->changeToParent();
            } else if (!relativePath(m_pTarget).isEmpty()) {
                m_oFTP->changeFolder(relativePath(m_pTarget));
            } else {
                normalPointer();
            }
            hideSnapshot();
            break;
        case FtpClient::OpList:
            endOfListing();
            break;
        case FtpClient::OpMakeFolder:
            folderMade();
            break;
        case FtpClient::OpDisconnect:
            m_cmdAddFolder->setEnabled(false);
            m_cmdRemoveFolder->setEnabled(false);
            clearTree();
            m_cmdMakeDirectory->setEnabled(false);
            m_sListedKeys.clear();
            normalPointer();
            break;
        default:
            break;
        }
    };
    trap.run([&] {
        try {
            step();
        } catch (const BvnError &e) {
            // An unknown host met on the way is told as such, not as an error of the program.
            if (e.number() != HostNotFound)
                throw;
            failed(HostNotFound, QString());
        }
    });
}

void frmFTPSettings::afterConnecting()
{
    if (m_oFTP->state() == FtpClient::Connected) {
        m_Timer1->setEnabled(false);
        m_cmdMakeDirectory->setEnabled(true);
        m_cmdAddFolder->setEnabled(true);
        clearTree();
        QString rootText = modExtLib::RemoveSlash(m_sHomePage);
        if (rootText.isEmpty())
            rootText = m_oFTP->server(); // no web address yet: the server stands for the site
        auto *root = new QTreeWidgetItem(m_TreeView1, {rootText});
        root->setData(0, KeyRole, RootKey);
        root->setIcon(0, style()->standardIcon(QStyle::SP_DriveNetIcon));
        root->setExpanded(true);
        m_TreeView1->setCurrentItem(root);
        m_pTarget = root;
        if (m_lboFolders->count() == 0)
            addFolderEntry(modExtLib::RemoveSlash(m_sHomePage));
        if (!m_sHomeDirectory.isEmpty()) {
            m_sRemotePath = m_sHomeDirectory;
            walkStep();
        } else {
            listFolder(root);
            m_cmdMakeDirectory->setEnabled(true);
        }
    } else if (m_lPassiveConnection == 1) {
        if (!m_Timer1->isEnabled())
            m_Timer1->setEnabled(true);
    } else {
        m_panel2->setText(QStringLiteral("Error: ") + modFtpSites::StateText(FtpClient::NotConnected));
        normalPointer();
    }
}

void frmFTPSettings::walkStep()
{
    const QString part = modFtpSites::NextWalkPart(m_sRemotePath);
    if (part == QLatin1String(".."))
        m_oFTP->changeToParent();
    else
        m_oFTP->changeFolder(part); // an empty part (a leading separator) stays where it is
}

void frmFTPSettings::listFolder(QTreeWidgetItem *node)
{
    m_pTarget = node;
    m_oFTP->list();
}

void frmFTPSettings::m_oFTP_DirItem(const QString &line)
{
    ErrorTrap::call(QStringLiteral("frmFTPSettings_m_oFTP_DirItem"), [&] {
        QTreeWidgetItem *node = m_pTarget;
        if (!node)
            return;
        const QString name = modFtpSites::FolderOfListingLine(line);
        if (name.isEmpty())
            return;
        if (m_sListedKeys.split(QLatin1Char('\t')).contains(keyOf(node), Qt::CaseInsensitive))
            return; // listed before on this connection
        for (int i = 0; i < node->childCount(); ++i)
            if (node->child(i)->text(0) == name)
                return; // made here with New Folder before its parent was listed
        addFolderNode(node, name);
    });
}

void frmFTPSettings::endOfListing()
{
    // The folder is listed: an error of an earlier step no longer tells how things stand.
    m_panel2->clear();
    QTreeWidgetItem *node = m_pTarget;
    if (!node) {
        normalPointer();
        return;
    }
    m_sListedKeys = modExtLib::AddToList(m_sListedKeys, keyOf(node), QStringLiteral("\t"), true);
    m_sCurrentPath = relativePath(node);
    node->setExpanded(true);
    if (m_TreeView1->topLevelItemCount() == 1 && m_TreeView1->topLevelItem(0)->childCount() == 0) {
        normalPointer();
        modBrevant::ShowMessage(QStringLiteral("FTPFolders"), QStringLiteral("OK"), QStringLiteral("Upload Settings"),
                                QStringLiteral("The folder, ") + node->text(0) + QStringLiteral(", has no subfolders within it."),
                                1, 0, false, 0);
    }
    normalPointer();
}

void frmFTPSettings::TreeView1_NodeClick()
{
    ErrorTrap::call(QStringLiteral("frmFTPSettings_TreeView1_NodeClick"), [&] {
        // Also once the server has ended the idle connection: the move logs on again.
        if (!m_oFTP || !m_oFTP->isReady())
            return;
        navigateTo(m_TreeView1->currentItem());
        m_cmdAddFolder->setEnabled(true);
    });
}

void frmFTPSettings::navigateTo(QTreeWidgetItem *node)
{
    if (!node)
        return;
    m_pTarget = node;
    if (!m_sCurrentPath.isEmpty()) {
        takeSnapshot();
        hourglass();
        m_sCurrentPath = m_sCurrentPath.contains(QLatin1Char('/')) ? modExtLib::TextAfter(m_sCurrentPath, QStringLiteral("/"))
                                                                  : QString();
        m_oFTP->changeToParent();
    } else if (!relativePath(node).isEmpty()) {
        takeSnapshot();
        hourglass();
        m_oFTP->changeFolder(relativePath(node));
    }
}

void frmFTPSettings::cmdMakeDirectory_Click()
{
    ErrorTrap::call(QStringLiteral("frmFTPSettings_cmdMakeDirectory_Click"), [&] {
        QTreeWidgetItem *parent = m_TreeView1->currentItem();
        if (!parent || !m_oFTP)
            return;
        const QString name = MessageBox::input(QStringLiteral("Enter the name of the new folder you would like to create under ")
                                                   + fullPath(parent) + QStringLiteral("."),
                                               QStringLiteral("New Folder"), QString(), nullptr, this);
        if (name.isEmpty())
            return;
        if (!modExtLib::IsPlainName(name)) {
            MessageBox::show(QStringLiteral("Your directory name cannot have any special characters in it."),
                             MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Cannot Make Directory"), this);
            return;
        }
        m_oFTP->makeFolder(name);
        // Its node comes once the server has made the folder: a refusal, or a command that never
        // reached the server, leaves the tree showing only folders that exist.
        m_sNewFolderParent = keyOf(parent);
        m_sNewFolder = name;
    });
}

void frmFTPSettings::folderMade()
{
    const QString parentKey = m_sNewFolderParent;
    const QString name = m_sNewFolder;
    m_sNewFolderParent.clear();
    m_sNewFolder.clear();
    QTreeWidgetItem *parent = nodeWithKey(parentKey);
    if (!parent || name.isEmpty())
        return; // the tree went with the connection meanwhile
    m_TreeView1->setCurrentItem(addFolderNode(parent, name));
    TreeView1_NodeClick();
}

QTreeWidgetItem *frmFTPSettings::nodeWithKey(const QString &key) const
{
    for (QTreeWidgetItemIterator it(m_TreeView1); *it; ++it)
        if (keyOf(*it) == key)
            return *it;
    return nullptr;
}

QString frmFTPSettings::newFolderFailedText(int errorCode, const QString &why) const
{
    const QTreeWidgetItem *parent = nodeWithKey(m_sNewFolderParent);
    const QString where = parent ? fullPath(parent) : QString();
    const QString said = why.endsWith(QLatin1Char('.')) ? why : why + QLatin1Char('.');
    // A refusal of the server's, or a connection that ended before its answer came (the folder
    // may have been made then).
    if (errorCode >= NetErr::ReplyBase + 400 && errorCode < NetErr::ReplyBase + 600)
        return QStringLiteral("The folder \"%1\" could not be made under %2: %3").arg(m_sNewFolder, where, said);
    return QStringLiteral("The folder \"%1\" under %2 may not have been made: %3").arg(m_sNewFolder, where, said);
}

void frmFTPSettings::Timer1_Timer()
{
    ErrorTrap trap(QStringLiteral("frmFTPSettings_Timer1_Timer"));
    trap.steps({
        [&] { m_Timer1->setEnabled(false); },
        [&] {
            if (m_lPassiveConnection == 1)
                watchdog();
        },
    });
}

void frmFTPSettings::watchdog()
{
    if (!m_oFTP)
        return;
    disconnectAndWait(m_oFTP->timeout() * 1000 + 5000);
    m_lPassiveConnection = 0;
    cmdFTPConnect_Click();
}

// ---- Texts of the conversation ----------------------------------------------------------------

void frmFTPSettings::m_oFTP_StateChanged(int newState)
{
    ErrorTrap::call(QStringLiteral("frmFTPSettings_m_oFTP_StateChanged"), [&] {
        const QString text = modFtpSites::StateText(newState);
        if (!text.isEmpty())
            m_panel1->setText(text);
    });
}

void frmFTPSettings::m_oFTP_Debug(const QString &line)
{
    ErrorTrap::call(QStringLiteral("frmFTPSettings_m_oFTP_Debug"), [&] {
        const QString word = line.trimmed().section(QLatin1Char(' '), 0, 0);
        bool reply = false;
        word.toInt(&reply);
        if (!reply) {
            m_sLastCommand = word.toUpper(); // what the client sent
            return;
        }
        // A server without TLS refuses the client's offer of it; that is no error of the site.
        if (m_sLastCommand == QLatin1String("AUTH"))
            return;
        const QString refusal = modFtpSites::RefusalText(line);
        if (!refusal.isEmpty())
            m_panel2->setText(QStringLiteral("Error: ") + refusal);
    });
}
