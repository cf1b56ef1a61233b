#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QPainter;

#include <array>

// A row of tabs that the control draws itself: the selected tab raised by a second, slightly
// larger picture laid over its place, and a 3-D frame around the page area below (or above)
// the tabs. Windows lay their own controls over the page area and switch them in their
// AfterTabChange handler. Everything is measured in pixels.
//
// The control checks no argument: callers keep 1 to 10 tabs and indexes 0 to 9 (an index
// outside that is ignored rather than written past the ten slots).
class MyTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxTabs = 10;
    static const QString DefaultCaptions; // "Tab0|Tab1|...|Tab9|"

    explicit MyTab(QWidget *parent = nullptr);
    ~MyTab() override;

    QString Caption(int index) const;
    void setCaption(int index, const QString &caption);
    QString captionsText() const { return m_captions; }

    int NumberOfTabs() const { return m_numberOfTabs; }
    void setNumberOfTabs(int count);

    int ActiveTab() const { return m_activeTab; }
    void setActiveTab(int index);

    // True: tabs along the top edge; False: along the bottom edge.
    bool Orientation() const { return m_orientation; }
    void setOrientation(bool alongTop);

    bool TabEnabled(int index) const;
    void setTabEnabled(int index, bool enabled);

    // The four values a window keeps for its tab strip ("Caption", "NumberOfTabs", "ActiveTab",
    // "Orientation", names matched without regard to case). Only values that differ from
    // their defaults are written.
    void ReadProperties(const QVariantMap &bag);
    QVariantMap WriteProperties() const;
    bool propertiesChanged() const { return m_propertiesChanged; }

    // Where the tabs are, as last drawn (pixels in the strip).
    int tabLeft(int index) const;
    int tabWidth(int index) const;
    QWidget *tabStrip() const;
    QWidget *highlightTab() const;
    QImage tabStripImage() const;
    QImage highlightImage() const;

Q_SIGNALS:
    // A mouse press is about to make another tab active; the argument is the tab active so far.
    void BeforeTabChange(int activeTab);
    // The highlight now lies on this tab: after a mouse pick and after every write of ActiveTab.
    void AfterTabChange(int activeTab);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    class Picture;

    void placeStrip(int bottomOffset);
    void drawTabs();
    void drawOutline(QPainter &painter, int left, int right, int height, int lift, int foot);
    void placeHighlight(int index, bool raiseEvent);
    void pressOnStrip(int x);
    QColor captionColor(int index) const;

    QString m_captions;
    int m_numberOfTabs = 4;
    int m_activeTab = 0;
    bool m_orientation = true;
    std::array<int, MaxTabs> m_tabLeft{};
    std::array<int, MaxTabs> m_tabWidth{};
    std::array<bool, MaxTabs> m_tabDisabled{};
    std::array<QColor, 4> m_colors; // page frame and tab outlines: light to dark
    bool m_propertiesChanged = false;

    Picture *m_strip = nullptr;
    Picture *m_highlight = nullptr;
};
