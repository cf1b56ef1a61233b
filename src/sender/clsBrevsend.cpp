#include "sender/clsBrevsend.h"
#include "sender/clsBrevsend_Private.h"

#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/modHandOver.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/StopPoint.h"
#include "platform/VBCompat.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modDatabaseCheck.h"
#include "shared/util/modExtLib_Text.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QThread>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr int kRetry = modBrevant::ErrRetry;
constexpr int kContinue = modBrevant::ErrContinue;
constexpr int kAbort = modBrevant::ErrAbort; // leave with the normal mouse pointer back

// How long a stop lets a wait on the mail server go on before it gives the wait up: a server
// that answers at all answers the message under way and the goodbye well within it, and one
// that does not holds the run no longer.
constexpr int kStopGraceMs = 1500;

// Why the run stops when a message cannot be noted before its data ends.
QString noteFailureText(const QString &why)
{
    return QStringLiteral("Brevsend cannot keep its note of the messages it sends: %1\r\n\r\nSending stops here.")
        .arg(why);
}

}

clsBrevsend::clsBrevsend(SmtpFactory smtp, PopFactory pop, QObject *parent)
    : QObject(parent), m_smtpFactory(std::move(smtp)), m_popFactory(std::move(pop))
{
    if (!m_smtpFactory)
        m_smtpFactory = [] { return MailLinks::newSmtpLink(); };
    if (!m_popFactory)
        m_popFactory = [](bool mode) { return MailLinks::newPopLink(mode); };

    m_timer2.setInterval(60000);
    m_timer3.setInterval(5000);
    connect(&m_timer2, &QTimer::timeout, this, &clsBrevsend::Timer2_Timer);
    connect(&m_timer3, &QTimer::timeout, this, &clsBrevsend::Timer3_Timer);
    m_stopTimer.setSingleShot(true);
    m_stopTimer.setInterval(kStopGraceMs);
    connect(&m_stopTimer, &QTimer::timeout, this, &clsBrevsend::abandonServer);
    m_data.setKeepWaiting([this] { return keepWaitingForDatabase(); });
}

clsBrevsend::~clsBrevsend() = default;

QString clsBrevsend::pauseText(qint32 minutes)
{
    return QStringLiteral("%1 %2 until next send...").arg(minutes).arg(modExtLib::Pluralize(minutes, QStringLiteral("minute")));
}

// ---------------------------------------------------------------------------------------------
// Errors

bool clsBrevsend::isHostNotFound(long number) const
{
    return number == kHostNotFound || (m_oSMTP && m_oSMTP->lastErrorNumber() == kHostNotFound);
}

QString clsBrevsend::causeOf(long number, const QString &description) const
{
    static const QRegularExpression diskFull(QStringLiteral("^The disk is full: (.+) could not be written\\."));
    if (number == BvnErr::DiskFull) {
        const QRegularExpressionMatch m = diskFull.match(description);
        if (m.hasMatch()) {
            const QStorageInfo disk(QFileInfo(m.captured(1)).absolutePath());
            if (disk.isValid())
                return QStringLiteral("disk full ") + disk.rootPath();
        }
    }
    // A file that can be neither removed nor written is one cause, whatever is asked of it.
    static const QRegularExpression refused(QStringLiteral("^Permission denied: (.+)$"));
    static const QRegularExpression unwritten(QStringLiteral("^(.+) could not be written(?:: .*)?\\.$"));
    for (const QRegularExpression *file : {&refused, &unwritten})
        if (const QRegularExpressionMatch m = file->match(description); m.hasMatch())
            return QStringLiteral("file ") + QFileInfo(m.captured(1)).absoluteFilePath();
    return QString::number(number) + QLatin1Char(' ') + description;
}

void clsBrevsend::toldCause(const QString &cause)
{
    m_failureTold = true;
    if (!cause.isEmpty())
        m_toldCauses.insert(cause);
}

int clsBrevsend::reportError(long number, const QString &description, const QString &procedure)
{
    // A wait for another program's write that a stop gave up is no failure of the run's: the
    // step is given up unasked, as one of a cause told before, and the stop ends the run.
    if (number == DbErr::Locked && m_waitsGivenUp)
        return kContinue;
    const QString cause = causeOf(number, description);
    if (m_toldCauses.contains(cause)) {
        m_failureTold = true;
        return kContinue;
    }
    const int answer = modBrevant::ReportError(qint32(number), description, procedure, QString());
    // Asked to try again, the user hears of the failure again if the try fails.
    if (answer != kRetry)
        toldCause(cause);
    return answer;
}

