#include "sender/clsBrevsend.h"
#include "sender/clsUpdateInstaller.h"

#include "sender/modSenderInstance.h"
#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modSenderJobs.h"
#include "shared/settings/SettingsErrors.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/Ipc.h"
#include "platform/MessageBox.h"
#include "platform/VBCompat.h"
#include "platform/WriteFailure.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modExtLib_Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString appDataFolder()
{
    return modBrevant::GetFolder(modBrevant::AppDataFolder);
}

QByteArray readWhole(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw BvnError(BvnErr::FileNotFound, QStringLiteral("File not found: ") + path);
    return f.readAll();
}

// A file of the mailing's content read whole, as the take reads each: empty when it can be read,
// else why not, in the words of the box that names it. The content goes into `bytes` when given.
// Opened without waiting, so that a pipe in the file's place holds nothing up, and judged by what
// was opened.
QString readContent(const QString &path, QByteArray *bytes = nullptr)
{
    auto why = [](int err) {
        switch (err) {
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("it is missing");
        case EACCES:
        case EPERM:
            return QStringLiteral("Brevsend is not allowed to read it: permission denied");
        default:
            return QStringLiteral("it cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(err)));
        }
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return why(errno);
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return why(errno);
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("it is a folder, not a file");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is no ordinary file (a device, a pipe or a socket)");
    if (bytes)
        bytes->reserve(qsizetype(st.st_size)); // held for the run: no room beyond the file's own
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return why(errno);
        if (n == 0)
            return QString();
        if (bytes)
            bytes->append(chunk, n);
    }
}

}

// ---------------------------------------------------------------------------------------------
// Start-up and job intake

void clsBrevsend::Form_Load()
{
    const QString proc = QStringLiteral("frmPublish_Form_Load");
    ++m_working;
    const auto worked = qScopeGuard([this] { endWork(); });

    // The two components live as long as the window. Without them nothing can be sent: the
    // window says so and closes, and a job waiting stays for the next start.
    QString linkError;
    try {
        m_oSMTP = m_smtpFactory();
        if (m_oSMTP) {
            connect(m_oSMTP.get(), &SmtpLink::protocolLine, this, &clsBrevsend::m_oSMTP_Debug);
            m_oSMTP->setBeforeEndOfData([this](int ticket) { return noteAtEndOfData(ticket); });
        }
        m_oPOP = m_popFactory(false);
        if (m_oPOP)
            connect(m_oPOP.get(), &PopLink::protocolLine, this, &clsBrevsend::m_oPOP_Debug);
    } catch (const std::exception &e) {
        linkError = ErrorTrap::describe(e).description;
    }
    if (!m_oSMTP || !m_oPOP) {
        if (linkError.isEmpty())
            linkError = QStringLiteral("The mail connection of this program is missing.");
        endWithError(QStringLiteral("Brevsend cannot connect to the mail server: %1\r\n\r\nNothing was sent. "
                                    "Check the network settings; a mailing that was waiting is sent at the next "
                                    "start.")
                         .arg(linkError));
        return;
    }

    // An update waiting in the program folder turns the run into the update installer.
    bool update = false;
    if (step(proc, [&] {
            QString updateFolder = Folders::programFolder() + QStringLiteral("update");
            if (modExtLib::FileExists(updateFolder)) {
                QStringList files;
                modExtLib::FindFiles(updateFolder, QStringLiteral("*.*"), files);
                update = !files.isEmpty();
            }
        }) == Flow::Leave)
        return;
    if (update) {
        m_updateMode = true;
        m_stopVisible = false;
        m_progressFullWidth = true;
        m_caption = QStringLiteral("Updating Brevant");
        Q_EMIT viewChanged();
        Q_EMIT showRequested();
        QCoreApplication::processEvents();
        m_timer3.start();
        return;
    }

    Q_EMIT showRequested();
    QCoreApplication::processEvents();

    bool noJob = false;
    if (step(proc, [&] {
            m_sDataFolder = modBrevant::GetFolder(modBrevant::DataFolder);
            m_sDatabaseName = QStringLiteral("bvn.mdb");
        }) == Flow::Leave)
        return;
    // A sender already at work on this data folder takes whatever job waits once its own is done.
    bool claimed = false;
    QString unclaimed;
    if (step(proc, [&] {
            try {
                claimed = modSenderInstance::claim();
            } catch (const BvnError &e) {
                unclaimed = e.description();
            }
        }) == Flow::Leave)
        return;
    if (!unclaimed.isEmpty()) {
        // The claim's file could not be written: no other sender holds the folder, and this one
        // cannot work on it. What waits there is left as it is.
        bool waits = false;
        step(proc, [&] { waits = clsSenderJob::waiting(m_passOver); });
        m_startFailed = true;
        endWithError(QStringLiteral("Brevsend cannot start: %1\r\n\r\nNothing was sent.").arg(unclaimed)
                     + (waits ? QStringLiteral(" The mailing is kept in %1 and goes out the next time Brevsend starts.")
                                    .arg(QDir::toNativeSeparators(modHandOver::folder()))
                              : QString()));
        return;
    }
    m_claimed = claimed;
    if (step(proc, [&] { noJob = !claimed || !clsSenderJob::waiting(m_passOver); }) == Flow::Leave)
        return;
    if (noJob) {
        m_bCanClose = true;
        unloadWindow();
        return;
    }

    if (step(proc, [&] { ReadFile(); }) == Flow::Leave)
        return;

    // No job taken: none complete was there, or the user was told why it waits.
    if (!m_bTaken) {
        if (!m_unloaded) {
            m_bCanClose = true;
            unloadWindow();
        }
        return;
    }

    // A job of response processing names no publication: the caption is then "Publish" alone.
    if (!m_sPublicationTitle.trimmed().isEmpty())
        m_caption = m_sPublicationTitle + QStringLiteral(": ") + m_caption;
    Q_EMIT viewChanged();

    if (step(proc, [&] {
            m_smtpLog.setPath(appDataFolder() + QStringLiteral("smtplog.txt"));
            m_smtpLog.setHold(true); // a message's lines go out together, once it is answered
            m_popLog.setPath(appDataFolder() + QStringLiteral("poplog.txt"));
            WriteFailure::removeFile(m_smtpLog.path());
            WriteFailure::removeFile(m_popLog.path());
        }) == Flow::Leave)
        return;

    if (!m_sRecipients.isEmpty())
        if (step(proc, [&] { applyAccount(); }) == Flow::Leave)
            return;

    if (step(proc, [&] { RunLines(); }) == Flow::Leave)
        return;
}

