#include "sender/clsBrevsend.h"
#include "sender/clsBrevsend_Private.h"
#include "sender/clsSenderJob.h"

#include "shared/settings/modHandOver.h"
#include "shared/settings/modSenderJobs.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/StopPoint.h"
#include "platform/WriteFailure.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>

#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// How often the row of an accepted message is tried while the database fails, and the wait
// between tries. Another program's write is waited out by the busy timeout alone, the same as
// the monitor's.
constexpr int kRecordAttempts = 5;
constexpr int kRecordRetryMs = 2000;

QString settledKey(qint32 issueID, const QString &address)
{
    return QString::number(issueID) + QLatin1Char(' ') + address.toLower();
}

// The Session rows of runs that ended without them, one a line ended by CR LF: IssueID, Start,
// End, Successful and Failure, parted by TABs, the times as the database holds them. The second
// file takes the rows the first cannot (something else in its place, or a file refused to the
// user), so that a row is kept for the next start while the first waits for the user.
QString sessionsLeftPath()
{
    return modHandOver::folder() + QStringLiteral("sessions.txt");
}
QString sessionsLeftPath2()
{
    return modHandOver::folder() + QStringLiteral("sessions2.txt");
}

// Why a note of Session rows cannot be read or written, and what the user can do about it.
QString sessionsFault(const QString &path, int err)
{
    const QString folder = QDir::toNativeSeparators(modHandOver::folder());
    switch (err) {
    case EISDIR:
    case ENODEV:
    case ENXIO:
        return QStringLiteral("something other than a file is in its place. Move it out of %1: Brevsend then makes the "
                              "note anew.")
            .arg(folder);
    case EACCES:
    case EPERM:
        return QStringLiteral("your user is not allowed to read and write it. Give your user that right to %1 (or move "
                              "it out of %2).")
            .arg(QFileInfo(path).fileName(), folder);
    default:
        return QString::fromLocal8Bit(std::strerror(err)) + QLatin1Char('.');
    }
}

// Appends a line to a note of Session rows, made when it is not there; 0 once it is written, else
// the cause. Only a plain file takes it.
int appendSessionLine(const QString &path, QByteArray line)
{
    // One write of its own: a run ended in the middle of it leaves a line cut short, which is no
    // row, and the line after it begins on a line of its own.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return errno;
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return ENODEV;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    char end[2] = {};
    if (size > 0 && (size < 2 || ::pread(fd, end, 2, size - 2) != 2 || end[0] != '\r' || end[1] != '\n'))
        line.prepend("\r\n");
    return WriteFailure::writeAll(fd, line);
}

const QString kSessionTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

}

void clsBrevsend::recordMessage(const Message &message, qint32 line)
{
    // The line is noted done before its note in the journal is settled: a run killed between
    // the two leaves the member settled at the next start, never sent twice.
    noteDone(line);
    if (message.custom) {
        settleNote(message); // confirmation mails are neither counted nor recorded
        return;
    }
    // A settle that cannot be written leaves the note, which only makes the next start record the
    // member once more; the note of the next message, which cannot be written either, stops the
    // run and tells why.
    if (!m_bAccepted) {
        ++m_lFailure;
        settleNote(message); // the server refused it: nothing is uncertain
        return;
    }
    if (m_bPreview)
        return;
    // recordAccepted has written the row: the note is settled.
    ++m_lSuccessful;
    settleNote(message);
}

void clsBrevsend::noteDone(qint32 line)
{
    m_lDone = qMax(m_lDone, line + 1);
    if (!m_bTaken || m_posBroken)
        return;
    try {
        m_job.notePosition(m_lDone, m_datSize, m_membersFrom.value(m_lDone, -1));
    } catch (const std::exception &) {
        // Without the note only a run that is killed sends its finished lines again; every
        // other end keeps just the rest, from what the run itself knows.
        m_posBroken = true;
    }
}

