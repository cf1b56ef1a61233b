#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QVariantMap>

#include <functional>

class ColorSwatch;
class QPushButton;
class QTimer;

// "Pick Color From Any Window": takes the colour of one screen pixel, in any window of any
// program. While the dialog is open a Ctrl+click anywhere on the screen puts the colour under
// the pointer into the swatch and asks the main window to come back to the front; the click
// itself reaches no window. OK hands the swatch's colour back in MyColor (the complement of
// the button face when nothing was picked), Cancel and the close box -1.
//
// The desktop lets no program watch another's mouse, so the dialog takes the pointer instead:
// on X11 it grabs the pointer while Ctrl is held (a click without Ctrl reaches its window as
// usual) and reads the pixel from a grab of the screen; on Wayland it asks the desktop portal's
// own colour picker, once when it opens and again after each pick.
class frmPickColor : public QDialog
{
    Q_OBJECT

public:
    explicit frmPickColor(QWidget *parent = nullptr);
    ~frmPickColor() override;

    qint32 MyColor = -1;

    ColorSwatch *picColor = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;

    // Shows the dialog modally. A test answers it instead (formName "frmPickColor", extra
    // {Dialog}): a number for OK with that colour, an invalid QVariant for Cancel (or the
    // answerer works the shown dialog through Dialog and answers nothing).
    void showModal();

    // The swatch's colour (a colour number, red in the low byte).
    qint32 SwatchColor() const;

    // A mouse event over the screen while the dialog is open: with Ctrl down the pixel under
    // the pointer is taken and discard is set, so the click goes nowhere else.
    void WinHook1_MouseProc(Qt::KeyboardModifiers modifiers, bool &discard);
    // The colour the portal's picker answered (red, green, blue from 0 to 1).
    void PortalColorPicked(double red, double green, double blue);

    // Where the screen's image and the pointer come from; tests give their own. Empty
    // functions restore the screen and the real pointer.
    using ScreenGrab = std::function<QImage()>;
    static void setScreenGrab(ScreenGrab grab);
    using PointerPos = std::function<QPoint()>;
    static void setPointerPos(PointerPos pos);
    // Whether the session is a Wayland one (the portal's picker); tests may switch it off.
    static bool UsesPortal();

    // Where help opens; tests record the topic instead (an empty function restores the help).
    static void setHelpHook(std::function<void(const QString &topic)> hook);

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private Q_SLOTS:
    // The portal's answer to a colour request: response 0 with the colour, else nothing.
    void portalResponse(uint response, const QVariantMap &results);

private:
    void Form_Load();
    void followCtrl();
    void askPortal();
    void activateMainWindow();

    QTimer *m_ctrlWatch = nullptr;
    bool m_bGrabbing = false;
    bool m_bHookOn = false;
};