void clsBrevsend::ReadFile()
{
    const QString proc = QStringLiteral("frmPublish_ReadFile");
    // The job is looked at and taken whole: no writer renames another job's file in between. Not
    // held, the job is not taken: it waits for the next start.
    std::optional<clsHandOverLock> handOver;
    const auto locked = [&handOver](std::function<void()> body) {
        return clsHandOverLock::stepUnder(handOver, std::move(body));
    };
    if (step(proc, locked([] {}), false) == Flow::Leave)
        return;
    clsSenderJob::Files files;
    if (step(proc, locked([&] { files = clsSenderJob::locate(m_passOver); })) == Flow::Leave)
        return;
    // A job that has lost a file is never completed from another's: it is named and kept, and the
    // jobs after it may go. One handed over that way is taken as it is, so that the hand-over
    // folder is free for the next.
    // A job the sender cannot put under its own names stays where it was handed over, told why.
    auto cannotTake = [&](const std::function<void()> &put, const std::function<void()> &before) {
        try {
            put();
            return false;
        } catch (const std::exception &e) {
            before();
            endWithError(QStringLiteral("Brevsend cannot take the mailing from %1: %2\r\n\r\nNothing was sent. The "
                                        "mailing is kept there.")
                             .arg(QDir::toNativeSeparators(modHandOver::folder()), ErrorTrap::describe(e).description));
            return true;
        }
    };
    if (!files.missing.isEmpty() && !files.own
        && cannotTake([&] { clsSenderJob::keepPart(files); }, [&] { handOver.reset(); }))
        return;
    m_job.setNumber(files.number);
    if (!files.missing.isEmpty()) {
        m_jobKept = true;
        handOver.reset();
        tellMissing(files);
        return;
    }
    if (files.dat.isEmpty())
        return; // nothing is handed over

    // Until its recipients are read and found to agree with the note of how far it was sent,
    // nothing of the job is moved or changed: a run that cannot read them leaves it as it was.
    QByteArray bytes;
    if (step(proc, locked([&] { bytes = readWhole(files.dat); })) == Flow::Leave)
        return;
    // A note of how far a run came that tells of another recipients file: the file was changed or
    // damaged since, so who is still to receive the mailing cannot be told. Nothing of it is
    // sent and it stays as it is; the jobs after it may go.
    if (files.own && m_job.noteDisagrees(bytes.size())) {
        m_jobKept = true;
        handOver.reset(); // nothing is taken: the box holds nobody else up
        recordKept(modSenderJobs::KeptFor::File,
                   QStringLiteral("its recipients file, %1, does not agree with the note of how far it was sent")
                       .arg(QFileInfo(files.dat).fileName()));
        endWithError(QStringLiteral("The recipients file of this mailing, %1, does not agree with the note of how far it "
                                    "was sent, %2: it was changed or damaged after Brevsend last sent from it, so it "
                                    "cannot tell who is still to receive the mailing.\r\n\r\nNothing was sent. The "
                                    "mailing is kept in %3.")
                         .arg(QDir::toNativeSeparators(files.dat),
                              QFileInfo(clsSenderJob::posPath(files.number)).fileName(),
                              QDir::toNativeSeparators(modHandOver::folder())));
        return;
    }
    // Whether a run of the job noted how far it came, told before a take finished below notes it.
    const bool runNoted = files.own && m_job.hasNote();
    // A job handed over is taken into the sender's names before anything else is looked at: one
    // that cannot go yet (its content cannot be read, its settings are damaged) then waits there
    // under its own number with its reason, as a job kept after its take does, and the hand-over
    // folder is free for the next. A take cut short left the job's description under the name it
    // was handed over in. That take is finished first, so that the description stays with its job
    // whatever this start finds: a job kept here is passed over, and its description left in the
    // hand-over folder would be taken next as a job of its own, leaving this one without it for
    // good.
    // The report of lines left out names the recipients file as the job was found.
    const QString datName = QFileInfo(files.dat).fileName();
    if (!files.own || files.pub == modHandOver::defaultPubPath()) {
        const qint32 members = modSenderJobs::membersIn(bytes, files.own ? m_job.resumeLine(bytes.size()) : 0);
        const auto take = [&] {
            // The note of the messages on their way stands before the job's mark, as at every
            // take; one that cannot be made stops the run at its first note and tells why.
            m_journal.setPath(clsSendJournal::defaultPath());
            if (files.own) {
                m_journal.ensureFile();
            } else {
                try {
                    m_journal.ensureFile();
                } catch (const std::exception &) {
                }
            }
            clsSenderJob::take(files, bytes.size(), members);
        };
        if (cannotTake(take, [&] { handOver.reset(); }))
            return;
        files.own = true;
        files.pub = clsSenderJob::pubPath(files.number);
        files.dat = clsSenderJob::datPath(files.number);
    }
    // The job is the sender's own from here on: no box this start shows holds the hand-over
    // folder from the main window or from response processing.
    handOver.reset();
    const QString recipients = modHandOver::decodeText(bytes);
    // A job held that cannot go as it is waits, with its reason recorded before it is told, and
    // the jobs after it may go.
    if (!AttachmentFile(files.pub)) {
        m_jobKept = true;
        return;
    }
    // Without its database the run would send messages it cannot record: the run does not
    // begin, and the job stays for the next start.
    if (step(proc, [&] { m_data.open(m_sDataFolder + m_sDatabaseName); }, false) == Flow::Leave)
        return;
    if (files.own)
        m_jobName = m_job.name();
    if (step(proc, [&] { settleLeftBehind(runNoted); }, false) == Flow::Leave) {
        m_data.close();
        return;
    }
    QString settingsFile;
    QString why;
    if (!loadSettings(settingsFile, why) && why.isEmpty()) {
        // The user chose to leave on the report of the network settings.
        m_oSettings.reset();
        m_data.close();
        m_bCanClose = true;
        unloadWindow();
        return;
    }
    if (!why.isEmpty()) {
        m_oSettings.reset();
        m_data.close();
        endWithError(QStringLiteral("Brevsend cannot read the settings of this mailing from %1: %2\r\n\r\nNothing was "
                                    "sent. The mailing is kept in %3 and goes out the next time Brevsend starts.")
                         .arg(QDir::toNativeSeparators(settingsFile), why, QDir::toNativeSeparators(modHandOver::folder())));
        return;
    }
    // The members recorded since the job was handed over are its own: whatever its files say
    // later, they are never sent again.
    const clsSenderData::HandedOver since = clsSenderData::HandedOver::of(files.pub, files.dat);
    // A run that was killed is picked up after the last line it finished.
    const qint32 resume = files.own ? m_job.resumeLine(bytes.size()) : 0;
    // The note of the messages on their way stands before the job's mark, so that a start that
    // finds a job marked without it knows the note was lost, not yet made.
    try {
        m_journal.ensureFile();
    } catch (const std::exception &) {
        // The first note tried stops the run and tells why.
    }
    if (cannotTake([&] { m_jobName = clsSenderJob::take(files, bytes.size(), modSenderJobs::membersIn(bytes, resume)); },
                   [&] { m_data.close(); }))
        return;
    m_bTaken = true;
    m_datSize = bytes.size();
    handOver.reset();
    if (files.own)
        recordKept(modSenderJobs::KeptFor::Nothing);

    if (step(proc, [&] {
            m_lBatchMinutes = m_oSettings->m_lSendingBatchMinutes;
            m_lBatchNumber = m_oSettings->m_lSendingBatchNumber;
        }) == Flow::Leave)
        return;

    m_sRecipients = recipients;
    // A job of no lines is no damaged one: it ends as one whose every line was refused, noted in
    // the error file and told in one box.
    if (QString(recipients).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).isEmpty()) {
        m_bNoLines = true;
        if (step(proc, [&] {
                m_sErrors = QStringLiteral("%1: not sent, the mailing has no recipient lines")
                                .arg(datName);
                appendErrorFile();
            }) == Flow::Leave)
            return;
    }
    if (m_sRecipients.isEmpty())
        return;
    m_asLines = modHandOver::splitRecipients(m_sRecipients);
    m_lLastLine = qint32(m_asLines.size() - 1);
    m_lEndLine = m_lLastLine;
    m_lLine = qBound(0, resume, m_lEndLine);
    // A line left out is told in email_errors.dat before it goes from the job's file: a notice
    // that cannot be written keeps the job's files as they are, whatever the box is answered, and
    // nothing of it is sent; the next start tells it (going on would drop the line with its
    // notice in memory alone).
    auto keepWhole = [&] {
        m_bTaken = false;
        m_sErrors.clear(); // the next start, which reads the line again, tells it
        m_data.close();
    };
    if (step(proc, [&] { checkLines(datName); }, false) == Flow::Leave) {
        keepWhole();
        return;
    }
    if (step(proc, [&] { dropSentSince(since); }) == Flow::Leave)
        return;
    if (step(proc, [&] { leaveOutConfirmationsLeftBehind(); }, false) == Flow::Leave) {
        keepWhole();
        return;
    }
    // The job's file keeps only what is still to send: lines a killed run finished, members
    // settled above and lines left out never come back, whatever ends this run.
    const QString rest = restOfJob(m_lLine, true);
    if (rest != m_sRecipients) {
        try {
            m_job.keepRest(rest);
        } catch (const std::exception &e) {
            // The job's files stay as they are, its position note with them.
            m_bTaken = false;
            m_data.close();
            endWithError(QStringLiteral("Brevsend cannot write the rest of the mailing to %1: %2\r\n\r\nNothing was "
                                        "sent. The mailing is kept there.")
                             .arg(QDir::toNativeSeparators(clsSenderJob::datPath(files.number)),
                                  ErrorTrap::describe(e).description));
            return;
        }
        m_sRecipients = rest;
        m_asLines = modHandOver::splitRecipients(m_sRecipients);
        m_lLastLine = qint32(m_asLines.size() - 1);
        m_lEndLine = m_lLastLine;
        m_lLine = 0;
        m_datSize = m_sRecipients.toUtf8().size();
    }
    settleConfirmationsLeftBehind();
    // What the position note tells of the members still to send, from each line on.
    m_membersFrom.fill(0, m_lEndLine + 1);
    for (qint32 i = m_lEndLine - 1; i >= m_lLine; --i)
        m_membersFrom[i] = m_membersFrom[i + 1] + (m_asLines.at(i).isEmpty() ? 0 : 1);
}

