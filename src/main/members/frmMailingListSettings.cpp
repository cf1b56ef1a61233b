#include "main/members/frmMailingListSettings.h"

#include "main/members/frmEmail.h"
#include "main/members/frmThroughput.h"
#include "main/members/frmResponseSettings.h"
#include "main/members/modMailingLists.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void makeBold(QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

template <typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

}

frmMailingListSettings::frmMailingListSettings(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMailingListSettings"));
    setWindowTitle(QStringLiteral("Mailing List Settings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);

    auto *nameLabel = new QLabel(QStringLiteral("&Mailing List Name"), this);
    makeBold(nameLabel);
    m_txtMailingListName = named(new QLineEdit(this), "txtMailingListName");
    nameLabel->setBuddy(m_txtMailingListName);
    layout->addWidget(nameLabel);
    layout->addWidget(m_txtMailingListName);

    auto *sampleRow = new QHBoxLayout;
    m_labSample = named(new QLabel(this), "labSample");
    m_cmdSampleSettings = named(new QPushButton(QStringLiteral("&Sample Issue Settings..."), this), "cmdSampleSettings");
    sampleRow->addWidget(m_labSample, 1);
    sampleRow->addWidget(m_cmdSampleSettings);
    layout->addLayout(sampleRow);
    layout->addWidget(rule(this));

    // The delivery-service row: kept for lists that come with that mode, never shown.
    m_pvnRow = named(new QWidget(this), "fraPVN");
    auto *pvn = new QGridLayout(m_pvnRow);
    pvn->setContentsMargins(0, 0, 0, 0);
    m_optSendingMode2 = named(new QRadioButton(QStringLiteral("Send email with the &Postvane service"), m_pvnRow), "optSendingMode2");
    makeBold(m_optSendingMode2);
    auto *tell = named(new QLabel(QStringLiteral("<a href=\"#\">Tell me more...</a>"), m_pvnRow), "labPVN");
    auto *accountLabel = new QLabel(QStringLiteral("&Account"), m_pvnRow);
    m_cboPVN = named(new QComboBox(m_pvnRow), "cboPVN");
    accountLabel->setBuddy(m_cboPVN);
    m_cmdPVNSettings = named(new QToolButton(m_pvnRow), "cmdPVNSettings");
    pvn->addWidget(m_optSendingMode2, 0, 0, 1, 2);
    pvn->addWidget(tell, 0, 2);
    pvn->addWidget(accountLabel, 1, 0);
    pvn->addWidget(m_cboPVN, 1, 1);
    pvn->addWidget(m_cmdPVNSettings, 1, 2);
    layout->addWidget(m_pvnRow);

    auto *personalRow = new QHBoxLayout;
    m_optSendingMode0 =
        named(new QRadioButton(QStringLiteral("Send email through a personal email a&ccount"), this), "optSendingMode0");
    makeBold(m_optSendingMode0);
    m_cmdSendingAccount = named(new QPushButton(QStringLiteral("S&ending Account..."), this), "cmdSendingAccount");
    personalRow->addWidget(m_optSendingMode0, 1);
    personalRow->addWidget(m_cmdSendingAccount);
    layout->addLayout(personalRow);
    m_labSendingEmail = named(new QLabel(this), "labSendingEmail");
    layout->addWidget(m_labSendingEmail);
    auto *throughputRow = new QHBoxLayout;
    m_labThroughput = named(new QLabel(this), "labThroughput");
    m_labThroughputValues = named(new QLabel(this), "labThroughputValues");
    throughputRow->addWidget(m_labThroughput);
    throughputRow->addWidget(m_labThroughputValues, 1);
    layout->addLayout(throughputRow);

    m_fraResponse = named(new QFrame(this), "fraResponse");
    auto *response = new QGridLayout(m_fraResponse);
    response->setContentsMargins(0, 0, 0, 0);
    response->addWidget(rule(m_fraResponse), 0, 0, 1, 2);
    auto *responseTitle = new QLabel(QStringLiteral("Receive Email Responses"), m_fraResponse);
    makeBold(responseTitle);
    response->addWidget(responseTitle, 1, 0, 1, 2);
    m_chkUseBrevant =
        named(new QCheckBox(QStringLiteral("&Monitor and process incoming email responses"), m_fraResponse), "chkUseBrevant");
    m_cmdResponseSettings =
        named(new QPushButton(QStringLiteral("&Response Settings..."), m_fraResponse), "cmdResponseSettings");
    response->addWidget(m_chkUseBrevant, 2, 0);
    response->addWidget(m_cmdResponseSettings, 2, 1);
    m_labResponse = named(new QLabel(m_fraResponse), "labResponse");
    m_labEmailValues = named(new QLabel(m_fraResponse), "labEmailValues");
    response->addWidget(m_labResponse, 3, 0);
    response->addWidget(m_labEmailValues, 3, 1);
    layout->addWidget(m_fraResponse);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    auto *cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    auto *help = named(new QPushButton(QStringLiteral("&Help <F1>"), this), "cmdHelp");
    for (QPushButton *b : {m_cmdSampleSettings, m_cmdSendingAccount, m_cmdResponseSettings, cancel, help})
        b->setAutoDefault(false);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    // The initial state loading starts from.
    m_cmdSendingAccount->setEnabled(false);
    m_chkUseBrevant->setEnabled(false);
    m_cmdResponseSettings->setEnabled(false);
    m_labResponse->setVisible(false);
    m_labEmailValues->setVisible(false);

    auto *modes = new QButtonGroup(this);
    modes->addButton(m_optSendingMode0, 0);
    modes->addButton(m_optSendingMode2, 2);
    connect(modes, &QButtonGroup::idClicked, this, &frmMailingListSettings::optSendingMode_Click);
    connect(m_cboPVN, &QComboBox::activated, this, &frmMailingListSettings::cboPVN_Click);
    connect(ok, &QPushButton::clicked, this, &frmMailingListSettings::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmMailingListSettings::cmdCancel_Click);
    connect(help, &QPushButton::clicked, this, &frmMailingListSettings::cmdHelp_Click);
    connect(m_chkUseBrevant, &QCheckBox::clicked, this, [this] { chkUseBrevant_Click(true); });
    connect(m_cmdResponseSettings, &QPushButton::clicked, this, &frmMailingListSettings::cmdResponseSettings_Click);
    connect(m_cmdSampleSettings, &QPushButton::clicked, this, &frmMailingListSettings::cmdSampleSettings_Click);
    connect(m_cmdSendingAccount, &QPushButton::clicked, this, &frmMailingListSettings::cmdSendingAccount_Click);
    m_txtMailingListName->installEventFilter(this);
    // The window sees F1 before its controls do, whichever has the focus.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

frmMailingListSettings::~frmMailingListSettings() = default;

void frmMailingListSettings::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

void frmMailingListSettings::setWorkingFolder(const QString &folder)
{
    m_sWorkingFolder = modExtLib::AddBackslash(folder);
}

int frmMailingListSettings::exec()
{
    Form_Load();
    return QDialog::exec();
}

bool frmMailingListSettings::AskNewList(QWidget *parent, const QString &workingFolder, QString &name,
                                        MailingListFields &fields)
{
    frmEmail email(parent);
    // The address the user already gave is offered, not asked for twice; a cancel still
    // makes no list.
    email.EmailAddress = modMailingLists::KnownSampleAddress(workingFolder);
    if (!email.showModal() || !modExtLib::IsValidEmail(email.EmailAddress))
        return false;
    frmMailingListSettings settings(parent);
    settings.MailingListName = QStringLiteral("New Mailing List");
    settings.setWorkingFolder(workingFolder);
    settings.fields() = MailingListFields::NewList(email.EmailAddress);
    settings.exec();
    if (!settings.OK)
        return false;
    name = settings.MailingListName;
    fields = settings.fields();
    return true;
}

// ---- Display rules ------------------------------------------------------------------------------

QString frmMailingListSettings::SenderSummary(const QString &orgName, const QString &email)
{
    if (email.isEmpty())
        return QStringLiteral("Not configured - click Sending Account");
    return QStringLiteral("\"%1\" (%2)").arg(orgName, email);
}

QString frmMailingListSettings::ThroughputLabels()
{
    return QStringLiteral("Pause between each email sent:\r\nEmail sent in each batch:\r\nPause between each batch:");
}

QString frmMailingListSettings::ThroughputValues(qint32 seconds, qint32 batchNumber, qint32 batchMinutes)
{
    const QString pause = QStringLiteral("%1 %2").arg(seconds).arg(modExtLib::Pluralize(seconds, QStringLiteral("second")));
    const QString batch = batchNumber == 0 ? QStringLiteral("n/a") : QString::number(batchNumber);
    const QString minutes = batchMinutes == 0
                                ? QStringLiteral("n/a")
                                : QStringLiteral("%1 %2").arg(batchMinutes).arg(modExtLib::Pluralize(batchMinutes, QStringLiteral("minute")));
    return pause + QStringLiteral("\r\n") + batch + QStringLiteral("\r\n") + minutes;
}

QString frmMailingListSettings::SampleLine(const QString &address)
{
    // Quotes around nothing read as a slip; say plainly that no address is set.
    if (address.isEmpty())
        return QStringLiteral("No address is set for sample issues.");
    return QStringLiteral("Sample issues are primarily sent to: '%1'").arg(address);
}

void frmMailingListSettings::refreshSample()
{
    m_labSample->setText(SampleLine(SendingEmailPreview));
}

void frmMailingListSettings::refreshThroughput()
{
    m_labThroughput->setText(ThroughputLabels());
    m_labThroughputValues->setText(ThroughputValues(SendingSeconds, SendingBatchNumber, SendingBatchMinutes));
}

// ---- Loading ------------------------------------------------------------------------------------

void frmMailingListSettings::Form_Load()
{
    m_given = fields();
    m_bLoaded = true;
    ErrorTrap trap(QStringLiteral("frmMailingListSettings_Form_Load"));
    trap.steps({
        // This window offers only the personal account: the delivery-service row stays hidden and
        // the rows under it close up.
        [&] { m_pvnRow->setVisible(false); },
        [&] {
            adjustSize();
            modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
        },
        [&] {
            if (SendingMode == 0 || SendingMode == 2) {
                QRadioButton *option = SendingMode == 2 ? m_optSendingMode2 : m_optSendingMode0;
                option->setChecked(true);
                optSendingMode_Click(SendingMode);
            }
        },
        [&] {
            const QList<QSqlRecord> accounts = modBrevant::m_oMainDatabase.rows(
                QStringLiteral("SELECT PVN_ID, AccountName FROM PVN ORDER BY AccountName"));
            for (const QSqlRecord &r : accounts)
                m_cboPVN->addItem(modExtLib::ValueOrDefault(r.value(1), QString()).toString(), r.value(0));
        },
        [&] {
            const int index = m_cboPVN->findData(MailingList_PVN_ID);
            if (MailingList_PVN_ID != 0 && index >= 0) {
                m_cboPVN->setCurrentIndex(index);
                cboPVN_Click();
            } else {
                m_cboPVN->setCurrentIndex(-1);
            }
        },
        [&] {
            setUseBrevant(SubscriptionUseBVN == 1);
            if (SubscriptionUseBVN == 1)
                chkUseBrevant_Click(false);
        },
        [&] { m_labSendingEmail->setText(SenderSummary(SendingOrgName, SendingEmail)); },
        [&] { m_txtMailingListName->setText(MailingListName); },
        [&] { refreshThroughput(); },
        [&] { refreshSample(); },
    });
}

void frmMailingListSettings::setUseBrevant(bool ticked)
{
    // A change of the tick by code runs the refresh as a click does, without the warning.
    if (m_chkUseBrevant->isChecked() != ticked) {
        m_chkUseBrevant->setChecked(ticked);
        chkUseBrevant_Click(false);
    }
}

// ---- Sending mode and account choice ------------------------------------------------------------

void frmMailingListSettings::optSendingMode_Click(int index)
{
    ErrorTrap(QStringLiteral("frmMailingListSettings_optSendingMode_Click")).steps({
        [&] { m_lSendingMode = index; },
        [&] {
            m_cboPVN->setEnabled(index == 2);
            m_cmdPVNSettings->setEnabled(index == 2);
        },
        [&] { m_cmdSendingAccount->setEnabled(index == 0); },
        [&] { chkUseBrevant_Click(false); },
        [&] {
            const bool account = index == 0 && !SendingSMTPServer.isEmpty() && !SendingLoginName.isEmpty();
            if (account || index == 2) {
                m_chkUseBrevant->setEnabled(true);
                m_cmdResponseSettings->setEnabled(m_chkUseBrevant->isChecked());
            } else {
                m_chkUseBrevant->setEnabled(false);
                m_cmdResponseSettings->setEnabled(false);
            }
        },
    });
}

void frmMailingListSettings::cboPVN_Click()
{
    ErrorTrap(QStringLiteral("frmMailingListSettings_cboPVN_Click")).steps({
        [&] {
            if (m_cboPVN->currentIndex() >= 0)
                MailingList_PVN_ID = m_cboPVN->currentData().toInt();
        },
        [&] { chkUseBrevant_Click(false); },
    });
}

// ---- OK, Cancel, help and keys ------------------------------------------------------------------

void frmMailingListSettings::cmdOK_Click()
{
    ErrorTrap(QStringLiteral("frmMailingListSettings_cmdOK_Click")).steps({
        [&] { OK = true; },
        [&] {
            if (!m_txtMailingListName->text().isEmpty())
                MailingListName = m_txtMailingListName->text();
        },
        [&] { SendingMode = m_lSendingMode; },
        [&] { SubscriptionUseBVN = m_chkUseBrevant->isChecked() ? 1 : 0; },
        [&] { accept(); },
    });
}

void frmMailingListSettings::cmdCancel_Click()
{
    ErrorTrap::call(QStringLiteral("frmMailingListSettings_cmdCancel_Click"), [&] { reject(); });
}

void frmMailingListSettings::done(int result)
{
    // Cancel, Escape and the close box discard everything the sub-dialogs changed, so that
    // "Cancel" leaves the list exactly as it was given.
    if (!OK && m_bLoaded)
        fields() = m_given;
    ErrorTrap::call(QStringLiteral("frmMailingListSettings_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

void frmMailingListSettings::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmMailingListSettings_cmdHelp_Click"), [&] {
        const QString topic = QStringLiteral("v2/mailing_list_settings.htm");
        if (helpHook())
            helpHook()(topic);
        else
            modBrevant::ShowHelp(topic);
    });
}

void frmMailingListSettings::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_A && event->modifiers() == Qt::ControlModifier) {
        if (auto *box = qobject_cast<QLineEdit *>(focusWidget())) {
            modExtLib::SelectAllText(box, true);
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void frmMailingListSettings::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && !event->isAutoRepeat()) {
        cmdHelp_Click();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

bool frmMailingListSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            cmdHelp_Click();
            return true;
        }
    }
    if (watched == m_txtMailingListName) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: m_txtMailingListName->setProperty("Tag", QStringLiteral("m")); break;
        case QEvent::FocusIn:
            QMetaObject::invokeMethod(
                m_txtMailingListName, [this] { modExtLib::SelectAllText(m_txtMailingListName, false); },
                Qt::QueuedConnection);
            break;
        case QEvent::FocusOut: m_txtMailingListName->setProperty("Tag", QString()); break;
        case QEvent::KeyPress: {
            // Ctrl+A selects the whole name (the box would otherwise take the key first).
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
                modExtLib::SelectAllText(m_txtMailingListName, true);
                return true;
            }
            if (key->key() == Qt::Key_A && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier))
                return true;
            break;
        }
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Response monitoring ------------------------------------------------------------------------

