#include "main/pictures/frmCrop.h"

#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modExtLib.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QImageWriter>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

frmCrop::frmCrop(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCrop"));
    setWindowTitle(QStringLiteral("Picture"));
    auto *layout = new QVBoxLayout(this);
    m_view = new QLabel(this);
    m_view->setObjectName(QStringLiteral("Image1"));
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setMinimumSize(200, 150);
    layout->addWidget(m_view, 1);
    auto *form = new QFormLayout;
    m_width = new QSpinBox(this);
    m_width->setObjectName(QStringLiteral("txtWidth"));
    m_width->setRange(1, 1);
    m_width->setSuffix(QStringLiteral(" pixels"));
    form->addRow(QStringLiteral("&Width:"), m_width);
    layout->addLayout(form);
    const modExtLib::OkCancelButtons buttons = modExtLib::AddOkCancel(this);
    layout->addWidget(buttons.box);
    connect(buttons.ok, &QPushButton::clicked, this, &frmCrop::cmdOK_Click);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmCrop::Form_Load()
{
    TempName.clear();
    PublishName.clear();
    PublishLocation.clear();
    m_picture = Picture;
    if (Pasting == 1) {
        setWindowTitle(QStringLiteral("Pasting Picture from Clipboard"));
        if (m_picture.isNull()) {
            const QMimeData *clip = QApplication::clipboard()->mimeData();
            if (clip && clip->hasImage())
                m_picture = qvariant_cast<QImage>(clip->imageData());
        }
    }
    if (!m_picture.isNull()) {
        m_view->setPixmap(QPixmap::fromImage(m_picture.scaled(QSize(480, 360).boundedTo(m_picture.size()),
                                                              Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        m_width->setRange(1, m_picture.width());
        m_width->setValue(m_picture.width());
    }
}

bool frmCrop::writeJpeg()
{
    if (m_picture.isNull())
        return false;
    bool ok = false;
    ErrorTrap::call(QStringLiteral("frmCrop_cmdOK_Click"), [&] {
        const QString temp = modExtLib::AddSlash(modBrevant::GetFolder(modBrevant::AppDataFolder)) + QStringLiteral("Temp");
        QDir().mkpath(temp);
        const QString path = modExtLib::MakeUniqueFileName(temp, QStringLiteral("~"), QStringLiteral("jpg")).toString();
        if (path.isEmpty())
            throw BvnError(76, QStringLiteral("Path not found"));
        QImage out = m_picture.convertToFormat(QImage::Format_RGB32);
        if (m_width->value() < out.width())
            out = out.scaledToWidth(m_width->value(), Qt::SmoothTransformation);
        QImageWriter writer(path, "jpg");
        writer.setQuality(75);
        if (!writer.write(out))
            throw BvnError(75, QStringLiteral("Path/File access error: %1").arg(writer.errorString()));
        TempName = path;
        ok = true;
    });
    return ok;
}

void frmCrop::cmdOK_Click()
{
    if (writeJpeg())
        accept();
}

void frmCrop::showModal()
{
    Form_Load();
    if (MessageBox::hasAnswerer()) {
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = QStringLiteral("frmCrop");
        request.title = windowTitle();
        const QVariant answer = MessageBox::askAnswerer(request);
        if (answer.typeId() == QMetaType::QVariantMap && writeJpeg()) {
            const QVariantMap m = answer.toMap();
            PublishName = m.value(QStringLiteral("PublishName")).toString();
            PublishLocation = m.value(QStringLiteral("PublishLocation")).toString();
        }
        return;
    }
    exec();
}
