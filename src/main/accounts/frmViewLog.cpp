/*
 * Shows one long read-only text in a modal window and keeps the window's position between
 * showings. The caller must fill the public fields before exec(), which sizes the window, then
 * loads caption, position and text anew before the modal loop starts. Every close goes through
 * done(), which stores the position. One event filter on the child widgets catches the window's
 * keys wherever the focus is.
 */
#include "main/accounts/frmViewLog.h"

#include "main/accounts/AccountsHelp.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Window.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmViewLog::frmViewLog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmViewLog"));
    setWindowTitle(QStringLiteral("View Log"));
    auto *layout = new QVBoxLayout(this);
    m_Label1 = new QLabel(QStringLiteral("What you see below is the conversation between your computer and the mail server."), this);
    m_Label1->setObjectName(QStringLiteral("Label1"));
    m_Label1->setWordWrap(true);
    layout->addWidget(m_Label1);
    m_Text1 = new QPlainTextEdit(this);
    m_Text1->setObjectName(QStringLiteral("Text1"));
    m_Text1->setReadOnly(true);
    // This comes after setReadOnly, which replaces the interaction flags with its own set; in the
    // other order the keyboard selection would be lost.
    m_Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    courier.setPointSizeF(9.75);
    m_Text1->setFont(courier);
    m_Text1->setMinimumSize(Twips::toPixelsX(8400), Twips::toPixelsY(4200));
    layout->addWidget(m_Text1, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    auto *help = new QPushButton(QStringLiteral("&Help <F1>"), this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    // Push buttons in a dialog are auto-default in Qt. Turning that off here leaves Close as the
    // button that Enter presses.
    help->setAutoDefault(false);
    row->addWidget(close);
    row->addWidget(help);
    layout->addLayout(row);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &frmViewLog::cmdHelp_Click);
    // The window sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

int frmViewLog::exec()
{
    // At the font the window shows with: its layout and its caption set its least size.
    AccountsHelp::FitLayoutAndCaption(this);
    // Arms done() again, so an object that is shown twice stores its position both times.
    m_bUnloaded = false;
    Form_Load();
    return QDialog::exec();
}

void frmViewLog::Form_Load()
{
    ErrorTrap(QStringLiteral("frmViewLog_Form_Load")).steps({
        [&] {
            // There is no branch for false: the captions set in the constructor already fit the
            // log.
            if (ViewText) {
                setWindowTitle(QStringLiteral("View Email"));
                m_Label1->setText(QStringLiteral("This is the text of the email that will be sent in your support request."));
            }
        },
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { m_Text1->setPlainText(MyLog); },
    });
}

void frmViewLog::done(int result)
{
    // The flag is set before the save, so a second call during the same showing skips it. The save
    // also precedes QDialog::done, which hides the window.
    if (!m_bUnloaded) {
        m_bUnloaded = true;
        ErrorTrap::call(QStringLiteral("frmViewLog_Form_Unload"), [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    }
    QDialog::done(result);
}

void frmViewLog::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmViewLog_cmdHelp_Click"), [&] { AccountsHelp::Show(QLatin1String(HelpTopic)); });
}

bool frmViewLog::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true ends the event here, so the focused control never sees the key that opened
    // the help.
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_A
        && (static_cast<QKeyEvent *>(event)->modifiers() & Qt::ControlModifier)) {
        // Ctrl+A alone selects the whole text; with Shift or Alt as well it does nothing.
        if (AccountsHelp::IsCtrlAOnly(event))
            m_Text1->selectAll();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
