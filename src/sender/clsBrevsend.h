#pragma once

#include "sender/MailLinks.h"
#include "sender/clsMergeText.h"
#include "sender/clsMessageForms.h"
#include "sender/modMergeValue.h"
#include "sender/clsProtocolLog.h"
#include "sender/clsSenderData.h"
#include "sender/clsSenderJob.h"
#include "sender/clsSendJournal.h"
#include "shared/settings/modSenderJobs.h"

#include <QDateTime>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class clsSettings;
class BvnError;

// The run of Brevsend: takes in the job the main program (or response processing) left in
// the hand-over folder, sends one personalised message per recipient line through the list's
// SMTP server, paced between messages and between batches, records every message that went
// out in IssueMember and the run in Session, and logs the mail conversations.
//
// The window frmBrevsend shows this object's state (status line, progress, caption, the Stop
// controls) and passes the user's Stop and close requests in; everything else lives here, so
// that tests drive a whole run without a window.
class clsBrevsend : public QObject
{
    Q_OBJECT
public:
    using SmtpFactory = std::function<std::unique_ptr<SmtpLink>()>;
    using PopFactory = std::function<std::unique_ptr<PopLink>(bool mode)>;

    // The factories default to the links over the platform's clients.
    explicit clsBrevsend(SmtpFactory smtp = {}, PopFactory pop = {}, QObject *parent = nullptr);
    ~clsBrevsend() override;

    // The program's start: update test, job intake, start of the run. The window is asked to
    // show itself (showRequested) before anything is read.
    void Form_Load();

    // The user's requests. Stop (and SIGTERM, SIGINT or SIGHUP, which the program takes as Stop)
    // acts within a second or two whatever the mail server does: a wait on the server still under
    // way then is given up, and the rest of the mailing is kept.
    void cmdStop_Click();
    // SIGTERM, SIGINT or SIGHUP (a log-out, a shutdown, Ctrl+C or the closed terminal of a start
    // from a terminal): the run ends as Stop ends it, also while one of its boxes waits for an
    // answer: the box closes with the answer that keeps the mailing, no box after it waits, and
    // the window closes once the procedure under way has returned, however it left.
    void endForTermination();
    // A close of the window, whoever starts it. Returns false when the close is refused: the
    // user's close while the run goes on only asks the run to stop.
    bool Form_Unload();

    // The tick of the batch pause (every 60 s while it is on) and of the update installer.
    void Timer2_Timer();
    void Timer3_Timer();
    bool timer2Active() const { return m_timer2.isActive(); }
    bool timer3Active() const { return m_timer3.isActive(); }

    // What the window shows.
    QString caption() const { return m_caption; }
    QString status() const { return m_status; }
    int progressMax() const { return m_progressMax; }
    int progressValue() const { return m_progressValue; }
    bool progressFullWidth() const { return m_progressFullWidth; }
    bool stopChecked() const { return m_bStop; }
    bool stopEnabled() const { return m_stopEnabled; }
    bool stopVisible() const { return m_stopVisible; }
    bool busy() const { return m_busy; }
    bool updateMode() const { return m_updateMode; }
    bool isUnloaded() const { return m_unloaded; }
    // The run sent or reported every line of its job, which is gone from the hand-over folder;
    // a job handed over meanwhile may follow.
    bool jobDone() const { return m_jobDone; }
    // The mail server of the run's job could not be reached: the job is kept under its number
    // (or dropped, when the user chose so), and the jobs after it may follow in this start.
    bool jobKept() const { return m_jobKept; }
    int jobNumber() const { return m_job.number(); }
    // The run could not begin, for a cause its box told (the claim on the hand-over folder could
    // not be written): the program ends with a failure status.
    bool startFailed() const { return m_startFailed; }
    // The run could not do its work: it could not begin, or a failure it told (a file or the
    // database that could not be read or written) left its job undone. A mailing kept because
    // its server could not be reached, or stopped by the user, is no failure of the run's.
    bool workFailed() const { return m_startFailed || (m_failureTold && !m_jobDone); }
    // Jobs held under these numbers are left for the next start (kept earlier in this one).
    void passOver(const QList<int> &numbers) { m_passOver = numbers; }

