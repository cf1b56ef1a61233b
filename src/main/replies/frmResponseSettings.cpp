/*
 * Lets the user edit how a list answers requests sent by mail: three check boxes, two extra
 * mailboxes and the confirmation texts. The caller fills the window's fields before exec(), which
 * copies them to the controls. The check boxes go back to the fields on OK, while the mailbox and
 * text buttons open windows of their own and write their results to the fields as soon as those
 * close. Both mailbox buttons share one routine that is given the fields to edit.
 */
#include "main/replies/frmResponseSettings.h"

#include "main/members/frmConfirmationText.h"
#include "main/members/frmEmailWizard.h"
#include "shared/settings/ErrorTrap.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A template so that the same four assignments serve both directions, from this window to the text
// window and back. The two types need no common base, just members with these names; a text added
// to one direction is thereby added to the other.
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
    auto *layout = new QVBoxLayout(this);
    // Boxes are added to the layout as they are made, so the order of the calls below is their
    // order on screen.
    const auto check = [&](const char *name, const QString &caption) {
        auto *c = new QCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        layout->addWidget(c);
        return c;
    };
    m_chkConfirmation = check("chkResponseConfirmation", QStringLiteral("S&end subscription/removal requests a confirmation email"));
    m_chkClean = check("chkAlwaysCleanServer", QStringLiteral("Clear all messages off the mail server"));
    m_chkOtherAccounts =
        check("chkOtherAccounts", QStringLiteral("Use &additional email accounts to receive subscription/removal requests"));
    m_labAddresses = new QLabel(this);
    m_labAddresses->setObjectName(QStringLiteral("labAddresses"));
    layout->addWidget(m_labAddresses);
    auto *mailboxes = new QHBoxLayout;
    auto *subscription = new QPushButton(QStringLiteral("&Subcription Settings..."), this);
    subscription->setObjectName(QStringLiteral("cmdSubscriptionSettings"));
    subscription->setAutoDefault(false);
    auto *removal = new QPushButton(QStringLiteral("Re&moval Settings..."), this);
    removal->setObjectName(QStringLiteral("cmdRemovalSettings"));
    removal->setAutoDefault(false);
    mailboxes->addWidget(subscription);
    mailboxes->addWidget(removal);
    mailboxes->addStretch();
    layout->addLayout(mailboxes);
    connect(subscription, &QPushButton::clicked, this, &frmResponseSettings::cmdSubscriptionSettings_Click);
    connect(removal, &QPushButton::clicked, this, &frmResponseSettings::cmdRemovalSettings_Click);
    // The extra mailboxes are there to set only while they are to be used.
    const auto enableMailboxes = [subscription, removal](bool on) {
        subscription->setEnabled(on);
        removal->setEnabled(on);
    };
    connect(m_chkOtherAccounts, &QCheckBox::toggled, this, enableMailboxes);
    // Sets the starting state by hand, because toggled is emitted only on a change. The box starts
    // clear, so when exec() sets it to clear again there is no signal, and the buttons would stay
    // enabled.
    enableMailboxes(false);
    auto *confirmation = new QPushButton(QStringLiteral("&Confirmation Text..."), this);
    confirmation->setObjectName(QStringLiteral("cmdConfirmationText"));
    confirmation->setAutoDefault(false);
    layout->addWidget(confirmation, 0, Qt::AlignLeft);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // The other buttons have auto-default switched off, so Enter means OK whichever of them has
    // the focus.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &frmResponseSettings::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmation, &QPushButton::clicked, this, &frmResponseSettings::cmdConfirmationText_Click);
}

// Only the value 1 ticks a box; any other value shows it clear, and OK then stores 0.
int frmResponseSettings::exec()
{
    m_chkConfirmation->setChecked(ResponseConfirmation == 1);
    m_chkClean->setChecked(AlwaysCleanServer == 1);
    m_chkOtherAccounts->setChecked(OtherAccounts == 1);
    showAddresses();
    return QDialog::exec();
}

void frmResponseSettings::cmdOK_Click()
{
    ErrorTrap::call(QStringLiteral("frmResponseSettings_cmdOK_Click"), [&] {
        ResponseConfirmation = m_chkConfirmation->isChecked() ? 1 : 0;
        AlwaysCleanServer = m_chkClean->isChecked() ? 1 : 0;
        OtherAccounts = m_chkOtherAccounts->isChecked() ? 1 : 0;
        // Set to 0 on each OK, whatever it held before; no control in this window shows it.
        ResponseSaveOnServer = 0;
        accept();
    });
}

// The result of the text window's exec() isn't consulted: whatever its four fields hold when it
// closes is taken over. They stay changed even if this window is then cancelled.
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
    // Both addresses are put in by a single arg() call, so a "%2" inside the first address isn't
    // taken for a placeholder.
    m_labAddresses->setText(QStringLiteral("Subscription: %1\nRemoval: %2").arg(SubscriptionSubscribeEmail, SubscriptionRemoveEmail));
}

// Works on a copy held by the wizard and writes through the references only if its OK is set, so
// leaving the wizard keeps all five values as they were. The label is refreshed last, since it
// reads the address just stored.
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

// The server and IMAP fields of the subscription mailbox are the ones without "Subscribe" in their
// names. Four arguments in a row are strings, so a swapped pair would still compile; keep the
// order address, login, password, server.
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
