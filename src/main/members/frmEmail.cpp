#include "main/members/frmEmail.h"

#include "platform/MessageBox.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmEmail::frmEmail(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEmail"));
    setWindowTitle(QStringLiteral("Sample Issue Email Address"));
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(QStringLiteral("&What's your email address?"), this);
    layout->addWidget(prompt);
    m_txtEmail = new QLineEdit(this);
    m_txtEmail->setObjectName(QStringLiteral("Email1"));
    prompt->setBuddy(m_txtEmail);
    layout->addWidget(m_txtEmail);
    auto *note = new QLabel(QStringLiteral("Brevant can send a sample copy of each email you create to this address. You "
                                           "can change this address later from the Mailing List Settings window."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto *buttons = new QDialogButtonBox(this);
    m_cmdOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setEnabled(false);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(buttons);
    connect(m_txtEmail, &QLineEdit::textChanged, this, [this](const QString &t) { m_cmdOK->setEnabled(!t.isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        EmailAddress = m_txtEmail->text();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    modExtLib::FitCaption(this);
}

void frmEmail::showModal()
{
    if (MessageBox::hasAnswerer()) {
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = QStringLiteral("frmEmail");
        request.title = windowTitle();
        request.text = QStringLiteral("What's your email address?");
        request.defaultText = EmailAddress;
        request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
        const QVariant answer = MessageBox::askAnswerer(request);
        if (answer.isValid() && !answer.toString().isEmpty())
            EmailAddress = answer.toString();
        return;
    }
    if (modExtLib::IsValidEmail(EmailAddress))
        m_txtEmail->setText(EmailAddress);
    exec();
}
