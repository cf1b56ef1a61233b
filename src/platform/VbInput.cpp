/*
 * Translates Qt keys, modifiers and mouse buttons into the numbers VB event handlers use. Keys
 * without a counterpart here give 0.
 */
#include "platform/VbInput.h"

#include <QKeyEvent>

namespace VbInput {

int keyCode(int key)
{
    // Qt numbers these keys by their character codes, which are the VB codes too: A is 65 in both.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
        return key;
    // The function keys are consecutive in both sets, so F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_PageUp: return KeyPageUp;
    case Qt::Key_PageDown: return KeyPageDown;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return KeyLeft;
    case Qt::Key_Up: return KeyUp;
    case Qt::Key_Right: return KeyRight;
    case Qt::Key_Down: return KeyDown;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return KeyDelete;
    case Qt::Key_Menu: return KeyApps;
    default: return 0;
    }
}

int keyCode(const QKeyEvent *event)
{
    return keyCode(event->key());
}

int shift(Qt::KeyboardModifiers modifiers)
{
    // Each modifier has its own bit, so Shift with Ctrl gives 3.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

int button(Qt::MouseButtons buttons)
{
    // Buttons held together add up: left and middle give 5.
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

}