clsBrevsend::Flow clsBrevsend::step(const QString &procedure, const std::function<void()> &body, bool mayContinue)
{
    while (true) {
        try {
            body();
            return Flow::Next;
        } catch (const std::exception &e) {
            const ErrorTrap::Described d = ErrorTrap::describe(e);
            const int answer = reportError(d.number, d.description, procedure);
            if (answer == kRetry)
                continue;
            if (answer == kContinue && mayContinue)
                return Flow::Next;
            if (answer == kAbort || answer == kContinue)
                setBusy(false);
            return Flow::Leave;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Window state

void clsBrevsend::setStatus(const QString &text)
{
    m_status = text;
    Q_EMIT viewChanged();
}

void clsBrevsend::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT viewChanged();
}

void clsBrevsend::setProgress(int value)
{
    // A progress bar cannot pass its maximum.
    m_progressValue = qBound(0, value, m_progressMax);
    Q_EMIT viewChanged();
}

// An unload the run starts itself, after it has set m_bCanClose.
void clsBrevsend::unloadWindow()
{
    if (!m_unloaded)
        Form_Unload();
}

// ---------------------------------------------------------------------------------------------
// The send loop

void clsBrevsend::compileBodies()
{
    if (m_bCompiled)
        return;
    const QStringList fields = m_data.memberFieldNames();
    m_subjectMerge = clsMergeText(m_sSubjectLine, fields);
    m_textMerge = clsMergeText(m_sText, fields);
    m_htmlMerge = clsMergeText(m_sHTML, fields);
    m_mergedFields.clear();
    for (const clsMergeText *t : {&m_subjectMerge, &m_textMerge, &m_htmlMerge})
        for (int f : t->fieldsUsed())
            if (!m_mergedFields.contains(f))
                m_mergedFields << f;
    m_bCompiled = true;
}

void clsBrevsend::SendIt()
{
    const QString proc = QStringLiteral("frmPublish_SendIt");
    bool hostLost = false;
    // The pass's trap: a server name that does not resolve ends the run at once; anything
    // else goes to the error reporter, whose answer leaves the pass, retries the step or goes
    // on with the next one.
    auto trap = [&](const std::function<void()> &body) {
        while (true) {
            try {
                body();
                return Flow::Next;
            } catch (const std::exception &e) {
                const ErrorTrap::Described d = ErrorTrap::describe(e);
                if (isHostNotFound(d.number)) {
                    hostLost = true;
                    return Flow::Leave;
                }
                const int answer = reportError(d.number, d.description, proc);
                if (answer == kRetry)
                    continue;
                if (answer == kContinue)
                    return Flow::Next;
                setBusy(false);
                return Flow::Leave;
            }
        }
    };
    auto leave = [&] {
        if (!hostLost)
            return;
        m_connectHostLost = true;
        connectionLost(m_lLine);
    };

    ++m_working;
    const auto worked = qScopeGuard([this] { endWork(); });
    setBusy(true);
    setStatus(QStringLiteral("Connecting..."));

    if (trap([&] {
            compileBodies();
            m_data.beginPass(m_lMailingListID, m_lTemplateID, m_mergedFields);
        }) == Flow::Leave)
        return leave();

    // Each line in turn. A message goes through these states: waiting (its line in turn, or made
    // ahead in m_ahead), handed to the server (m_inFlight, or the one in turn), answered, and
    // recorded once what the answer means is done (noteDone). A message whose connection went
    // before its content did is back to waiting; one whose content went is never sent again.
    while (m_lLine < m_lEndLine && !m_bStop) {
        const QString line = m_asLines.value(m_lLine);
        if (line.isEmpty() || isSettled(line)) {
            ++m_lLine;
            QCoreApplication::processEvents();
            continue;
        }
        // A message handed on ahead whose connection is to go has its answer taken first.
        if (m_inFlight && (m_oSMTP->state() != SmtpLink::Connected || m_bServerError))
            stashInFlight();

        // Before a message goes out: the batch pause, then the question after three failures in
        // a row, and only then the connection, so that none is opened that carries nothing.
        if (m_lBatchNumber > 0 && m_lBatchCount >= m_lBatchNumber) {
            setStatus(pauseText(m_lBatchMinutes));
            m_lBatchCount = 0;
            m_lPauseMinutes = 0;
            m_timer2.start();
            break;
        }
        if (m_lFailuresInRow > 2) {
            // No connection idles while the user reads: the one the failures came on is not
            // used again, and a new one is made only if the run goes on.
            if (m_oSMTP->state() != SmtpLink::Closed) {
                stashInFlight();
                m_oSMTP->disconnectFromServer();
                flushSmtpLog();
            }
            // The question speaks of these failures: email_errors.dat names each of them before
            // it is asked.
            for (const QString &failure : std::exchange(m_connectionFailures, QStringList()))
                addError(failure);
            if (trap([&] { appendErrorFile(); }) == Flow::Leave)
                return leave();
            if (userStops())
                break;
        }

        // Renew a connection that is gone, or that the server complained on: the complaint stays
        // until a message is to go, which then goes on a new one. A message handed on ahead whose
        // answer is in needs none.
        const bool answered = m_inFlight && m_inFlight->line == m_lLine && m_inFlight->outcome;
        if (!answered) {
            bool connected = true;
            if (trap([&] {
                    if (m_oSMTP->state() != SmtpLink::Connected || m_bServerError) {
                        if (m_oSMTP->state() != SmtpLink::Closed)
                            m_oSMTP->disconnectFromServer();
                        connected = Connection();
                        flushSmtpLog();
                    }
                }) == Flow::Leave)
                return leave();
            if (m_unloaded)
                break;
            if (!connected) {
                // Stopped meanwhile, the run ends as any stopped one does.
                if (m_bStop)
                    break;
                // Nothing more can go out now: the rest of the job, this line with it, waits for
                // the next start, and the window does not stay behind.
                connectionLost(m_lLine);
                return;
            }
            m_bServerError = false;
        }

        // The line's message: handed on ahead already, made ahead, or made now.
        std::optional<InFlight> flight;
        std::optional<Prepared> p = takeAhead(flight);
        if (!p && trap([&] { p = prepare(m_lLine); }) == Flow::Leave)
            return leave();
        if (p) {
            const Message &message = p->message;
            SendOutcome outcome;
            if (!handOn(*p, flight, outcome))
                return;
            if (!m_noteError.isEmpty() && stopForNote(message, outcome, m_lLine))
                return;
            if (fateOf(outcome) == Fate::Returned) {
                returnToWaiting(message, outcome);
                continue; // the same line, on a new connection
            }
            if (!completeMessage(message, outcome, m_lLine))
                return leave();
            if (m_unloaded)
                return;
            if (!m_noteError.isEmpty()) {
                keepJobAndStop(noteFailureText(m_noteError), m_lLine + 1, QString(), false, m_noteCause);
                return;
            }
            // After a failure the next message goes on a connection made anew: one handed on
            // ahead that the server never got is sent again in its turn.
            if (fateOf(outcome) != Fate::Taken)
                returnInFlight();
        }

        ++m_lBatchCount;
        setStatus(QStringLiteral("Sent: %1 out of %2").arg(m_lLine + 1).arg(m_progressMax));
        setProgress(m_progressValue + 1);
        waitBetweenMessages();

        ++m_lLine;
        QCoreApplication::processEvents();
    }
    if (m_unloaded)
        return;
    // A message handed on ahead when the pass ended: its answer counts in this pass, unless the
    // server never got it, when it waits for its turn again.
    if (m_inFlight) {
        stashInFlight();
        const InFlight flight = std::move(*m_inFlight);
        m_inFlight.reset();
        if (!m_noteError.isEmpty() && stopForNote(flight.message, *flight.outcome, flight.line))
            return;
        if (fateOf(*flight.outcome) == Fate::Returned) {
            settleNote(flight.message);
        } else {
            if (!completeMessage(flight.message, *flight.outcome, flight.line))
                return leave();
            if (m_unloaded)
                return;
            if (!m_noteError.isEmpty()) {
                keepJobAndStop(noteFailureText(m_noteError), flight.line + 1, QString(), false, m_noteCause);
                return;
            }
            ++m_lBatchCount;
            setStatus(QStringLiteral("Sent: %1 out of %2").arg(flight.line + 1).arg(m_progressMax));
            setProgress(m_progressValue + 1);
            m_lLine = qMax(m_lLine, flight.line + 1);
        }
    }

    // End of the pass.
    flushSmtpLog();
    setBusy(false);
    trap([&] {
        if (m_oSMTP->state() != SmtpLink::Closed) {
            if (!(m_lBatchNumber > 0 && m_timer2.isActive()))
                setStatus(QStringLiteral("Disconnecting..."));
            m_oSMTP->disconnectFromServer();
        }
    });
    flushSmtpLog();
    if (m_bStop) {
        m_lStopAt = resumeFrom(); // the rest is kept for the next start
        m_lLine = m_lLastLine;
    }
    if (trap([&] { appendErrorFile(); }) == Flow::Leave)
        return leave();
    m_data.endPass();
    if (m_lLine == m_lLastLine) {
        m_jobDone = m_lStopAt < 0;
        m_bCanClose = true;
        if (m_jobDone)
            reportNothingSent();
        unloadWindow();
    }
}

std::optional<clsBrevsend::Prepared> clsBrevsend::takeAhead(std::optional<InFlight> &flight)
{
    std::optional<Prepared> p;
    if (m_inFlight && m_inFlight->line == m_lLine) {
        flight = std::move(m_inFlight);
        m_inFlight.reset();
        p.emplace();
        p->line = flight->line;
        p->message = flight->message;
    } else if (m_ahead && m_ahead->line == m_lLine) {
        p = std::move(m_ahead);
        takeWire(*p);
    }
    m_ahead.reset();
    return p;
}

bool clsBrevsend::handOn(Prepared &p, const std::optional<InFlight> &flight, SendOutcome &outcome)
{
    if (flight) {
        // Handed on while the line before was answered: the next one goes out now, then this
        // one's answer is taken.
        if (!flight->outcome)
            sendAhead(m_lLine);
        outcome = flight->outcome ? *flight->outcome : takeOutcome(flight->ticket);
        return true;
    }
    // A message that gets a row is noted before its data ends, so a run that ends before the
    // row is written leaves word of it for the next start: by the link's hook just before the
    // end of data goes out where the link tells that moment (the server cannot have the message
    // before), else here.
    if (!m_oSMTP->tellsEndOfData() && !noteMessage(p.message))
        return false;
    if (p.composeFailure) {
        outcome = *p.composeFailure;
        return true;
    }
    const int ticket = submitMail(p);
    sendAhead(m_lLine);
    if (!m_inFlight)
        prepareAhead(m_lLine);
    outcome = takeOutcome(ticket);
    return true;
}

bool clsBrevsend::userStops()
{
    const int answer = MessageBox::show(
        QStringLiteral("The last 3 emails sent encountered errors. This is unusual and you may want to consider "
                       "stopping the process and wait until later as there may be a problem with the Internet "
                       "at the moment.\r\n\r\nWould you like to stop now? You can resume the process later."),
        MessageBox::YesNo | MessageBox::DefaultButton1, QStringLiteral("There may be a problem..."));
    // Stopped while the question waited (SIGTERM closes the box): the run stops, whatever the
    // box's close answered.
    if (answer != MessageBox::Yes && !m_bStop)
        return false;
    m_bStop = true;
    Q_EMIT viewChanged();
    return true;
}

void clsBrevsend::returnToWaiting(const Message &message, const SendOutcome &outcome)
{
    // The connection went before the message's content did, so the server cannot have it: it
    // is sent again on a new connection, or kept with the rest of the mailing when none can be
    // made. Lost connections in a row count as failures in a row, so that a server that keeps
    // dropping them brings the question whether to stop; what failed is kept to be named then.
    settleNote(message);
    ++m_lFailuresInRow;
    if (NetError::isConnectionFailure(int(outcome.errorNumber)))
        m_connectionFailures << message.to
                                    + QStringLiteral(": Not sent: the connection to the mail server %1 failed before the "
                                                     "message went out (%2). It stays to be sent again.")
                                          .arg(mailServerText(), outcome.errorText);
    m_bServerError = true;
    returnInFlight();
    flushSmtpLog();
}

void clsBrevsend::returnInFlight()
{
    if (!m_inFlight)
        return;
    stashInFlight();
    if (fateOf(*m_inFlight->outcome) == Fate::Returned) {
        settleNote(m_inFlight->message);
        m_inFlight.reset();
    }
}

bool clsBrevsend::noteMessage(const Message &message)
{
    if (!needsNote(message))
        return true;
    try {
        m_journal.noteInFlight(message.note);
        return true;
    } catch (const std::exception &e) {
        const ErrorTrap::Described d = ErrorTrap::describe(e);
        keepJobAndStop(noteFailureText(d.description), m_lLine, QString(), false, causeOf(d.number, d.description));
        return false;
    }
}

int clsBrevsend::submitMail(const Prepared &p)
{
    const int ticket = m_oSMTP->submit(p.mail);
    if (m_oSMTP->tellsEndOfData() && needsNote(p.message))
        m_notesByTicket.insert(ticket, p.message.note);
    return ticket;
}

bool clsBrevsend::noteAtEndOfData(int ticket)
{
    const auto it = m_notesByTicket.constFind(ticket);
    if (it == m_notesByTicket.cend())
        return true; // a message that gets no row
    const clsSendJournal::Note note = *it;
    m_notesByTicket.erase(it);
    try {
        m_journal.noteInFlight(note);
        return true;
    } catch (const std::exception &e) {
        // The message is held back; the run stops once the answers are in.
        const ErrorTrap::Described d = ErrorTrap::describe(e);
        m_noteError = d.description;
        m_noteCause = causeOf(d.number, d.description);
        return false;
    }
}

SendOutcome clsBrevsend::takeOutcome(int ticket)
{
    const SendOutcome outcome = m_oSMTP->waitFor(ticket);
    m_notesByTicket.remove(ticket); // one that never reached its end of data
    return outcome;
}

bool clsBrevsend::stopForNote(const Message &message, const SendOutcome &outcome, qint32 line)
{
    if (outcome.accepted)
        return false;
    // Its end of data went out before the connection was dropped: its note stays, and the next
    // start records it once. Held back: nothing is uncertain, and its line is sent next time.
    if (outcome.notSent)
        settleNote(message);
    keepJobAndStop(noteFailureText(m_noteError), line, QString(), false, m_noteCause);
    return true;
}

void clsBrevsend::settleNote(const Message &message)
{
    if (!needsNote(message))
        return;
    try {
        m_journal.settle(message.note);
    } catch (const std::exception &) {
        // The note stays: the next start records the member once, which it is not.
    }
}

bool clsBrevsend::completeMessage(const Message &message, const SendOutcome &outcome, qint32 line)
{
    if (outcome.accepted)
        StopPoint::reach("sender-message-taken"); // the server has it; its line is not yet done
    if (isRefusedAddress(outcome))
        ++m_lRefusedLines;
    else
        ++m_lTriedLines;
    const qsizetype before = m_sErrors.size();
    finishMail(outcome, message);
    flushSmtpLog();
    // A refused message is settled at once: nothing about it is uncertain, however long the
    // writing of its notice takes or whatever ends the run meanwhile.
    if (fateOf(outcome) == Fate::Refused)
        settleNote(message);
    // A refused or perhaps delivered member is named in email_errors.dat before its row and its
    // line's note of being done are written: a run that ends after those, killed or not, never
    // leaves the member recorded, or passed over, without a word.
    if (m_sErrors.size() != before) {
        const QString notice = m_sErrors.mid(before).remove(0, before > 0 ? 2 : 0); // after its CR LF
        if (!writeNotice(message, outcome, line, notice))
            return true; // the run has stopped
    } else if (step(QStringLiteral("frmPublish_SendIt"), [&] { appendErrorFile(); }) == Flow::Leave) {
        return false;
    }
    // A message that may have arrived gets its row as one taken does: it is never sent again.
    if (!message.custom && (m_bAccepted || outcome.uncertain) && !m_bPreview && !recordAccepted(message)) {
        // Stopped while the row waited (for another program's write, or to be tried again on a
        // full disk), the row is written by the next start from the message's note, as after a
        // run that ended at any other moment; the run ends as a stopped one does, without a box.
        // The user has asked for the end: a full disk is taken as told, so that the closing steps
        // it fails too (the rest of the job, the Session row) bring no box either, and the next
        // start tells whatever still fails then.
        if (m_bStop) {
            keepJobAndStop(QString(), line + 1, QString(), false, m_waitsGivenUp ? QString() : m_recordCause);
            return true;
        }
        keepJobAndStop(QStringLiteral("The message to %1 went out, but the database (bvn.mdb) cannot record it: "
                                      "%2\r\n\r\nSending stops here. The message is recorded at the next start, "
                                      "and the rest of the mailing stays to be sent then.")
                           .arg(message.to, m_recordError),
                       line + 1, QString(), false, m_recordCause);
        return true;
    }
    return step(QStringLiteral("frmPublish_SendIt"), [&] { recordMessage(message, line); }) == Flow::Next;
}

bool clsBrevsend::writeNotice(const Message &message, const SendOutcome &outcome, qint32 line, const QString &notice)
{
    const bool uncertain = fateOf(outcome) == Fate::Uncertain;
    StopPoint::reach("sender-notice-writing");
    while (true) {
        try {
            appendErrorFile();
            return true;
        } catch (const std::exception &e) {
            const ErrorTrap::Described d = ErrorTrap::describe(e);
            const QString cause = causeOf(d.number, d.description);
            int answer = kContinue; // a cause told before goes unasked
            if (!m_toldCauses.contains(cause)) {
                const QString then =
                    uncertain ? QStringLiteral("the next time Brevsend starts, it records %1 as sent, names it there "
                                               "and goes on with the rest.")
                              : QStringLiteral("the next time Brevsend starts, it goes on from %1 and names it there "
                                               "if the server refuses it again.");
                answer = modBrevant::ReportError(
                    qint32(d.number),
                    d.description
                        + QStringLiteral("\r\n\r\nBrevsend could not name %1 in this file (%2). Choose Retry to try "
                                         "again. Otherwise sending stops here and the mailing is kept: ")
                              .arg(message.to,
                                   uncertain ? QStringLiteral("its message may have arrived")
                                             : QStringLiteral("the mail server refused it"))
                        + then.arg(message.to),
                    QStringLiteral("frmPublish_SendIt"), QString());
            }
            if (answer == kRetry)
                continue;
            toldCause(cause);
            // Whatever the answer, the member's line is not done: going on would pass it with its
            // notice held only in memory. Its notice goes with it, to be written by the start that
            // does the line (or, for one perhaps delivered, that records it from its note in the
            // journal, which stays); a proof copy, which has no note, keeps its notice for the close.
            StopPoint::reach("sender-notice-unwritten");
            if ((!uncertain || needsNote(message)) && m_sErrors.endsWith(notice)) {
                m_sErrors.chop(notice.size());
                if (m_sErrors.endsWith(QStringLiteral("\r\n")))
                    m_sErrors.chop(2);
            }
            // One perhaps delivered is never sent again: the start after records it from its note.
            keepJobAndStop(QString(), uncertain ? line + 1 : line, QString(), false, cause);
            return false;
        }
    }
}

void clsBrevsend::stashInFlight()
{
    if (m_inFlight && !m_inFlight->outcome)
        m_inFlight->outcome = takeOutcome(m_inFlight->ticket);
}

void clsBrevsend::sendAhead(qint32 afterLine)
{
    // The next message goes out while the server answers this one, so that the server always
    // has a message to work on. Only where nothing the user is asked can differ: no pause
    // between messages or batches, no failure in the last answer, a connection that is up.
    if (m_inFlight || !m_oSMTP->wantsWire() || m_bStop || m_bServerError || m_lFailuresInRow != 0
        || (m_oSettings && m_oSettings->m_lSendingSeconds >= 1)
        || (m_lBatchNumber > 0 && m_lBatchCount + 1 >= m_lBatchNumber) || m_oSMTP->state() != SmtpLink::Connected)
        return;
    const qint32 next = nextLineToSend(afterLine);
    if (next >= m_lEndLine)
        return;
    Prepared p;
    try {
        if (m_ahead && m_ahead->line == next) {
            p = std::move(*m_ahead);
            takeWire(p);
        } else {
            m_ahead.reset();
            p = prepare(next);
        }
    } catch (const std::exception &) {
        return; // made again in its turn, where its error is reported
    }
    m_ahead.reset();
    if (p.composeFailure) {
        m_ahead = std::move(p); // its failure counts in its turn
        return;
    }
    try {
        if (!m_oSMTP->tellsEndOfData() && needsNote(p.message))
            m_journal.noteInFlight(p.message.note);
    } catch (const std::exception &) {
        m_ahead = std::move(p); // in its turn the note is tried again, and its failure stops the run
        return;
    }
    InFlight flight;
    flight.ticket = submitMail(p);
    flight.line = p.line;
    flight.message = p.message;
    m_inFlight = std::move(flight);
}

void clsBrevsend::waitBetweenMessages()
{
    const qint32 seconds = m_oSettings ? m_oSettings->m_lSendingSeconds : 0;
    if (seconds < 1)
        return;
    QDateTime noted = Clock::now();
    noted.setTime(QTime(noted.time().hour(), noted.time().minute(), noted.time().second()));
    const QDateTime until = noted.addSecs(seconds);
    while (Clock::now() <= until && !m_bStop) {
        const qint64 left = Clock::now().msecsTo(until) + 1;
        Clock::waitMs(int(std::clamp<qint64>(left, 1, 250)));
    }
}

void clsBrevsend::Timer2_Timer()
{
    const QString proc = QStringLiteral("frmPublish_Timer2_Timer");
    step(proc, [&] {
        ++m_lPauseMinutes;
        if (m_lPauseMinutes >= m_lBatchMinutes) {
            m_timer2.stop();
            m_lPauseMinutes = 0;
            SendIt();
        } else {
            setStatus(pauseText(m_lBatchMinutes - m_lPauseMinutes));
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Stop, close and the protocol logs

void clsBrevsend::cmdStop_Click()
{
    if (m_unloaded)
        return;
    if (m_timer2.isActive() && m_working == 0) {
        m_stopEnabled = false;
        m_bStop = true;
        Q_EMIT viewChanged();
        unloadWindow();
        return;
    }
    setBusy(true);
    m_stopEnabled = false;
    requestStop();
}

void clsBrevsend::endForTermination()
{
    if (m_unloaded)
        return;
    m_terminated = true;
    cmdStop_Click();
    // A box waiting for an answer would hold the run: each box of the run's closes with the
    // answer that keeps the mailing (No to dropping it, Abort to an error), or stops the run
    // (the question after three failures).
    MessageBox::closeAll();
    if (m_working == 0)
        QTimer::singleShot(0, this, &clsBrevsend::closeAfterTermination);
}

void clsBrevsend::endWork()
{
    --m_working;
    if (m_terminated && m_working == 0 && !m_unloaded)
        QTimer::singleShot(0, this, &clsBrevsend::closeAfterTermination);
}

void clsBrevsend::closeAfterTermination()
{
    // A procedure that left on an error (its box closed by the termination) leaves the window
    // open, which no one would close now: the run ends here, as Stop and a close end it.
    if (m_unloaded || m_unloading || m_working > 0)
        return;
    Form_Unload();
}

void clsBrevsend::requestStop()
{
    m_bStop = true;
    Q_EMIT viewChanged();
    if (!m_stopTimer.isActive() && !m_unloaded)
        m_stopTimer.start();
}

void clsBrevsend::abandonServer()
{
    // The server held the stopped run up past the grace (a greeting that trickles in, a reply
    // that never comes): the connection goes without a goodbye, and the wait on it with it. A
    // wait for another program's write to the database is given up too, and so is every one
    // after it.
    if (m_unloaded)
        return;
    m_waitsGivenUp = true;
    if (m_oSMTP)
        m_oSMTP->abort();
    if (m_oPOP)
        m_oPOP->abort();
}

bool clsBrevsend::keepWaitingForDatabase()
{
    // Another program holds the database: the window and the signals go on meanwhile, so that
    // Stop and SIGTERM reach the run, which then gives the wait up once the grace of a stop is
    // over, as it gives up a wait on the mail server.
    QCoreApplication::processEvents();
    return !m_waitsGivenUp;
}

bool clsBrevsend::Form_Unload()
{
    if (m_unloaded)
        return true;
    // A close asked while the closing waits (for the mail server's goodbye, for the database) is
    // the same close, which then ends within the grace of a stop.
    if (m_unloading) {
        requestStop();
        return false;
    }
    // The user's close while the run goes on only asks it to stop, and so does any close while
    // one of the run's procedures is under way (waiting on the server, say): the run then ends
    // itself within the grace of a stop. Unloaded beneath it, it would go on with nothing.
    if (!m_bCanClose && (!m_bStop || m_working > 0)) {
        requestStop();
        return false;
    }
    const QString proc = QStringLiteral("frmPublish_Form_Unload");
    m_unloading = true;
    m_timer2.stop();
    m_timer3.stop();
    m_dEnd = Clock::now();
    // However the run ends, what it did not finish stays for the next start.
    const QString notSettled = settleJob(m_lStopAt >= 0 ? m_lStopAt : resumeFrom());
    if (!notSettled.isEmpty())
        MessageBox::show(notSettled, MessageBox::OKOnly | MessageBox::Critical, QStringLiteral("Unable to Send"));
    StopPoint::reach("sender-closing"); // the job is settled; the session and the last report are not
    long sessionFailure = 0; // why the last try of the Session row failed
    const Flow session = step(proc, [&] {
        sessionFailure = 0;
        if (!(m_data.isOpen() && m_dStart.isValid() && !m_data.name().isEmpty() && m_lIssueID > 0))
            return;
        try {
            m_data.addSession(m_lIssueID, m_dStart, m_dEnd, m_lSuccessful, m_lFailure);
        } catch (const std::exception &e) {
            sessionFailure = ErrorTrap::describe(e).number;
            throw;
        }
    });
    // A row kept out by another program's hold (a stop gives that wait up) or by a full disk is
    // written by the next start, so that the issue's history has every run.
    if (modDatabaseCheck::MayBeSound(sessionFailure))
        step(proc, [&] { keepSessionForNextStart(); });
    if (session == Flow::Next
        && step(proc, [&] {
               m_asLines.clear();
               m_data.close();
           }) == Flow::Next) {
        step(proc, [&] { settleErrorReport(); });
    }
    m_data.close();
    if (m_oPOP) {
        m_oPOP->disconnect(this);
        m_oPOP->disconnectFromServer();
    }
    if (m_oSMTP) {
        m_oSMTP->disconnect(this);
        m_oSMTP->disconnectFromServer();
    }
    m_smtpLog.close();
    m_popLog.close();
    // A note of Session rows this start could not read or let go holds nothing up, and a stopped
    // run shows no box: the next start that finds it so tells it.
    if (!m_sessionsFault.isEmpty() && !m_bStop)
        MessageBox::show(m_sessionsFault.join(QStringLiteral("\r\n\r\n")), MessageBox::OKOnly | MessageBox::Exclamation,
                         QStringLiteral("Session Records"));
    m_sessionsFault.clear();
    if (m_logFailed) {
        m_logFailed = false;
        reportError(m_logErrorNumber, m_logError, m_logProcedure);
    }
    // A run that finished its job and finds no other waiting leaves nothing of its own in the
    // hand-over folder; any other end keeps the note file for the next start.
    if (m_jobDone) {
        try {
            const clsHandOverLock handOver;
            if (!clsSenderJob::waiting())
                m_journal.removeIfSettled();
        } catch (const std::exception &) {
            // The file stays: the next start finds it settled.
        }
    }
    m_journal.close();
    m_stopTimer.stop(); // it gives up the goodbyes above, when the server holds them up
    m_unloaded = true;
    setBusy(false);
    Q_EMIT unloaded();
    return true;
}

void clsBrevsend::logStep(const QString &procedure, const std::function<void()> &body)
{
    // A protocol log that cannot be written takes nothing from the mailing: its failure is told
    // as the run ends, unless a box has told its cause by then (the database on the same full
    // disk, which stops the sending), so that the user hears of one cause once.
    try {
        body();
    } catch (const std::exception &e) {
        if (m_logFailed)
            return;
        const ErrorTrap::Described d = ErrorTrap::describe(e);
        m_logFailed = true;
        m_logErrorNumber = d.number;
        m_logError = d.description;
        m_logProcedure = procedure;
    }
}

void clsBrevsend::flushSmtpLog()
{
    logStep(QStringLiteral("frmPublish_m_oSMTP_Debug"), [&] {
        if (!m_smtpLog.path().isEmpty())
            m_smtpLog.flush();
    });
}

void clsBrevsend::m_oSMTP_Debug(const QString &line)
{
    if (!m_bServerError) {
        // A reply's code is three digits and a command begins with a letter: neither needs the
        // general test of a number, which would cost more than the rest of the line.
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QStringView code = blank < 0 ? QStringView(line) : QStringView(line).left(blank);
        auto digit = [&](int i) { return code[i] >= QLatin1Char('0') && code[i] <= QLatin1Char('9'); };
        const QChar first = code.isEmpty() ? QChar() : code[0];
        const bool letter = (first >= QLatin1Char('A') && first <= QLatin1Char('Z'))
                            || (first >= QLatin1Char('a') && first <= QLatin1Char('z'));
        if (code.size() == 3 && digit(0) && digit(1) && digit(2))
            m_bServerError = code >= QLatin1String("400");
        else if (!letter && VB::IsNumeric(code.toString()) && VB::Val(code.toString()) >= 400)
            m_bServerError = true;
    }
    logStep(QStringLiteral("frmPublish_m_oSMTP_Debug"), [&] {
        if (!m_smtpLog.path().isEmpty())
            m_smtpLog.append(line);
    });
}

void clsBrevsend::m_oPOP_Debug(const QString &line)
{
    logStep(QStringLiteral("frmPublish_m_oPOP_Debug"), [&] {
        if (!m_popLog.path().isEmpty())
            m_popLog.append(line);
    });
}
