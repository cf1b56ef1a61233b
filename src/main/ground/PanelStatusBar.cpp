/*
 * Keeps a row of labels beside a list of their widths in twips, and lays the labels out from left
 * to right again after a width change or a resize. Both lists grow together in the constructor, so
 * a panel number minus one is the index into either.
 */
#include "main/ground/PanelStatusBar.h"

#include "platform/Twips.h"

#include <QLabel>

PanelStatusBar::PanelStatusBar(QWidget *parent, int panels)
    : QWidget(parent)
{
    for (int i = 0; i < panels; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(2, 0, 2, 0);
        m_panels.append(label);
        // 1440 twips make one inch.
        m_widths.append(1440);
    }
    placePanels();
}

QString PanelStatusBar::panelText(int panel) const
{
    return m_panels.at(panel - 1)->text();
}

void PanelStatusBar::setPanelText(int panel, const QString &text)
{
    m_panels.at(panel - 1)->setText(text);
}

int PanelStatusBar::panelWidth(int panel) const
{
    return m_widths.at(panel - 1);
}

void PanelStatusBar::setPanelWidth(int panel, int twips)
{
    // A negative width is kept as 0, so no panel can pull the next one leftwards.
    m_widths[panel - 1] = qMax(0, twips);
    placePanels();
}

void PanelStatusBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanels();
}

void PanelStatusBar::placePanels()
{
    int x = 0;
    for (int i = 0; i < m_panels.size(); ++i) {
        const int w = Twips::toPixelsX(m_widths.at(i));
        m_panels.at(i)->setGeometry(x, 2, w, qMax(0, height() - 2));
        x += w;
    }
}