    // The run's record, for the window's caller and for tests.
    qint32 successful() const { return m_lSuccessful; }
    qint32 failures() const { return m_lFailure; }
    qint32 failuresInRow() const { return m_lFailuresInRow; }
    qint32 issueID() const { return m_lIssueID; }
    qint32 mailingListID() const { return m_lMailingListID; }
    qint32 publicationID() const { return m_lPublicationID; }
    qint32 templateID() const { return m_lTemplateID; }
    bool isPreview() const { return m_bPreview; }
    QString subjectLine() const { return m_sSubjectLine; }
    QString publicationTitle() const { return m_sPublicationTitle; }
    QString htmlBody() const { return m_sHTML; }
    QString textBody() const { return m_sText; }
    QString attachment() const { return m_sAttachment; }
    const QStringList &lines() const { return m_asLines; }
    qint32 lastLine() const { return m_lLastLine; }
    qint32 endLine() const { return m_lEndLine; }
    qint32 currentLine() const { return m_lLine; }
    bool canClose() const { return m_bCanClose; }
    QString errors() const { return m_sErrors; }
    bool databaseOpen() const { return m_data.isOpen(); }
    SmtpLink *smtp() const { return m_oSMTP.get(); }
    PopLink *pop() const { return m_oPOP.get(); }

    // The text that tells the time left of a batch pause ("10 minutes until next send...").
    static QString pauseText(qint32 minutes);

Q_SIGNALS:
    void viewChanged();   // any of the shown values above
    void showRequested(); // the window places and shows itself
    void unloaded();      // the run is over; the window goes and the program ends

private:
    // Start-up and intake. ReadFile sets m_bTaken once the job is the run's.
    void ReadFile();
    // Reads the job's description; false when it is refused (the user told why).
    bool AttachmentFile(const QString &pub);
    // A job held that has lost a file: the box names the file and the mailing, and the job is kept.
    void tellMissing(const clsSenderJob::Files &files);
    // Records in the mark of the job held why it is kept, as its box told it, for the main
    // program's word of the mailings waiting before the one it hands over; Nothing once a run
    // has taken it again.
    void recordKept(modSenderJobs::KeptFor why, const QString &detail = QString());
    // The members of job `number` still to receive it, of the `lines` its recipients file holds
    // from where the runs came.
    qint32 membersStillToReceive(int number, qint32 lines);
    // Loads the settings of the job's publication and list; false with the file that could not
    // be read and why.
    bool loadSettings(QString &file, QString &why);
    // Lines that are cut short or hold no usable id or address are reported and left out.
    void checkLines(const QString &fileName);
    // Leaves out the members recorded for the issue since the job was handed over.
    void dropSentSince(const clsSenderData::HandedOver &since);
    void RunLines();
    void applyAccount();

