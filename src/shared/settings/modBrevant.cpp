#include "shared/settings/modBrevant.h"

#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/Codec1252.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/VBCompat.h"
#include "shared/settings/DamagedSettingsFiles.h"
#include "shared/settings/Db.h"
#include "shared/settings/frmDontShow.h"

#include <QDateTime>
#include <QFile>
#include <QSet>

#include <cstdlib>
#include <optional>

namespace {

// The reporter's counters: one set per running program, zero at start.
qint32 m_lErrorBurst = 0;
QDateTime m_dLastError; // invalid until the first error
qint32 m_lRetryCount = 0;

modBrevant::ExitHook g_exitHook;
modBrevant::ErrorTeller g_teller;

// Errors that each come within this many seconds of the one before form a run.
constexpr qint64 kBurstGapSeconds = 10;
// On this burst count (the 31st error of a run, the first counting 0) the program ends.
constexpr qint32 kBurstLimit = 30;
constexpr int kAutoRetryWaitMs = 2000;
constexpr qint32 kAutoRetriesBeforeAsking = 3;

const char *const kShutdownText =
    "The program has encountered several errors in the last few moments. Something appears to be "
    "quite wrong and the program will be shut down. Please contact forums for more help, or call tech "
    "support for immediate assistance.";

struct SocketError {
    qint32 number;
    const char *text;
};

const SocketError kSocketErrors[] = {
    {10004, "System level interrupt interrupted socket operation"},
    {10009, "Generic error for invalid format, bad format"},
    {10013, "Generic error for access violation"},
    {10014, "Generic error for fault"},
    {10022, "Generic error for invalid format, entry, etc."},
    {10024, "Generic error for file error"},
    {10025, "The IP address provided is not valid or the host specified by the IP does not exist."},
    {10038, "Invalid socket or not connected to remote"},
    {10048, "The specified address is already in use"},
    {10049, "The specified address is not available"},
    {10050, "The connected network is not available"},
    {10051, "The connected network is not reachable"},
    {10052, "The connected network connection has been reset."},
    {10054, "The current socket connection has been reset"},
    {10057, "The current socket has not been connected."},
    {10058, "The connection has been shutdown"},
    {10060, "The current connection has timed out"},
    {10061, "The requested connection has been refused by the remote host"},
    {10063, "Specified host name is too long."},
    {10064, "Remote host is currently unavailable"},
    {10065, "Remote host is currently unreachable"},
    {10091, "Remote System Is Not ready"},
    {10092, "Current socket version not supported by application"},
    {10093, "Socket API Is Not Initialized"},
    {10101, "Socket has been disconnected"},
    {11001, "No such host is known"},
    {20000, "Socket stack could not be initialized"},
    {20001, "Could not connect, already connected"},
    {20002, "Internal Error"},
    {20003, "POP3 protocol error"},
    {20004, "Object passed to SendMessage does not implement IMessage"},
    {20005, "Object passed to SendMessage does not implement IMStream"},
    {20006, "Invalid User"},
    {20007, "Invalid Password"},
    {20008, "Object passed to RetrieveHeaders or RetrieveMessages is not a Folder or Message object"},
    {20009, "Connected server does not support the TOP N command"},
    {20010, "Attempt to execute command while previous not yet complete"},
};

const SocketError *findSocketError(qint32 number)
{
    for (const SocketError &e : kSocketErrors)
        if (e.number == number)
            return &e;
    return nullptr;
}

// The mode of the first rule for the number, or nothing without a rule. A file that cannot
// be read counts as no file; a line whose number is no whole number matches nothing, and a
// mode that is no whole number counts as "any other mode" (leave quietly).
std::optional<qint32> ruleMode(qint32 number)
{
    QFile file(Folders::stateFolder() + QStringLiteral("err.dat"));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = Codec1252::toUnicode(file.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        const qsizetype firstTab = line.indexOf('\t');
        const qsizetype lastTab = line.lastIndexOf('\t');
        const QString numberField = firstTab < 0 ? line : line.left(firstTab);
        const QString modeField = lastTab < 0 ? line : line.mid(lastTab + 1);
        const std::optional<qint32> n = VB::TryCLng(numberField);
        if (!n || *n != number)
            continue;
        return VB::TryCLng(modeField).value_or(0);
    }
    return std::nullopt;
}

// The database files the user has been told in this run that they cannot be written.
QSet<QString> g_readOnlyTold;

// The error dialog; answers 1 abort, 2 retry, 3 ignore, 0 when closed without a button. A damaged
// settings file is read by many procedures, and a database file that may only be read refuses
// every write of the run: once the user has been told of either, a later report of it goes on as
// the box's default button, Ignore, would.
qint32 askUser(qint32 number, const QString &description)
{
    if (DamagedSettingsFiles::toldBefore(description)
        || (number == DbErr::ReadOnly && g_readOnlyTold.contains(description)))
        return modBrevant::ErrContinue;
    DamagedSettingsFiles::told(description);
    const QString text = QStringLiteral("An error in Brevant has occurred:") + QStringLiteral("\n\n") + description;
    const QString title = QStringLiteral("Brevant Error");
    const bool handedOn = g_teller && g_teller(title, text);
    const int answer = handedOn ? MessageBox::Ignore
                                : MessageBox::show(text,
                                                   MessageBox::AbortRetryIgnore | MessageBox::Exclamation
                                                       | MessageBox::DefaultButton3,
                                                   title);
    // Asked to try again, the user hears of the file again if the try fails.
    if (number == DbErr::ReadOnly && answer != MessageBox::Retry)
        g_readOnlyTold.insert(description);
    if (handedOn)
        return modBrevant::ErrContinue; // the default button
    switch (answer) {
    case MessageBox::Abort: return modBrevant::ErrAbort;
    case MessageBox::Retry: return modBrevant::ErrRetry;
    case MessageBox::Ignore: return modBrevant::ErrContinue;
    default: return modBrevant::ErrLeave;
    }
}

// A text field of the log: quoted, with quotes inside doubled so the line stays readable
// as comma-separated fields.
QString quoted(const QString &text)
{
    QString t = text;
    t.replace('"', QStringLiteral("\"\""));
    return '"' + t + '"';
}

// Appends one line to bumps.txt. A log that cannot be written is given up on: the answer
// matters more than the record.
void logError(const QDateTime &when, const QString &procedureName, qint32 number, const QString &description,
              const QString &extra)
{
    QFile file(modBrevant::ErrorLogPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString line = quoted(VB::GeneralDate(when)) + ',' + quoted(procedureName) + ',' + QString::number(number)
                         + ',' + quoted(description) + ',' + quoted(extra) + QStringLiteral("\r\n");
    file.write(Codec1252::fromUnicode(line));
}

void endProgram(int exitCode)
{
    if (g_exitHook) {
        g_exitHook(exitCode);
        return;
    }
    std::_Exit(exitCode);
}

QDateTime wholeSeconds(const QDateTime &when)
{
    QDateTime t = when;
    t.setTime(QTime(when.time().hour(), when.time().minute(), when.time().second()));
    return t;
}

}

namespace modBrevant {

QString ErrorLogPath()
{
    return Folders::stateFolder() + QStringLiteral("bumps.txt");
}

bool IsSocketError(qint32 number)
{
    return findSocketError(number) != nullptr;
}

QString SocketErrorText(qint32 number)
{
    const SocketError *e = findSocketError(number);
    return e ? QString::fromLatin1(e->text) : QString();
}

void SetExitHook(ExitHook hook)
{
    g_exitHook = std::move(hook);
}

void SetErrorTeller(ErrorTeller teller)
{
    g_teller = std::move(teller);
}

void ResetErrorReporter()
{
    m_lErrorBurst = 0;
    m_dLastError = QDateTime();
    m_lRetryCount = 0;
    DamagedSettingsFiles::reset();
    g_readOnlyTold.clear();
}

qint32 ReportError(qint32 number, const QString &descriptionIn, const QString &procedureName, const QString &extra)
{
    QString description = descriptionIn;
    if (description.isEmpty() && IsSocketError(number))
        description = SocketErrorText(number);

    // A long, rapid run of errors means something is badly wrong: say so and end.
    const QDateTime now = Clock::now();
    if (!m_dLastError.isValid() || wholeSeconds(m_dLastError).secsTo(wholeSeconds(now)) > kBurstGapSeconds)
        m_lErrorBurst = 0;
    else
        ++m_lErrorBurst;
    if (m_lErrorBurst >= kBurstLimit) {
        // The error that ends the program is the one support most wants to see.
        logError(now, procedureName, number, description, extra);
        const QString title = QStringLiteral("Shutting Down");
        if (!g_teller || !g_teller(title, QString::fromLatin1(kShutdownText)))
            MessageBox::show(QString::fromLatin1(kShutdownText), MessageBox::OKOnly | MessageBox::Exclamation, title);
        endProgram(1);
        return ErrLeave;
    }

    qint32 answer = ErrLeave;
    const std::optional<qint32> mode = ruleMode(number);
    if (!mode) {
        answer = askUser(number, description);
        m_lErrorBurst = 0;
    } else if (*mode == 1) {
        answer = askUser(number, description);
        m_lRetryCount = 0;
    } else if (*mode == 2) {
        ++m_lRetryCount;
        if (m_lRetryCount == kAutoRetriesBeforeAsking) {
            answer = askUser(number, description);
            m_lRetryCount = 0;
        } else {
            Clock::sleepMs(kAutoRetryWaitMs);
            answer = ErrRetry;
        }
    } else if (*mode == 3) {
        m_lRetryCount = 0;
        answer = ErrContinue;
    }

    logError(Clock::now(), procedureName, number, description, extra);
    m_dLastError = Clock::now();
    return answer;
}

qint32 ShowMessage(const QString &key, const QString &buttons, const QString &caption, const QString &message,
                   qint32 icon, qint32 defaultButton, bool hideCheckBox, qint32 width)
{
    auto showForm = [&](bool checkBoxHidden, qint32 *dontShow) {
        frmDontShow form;
        form.MyIcon = icon;
        form.MyButtons = buttons;
        form.MyCaption = caption;
        form.MyMessage = message;
        form.ButtonDefault = defaultButton;
        form.DontShowHidden = checkBoxHidden;
        form.MyWidth = width;
        const qint32 choice = form.showModal();
        if (dontShow)
            *dontShow = form.DontShow;
        return choice;
    };

    if (hideCheckBox)
        return showForm(true, nullptr);

    using Registry::Root;
    // A silenced message answers as it did the last time; a value that is no number counts
    // as not silenced, and an answer that is no number as none stored.
    const QVariant silenced = Registry::read(Root::CurrentUser, MessagesKey, key);
    if (silenced.isValid() && VB::IsNumeric(silenced) && VB::CDbl(silenced) != 0) {
        const QVariant stored = Registry::read(Root::CurrentUser, AnswersKey, key);
        if (stored.isValid() && VB::IsNumeric(stored)) {
            try {
                return VB::CLng(stored);
            } catch (const BvnError &) {
            }
        }
    }

    qint32 dontShow = 0;
    const qint32 choice = showForm(false, &dontShow);
    if (dontShow == 1)
        Registry::write(Root::CurrentUser, MessagesKey, key, 1, Registry::DWord);
    Registry::write(Root::CurrentUser, AnswersKey, key, choice, Registry::DWord);
    return choice;
}

}
