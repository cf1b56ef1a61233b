#include "main/editor/frmColorSelection.h"

#include "main/editor/frmPickColor.h"
#include "main/ground/Calendar.h"
#include "main/ground/ColorSwatch.h"
#include "main/ground/DialogHelp.h"
#include "main/ground/Gdi.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/clsDialog.h"
#include "shared/util/modExtLib_Colors.h"
#include "shared/util/modExtLib_Window.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// The strip of template colours: it draws and takes presses through the dialog's handlers.
class ColorStrip : public QWidget
{
public:
    ColorStrip(frmColorSelection *owner, QWidget *parent) : QWidget(parent), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_owner->picColorArray_Paint(painter);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        const int button = event->button() == Qt::RightButton ? 2 : event->button() == Qt::MiddleButton ? 4 : 1;
        m_owner->picColorArray_MouseDown(button, at.x(), at.y());
    }

private:
    frmColorSelection *m_owner;
};

// A number typed into an RGB box: its value when it is a whole number, else 0.
int boxNumber(const QLineEdit *box)
{
    bool ok = false;
    const int n = box->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Swatch edges are rounded to the nearest pixel, a half to the even neighbour.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

// Clears the update guard however the handler that set it ends.
struct GuardSet {
    explicit GuardSet(bool &flag) : m_flag(flag) { m_flag = true; }
    ~GuardSet() { m_flag = false; }
    bool &m_flag;
};

}

