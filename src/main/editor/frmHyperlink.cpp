#include "main/editor/frmHyperlink.h"

#include "platform/MessageBox.h"
#include "shared/util/modExtLib_Window.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmHyperlink::frmHyperlink(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHyperlink"));
    setWindowTitle(QStringLiteral("Create a Hyperlink"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    txtHyperlink = new QLineEdit(this);
    txtHyperlink->setObjectName(QStringLiteral("txtHyperlink"));
    txtHyperlink->setMinimumWidth(360);
    auto *label = new QLabel(QStringLiteral("&Hyperlink:"), this);
    label->setBuddy(txtHyperlink);
    form->addRow(label);
    form->addRow(txtHyperlink);
    layout->addLayout(form);
    const modExtLib::OkCancelButtons buttons = modExtLib::AddOkCancel(this);
    layout->addWidget(buttons.box);
    connect(buttons.ok, &QPushButton::clicked, this, &frmHyperlink::cmdOK_Click);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    modExtLib::FitCaption(this);
}

void frmHyperlink::Form_Load()
{
    OK = false;
    txtHyperlink->setText(Hyperlink);
    txtHyperlink->selectAll();
}

void frmHyperlink::cmdOK_Click()
{
    Hyperlink = txtHyperlink->text().trimmed();
    OK = true;
    accept();
}

void frmHyperlink::showModal()
{
    Form_Load();
    if (MessageBox::hasAnswerer()) {
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = objectName();
        request.title = windowTitle();
        request.extra = QVariantMap{{QStringLiteral("Hyperlink"), Hyperlink}};
        const QVariant answer = MessageBox::askAnswerer(request);
        if (answer.isValid()) {
            txtHyperlink->setText(answer.toString());
            cmdOK_Click();
        }
        return;
    }
    exec();
}
