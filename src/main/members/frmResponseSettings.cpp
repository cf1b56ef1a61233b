#include "main/members/frmResponseSettings.h"

#include "main/members/frmConfirmationText.h"
#include "main/members/frmEmailWizard.h"
#include "main/replies/frmResponsePhrases.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

template <typename To, typename From>
void copyTexts(To &to, const From &from)
{
    to.SubscriptionSubscribeSubjectLine = from.SubscriptionSubscribeSubjectLine;
    to.SubscriptionSubscribeConfirmation = from.SubscriptionSubscribeConfirmation;
    to.SubscriptionRemoveSubjectLine = from.SubscriptionRemoveSubjectLine;
    to.SubscriptionRemoveConfirmation = from.SubscriptionRemoveConfirmation;
}

}

frmResponseSettings::frmResponseSettings(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmResponseSettings"));
    setWindowTitle(QStringLiteral("Response Settings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    QFont bold = font();
    bold.setBold(true);
    const auto boldLabel = [&](const char *name, const QString &text, QWidget *parentWidget) {
        auto *l = new QLabel(text, parentWidget);
        l->setObjectName(QLatin1String(name));
        l->setFont(bold);
        return l;
    };
    const auto button = [&](const char *name, const QString &caption, int width, QWidget *parentWidget) {
        auto *b = new QPushButton(caption, parentWidget);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumSize(Twips::toPixelsX(width), Twips::toPixelsY(390));
        return b;
    };
    const auto check = [&](const char *name, const QString &caption, QWidget *parentWidget) {
        auto *c = new QCheckBox(caption, parentWidget);
        c->setObjectName(QLatin1String(name));
        return c;
    };

    auto *top = new QGridLayout;
    top->addWidget(boldLabel("Label1_5", QStringLiteral("Subscription/Removal Confirmation Text"), this), 0, 0);
    auto *confirmation = button("cmdConfirmationText", QStringLiteral("&Confirmation Text..."), 1815, this);
    top->addWidget(confirmation, 0, 1);
    m_chkConfirmation = check("chkConfirmation", QStringLiteral("S&end subscription/removal requests a confirmation email"), this);
    top->addWidget(m_chkConfirmation, 1, 0, 1, 2);
    top->setRowMinimumHeight(2, Twips::toPixelsY(150));
    top->addWidget(boldLabel("Label1_6", QStringLiteral("Response Phrases/Categories"), this), 3, 0);
    auto *phrases = button("cmdResponsePhrases", QStringLiteral("&Response Phrases..."), 1815, this);
    top->addWidget(phrases, 3, 1);
    m_chkClean = check("chkAlwaysCleanServer", QStringLiteral("Clear all messages off the mail server"), this);
    top->addWidget(m_chkClean, 4, 0, 1, 2);
    top->setColumnStretch(0, 1);
    layout->addLayout(top);
    layout->addSpacing(Twips::toPixelsY(300));

    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("fraAdditional"));
    auto *inner = new QGridLayout(frame);
    m_chkOtherAccounts =
        check("chkOtherAccounts", QStringLiteral("Use &additional email accounts to receive subscription/removal requests"), frame);
    inner->addWidget(m_chkOtherAccounts, 0, 0, 1, 3);
    QLabel *subscriptionTitle = boldLabel("Label1_4", QStringLiteral("Subscription Email Account"), frame);
    m_labSubscription = new QLabel(frame);
    m_labSubscription->setObjectName(QStringLiteral("labSubscription"));
    m_labSubscription->setTextFormat(Qt::PlainText);
    auto *subscription = button("cmdSubscriptionSettings", QStringLiteral("&Subcription Settings..."), 1890, frame);
    QLabel *removalTitle = boldLabel("Label1_2", QStringLiteral("Removal Email Account"), frame);
    m_labRemoval = new QLabel(frame);
    m_labRemoval->setObjectName(QStringLiteral("labRemoval"));
    m_labRemoval->setTextFormat(Qt::PlainText);
    auto *removal = button("cmdRemovalSettings", QStringLiteral("Re&moval Settings..."), 1890, frame);
    inner->setColumnMinimumWidth(0, Twips::toPixelsX(135));
    inner->addWidget(subscriptionTitle, 1, 1);
    inner->addWidget(subscription, 1, 2);
    inner->addWidget(m_labSubscription, 2, 1);
    inner->addWidget(removalTitle, 3, 1);
    inner->addWidget(removal, 3, 2);
    inner->addWidget(m_labRemoval, 4, 1);
    inner->setColumnStretch(1, 1);
    layout->addWidget(frame);
    m_mailboxControls = {subscriptionTitle, m_labSubscription, subscription, removalTitle, m_labRemoval, removal};

    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = button("cmdOK", QStringLiteral("OK"), 1290, this);
    ok->setDefault(true);
    auto *cancel = button("cmdCancel", QStringLiteral("Cancel"), 1290, this);
    auto *help = button("cmdHelp", QStringLiteral("&Help <F1>"), 1290, this);
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    layout->addSpacing(Twips::toPixelsY(150));
    layout->addLayout(row);

    connect(ok, &QPushButton::clicked, this, &frmResponseSettings::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &frmResponseSettings::cmdHelp_Click);
    connect(confirmation, &QPushButton::clicked, this, &frmResponseSettings::cmdConfirmationText_Click);
    connect(phrases, &QPushButton::clicked, this, &frmResponseSettings::cmdResponsePhrases_Click);
    connect(subscription, &QPushButton::clicked, this, &frmResponseSettings::cmdSubscriptionSettings_Click);
    connect(removal, &QPushButton::clicked, this, &frmResponseSettings::cmdRemovalSettings_Click);
    connect(m_chkOtherAccounts, &QCheckBox::toggled, this, &frmResponseSettings::chkOtherAccounts_Click);
    chkOtherAccounts_Click();
    // The window sees F1 before its controls do, whichever has the focus.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

void frmResponseSettings::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

int frmResponseSettings::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmResponseSettings::Form_Load()
{
    ErrorTrap(QStringLiteral("frmResponseSettings_Form_Load")).steps({
        [&] { m_chkConfirmation->setChecked(ResponseConfirmation == 1); },
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] {
            m_chkClean->setChecked(AlwaysCleanServer == 1);
            m_chkOtherAccounts->setChecked(OtherAccounts == 1);
        },
        [&] { chkOtherAccounts_Click(); },
        [&] { showAddresses(); },
    });
}

void frmResponseSettings::chkOtherAccounts_Click()
{
    ErrorTrap::call(QStringLiteral("frmResponseSettings_chkOtherAccounts_Click"), [&] {
        for (QWidget *control : m_mailboxControls)
            control->setEnabled(m_chkOtherAccounts->isChecked());
    });
}

void frmResponseSettings::cmdOK_Click()
{
    ErrorTrap::call(QStringLiteral("frmResponseSettings_cmdOK_Click"), [&] {
        ResponseConfirmation = m_chkConfirmation->isChecked() ? 1 : 0;
        ResponseSaveOnServer = 0;
        AlwaysCleanServer = m_chkClean->isChecked() ? 1 : 0;
        OtherAccounts = m_chkOtherAccounts->isChecked() ? 1 : 0;
        accept();
    });
}

void frmResponseSettings::cmdResponsePhrases_Click()
{
    ErrorTrap::call(QStringLiteral("frmResponseSettings_cmdResponsePhrases_Click"), [&] {
        frmResponsePhrases phrases(this);
        phrases.setWorkingFolder(WorkingFolder);
        phrases.MailingListID = MailingListID;
        phrases.exec();
    });
}

void frmResponseSettings::cmdHelp_Click()
{
    const QString topic = QStringLiteral("v2/incoming_email_settings.htm");
    if (helpHook())
        helpHook()(topic);
    else
        modBrevant::ShowHelp(topic);
}

bool frmResponseSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            cmdHelp_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmResponseSettings::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && !event->isAutoRepeat()) {
        cmdHelp_Click();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void frmResponseSettings::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmResponseSettings_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

void frmResponseSettings::cmdConfirmationText_Click()
{
    ErrorTrap::call(QStringLiteral("frmResponseSettings_cmdConfirmationText_Click"), [&] {
        frmConfirmationText texts(nullptr);
        copyTexts(texts, *this);
        texts.exec();
        copyTexts(*this, texts);
    });
}

void frmResponseSettings::showAddresses()
{
    m_labSubscription->setText(SubscriptionSubscribeEmail);
    m_labRemoval->setText(SubscriptionRemoveEmail);
}

void frmResponseSettings::editMailbox(const QString &procedure, QString &email, QString &login, QString &password,
                                      QString &server, qint32 &imap)
{
    ErrorTrap::call(procedure, [&] {
        frmEmailWizard wizard(this);
        wizard.Email = email;
        wizard.LoginName = login;
        wizard.LoginPassword = password;
        wizard.POPServer = server;
        wizard.IMAP = imap;
        wizard.IncomingOnly = true;
        wizard.exec();
        if (!wizard.OK)
            return;
        email = wizard.Email;
        login = wizard.LoginName;
        password = wizard.LoginPassword;
        server = wizard.POPServer;
        imap = wizard.IMAP;
        showAddresses();
    });
}

void frmResponseSettings::cmdSubscriptionSettings_Click()
{
    editMailbox(QStringLiteral("frmResponseSettings_cmdSubscriptionSettings_Click"), SubscriptionSubscribeEmail,
                SubscriptionSubscribeLogin, SubscriptionSubscribePassword, SubscriptionPOPServer, SubscriptionIMAP);
}

void frmResponseSettings::cmdRemovalSettings_Click()
{
    editMailbox(QStringLiteral("frmResponseSettings_cmdRemovalSettings_Click"), SubscriptionRemoveEmail,
                SubscriptionRemoveLogin, SubscriptionRemovePassword, SubscriptionRemovePOPServer, SubscriptionRemoveIMAP);
}