void clsBrevsend::leaveOutConfirmationsLeftBehind()
{
    QStringList told;
    for (const clsSendJournal::Note &n : std::as_const(m_confirmationsLeft)) {
        // Its line where the note was made while the file is still that one, else the first line
        // like it still to send: the file was written anew without the lines done.
        qint32 at = -1;
        if (n.datSize == m_datSize && n.line >= 0 && n.line < m_lEndLine
            && clsSendJournal::digestOf(m_asLines.at(n.line)) == n.digest) {
            at = n.line;
        } else {
            for (qint32 i = m_lLine; i < m_lEndLine && at < 0; ++i)
                if (!m_asLines.at(i).isEmpty() && clsSendJournal::digestOf(m_asLines.at(i)) == n.digest)
                    at = i;
        }
        // A line before the one to go on from was answered before the run ended: nothing is
        // uncertain about it.
        if (at < m_lLine)
            continue;
        m_asLines[at].clear();
        told << n.address
                    + QStringLiteral(": Delivery uncertain: the sender ended while the server was taking this message. "
                                     "It is not sent again.");
    }
    // Told before the line is gone from the job's file, so that no end of the run loses it.
    modHandOver::appendErrorReport(m_sDataFolder, told);
}

void clsBrevsend::settleConfirmationsLeftBehind()
{
    for (const clsSendJournal::Note &n : std::as_const(m_confirmationsLeft)) {
        try {
            m_journal.settle(n);
        } catch (const std::exception &) {
            // The note stays: the next start finds its line gone from the job and lets it go.
        }
    }
    m_confirmationsLeft.clear();
}

