/*
 * Draws a row of tabs into two off-screen images, one for the whole strip and one for the raised
 * active tab laid over it. drawTabs measures the captions and fills the shared arrays of tab
 * positions and widths; placeHighlight and pressOnStrip then rely on those numbers, so a change to
 * captions or tab count has to pass through drawTabs. A press on the strip comes back to the
 * control as an x position, picks a tab and moves the highlight. The page frame is painted
 * separately, straight onto the control.
 */
#include "main/ground/MyTab.h"

#include "main/ground/Gdi.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

const QString MyTab::DefaultCaptions = QStringLiteral("Tab0|Tab1|Tab2|Tab3|Tab4|Tab5|Tab6|Tab7|Tab8|Tab9|");

namespace {

constexpr int StripLeft = 3;
constexpr int StripHeight = 17;

bool validIndex(int index)
{
    return index >= 0 && index < MyTab::MaxTabs;
}

// Value of a saved property, looked up without regard to the letter case of its name.
QVariant savedValue(const QVariantMap &bag, const QString &name, const QVariant &fallback)
{
    // If two saved names differ only in case, the first in the map's key order wins, so "CAPTION"
    // beats "Caption".
    for (auto it = bag.cbegin(); it != bag.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return fallback;
}

}

// A borderless picture box that keeps its picture and repaints from it.
class MyTab::Picture : public QWidget
{
public:
    Picture(MyTab *owner, bool takesPresses) : QWidget(owner), m_owner(owner), m_takesPresses(takesPresses) {}

    QImage image;
    QColor background;

    void clear()
    {
        // While a widget is hidden Qt holds back its resize event, so the image can lag behind the
        // size; it is renewed here before drawing. The minimum of 1 x 1 keeps it from being a null
        // image, which cannot be painted on.
        if (image.size() != size())
            image = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        image.fill(background);
        update();
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // A bigger picture keeps what was drawn; the new area takes the background.
        QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        grown.fill(background);
        if (!image.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, image);
        }
        image = grown;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, image);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (!m_takesPresses) {
            // An ignored press goes on to the parent, so pressing the raised tab picks nothing.
            event->ignore();
            return;
        }
        m_owner->pressOnStrip(qRound(event->position().x()));
    }

private:
    MyTab *m_owner;
    bool m_takesPresses;
};

MyTab::MyTab(QWidget *parent) : QWidget(parent), m_captions(DefaultCaptions)
{
    setObjectName(QStringLiteral("MyTab"));
    const QPalette pal = palette();
    // Read as two pairs: the first line of an outline uses entries 0 and 2 for its light and dark
    // sides, the second line entries 1 and 3.
    m_colors = {Gdi::sysColor(Gdi::COLOR_WINDOW, pal), Gdi::sysColor(Gdi::COLOR_BTNHIGHLIGHT, pal),
                QColor(Qt::black), Gdi::sysColor(Gdi::COLOR_GRAYTEXT, pal)};

    m_strip = new Picture(this, true);
    m_strip->setObjectName(QStringLiteral("TabStrip"));
    m_highlight = new Picture(this, false);
    m_highlight->setObjectName(QStringLiteral("HighlightTab"));
    m_strip->background = m_highlight->background = Gdi::sysColor(Gdi::COLOR_BTNFACE, pal);
    m_highlight->resize(m_highlight->width(), Twips::toPixelsY(330));
    m_strip->setGeometry(StripLeft, 2, 100, StripHeight);
    m_highlight->raise();
    setAutoFillBackground(false);
}

MyTab::~MyTab() = default;

QString MyTab::Caption(int index) const
{
    const QStringList fields = m_captions.split(QLatin1Char('|'));
    return index >= 0 && index < fields.size() ? fields.at(index) : QString();
}

