/*
 * Collects a support request, shows it as text and sends it by e-mail with an optional zip of the
 * error log and settings files. The mail account comes from machine-wide registry values;
 * Form_Load checks that it is there, and SendRule enables sending only with an account, a name and
 * an address. Preview and sending both take their text from GetTextBody. cmdOK_Click does the
 * sending in fixed steps: pack the ticked files, set up the SMTP client, build the text, connect,
 * send, disconnect, and then delete the archive whatever happened. The client is created in the
 * constructor and released in done.
 */
#include "main/settings/frmSupport.h"

#include "main/accounts/Email.h"
#include "main/accounts/frmViewLog.h"

#include "main/settings/modEntryFields.h"
#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/ZipArchive.h"
#include "platform/net/SmtpClient.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Network.h"
#include "shared/util/clsSystem.h"
#include "shared/util/clsTimeZone.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Registry.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <curl/curl.h>
#include <gmime/gmime.h>

namespace {

const QString Hyphens = QString(43, u'-');

// Pads the label to 21 characters so that the equals signs line up: Ticket has 6 letters and gets
// 15 spaces. A longer label would not be cut, only push its own sign to the right.
QString line(const QString &label, const QString &value)
{
    return label.leftJustified(21) + QStringLiteral("= ") + value + QStringLiteral("\r\n");
}

// Pads the minor number to two digits and the patch number to four: 3, 4 and 56 give 3.04.0056.
// Longer numbers are not cut.
QString buildVersion()
{
    return QStringLiteral("%1.%2.%3")
        .arg(BVN_VERSION_MAJOR)
        .arg(BVN_VERSION_MINOR, 2, 10, QLatin1Char('0'))
        .arg(BVN_VERSION_PATCH, 4, 10, QLatin1Char('0'));
}

// Stands in for the address picker until the accounts' own arrives: an editable list whose text
// counts when it is a valid address.
QString supportValue(const QString &name)
{
    // Reads the registry anew on each call. A value made only of blanks becomes empty, so callers
    // treat it like a missing one.
    const QVariant v = modExtLib::ReadMachineRegValue(frmSupport::SupportKey, name);
    return v.isValid() ? v.toString().trimmed() : QString();
}

// These two texts are shown together in two places: under each other in the window's label and as
// one line in the message box.
const QString NoAccountText = QStringLiteral("No support account is set up on this computer, so the request cannot be sent.");
const QString ContactText = QStringLiteral("Please contact support by e-mail or telephone.");

}

const QString frmSupport::SupportKey = QStringLiteral("Software\\BVN\\2.0\\Settings\\Support");

