#include "main/templates/frmNewTemplate.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmNewTemplate::frmNewTemplate(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("New Template"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Make a new template from a look or from your own HTML file."), this));
    auto *cmdCancel = new QPushButton(tr("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmNewTemplate::~frmNewTemplate() = default;