void clsBrevsend::tellMissing(const clsSenderJob::Files &files)
{
    const int n = files.number;
    const QString missing = modSenderJobs::missingText(n, files.missing);
    try {
        m_data.open(m_sDataFolder + m_sDatabaseName); // for the name of its list
    } catch (const std::exception &) {
        // the list is named by its number
    }
    modSenderJobs::Summary job = modSenderJobs::summarize(clsSenderJob::pubPath(n), clsSenderJob::datPath(n), n);
    m_data.nameMailing(job);
    if (job.members > 0)
        job.members = membersStillToReceive(n, job.members);
    const QString mailing = describeMailing(job);
    m_data.close();
    recordKept(modSenderJobs::KeptFor::File, missing);
    endWithError(QStringLiteral("Brevsend cannot send this mailing: %1 from %2.\r\n\r\nThe mailing:\r\n%3"
                                "\r\n\r\nNothing was sent. The mailing is kept in %2, and the mailings after "
                                "it go out.")
                     .arg(missing, QDir::toNativeSeparators(modHandOver::folder()), mailing));
}

void clsBrevsend::recordKept(modSenderJobs::KeptFor why, const QString &detail)
{
    try {
        m_job.noteKept(why, detail);
    } catch (const std::exception &) {
        // Not recorded, the main program tells the mailing as one waiting, without the reason
        // the box of this run told.
    }
}

