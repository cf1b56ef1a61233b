/*
 * Builds a dialog of a wrapped text above a button box, and keeps both as members for derived
 * windows to work with. With Cancel, OK accepts and Cancel rejects; without it, the single Close
 * button rejects.
 */
#include "main/ground/SimpleForm.h"

#include "shared/util/modExtLib_Window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SimpleForm::SimpleForm(const QString &name, const QString &caption, const QString &text, QWidget *parent,
                       bool withCancel)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    m_text = new QLabel(text, this);
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    m_buttons = new QDialogButtonBox(this);
    // A lone Close button ends the dialog as Escape does, so exec() returns Rejected in both
    // cases.
    QPushButton *ok = m_buttons->addButton(withCancel ? QStringLiteral("OK") : QStringLiteral("&Close"),
                                           withCancel ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole);
    ok->setObjectName(withCancel ? QStringLiteral("cmdOK") : QStringLiteral("cmdClose"));
    if (withCancel)
        m_buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Comes last, when the title, the text and the buttons are in place.
    modExtLib::FitCaption(this);
}