    // The send loop
    void SendIt();
    bool Connection();
    // The message composer in three steps, so that the next message can be made while the
    // server answers this one: the form chosen (and the bytes made, for a link that wants
    // them), the link's submit and wait (in the loop), and what the outcome means for the run.
    OutgoingMail composeMail(const QString &from, const QString &to, const QString &subject, const QString &textBody,
                             const QString &htmlBody, bool textOnly, const QString &attachment, bool wireLater = false);
    // One recipient line made ready to go: the personalised message, or the custom one.
    struct Message {
        bool custom = false;
        qint32 issueID = 0;
        QString from, to, subject, text, html, attachment;
        bool textOnly = false;
        clsSendJournal::Note note; // its note in the journal while it is on the wire
    };
    bool finishMail(const SendOutcome &outcome, const Message &message);
    Message prepareLine(const QString &line);
    // A line made ready to hand on: its message and the mail composed from it.
    struct Prepared {
        qint32 line = -1;
        Message message;
        OutgoingMail mail;
        std::optional<SendOutcome> composeFailure;
        // The message's bytes, made on a thread of their own while the server answers the line
        // before (the run's forms are used by that thread alone until they are taken).
        std::future<QByteArrayList> wire;
    };
    // wireLater: the bytes are made by the caller (prepareAhead), not here.
    Prepared prepare(qint32 lineIndex, bool wireLater = false);
    void takeWire(Prepared &p);
    // A line handed on before the one in turn was answered.
    struct InFlight {
        qint32 line = -1;
        Message message;
        int ticket = 0;
        std::optional<SendOutcome> outcome; // taken early, before a new connection
    };
    void sendAhead(qint32 afterLine);
    void stashInFlight();
    // The message of the line in turn when it was handed on (flight then holds it) or made
    // ahead; none when it is to be made now.
    std::optional<Prepared> takeAhead(std::optional<InFlight> &flight);
    // Hands the line's message on, unless it went ahead, hands the next one on behind it and
    // takes this one's answer. False when the run has stopped: its note could not be kept.
    bool handOn(Prepared &p, const std::optional<InFlight> &flight, SendOutcome &outcome);
    // After three failures in a row: true when the user chooses to stop.
    bool userStops();
    // A message whose connection went before its content did waits to be sent again, and so
    // does the one handed on behind it.
    void returnToWaiting(const Message &message, const SendOutcome &outcome);
    // The message handed on ahead, when the server never got it, goes again in its turn.
    void returnInFlight();
    bool noteMessage(const Message &message); // false: the run has stopped
    void settleNote(const Message &message);
    // Every message but a proof copy: one that gets a row, and a confirmation mail, which must not
    // go twice either.
    bool needsNote(const Message &) const { return !m_bPreview; }
    // Hands a prepared mail on. Where the link tells the moment just before a message's end of
    // data goes out, the message's note waits for it under the ticket (noteAtEndOfData);
    // otherwise the caller noted the message before.
    int submitMail(const Prepared &p);
    bool noteAtEndOfData(int ticket); // the link's hook; false: the note failed (m_noteError)
    SendOutcome takeOutcome(int ticket);
    // After a note the link's hook could not write: a message not taken ends the run here
    // (true), its line kept for the next start; one taken is completed first (false).
    bool stopForNote(const Message &message, const SendOutcome &outcome, qint32 line);
    // What the answer means: counts, errors, the row. False when the pass must be left.
    bool completeMessage(const Message &message, const SendOutcome &outcome, qint32 line);
    // Writes what email_errors.dat still lacks, the member's notice last. One that cannot be
    // written (the user's Retry aside) stops the run before the member's line is done, and the
    // mailing is kept from it: false.
    bool writeNotice(const Message &message, const SendOutcome &outcome, qint32 line, const QString &notice);
    void prepareAhead(qint32 afterLine);
    void recordMessage(const Message &message, qint32 line);
    // The row of a message the server took: waits and tries again while the database is busy
    // or failing; false when it stays unusable.
    bool recordAccepted(const Message &message);
    // Waits that long with the window's events running, or until the run is stopped.
    void waitUnlessStopped(int ms);
    // Settles what an earlier run left: its report of errors moved into email_errors.dat, the
    // Session rows it could not write, and what it left in flight: each member recorded once, the
    // uncertain delivery written to email_errors.dat, the member never sent again in this run.
    // runEnded: a run of the job taken ended without its end, so the note file should be there.
    // The notes of confirmation mails stay open: those of this job until its lines are settled
    // (settleConfirmationsLeftBehind), those of a job still held until that job is taken.
    void settleLeftBehind(bool runEnded);
    // Of the notes a run left in the journal, those of members on their way in a run of job
    // `number`, which has lost its recipients file, past the line its position note counts from:
    // a confirmation mail's note names its line; a member of the job's issue is one the records
    // do not have since the job was handed over (a member recorded since had its line done).
    QList<clsSendJournal::Note> onTheirWayIn(int number, const QList<clsSendJournal::Note> &notes);
    // Those members count no more among the members job `number` has still to receive, now
    // that they are recorded.
    void countOut(int number, qint32 members);
    // The confirmation mails of this job that were on their way when a run ended: each line is
    // left out, never sent again, and its uncertain delivery told in email_errors.dat.
    void leaveOutConfirmationsLeftBehind();
    void settleConfirmationsLeftBehind();
    bool isSettled(const QString &line) const;
    // The first line after afterLine that still waits to be sent; m_lEndLine when none.
    qint32 nextLineToSend(qint32 afterLine) const;
    // Ends the run where it stands, keeps the rest of the job in the hand-over folder and says
    // why in a box (none for an empty text); the window then closes.
    // With mayDrop the box names the mailing and offers to drop it instead (kept unless the user
    // says yes).
    // cause: the failure that stops the run (causeOf), told in this box, so no box after it tells
    // it again; none where nothing failed (the server could not be reached).
    void keepJobAndStop(const QString &text, qint32 fromLine, const QString &title = QString(), bool mayDrop = false,
                        const QString &cause = QString());
    // The mailing as a box names it, with the members of `rest` still to receive it.
    QString mailingText(const QString &rest);
    QString describeMailing(const modSenderJobs::Summary &job);
    // The lines from `fromLine` on that are still to send, each with its CR LF.
    QString restOfJob(qint32 fromLine, bool keepPlaces = false) const;
    // Leaves the job as the run ends: gone when done, else the rest kept. Empty, or what the
    // user is told of the mailing when its files could not be settled: why, and where it stands.
    // cause: the failure's cause (causeOf), when the files could not be settled.
    QString settleJob(qint32 fromLine, QString *cause = nullptr);
    // The first line not yet done.
    qint32 resumeFrom() const { return qMax(m_lLine, m_lDone); }
    void noteDone(qint32 line);
    // Why the mail server could not be reached, in the user's words.
    QString connectionFailureText(const QString &why) const;
    // The list's mail server as a box or a line of email_errors.dat names it.
    QString mailServerText() const;
    // Asks the run to stop; a wait on the server that outlasts the grace of a stop is then
    // given up (abandonServer).
    void requestStop();
    void abandonServer();
    // Asked while a write to the database waits for another program's: lets the window's
    // events run; false once the waits are given up.
    bool keepWaitingForDatabase();
    // The end of one of the run's procedures (m_working); after a termination the last one to
    // end closes the window (closeAfterTermination).
    void endWork();
    void closeAfterTermination();
    // The run cannot begin (no mail connection, settings that cannot be read): the window shows
    // the error and closes; the job stays where it is.
    void endWithError(const QString &text);
    QString fromField() const;
    void waitBetweenMessages();
    // A line for email_errors.dat; appendErrorFile writes the lines.
    void addError(const QString &line);
    void appendErrorFile();
    // At the close: the run's errors still unwritten, and the report an earlier run could not
    // move into email_errors.dat, go there; what cannot stays in the report for the next start.
    void settleErrorReport();
    // The run's Session row, which the close could not write, is noted in the hand-over folder;
    // the next start that finds a job to send writes the rows so noted before anything else, each
    // once however often a start is ended before it has let go of the note. A note that cannot
    // be written has the row go into a second one, and email_errors.dat says why, naming the
    // file; one that cannot be read holds no mailing up, and the run's end names it.
    void keepSessionForNextStart();
    void recordSessionsLeftBehind();
    // At the end of a run in which no line reached the mail server because every one was
    // refused (its address, its form), or the job had none: one box says so and where the
    // reasons are.
    void reportNothingSent();
    // The run's count when the server cannot be reached; the job is kept and the run ends.
    void connectionLost(qint32 fromLine);
    void compileBodies();