qint32 clsBrevsend::membersStillToReceive(int number, qint32 lines)
{
    // The lines from where the runs came, less the members a run has reached since the file was
    // written (recorded, or on the server's side when a run ended: those are never sent again),
    // as the next run that takes the job counts them.
    QFile f(clsSenderJob::datPath(number));
    if (!f.open(QIODevice::ReadOnly)) {
        clsSendJournal journal;
        journal.setPath(clsSendJournal::defaultPath());
        return qMax(0, lines - qint32(onTheirWayIn(number, journal.leftBehind()).size()));
    }
    const QByteArray bytes = f.readAll();
    const clsSenderData::HandedOver since = clsSenderData::HandedOver::of(clsSenderJob::pubPath(number), clsSenderJob::datPath(number));
    clsSendJournal journal;
    journal.setPath(clsSendJournal::defaultPath());
    const QList<clsSendJournal::Note> onTheirWay = journal.leftBehind();
    const QString jobName = modSenderJobs::note(number).job;
    const QStringList all = modHandOver::splitRecipients(modHandOver::decodeText(bytes));
    QHash<qint32, QSet<QString>> recorded;
    qint32 count = 0;
    try {
        for (qint32 i = modSenderJobs::notedLine(number, bytes.size()); i + 1 < all.size(); ++i) {
            const QString &line = all.at(i);
            if (line.isEmpty())
                continue;
            bool reached = false;
            if (modHandOver::isCustomLine(line)) {
                const QByteArray digest = clsSendJournal::digestOf(line);
                for (const clsSendJournal::Note &n : onTheirWay)
                    reached = reached || (n.custom() && n.job == jobName && n.digest == digest);
            } else {
                const modHandOver::OrdinaryLine parsed = modHandOver::parseOrdinaryLine(line);
                const qint32 issueID = parsed.issueID.toInt();
                const QString address = parsed.address.toLower();
                for (const clsSendJournal::Note &n : onTheirWay)
                    reached = reached || (!n.custom() && n.issueID == issueID && n.address.toLower() == address);
                if (!reached && since.isValid() && m_data.isOpen()) {
                    auto it = recorded.find(issueID);
                    if (it == recorded.end())
                        it = recorded.insert(issueID, m_data.recordedSince(issueID, since));
                    reached = it->contains(address);
                }
            }
            if (!reached)
                ++count;
        }
    } catch (const std::exception &) {
        return lines; // the records cannot be read: the lines tell
    }
    return count;
}

