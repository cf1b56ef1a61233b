#include "shared/settings/frmDontShow.h"
#include "ui_frmDontShow.h"

#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QVariantMap>

namespace {

// The designed sizes of a button and the check box, in twips.
constexpr int kButtonWidthTwips = 1290;
constexpr int kButtonHeightTwips = 390;
constexpr int kCheckWidthTwips = 2490;
constexpr int kCheckHeightTwips = 315;
constexpr int kIconSize = 32;
// What a window manager's borders take of the screen's width.
constexpr int kFrameRoom = 20;

// Pictures 1-2 information, 3-4 question, 5-6 warning: each in a full-colour and a
// 16-colour variant, which are the same picture here.
QPixmap iconPicture(int image)
{
    QStyle::StandardPixmap which;
    switch (image) {
    case 1:
    case 2: which = QStyle::SP_MessageBoxInformation; break;
    case 3:
    case 4: which = QStyle::SP_MessageBoxQuestion; break;
    case 5:
    case 6: which = QStyle::SP_MessageBoxWarning; break;
    default: return QPixmap();
    }
    return QApplication::style()->standardIcon(which).pixmap(kIconSize, kIconSize);
}

QStringList captionsOf(const QString &buttons)
{
    // Consumed caption by caption: a trailing TAB adds no button, two TABs in a row add one
    // without a caption.
    QStringList captions;
    QString rest = buttons;
    const qsizetype firstTab = rest.indexOf('\t');
    captions << (firstTab < 0 ? rest : rest.left(firstTab));
    rest = firstTab < 0 ? QString() : rest.mid(firstTab + 1);
    while (!rest.isEmpty()) {
        const qsizetype tab = rest.indexOf('\t');
        captions << (tab < 0 ? rest : rest.left(tab));
        rest = tab < 0 ? QString() : rest.mid(tab + 1);
    }
    return captions;
}

}

frmDontShow::frmDontShow(QWidget *parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::frmDontShow>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    m_buttons << m_ui->cmdButton_0;
    connect(m_ui->cmdButton_0, &QPushButton::clicked, this, [this] { buttonClicked(0); });
}

frmDontShow::~frmDontShow() = default;

QString frmDontShow::displayedMessage() const
{
    QString text = MyMessage;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void frmDontShow::load()
{
    if (m_loaded)
        return;
    const QStringList captions = captionsOf(MyButtons);
    // The designed width is the least: a longer caption widens every button alike.
    int w = Twips::toPixelsX(kButtonWidthTwips);
    for (const QString &caption : captions) {
        m_ui->cmdButton_0->setText(caption);
        w = qMax(w, m_ui->cmdButton_0->sizeHint().width());
    }
    const int h = Twips::toPixelsY(kButtonHeightTwips);
    const int n = int(MyButtons.count('\t'));
    m_ui->cmdButton_0->resize(w, h);
    // The twips are the least room: the check box grows to its text at the system font.
    m_ui->chkDontShow->resize(qMax(Twips::toPixelsX(kCheckWidthTwips), m_ui->chkDontShow->sizeHint().width()),
                              Twips::toPixelsY(kCheckHeightTwips));

    if (MyIcon == 0)
        MyIcon = 1;
    const bool hasIcon = MyIcon != -1;
    m_ui->Image1->setVisible(hasIcon);
    if (hasIcon)
        m_ui->Image1->setPixmap(iconPicture(MyIcon + 1));

    // The window manager draws the caption and borders outside this size.
    int width = 0;
    if (MyWidth != 0)
        width = Twips::toPixelsX(MyWidth);
    else
        width = n * (w + 10) + w + 30 + (DontShowHidden ? 0 : m_ui->chkDontShow->width() + 6);
    width = qMax(width, modExtLib::CaptionWidth(MyCaption));

    // A word longer than the line (a member's address, a path) widens the window to hold it
    // whole, as far as the screen allows; past that it is broken rather than cut off.
    const int textLeft = hasIcon ? 52 : 10;
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString &word : displayedMessage().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = qMax(widest, metrics.horizontalAdvance(word));
    const int wordRoom = textLeft + widest + 10;
    const int screenRoom = screen() ? screen()->availableGeometry().width() - kFrameRoom : wordRoom;
    width = qMax(width, qMin(wordRoom, screenRoom));
    m_wrap = wordRoom > width ? Qt::TextWrapAnywhere : Qt::TextWordWrap;

    const int textWidth = qMax(1, width - 10 - textLeft);
    const QRect needed = metrics.boundingRect(QRect(textLeft, 10, textWidth, 1 << 20),
                                              m_wrap | Qt::AlignLeft | Qt::AlignTop, displayedMessage());
    const int textBottom = 10 + needed.height();

    const int buttonTop = textBottom + 20;
    m_ui->cmdButton_0->move(width - (n + 1) * (w + 10), buttonTop);
    m_ui->chkDontShow->move(m_ui->chkDontShow->x(), buttonTop);
    m_ui->chkDontShow->setVisible(!DontShowHidden);
    const int height = buttonTop + h + 10;
    m_textRect = QRect(textLeft, 10, textWidth, buttonTop - 10);

    m_ui->cmdButton_0->setText(captions.first());
    for (int i = 1; i < captions.size(); ++i) {
        auto *button = new QPushButton(captions[i], this);
        button->setObjectName(QStringLiteral("cmdButton_%1").arg(i));
        button->setAutoDefault(true);
        button->setGeometry(m_buttons.last()->x() + w + 10, buttonTop, w, h);
        button->show();
        connect(button, &QPushButton::clicked, this, [this, i] { buttonClicked(i); });
        m_buttons << button;
    }

    setFixedSize(width, height);
    modExtLib::CenterForm(this);
    // An index that names no button leaves the window without a default button.
    if (ButtonDefault >= 0 && ButtonDefault < m_buttons.size())
        m_buttons[ButtonDefault]->setDefault(true);
    setWindowTitle(MyCaption);
    Choice = -1;
    m_loaded = true;
}

qint32 frmDontShow::showModal()
{
    load();
    if (MessageBox::hasAnswerer()) {
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = QStringLiteral("frmDontShow");
        request.text = MyMessage;
        request.title = MyCaption;
        for (QPushButton *b : std::as_const(m_buttons))
            request.buttons << b->text();
        request.extra = QVariantMap{{QStringLiteral("icon"), MyIcon},
                                    {QStringLiteral("defaultButton"), ButtonDefault},
                                    {QStringLiteral("dontShowHidden"), DontShowHidden}};
        const QVariant answer = MessageBox::askAnswerer(request);
        Choice = -1;
        DontShow = 0;
        if (answer.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = answer.toMap();
            Choice = map.value(QStringLiteral("choice"), -1).toInt();
            DontShow = map.value(QStringLiteral("dontShow")).toBool() ? 1 : 0;
        } else if (answer.isValid()) {
            Choice = answer.toInt();
        }
        if (DontShowHidden)
            DontShow = 0;
        return Choice;
    }
    exec();
    return Choice;
}

void frmDontShow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (ButtonDefault >= 0 && ButtonDefault < m_buttons.size())
        m_buttons[ButtonDefault]->setFocus(Qt::ActiveWindowFocusReason);
}

void frmDontShow::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font());
    painter.drawText(m_textRect, m_wrap | Qt::AlignLeft | Qt::AlignTop, displayedMessage());
}

void frmDontShow::buttonClicked(int index)
{
    Choice = index;
    accept();
}

void frmDontShow::done(int result)
{
    DontShow = m_ui->chkDontShow->isChecked() ? 1 : 0;
    QDialog::done(result);
}
