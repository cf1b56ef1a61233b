/*
 * Turns Qt's paint, resize and mouse events into signals with plain numbers, so that the handling
 * lives outside the widget. A press sets the capture flag and a release clears it, which is also
 * how a click is recognised.
 */
#include "main/ground/PictureBox.h"

#include "platform/VbInput.h"

#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackColor(palette().color(QPalette::Button));
}

void PictureBox::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void PictureBox::setBackColor(const QColor &color)
{
    // The automatic background fill takes its colour from the Window role, so only that role is
    // changed.
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

QColor PictureBox::BackColor() const
{
    return palette().color(QPalette::Window);
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawPixmap(0, 0, m_picture);
    // The painter ends with this call, so a handler must draw before it returns.
    Q_EMIT Paint(&painter);
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Q_EMIT Resize();
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    m_captured = true;
    Q_EMIT MouseDown(VbInput::button(event->button()), VbInput::shift(event->modifiers()),
                     int(event->position().x()), int(event->position().y()));
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    // A move has no button of its own; the buttons held down are reported together.
    Q_EMIT MouseMove(VbInput::button(event->buttons()), VbInput::shift(event->modifiers()),
                     int(event->position().x()), int(event->position().y()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Kept before clearing, because MouseUp handlers already see the box as not captured. Click
    // comes after MouseUp, and only when the release lies inside the box.
    const bool wasCaptured = m_captured;
    m_captured = false;
    Q_EMIT MouseUp(VbInput::button(event->button()), VbInput::shift(event->modifiers()),
                   int(event->position().x()), int(event->position().y()));
    if (wasCaptured && rect().contains(event->position().toPoint()))
        Q_EMIT Click();
}
