// The main window's link to the response monitor: Get New Mail (a login test of the list's
// incoming server, then a fetch request), Process (a process request), finding or starting the
// monitor, and what the monitor reports back into the status line of the New Mail tab.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/replies/DataControl.h"
#include "main/ground/MyTab.h"
#include "main/ground/NavigationTree.h"
#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/Ipc.h"
#include "platform/MessageBox.h"
#include "platform/net/ImapClient.h"
#include "platform/net/NetError.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Network.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modSenderJobs.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <tuple>

namespace {

const QString kCheckTitle = QStringLiteral("Unable to Check New Mail");
const QString kConnectTitle = QStringLiteral("Unable to Connect to Server");
const QString kCrLf = QStringLiteral("\r\n");


QString cannotConnectText(const QString &middle)
{
    return QStringLiteral("It appears as though you can't connect to the server, which could be for a few reasons.") + kCrLf
           + kCrLf + middle + kCrLf + kCrLf
           + QStringLiteral("Re-check your Internet connection and your mailing list settings and try again.");
}

// The one box with which a failed Get New Mail ends.
void showCheckError(long number, const QString &description, bool imapList, const QString &host, int port,
                    QWidget *owner)
{
    // Our IMAP client names an unknown server with its own number; the user is told the same.
    if (number == NetErr::ImapHostNotFound)
        number = NetErr::HostNotFound;
    QString title = kCheckTitle;
    QString text;
    if (number == NetErr::ImapCannotConnect && imapList) {
        title = kConnectTitle;
        text = cannotConnectText(QStringLiteral("You might not be connected to the Internet at the moment, or you might "
                                                "have selected IMAP as the type of incoming mail server that you have, "
                                                "when it's actually a POP server."));
    } else if (number == NetErr::HostNotFound) {
        title = kConnectTitle;
        text = cannotConnectText(QStringLiteral("You might not be connected to the Internet at the moment, or you may "
                                                "have misspelled the name of your incoming mail server."));
    } else {
        text = description;
        if (text.contains(QLatin1Char(']')))
            text = modExtLib::TextAfter(text, QStringLiteral("]"));
        text = text.trimmed();
    }
    MessageBox::show(text + modBrevant::MailServerTried(qint32(number), host, port), MessageBox::OKOnly | MessageBox::Exclamation, title,
                     owner);
}

}

QString frmBrevant::MonitorCaptionText()
{
    return QStringLiteral("bvn response monitor");
}

QString frmBrevant::MonitorProgram()
{
    return Folders::programFolder() + QStringLiteral("Brevwatch");
}

void frmBrevant::connectMonitorLink()
{
    Ui::frmBrevant &ui = *m_ui;
    ui.cmdGetNewMail->setToolTip(QStringLiteral("Retrieve new mail"));
    ui.cmdProcess->setText(QStringLiteral("Process Mail"));
    ui.cmdProcess->setToolTip(QStringLiteral("Process New Mail"));
    // The button keeps its whole caption at any font.
    ui.cmdProcess->resize(std::max(ui.cmdProcess->width(), ui.cmdProcess->sizeHint().width()), ui.cmdProcess->height());
    connect(ui.cmdGetNewMail, &QToolButton::clicked, this, &frmBrevant::cmdGetNewMail_Click);
    connect(ui.cmdProcess, &QPushButton::clicked, this, &frmBrevant::cmdProcess_Click);
}

void frmBrevant::setMonitorStatus(const QString &text)
{
    m_ui->labState->setText(text);
    m_ui->labState->adjustSize();
}

bool frmBrevant::MonitorStateText(qint32 code, QString &text)
{
    switch (code) {
    case 2:
        text = QStringLiteral("Connecting to email server...");
        return true;
    case 3:
        text = QStringLiteral("Connected to email server.");
        return true;
    case 4:
        text = QStringLiteral("Disconnecting from email server...");
        return true;
    case 22:
    case 24:
        text = QStringLiteral("Getting list of messages...");
        return true;
    case 1000:
        text = QStringLiteral("Preparing to refresh data...");
        return true;
    case 1001:
        text.clear();
        return true;
    case 1002:
        text = QStringLiteral("Cleaning messages off the server...");
        return true;
    default:
        return false;
    }
}

qint32 frmBrevant::findOrStartMonitor()
{
    // A running monitor is brought forward (its hidden window shown), else it is started; in
    // both cases events run for a second before its window is looked for again.
    return modExtLib::RunOrActivate(0, MonitorCaptionText(), MonitorProgram());
}