bool clsBrevsend::loadSettings(QString &file, QString &why)
{
    const QString folder = m_sDataFolder + QStringLiteral("Settings/");
    m_oSettings = std::make_unique<clsSettings>();
    file = folder + QStringLiteral("w.bvl");
    // Network settings that cannot be read are the user's to hear of, once a start, with the
    // copy of the damaged file kept beside it; answered Ignore, the mailing goes with their
    // defaults (no proxy), as in the other programs. Refused, the mailing would wait for ever.
    if (step(QStringLiteral("frmPublish_ReadFile"), [&] { m_oSettings->setWorkingFolder(m_sDataFolder); }) == Flow::Leave)
        return false;
    // The settings store reports a file it cannot read and goes on with defaults; a run on
    // defaults would send through no server at all, so here a report ends the intake, as an
    // error the store throws does.
    SettingsErrors::setReporter([&](qint32, const QString &description, const QString &, const QString &) -> qint32 {
        if (why.isEmpty())
            why = description;
        return 0; // leave
    });
    try {
        file = folder + (m_lPublicationID >= 0 ? QStringLiteral("p%1.bvl").arg(m_lPublicationID)
                                                : QStringLiteral("a%1.bvl").arg(-qint64(m_lPublicationID)));
        m_oSettings->setPublicationID(m_lPublicationID);
        if (why.isEmpty()) {
            file = folder + QStringLiteral("m%1.bvl").arg(m_lMailingListID);
            m_oSettings->setMailingListID(m_lMailingListID);
        }
    } catch (const std::exception &e) {
        why = ErrorTrap::describe(e).description;
    }
    SettingsErrors::setReporter({});
    return why.isEmpty();
}

void clsBrevsend::checkLines(const QString &fileName)
{
    // A line counts only with its CR LF: a file cut short must not send to the piece of an
    // address it ends in. Each line left out is reported with its number and is not kept.
    // An address no server would take (not usable, or too long) is refused here, shown cut
    // short: the member counts as failed and the address never reaches the mail server or a log.
    const bool complete = m_sRecipients.endsWith(QStringLiteral("\r\n"));
    const auto shown = modHandOver::shownValue;
    auto addressFault = [&](const QString &address) {
        if (!modHandOver::isUsableAddress(address))
            return QStringLiteral("\"%1\" is not a valid e-mail address").arg(shown(address));
        const QString fault = modHandOver::addressFault(address);
        return fault.isEmpty() ? fault : QStringLiteral("\"%1\": %2").arg(shown(address), fault);
    };
    for (qint32 i = m_lLine; i < m_lEndLine; ++i) {
        const QString line = m_asLines.at(i);
        if (line.isEmpty())
            continue;
        QString fault;
        if (i == m_lEndLine - 1 && !complete) {
            fault = QStringLiteral("the line is cut short (\"%1\")").arg(shown(line));
        } else if (modHandOver::isCustomLine(line)) {
            fault = addressFault(modHandOver::parseCustomLine(line).address);
        } else {
            const modHandOver::OrdinaryLine parsed = modHandOver::parseOrdinaryLine(line);
            bool ok = false;
            const qint32 id = parsed.issueID.toInt(&ok);
            if (!line.contains(QChar(modHandOver::FieldSeparator)) || !ok || id < 0
                || parsed.issueID != QString::number(id)) {
                fault = QStringLiteral("\"%1\" is not a valid issue number").arg(shown(parsed.issueID));
            } else {
                fault = addressFault(parsed.address);
                if (!fault.isEmpty())
                    ++m_lFailure;
            }
        }
        if (fault.isEmpty())
            continue;
        ++m_lRefusedLines;
        if (!m_sErrors.isEmpty())
            m_sErrors += QStringLiteral("\r\n");
        m_sErrors += QStringLiteral("Line %1 of %2: not sent, %3").arg(i + 1).arg(fileName, fault);
        m_asLines[i].clear();
    }
    appendErrorFile();
}

