#include "sender/clsBrevsend.h"
#include "sender/clsUpdateInstaller.h"

#include "sender/modSenderInstance.h"
#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/SettingsErrors.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/Codec1252.h"
#include "platform/Folders.h"
#include "platform/Ipc.h"
#include "platform/MessageBox.h"
#include "platform/VBCompat.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <optional>

namespace {

constexpr int kRetry = modBrevant::ErrRetry;
constexpr int kContinue = modBrevant::ErrContinue;
constexpr int kAbort = modBrevant::ErrAbort; // leave with the normal mouse pointer back

constexpr long kHostNotFound = 11001;

// How often the row of an accepted message is tried, and the wait between tries, on top of the
// busy timeout each try waits for another program's write.
constexpr int kRecordAttempts = 5;
constexpr int kRecordRetryMs = 2000;

QString settledKey(qint32 issueID, const QString &address)
{
    return QString::number(issueID) + QLatin1Char(' ') + address.toLower();
}

// Why the run stops when a message cannot be noted before its data ends.
QString noteFailureText(const QString &why)
{
    return QStringLiteral("Brevsend cannot keep its note of the messages it sends: %1\r\n\r\nSending stops here.")
        .arg(why);
}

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

void removeFile(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw BvnError(BvnErr::PermissionDenied, QStringLiteral("Permission denied: ") + path);
}

// An address a message can go to: one '@' between a local part and a domain with a dot inside,
// nothing that would end or split the envelope's address. Kept wider than the address test of
// the member forms, so that an address the database holds is never refused here.
bool isUsableAddress(const QString &address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')))
        return false;
    const QString domain = address.mid(at + 1);
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    if (dot <= 0 || domain.endsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : address)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || QStringLiteral("<>,;:\\\"()[]").contains(c))
            return false;
    return true;
}

// The mail server as the user reads it in a box.
QString serverText(const QString &host, int port)
{
    if (host.trimmed().isEmpty())
        return QStringLiteral("(none: the mailing list names no mail server)");
    return QStringLiteral("%1, port %2").arg(host).arg(port);
}