bool clsBrevsend::recordAccepted(const Message &message)
{
    // What the server took is on record the moment it took it: the row is never passed over.
    // A database busy with another program's work is waited for (the busy timeout); one that
    // fails is tried a few more times; one that stays unusable ends the run. A stop ends the
    // tries: the row is then written by the next start, from the message's note.
    for (int attempt = 0; attempt < kRecordAttempts; ++attempt) {
        if (attempt > 0) {
            StopPoint::reach("sender-record-waiting");
            waitUnlessStopped(kRecordRetryMs);
            if (m_bStop)
                break;
        }
        try {
            m_data.recordIssueMember(message.issueID, message.to, Clock::now());
            return true;
        } catch (const std::exception &e) {
            const ErrorTrap::Described d = ErrorTrap::describe(e);
            m_recordError = d.description;
            m_recordCause = causeOf(d.number, d.description);
            if (d.number == DbErr::Locked)
                break; // held all the busy timeout long: tries more would only hold the run
        }
    }
    return false;
}

void clsBrevsend::waitUnlessStopped(int ms)
{
    const qint64 until = Clock::msecsSinceStart() + ms;
    for (qint64 left = ms; left > 0 && !m_bStop; left = until - Clock::msecsSinceStart())
        Clock::waitMs(int(qMin<qint64>(left, 50)));
}

bool clsBrevsend::isSettled(const QString &line) const
{
    if (m_settled.isEmpty() || modHandOver::isCustomLine(line))
        return false;
    const modHandOver::OrdinaryLine parsed = modHandOver::parseOrdinaryLine(line);
    bool ok = false;
    const qint32 issueID = parsed.issueID.toInt(&ok);
    return ok && m_settled.contains(settledKey(issueID, parsed.address));
}

void clsBrevsend::settleLeftBehind(bool runEnded)
{
    // What an earlier run could not write to email_errors.dat goes there first, so that the file
    // keeps the order of events; what cannot go now waits for the close, which says why.
    try {
        settleErrorReport();
    } catch (const std::exception &) {
    }
    recordSessionsLeftBehind();
    m_journal.setPath(clsSendJournal::defaultPath());
    bool damaged = false;
    const QList<clsSendJournal::Note> notes = m_journal.leftBehind(&damaged);
    // Without the note whole, a message that was on its way when the run ended may go again.
    QStringList lost;
    const QString why = damaged ? QStringLiteral("it cannot be read whole")
                        : runEnded && !QFile::exists(m_journal.path()) ? QStringLiteral("it is missing")
                                                                      : QString();
    if (!why.isEmpty())
        lost << QStringLiteral("%1: %2. It is Brevsend's note of the messages on their way when it last ended, so a "
                               "member whose message was then on its way may receive it a second time.")
                    .arg(QFileInfo(m_journal.path()).fileName(), why);
    modHandOver::appendErrorReport(m_sDataFolder, lost);
    if (!why.isEmpty()) {
        try {
            m_journal.ensureFile(); // told once: the file stands again, settled below
        } catch (const std::exception &) {
            // The first note the run tries stops it and tells why.
        }
    }
    // A confirmation mail is settled with its job's lines, and waits for its job while another
    // job is sent; one whose job is gone goes with it.
    QList<clsSendJournal::Note> confirmations;
    QList<clsSendJournal::Note> recorded;
    m_confirmationsLeft.clear();
    for (const clsSendJournal::Note &n : notes) {
        if (!n.custom())
            recorded << n;
        else if (!m_jobName.isEmpty() && n.job == m_jobName)
            m_confirmationsLeft << n;
        else if (modSenderJobs::isHeld(n.job))
            confirmations << n;
    }
    confirmations += m_confirmationsLeft;
    if (recorded.isEmpty()) {
        m_journal.retain(confirmations); // what is there is settled, or a note cut short
        return;
    }
    // A job held that has lost its recipients file counts the members its run left on their way
    // among those still to receive it while nothing records them; recorded here, they leave the
    // count for good.
    QList<std::pair<int, qint32>> countedOut;
    for (int number : modSenderJobs::jobNumbers())
        if (number != m_job.number() && !QFile::exists(clsSenderJob::datPath(number)))
            if (const qint32 members = qint32(onTheirWayIn(number, recorded).size()))
                countedOut.append({number, members});
    // The server may have taken these messages: each is recorded once and never sent again,
    // and the user learns which deliveries are uncertain.
    for (const clsSendJournal::Note &n : recorded) {
        if (!m_settled.contains(settledKey(n.issueID, n.address)))
            m_data.recordIssueMember(n.issueID, n.address, Clock::now());
        m_settled.insert(settledKey(n.issueID, n.address));
    }
    for (const auto &[number, members] : countedOut)
        countOut(number, members);
    QStringList lines;
    for (const clsSendJournal::Note &n : recorded)
        lines << n.address
                     + QStringLiteral(": Delivery uncertain: the sender ended while the server was taking this message. "
                                      "It is recorded as sent and is not sent again.");
    modHandOver::appendErrorReport(m_sDataFolder, lines);
    m_journal.retain(confirmations);
}