void clsBrevsend::dropSentSince(const clsSenderData::HandedOver &since)
{
    // A job was chosen from the members without a row when it was handed over, and its file
    // keeps only lines still to send when it was last written; those another job has reached
    // since (the rest of an earlier one, a job that went out while this one was kept) have their
    // row now and must not get the issue twice. A row from before the members were chosen stays
    // a resend.
    if (m_bPreview || !since.isValid())
        return;
    QHash<qint32, QSet<QString>> sent;
    for (qint32 i = m_lLine; i < m_lEndLine; ++i) {
        const QString &line = m_asLines.at(i);
        if (line.isEmpty() || modHandOver::isCustomLine(line))
            continue;
        const modHandOver::OrdinaryLine parsed = modHandOver::parseOrdinaryLine(line);
        const qint32 issueID = parsed.issueID.toInt();
        auto it = sent.find(issueID);
        if (it == sent.end())
            it = sent.insert(issueID, m_data.recordedSince(issueID, since));
        if (it->contains(parsed.address.toLower()))
            m_asLines[i].clear();
    }
}

bool clsBrevsend::AttachmentFile(const QString &pub)
{
    const QString proc = QStringLiteral("frmPublish_AttachmentFile");
    modHandOver::JobKeys job;
    QString refused;
    try {
        job = modHandOver::JobKeys::read(pub);
    } catch (const std::exception &e) {
        refused = ErrorTrap::describe(e).description;
    }
    auto key = [&](const char *name) { return job.value(QString::fromLatin1(name)); };
    auto number = [&](const char *name, qint32 &into) {
        const QString v = key(name);
        if (VB::IsNumeric(v))
            into = VB::CLng(v);
    };

    // The list is what the job cannot go without: a description that names none (an empty
    // file, a key missing or not a number) is refused and stays where it is.
    if (refused.isEmpty()) {
        const QString list = key("MailingListID").trimmed();
        bool ok = false;
        const qint32 id = list.toInt(&ok);
        if (list.isEmpty())
            refused = QStringLiteral("its key MailingListID is missing");
        else if (!ok || id <= 0)
            refused = QStringLiteral("its key MailingListID holds \"%1\", which is no mailing list number")
                          .arg(list.left(40));
        else
            m_lMailingListID = id;
    }
    // A mailing goes with the content its description names; only confirmation mails carry their
    // own, on their lines. One that names none would reach every member as headers alone.
    if (refused.isEmpty() && key("HTML").isEmpty() && key("Text").isEmpty() && !modHandOver::describesConfirmations(job))
        refused = QStringLiteral("it names no content to send, neither a page (HTML) nor a text (Text)");
    if (!refused.isEmpty()) {
        m_keptFor = modSenderJobs::KeptFor::File;
        m_keptDetail = QStringLiteral("its description, %1, cannot be used: %2").arg(QFileInfo(pub).fileName(), refused);
        recordKept(m_keptFor, m_keptDetail);
        endWithError(QStringLiteral("The description of this mailing, %1, cannot be used: %2.\r\n\r\nNothing was sent. "
                                    "The mailing is kept in %3.")
                         .arg(QDir::toNativeSeparators(pub), refused, QDir::toNativeSeparators(modHandOver::folder())));
        return false;
    }
    if (step(proc, [&] { number("PublicationID", m_lPublicationID); }) == Flow::Leave)
        return false;
    if (step(proc, [&] { number("TemplateID", m_lTemplateID); }) == Flow::Leave)
        return false;
    if (step(proc, [&] { number("IssueID", m_lIssueID); }) == Flow::Leave)
        return false;
    if (step(proc, [&] {
            m_sPublicationTitle = key("PublicationTitle");
            m_sSubjectLine = key("SubjectLine");
            m_bPreview = m_sSubjectLine.left(15) == QLatin1String("PREVIEW SAMPLE:");
            m_sAttachment = key("Attachment");
            m_sHTML = key("HTML");
            m_sText = key("Text");
        }) == Flow::Leave)
        return false;
    // The content is what the description names, and the description names only the files that
    // were there when the mailing was handed over. Each is read here, whole, before anything is
    // sent: a body or an attachment that is gone since (the Preview folder cleaned while the
    // mailing waited) or cannot be read (Brevsend may not read it, a folder in its place), or a
    // body that holds nothing (the main program never writes one: it was cut short since), would
    // fail every member's message or send one of headers alone. The mailing is not sent and
    // waits, with the files named, until they can be read.
    QStringList unread;
    bool allMissing = true;
    auto cannotRead = [&](const QString &path, const QString &why) {
        unread << QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), why);
        allMissing = allMissing && why == QLatin1String("it is missing");
    };
    // What is read here is what the run sends: the bodies as text, the attachment as its bytes.
    for (QString *body : {&m_sHTML, &m_sText}) {
        if (body->isEmpty())
            continue;
        const QString path = *body;
        QByteArray bytes;
        QString why = readContent(path, &bytes);
        const QString decoded = why.isEmpty() ? modExtLib::DecodeText(bytes) : QString();
        // A byte order mark, white space and line ends alone are a body of no text.
        if (why.isEmpty() && modExtLib::HoldsNoText(decoded))
            why = QStringLiteral("it is empty");
        if (why.isEmpty()) {
            *body = decoded;
        } else {
            cannotRead(path, why);
            body->clear();
        }
    }
    m_attached = {};
    if (!m_sAttachment.isEmpty()) {
        QByteArray bytes;
        if (const QString why = readContent(m_sAttachment, &bytes); !why.isEmpty())
            cannotRead(m_sAttachment, why);
        else
            m_attached = MimeMessage::attached(m_sAttachment, bytes);
    }
    if (!unread.isEmpty()) {
        const bool several = unread.size() > 1;
        m_keptFor = modSenderJobs::KeptFor::Content;
        m_keptDetail = unread.join(QStringLiteral(" and "));
        recordKept(m_keptFor, m_keptDetail);
        endWithError(QStringLiteral("The content of this mailing cannot be read: %1.\r\n\r\nNothing was sent. The "
                                    "mailing is kept in %2 and goes out the next time Brevsend starts once %3.")
                         .arg(m_keptDetail, QDir::toNativeSeparators(modHandOver::folder()),
                              allMissing ? (several ? QStringLiteral("these files are back") : QStringLiteral("the file is back"))
                                         : (several ? QStringLiteral("these files can be read")
                                                    : QStringLiteral("the file can be read"))));
        return false;
    }
    return true;
}