void MyTab::setCaption(int index, const QString &caption)
{
    if (index < 0)
        return;
    // Keep every other field and every bar: only the text between the index-th bar and the
    // next one changes. A captions text with too few bars gets the missing ones.
    while (m_captions.count(QLatin1Char('|')) < index + 1)
        m_captions += QLatin1Char('|');
    // With "A|B|C|", index 1 and caption "X", start is 2 and end is 3, giving "A|X|C|". A bar
    // inside the caption would act as a separator and shift the later tabs.
    int start = 0;
    for (int k = 0; k < index; ++k)
        start = m_captions.indexOf(QLatin1Char('|'), start) + 1;
    const int end = m_captions.indexOf(QLatin1Char('|'), start);
    m_captions = m_captions.left(start) + caption + m_captions.mid(end);
    drawTabs();
    m_propertiesChanged = true;
}

void MyTab::setNumberOfTabs(int count)
{
    if (count < 1 || count > MaxTabs)
        return;
    // Must precede drawTabs, which puts the highlight on m_activeTab. Going down to 3 tabs with
    // tab 3 active selects tab 0, and AfterTabChange is not emitted for it.
    if (count <= m_activeTab)
        m_activeTab = 0;
    m_numberOfTabs = count;
    m_propertiesChanged = true;
    drawTabs();
}

void MyTab::setActiveTab(int index)
{
    // Only the ten slots are checked: code may activate a disabled tab, which a mouse press cannot
    // do.
    if (!validIndex(index))
        return;
    m_activeTab = index;
    m_propertiesChanged = true;
    placeHighlight(index, true);
}

void MyTab::setOrientation(bool alongTop)
{
    m_orientation = alongTop;
    m_propertiesChanged = true;
    // The strip moves first because drawTabs places the highlight by the strip's position.
    placeStrip(20);
    update(); // the frame
    drawTabs();
}

bool MyTab::TabEnabled(int index) const
{
    return validIndex(index) && !m_tabDisabled[index];
}

void MyTab::setTabEnabled(int index, bool enabled)
{
    if (!validIndex(index))
        return;
    // Stored inverted, so the zero-filled array starts with every tab enabled.
    m_tabDisabled[index] = !enabled;
    drawTabs();
    m_propertiesChanged = true;
}

// Sets the fields directly, so nothing is signalled or marked as changed, and nothing is drawn
// until the next resize or drawing setter. A count out of range is clamped (0 becomes 1, 25
// becomes 10), while a bad active tab becomes 0.
void MyTab::ReadProperties(const QVariantMap &bag)
{
    m_captions = savedValue(bag, QStringLiteral("Caption"), DefaultCaptions).toString();
    const int count = savedValue(bag, QStringLiteral("NumberOfTabs"), 4).toInt();
    m_numberOfTabs = qBound(1, count, MaxTabs);
    const int active = savedValue(bag, QStringLiteral("ActiveTab"), 0).toInt();
    m_activeTab = validIndex(active) ? active : 0;
    m_orientation = savedValue(bag, QStringLiteral("Orientation"), true).toBool();
    placeStrip(20);
}

// A value left out here comes back as the fallback in ReadProperties, so the defaults in both
// methods must stay equal.
QVariantMap MyTab::WriteProperties() const
{
    QVariantMap bag;
    if (m_captions != DefaultCaptions)
        bag.insert(QStringLiteral("Caption"), m_captions);
    if (m_numberOfTabs != 4)
        bag.insert(QStringLiteral("NumberOfTabs"), m_numberOfTabs);
    if (m_activeTab != 0)
        bag.insert(QStringLiteral("ActiveTab"), m_activeTab);
    if (!m_orientation)
        bag.insert(QStringLiteral("Orientation"), false);
    return bag;
}

int MyTab::tabLeft(int index) const
{
    return validIndex(index) ? m_tabLeft[index] : 0;
}

int MyTab::tabWidth(int index) const
{
    return validIndex(index) ? m_tabWidth[index] : 0;
}

QWidget *MyTab::tabStrip() const
{
    return m_strip;
}

QWidget *MyTab::highlightTab() const
{
    return m_highlight;
}

QImage MyTab::tabStripImage() const
{
    return m_strip->image;
}

QImage MyTab::highlightImage() const
{
    return m_highlight->image;
}

