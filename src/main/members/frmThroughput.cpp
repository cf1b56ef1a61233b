/*
 * Builds the window for a list's sending account and pacing, and carries values between its public
 * fields and its controls. The caller fills the fields before exec, which loads them into the
 * controls each time it runs. The pacing numbers return to the fields only through OK, while the
 * account fields are overwritten as soon as the account wizard has closed, so Cancel here does not
 * undo them. Closing runs through done, where the window position is saved.
 */
#include "main/members/frmThroughput.h"

#include "main/accounts/AccountsHelp.h"
#include "main/members/frmEmailWizard.h"
#include "platform/VBCompat.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Window.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Puts the form's name in front of the procedure, so "Form_Load" is reported as
// "frmThroughput_Form_Load".
QString trapName(const char *procedure)
{
    return QStringLiteral("frmThroughput_") + QLatin1String(procedure);
}

// A pacing number as OK reads it: a number rounded to a whole one (halves to even), 0 for any
// other text. A number beyond 32 bits fails, and the failure is reported.
qint32 numberIn(const QLineEdit *box)
{
    // The check box handlers blank the boxes of an option that is off, and blank text ends up as 0
    // here, which is how "off" reaches the fields. Halves go to the even neighbour: 2.5 gives 2
    // and 3.5 gives 4.
    const QString text = box->text();
    return VB::IsNumeric(text) ? VB::CLng(text) : 0;
}

// The width holds ten digits, enough for 2147483647, the largest 32-bit value. It limits only the
// size on screen, not the length of the text, so a longer number can still reach numberIn.
QLineEdit *numberBox(const char *name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    modExtLib::InstallKeyFilter(box, modExtLib::FilterWhole);
    return box;
}

}

