/*
 * Shows one text in a read-only window that keeps its position between uses. The text is copied
 * from the Response field when the form loads, so that field must be set before exec or the first
 * showing; a later change to it is not picked up. Both exec and showEvent lead to the same load,
 * which runs once per window.
 */
#include "main/publish/frmResponse.h"

#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmResponse::frmResponse(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmResponse"));
    setWindowTitle(QStringLiteral("Response"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("&Response"), this);
    label->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label);
    txtResponse = new QPlainTextEdit(this);
    txtResponse->setObjectName(QStringLiteral("txtResponse"));
    txtResponse->setReadOnly(true);
    txtResponse->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtResponse->setMinimumSize(Twips::toPixelsX(7215), Twips::toPixelsY(4215));
    label->setBuddy(txtResponse);
    layout->addWidget(txtResponse, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdCancel = new QPushButton(QStringLiteral("Close"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(QStringLiteral("&Help <F1>"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    for (QPushButton *b : {cmdCancel, cmdHelp}) {
        b->setMinimumSize(Twips::toPixelsX(1290), Twips::toPixelsY(390));
        // Without auto-default a focused Help button does not become the default, so Enter still
        // presses Close.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    cmdCancel->setDefault(true);
    layout->addLayout(buttons);

    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The service has no help page of its own: Help and F1 show nothing.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

int frmResponse::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmResponse::showEvent(QShowEvent *event)
{
    if (!m_bLoaded)
        Form_Load();
    QDialog::showEvent(event);
}

void frmResponse::Form_Load()
{
    if (m_bLoaded)
        return;
    // Set before the steps: exec loads the form and the showing that follows asks again.
    m_bLoaded = true;
    adjustSize();
    ErrorTrap(QStringLiteral("frmResponse_Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { txtResponse->setPlainText(Response); },
    });
}

void frmResponse::done(int result)
{
    // The position is saved while the window is still up; the base class hides it.
    ErrorTrap::call(QStringLiteral("frmResponse_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

bool frmResponse::eventFilter(QObject *watched, QEvent *event)
{
    // Both the press and the release are swallowed, whichever child control has the focus, since
    // the constructor put this filter on all of them.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1)
        return true;
    return QDialog::eventFilter(watched, event);
}