void frmBrevant::cmdGetNewMail_Click()
{
    QTreeWidgetItem *entry = selectedMailingListItem();
    if (!entry)
        return;
    Ui::frmBrevant &ui = *m_ui;
    setMonitorStatus(QStringLiteral("Connecting to mail server..."));
    bool imapList = false;
    QString host; // the server tested, for the box of a failure
    int port = 0;
    ImapClient imap;
    connect(&imap, &ImapClient::mailboxList, this,
            [this](const QString &name, const QString &separator, const QString &flags) {
                QString mailbox = name;
                IMAP1_MailboxList(mailbox, separator, flags);
            });
    try {
        // From the popup menu of the list of mailing lists: the list's pane is shown first.
        if (!ui.fraMailingList->isVisible()) {
            if (QTreeWidgetItem *n = node(NavigationTree::key(entry))) {
                TreeView1()->setCurrentItem(n);
                TreeView1_NodeClick(n);
            }
        }
        if (ui.tabMailingList->ActiveTab() != 2)
            ui.tabMailingList->setActiveTab(2);
        const qint32 list = NavigationTree::tag(entry).toInt();

        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
        settings.setMailingListID(list);
        imapList = settings.m_lSendingIMAP == 1;

        if (imapList) {
            m_bInboxFound = false;
            std::tie(host, port) = modBrevant::IncomingServer(settings.m_sSendingPOPServer, 143);
            imap.setMailServer(host);
            imap.setPort(port);
            imap.setUser(settings.m_sSendingLoginName);
            imap.setPassword(settings.m_sSendingPassword);
            imap.connectToServer();
            imap.listMailboxes();
            if (m_bInboxFound) {
                imap.setMailbox(QStringLiteral("inbox"));
                imap.selectMailbox();
            }
            imap.disconnectFromServer();
        } else {
            std::unique_ptr<PopClient> pop = modBrevant::NewPopClient(true);
            std::tie(host, port) = modBrevant::IncomingServer(settings.m_sSendingPOPServer, 110);
            pop->setUserName(settings.m_sSendingLoginName);
            pop->setServer(host);
            pop->setPort(port);
            pop->setPassword(settings.m_sSendingPassword);
            pop->connectToServer();
            int code = pop->lastError();
            pop->disconnectFromServer();
            if (code == 0)
                code = pop->lastError();
            if (code != 0) {
                setMonitorStatus(QString());
                MessageBox::show(modBrevant::SocketErrorText(code) + modBrevant::MailServerTried(code, host, port),
                                 MessageBox::OKOnly | MessageBox::Exclamation, kCheckTitle, this);
                return;
            }
        }
        const qint32 monitor = findOrStartMonitor();
        m_monitorSavedLists.clear();
        // Without a monitor nothing will report back: the line does not stay on connecting.
        if (monitor < 0 || !Ipc::postMessage(monitor, MailCheckMessage, 0, list))
            setMonitorStatus(QString());
    } catch (const BvnError &e) {
        imap.disconnectFromServer(); // the session ends with the test, failed or not
        setMonitorStatus(QString()); // nothing connects any more
        showCheckError(e.number(), e.description(), imapList, host, port, this);
    } catch (const std::exception &e) {
        imap.disconnectFromServer();
        setMonitorStatus(QString());
        const ErrorTrap::Described d = ErrorTrap::describe(e);
        showCheckError(d.number, d.description, imapList, host, port, this);
    }
}

void frmBrevant::IMAP1_MailboxList(QString &mailbox, const QString &, const QString &)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_IMAP1_MailboxList"), [&] {
        mailbox.remove(QLatin1Char('"'));
        if (mailbox.compare(QLatin1String("inbox"), Qt::CaseInsensitive) == 0)
            m_bInboxFound = true;
    });
}

void frmBrevant::cmdProcess_Click()
{
    QTreeWidgetItem *entry = selectedMailingListItem();
    if (!entry)
        return;
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdProcess_Click"));
    qint32 monitor = -1;
    trap.steps({
        [&] {
            // A category just picked in the grid reaches Activity before the monitor reads it.
            m_ui->ssgNewMail->Update();
        },
        [&] { monitor = findOrStartMonitor(); },
        [&] {
            m_monitorSavedLists.clear();
            if (monitor > -1 && Ipc::postMessage(monitor, MailCheckMessage, 1, NavigationTree::tag(entry).toInt()))
                m_processAskedFor = NavigationTree::tag(entry).toInt();
        },
    });
}

