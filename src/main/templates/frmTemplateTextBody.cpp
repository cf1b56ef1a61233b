#include "main/templates/frmTemplateTextBody.h"

#include "platform/Twips.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmTemplateTextBody::frmTemplateTextBody(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTemplateTextBody"));
    setWindowTitle(tr("Text Body Content"));
    txtBody = new QPlainTextEdit(this);
    txtBody->setObjectName(QStringLiteral("txtBody"));
    cmdSave = new QPushButton(tr("&Save and Close"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdCancel = new QPushButton(tr("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtBody);
    layout->addLayout(buttons);
    txtBody->setMinimumSize(Twips::toPixelsX(7200), Twips::toPixelsY(4500));
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        TextBody = txtBody->toPlainText();
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmTemplateTextBody::~frmTemplateTextBody() = default;

void frmTemplateTextBody::showEvent(QShowEvent *event)
{
    txtBody->setPlainText(TextBody);
    QDialog::showEvent(event);
}
