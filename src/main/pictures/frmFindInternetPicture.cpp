#include "main/pictures/frmFindInternetPicture.h"

#include "platform/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmFindInternetPicture::frmFindInternetPicture(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFindInternetPicture"));
    setWindowTitle(QStringLiteral("Find Picture on the Internet"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Finding pictures on the Internet is not available yet."), this));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmFindInternetPicture::showModal()
{
    if (MessageBox::hasAnswerer()) {
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = objectName();
        request.title = windowTitle();
        request.extra = QVariant::fromValue(static_cast<QObject *>(this));
        const QVariant answer = MessageBox::askAnswerer(request);
        if (answer.typeId() == QMetaType::QVariantMap) {
            const QVariantMap m = answer.toMap();
            TempName = m.value(QStringLiteral("TempName")).toString();
            PublishName = m.value(QStringLiteral("PublishName")).toString();
            PublishLocation = m.value(QStringLiteral("PublishLocation")).toString();
            SourceName = m.value(QStringLiteral("SourceName")).toString();
            SourceLocation = m.value(QStringLiteral("SourceLocation")).toString();
        }
        return;
    }
    exec();
}