// Header values are single lines: a merged value never adds a header of its own.
QString oneLine(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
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

clsBrevsend::Flow clsBrevsend::step(const QString &procedure, const std::function<void()> &body, bool mayContinue)
{
    while (true) {
        try {
            body();
            return Flow::Next;
        } catch (const std::exception &e) {
            const ErrorTrap::Described d = ErrorTrap::describe(e);
            const int answer = modBrevant::ReportError(qint32(d.number), d.description, procedure, QString());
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
// Start-up and job intake

void clsBrevsend::Form_Load()
{
    const QString proc = QStringLiteral("frmPublish_Form_Load");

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
    if (step(proc, [&] { claimed = modSenderInstance::claim(); }) == Flow::Leave)
        return;
    if (step(proc, [&] { noJob = !claimed || !clsSenderJob::waiting(); }) == Flow::Leave)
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

    m_caption = m_sPublicationTitle + QStringLiteral(": ") + m_caption;
    Q_EMIT viewChanged();

    if (step(proc, [&] {
            m_smtpLog.setPath(appDataFolder() + QStringLiteral("smtplog.txt"));
            m_smtpLog.setHold(true); // a message's lines go out together, once it is answered
            m_popLog.setPath(appDataFolder() + QStringLiteral("poplog.txt"));
            removeFile(m_smtpLog.path());
            removeFile(m_popLog.path());
        }) == Flow::Leave)
        return;

    if (!m_sRecipients.isEmpty())
        if (step(proc, [&] { applyAccount(); }) == Flow::Leave)
            return;

    if (step(proc, [&] { RunLines(); }) == Flow::Leave)
        return;
}

void clsBrevsend::applyAccount()
{
    if (!m_oSettings)
        return;
    clsSettings &s = *m_oSettings;
    if (s.m_lSMTPFirewallType > 0)
        m_oSMTP->setProxy(s.m_lSMTPFirewallType, s.m_sSMTPFirewallHost, s.m_sSMTPFirewallLogin,
                          s.m_sSMTPFirewallPassword, s.m_lSMTPFirewallPort);
    if (!s.m_sSendingLoginName.isEmpty() && !s.m_sSendingPassword.isEmpty() && s.m_lSendingAuthenticationRequired == 1)
        m_oSMTP->setAuthentication(true, s.m_sSendingLoginName, s.m_sSendingPassword, 1);
    else
        m_oSMTP->setAuthentication(false);
    m_oSMTP->setServer(s.m_sSendingSMTPServer, s.m_lSendingSMTPPort);
    m_smtpLog.setSecret(s.m_sSendingPassword);
    m_popLog.setSecret(s.m_sSendingPassword);
}

void clsBrevsend::ReadFile()
{
    const QString proc = QStringLiteral("frmPublish_ReadFile");
    // The job is looked at and taken whole: no writer renames another job's file in between.
    std::optional<clsHandOverLock> handOver;
    if (step(proc, [&] { handOver.emplace(); }) == Flow::Leave)
        return;
    clsSenderJob::Files files;
    if (step(proc, [&] { files = clsSenderJob::locate(); }) == Flow::Leave)
        return;
    if (files.dat.isEmpty())
        return; // the description waits for its recipients file

    // Until the job is found sound and everything to send it is at hand, nothing of it is
    // moved or changed: a run that cannot begin leaves it as it was.
    QByteArray bytes;
    if (step(proc, [&] { bytes = readWhole(files.dat); }) == Flow::Leave)
        return;
    const QString recipients = modHandOver::decodeText(bytes);
    if (!AttachmentFile(files.pub))
        return;
    // Without its database the run would send messages it cannot record: the run does not
    // begin, and the job stays for the next start.
    if (step(proc, [&] { m_data.open(m_sDataFolder + m_sDatabaseName); }, false) == Flow::Leave)
        return;
    if (step(proc, [&] { settleLeftBehind(); }, false) == Flow::Leave) {
        m_data.close();
        return;
    }
    QString settingsFile;
    QString why;
    if (!loadSettings(settingsFile, why)) {
        m_oSettings.reset();
        m_data.close();
        endWithError(QStringLiteral("Brevsend cannot read the settings of this mailing from %1: %2\r\n\r\nNothing was "
                                    "sent. The mailing is kept in %3 and goes out the next time Brevsend starts.")
                         .arg(QDir::toNativeSeparators(settingsFile), why, QDir::toNativeSeparators(modHandOver::folder())));
        return;
    }
    QString takeError;
    try {
        clsSenderJob::take(files);
    } catch (const std::exception &e) {
        takeError = ErrorTrap::describe(e).description;
    }
    if (!takeError.isEmpty()) {
        m_data.close();
        endWithError(QStringLiteral("Brevsend cannot take the mailing from %1: %2\r\n\r\nNothing was sent. The mailing is "
                                    "kept there.")
                         .arg(QDir::toNativeSeparators(modHandOver::folder()), takeError));
        return;
    }
    m_bTaken = true;
    m_datSize = bytes.size();
    const QDateTime written = QFileInfo(clsSenderJob::datPath()).lastModified();
    // A run that was killed is picked up after the last line it finished.
    const qint32 resume = files.own ? clsSenderJob::resumeLine(m_datSize) : 0;
    handOver.reset();

    if (step(proc, [&] {
            m_lBatchMinutes = m_oSettings->m_lSendingBatchMinutes;
            m_lBatchNumber = m_oSettings->m_lSendingBatchNumber;
        }) == Flow::Leave)
        return;

    m_sRecipients = recipients;
    if (m_sRecipients.isEmpty())
        return;
    m_asLines = modHandOver::splitRecipients(m_sRecipients);
    m_lLastLine = qint32(m_asLines.size() - 1);
    m_lEndLine = m_lLastLine;
    m_lLine = qBound(0, resume, m_lEndLine);
    if (step(proc, [&] { checkLines(QFileInfo(files.dat).fileName()); }) == Flow::Leave)
        return;
    if (!files.own && step(proc, [&] { dropSentSince(written); }) == Flow::Leave)
        return;
    // The job's file keeps only what is still to send: lines a killed run finished, members
    // settled above and lines left out never come back, whatever ends this run.
    const QString rest = restOfJob(m_lLine, true);
    if (rest == m_sRecipients)
        return;
    try {
        clsSenderJob::keepRest(rest);
    } catch (const std::exception &e) {
        // The job's files stay as they are, its position note with them.
        m_bTaken = false;
        m_data.close();
        endWithError(QStringLiteral("Brevsend cannot write the rest of the mailing to %1: %2\r\n\r\nNothing was sent. "
                                    "The mailing is kept there.")
                         .arg(QDir::toNativeSeparators(clsSenderJob::datPath()), ErrorTrap::describe(e).description));
        return;
    }
    m_sRecipients = rest;
    m_asLines = modHandOver::splitRecipients(m_sRecipients);
    m_lLastLine = qint32(m_asLines.size() - 1);
    m_lEndLine = m_lLastLine;
    m_lLine = 0;
    m_datSize = m_sRecipients.toUtf8().size();
}

bool clsBrevsend::loadSettings(QString &file, QString &why)
{
    // The settings store reports a file it cannot read and goes on with defaults; a run on
    // defaults would send through no server at all, so here a report ends the intake, as an
    // error the store throws does.
    SettingsErrors::setReporter([&](qint32, const QString &description, const QString &, const QString &) -> qint32 {
        if (why.isEmpty())
            why = description;
        return 0; // leave
    });
    const QString folder = m_sDataFolder + QStringLiteral("Settings/");
    try {
        m_oSettings = std::make_unique<clsSettings>();
        file = folder + QStringLiteral("w.bvl");
        m_oSettings->setWorkingFolder(m_sDataFolder);
        if (why.isEmpty()) {
            file = folder + (m_lPublicationID >= 0 ? QStringLiteral("p%1.bvl").arg(m_lPublicationID)
                                                    : QStringLiteral("a%1.bvl").arg(-qint64(m_lPublicationID)));
            m_oSettings->setPublicationID(m_lPublicationID);
        }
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
    const bool complete = m_sRecipients.endsWith(QStringLiteral("\r\n"));
    auto shown = [](QString value) {
        for (QChar &c : value)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                c = QLatin1Char(' ');
        value = value.simplified();
        return value.size() > 60 ? value.left(60) + QStringLiteral("...") : value;
    };
    for (qint32 i = m_lLine; i < m_lEndLine; ++i) {
        const QString line = m_asLines.at(i);
        if (line.isEmpty())
            continue;
        QString fault;
        if (i == m_lEndLine - 1 && !complete) {
            fault = QStringLiteral("the line is cut short (\"%1\")").arg(shown(line));
        } else if (modHandOver::isCustomLine(line)) {
            const QString address = modHandOver::parseCustomLine(line).address;
            if (!isUsableAddress(address))
                fault = QStringLiteral("\"%1\" is no valid e-mail address").arg(shown(address));
        } else {
            const modHandOver::OrdinaryLine parsed = modHandOver::parseOrdinaryLine(line);
            bool ok = false;
            const qint32 id = parsed.issueID.toInt(&ok);
            if (!line.contains(QChar(modHandOver::FieldSeparator)) || !ok || id < 0
                || parsed.issueID != QString::number(id))
                fault = QStringLiteral("\"%1\" is no valid issue number").arg(shown(parsed.issueID));
            else if (!isUsableAddress(parsed.address))
                fault = QStringLiteral("\"%1\" is no valid e-mail address").arg(shown(parsed.address));
        }
        if (fault.isEmpty())
            continue;
        if (!m_sErrors.isEmpty())
            m_sErrors += QStringLiteral("\r\n");
        m_sErrors += QStringLiteral("Line %1 of %2: not sent, %3").arg(i + 1).arg(fileName, fault);
        m_asLines[i].clear();
    }
    appendErrorFile();
}

void clsBrevsend::dropSentSince(const QDateTime &written)
{
    // A job handed over while the rest of an earlier one waited was chosen from the members
    // without a row then; those the earlier rest has reached since have their row now and
    // must not get the issue twice. A row from before the job was written stays a resend.
    if (m_bPreview || !written.isValid())
        return;
    const QDateTime since(written.date(), QTime(written.time().hour(), written.time().minute(), written.time().second()));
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
    if (!refused.isEmpty()) {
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
    if (step(proc, [&] {
            if (!m_sAttachment.isEmpty() && !modExtLib::FileExists(m_sAttachment))
                m_sAttachment.clear();
        }) == Flow::Leave)
        return false;
    for (QString *body : {&m_sHTML, &m_sText}) {
        if (step(proc, [&] {
                if (body->isEmpty())
                    return;
                if (modExtLib::FileExists(*body))
                    *body = modHandOver::decodeText(readWhole(*body));
                else
                    body->clear();
            }) == Flow::Leave)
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
    if (!m_sRecipients.isEmpty()) {
        SendIt();
    } else {
        m_jobDone = true;
        m_bCanClose = true;
        unloadWindow();
    }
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
                const int answer = modBrevant::ReportError(qint32(d.number), d.description, proc, QString());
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

    setBusy(true);
    setStatus(QStringLiteral("Connecting..."));

    if (trap([&] {
            compileBodies();
            m_data.beginPass(m_lMailingListID, m_lTemplateID);
        }) == Flow::Leave)
        return leave();

    while (m_lLine < m_lEndLine && !m_bStop) {
        // Renew a connection that is gone, or that the server complained on.
        bool connected = true;
        if (m_inFlight && (m_oSMTP->state() != SmtpLink::Connected || m_bServerError))
            stashInFlight(); // its answer is taken before the connection goes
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
            // Nothing more can go out now: the rest of the job waits for the next start, and
            // the window does not stay behind.
            connectionLost(m_lLine);
            return;
        }
        m_bServerError = false;

        // A batch pause comes before a further line, never after the last one.
        if (m_lBatchNumber > 0 && m_lBatchCount >= m_lBatchNumber) {
            setStatus(pauseText(m_lBatchMinutes));
            m_lBatchCount = 0;
            m_lPauseMinutes = 0;
            m_timer2.start();
            break;
        }

        if (m_lFailuresInRow > 2) {
            const int answer = MessageBox::show(
                QStringLiteral("The last 3 emails sent encountered errors. This is unusual and you may want to consider "
                               "stopping the process and wait until later as there may be a problem with the Internet "
                               "at the moment.\r\n\r\nWould you like to stop now? You can resume the process later."),
                MessageBox::YesNo | MessageBox::DefaultButton1, QStringLiteral("There may be a problem..."));
            if (answer == MessageBox::Yes) {
                m_bStop = true;
                Q_EMIT viewChanged();
                break;
            }
        }

        if (trap([&] {
                if (m_oSMTP->state() != SmtpLink::Connected || m_bServerError) {
                    m_oSMTP->disconnectFromServer();
                    m_oSMTP->connectToServer();
                }
            }) == Flow::Leave)
            return leave();

        const QString line = m_asLines.value(m_lLine);
        if (!line.isEmpty() && !isSettled(line)) {
            Prepared p;
            bool ready = false;
            std::optional<InFlight> flight;
            if (m_inFlight && m_inFlight->line == m_lLine) {
                flight = std::move(m_inFlight);
                m_inFlight.reset();
                p.line = flight->line;
                p.message = flight->message;
                ready = true;
            } else if (m_ahead && m_ahead->line == m_lLine) {
                p = std::move(*m_ahead);
                takeWire(p);
                ready = true;
            }
            m_ahead.reset();
            if (!ready && trap([&] {
                    p = prepare(m_lLine);
                    ready = true;
                }) == Flow::Leave)
                return leave();
            if (ready) {
                const Message &message = p.message;
                SendOutcome outcome;
                if (flight) {
                    // Handed on while the line before was answered: the next one goes out now,
                    // then this one's answer is taken.
                    if (!flight->outcome)
                        sendAhead(m_lLine);
                    outcome = flight->outcome ? *flight->outcome : takeOutcome(flight->ticket);
                } else {
                    // A message that gets a row is noted before its data ends, so a run that
                    // ends before the row is written leaves word of it for the next start: by
                    // the link's hook just before the end of data goes out where the link tells
                    // that moment (the server cannot have the message before), else here.
                    if (!m_oSMTP->tellsEndOfData() && !noteMessage(message))
                        return;
                    if (p.composeFailure) {
                        outcome = *p.composeFailure;
                    } else {
                        const int ticket = submitMail(p);
                        sendAhead(m_lLine);
                        if (!m_inFlight)
                            prepareAhead(m_lLine);
                        outcome = takeOutcome(ticket);
                    }
                }
                if (!m_noteError.isEmpty() && stopForNote(message, outcome, m_lLine))
                    return;
                if (!completeMessage(message, outcome, m_lLine))
                    return leave();
                if (m_unloaded)
                    return;
                if (!m_noteError.isEmpty()) {
                    keepJobAndStop(noteFailureText(m_noteError), m_lLine + 1);
                    return;
                }
                // After a failure the next message goes on a connection made anew: one handed on
                // ahead that the server never got is sent again in its turn.
                if (!m_bAccepted && m_inFlight) {
                    stashInFlight();
                    if (!m_inFlight->outcome->accepted && m_inFlight->outcome->notSent) {
                        settleNote(m_inFlight->message);
                        m_inFlight.reset();
                    }
                }
            }

            ++m_lBatchCount;
            setStatus(QStringLiteral("Sent: %1 out of %2").arg(m_lLine + 1).arg(m_progressMax));
            setProgress(m_progressValue + 1);
            waitBetweenMessages();
        }

        ++m_lLine;
        QCoreApplication::processEvents();
    }
    if (m_unloaded)
        return;
    // A message handed on ahead has gone out: its answer counts in this pass.
    if (m_inFlight) {
        stashInFlight();
        const InFlight flight = std::move(*m_inFlight);
        m_inFlight.reset();
        if (!m_noteError.isEmpty() && stopForNote(flight.message, *flight.outcome, flight.line))
            return;
        if (!completeMessage(flight.message, *flight.outcome, flight.line))
            return leave();
        if (m_unloaded)
            return;
        if (!m_noteError.isEmpty()) {
            keepJobAndStop(noteFailureText(m_noteError), flight.line + 1);
            return;
        }
        ++m_lBatchCount;
        setStatus(QStringLiteral("Sent: %1 out of %2").arg(flight.line + 1).arg(m_progressMax));
        setProgress(m_progressValue + 1);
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
        unloadWindow();
    }
}

bool clsBrevsend::noteMessage(const Message &message)
{
    if (message.custom || m_bPreview)
        return true;
    try {
        m_journal.noteInFlight(message.issueID, message.to);
        return true;
    } catch (const std::exception &e) {
        keepJobAndStop(noteFailureText(ErrorTrap::describe(e).description), m_lLine);
        return false;
    }
}

int clsBrevsend::submitMail(const Prepared &p)
{
    const int ticket = m_oSMTP->submit(p.mail);
    if (m_oSMTP->tellsEndOfData() && needsNote(p.message))
        m_notesByTicket.insert(ticket, {p.message.issueID, p.message.to});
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
        m_journal.noteInFlight(note.issueID, note.address);
        return true;
    } catch (const std::exception &e) {
        // The message is held back; the run stops once the answers are in.
        m_noteError = ErrorTrap::describe(e).description;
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
    keepJobAndStop(noteFailureText(m_noteError), line);
    return true;
}

void clsBrevsend::settleNote(const Message &message)
{
    if (message.custom || m_bPreview)
        return;
    try {
        m_journal.settle(message.issueID, message.to);
    } catch (const std::exception &) {
        // The note stays: the next start records the member once, which it is not.
    }
}

bool clsBrevsend::completeMessage(const Message &message, const SendOutcome &outcome, qint32 line)
{
    finishMail(outcome, message.to);
    flushSmtpLog();
    if (!message.custom && m_bAccepted && !m_bPreview && !recordAccepted(message)) {
        keepJobAndStop(QStringLiteral("The message to %1 went out, but the database (bvn.mdb) cannot record it: "
                                      "%2\r\n\r\nSending stops here. The message is recorded at the next start, "
                                      "and the rest of the mailing stays to be sent then.")
                           .arg(message.to, m_recordError),
                       line + 1);
        return true;
    }
    return step(QStringLiteral("frmPublish_SendIt"), [&] { recordMessage(message, line); }) == Flow::Next;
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
    qint32 next = afterLine + 1;
    while (next < m_lEndLine && (m_asLines.value(next).isEmpty() || isSettled(m_asLines.value(next))))
        ++next;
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
            m_journal.noteInFlight(p.message.issueID, p.message.to);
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

QString clsBrevsend::fromField() const
{
    const QString orgName = m_oSettings ? m_oSettings->m_sSendingOrgName : QString();
    const QString email = m_oSettings ? m_oSettings->m_sSendingEmail : QString();
    return orgName.isEmpty() ? email : QStringLiteral("\"%1\" <%2>").arg(orgName, email);
}

clsBrevsend::Message clsBrevsend::prepareLine(const QString &line)
{
    Message m;
    m.from = fromField();
    if (modHandOver::isCustomLine(line)) {
        const modHandOver::CustomLine c = modHandOver::parseCustomLine(line);
        m.custom = true;
        m.to = c.address;
        m.text = c.text;
        m.html = c.html;
        m.subject = c.subject;
        m.textOnly = c.html.isEmpty();
        return m;
    }

    const modHandOver::OrdinaryLine parsed = modHandOver::parseOrdinaryLine(line);
    m.issueID = VB::CLng(parsed.issueID);
    m.to = parsed.address;

    const clsSenderData::Member member = m_data.findMember(m.to);
    const QVector<modMergeValue::Field> &fields = m_data.memberFields();
    QVector<QString> values(fields.size());
    const auto defaults = [this](const QString &f) { return m_data.mergeDefault(f); };
    // The HTML part takes a member's value as text (escaped), a merge default as the HTML it is.
    QVector<QString> htmlValues(fields.size());
    for (int i : m_mergedFields) { // only the fields the job's tags name need a value
        bool fromDefault = false;
        values[i] = modMergeValue::forField(fields[i], member.values.value(i), member.found, defaults, &fromDefault);
        htmlValues[i] = fromDefault ? values[i] : values[i].toHtmlEscaped();
    }

    m.html = m_htmlMerge.merge(htmlValues);
    m.text = m_textMerge.merge(values);
    m.subject = m_subjectMerge.merge(values);
    m.textOnly = member.textOnly == 1;
    m.attachment = m_sAttachment;
    return m;
}

void clsBrevsend::recordMessage(const Message &message, qint32 line)
{
    // The line is noted done before its note in the journal is settled: a run killed between
    // the two leaves the member settled at the next start, never sent twice.
    noteDone(line);
    if (message.custom)
        return; // confirmation mails are neither counted nor recorded
    if (!m_bAccepted) {
        ++m_lFailure;
        if (!m_bPreview)
            m_journal.settle(message.issueID, message.to); // the server refused it: nothing is uncertain
        return;
    }
    if (m_bPreview)
        return;
    // recordAccepted has written the row: the note is settled.
    ++m_lSuccessful;
    m_journal.settle(message.issueID, message.to);
}

void clsBrevsend::noteDone(qint32 line)
{
    m_lDone = qMax(m_lDone, line + 1);
    if (!m_bTaken || m_posBroken)
        return;
    try {
        m_job.notePosition(m_lDone, m_datSize);
    } catch (const std::exception &) {
        // Without the note only a run that is killed sends its finished lines again; every
        // other end keeps just the rest, from what the run itself knows.
        m_posBroken = true;
    }
}

bool clsBrevsend::recordAccepted(const Message &message)
{
    // What the server took is on record the moment it took it: the row is never passed over.
    // A database busy with another program's work is waited for (the busy timeout, then a
    // few more tries); one that stays unusable ends the run.
    for (int attempt = 0; attempt < kRecordAttempts; ++attempt) {
        if (attempt > 0)
            Clock::waitMs(kRecordRetryMs);
        try {
            m_data.recordIssueMember(message.issueID, message.to, Clock::now());
            return true;
        } catch (const std::exception &e) {
            m_recordError = ErrorTrap::describe(e).description;
        }
    }
    return false;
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

void clsBrevsend::settleLeftBehind()
{
    m_journal.setPath(clsSendJournal::defaultPath());
    const QList<clsSendJournal::Note> notes = m_journal.leftBehind();
    if (notes.isEmpty()) {
        m_journal.clear(); // what is there is settled, or a note cut short
        return;
    }
    // The server may have taken these messages: each is recorded once and never sent again,
    // and the user learns which deliveries are uncertain.
    for (const clsSendJournal::Note &n : notes) {
        if (!m_settled.contains(settledKey(n.issueID, n.address)))
            m_data.recordIssueMember(n.issueID, n.address, Clock::now());
        m_settled.insert(settledKey(n.issueID, n.address));
    }
    QString lines;
    for (const clsSendJournal::Note &n : notes)
        lines += (lines.isEmpty() ? QString() : QStringLiteral("\r\n")) + n.address
                 + QStringLiteral(": Delivery uncertain: the sender ended while the server was taking this message. "
                                  "It is recorded as sent and is not sent again.");
    const QString before = m_sErrors;
    m_sErrors = lines;
    appendErrorFile();
    m_sErrors = before;
    m_journal.clear();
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

QString clsBrevsend::settleJob(qint32 fromLine)
{
    if (!m_bTaken)
        return QString();
    m_bTaken = false;
    m_job.close();
    try {
        if (m_jobDone)
            clsSenderJob::finish();
        else
            clsSenderJob::keepRest(restOfJob(fromLine));
    } catch (const std::exception &e) {
        return ErrorTrap::describe(e).description;
    }
    return QString();
}

void clsBrevsend::keepJobAndStop(const QString &text, qint32 fromLine, const QString &title)
{
    setBusy(false);
    // A message handed on ahead: taken, its note stays for the next start to record it (and its
    // line is then passed over); not taken, its note goes and its line is sent next time.
    if (m_inFlight) {
        stashInFlight();
        if (!m_inFlight->outcome->accepted)
            settleNote(m_inFlight->message);
        m_inFlight.reset();
    }
    QString message = text;
    const QString failed = settleJob(qMax(fromLine, m_lDone));
    if (!failed.isEmpty())
        message += QStringLiteral("\r\n\r\nThe rest of the mailing could not be kept: ") + failed;
    m_oSMTP->disconnectFromServer();
    if (!message.isEmpty()) {
        setStatus(QStringLiteral("Sending stopped."));
        MessageBox::show(message, MessageBox::OKOnly | MessageBox::Critical,
                         title.isEmpty() ? QStringLiteral("Unable to Send") : title);
    }
    m_data.endPass();
    m_bCanClose = true;
    unloadWindow();
}

void clsBrevsend::endWithError(const QString &text)
{
    setBusy(false);
    Q_EMIT showRequested();
    setStatus(QStringLiteral("Unable to send."));
    MessageBox::show(text, MessageBox::OKOnly | MessageBox::Critical, QStringLiteral("Unable to Send"));
    m_bCanClose = true;
    unloadWindow();
}

void clsBrevsend::waitBetweenMessages()
{
    const qint32 seconds = m_oSettings ? m_oSettings->m_lSendingSeconds : 0;
    if (seconds < 1)
        return;
    QDateTime noted = Clock::now();
    noted.setTime(QTime(noted.time().hour(), noted.time().minute(), noted.time().second()));
    const QDateTime until = noted.addSecs(seconds);
    while (Clock::now() <= until) {
        const qint64 left = Clock::now().msecsTo(until) + 1;
        Clock::waitMs(int(std::clamp<qint64>(left, 1, 250)));
    }
}

void clsBrevsend::appendErrorFile()
{
    if (m_sErrors.isEmpty())
        return;
    QFile f(m_sDataFolder + QStringLiteral("email_errors.dat"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw BvnError(BvnErr::PermissionDenied, QStringLiteral("Permission denied: ") + f.fileName());
    while (!m_sErrors.isEmpty()) {
        const qsizetype at = m_sErrors.indexOf(QStringLiteral("\r\n"));
        const QString one = at < 0 ? m_sErrors : m_sErrors.left(at);
        const QByteArray bytes = Codec1252::fromUnicode(one + QStringLiteral("\r\n"));
        if (f.write(bytes) != bytes.size())
            throw BvnError(BvnErr::DiskFull, QStringLiteral("Disk full: ") + f.fileName());
        m_sErrors = at < 0 ? QString() : m_sErrors.mid(at + 2);
    }
}

QString clsBrevsend::connectionFailureText(const QString &why) const
{
    const QString kept = m_lDone == 0 ? QStringLiteral("Nothing was sent. The mailing is kept and goes out the next "
                                                       "time Brevsend starts.")
                                      : QStringLiteral("Nothing more was sent. The rest of the mailing is kept and goes "
                                                       "out the next time Brevsend starts.");
    if (m_connectHostLost)
        return QStringLiteral("It appears as though you can't connect to the server, which could be for a few "
                              "reasons.\r\n\r\nYou might not be connected to the Internet at the moment, or you "
                              "may have misspelled the name of your mail server.\r\n\r\nRe-check your Internet "
                              "connection and your mailing list settings and try again.\r\n\r\nMail server: %1\r\n\r\n%2")
            .arg(m_connectServer, kept);
    return QStringLiteral("Brevsend cannot connect to the mail server %1: %2\r\n\r\n%3").arg(m_connectServer, why, kept);
}

void clsBrevsend::connectionLost(qint32 fromLine)
{
    if (m_connectServer.isEmpty() && m_oSettings)
        m_connectServer = serverText(m_oSettings->m_sSendingSMTPServer, m_oSettings->m_lSendingSMTPPort);
    QString text;
    if (m_connectHostLost || !m_connectError.isEmpty()) {
        if (!m_bPreview)
            m_lFailure = m_lLastLine - m_lSuccessful;
        text = connectionFailureText(m_connectError);
    }
    keepJobAndStop(text, fromLine, QStringLiteral("Unable to Connect to Server"));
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

void clsBrevsend::Timer3_Timer()
{
    // One tick installs the update or refuses it; either way the update folder is emptied and
    // the main program started again, so that a bad update never comes back at each start.
    m_timer3.stop();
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

// ---------------------------------------------------------------------------------------------
// The mail server

bool clsBrevsend::Connection()
{
    if (!m_oSettings)
        return false;
    clsSettings &s = *m_oSettings;
    bool result = false;
    m_connectError.clear();
    m_connectHostLost = false;
    m_connectServer.clear();
    enum Step { Proxy, Auth, Pop, PopCheck, AuthOff, Connect, Done };
    int next = Proxy;
    bool authenticated = false;

    while (next != Done) {
        const int current = next;
        try {
            switch (current) {
            case Proxy:
                if (s.m_lSMTPFirewallType > 0)
                    m_oSMTP->setProxy(s.m_lSMTPFirewallType, s.m_sSMTPFirewallHost, s.m_sSMTPFirewallLogin,
                                      s.m_sSMTPFirewallPassword, s.m_lSMTPFirewallPort);
                next = Auth;
                break;
            case Auth:
                authenticated = !s.m_sSendingLoginName.isEmpty() && !s.m_sSendingPassword.isEmpty()
                                && s.m_lSendingAuthenticationRequired == 1;
                if (authenticated) {
                    m_oSMTP->setAuthentication(true, s.m_sSendingLoginName, s.m_sSendingPassword, 1);
                    next = Connect;
                } else {
                    next = (!s.m_sSendingPOPServer.isEmpty() && s.m_lSendingIMAP == 0) ? Pop : AuthOff;
                }
                break;
            case Pop:
                next = PopCheck;
                m_oPOP->setMode(true);
                m_oPOP->setServer(s.m_sSendingPOPServer);
                m_oPOP->setLogin(s.m_sSendingLoginName, s.m_sSendingPassword);
                m_oPOP->connectToServer();
                break;
            case PopCheck:
                next = AuthOff;
                if (m_oPOP->state() == PopLink::LoggedIn) {
                    m_oPOP->disconnectFromServer();
                } else {
                    setBusy(false);
                    const int answer = MessageBox::show(
                        QStringLiteral("There's a problem with your POP account settings. This might have an effect on "
                                       "your ability to send out your newsletter.\r\n\r\nDo you wish to continue?"),
                        MessageBox::YesNo | MessageBox::DefaultButton2, QStringLiteral("POP Connection Error"));
                    if (answer == MessageBox::Yes) {
                        setBusy(true);
                    } else {
                        setStatus(QStringLiteral("Done."));
                        setProgress(0);
                        return false;
                    }
                }
                break;
            case AuthOff:
                m_oSMTP->setAuthentication(false);
                next = Connect;
                break;
            case Connect:
                next = Done;
                m_oSMTP->setServer(s.m_sSendingSMTPServer, s.m_lSendingSMTPPort);
                m_oSMTP->connectToServer();
                result = m_oSMTP->state() == SmtpLink::Connected;
                break;
            }
        } catch (const std::exception &e) {
            // One answer for every failure to reach the server (refused, not found, login or
            // encryption refused): the caller keeps the job and ends the run with one box.
            const ErrorTrap::Described d = ErrorTrap::describe(e);
            m_connectHostLost = isHostNotFound(d.number) || (current == Pop && m_oPOP->lastErrorNumber() == kHostNotFound);
            m_connectError = d.description.isEmpty() ? QStringLiteral("error %1").arg(d.number) : d.description;
            m_connectServer = current == Pop ? s.m_sSendingPOPServer
                                             : serverText(s.m_sSendingSMTPServer, s.m_lSendingSMTPPort);
            setBusy(false);
            return false;
        }
    }
    if (!result && m_connectError.isEmpty()) {
        m_connectError = m_oSMTP->lastErrorText().isEmpty() ? QStringLiteral("the connection was not made")
                                                             : m_oSMTP->lastErrorText();
        m_connectServer = serverText(s.m_sSendingSMTPServer, s.m_lSendingSMTPPort);
    }
    return result;
}

OutgoingMail clsBrevsend::composeMail(const QString &from, const QString &to, const QString &subject,
                                      const QString &textBody, const QString &htmlBody, bool textOnly,
                                      const QString &attachment, bool wireLater)
{
    OutgoingMail mail;
    mail.from = oneLine(from);
    mail.to = oneLine(to);
    mail.subject = oneLine(subject);
    mail.text = textBody;
    if (!attachment.isEmpty()) {
        mail.form = OutgoingMail::WithAttachment;
        mail.attachment = attachment;
    } else if (textOnly || htmlBody.isEmpty()) {
        mail.form = OutgoingMail::Plain;
    } else {
        mail.form = OutgoingMail::Alternative;
        mail.html = htmlBody;
        if (textBody.isEmpty())
            mail.text = htmlBody; // the HTML source stands in the plain part
    }
    if (m_oSMTP->wantsWire()) {
        // The forms belong to the run's sender and file; a custom line has neither file nor
        // another sender, so one set of forms per (from, attachment) is enough.
        if (!m_forms || m_formsFrom != mail.from || m_formsAttachment != mail.attachment) {
            m_forms = std::make_unique<clsMessageForms>(mail.from, mail.attachment);
            m_formsFrom = mail.from;
            m_formsAttachment = mail.attachment;
        }
        if (!wireLater)
            mail.wire = m_forms->build(mail, Clock::now());
        mail.envelopeFrom = m_forms->envelopeSender();
        mail.envelopeTo = clsMessageForms::envelopeRecipient(mail.to);
    }
    return mail;
}

bool clsBrevsend::finishMail(const SendOutcome &outcome, const QString &to)
{
    m_bAccepted = false;
    if (!outcome.accepted) {
        ++m_lFailuresInRow;
        if (outcome.errorNumber > 0) {
            if (!m_sErrors.isEmpty())
                m_sErrors += QStringLiteral("\r\n");
            m_sErrors += to + QStringLiteral(": ") + outcome.errorText;
        } else {
            modBrevant::ReportError(qint32(outcome.raisedNumber), outcome.raisedDescription,
                                    QStringLiteral("frmPublish_SendHTMLEmail"), QString());
        }
        return false;
    }
    // The server took the message: it counts as sent even when the connection is gone
    // afterwards, which the loop renews before the next message.
    m_bAccepted = true;
    m_lFailuresInRow = 0;
    return true;
}

clsBrevsend::Prepared clsBrevsend::prepare(qint32 lineIndex, bool wireLater)
{
    Prepared p;
    p.line = lineIndex;
    p.message = prepareLine(m_asLines.value(lineIndex));
    // What goes wrong while the message is composed counts as a message that failed, as it
    // would inside the send.
    try {
        p.mail = composeMail(p.message.from, p.message.to, p.message.subject, p.message.text, p.message.html,
                             p.message.textOnly, p.message.attachment, wireLater);
    } catch (const std::exception &e) {
        const ErrorTrap::Described d = ErrorTrap::describe(e);
        SendOutcome failed;
        failed.raisedNumber = d.number;
        failed.raisedDescription = d.description;
        p.composeFailure = failed;
    }
    return p;
}

void clsBrevsend::prepareAhead(qint32 afterLine)
{
    m_ahead.reset();
    // Only a link that sends prepared bytes gains from it, and only while the run goes on
    // without pauses: the next message is made while the server answers this one.
    if (!m_oSMTP->wantsWire() || m_bStop || (m_oSettings && m_oSettings->m_lSendingSeconds >= 1)
        || (m_lBatchNumber > 0 && m_lBatchCount + 1 >= m_lBatchNumber))
        return;
    qint32 next = afterLine + 1;
    while (next < m_lEndLine && (m_asLines.value(next).isEmpty() || isSettled(m_asLines.value(next))))
        ++next;
    if (next >= m_lEndLine)
        return;
    try {
        m_ahead = prepare(next, true);
    } catch (const std::exception &) {
        // Made again in its turn, where its error is reported.
        m_ahead.reset();
        return;
    }
    if (!m_ahead->composeFailure && m_forms)
        m_ahead->wire = std::async(std::launch::async,
                                   [forms = m_forms.get(), mail = m_ahead->mail, when = Clock::now()] {
                                       return forms->build(mail, when);
                                   });
}

void clsBrevsend::takeWire(Prepared &p)
{
    if (!p.wire.valid())
        return;
    try {
        p.mail.wire = p.wire.get();
    } catch (const std::exception &e) {
        const ErrorTrap::Described d = ErrorTrap::describe(e);
        SendOutcome failed;
        failed.raisedNumber = d.number;
        failed.raisedDescription = d.description;
        p.composeFailure = failed;
    }
}

// ---------------------------------------------------------------------------------------------
// Stop, close and the protocol logs

void clsBrevsend::cmdStop_Click()
{
    if (m_timer2.isActive()) {
        m_stopEnabled = false;
        m_bStop = true;
        Q_EMIT viewChanged();
        unloadWindow();
        return;
    }
    setBusy(true);
    m_stopEnabled = false;
    m_bStop = true;
    Q_EMIT viewChanged();
}

bool clsBrevsend::Form_Unload()
{
    if (m_unloaded)
        return true;
    if (!m_bStop && !m_bCanClose) {
        m_bStop = true;
        Q_EMIT viewChanged();
        return false;
    }
    const QString proc = QStringLiteral("frmPublish_Form_Unload");
    m_timer2.stop();
    m_timer3.stop();
    m_dEnd = Clock::now();
    // However the run ends, what it did not finish stays for the next start.
    const QString notKept = settleJob(m_lStopAt >= 0 ? m_lStopAt : resumeFrom());
    if (!notKept.isEmpty())
        MessageBox::show(QStringLiteral("The rest of the mailing could not be kept for the next start: %1").arg(notKept),
                         MessageBox::OKOnly | MessageBox::Critical, QStringLiteral("Unable to Send"));
    if (step(proc, [&] {
            if (m_data.isOpen() && m_dStart.isValid() && !m_data.name().isEmpty() && m_lIssueID > 0)
                m_data.addSession(m_lIssueID, m_dStart, m_dEnd, m_lSuccessful, m_lFailure);
        }) == Flow::Next
        && step(proc, [&] {
               m_asLines.clear();
               m_data.close();
           }) == Flow::Next) {
        step(proc, [&] {
            if (!m_sDataFolder.isEmpty() && !m_sErrors.isEmpty()) {
                QFile f(modHandOver::folder() + QStringLiteral("email_errors.txt"));
                if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    throw BvnError(BvnErr::PermissionDenied, QStringLiteral("Permission denied: ") + f.fileName());
                f.write(Codec1252::fromUnicode(m_sErrors));
            }
        });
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
    m_journal.close();
    m_unloaded = true;
    setBusy(false);
    Q_EMIT unloaded();
    return true;
}

void clsBrevsend::flushSmtpLog()
{
    step(QStringLiteral("frmPublish_m_oSMTP_Debug"), [&] {
        if (!m_smtpLog.path().isEmpty())
            m_smtpLog.flush();
    });
}

void clsBrevsend::m_oSMTP_Debug(const QString &line)
{
    step(QStringLiteral("frmPublish_m_oSMTP_Debug"), [&] {
        const QString code = modExtLib::TextBefore(line, QStringLiteral(" "));
        if (!m_bServerError && VB::IsNumeric(code) && VB::Val(code) >= 400)
            m_bServerError = true;
        if (!m_smtpLog.path().isEmpty())
            m_smtpLog.append(line);
    });
}

void clsBrevsend::m_oPOP_Debug(const QString &line)
{
    step(QStringLiteral("frmPublish_m_oPOP_Debug"), [&] {
        if (!m_popLog.path().isEmpty())
            m_popLog.append(line);
    });
}