void frmMailingListSettings::chkUseBrevant_Click(bool byUser)
{
    ErrorTrap trap(QStringLiteral("frmMailingListSettings_chkUseBrevant_Click"));
    trap.steps({
        [&] {
            if (byUser && m_chkUseBrevant->isChecked()) {
                // What happens to the messages depends on how the account is read: over POP3 they
                // are deleted unless the list says otherwise, over IMAP nothing is ever deleted.
                if (m_optSendingMode0->isChecked() && SendingIMAP == 1)
                    modBrevant::ShowMessage(
                        QStringLiteral("KeepOnServerNote"), QStringLiteral("OK"), QStringLiteral("Receive Email Responses"),
                        QStringLiteral("Brevant reads this email account over IMAP and deletes nothing off the server "
                                       "when checking for incoming mail: the messages stay in the mailbox.\r\n\r\n"
                                       "Remove them there with your mail program when you want them gone."),
                        5, 0, false, 0);
                else
                    warnOfDeletion();
            }
        },
        [&] { m_cmdResponseSettings->setEnabled(m_chkUseBrevant->isChecked()); },
        [&] {
            if (!m_chkUseBrevant->isChecked()) {
                m_labResponse->setText(QString());
                m_labEmailValues->setText(QString());
                m_labResponse->setVisible(false);
                m_labEmailValues->setVisible(false);
                return;
            }
            QString roles = QStringLiteral("All responses:");
            QString addresses = SendingEmail;
            if (m_optSendingMode2->isChecked()) {
                if (m_cboPVN->currentIndex() >= 0) {
                    addresses = modExtLib::IsValidEmail(PVNEmail)
                                    ? PVNEmail
                                    : m_cboPVN->currentText() + QLatin1Char('@') + clsSettings::DeliveryServiceMailDomain();
                }
            } else if (OtherAccounts == 1 && !SubscriptionSubscribeEmail.isEmpty() && !SubscriptionRemoveEmail.isEmpty()) {
                roles = QStringLiteral("Subscription:\r\nRemove:");
                addresses = SubscriptionSubscribeEmail + QStringLiteral("\r\n") + SubscriptionRemoveEmail;
            }
            m_labResponse->setText(roles);
            m_labEmailValues->setText(addresses);
            m_labResponse->setVisible(true);
            m_labEmailValues->setVisible(true);
        },
    });
}

