#pragma once

#include <QList>
#include <QWidget>

class QLabel;

// A status bar of text panels side by side, each with its own width in twips, drawn sunken.
// The panel that reaches past the bar's right end is cut there.
class PanelStatusBar : public QWidget
{
    Q_OBJECT

public:
    explicit PanelStatusBar(QWidget *parent = nullptr, int panels = 2);

    int panelCount() const { return int(m_panels.size()); }
    // Panels are numbered from 1.
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString &text);
    int panelWidth(int panel) const; // twips
    void setPanelWidth(int panel, int twips);
    QLabel *panel(int panel) const { return m_panels.at(panel - 1); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePanels();

    QList<QLabel *> m_panels;
    QList<int> m_widths; // twips
};