    // Protocol lines
    void m_oSMTP_Debug(const QString &line);
    void flushSmtpLog();
    void logStep(const QString &procedure, const std::function<void()> &body);
    void m_oPOP_Debug(const QString &line);

    // The window's state
    void setStatus(const QString &text);
    void setBusy(bool busy);
    void setProgress(int value);
    void unloadWindow();

    // Runs one step of a procedure that traps its errors. Answers Next to go on (after
    // success, or when the reporter says continue), Leave when the procedure must end.
    enum class Flow { Next, Leave };
    // With mayContinue false the reporter's continue leaves as well: a step whose failure must
    // not be passed over (the database of the run).
    Flow step(const QString &procedure, const std::function<void()> &body, bool mayContinue = true);
    // One cause is told once, however many steps it stops: a failure whose cause a box of the
    // run has told already goes on as that box's default button (Ignore) would, unasked. A full
    // disk is one cause for every file on it (its file system), a file that can be neither removed
    // nor written one for every step it stops, any other failure its number and description.
    QString causeOf(long number, const QString &description) const;
    int reportError(long number, const QString &description, const QString &procedure);
    void toldCause(const QString &cause);
    bool isHostNotFound(long number) const;

    SmtpFactory m_smtpFactory;
    PopFactory m_popFactory;
    std::unique_ptr<SmtpLink> m_oSMTP;
    std::unique_ptr<PopLink> m_oPOP;
    std::unique_ptr<clsSettings> m_oSettings;
    clsSenderData m_data;
    clsSendJournal m_journal;
    QHash<int, clsSendJournal::Note> m_notesByTicket; // submitted, waiting for their end of data
    QString m_noteError; // why the link's hook could not note a message
    QSet<QString> m_settled; // "<IssueID> <address in lower case>" settled at start-up
    clsProtocolLog m_smtpLog{clsProtocolLog::Smtp};
    clsProtocolLog m_popLog{clsProtocolLog::Pop3};
    QTimer m_timer2;
    QTimer m_timer3;
    QTimer m_stopTimer; // from a stop to the moment a wait on the server is given up
    bool m_waitsGivenUp = false; // that moment has come: waits on the server and the database end
    int m_working = 0;  // procedures of the run under way (a close then only asks it to stop)
    bool m_terminated = false; // a signal to end came: the run ends as soon as no procedure is under way
    bool m_unloading = false;  // Form_Unload is under way

    // Window state
    QString m_caption = QStringLiteral("Publish");
    QString m_status = QStringLiteral("Ready");
    int m_progressMax = 100;
    int m_progressValue = 0;
    bool m_progressFullWidth = false;
    bool m_stopEnabled = true;
    bool m_stopVisible = true;
    bool m_busy = false;
    bool m_updateMode = false;
    bool m_unloaded = false;

