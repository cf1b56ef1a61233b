#pragma once

#include <QPixmap>
#include <QWidget>

class QPainter;

// A plain drawing surface with the events the main window's bars and pages answer: a resize
// after its size changed, a paint with a painter on itself, and the mouse in its own pixels
// (buttons 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt). A picture set on it is
// drawn at its top-left corner before the Paint event, so a still picture needs no handler.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap &picture);

    // Whether the background is filled before painting (the box's own colour).
    void setBackColor(const QColor &color);
    QColor BackColor() const;

    // True while a mouse button went down on the box and has not come up.
    bool isCaptured() const { return m_captured; }

Q_SIGNALS:
    void Resize();
    void Paint(QPainter *painter);
    void MouseDown(int button, int shift, int x, int y);
    void MouseMove(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
    bool m_captured = false;
};
