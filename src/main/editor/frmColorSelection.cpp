#include "main/editor/frmColorSelection.h"

#include "platform/MessageBox.h"
#include "shared/util/modExtLib_Window.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QColor colorOf(qint32 number)
{
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

qint32 numberOf(const QColor &color)
{
    return color.red() + 256 * color.green() + 65536 * color.blue();
}

}

frmColorSelection::frmColorSelection(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmColorSelection"));
    setWindowTitle(QStringLiteral("Color Selection"));
    auto *layout = new QVBoxLayout(this);
    m_strip = new QGroupBox(QStringLiteral("&Template colors"), this);
    m_strip->setObjectName(QStringLiteral("fraTemplateColors"));
    new QHBoxLayout(m_strip);
    layout->addWidget(m_strip);
    // The chooser brings the hexadecimal box, the red, green and blue boxes and the sample.
    m_chooser = new QColorDialog(this);
    m_chooser->setObjectName(QStringLiteral("ctlColor"));
    m_chooser->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    m_chooser->setWindowFlags(Qt::Widget);
    layout->addWidget(m_chooser);
    const modExtLib::OkCancelButtons buttons = modExtLib::AddOkCancel(this);
    layout->addWidget(buttons.box);
    connect(buttons.ok, &QPushButton::clicked, this, &frmColorSelection::cmdOK_Click);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmColorSelection::OwnColors()
{
    // Red, yellow, silver, green, blue, a light blue, black.
    return QStringLiteral("255\t65535\t12632256\t32768\t16711680\t15780518\t0");
}

void frmColorSelection::Form_Load()
{
    m_startColor = MyColor >= 0 ? MyColor : 0;
    MyColor = -1;
    m_strip->setVisible(!ColorArray.isEmpty());
    if (ColorArray.isEmpty()) {
        ColorArray = OwnColors();
    } else {
        int index = 0;
        for (const QString &entry : ColorArray.split(QLatin1Char('\t'))) {
            bool ok = false;
            const qint32 color = entry.toInt(&ok);
            if (!ok || color < 0)
                continue;
            auto *swatch = new QPushButton(m_strip);
            swatch->setObjectName(QStringLiteral("cmdSwatch%1").arg(index++));
            swatch->setToolTip(entry);
            swatch->setFixedSize(24, 24);
            swatch->setAutoDefault(false);
            swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray").arg(colorOf(color).name()));
            m_strip->layout()->addWidget(swatch);
            connect(swatch, &QPushButton::clicked, this, [this, color] { pickSwatch(color); });
        }
        static_cast<QHBoxLayout *>(m_strip->layout())->addStretch();
    }
    m_chooser->setCurrentColor(colorOf(m_startColor));
    modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
}

void frmColorSelection::pickSwatch(qint32 color)
{
    m_chooser->setCurrentColor(colorOf(color));
}

void frmColorSelection::cmdOK_Click()
{
    MyColor = numberOf(m_chooser->currentColor());
    accept();
}

void frmColorSelection::showModal()
{
    if (MessageBox::hasAnswerer()) {
        const QString given = ColorArray;
        const qint32 start = MyColor;
        Form_Load();
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = objectName();
        request.title = windowTitle();
        request.extra = QVariantMap{{QStringLiteral("ColorArray"), given}, {QStringLiteral("MyColor"), start}};
        const QVariant answer = MessageBox::askAnswerer(request);
        if (answer.isValid() && answer.toInt() >= 0)
            MyColor = answer.toInt();
        return;
    }
    Form_Load();
    exec();
    modExtLib::SaveFormPosition(this, modExtLib::MetricsKey);
}
