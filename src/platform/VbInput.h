#pragma once

#include <Qt>

class QKeyEvent;

// Key codes, shift states and mouse buttons in the numbers the control events carry
// (Left arrow 37, Delete 46, F2 113, the context-menu key 93; Shift 1, Ctrl 2, Alt 4;
// left button 1, right 2, middle 4).
namespace VbInput {

constexpr int KeyLeft = 37;
constexpr int KeyUp = 38;
constexpr int KeyRight = 39;
constexpr int KeyDown = 40;
constexpr int KeyDelete = 46;
constexpr int KeyApps = 93; // the context-menu key
constexpr int KeyF2 = 113;
constexpr int KeyPageUp = 33;
constexpr int KeyPageDown = 34;

int keyCode(const QKeyEvent *event);
int keyCode(int qtKey);
int shift(Qt::KeyboardModifiers modifiers);
int button(Qt::MouseButtons buttons);

}