QList<clsSendJournal::Note> clsBrevsend::onTheirWayIn(int number, const QList<clsSendJournal::Note> &notes)
{
    const modSenderJobs::Note noted = modSenderJobs::note(number);
    if (!noted.present)
        return {};
    const qint32 issueID = modSenderJobs::summarize(clsSenderJob::pubPath(number), QString(), number).issueID;
    const clsSenderData::HandedOver since = clsSenderData::HandedOver::of(clsSenderJob::pubPath(number), QString());
    std::optional<QSet<QString>> recorded;
    QList<clsSendJournal::Note> out;
    for (const clsSendJournal::Note &n : notes) {
        bool onItsWay = false;
        if (n.custom()) {
            onItsWay = n.job == noted.job && n.datSize == noted.size && n.line >= noted.line;
        } else if (n.issueID == issueID && issueID > 0) {
            if (!recorded)
                recorded = since.isValid() && m_data.isOpen() ? m_data.recordedSince(issueID, since) : QSet<QString>();
            onItsWay = !recorded->contains(n.address.toLower());
        }
        if (onItsWay)
            out << n;
    }
    return out;
}

void clsBrevsend::countOut(int number, qint32 members)
{
    try {
        const modSenderJobs::Note noted = modSenderJobs::note(number);
        if (!noted.present || noted.left <= 0)
            return;
        clsSenderJob kept(number);
        kept.notePosition(noted.line, noted.size, qMax(0, noted.left - members));
        kept.close();
    } catch (const std::exception &) {
        // The job's box goes on counting them.
    }
}

QString clsBrevsend::restOfJob(qint32 fromLine, bool keepPlaces) const
{
    QString rest;
    for (qint32 i = qMax(0, fromLine); i < qMin(m_lEndLine, qint32(m_asLines.size())); ++i) {
        // A member settled at the start is recorded and must not be sent again next time; a
        // line left out was reported. With keepPlaces each leaves an empty line, so that the
        // lines keep their numbers.
        const QString &line = m_asLines.at(i);
        if (!line.isEmpty() && !isSettled(line))
            rest += line + QStringLiteral("\r\n");
        else if (keepPlaces)
            rest += QStringLiteral("\r\n");
    }
    return rest;
}

QString clsBrevsend::settleJob(qint32 fromLine, QString *cause)
{
    if (!m_bTaken)
        return QString();
    m_bTaken = false;
    m_job.close();
    try {
        if (m_jobDone)
            m_job.finish();
        else
            m_job.keepRest(restOfJob(fromLine));
    } catch (const std::exception &e) {
        const ErrorTrap::Described d = ErrorTrap::describe(e);
        const QString why = d.description;
        if (cause)
            *cause = causeOf(d.number, d.description);
        const QString folder = QDir::toNativeSeparators(modHandOver::folder());
        if (m_jobDone)
            return QStringLiteral("The sent mailing could not be cleared from %1: %2").arg(folder, why);
        // A rest that could not be written leaves the recipients file whole, and the run that
        // finds it so goes on from the line its note gives, or without a note leaves out every
        // member recorded since the hand-over: the mailing is kept.
        return QStringLiteral("Brevsend could not write down who is still to receive this mailing: %1\r\n\r\nThe "
                              "mailing is kept whole in %2, and the next time Brevsend starts it goes to the "
                              "members it has not reached yet.")
            .arg(why, folder);
    }
    return QString();
}