void clsBrevsend::RunLines()
{
    m_dStart = Clock::now();
    if (m_lLastLine > 0) {
        m_progressMax = m_lLastLine;
        Q_EMIT viewChanged();
    }
    // A job whose every line was refused at intake has nothing for the mail server.
    if (!m_sRecipients.isEmpty() && nextLineToSend(m_lLine - 1) < m_lEndLine) {
        SendIt();
    } else {
        m_jobDone = true;
        m_bCanClose = true;
        reportNothingSent();
        unloadWindow();
    }
}

void clsBrevsend::Timer3_Timer()
{
    // One tick installs the update or refuses it; either way the update folder is emptied and
    // the main program started again, so that a bad update never comes back at each start.
    m_timer3.stop();
    ++m_working;
    const auto worked = qScopeGuard([this] { endWork(); });
    clsUpdateInstaller installer(Folders::programFolder());
    installer.progress = [this](int percent) {
        setStatus(QStringLiteral("Copying files..."));
        setProgress(percent);
        QCoreApplication::processEvents();
    };
    QString failure;
    setStatus(QStringLiteral("Copying files..."));
    try {
        installer.Install();
    } catch (const std::exception &e) {
        failure = ErrorTrap::describe(e).description;
    }
    if (!installer.EmptyUpdateFolder() && failure.isEmpty())
        failure = QStringLiteral("The update was installed, but its folder %1 could not be emptied.").arg(installer.updateFolder());
    if (!failure.isEmpty())
        MessageBox::show(failure + QStringLiteral("\r\n\r\nBrevant starts again as it was."), MessageBox::Exclamation,
                         QStringLiteral("Update Not Installed"));
    setStatus(QStringLiteral("Restarting Brevant..."));
    // The second before the restart is a timer's: the window keeps drawing and answering.
    QTimer::singleShot(1000, this, [this] {
        if (!Ipc::startProgram(QStringLiteral("Brevant")))
            MessageBox::show(QStringLiteral("Brevant could not be started from %1.").arg(Folders::programFolder()),
                             MessageBox::Exclamation, QStringLiteral("Updating Brevant"));
        m_bCanClose = true;
        unloadWindow();
    });
}