// Suggestions for an editable list, nothing more. The request carries whatever text the box holds,
// and no code here works out an offset from an entry, so a zone name that is not listed is just as
// good.
const QStringList frmSupport::TimeZones = {
    QStringLiteral("Dateline (Eniwetok, Kwajalein)"), QStringLiteral("Samoa (Midway Island, Samoa)"), QStringLiteral("Hawaii"),
    QStringLiteral("Alaska"), QStringLiteral("Pacific Time (U.S. & Canada)"), QStringLiteral("Mountain Time (U.S. & Canada)"),
    QStringLiteral("Arizona"), QStringLiteral("Canada Central (Saskatchewan)"), QStringLiteral("Central Time (U.S. & Canada)"),
    QStringLiteral("Mexico City, Tegucigalpa"), QStringLiteral("Eastern Time (U.S. & Canada)"),
    QStringLiteral("South Amercia Pacific (Bogota, Lima, Quito)"), QStringLiteral("U.S. Eastern (Indiana)"),
    QStringLiteral("Atlantic Time (Canada)"), QStringLiteral("W. South America (Caracas, La Paz)"), QStringLiteral("Newfoundland"),
    QStringLiteral("E. South America (Brasilia)"), QStringLiteral("E. South America (Buenos Aires)"), QStringLiteral("Mid-Atlantic"),
    QStringLiteral("Azores (Azores, Cape Verde Is.)"), QStringLiteral("Greenwich Mean Time (Casablanca, Monrovia)"),
    QStringLiteral("BST (Dublin, Lisbon, London)"), QStringLiteral("Balkan (Sarajevo, Sofija, Zagreb)"),
    QStringLiteral("Central Europe (Prague, Warsaw)"), QStringLiteral("Romance (Brussels, Madrid, Paris)"),
    QStringLiteral("W. Europe (Amsterdam, Berlin)"), QStringLiteral("E. Europe"), QStringLiteral("Egypt (Cairo)"),
    QStringLiteral("Finland"), QStringLiteral("GT (Athens, Istanbul)"), QStringLiteral("Israel"),
    QStringLiteral("South Africa (Harare, Pretoria)"), QStringLiteral("Russian (Moscow, St. Petersburg)"),
    QStringLiteral("Saudi Arabia (Kuwait, Nairobi)"), QStringLiteral("Iran (Tehran)"), QStringLiteral("Arabian (Abu Dhabi, Muscat)"),
    QStringLiteral("Tbilisi"), QStringLiteral("Afghanistan"), QStringLiteral("Ekaterinburg"),
    QStringLiteral("West Asia (Islamabad, Karachi)"), QStringLiteral("India"), QStringLiteral("Central Asia (Almaty, Dhakacation)"),
    QStringLiteral("Colombo"), QStringLiteral("Bangkok"), QStringLiteral("Hanoi"), QStringLiteral("Jakarta"),
    QStringLiteral("China (Beijing, Hong Kong, Urumqi)"), QStringLiteral("Singapore"), QStringLiteral("Taiwan"),
    QStringLiteral("W. Australia"), QStringLiteral("Korea"), QStringLiteral("Japan (Osaka, Sapporo, Tokyo)"), QStringLiteral("Yakutsk"),
    QStringLiteral("Australia (Darwin)"), QStringLiteral("Central Australia (Adelaide)"),
    QStringLiteral("E. Australia (Canberra, Sydney)"), QStringLiteral("E. Australia (Brisbane)"), QStringLiteral("Tasmania (Hobart)"),
    QStringLiteral("Vladivostok"), QStringLiteral("West Pacific (Guam, Port Moresby)"), QStringLiteral("Central Pacific (Magadan, Sol. Is."),
    QStringLiteral("Fiji (Fiji, Kamchatka, Marshall Is.)"), QStringLiteral("New Zealand (Auckland, Wellington)"),
};