    // The job and the run (names as the window's members)
    QString m_sDataFolder;
    QString m_sDatabaseName;
    QString m_sRecipients;
    QStringList m_asLines;
    qint32 m_lLastLine = 0;
    qint32 m_lEndLine = 0;
    qint32 m_lLine = 0;
    qint32 m_lBatchNumber = 0;
    qint32 m_lBatchMinutes = 0;
    qint32 m_lBatchCount = 0;
    qint32 m_lPauseMinutes = 0;
    qint32 m_lMailingListID = 0;
    qint32 m_lPublicationID = 0;
    qint32 m_lTemplateID = 0;
    qint32 m_lIssueID = 0;
    QString m_sPublicationTitle;
    QString m_sSubjectLine;
    bool m_bPreview = false;
    QString m_sAttachment;
    // The attachment as the take read it: the messages of the run are made from these bytes,
    // and the file is never opened again.
    MimeMessage::Attached m_attached;
    QString m_sHTML;
    QString m_sText;
    QDateTime m_dStart;
    QDateTime m_dEnd;
    bool m_bCanClose = false;
    bool m_bStop = false; // chkStop
    qint32 m_lSuccessful = 0;
    qint32 m_lFailure = 0;
    qint32 m_lFailuresInRow = 0;
    bool m_bServerError = false;
    qint32 m_lRefusedLines = 0; // lines the run refused before the server saw them
    qint32 m_lTriedLines = 0;   // lines whose message the server answered (or the connection failed)
    bool m_bNoLines = false;    // the job holds no recipient line at all
    bool m_bAccepted = false; // the server took the last message handed on
    QString m_sErrors;
    // Messages whose connection failed before they went out since the last one taken, each a
    // line for email_errors.dat: they are sent again, and are named once they bring the question
    // whether to stop.
    QStringList m_connectionFailures;
    QString m_recordError; // why the last row could not be written
    QString m_recordCause; // and its cause (causeOf)
    QString m_noteCause;   // the cause of m_noteError, or of the last note that could not be written
    QSet<QString> m_toldCauses; // the causes of failures a box of the run has told
    bool m_failureTold = false; // a failure of the run's was told (or went unasked as told before)
    bool m_logFailed = false;   // a protocol log could not be written: told as the run ends
    // Notes of Session rows left behind that could not be read or let go: told as the run ends.
    QStringList m_sessionsFault;
    long m_logErrorNumber = 0;
    QString m_logError;
    QString m_logProcedure;

    // The job's files and how far the run has come: every line before m_lDone is done.
    clsSenderJob m_job;
    bool m_bTaken = false;  // the job is in the sender's own names
    bool m_jobDone = false; // every line is sent or reported
    bool m_jobKept = false; // kept (or dropped) after its server could not be reached
    QList<int> m_passOver;  // jobs held that this start leaves alone
    bool m_claimed = false; // this start is the data folder's sender
    bool m_startFailed = false;
    bool m_posBroken = false; // the position note could not be written: a killed run resends
    qint64 m_datSize = 0;
    qint32 m_lDone = 0;
    QString m_jobName;                              // the job as its mark names it
    // Why AttachmentFile refused the job, for recordKept.
    modSenderJobs::KeptFor m_keptFor = modSenderJobs::KeptFor::Nothing;
    QString m_keptDetail;
    QList<clsSendJournal::Note> m_confirmationsLeft; // this job's, left on their way by a run that ended
    QVector<qint32> m_membersFrom;                  // the members still to send from each line on
    QString m_connectError;  // why the last Connection failed; empty when the user chose to stop
    bool m_connectHostLost = false;
    QString m_connectServer; // the server the last Connection tried, as the user reads it
    qint32 m_lStopAt = -1;   // where the user's stop left the job

    // The message forms of the run (for a link that sends prepared bytes), and the next line
    // made while the server answers the current one.
    std::unique_ptr<clsMessageForms> m_forms;
    QString m_formsFrom;
    // The message's pieces as the forms made them, into the mail.
    static void takePieces(OutgoingMail &mail, QByteArrayList pieces);
    std::optional<Prepared> m_ahead;
    std::optional<InFlight> m_inFlight;

    // The job's subject and bodies cut at their merge tags, once per run.
    bool m_bCompiled = false;
    clsMergeText m_subjectMerge;
    clsMergeText m_textMerge;
    clsMergeText m_htmlMerge;
    QVector<int> m_mergedFields; // the fields whose tags the job holds
};