frmColorSelection::frmColorSelection(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmColorSelection"));
    setWindowTitle(QStringLiteral("Color Selection"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    const auto label = [this](const QString &name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    QLabel *labChoice[5] = {
        label(QStringLiteral("labChoice_0"), QStringLiteral("&Template colors")),
        label(QStringLiteral("labChoice_1"), QStringLiteral("Web format (&hex)")),
        label(QStringLiteral("labChoice_2"), QStringLiteral("&RGB values")),
        label(QStringLiteral("labChoice_3"), QStringLiteral("Select color from a palette of colors")),
        label(QStringLiteral("labChoice_4"), QStringLiteral("Pick color from another window")),
    };

    picColorArray = new ColorStrip(this, this);
    picColorArray->setObjectName(QStringLiteral("picColorArray"));
    picColorArray->setFixedSize(Twips::toPixelsX(3600), Twips::toPixelsY(375));
    picColorArray->setFocusPolicy(Qt::TabFocus);
    picColorArray->hide();
    labChoice[0]->setBuddy(picColorArray);

    txtHex = new QLineEdit(this);
    txtHex->setObjectName(QStringLiteral("txtHex"));
    txtHex->setAlignment(Qt::AlignRight);
    txtHex->setMaxLength(6);
    txtHex->setMinimumWidth(Twips::toPixelsX(1290));
    txtHex->installEventFilter(this);
    labChoice[1]->setBuddy(txtHex);
    connect(txtHex, &QLineEdit::textChanged, this, &frmColorSelection::txtHex_Change);

    const char *rgb[3] = {"R", "G", "B"};
    QLabel *rgbLabels[3];
    sldRed = new QSlider(Qt::Horizontal, this);
    sldGreen = new QSlider(Qt::Horizontal, this);
    sldBlue = new QSlider(Qt::Horizontal, this);
    for (int i = 0; i < 3; ++i) {
        rgbLabels[i] = label(QStringLiteral("Label1_%1").arg(i), QLatin1String(rgb[i]));
        txtColor[i] = new QLineEdit(this);
        txtColor[i]->setObjectName(QStringLiteral("txtColor_%1").arg(i));
        txtColor[i]->setAlignment(Qt::AlignRight);
        txtColor[i]->setMaxLength(3);
        txtColor[i]->setMinimumWidth(Twips::toPixelsX(690));
        txtColor[i]->installEventFilter(this);
        connect(txtColor[i], &QLineEdit::textChanged, this, [this, i] { txtColor_Change(i); });
        QSlider *s = slider(i);
        s->setObjectName(QLatin1String(i == 0 ? "sldRed" : i == 1 ? "sldGreen" : "sldBlue"));
        s->setRange(0, 255);
        s->setMinimumWidth(Twips::toPixelsX(2865));
        connect(s, &QSlider::valueChanged, this, [this, i] { sld_Change(i); });
        connect(s, &QSlider::sliderMoved, this, [this, i] { sld_Change(i); });
    }
    labChoice[2]->setBuddy(txtColor[0]);

    const auto button = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setMinimumSize(Twips::toPixelsX(1440), Twips::toPixelsY(390));
        b->setAutoDefault(false);
        return b;
    };
    cmdSelectColor = button(QStringLiteral("cmdSelectColor"), QStringLiteral("&Palette Color..."));
    cmdPickColor = button(QStringLiteral("cmdPickColor"), QStringLiteral("Pick &Color..."));
    cmdOK = button(QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    cmdHelp = button(QStringLiteral("cmdHelp"), QStringLiteral("&Help <F1>"));
    connect(cmdSelectColor, &QPushButton::clicked, this, &frmColorSelection::cmdSelectColor_Click);
    connect(cmdPickColor, &QPushButton::clicked, this, &frmColorSelection::cmdPickColor_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmColorSelection::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmColorSelection::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmColorSelection::cmdHelp_Click);

    picColor = new ColorSwatch(this);
    picColor->setObjectName(QStringLiteral("picColor"));

    // Etched rules across the dialog.
    const auto rule = [this] {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    };

    // Labels at the left; from the column of the strip on, the boxes, sliders and buttons.
    auto *grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, Twips::toPixelsX(2400));
    grid->addWidget(labChoice[0], 0, 0);
    grid->addWidget(picColorArray, 0, 2, 1, 2, Qt::AlignLeft);
    grid->addWidget(labChoice[1], 1, 0);
    auto *hexRow = new QHBoxLayout;
    hexRow->addWidget(txtHex);
    hexRow->addWidget(label(QStringLiteral("Label1_6"), QStringLiteral("(like 'FF0A3E')")));
    hexRow->addStretch(1);
    grid->addLayout(hexRow, 1, 2, 1, 2);
    grid->addWidget(labChoice[2], 2, 0);
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(rgbLabels[i], 2 + i, 1, Qt::AlignRight);
        grid->addWidget(txtColor[i], 2 + i, 2);
        grid->addWidget(slider(i), 2 + i, 3);
    }
    grid->addWidget(rule(), 5, 0, 1, 4);
    grid->addWidget(labChoice[3], 6, 0, 1, 2);
    grid->addWidget(cmdSelectColor, 6, 2, 1, 2, Qt::AlignLeft);
    grid->addWidget(labChoice[4], 7, 0, 1, 2);
    grid->addWidget(cmdPickColor, 7, 2, 1, 2, Qt::AlignLeft);
    grid->addWidget(rule(), 8, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(picColor);
    bottom->addStretch(1);
    bottom->addWidget(cmdOK);
    bottom->addWidget(cmdCancel);
    bottom->addWidget(cmdHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(label(QStringLiteral("Label1_7"), QStringLiteral("Selected color:")));
    layout->addLayout(bottom);

    setTabOrder(picColorArray, txtHex);
    setTabOrder(txtHex, txtColor[0]);
    setTabOrder(txtColor[0], sldRed);
    setTabOrder(sldRed, txtColor[1]);
    setTabOrder(txtColor[1], sldGreen);
    setTabOrder(sldGreen, txtColor[2]);
    setTabOrder(txtColor[2], sldBlue);
    setTabOrder(sldBlue, cmdSelectColor);
    setTabOrder(cmdSelectColor, cmdPickColor);
    setTabOrder(cmdPickColor, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdHelp);
    modExtLib::FitCaption(this);
}

frmColorSelection::~frmColorSelection() = default;

QString frmColorSelection::OwnColors()
{
    // Red, yellow, silver, green, blue, a light blue, black.
    return QStringLiteral("255\t65535\t12632256\t32768\t16711680\t15780518\t0");
}

void frmColorSelection::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

qint32 frmColorSelection::CurrentColor() const
{
    return picColor->color();
}

QSlider *frmColorSelection::slider(int index) const
{
    return index == 0 ? sldRed : index == 1 ? sldGreen : sldBlue;
}

QList<QVariant> frmColorSelection::entries() const
{
    QList<QVariant> list;
    if (ColorArray.isEmpty())
        return list;
    for (const QString &entry : ColorArray.split(QLatin1Char('\t'))) {
        if (list.size() == 10)
            break;
        bool ok = false;
        const qint32 color = entry.trimmed().toInt(&ok);
        list << (ok ? QVariant(color) : QVariant());
    }
    return list;
}

void frmColorSelection::Form_Load()
{
    ErrorTrap(QStringLiteral("frmColorSelection_Form_Load")).steps({
        [&] { picColorArray->setVisible(!ColorArray.isEmpty()); },
        [&] { txtHex->setText(modExtLib::ColorToHex(MyColor)); },
        [&] {
            txtColor[0]->setText(QString::number(modExtLib::GetRed(MyColor)));
            txtColor[1]->setText(QString::number(modExtLib::GetGreen(MyColor)));
            txtColor[2]->setText(QString::number(modExtLib::GetBlue(MyColor)));
        },
        [&] { picColor->setColor(MyColor); },
        [&] { SetCustomColors(); },
        [&] { MyColor = -1; },
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
    });
}

void frmColorSelection::ShowRGB()
{
    ErrorTrap::call(QStringLiteral("frmColorSelection_ShowRGB"), [&] {
        // A component holds 0 to 255: above counts 255, a negative number 0.
        const auto part = [this](int i) { return qBound(0, boxNumber(txtColor[i]), 255); };
        picColor->setColor(part(0) + 256 * part(1) + 65536 * part(2));
        SetCustomColors();
    });
}

void frmColorSelection::SetCustomColors()
{
    ErrorTrap::call(QStringLiteral("frmColorSelection_SetCustomColors"), [&] {
        m_lSelectedColor = -1;
        const QList<QVariant> list = entries();
        for (int i = 0; i < list.size(); ++i) {
            if (list[i].isValid() && list[i].toInt() == picColor->color()) {
                m_lSelectedColor = i;
                break;
            }
        }
        picColorArray->update();
    });
}

QList<QRect> frmColorSelection::SwatchRects() const
{
    QList<QRect> rects;
    const double W = picColorArray->width();
    const int n = int(entries().size());
    for (int i = 0; i < n; ++i) {
        const int left = roundEven(i * W / 10);
        const int right = roundEven((i + 1) * W / 10 - 1);
        rects << QRect(QPoint(left, 0), QPoint(right - 1, picColorArray->height() - 1));
    }
    return rects;
}

void frmColorSelection::picColorArray_Paint(QPainter &painter)
{
    ErrorTrap::call(QStringLiteral("frmColorSelection_picColorArray_Paint"), [&] {
        const QList<QVariant> list = entries();
        const QList<QRect> rects = SwatchRects();
        for (int i = 0; i < list.size(); ++i) {
            if (!list[i].isValid())
                continue;
            const QRect &r = rects[i];
            Calendar::DrawBox(painter, r.left(), 0, r.right() + 1, picColorArray->height(),
                              modExtLib::ColorToQColor(list[i].toInt()),
                              i == m_lSelectedColor ? Gdi::EDGE_SUNKEN : Gdi::EDGE_RAISED, palette());
        }
    });
}

void frmColorSelection::picColorArray_MouseDown(int, int x, int)
{
    ErrorTrap::call(QStringLiteral("frmColorSelection_picColorArray_MouseDown"), [&] {
        const QList<QVariant> list = entries();
        const float W = float(picColorArray->width());
        for (int i = 0; i < list.size(); ++i) {
            const float from = float(i) * W / 10.0f;
            const float to = float(i + 1) * W / 10.0f - 1.0f;
            if (float(x) < from || float(x) > to)
                continue;
            if (list[i].isValid()) {
                m_lSelectedColor = i;
                picColor->setColor(list[i].toInt());
                writeDisplays(list[i].toInt());
            }
            break;
        }
        picColorArray->update();
    });
}

void frmColorSelection::writeDisplays(qint32 color)
{
    const GuardSet guard(m_bUpdating);
    txtHex->setText(modExtLib::ColorToHex(color));
    txtColor[0]->setText(QString::number(modExtLib::GetRed(color)));
    txtColor[1]->setText(QString::number(modExtLib::GetGreen(color)));
    txtColor[2]->setText(QString::number(modExtLib::GetBlue(color)));
    for (int i = 0; i < 3; ++i)
        slider(i)->setValue(boxNumber(txtColor[i]));
}

void frmColorSelection::sld_Change(int index)
{
    if (m_bUpdating)
        return;
    ErrorTrap::call(QStringLiteral("frmColorSelection_sld_Change"),
                    [&] { txtColor[index]->setText(QString::number(slider(index)->value())); });
}

void frmColorSelection::txtColor_Change(int index)
{
    if (m_bUpdating)
        return;
    const GuardSet guard(m_bUpdating);
    ErrorTrap(QStringLiteral("frmColorSelection_txtColor_Change")).steps({
        [&] { ShowRGB(); },
        [&] { txtHex->setText(modExtLib::ColorToHex(picColor->color())); },
        [&] { slider(index)->setValue(qBound(0, boxNumber(txtColor[index]), 255)); },
    });
}

void frmColorSelection::txtHex_Change()
{
    if (m_bUpdating)
        return;
    const GuardSet guard(m_bUpdating);
    ErrorTrap::call(QStringLiteral("frmColorSelection_txtHex_Change"), [&] {
        // Fewer than six characters change nothing; the box's own text is never rewritten here.
        if (txtHex->text().size() != 6)
            return;
        picColor->setColor(modExtLib::HexToColor(txtHex->text()));
        const qint32 parts[3] = {modExtLib::GetRed(picColor->color()), modExtLib::GetGreen(picColor->color()),
                                 modExtLib::GetBlue(picColor->color())};
        for (int i = 0; i < 3; ++i) {
            txtColor[i]->setText(QString::number(parts[i]));
            slider(i)->setValue(parts[i]);
        }
        SetCustomColors();
    });
}

void frmColorSelection::cmdSelectColor_Click()
{
    ErrorTrap::call(QStringLiteral("frmColorSelection_cmdSelectColor_Click"), [&] {
        const QString file = modBrevant::GetFolder(modBrevant::NewTemplatesFolder) + QStringLiteral("colors.dat");
        clsDialog palette;
        if (!palette.ShowColor(this, file))
            return;
        const qint32 c = palette.Color();
        picColor->setColor(c);
        writeDisplays(c);
        SetCustomColors();
    });
}

void frmColorSelection::cmdPickColor_Click()
{
    ErrorTrap::call(QStringLiteral("frmColorSelection_cmdPickColor_Click"), [&] {
        frmPickColor picker(this);
        picker.showModal();
        if (picker.MyColor == -1)
            return;
        const qint32 c = picker.MyColor;
        picColor->setColor(c);
        writeDisplays(c);
        SetCustomColors();
    });
}

void frmColorSelection::cmdOK_Click()
{
    MyColor = picColor->color();
    accept();
}

void frmColorSelection::cmdCancel_Click()
{
    reject();
}

void frmColorSelection::cmdHelp_Click()
{
    DialogHelp::Show(helpHook(), QStringLiteral("v2/color_selection.htm"));
}

void frmColorSelection::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmColorSelection_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

bool frmColorSelection::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    const bool rgbBox = box && (box == txtColor[0] || box == txtColor[1] || box == txtColor[2]);
    if (box && (rgbBox || box == txtHex)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: box->setProperty("Tag", QStringLiteral("m")); break;
        case QEvent::FocusIn:
            // After the line edit's own focus handling, which would undo the selection.
            QMetaObject::invokeMethod(this, [box] { modExtLib::SelectAllText(box, false); }, Qt::QueuedConnection);
            break;
        case QEvent::FocusOut: box->setProperty("Tag", QString()); break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto *key = static_cast<QKeyEvent *>(event);
            const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            if (box == txtHex)
                m_bCtrlKey = mods == Qt::ControlModifier;
            if (event->type() == QEvent::KeyPress && mods == Qt::ControlModifier && key->key() == Qt::Key_A) {
                modExtLib::SelectAllText(box, true);
                return true;
            }
            if (event->type() != QEvent::KeyPress || key->text().isEmpty())
                break;
            // Focus moves and the dialog's own keys are no typed characters.
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Return
                || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape)
                break;
            // Ctrl alone lets the hex box's clipboard keys through; every other typed character
            // passes the key filter of the box's kind.
            if (box == txtHex && m_bCtrlKey)
                break;
            const QChar typed = key->text().at(0);
            if (modExtLib::FilterKey(box, typed.unicode(), rgbBox ? modExtLib::FilterWhole : modExtLib::FilterHex) == 0)
                return true;
            break;
        }
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmColorSelection::showModal()
{
    const QString given = ColorArray;
    const qint32 start = MyColor;
    Form_Load();
    if (MessageBox::hasAnswerer()) {
        show();
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = objectName();
        request.title = windowTitle();
        request.extra = QVariantMap{{QStringLiteral("ColorArray"), given},
                                    {QStringLiteral("MyColor"), start},
                                    {QStringLiteral("Dialog"), QVariant::fromValue<QObject *>(this)}};
        const QVariant answer = MessageBox::askAnswerer(request);
        if (answer.isValid() && answer.toInt() >= 0)
            MyColor = answer.toInt();
        if (isVisible())
            done(answer.isValid() ? Accepted : Rejected);
        return;
    }
    exec();
}