void frmBrevant::tellConfirmationsWaiting(qint32 list)
{
    // Told from what waits when the run has ended: the staged jobs the database marks.
    const qint32 members = modSenderJobs::confirmationsWaiting(modBrevant::m_oMainDatabase, list);
    if (members <= 0)
        return;
    QString why;
    if (modHandOver::jobWaiting())
        why = modSenderJobs::senderAtWork()
                  ? QStringLiteral("another mailing waits in the hand-over folder for Brevsend, which is sending one "
                                   "before it")
                  : QStringLiteral("another mailing waits in the hand-over folder for Brevsend, which is not running");
    else
        why = QStringLiteral("the hand-over folder held another mailing when they were made");
    MessageBox::show(QStringLiteral("Process Mail made every subscription and removal it found. The confirmations to "
                                    "%1 %2 wait: %3.\r\n\r\nThe next Process Mail hands them to Brevsend once the "
                                    "hand-over folder is free.")
                         .arg(members)
                         .arg(modExtLib::Pluralize(members, QStringLiteral("member")), why),
                     MessageBox::OKOnly | MessageBox::Information, QStringLiteral("Confirmations Waiting"), this);
}

void frmBrevant::SubClass1_WndText(qint32 message, qint32, const QString &text)
{
    if (message != MonitorErrorMessage)
        return;
    ErrorTrap::call(QStringLiteral("frmBrevant_SubClass1_WndText"), [&] {
        // The monitor's work came to grief: nothing is under way any more that the line could name.
        setMonitorStatus(QString());
        if (m_monitorBoxes.contains(text))
            return;
        m_monitorBoxes << text;
        // Shown once this message is handled, so that the monitor's further reports reach the
        // status line while the box waits.
        if (m_monitorBoxes.size() == 1)
            QMetaObject::invokeMethod(this, &frmBrevant::showMonitorBoxes, Qt::QueuedConnection);
    });
}

void frmBrevant::showMonitorBoxes()
{
    while (!m_monitorBoxes.isEmpty()) {
        const QString box = m_monitorBoxes.first(); // the list may grow while the box waits
        const QString title = box.section(QLatin1Char('\n'), 0, 0);
        const QString text = box.section(QLatin1Char('\n'), 1);
        MessageBox::show(text, MessageBox::OKOnly | MessageBox::Exclamation, title, this);
        m_monitorBoxes.removeFirst();
    }
}

void frmBrevant::SubClass1_WndMessage(qint32 message, qint32 wParam, qint32 lParam)
{
    ErrorTrap trap(QStringLiteral("frmBrevant_SubClass1_WndMessage"));
    switch (message) {
    case MailCheckMessage: {
        // The monitor tells of a list's job as soon as its replies are saved (ListSaved), and of
        // the list it worked on last once its run is over (0): the selected list's views show
        // what the monitor saved as soon as it is saved, and are not read again for it at the end.
        if (wParam != 0 && wParam != ListSaved)
            return;
        const bool shown = m_monitorSavedLists.contains(lParam);
        if (wParam == ListSaved && !shown)
            m_monitorSavedLists << lParam;
        QTreeWidgetItem *entry = selectedMailingListItem();
        if (entry && NavigationTree::tag(entry).toInt() == lParam && !(wParam == 0 && shown)) {
            // One after the other within this one event: no repaint comes between them.
            trap.steps({
                [&] { dtaNewMail()->Refresh(); },
                [&] { dtaOldMail()->Refresh(); },
                [&] { LoadMembers(QString(), 0); },
                [&] { LoadNever(); },
            });
            if (trap.hasLeft())
                return;
        }
        if (wParam == 0) {
            m_monitorSavedLists.clear();
            trap.run([&] { setMonitorStatus(QString()); });
            if (m_processAskedFor != 0 && m_processAskedFor == lParam) {
                m_processAskedFor = 0;
                trap.run([&] { tellConfirmationsWaiting(lParam); });
            }
        }
        break;
    }
    case MonitorStateMessage:
        trap.run([&] {
            QString text;
            // Finishing, once what the run saved is shown: nothing is left to refresh.
            if (lParam == 1000 && !m_monitorSavedLists.isEmpty())
                setMonitorStatus(QString());
            else if (MonitorStateText(lParam, text))
                setMonitorStatus(text);
        });
        break;
    case MonitorProgressMessage:
        trap.run([&] {
            setMonitorStatus(QStringLiteral("Receiving ") + QString::number(qint64(lParam) + 1) + QStringLiteral(" of ")
                             + QString::number(wParam) + QLatin1Char(' ')
                             + modExtLib::Pluralize(wParam, QStringLiteral("message")) + QLatin1Char('.'));
        });
        break;
    case ActivateMainWindowMessage:
        trap.run([&] {
            for (int i = 0; i < 4; ++i) {
                raise();
                activateWindow();
                QCoreApplication::processEvents();
            }
        });
        break;
    default:
        break;
    }
}