void MyTab::resizeEvent(QResizeEvent *)
{
    // The start of the chain of positions: drawTabs derives each further tab from the one before
    // and never sets this one.
    m_tabLeft[0] = 2;
    placeStrip(19);
    update(); // the frame
    drawTabs();
}

void MyTab::paintEvent(QPaintEvent *)
{
    // The two pictures keep their own images; only the frame is drawn on every paint.
    QPainter p(this);
    p.fillRect(rect(), Gdi::sysColor(Gdi::COLOR_BTNFACE, palette()));
    Gdi::Pen pen(p);
    const int W = width(), H = height();
    // Two nested lines, the outer first. With tabs on top the strip covers rows 2 to 18, so the
    // frame's upper lines lie on rows 19 and 20, just below it.
    for (int i = 1; i <= 2; ++i) {
        if (m_orientation) {
            pen.moveTo(i, H - i);
            pen.setColor(m_colors[i - 1]);
            pen.lineTo(i, i + 18);
            pen.lineTo(W - i, i + 18);
            pen.setColor(m_colors[i + 1]);
            pen.lineTo(W - i, H - i);
            pen.lineTo(i, H - i);
        } else {
            pen.moveTo(i, H - i - 19);
            pen.setColor(m_colors[i - 1]);
            pen.lineTo(i, i);
            pen.lineTo(W - i, i);
            pen.setColor(m_colors[i + 1]);
            pen.lineTo(W - i, H - i - 19);
            if (i == 2) {
                // Runs the full width over the row of the outer lower line, in the dark colour of
                // the second pass.
                pen.moveTo(W, H - 20);
                pen.lineTo(0, H - 20);
            }
        }
    }
}

// The strip runs the control's width from x = 3. Along the bottom its distance from the
// bottom edge is 19 after a resize and 20 after the saved properties or the orientation
// change, as the two callers give it.
void MyTab::placeStrip(int bottomOffset)
{
    const int top = m_orientation ? 2 : height() - bottomOffset;
    m_strip->setGeometry(StripLeft, top, width(), StripHeight);
}

void MyTab::drawTabs()
{
    const QColor face = Gdi::sysColor(Gdi::COLOR_BTNFACE, palette());
    m_strip->background = face;
    m_highlight->background = face;
    m_strip->clear();

    QPainter p(&m_strip->image);
    p.setFont(m_strip->font());
    const QFontMetricsF fm(m_strip->font());
    const int lift = m_activeTab == 0 ? 0 : 1;
    for (int k = 0; k < m_numberOfTabs; ++k) {
        // Half pixels round to the even number: an advance of 40.5 gives 55.5 and so 56, and 41.5
        // gives 56.5 and also 56.
        m_tabWidth[k] = int(VB::RoundHalfEven(fm.horizontalAdvance(Caption(k)) + 15));
        // Needs the previous tab's width from this same pass, so the loop must run upwards: a
        // first tab at 2 that is 56 wide puts the second at 58.
        if (k > 0)
            m_tabLeft[k] = m_tabLeft[k - 1] + m_tabWidth[k - 1];
        drawOutline(p, m_tabLeft[k], m_tabLeft[k] + m_tabWidth[k], m_strip->height(), lift, 0);
        const int y = m_orientation ? 3 : 1;
        Gdi::drawText(p, Caption(k), m_tabLeft[k] + 5, y, m_strip->width() + 1000, m_strip->height() + 1000,
                      Gdi::DT_LEFT, captionColor(k));
    }
    p.end();
    m_strip->update();
    // The highlight has its own copy of the caption and outline, so it is rebuilt too; false keeps
    // a mere redraw from being reported as a tab change.
    placeHighlight(m_activeTab, false);
}

