/*
 * Puts the colour under the pointer into a swatch when a mouse button is pressed with Ctrl down,
 * and copies it to MyColor on OK. showModal runs Form_Load, which puts an event filter on the
 * whole application and starts a portal request on Wayland or a timer watching Ctrl on X11.
 * Presses travel through eventFilter to WinHook1_MouseProc, portal answers through portalResponse
 * to PortalColorPicked; both fill the swatch and call activateMainWindow. The flags m_bHookOn and
 * m_bGrabbing record what is still held, and done() gives it back before the dialog closes.
 */
#include "main/editor/frmPickColor.h"

#include "main/ground/ColorSwatch.h"
#include "main/ground/DialogHelp.h"
#include "platform/Ipc.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Colors.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QCursor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The message the main window answers by coming to the front.
constexpr qint32 ActivateMainWindowMessage = 0x8700;

// The three functions here each keep one static value, made on first use and shared by all
// dialogs. They return a reference, so the static setters can replace the value in place.
std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

frmPickColor::ScreenGrab &screenGrab()
{
    static frmPickColor::ScreenGrab grab;
    return grab;
}

frmPickColor::PointerPos &pointerPos()
{
    static frmPickColor::PointerPos pos;
    return pos;
}

// The colour of the screen pixel at a point of the virtual desktop; black off every screen.
QColor pixelAt(const QPoint &at)
{
    if (screenGrab()) {
        // The grab is called once, so the bounds test and the pixel come from the same image. Its
        // top-left corner counts as point (0, 0) of the desktop.
        const QImage image = screenGrab()();
        return image.rect().contains(at) ? image.pixelColor(at) : QColor(Qt::black);
    }
    QScreen *screen = QGuiApplication::screenAt(at);
    if (!screen)
        return QColor(Qt::black);
    // grabWindow with window 0 counts from the screen's own corner, not the desktop's. On a screen
    // that starts at x = 1920, a pointer at 2000 becomes 80.
    const QPoint local = at - screen->geometry().topLeft();
    // On a scaled screen the 1 by 1 request can come back as several pixels; the top-left one is
    // taken. A grab that fails gives a null image, answered with black.
    const QImage one = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    return one.isNull() ? QColor(Qt::black) : one.pixelColor(0, 0);
}

// Double-clicks have to be listed too: Qt sends one in place of the second press, and with Ctrl
// down it must not reach the window either.
bool isMouseButtonEvent(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
           || type == QEvent::MouseButtonDblClick;
}

}