// Builds the controls first, then the tab order, connections and event filter, then the mail
// client, and calls Form_Load last, which fills the controls and sets the state of the send
// button.
frmSupport::frmSupport(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSupport"));
    setWindowTitle(QStringLiteral("Technical Support"));
    auto *outer = new QVBoxLayout(this);
    auto *page = new QFrame(this);
    page->setObjectName(QStringLiteral("fraSupportFiles"));
    outer->addWidget(page);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);

    QFont bold = font();
    bold.setBold(true);
    auto *required = new QHBoxLayout;
    required->setSpacing(0);
    required->addWidget(new QLabel(QStringLiteral("Items in "), page));
    auto *boldWord = new QLabel(QStringLiteral("bold"), page);
    boldWord->setFont(bold);
    required->addWidget(boldWord);
    required->addWidget(new QLabel(QStringLiteral(" are required."), page));
    required->addStretch();
    grid->addLayout(required, 0, 0, 1, 2);

    // Puts the label in the given row and the control in the next one, so the fields of a column
    // use rows 1, 3 and 5 and fill 2, 4 and 6. It returns the label for callers that need to hide
    // it.
    const auto field = [&](QWidget *control, const QString &name, const QString &caption, bool isRequired, int row, int column) {
        control->setObjectName(name);
        control->setMinimumSize(Twips::toPixelsX(3615), Twips::toPixelsY(315));
        auto *label = new QLabel(caption, page);
        if (isRequired)
            label->setFont(bold);
        label->setBuddy(control);
        grid->addWidget(label, row, column);
        grid->addWidget(control, row + 1, column);
        return label;
    };
    m_txtName = new QLineEdit(page);
    field(m_txtName, QStringLiteral("txtName"), QStringLiteral("What is your &name?"), true, 1, 0);
    // Shares the grid cells of the name field and is hidden together with its label. Its text
    // still goes into the request body, the mail subject and the archive's file name, so the
    // control has to exist.
    m_txtTicket = new QLineEdit(page);
    QLabel *ticketLabel = field(m_txtTicket, QStringLiteral("txtTicket"), QStringLiteral("Support &Ticket Number"), true, 1, 0);
    m_txtTicket->hide();
    ticketLabel->hide();
    m_Email1 = new ::Email(page);
    field(m_Email1, QStringLiteral("Email1"), QStringLiteral("What is your &email address?"), true, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("(System information is sent with this request.)"), page), 5, 0);
    m_txtTime = new QLineEdit(page);
    field(m_txtTime, QStringLiteral("txtTime"), QStringLiteral("&Best time to reach you (if necessary)"), false, 1, 1);
    m_cboTimeZone = new QComboBox(page);
    m_cboTimeZone->setEditable(true);
    // Without this policy, Enter in the editable box would add the typed text to the list.
    m_cboTimeZone->setInsertPolicy(QComboBox::NoInsert);
    m_cboTimeZone->addItems(TimeZones);
    field(m_cboTimeZone, QStringLiteral("cboTimeZone"), QStringLiteral("Time &zone (if necessary)"), false, 3, 1);
    m_txtPhone = new QLineEdit(page);
    field(m_txtPhone, QStringLiteral("txtPhone"), QStringLiteral("&Phone number (if necessary)"), false, 5, 1);

    m_lboFiles = new QListWidget(page);
    m_lboFiles->setObjectName(QStringLiteral("lboFiles"));
    m_lboFiles->setMinimumWidth(Twips::toPixelsX(7515));
    // The larger of a fixed height and room for three lines, so large fonts still fit. 1185 twips
    // are 79 pixels at 96 dpi; a line height of 16 needs 56 and the fixed height wins, a line
    // height of 30 needs 98 and the text wins.
    m_lboFiles->setFixedHeight(std::max(Twips::toPixelsY(1185), 3 * m_lboFiles->fontMetrics().height() + 8));
    auto *filesLabel = new QLabel(QStringLiteral("Please &select the files you would like to send for support"), page);
    filesLabel->setBuddy(m_lboFiles);
    grid->addWidget(filesLabel, 7, 0, 1, 2);
    grid->addWidget(m_lboFiles, 8, 0, 1, 2);
    m_txtInfo = new QPlainTextEdit(page);
    m_txtInfo->setObjectName(QStringLiteral("txtInfo"));
    m_txtInfo->setMinimumWidth(Twips::toPixelsX(7515));
    m_txtInfo->setFixedHeight(std::max(Twips::toPixelsY(1065), 4 * m_txtInfo->fontMetrics().height() + 8));
    m_txtInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves to the next control instead of putting a tab character into the text.
    m_txtInfo->setTabChangesFocus(true);
    auto *infoLabel = new QLabel(QStringLiteral("&Additional information"), page);
    infoLabel->setBuddy(m_txtInfo);
    grid->addWidget(infoLabel, 9, 0, 1, 2);
    grid->addWidget(m_txtInfo, 10, 0, 1, 2);

    // Without a support account the window says so at once, before anything is typed; the
    // request can still be previewed.
    m_labNoAccount = new QLabel(NoAccountText + u'\n' + ContactText, page);
    m_labNoAccount->setObjectName(QStringLiteral("labNoAccount"));
    m_labNoAccount->setFont(bold);
    m_labNoAccount->setVisible(false);
    grid->addWidget(m_labNoAccount, 11, 0, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cmdViewSysInfo = new QPushButton(QStringLiteral("Pre&view Request"), this);
    m_cmdViewSysInfo->setObjectName(QStringLiteral("cmdViewSysInfo"));
    m_cmdOK = new QPushButton(QStringLiteral("Send &Request"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Stays off until SendRule has seen an account, a name and an address.
    m_cmdOK->setEnabled(false);
    m_cmdCancel = new QPushButton(QStringLiteral("Close"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // No button is the default or can become it by getting the focus, so Enter in a field cannot
    // send the request or close the window. The event filter uses Enter to move on instead.
    for (QPushButton *b : {m_cmdViewSysInfo, m_cmdOK, m_cmdCancel}) {
        b->setMinimumSize(Twips::toPixelsX(1440), Twips::toPixelsY(390));
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    // The window follows the layout's size hint, so it has the right height with and without the
    // line about the missing account.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    QWidget *order[] = {m_txtName, m_Email1, m_txtTime, m_cboTimeZone, m_txtPhone, m_lboFiles, m_txtInfo, m_cmdOK, m_cmdViewSysInfo, m_cmdCancel};
    // Links each control to its successor and stops one short of the end, where there is no next
    // one. The hidden ticket box is left out.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (QWidget *box : std::initializer_list<QWidget *>{m_txtName, m_txtTime, m_txtPhone, m_txtInfo})
        modEntryFields::FollowEntryProtocol(box);

    connect(m_txtName, &QLineEdit::textChanged, this, &frmSupport::SendRule);
    connect(m_Email1, &::Email::Change, this, &frmSupport::SendRule);
    connect(m_cmdViewSysInfo, &QPushButton::clicked, this, &frmSupport::cmdViewSysInfo_Click);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmSupport::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The window sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);

    // Trapped on its own, so the window still opens when the client cannot be created. m_oSMTP is
    // then null, and cmdOK_Click tests for that before it starts a run.
    ErrorTrap::call(QStringLiteral("frmSupport_Form_Initialize"), [&] { m_oSMTP = modBrevant::NewSmtpClient(); });
    Form_Load();
    m_txtName->setFocus();
}

frmSupport::~frmSupport() = default;

void frmSupport::Form_Load()
{
    ErrorTrap(QStringLiteral("frmSupport_Form_Load")).steps({
        [&] {
            adjustSize();
            modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
        },
        [&] { m_cboTimeZone->setEditText(clsTimeZone().GetTimeZoneName()); },
        [&] {
            // The log gets a row only when it exists, so the settings row is at index 1 or at
            // index 0. The number stored under UserRole tells the two apart, -1 for the log and 0
            // for the settings, and cmdOK_Click relies on it and on this order.
            if (modExtLib::FileExists(modBrevant::ErrorLogPath())) {
                auto *item = new QListWidgetItem(QStringLiteral("Error file (bumps.txt)"), m_lboFiles);
                item->setData(Qt::UserRole, -1);
                item->setCheckState(Qt::Unchecked);
            }
        },
        [&] {
            auto *item = new QListWidgetItem(QStringLiteral("Settings Files (*.bvl)"), m_lboFiles);
            item->setData(Qt::UserRole, 0);
            // Both rows start clear: a file is sent only when the user ticks it.
            item->setCheckState(Qt::Unchecked);
        },
        [&] {
            // The answer is kept for SendRule, which runs on each change of the name or address
            // and so need not read the registry each time.
            m_bAccount = HasSupportAccount();
            m_labNoAccount->setVisible(!m_bAccount);
            SendRule();
        },
    });
}

QString frmSupport::EmailAddress() const
{
    return m_Email1->EmailAddress();
}

// Server, login and mailbox must hold text, but the password only has to exist and may be empty.
// The port is not asked for, because sending falls back to a default.
bool frmSupport::HasSupportAccount()
{
    return !supportValue(QStringLiteral("SupportSmtpServer")).isEmpty()
           && !supportValue(QStringLiteral("SupportSmtpLogin")).isEmpty()
           && !supportValue(QStringLiteral("SupportMailboxAddress")).isEmpty()
           && modExtLib::ReadMachineRegValue(SupportKey, QStringLiteral("SupportSmtpPassword")).isValid();
}

// Called on each change of name or address, after loading and at the end of a sending run, so the
// button's state is worked out afresh from all three conditions each time.
void frmSupport::SendRule()
{
    m_cmdOK->setEnabled(m_bAccount && !m_txtName->text().isEmpty() && !EmailAddress().isEmpty());
}

// An empty result means that the file is not in the program folder; the request then shows the
// label with nothing after the equals sign.
QString frmSupport::ProgramVersion(const QString &fileName)
{
    // Our programs carry no version block of their own: they are of this build.
    return QFile::exists(Folders::programFolder() + fileName) ? buildVersion() : QString();
}

QString frmSupport::GetTextBody()
{
    // Filled only by the last statement of the trapped block. If something fails on the way, the
    // caller gets an empty text and not half a request.
    QString text;
    ErrorTrap::call(QStringLiteral("frmSupport_GetTextBody"), [&] {
        const QString curl = QString::fromLatin1(curl_version_info(CURLVERSION_NOW)->version);
        const QString gmime = QStringLiteral("%1.%2.%3").arg(gmime_major_version).arg(gmime_minor_version).arg(gmime_micro_version);
        const QString qt = QString::fromLatin1(qVersion());
        QString body;
        body += line(QStringLiteral("Ticket"), m_txtTicket->text());
        body += line(QStringLiteral("Name"), m_txtName->text());
        body += line(QStringLiteral("Email"), EmailAddress());
        body += line(QStringLiteral("Time to reach"), m_txtTime->text());
        body += line(QStringLiteral("Time zone"), m_cboTimeZone->currentText());
        body += line(QStringLiteral("Phone"), m_txtPhone->text());
        body += Hyphens + QStringLiteral("\r\n");
        QString info = m_txtInfo->toPlainText();
        // The edit box gives its line breaks as a bare line feed, while the rest of the body uses
        // carriage return and line feed.
        info.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        body += info + QStringLiteral("\r\n");
        body += Hyphens + QStringLiteral("\r\n");
        body += line(QStringLiteral("BVN Version"), buildVersion());
        body += line(QStringLiteral("Publish Utility"), ProgramVersion(QStringLiteral("Brevsend")));
        body += line(QStringLiteral("Upload Utility"), QString());
        body += line(QStringLiteral("Response Utility"), ProgramVersion(QStringLiteral("Brevwatch")));
        // One library answers for several labels: curl for POPX, SMTPX, FTPX and HTTPX, gmime for
        // ENCODEX and MIMEX. The versions are asked of the loaded libraries at run time.
        body += line(QStringLiteral("POPX"), curl);
        body += line(QStringLiteral("SMTPX"), curl);
        body += line(QStringLiteral("ENCODEX"), gmime);
        body += line(QStringLiteral("MIMEX"), gmime);
        body += line(QStringLiteral("FTPX"), curl);
        body += line(QStringLiteral("HTTPX"), curl);
        body += line(QStringLiteral("Core Component"), qt);
        clsSystem system;
        body += system.MySystemInfo();
        text = body;
    });
    return text;
}

// Builds the sender as a quoted name followed by the address in angle brackets. Quotes and
// backslashes in the name get a backslash, so Ann "Al" Lee becomes "Ann \"Al\" Lee". An empty name
// leaves an empty pair of quotes. The address is put in as it is.
QString frmSupport::SenderText(const QString &name, const QString &address)
{
    QString quoted;
    for (const QChar c : name) {
        // Control characters are dropped, because a line break inside the name would end the mail
        // header line early.
        if (c == u'\r' || c == u'\n' || c < QChar(32))
            continue;
        if (c == u'"' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return u'"' + quoted + QStringLiteral("\"<") + address + u'>';
}

// Works without a support account, since it only builds the text and shows it. The viewer's fields
// are set before exec.
void frmSupport::cmdViewSysInfo_Click()
{
    ErrorTrap::call(QStringLiteral("frmSupport_cmdViewSysInfo_Click"), [&] {
        frmViewLog viewer(this);
        viewer.MyLog = GetTextBody();
        viewer.ViewText = true;
        viewer.exec();
    });
}

void frmSupport::cmdOK_Click()
{
    const QString server = supportValue(QStringLiteral("SupportSmtpServer"));
    const QString login = supportValue(QStringLiteral("SupportSmtpLogin"));
    const QString mailbox = supportValue(QStringLiteral("SupportMailboxAddress"));
    // Looks in the registry again, since the button's state rests on what Form_Load found and the
    // values may have changed while the window was open.
    if (!HasSupportAccount()) {
        MessageBox::show(NoAccountText + u' ' + ContactText, MessageBox::Exclamation, QStringLiteral("Technical Support"),
                         this);
        return;
    }
    // One run at a time: the button stays off until this one has ended.
    m_cmdOK->setEnabled(false);
    // Every override needs its restore, which is why the sending sits in a lambda of its own: its
    // early returns end the run but still reach the clean-up below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Declared outside the run, because the clean-up after it needs the path.
    QString archive;
    bool sent = false;
    bool portOk = false;
    // A missing value or text that is no number leaves portOk false, and zero or a negative number
    // is refused as well; all of these give port 25. A stored 587 is used as it is.
    int port = supportValue(QStringLiteral("SupportSmtpPort")).toInt(&portOk);
    if (!portOk || port <= 0)
        port = 25;
    ErrorTrap trap(QStringLiteral("frmSupport_cmdOK_Click"));
    const auto run = [&] {
        bool withArchive = false;
        for (int i = 0; i < m_lboFiles->count(); ++i)
            withArchive = withArchive || m_lboFiles->item(i)->checkState() == Qt::Checked;
        // Holds the copies of the settings files and deletes them with itself when the run ends,
        // by whichever return. The archive must therefore be complete before that.
        QTemporaryDir copies;
        if (withArchive && !trap.run([&] {
                const QString temp = modBrevant::GetFolder(modBrevant::AppDataFolder) + QStringLiteral("Temp");
                QDir().mkpath(temp);
                // The name is stored before the archive is written, so a file left by a failed
                // create is removed too.
                archive = modExtLib::MakeUniqueFileName(temp, m_txtTicket->text() + u'_', QStringLiteral("zip")).toString();
                if (archive.isEmpty() || !copies.isValid())
                    throw BvnError(BvnErr::PathNotFound, QStringLiteral("Path not found: ") + temp);
                QList<ZipArchive::Member> members;
                const QListWidgetItem *first = m_lboFiles->item(0);
                const bool logTicked = first && first->data(Qt::UserRole).toInt() == -1 && first->checkState() == Qt::Checked;
                // With a log row at index 0 the settings row is at index 1; without one, index 0
                // is the settings row itself. Reading index 1 in both cases would miss it when
                // there is no log.
                const QListWidgetItem *settingsItem = first && first->data(Qt::UserRole).toInt() == -1 ? m_lboFiles->item(1) : first;
                const QString log = modBrevant::ErrorLogPath();
                // The log may have gone since the window was loaded, so a tick alone is not
                // enough.
                if (logTicked && modExtLib::FileExists(log))
                    members.append({log, QStringLiteral("bumps.txt")});
                if (settingsItem && settingsItem->checkState() == Qt::Checked) {
                    // Copies with every password emptied: no secret of the user leaves the computer.
                    clsSettings settings;
                    settings.setWorkingFolder(modBrevant::GetFolder(modBrevant::DataFolder));
                    const QDir folder(modBrevant::GetFolder(modBrevant::DataFolder) + QStringLiteral("Settings"));
                    // The files go in sorted by name. Each is copied into the temporary folder
                    // first and enters the archive under its own name, so the path of the copy
                    // does not show.
                    for (const QString &name : folder.entryList({QStringLiteral("*.bvl")}, QDir::Files, QDir::Name)) {
                        const QString copy = copies.filePath(name);
                        settings.CopyWithoutPasswords(name, copy);
                        members.append({copy, name});
                    }
                }
                ZipArchive::create(archive, members);
            }))
            return;
        if (!trap.run([&] {
                m_oSMTP->setAuthentication(1);
                m_oSMTP->setUserName(login);
                // Read only now, and not trimmed like the other values, since blanks at its ends
                // may belong to the password.
                m_oSMTP->setPassword(modExtLib::ReadMachineRegValue(SupportKey, QStringLiteral("SupportSmtpPassword")).toString());
                m_oSMTP->setAuthenticationMode(1);
                m_oSMTP->setServer(server);
                m_oSMTP->setPort(port);
                m_oSMTP->setRequireTls(true);
            }))
            return;
        QString body;
        // Built before the connection is made, so the server is not kept waiting while the system
        // information is gathered.
        if (!trap.run([&] { body = GetTextBody(); }))
            return;
        // A server that could not be reached, or was left for its TLS, is told once, with the
        // server and port tried; nothing is sent over a connection that is not there, whatever
        // the answer.
        bool connected = false;
        // The result of this run is not used: a TLS failure is reported inside and returns
        // normally, which looks like success from outside. Only the connected flag, set after
        // connectToServer has returned, tells whether there is a connection.
        trap.run([&] {
            try {
                m_oSMTP->connectToServer();
                connected = true;
            } catch (const BvnError &e) {
                const QString text = e.description() + QStringLiteral("\r\n\r\n")
                                     + modBrevant::ServerTried(QStringLiteral("Mail server"), server, port);
                // A protected connection that could not be made (a certificate that does not
                // verify) is no error in the program: it is told as what it is.
                if (m_oSMTP->lastErrorIsTls()) {
                    MessageBox::show(text, MessageBox::OKOnly | MessageBox::Exclamation,
                                     QStringLiteral("Technical Support"), this);
                    return;
                }
                // Other failures are thrown again for the trap, with their number and source kept
                // and the server and port added to the text.
                throw BvnError(e.number(), text, e.source());
            }
        });
        if (!connected)
            return;
        // sent is set only when sendMail has returned without an error. The disconnect below runs
        // in both cases, because the trap keeps a failure from leaving the run. Without ticked
        // files the archive path is empty.
        trap.run([&] {
            m_oSMTP->sendMail(SenderText(m_txtName->text(), EmailAddress()),
                              QStringLiteral("\"Support Request\"<") + mailbox + u'>',
                              QStringLiteral("Re: Ticket #") + m_txtTicket->text(), body, archive);
            sent = true;
        });
        m_oSMTP->disconnectFromServer();
    };
    if (m_oSMTP)
        run();
    // The archive goes also when the run failed: it holds the user's files.
    if (!archive.isEmpty())
        QFile::remove(archive);
    QApplication::restoreOverrideCursor();
    // Brings the button back, which was switched off for the run, so a failed request can be tried
    // again without reopening the window.
    SendRule();
    // Shown after the wait cursor has been taken away and only for a request that was really sent;
    // failures have been told during the run.
    if (sent)
        MessageBox::show(QStringLiteral("Your request has been sent."), MessageBox::Information,
                         QStringLiteral("Technical Support Request Sent"), this);
}

bool frmSupport::eventFilter(QObject *watched, QEvent *event)
{
    // The callback is empty, so no help topic opens from here; when the call reports the event as
    // handled, it goes no further.
    if (modExtLib::HelpOnF1Release(event, [] {}))
        return true;
    // A key press that a control ignores travels on to its parents, which carry this filter as
    // well. Comparing with the focused control makes sure that a single press is handled once.
    if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keeps only Shift, Ctrl and Alt, so the extra flag of the numeric keypad does not disturb
        // the comparison, and Ctrl+Shift+A is not taken for Ctrl+A.
        const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key->key() == Qt::Key_A && mods == Qt::ControlModifier
            && (watched == m_txtName || watched == m_txtTime || watched == m_txtPhone || watched == m_txtInfo
                || watched == m_txtTicket)) {
            modExtLib::SelectAllText(static_cast<QWidget *>(watched), true);
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The time zone box is tested together with its inner edit line, since either may be the
        // watched control. The additional information box is left out on purpose of its content:
        // Enter starts a new line there.
        const bool movesOn = watched == m_txtName || watched == m_txtTime || watched == m_txtPhone
                             || watched == m_cboTimeZone || (m_cboTimeZone->lineEdit() && watched == m_cboTimeZone->lineEdit());
        if (enter && movesOn) {
            modExtLib::MoveOnAsTab(this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reached by every way of closing, as QDialog sends accept and reject through done. The position
// is saved while the window is still showing, and the mail client is released before the base
// class ends the dialog.
void frmSupport::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmSupport_Form_Unload"), [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    m_oSMTP.reset();
    QDialog::done(result);
}