void clsBrevsend::keepJobAndStop(const QString &text, qint32 fromLine, const QString &title, bool mayDrop,
                                 const QString &cause)
{
    setBusy(false);
    if (!cause.isEmpty())
        toldCause(cause);
    // A message handed on ahead: taken, or perhaps taken, its note stays for the next start to
    // record it (and its line is then passed over); not taken, its note goes and its line is sent
    // next time.
    if (m_inFlight) {
        stashInFlight();
        const Fate fate = fateOf(*m_inFlight->outcome);
        if (fate != Fate::Taken && fate != Fate::Uncertain)
            settleNote(m_inFlight->message);
        m_inFlight.reset();
    }
    QString message = text;
    const bool taken = m_bTaken;
    const qint32 from = qMax(fromLine, m_lDone);
    const QString mailing = taken && mayDrop && !message.isEmpty() ? mailingText(restOfJob(from)) : QString();
    QString failedCause;
    const QString failed = settleJob(from, &failedCause);
    // Where a box has told why the run stops, a rest that cannot be written for that same cause
    // (a full disk) is not told again: the mailing is kept whole, as that box said, and the next
    // start goes on from the last line done.
    if (!failed.isEmpty() && !(message.isEmpty() && !cause.isEmpty() && m_toldCauses.contains(failedCause)))
        message += (message.isEmpty() ? QString() : QStringLiteral("\r\n\r\n")) + failed;
    m_oSMTP->disconnectFromServer();
    if (!message.isEmpty()) {
        setStatus(QStringLiteral("Sending stopped."));
        const QString caption = title.isEmpty() ? QStringLiteral("Unable to Send") : title;
        if (mailing.isEmpty() || !failed.isEmpty()) {
            MessageBox::show(message, MessageBox::OKOnly | MessageBox::Critical, caption);
        } else {
            // The user may rather give the mailing up than have it tried at every start; kept is
            // the answer given by default.
            message += QStringLiteral("\r\n\r\nThe mailing:\r\n") + mailing
                       + QStringLiteral("\r\n\r\nDo you want to drop this mailing instead? A dropped mailing is never "
                                        "sent. Choose No to keep it.");
            if (MessageBox::show(message, MessageBox::YesNo | MessageBox::DefaultButton2 | MessageBox::Critical, caption)
                == MessageBox::Yes) {
                try {
                    m_job.finish();
                } catch (const std::exception &e) {
                    MessageBox::show(QStringLiteral("The mailing could not be dropped: %1\r\n\r\nIt is kept.")
                                         .arg(ErrorTrap::describe(e).description),
                                     MessageBox::OKOnly | MessageBox::Exclamation, caption);
                }
            }
        }
    }
    m_data.endPass();
    m_bCanClose = true;
    unloadWindow();
}

QString clsBrevsend::mailingText(const QString &rest)
{
    modSenderJobs::Summary job;
    job.publicationTitle = m_sPublicationTitle;
    job.subjectLine = m_sSubjectLine;
    job.issueID = m_lIssueID;
    job.mailingListID = m_lMailingListID;
    job.members = qint32(rest.count(QStringLiteral("\r\n")));
    return describeMailing(job);
}

QString clsBrevsend::describeMailing(const modSenderJobs::Summary &job)
{
    QString list;
    try {
        list = m_data.mailingListName(job.mailingListID);
    } catch (const std::exception &) {
        // the list is named by its number
    }
    return modSenderJobs::describe(job, list);
}

