#include "main/members/frmFind.h"

#include "platform/MessageBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmFind::frmFind(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find Member"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Find members whose details contain:"), this));
    m_txtFind = new QLineEdit(this);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    layout->addWidget(m_txtFind);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        FindText = m_txtFind->text();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void frmFind::showModal()
{
    if (MessageBox::hasAnswerer()) {
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = QStringLiteral("frmFind");
        request.title = windowTitle();
        request.text = QStringLiteral("Find members whose details contain:");
        const QVariant answer = MessageBox::askAnswerer(request);
        FindText = answer.isValid() ? answer.toString() : QString();
        return;
    }
    exec();
}
