#include "main/members/frmThroughput.h"

#include "main/members/frmEmailWizard.h"

#include "shared/settings/ErrorTrap.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

qint32 numberIn(const QLineEdit *box)
{
    bool ok = false;
    const qint32 n = box->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

}

frmThroughput::frmThroughput(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmThroughput"));
    setWindowTitle(QStringLiteral("Sending Account"));
    auto *layout = new QVBoxLayout(this);
    m_labAccount = new QLabel(this);
    m_labAccount->setObjectName(QStringLiteral("labAccount"));
    auto *accountRow = new QHBoxLayout;
    accountRow->addWidget(m_labAccount, 1);
    auto *accountSettings = new QPushButton(QStringLiteral("Account Settings..."), this);
    accountSettings->setObjectName(QStringLiteral("cmdAccountSettings"));
    accountSettings->setAutoDefault(false);
    accountRow->addWidget(accountSettings);
    layout->addLayout(accountRow);
    auto *form = new QFormLayout;
    const auto box = [&](const char *name, const QString &label) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        form->addRow(label, b);
        return b;
    };
    m_txtSeconds = box("txtSendingSeconds", QStringLiteral("Pause between each email sent (seconds):"));
    m_txtBatchNumber = box("txtSendingBatchNumber", QStringLiteral("Email sent in each batch:"));
    m_txtBatchMinutes = box("txtSendingBatchMinutes", QStringLiteral("Pause between each batch (minutes):"));
    layout->addLayout(form);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    row->addWidget(m_cmdOK);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmThroughput::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(accountSettings, &QPushButton::clicked, this, &frmThroughput::cmdAccountSettings_Click);
}

int frmThroughput::exec()
{
    m_txtSeconds->setText(QString::number(SendingSeconds));
    m_txtBatchNumber->setText(QString::number(SendingBatchNumber));
    m_txtBatchMinutes->setText(QString::number(SendingBatchMinutes));
    Refresh();
    return QDialog::exec();
}

void frmThroughput::Refresh()
{
    m_labAccount->setText(SendingEmail.isEmpty()
                              ? QStringLiteral("Not configured - click Account Settings")
                              : QStringLiteral("\"%1\" (%2)").arg(SendingOrgName, SendingEmail));
    m_cmdOK->setEnabled(!SendingEmail.isEmpty());
}

void frmThroughput::cmdOK_Click()
{
    ErrorTrap::call(QStringLiteral("frmThroughput_cmdOK_Click"), [&] {
        SendingSeconds = numberIn(m_txtSeconds);
        SendingBatchNumber = numberIn(m_txtBatchNumber);
        SendingBatchMinutes = numberIn(m_txtBatchMinutes);
        accept();
    });
}

void frmThroughput::cmdAccountSettings_Click()
{
    ErrorTrap trap(QStringLiteral("frmThroughput_cmdAccountSettings_Click"));
    frmEmailWizard wizard(this);
    trap.steps({
        [&] {
            wizard.ToEmail = SendingEmailPreview;
            wizard.UserName = SendingOrgName;
            wizard.Email = SendingEmail;
            wizard.SMTPServer = SendingSMTPServer;
            wizard.SMTPPort = SendingSMTPPort;
            wizard.Authenticated = SendingAuthenticationRequired;
            wizard.POPServer = SendingPOPServer;
            wizard.IMAP = SendingIMAP;
            wizard.LoginName = SendingLoginName;
            wizard.LoginPassword = SendingPassword;
        },
        [&] { wizard.exec(); },
        // A cancelled wizard hands back what it was given, so there is no need to ask how it closed.
        [&] {
            SendingOrgName = wizard.UserName;
            SendingEmail = wizard.Email;
            SendingSMTPServer = wizard.SMTPServer;
            SendingAuthenticationRequired = wizard.Authenticated;
            SendingPOPServer = wizard.POPServer;
            SendingSMTPPort = wizard.SMTPPort;
            SendingIMAP = wizard.IMAP;
            SendingLoginName = wizard.LoginName;
            SendingPassword = wizard.LoginPassword;
        },
        [&] {
            Refresh();
            if (!SendingEmail.isEmpty())
                m_cmdOK->setFocus();
        },
    });
}