void clsBrevsend::endWithError(const QString &text)
{
    setBusy(false);
    m_failureTold = true;
    Q_EMIT showRequested();
    setStatus(QStringLiteral("Unable to send."));
    MessageBox::show(text, MessageBox::OKOnly | MessageBox::Critical, QStringLiteral("Unable to Send"));
    m_bCanClose = true;
    unloadWindow();
}

void clsBrevsend::reportNothingSent()
{
    const QString errorFile = QDir::toNativeSeparators(m_sDataFolder + QStringLiteral("email_errors.dat"));
    QString text;
    if (m_bNoLines)
        text = QStringLiteral("Nothing was sent: this mailing has no recipients.\r\n\r\nThis is noted in %1.").arg(errorFile);
    else if (m_lRefusedLines > 0 && m_lTriedLines == 0)
        text = QStringLiteral("Nothing was sent: none of the %1 %2 of this mailing could be sent to.\r\n\r\n"
                              "The reasons are in %3.")
                   .arg(m_lRefusedLines)
                   .arg(modExtLib::Pluralize(m_lRefusedLines, QStringLiteral("recipient")), errorFile);
    else
        return;
    setStatus(QStringLiteral("Nothing was sent."));
    MessageBox::show(text, MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Unable to Send"));
}

void clsBrevsend::settleErrorReport()
{
    if (m_sDataFolder.isEmpty())
        return;
    // The report is the place of last resort: only this data folder's sender moves it.
    const QString report = modHandOver::folder() + QStringLiteral("email_errors.txt");
    QStringList lines;
    if (m_claimed && QFile::exists(report)) {
        QFile f(report);
        if (!f.open(QIODevice::ReadOnly))
            throw BvnError(BvnErr::PermissionDenied, QStringLiteral("Permission denied: ") + report);
        lines = modHandOver::decodeText(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    const bool hadReport = !lines.isEmpty() || (m_claimed && QFile::exists(report));
    if (!m_sErrors.isEmpty())
        lines += m_sErrors.split(QStringLiteral("\r\n"));
    m_sErrors.clear();
    try {
        modHandOver::appendErrorReport(m_sDataFolder, lines);
    } catch (const std::exception &) {
        // What could not be written waits in the report, whole, for the next start.
        QSaveFile f(report);
        const QByteArray bytes = lines.join(QStringLiteral("\r\n")).toUtf8();
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            throw BvnError(BvnErr::PermissionDenied, QStringLiteral("Permission denied: ") + report);
        throw;
    }
    if (hadReport)
        WriteFailure::removeFile(report);
}

void clsBrevsend::keepSessionForNextStart()
{
    const QByteArray line = (QStringList{QString::number(m_lIssueID), m_dStart.toString(kSessionTime),
                                         m_dEnd.toString(kSessionTime), QString::number(m_lSuccessful),
                                         QString::number(m_lFailure)}
                                 .join(QLatin1Char('\t'))
                             + QStringLiteral("\r\n"))
                                .toUtf8();
    const QString path = sessionsLeftPath();
    const int failed = appendSessionLine(path, line);
    if (!failed)
        return;
    // A full disk takes no second note either, and is told as the full disk it is.
    if (WriteFailure::isDiskFull(failed))
        throw WriteFailure::error(path, failed);
    // The row goes into the second note, and the report says why the first could not take it: a
    // stopped run shows no box, and the first note stays as it is until the user sees to it.
    const QString row = QStringLiteral("The Session row of this run of issue %1 (%2 to %3, %4 sent, %5 not sent)")
                            .arg(m_lIssueID)
                            .arg(m_dStart.toString(kSessionTime), m_dEnd.toString(kSessionTime))
                            .arg(m_lSuccessful)
                            .arg(m_lFailure);
    const QString path2 = sessionsLeftPath2();
    const int failed2 = appendSessionLine(path2, line);
    QStringList told;
    if (failed2)
        told << QStringLiteral("%1 could not be recorded: the database (bvn.mdb) did not take it, and neither %2 nor "
                               "%3 could be written: %4")
                    .arg(row, QDir::toNativeSeparators(path), QFileInfo(path2).fileName(), sessionsFault(path, failed));
    else
        told << QStringLiteral("%1 is kept in %2 for the next start, as %3 could not be written: %4")
                    .arg(row, QFileInfo(path2).fileName(), QDir::toNativeSeparators(path), sessionsFault(path, failed));
    try {
        modHandOver::appendErrorReport(m_sDataFolder, told);
    } catch (const std::exception &) {
        // The box of the failure below names the file.
    }
    if (failed2)
        throw WriteFailure::error(path2, failed2);
}

void clsBrevsend::recordSessionsLeftBehind()
{
    // Only this data folder's sender writes them, as it moves the report of errors. A note that
    // cannot be read holds no mailing up: its rows wait in it, and the run's end says why.
    if (!m_claimed)
        return;
    m_sessionsFault.clear();
    for (const QString &path : {sessionsLeftPath(), sessionsLeftPath2()}) {
        const QByteArray name = QFile::encodeName(path);
        struct stat named {};
        if (::lstat(name.constData(), &named) != 0)
            continue; // none: nothing was left
        QByteArray bytes;
        int err = 0;
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            err = errno;
        } else {
            struct stat st {};
            if (::fstat(fd, &st) != 0)
                err = errno;
            else if (!S_ISREG(st.st_mode))
                err = ENODEV;
            QFile f;
            if (!err && f.open(fd, QIODevice::ReadOnly)) {
                bytes = f.readAll();
                if (f.error() != QFileDevice::NoError)
                    err = EIO;
                f.close(); // the descriptor is closed below
            }
            ::close(fd);
        }
        if (err) {
            m_sessionsFault << QStringLiteral("Brevsend cannot read %1, its note of the Session rows of earlier runs "
                                              "that it could not record when they ended: %2\r\n\r\nSending goes on, "
                                              "and those runs are recorded once the note can be read.")
                                   .arg(QDir::toNativeSeparators(path), sessionsFault(path, err));
            continue;
        }
        QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        lines.removeLast(); // what follows the last line end: nothing, or a line cut short
        for (const QString &line : std::as_const(lines)) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            bool issueOk = false, successfulOk = false, failureOk = false;
            const qint32 issueID = fields.value(0).toInt(&issueOk);
            const QDateTime start = QDateTime::fromString(fields.value(1), kSessionTime);
            const QDateTime end = QDateTime::fromString(fields.value(2), kSessionTime);
            const qint32 successful = fields.value(3).toInt(&successfulOk);
            const qint32 failure = fields.value(4).toInt(&failureOk);
            if (fields.size() == 5 && issueOk && issueID > 0 && start.isValid() && end.isValid() && successfulOk
                && failureOk)
                m_data.addSessionUnlessRecorded(issueID, start, end, successful, failure);
        }
        StopPoint::reach("sender-sessions-recorded"); // the rows are written; their note is still there
        try {
            WriteFailure::removeFile(path);
        } catch (const std::exception &e) {
            // Its rows are recorded and are never recorded twice: the note only waits.
            m_sessionsFault << QStringLiteral("Brevsend has recorded the Session rows noted in %1, but cannot remove the "
                                              "note: %2\r\n\r\nSending goes on; the rows are not recorded twice.")
                                   .arg(QDir::toNativeSeparators(path), ErrorTrap::describe(e).description);
        }
    }
}

void clsBrevsend::addError(const QString &line)
{
    if (!m_sErrors.isEmpty())
        m_sErrors += QStringLiteral("\r\n");
    m_sErrors += line;
}

void clsBrevsend::appendErrorFile()
{
    if (m_sErrors.isEmpty())
        return;
    // What could not be written stays for the next try.
    QStringList rest = m_sErrors.split(QStringLiteral("\r\n"));
    const auto keep = qScopeGuard([&] { m_sErrors = rest.join(QStringLiteral("\r\n")); });
    modHandOver::appendErrorReport(m_sDataFolder, rest);
}