void frmMailingListSettings::warnOfDeletion()
{
    modBrevant::ShowMessage(
        QStringLiteral("DeleteFromServerWarning"), QStringLiteral("OK"), QStringLiteral("Receive Email Responses"),
        QStringLiteral("Brevant will, by default, delete all messages for this email account off the server "
                       "when checking for incoming mail.\r\n\r\nIf you do not want Brevant to delete the "
                       "email off the server for this account, then click Response Settings to change "
                       "that option."),
        5, 0, false, 0);
}

void frmMailingListSettings::warnOfNewPop3Mailboxes(const QStringList &before)
{
    // A mailbox turned to POP3 (or another mailbox read over POP3) is emptied by the next fetch:
    // the user hears so here, before the list's settings are kept and anything is fetched, as
    // when ticking monitoring by hand.
    if (!m_chkUseBrevant->isChecked())
        return;
    const QStringList now = Pop3Mailboxes();
    if (std::any_of(now.cbegin(), now.cend(), [&](const QString &mailbox) { return !before.contains(mailbox); }))
        warnOfDeletion();
}

void frmMailingListSettings::cmdResponseSettings_Click()
{
    ErrorTrap trap(QStringLiteral("frmMailingListSettings_cmdResponseSettings_Click"));
    const QStringList before = Pop3Mailboxes();
    trap.steps({
        [&] {
            frmResponseSettings settings(this);
            settings.WorkingFolder = m_sWorkingFolder;
            settings.MailingListID = MailingListID;
            static_cast<ResponseFields &>(settings) = *this;
            settings.exec();
            static_cast<ResponseFields &>(*this) = settings;
            chkUseBrevant_Click(false);
        },
        [&] { warnOfNewPop3Mailboxes(before); },
    });
}

