#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>

// A scheme in which every system colour the own-drawn controls use is distinct, so a pixel
// tells which colour was drawn there. Installed for the lifetime of the object.
class ShellPalette
{
public:
    static inline const QColor Window{255, 255, 255};
    static inline const QColor WindowText{0, 0, 128};
    static inline const QColor BtnFace{212, 208, 200};
    static inline const QColor BtnHighlight{255, 255, 160};
    static inline const QColor BtnShadow{128, 64, 64};
    static inline const QColor GrayText{128, 128, 128};
    static inline const QColor Highlight{0, 120, 215};
    static inline const QColor DkShadow{20, 20, 20};
    static inline const QColor Light3d{230, 230, 230};

    ShellPalette() : m_saved(QApplication::palette())
    {
        QPalette p;
        p.setColor(QPalette::Base, Window);
        p.setColor(QPalette::Text, WindowText);
        p.setColor(QPalette::WindowText, WindowText);
        p.setColor(QPalette::Button, BtnFace);
        p.setColor(QPalette::Window, BtnFace);
        p.setColor(QPalette::Light, BtnHighlight);
        p.setColor(QPalette::Dark, BtnShadow);
        p.setColor(QPalette::Highlight, Highlight);
        p.setColor(QPalette::Shadow, DkShadow);
        p.setColor(QPalette::Midlight, Light3d);
        p.setColor(QPalette::Disabled, QPalette::Text, GrayText);
        QApplication::setPalette(p);
    }
    ~ShellPalette() { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};
