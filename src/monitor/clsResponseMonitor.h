#pragma once

#include "monitor/clsReplyStore.h"
#include "platform/ClockTimer.h"
#include "platform/net/ReadLimits.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsAllSettings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class ImapClient;
class MailMessage;
class PopClient;
class clsAccount;
namespace Ipc {
class Endpoint;
}

// The run of Brevwatch: takes the main window's requests (fetch or process a list's replies)
// into its queue and works one step of the queue per tick: one mailbox of a fetch job (over
// POP3 or IMAP, as that mailbox is set up) into Activity of response.mdb, or a process job's
// reply processing. It reports what it does to the main window and ends when the queue is
// empty. The window frmResponseBlocking (tray icon and menu) holds this object; tests drive it
// without a window.
class clsResponseMonitor : public QObject
{
    Q_OBJECT
public:
    // Message numbers both programs share.
    static constexpr qint32 MailCheckMessage = 0x8100;
    // The wParam of MailCheckMessage to the main window as soon as a job's replies are saved
    // (lParam the list), so that its views show them at once; the run goes on to its end.
    static constexpr qint32 ListSaved = 2;
    static constexpr qint32 MonitorStateMessage = 0x8200;
    static constexpr qint32 MonitorNextMessage = 0x8250;
    static constexpr qint32 MonitorProgressMessage = 0x8300;
    // A text message: a box for the user, its title and text separated by a line feed.
    static constexpr qint32 MonitorErrorMessage = 0x8400;

    static QString Caption(); // "BVN Response Monitor", by which the main window finds it
    static QString MainWindowCaption();

    // Errors go to the program's error reporter, or to the one given (tests).
    explicit clsResponseMonitor(ErrorTrap::Reporter reporter = {}, QObject *parent = nullptr);
    ~clsResponseMonitor() override;

    // Start-up. False when another copy runs: this one then ends at once.
    bool Form_Load();
    // A message reaching the monitor's window.
    void SubClass1_WndMessage(qint32 message, qint32 wParam, qint32 lParam);
    // One step of the queue.
    void timStart_Timer();
    // The end step of a job or of the run.
    void GracefulExit();
    // Shut-down: the end step, then everything released. Runs once.
    void Form_Unload();

    // Hands a box for the user to the main window, which shows it in front of itself; false
    // when there is no main window to take it (the box is then the monitor's own to show).
    // The errors of one step of the queue are told once: the first one reaches the main
    // window, the others only the error log.
    bool TellMainWindow(const QString &title, const QString &text);

    bool isUnloaded() const { return m_unloaded; }
    // The monitor could not begin, for a cause its box told: the program ends with a failure status.
    bool startFailed() const { return m_startFailed; }
    bool timerEnabled() const { return m_timStart.isEnabled(); }
    const clsAllSettings &queue() const { return m_oQueue; }
    qint32 mainWindow() const { return m_lMainWindow; }
    qint32 mailingListID() const { return m_lMailingListID; }
    QString state() const { return m_labState; }

    // Replies written in one transaction at most; a POP3 message is marked for deletion once
    // its row is committed.
    static constexpr int CommitEvery = 500;
    // Messages asked of an IMAP server in one command.
    static constexpr int FetchEvery = 250;
    // POP3 messages read in one chunk: their rows are made on other threads while the next
    // chunk comes. A chunk, like an IMAP batch, also ends at the read limits' read-ahead bytes.
    static constexpr int ReadEvery = 50;

    // What the mail clients hold of what a server sends (see ReadLimits): a reply past the size
    // limit is left on the server and named to the user, once for each mailbox it is in.
    ReadLimits readLimits() const { return m_limits; }
    void setReadLimits(const ReadLimits &limits) { m_limits = limits; }

Q_SIGNALS:
    void stateChanged(const QString &text); // labState
    void unloaded();                        // the window goes and the program ends

private:
    enum class Step { Done, Left, Busy };

    void post(qint32 message, qint32 wParam, qint32 lParam);
    // The job at the head of the queue is done and what it wrote is saved: it leaves the queue,
    // and the main window hears of its list.
    void jobSaved(const clsAllSettings::Job &job);
    // The one word of a start given up, told to the main window or in a box of its own.
    static QString cannotStartText(const QString &why);
    void tellCannotStart(const QString &text);
    void scheduleNext();
    void finish();
    void setState(const QString &text);

    // One mailbox of a fetch job.
    Step fetchMailbox(clsSettings &job, const clsAccount &account);
    void SetPOP(const clsAccount &account);
    void closePop(bool wait);
    Step popWalk(clsSettings &job, const clsAccount &account);
    void readImap(clsSettings &job, const clsAccount &account);
    void ProcessIMAPMessages(ImapClient &imap, clsReplyStore &store, const clsAccount &account);
    // Tells the user of the replies of the mailbox left on the server for their size, in one
    // message: each named by its sender, subject and date where the server gave them, the first
    // NamedAtMost of them, so that the message fits the screen.
    void tellTooLarge(const clsAccount &account, const QStringList &named);
    // The same of the replies the server refused to send, each with the server's answer.
    void tellRefused(const clsAccount &account, const QStringList &named);
    static QString namedList(const QStringList &named);
    static constexpr int NamedAtMost = 10;
    // Stores the reply that the function gives; false when it fails (the error is reported).
    bool ProcessMessages(clsReplyStore &store, const std::function<clsReplyStore::Reply()> &reply);
    // The transaction of a batch of rows of that store; throws clsReplyStore::CannotWrite for a
    // read-only file.
    std::unique_ptr<Db::Transaction> beginBatch(clsReplyStore &store);
    // Commits the batch and lets it go, whether or not the commit succeeds; throws the full
    // disk as clsReplyStore::DiskFullError.
    void commitBatch(std::unique_ptr<Db::Transaction> &batch);
    void IMAP1_MailboxList(QString &mailbox);
    void m_oPOP_Progress(int index, qint64 received, qint64 total);
    void m_oPOP_StateChanged(int state);

    ErrorTrap::Reporter m_reporter;
    ReadLimits m_limits;
    // Stores one reply; a reply database that cannot be written or whose disk is full is noted in
    // cannotStore for the run to stop on (false), any other failure is the message's own and is
    // thrown.
    bool storeReply(clsReplyStore &store, const clsReplyStore::Reply &reply, std::exception_ptr &cannotStore);
    bool m_bCannotStore = false; // the reply database cannot be written or its disk is full: the run stops
    bool m_inTick = false;       // a step of the queue is under way
    bool m_toldInTick = false;   // and the main window has heard of an error of it
    bool m_telling = false;      // this monitor tells the user its errors through the main window
    std::unique_ptr<Ipc::Endpoint> m_endpoint;
    std::unique_ptr<PopClient> m_oPOP;
    clsAllSettings m_oQueue;
    ClockTimer m_timStart;
    Db m_response;
    Db m_main;
    QString m_sDataFolder;
    QString m_labState;
    qint32 m_lMainWindow = -1;
    qint32 m_lMailingListID = 0;
    qint32 m_lMessageCount = 0;
    qint32 m_lMessageIndex = -1;
    qint32 m_lLastIndex = -1;
    qint32 m_lPostedIndex = -1;      // the message of the last progress report to the main window
    QElapsedTimer m_postedProgress;  // since that report
    static constexpr int ProgressEveryMs = 100;
    bool m_bStarted = false;
    bool m_bInboxFound = false;
    bool m_ending = false;
    bool m_unloading = false;
    bool m_unloaded = false;
    bool m_startFailed = false;
    bool m_loaded = false;
};