// One tab's two-line outline: light on the left and top, dark on the right. The lift keeps
// the left lines off the bottom row (top tabs) and the foot lets the right lines reach it.
void MyTab::drawOutline(QPainter &p, int L, int R, int H, int a, int f)
{
    Gdi::Pen pen(p);
    for (int i = 0; i <= 1; ++i) {
        if (m_orientation) {
            // For L 2, R 58, H 17 and a lift of 1, the first pass goes from (2,16) up to (2,2),
            // across the corner to (4,0) and on to (56,0), then in the dark colour from (56,1) by
            // (57,2) down to (57,17).
            pen.moveTo(L + i, H - a);
            pen.setColor(m_colors[i]);
            pen.lineTo(L + i, 2);
            pen.lineTo(L + 2, i);
            pen.lineTo(R - 2, i);
            pen.moveTo(R - 2, i + 1);
            pen.setColor(m_colors[i + 2]);
            pen.lineTo(R - i - 1, 2);
            pen.lineTo(R - i - 1, H - f);
        } else {
            // The same outline upside down: the slanted corners are at the bottom and the sides
            // run up to the page.
            pen.moveTo(L + i, a - 1);
            pen.setColor(m_colors[i]);
            pen.lineTo(L + i, H - 3);
            pen.lineTo(L + 2, H - i - 1);
            if (i == 1) {
                pen.moveTo(L + 2, H - 1);
                pen.setColor(m_colors[3]);
                pen.lineTo(R - 2, H - 1);
            }
            pen.moveTo(R - 2, H - 1);
            pen.setColor(m_colors[i + 2]);
            pen.lineTo(R - i - 1, H - i - 3);
            pen.lineTo(R - i - 1, f - 1);
        }
    }
}

void MyTab::placeHighlight(int index, bool raiseEvent)
{
    if (!validIndex(index))
        return;
    // Hidden while it is moved and redrawn, so no half-finished state shows.
    m_highlight->hide();
    m_highlight->clear();
    const int height = m_strip->height() + 4;
    const int top = m_orientation ? m_strip->y() - 2 : this->height() - m_highlight->height();
    // Tab positions count from the strip, which starts at x 3, but this geometry counts from the
    // control. A tab at 58 of width 56 covers 61 to 117, and the highlight 57 to 119. With tabs on
    // top it covers rows 0 to 20, hiding both upper frame lines so that the tab opens into the
    // page.
    m_highlight->setGeometry(m_tabLeft[index] - 1, top, m_tabWidth[index] + 6, height);
    // Needed again after the move: the resize event waits for show(), so this call gives the image
    // its new size before it is painted on.
    m_highlight->clear();
    {
        // The scope ends the painter before show(), whose held-back resize event replaces the
        // image.
        QPainter p(&m_highlight->image);
        drawOutline(p, 0, m_highlight->width(), m_highlight->height(), m_activeTab == 0 ? 0 : 2, 1);
        p.setFont(m_highlight->font());
        // Offset 9 puts the caption at the same x as in the strip (57 + 9 and 3 + 58 + 5 are both
        // 66); with tabs on top it sits one pixel higher.
        Gdi::drawText(p, Caption(index), 9, 4, m_highlight->width() + 1000, m_highlight->height() + 1000,
                      Gdi::DT_LEFT, captionColor(index));
    }
    m_highlight->show();
    m_highlight->raise();
    if (raiseEvent)
        Q_EMIT AfterTabChange(index);
}

void MyTab::pressOnStrip(int x)
{
    const int last = m_numberOfTabs - 1;
    if (last < 0 || x <= m_tabLeft[0] || x > m_tabLeft[last] + m_tabWidth[last])
        return;
    // Takes the last tab that starts left of x. With tabs at 2 and 58, x 58 still picks tab 0 and
    // x 59 picks tab 1.
    int picked = 0;
    for (int k = 0; k <= last; ++k)
        if (m_tabLeft[k] < x)
            picked = k;
    if (picked == m_activeTab || m_tabDisabled[picked])
        return;
    // The new tab is already chosen, so a handler cannot stop the change, and an active tab it
    // sets is overwritten by the next line.
    Q_EMIT BeforeTabChange(m_activeTab);
    m_activeTab = picked;
    placeHighlight(picked, true);
}

// Reads the array without a range check, so callers must pass an index from 0 to 9.
QColor MyTab::captionColor(int index) const
{
    return Gdi::sysColor(m_tabDisabled[index] ? Gdi::COLOR_GRAYTEXT : Gdi::COLOR_WINDOWTEXT, palette());
}