void frmMailingListSettings::cmdSampleSettings_Click()
{
    ErrorTrap::call(QStringLiteral("frmMailingListSettings_cmdSampleSettings_Click"), [&] {
        frmEmail email(this);
        email.EmailAddress = SendingEmailPreview;
        email.showModal();
        SendingEmailPreview = email.EmailAddress;
        refreshSample();
    });
}

void frmMailingListSettings::cmdSendingAccount_Click()
{
    ErrorTrap trap(QStringLiteral("frmMailingListSettings_cmdSendingAccount_Click"));
    const QStringList before = Pop3Mailboxes();
    bool goOn = true;
    trap.run([&] {
        if (!SendingEmailPreview.isEmpty())
            return;
        frmEmail email(this);
        email.showModal();
        if (modExtLib::IsValidEmail(email.EmailAddress)) {
            SendingEmailPreview = email.EmailAddress;
            refreshSample();
            return;
        }
        goOn = false;
        MessageBox::show(QStringLiteral("You didn't set up the sample issue email address for this mailing list. You'll "
                                        "need to enter this email address before you can enter your sending account "
                                        "settings."),
                         MessageBox::OKOnly | MessageBox::Information, QStringLiteral("Sample Issue Email Address"), this);
    });
    if (!goOn || trap.hasLeft())
        return;
    trap.run([&] {
        frmThroughput account(this);
        static_cast<SendingAccountFields &>(account) = *this;
        account.SendingEmailPreview = SendingEmailPreview;
        account.exec();
        // The sample address stays this window's own.
        static_cast<SendingAccountFields &>(*this) = account;
    });
    if (trap.hasLeft())
        return;
    trap.steps({
        [&] {
            if (SendingEmail.isEmpty()) {
                m_labSendingEmail->setText(SenderSummary(SendingOrgName, SendingEmail));
                m_labEmailValues->setText(QString());
                setUseBrevant(false);
                m_chkUseBrevant->setEnabled(false);
            } else {
                m_labSendingEmail->setText(SenderSummary(SendingOrgName, SendingEmail));
                chkUseBrevant_Click(false);
            }
        },
        [&] {
            const bool account = m_optSendingMode0->isChecked() && !SendingPOPServer.isEmpty() && !SendingLoginName.isEmpty();
            if (account || m_optSendingMode2->isChecked()) {
                m_chkUseBrevant->setEnabled(true);
                m_cmdResponseSettings->setEnabled(m_chkUseBrevant->isChecked());
            } else {
                m_chkUseBrevant->setEnabled(false);
                m_cmdResponseSettings->setEnabled(false);
            }
        },
        [&] { refreshThroughput(); },
        [&] { warnOfNewPop3Mailboxes(before); },
    });
}
