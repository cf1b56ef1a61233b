#pragma once

#include <QFrame>
#include <QtGlobal>

// The sunken box in which the colour dialogs show the colour picked so far: a colour number
// (red in the low byte) painted as its background.
class ColorSwatch : public QFrame
{
    Q_OBJECT

public:
    explicit ColorSwatch(QWidget *parent = nullptr);

    qint32 color() const { return m_lColor; }
    void setColor(qint32 color);

private:
    qint32 m_lColor = 0;
};