frmPickColor::frmPickColor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPickColor"));
    setWindowTitle(QStringLiteral("Pick Color From Any Window"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *layout = new QVBoxLayout(this);
    for (const char *line : {"To pick a color from any window, follow these steps:",
                             "1)  Navigate to a window containing the color you want",
                             "2)  While pressing the Ctrl key, click the color"})
        layout->addWidget(new QLabel(QLatin1String(line), this));
    // Sizes are given in twips, 1440 to the inch: at 96 dpi, 120 twips are 8 pixels.
    layout->addSpacing(Twips::toPixelsY(120));
    layout->addWidget(new QLabel(QStringLiteral("Selected color:"), this));
    picColor = new ColorSwatch(this);
    picColor->setObjectName(QStringLiteral("picColor"));
    auto *swatch = new QHBoxLayout;
    swatch->addWidget(picColor);
    swatch->addStretch(1);
    layout->addLayout(swatch);
    layout->addStretch(1);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(QStringLiteral("&Help <F1>"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {cmdOK, cmdCancel, cmdHelp}) {
        b->setMinimumSize(Twips::toPixelsX(1215), Twips::toPixelsY(375));
        // Without this, Enter would press whichever button has the focus. With it off, Enter goes
        // to the default button, OK.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmPickColor::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPickColor::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmPickColor::cmdHelp_Click);

    // Ctrl pressed over another program's window sends this dialog no key event, so the key is
    // polled every 30 ms. The timer is only set up here; Form_Load starts it on X11.
    m_ctrlWatch = new QTimer(this);
    m_ctrlWatch->setInterval(30);
    connect(m_ctrlWatch, &QTimer::timeout, this, &frmPickColor::followCtrl);
    modExtLib::FitCaption(this);
}

// done() clears both flags on a normal close, so this has work to do only for a dialog destroyed
// while still open.
frmPickColor::~frmPickColor()
{
    if (m_bHookOn)
        qApp->removeEventFilter(this);
    if (m_bGrabbing)
        releaseMouse();
}

void frmPickColor::setScreenGrab(ScreenGrab grab)
{
    screenGrab() = std::move(grab);
}

void frmPickColor::setPointerPos(PointerPos pos)
{
    pointerPos() = std::move(pos);
}

qint32 frmPickColor::SwatchColor() const
{
    return picColor->color();
}

// The prefix test also takes in platform names such as "wayland-egl".
bool frmPickColor::UsesPortal()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void frmPickColor::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

void frmPickColor::Form_Load()
{
    ErrorTrap(QStringLiteral("frmPickColor_Form_Load")).steps({
        [&] {
            // The hook: every mouse event of the program passes here while the dialog is open;
            // other programs' clicks reach it through the pointer grab (X11) or the portal.
            qApp->installEventFilter(this);
            m_bHookOn = true;
            // The zero-delay timer sends the request once the event loop runs again, after the
            // rest of Form_Load. On a platform that is neither Wayland nor xcb no helper starts,
            // and only clicks that reach the program's own windows can pick.
            if (UsesPortal())
                QTimer::singleShot(0, this, &frmPickColor::askPortal);
            else if (QGuiApplication::platformName() == QLatin1String("xcb"))
                m_ctrlWatch->start();
        },
        [&] { MyColor = -1; },
        [&] {
            // The swatch starts on the complement of the button face so that it stands out: a face
            // of (240, 240, 240) gives (15, 15, 15).
            const QColor face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
            picColor->setColor(modExtLib::ColorFromQColor(QColor(255 - face.red(), 255 - face.green(), 255 - face.blue())));
        },
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
    });
}

void frmPickColor::followCtrl()
{
    // The pointer is the dialog's only while Ctrl is down, so that a plain click anywhere
    // reaches its own window.
    const bool ctrl = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    // The flag makes each change of Ctrl act once, not on every tick. The dialog must be visible
    // because Qt grabs the mouse only for a visible widget.
    if (ctrl && !m_bGrabbing && isVisible()) {
        grabMouse(Qt::CrossCursor);
        m_bGrabbing = true;
    } else if (!ctrl && m_bGrabbing) {
        releaseMouse();
        m_bGrabbing = false;
    }
}

// Without Ctrl it returns with discard untouched, so the caller's false stands and the click goes
// on to its window. With Ctrl, discard is set before the pixel is read, so trouble with the colour
// comes too late to let the click through.
void frmPickColor::WinHook1_MouseProc(Qt::KeyboardModifiers modifiers, bool &discard)
{
    if (!modifiers.testFlag(Qt::ControlModifier))
        return;
    ErrorTrap(QStringLiteral("frmPickColor_WinHook1_MouseProc")).steps({
        [&] { discard = true; },
        [&] {
            const QPoint at = pointerPos() ? pointerPos()() : QCursor::pos();
            picColor->setColor(modExtLib::ColorFromQColor(pixelAt(at)));
        },
        [&] { activateMainWindow(); },
    });
}

void frmPickColor::activateMainWindow()
{
    // This caption serves only when no top-level widget named frmBrevant has a title; otherwise
    // the live title is used, because the window is looked up by its exact caption.
    QString caption = QStringLiteral("Brevant 2.0");
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmBrevant") && !w->windowTitle().isEmpty())
            caption = w->windowTitle();
    const qint32 handle = modExtLib::FindWindowByCaption(caption);
    // A handle of 0 or less counts as not found, and no message is posted.
    if (handle > 0)
        Ipc::postMessage(handle, ActivateMainWindowMessage, 0, 0);
}

void frmPickColor::askPortal()
{
    // The call arrives by timer or after an answer, so the dialog may have closed in the meantime.
    if (!m_bHookOn)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The answer comes as a signal on a request object whose path the token decides; it is
    // listened for before the request goes out.
    const QString token = QStringLiteral("brevant%1").arg(QRandomGenerator::global()->generate());
    // The request path holds the connection's unique name without its colon and with dots turned
    // into underscores: ":1.42" becomes "1_42". If the path differs from the portal's, the answer
    // is never heard.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    bus.connect(QStringLiteral("org.freedesktop.portal.Desktop"), path,
                QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"), this,
                SLOT(portalResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("PickColor"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    // The call doesn't wait, so the dialog stays usable while the portal's picker is open. The
    // colour comes later, through portalResponse.
    bus.asyncCall(call);
}

void frmPickColor::portalResponse(uint response, const QVariantMap &results)
{
    // A nonzero response means that no colour was picked. It also ends the chain of requests: the
    // dialog stays open with its swatch as it was, and the portal is not asked again.
    if (response != 0 || !m_bHookOn)
        return;
    double rgb[3] = {0, 0, 0};
    const QDBusArgument color = results.value(QStringLiteral("color")).value<QDBusArgument>();
    // The colour comes as three doubles packed in one D-Bus structure, which has to be opened
    // before they can be read, in the order red, green, blue.
    color.beginStructure();
    color >> rgb[0] >> rgb[1] >> rgb[2];
    color.endStructure();
    PortalColorPicked(rgb[0], rgb[1], rgb[2]);
    // Each further pick replaces the last, as long as the dialog is open.
    askPortal();
}

void frmPickColor::PortalColorPicked(double red, double green, double blue)
{
    ErrorTrap::call(QStringLiteral("frmPickColor_WinHook1_MouseProc"), [&] {
        // Each part is rounded to the nearest step and held within 0 to 255. For (1, 0.5, 0) the
        // parts are 255, 128 and 0, which give 255 + 256 * 128 = 33023.
        const auto part = [](double v) { return qBound(0, int(v * 255 + 0.5), 255); };
        picColor->setColor(part(red) + 256 * part(green) + 65536 * part(blue));
        activateMainWindow();
    });
}

bool frmPickColor::eventFilter(QObject *watched, QEvent *event)
{
    // An application-wide filter sees a click at the native window object as well as at the
    // widget. The widget test drops the first, so one press is handled once.
    if (m_bHookOn && isMouseButtonEvent(event->type()) && watched->isWidgetType()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        Qt::KeyboardModifiers modifiers = mouse->modifiers();
        // During a grab the live key state is added to the event's own, so a Ctrl that the event
        // doesn't carry still counts.
        if (m_bGrabbing)
            modifiers |= QGuiApplication::queryKeyboardModifiers();
        bool discard = false;
        if (event->type() == QEvent::MouseButtonPress)
            WinHook1_MouseProc(modifiers, discard);
        else
            discard = modifiers.testFlag(Qt::ControlModifier); // the rest of a picking click
        if (discard)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmPickColor::cmdOK_Click()
{
    MyColor = picColor->color();
    accept();
}

void frmPickColor::cmdCancel_Click()
{
    reject();
}

void frmPickColor::cmdHelp_Click()
{
    DialogHelp::Show(helpHook(), QStringLiteral("v2/color_selection.htm"));
}

void frmPickColor::done(int result)
{
    // The hook ends with the window: nothing is picked once it has closed.
    if (m_bHookOn) {
        qApp->removeEventFilter(this);
        m_bHookOn = false;
    }
    m_ctrlWatch->stop();
    if (m_bGrabbing) {
        releaseMouse();
        m_bGrabbing = false;
    }
    // The place is saved before QDialog::done hides the window.
    ErrorTrap::call(QStringLiteral("frmPickColor_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

void frmPickColor::showModal()
{
    Form_Load();
    if (MessageBox::hasAnswerer()) {
        // The dialog is really shown, so that the answerer can press its buttons.
        show();
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = objectName();
        request.title = windowTitle();
        request.extra = QVariantMap{{QStringLiteral("Dialog"), QVariant::fromValue<QObject *>(this)}};
        const QVariant answer = MessageBox::askAnswerer(request);
        // If the dialog is already hidden, the answerer closed it through its own buttons and
        // MyColor is settled, so the returned answer is ignored. Otherwise the answer decides: a
        // valid one becomes MyColor and accepts, an invalid one rejects.
        if (isVisible()) {
            if (answer.isValid())
                MyColor = answer.toInt();
            done(answer.isValid() ? Accepted : Rejected);
        }
        return;
    }
    exec();
}