// Only creates and wires the controls. The caller sets the fields after construction, so no field
// is read here and Form_Load fills in the values. The event filter goes on last because
// eventFilter reads the three number box pointers; it covers just the children that exist by then,
// so a new control has to be created above that loop.
frmThroughput::frmThroughput(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmThroughput"));
    setWindowTitle(QStringLiteral("Sending Account"));
    auto *layout = new QVBoxLayout(this);

    auto *accountRow = new QHBoxLayout;
    m_Image2 = new QLabel(this);
    m_Image2->setObjectName(QStringLiteral("Image2"));
    m_Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    // Stays hidden until ShowAccount finds that there is no sender address.
    m_Image2->setVisible(false);
    accountRow->addWidget(m_Image2);
    m_labSendingEmail = new QLabel(this);
    m_labSendingEmail->setObjectName(QStringLiteral("labSendingEmail"));
    accountRow->addWidget(m_labSendingEmail, 1);
    auto *accountSettings = new QPushButton(QStringLiteral("Account Settings..."), this);
    accountSettings->setObjectName(QStringLiteral("cmdAccountSettings"));
    // A push button in a dialog is an auto-default button unless told otherwise, and Enter would
    // press it while it has the focus. With this off, here and on Cancel and Help, Enter goes to
    // OK.
    accountSettings->setAutoDefault(false);
    accountRow->addWidget(accountSettings);
    layout->addLayout(accountRow);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto *instructionRow = new QHBoxLayout;
    auto *image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    image1->setAlignment(Qt::AlignTop);
    instructionRow->addWidget(image1);
    auto *instructions = new QLabel(QStringLiteral("Brevant is designed to be gentle with your Internet Service Provider's "
                                                   "email servers. If you need mail sent faster, you might consider the "
                                                   "Postvane service."),
                                    this);
    instructions->setObjectName(QStringLiteral("labInstructions"));
    instructions->setWordWrap(true);
    instructionRow->addWidget(instructions, 1);
    layout->addLayout(instructionRow);

    auto *grid = new QGridLayout;
    // The check boxes span all three columns from column 0, while the labels start in column 1, so
    // these 20 pixels indent each option's settings below its check box.
    grid->setColumnMinimumWidth(0, 20);
    grid->setColumnStretch(1, 1);
    m_chkPause = new QCheckBox(QStringLiteral("&Pause between each email sent"), this);
    m_chkPause->setObjectName(QStringLiteral("chkPause"));
    grid->addWidget(m_chkPause, 0, 0, 1, 3);
    m_labPause = new QLabel(QStringLiteral("&Number of seconds to pause between each email"), this);
    m_labPause->setObjectName(QStringLiteral("labPause"));
    m_txtSendingSeconds = numberBox("txtSendingSeconds", this);
    // Makes Alt+N on the label move the focus to the box. The letters P, N, B, E, M and H are
    // taken in this window, so a new caption needs another one.
    m_labPause->setBuddy(m_txtSendingSeconds);
    grid->addWidget(m_labPause, 1, 1);
    grid->addWidget(m_txtSendingSeconds, 1, 2);
    m_chkEnableBatching = new QCheckBox(QStringLiteral("Send email in &batches"), this);
    m_chkEnableBatching->setObjectName(QStringLiteral("chkEnableBatching"));
    grid->addWidget(m_chkEnableBatching, 2, 0, 1, 3);
    m_Label2_1 = new QLabel(QStringLiteral("Number of &email to be sent in each batch"), this);
    m_Label2_1->setObjectName(QStringLiteral("Label2_1"));
    m_txtSendingBatchNumber = numberBox("txtSendingBatchNumber", this);
    m_Label2_1->setBuddy(m_txtSendingBatchNumber);
    grid->addWidget(m_Label2_1, 3, 1);
    grid->addWidget(m_txtSendingBatchNumber, 3, 2);
    m_Label2_2 = new QLabel(QStringLiteral("Number of &minutes to pause between each batch"), this);
    m_Label2_2->setObjectName(QStringLiteral("Label2_2"));
    m_txtSendingBatchMinutes = numberBox("txtSendingBatchMinutes", this);
    m_Label2_2->setBuddy(m_txtSendingBatchMinutes);
    grid->addWidget(m_Label2_2, 4, 1);
    grid->addWidget(m_txtSendingBatchMinutes, 4, 2);
    layout->addLayout(grid);

    auto *row = new QHBoxLayout;
    row->addStretch();
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    // ShowAccount enables it once an address is known; until then Enter does nothing either, since
    // a dialog does not click a disabled default button.
    m_cmdOK->setEnabled(false);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    auto *help = new QPushButton(QStringLiteral("&Help <F1>"), this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setAutoDefault(false);
    row->addWidget(m_cmdOK);
    row->addWidget(cancel);
    row->addWidget(help);
    layout->addLayout(row);

    connect(m_cmdOK, &QPushButton::clicked, this, &frmThroughput::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &frmThroughput::cmdHelp_Click);
    connect(accountSettings, &QPushButton::clicked, this, &frmThroughput::cmdAccountSettings_Click);
    // The clicked signal comes from the user and not from setChecked, so Form_Load has to call
    // both handlers itself after setting the boxes.
    connect(m_chkPause, &QCheckBox::clicked, this, &frmThroughput::chkPause_Click);
    connect(m_chkEnableBatching, &QCheckBox::clicked, this, &frmThroughput::chkEnableBatching_Click);
    // The window sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

// The fields are loaded here, so showing the window by show or open instead would leave the
// controls without their values.
int frmThroughput::exec()
{
    // At the font the window shows with: its layout and its caption set its least size.
    AccountsHelp::FitLayoutAndCaption(this);
    // Without this reset, a second run of the same object would close without saving its position,
    // because done has already set the flag.
    m_bUnloaded = false;
    Form_Load();
    return QDialog::exec();
}

void frmThroughput::Form_Load()
{
    ErrorTrap(trapName("Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] {
            // The handler is called whether or not the box was ticked, since it also disables and
            // blanks the seconds box when the option is off.
            if (SendingSeconds > 0)
                m_chkPause->setChecked(true);
            chkPause_Click();
        },
        [&] {
            // Batching counts as on only when both numbers are set. With 50 e-mails and 0 minutes
            // the box opens unticked and both number boxes are blank, so OK then stores 0 for
            // both.
            m_chkEnableBatching->setChecked(SendingBatchNumber != 0 && SendingBatchMinutes != 0);
            chkEnableBatching_Click();
        },
        [&] { ShowAccount(); },
    });
}

// Refills the box from the field, not from what was typed: with 5 stored, typing 7 and then
// unticking and ticking again brings back 5. With 0 stored, ticking offers 2 seconds.
void frmThroughput::chkPause_Click()
{
    ErrorTrap::call(trapName("chkPause_Click"), [&] {
        const bool on = m_chkPause->isChecked();
        m_labPause->setEnabled(on);
        m_txtSendingSeconds->setEnabled(on);
        m_txtSendingSeconds->setText(on ? QString::number(SendingSeconds == 0 ? 2 : SendingSeconds) : QString());
    });
}

void frmThroughput::chkEnableBatching_Click()
{
    ErrorTrap::call(trapName("chkEnableBatching_Click"), [&] {
        const bool on = m_chkEnableBatching->isChecked();
        for (QWidget *w : std::initializer_list<QWidget *>{m_Label2_1, m_Label2_2, m_txtSendingBatchNumber, m_txtSendingBatchMinutes})
            w->setEnabled(on);
        // Each number falls back on its own: stored values of 0 e-mails and 15 minutes appear as
        // 50 and 15 when the box is ticked.
        m_txtSendingBatchNumber->setText(on ? QString::number(SendingBatchNumber == 0 ? 50 : SendingBatchNumber) : QString());
        m_txtSendingBatchMinutes->setText(on ? QString::number(SendingBatchMinutes == 0 ? 10 : SendingBatchMinutes) : QString());
    });
}

// The address alone decides whether the account counts as configured; an empty organisation name
// still lets OK be used. Has to run after each change to the account fields, or the warning and
// the OK button show the earlier state.
void frmThroughput::ShowAccount()
{
    const bool configured = !SendingEmail.isEmpty();
    m_Image2->setVisible(!configured);
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the
    // organisation name stays as it is.
    m_labSendingEmail->setText(configured ? QStringLiteral("\"%1\" (%2)").arg(SendingOrgName, SendingEmail)
                                          : QStringLiteral("Not configured - click Account Settings"));
    m_cmdOK->setEnabled(configured);
}

// An option that is off has blank boxes and so stores 0, which makes Form_Load open it unticked
// the next time.
void frmThroughput::cmdOK_Click()
{
    ErrorTrap(trapName("cmdOK_Click")).steps({
        [&] { SendingSeconds = numberIn(m_txtSendingSeconds); },
        [&] { SendingBatchMinutes = numberIn(m_txtSendingBatchMinutes); },
        [&] { SendingBatchNumber = numberIn(m_txtSendingBatchNumber); },
        [&] { done(QDialog::Accepted); },
    });
}

void frmThroughput::cmdAccountSettings_Click()
{
    ErrorTrap trap(trapName("cmdAccountSettings_Click"));
    // Declared outside the steps because they share it: one fills it, one runs it and one reads it
    // back.
    frmEmailWizard wizard(this);
    trap.steps({
        [&] {
            // The preview address is only handed in. The other nine values travel both ways, so a
            // new account field needs a line here and one in the step that reads the wizard back.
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
            // Has to come before setFocus, because a disabled button does not take the focus and
            // this call is what enables OK.
            ShowAccount();
            if (!SendingEmail.isEmpty())
                m_cmdOK->setFocus();
        },
    });
}

void frmThroughput::cmdHelp_Click()
{
    ErrorTrap::call(trapName("cmdHelp_Click"), [&] { AccountsHelp::Show(QLatin1String(HelpTopic)); });
}

// OK calls this directly; Cancel, Esc and the title bar's close button arrive through reject. The
// position is saved before QDialog::done hides the window, and the flag keeps a repeated call from
// saving it again.
void frmThroughput::done(int result)
{
    if (!m_bUnloaded) {
        m_bUnloaded = true;
        ErrorTrap::call(trapName("Form_Unload"), [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    }
    QDialog::done(result);
}

bool frmThroughput::eventFilter(QObject *watched, QEvent *event)
{
    // Tested ahead of the box handling, so F1 works from whichever control has the focus.
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    for (QLineEdit *box : {m_txtSendingSeconds, m_txtSendingBatchNumber, m_txtSendingBatchMinutes}) {
        if (watched != box)
            continue;
        // Returning true ends the event here, so the box does not handle the same key a second
        // time.
        if (AccountsHelp::IsCtrlAOnly(event)) {
            modExtLib::SelectAllText(box, true);
            return true;
        }
        // The result is not used and the event goes on to the box, which still needs it for its
        // own focus and mouse handling.
        AccountsHelp::SelectOnEntry(watched, event, box);
    }
    return QDialog::eventFilter(watched, event);
}
