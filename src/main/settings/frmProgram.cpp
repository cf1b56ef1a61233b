#include "main/settings/frmProgram.h"

#include <QDialogButtonBox>
#include <QPushButton>

frmProgram::frmProgram(QWidget *parent)
    : SimpleForm(QStringLiteral("frmProgram"), QStringLiteral("Program Settings"),
                 QStringLiteral("Options of the program as a whole."), parent)
{
    m_buttons->addButton(QStringLiteral("Pro&xy Settings..."), QDialogButtonBox::ActionRole)
        ->setObjectName(QStringLiteral("cmdFirewallSettings"));
}
