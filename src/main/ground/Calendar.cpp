/*
 * Shows one month as a grid of days and lets the user pick days by mouse or keyboard. Dates are
 * day counts with the time of day as the fraction, and days are compared by their whole part. The
 * drawing methods work on m_image, which paintEvent only copies to the screen, so a change of
 * state shows after DrawDays or Paint has run. Input handlers update the view month, focus day and
 * value, emit signals and redraw. Highlights are counted records, selections are uncounted ones,
 * and both are looked up while the grid is drawn.
 */
#include "main/ground/Calendar.h"

#include "main/ground/Gdi.h"
#include "platform/VbInput.h"
#include "platform/Clock.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Day 0 of the count: 31 December 1899 is 1, and earlier days than this one are negative.
const QDate DayZero(1899, 12, 30);
// 31 December 9999, the last day a date can hold.
constexpr qint32 LastDay = 2958465;

int R(double value)
{
    return int(VB::RoundHalfEven(value));
}

// Weekday as the grid counts it: 1 for Sunday to 7 for Saturday.
int weekday(const QDate &date)
{
    return date.dayOfWeek() % 7 + 1;
}

double firstOfMonth(double date)
{
    const QDate d = Calendar::ToDate(date);
    // A date that QDate cannot hold comes back unchanged.
    return d.isValid() ? Calendar::DateValue(QDate(d.year(), d.month(), 1)) : date;
}

double addMonths(double firstDay, int months)
{
    const QDate d = Calendar::ToDate(firstDay);
    // The argument has to be the first of a month: QDate::addMonths shortens later days to fit, as
    // 31 January plus one month gives the end of February.
    return d.isValid() ? Calendar::DateValue(d.addMonths(months)) : firstDay;
}

QString dateSeparator()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Takes the first character of the locale's short date format that is no letter, digit, space
    // or quote: "dd.MM.yyyy" gives a full stop. A format without one falls back to the slash.
    for (const QChar c : format)
        if (!c.isLetterOrNumber() && !c.isSpace() && c != QLatin1Char('\''))
            return QString(c);
    return QStringLiteral("/");
}

// A rectangle outline three pixels wide, as the focus day and the selected days get it.
void drawFrame(QPainter &p, int left, int top, int right, int bottom, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPoint points[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    p.drawPolyline(points, 5);
    p.restore();
}

}

Calendar::Calendar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Calendar"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt need not clear the background, since paintEvent covers the widget with the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(Twips::toPixelsX(2400), Twips::toPixelsY(2100));
    // The first drawing comes before the start values: it shows no days.
    computeLayout();
    Paint();
    const QDate today = Clock::now().date();
    // These are set without a redraw, so the days come with the next drawing, such as the one a
    // resize brings.
    m_viewMonth = DateValue(QDate(today.year(), today.month(), 1));
    m_focusDay = DayNumber(DateValue(today));
    m_value = DateValue(today);
}

Calendar::~Calendar()
{
    m_highlights.clear();
    m_selections.clear();
}

// ---- Dates -------------------------------------------------------------------------------

double Calendar::DateValue(const QDate &date)
{
    // An invalid date gives 0, the same number as day 0 itself.
    return date.isValid() ? double(DayZero.daysTo(date)) : 0.0;
}

double Calendar::DateValue(const QDateTime &when)
{
    const double days = double(DayZero.daysTo(when.date()));
    const double time = when.time().msecsSinceStartOfDay() / 86400000.0;
    // Before day 0 the time still counts away from midnight, so its sign follows the day's.
    return days < 0 ? days - time : days + time;
}

QDateTime Calendar::ToDateTime(double date)
{
    const double whole = std::trunc(date);
    // The sign is dropped because the fraction counts forward from midnight on both sides of day
    // 0: -1.25 is day -1 at 6:00.
    const double fraction = std::fabs(date - whole);
    const QDate day = DayZero.addDays(qint64(whole));
    // The remainder keeps the milliseconds below a full day, as QTime cannot hold 24:00.
    return QDateTime(day, QTime::fromMSecsSinceStartOfDay(int(std::llround(fraction * 86400000.0)) % 86400000));
}

QDate Calendar::ToDate(double date)
{
    return DayZero.addDays(qint64(std::trunc(date)));
}

qint32 Calendar::DayNumber(double date)
{
    return qint32(std::trunc(date));
}

int Calendar::DaysInMonth(int month, int year)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    default: {
        // Of the century years only those divisible by 400 are leap years: 2000 has 29 days in
        // February, 1900 has 28.
        const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        return leap ? 29 : 28;
    }
    }
}

QString Calendar::DayKey(double date)
{
    const QDate d = ToDate(date);
    const QString sep = dateSeparator();
    // Year first and zeros in front, so with "-" as separator 5 March 2024 gives 2024-03-05.
    return QStringLiteral("%1%2%3%4%5")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(sep)
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(sep)
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// ---- The two sets ----------------------------------------------------------------------------

// Records are found by their day: a day highlighted at one time of day is the same day at any
// other, so asking about it, highlighting it again or undoing a highlight all meet the one record.
int Calendar::findRecord(const QList<HighlightedDay> &set, double date) const
{
    const qint32 day = DayNumber(date);
    for (int i = 0; i < set.size(); ++i)
        if (DayNumber(set.at(i).HighlightedDate) == day)
            return i;
    return -1;
}

void Calendar::ClearDates()
{
    // Nothing is redrawn here; the cells keep their look until the next drawing.
    m_highlights.clear();
}

void Calendar::ClearSelectedDates()
{
    m_selections.clear();
    DrawDays();
}

void Calendar::setFreeze(bool freeze)
{
    // While frozen, adding or removing a record does not redraw, so a caller can change many days
    // and pay for one drawing when it lifts the freeze.
    m_freeze = freeze;
    if (!freeze)
        DrawDays();
}

void Calendar::HighlightDate(double date, const QVariant &color)
{
    const int found = findRecord(m_highlights, date);
    if (found >= 0) {
        // A repeat only raises the count. The first colour stays, and as the cell looks the same,
        // nothing is redrawn.
        ++m_highlights[found].Count;
        return;
    }
    HighlightedDay day;
    day.HighlightedDate = date;
    day.Count = 1;
    day.Color = 255;
    if (color.isValid()) {
        // The conversion can throw, and the day is to be highlighted even so.
        try {
            day.Color = VB::CLng(color);
        } catch (const std::exception &) {
            day.Color = 0; // a colour that is no number leaves the field unset
        }
    }
    m_highlights.append(day);
    if (!m_freeze)
        DrawDays();
}

void Calendar::UnhighlightDate(double date)
{
    const int found = findRecord(m_highlights, date);
    if (found < 0)
        return;
    // Each highlight has to be undone once: a day highlighted twice stays after the first call,
    // with a count of 1, and goes with the second.
    if (m_highlights.at(found).Count <= 1) {
        m_highlights.removeAt(found);
        if (!m_freeze)
            DrawDays();
    } else {
        --m_highlights[found].Count;
    }
}

void Calendar::SelectDate(double date)
{
    // Selections are not counted, so selecting a day again has no effect.
    if (findRecord(m_selections, date) >= 0)
        return;
    HighlightedDay day;
    day.HighlightedDate = date;
    day.Count = 1;
    day.Color = 0;
    m_selections.append(day);
    if (!m_freeze)
        DrawDays();
}

bool Calendar::IsHighlightedDate(double date) const
{
    return findRecord(m_highlights, date) >= 0;
}

bool Calendar::IsSelectedDate(double date) const
{
    return findRecord(m_selections, date) >= 0;
}

QString Calendar::HighlightedDates() const
{
    // A copy is sorted, which leaves the records in the order they were added. Without highlights
    // the result is an empty string.
    QList<HighlightedDay> sorted = m_highlights;
    std::stable_sort(sorted.begin(), sorted.end(), [](const HighlightedDay &a, const HighlightedDay &b) {
        return DayNumber(a.HighlightedDate) < DayNumber(b.HighlightedDate);
    });
    QStringList lines;
    for (const HighlightedDay &day : sorted)
        lines << DayKey(day.HighlightedDate);
    return lines.join(QStringLiteral("\r\n"));
}

void Calendar::setSelectionStart(double date)
{
    m_selectionStart = date;
    DrawDays();
}

void Calendar::setSelectionEnd(double date)
{
    m_selectionEnd = date;
    DrawDays();
}

void Calendar::setValue(double date)
{
    m_value = date;
    // Has to come before Paint, which moves the focus day to the value only if the value lies in
    // the view month. Changed goes out last, so its receivers find the new state.
    m_viewMonth = firstOfMonth(date);
    Paint();
    Q_EMIT Changed();
}

void Calendar::setViewMonth(double date)
{
    // Only the view moves: the value and the focus day stay where they are.
    m_viewMonth = firstOfMonth(date);
    DrawHeader();
    DrawDays();
}

// ---- Layout and drawing ------------------------------------------------------------------

void Calendar::computeLayout()
{
    // Measured in bold, the wider face, because highlighted days are drawn with it.
    QFont bold = font();
    bold.setBold(true);
    const QSize metrics = Gdi::measureText(bold, QStringLiteral("22"));
    m_textWidth = metrics.width();
    m_textHeight = metrics.height();

    // The area is cut into seven columns and eight bands: the header, the weekday initials and six
    // weeks. A widget of 142 by 162 gives W = 140 and H = 160, so the header ends at 19, the
    // initials take 20 to 40, and column 1 runs from 20 to 39.
    const double W = R(width() - 2), H = R(height() - 2);
    const int headerBottom = R(H / 8 - 1);
    m_header[0] = {2, 2, R(W / 7 - 1), headerBottom};
    m_header[1] = {R(W / 7), 2, R(6 * W / 7 - 1), headerBottom};
    m_header[2] = {R(6 * W / 7), 2, R(W - 1), headerBottom};
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            m_cells[r][c] = {c == 0 ? 2 : R(c * W / 7), R((r + 1) * H / 8), R((c + 1) * W / 7 - 1),
                             R((r + 2) * H / 8)};
}

void Calendar::ensureImage()
{
    // At least one pixel each way, because a painter cannot work on an empty image.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    // The image is replaced only when the size changes; otherwise its content stays, which lets
    // DrawHeader and DrawDays redraw just their parts.
    if (m_image.size() != size) {
        m_image = QImage(size, QImage::Format_RGB32);
        m_image.fill(Gdi::sysColor(Gdi::COLOR_WINDOW, palette()));
    }
}

void Calendar::Paint()
{
    ensureImage();
    const QPalette &pal = palette();
    {
        // This painter lives in a block of its own, since an image takes one painter at a time and
        // DrawHeader and DrawDays open theirs.
        QPainter p(&m_image);
        p.setFont(font());
        p.fillRect(m_image.rect(), Gdi::sysColor(Gdi::COLOR_WINDOW, pal));
        Gdi::drawEdge(p, 0, 0, width() - 1, height() - 1, Gdi::EDGE_SUNKEN, pal);

        // The focus returns to the value when its month is in view; in another month the focus day
        // stays as it was.
        if (m_value > 0 && firstOfMonth(m_value) == m_viewMonth)
            m_focusDay = DayNumber(m_value);

        const double w = m_textWidth, h = m_textHeight;
        const QColor text = Gdi::sysColor(Gdi::COLOR_WINDOWTEXT, pal);
        for (int c = 0; c < 7; ++c) {
            const Box &box = m_cells[0][c];
            const int qtDay = c == 0 ? 7 : c; // column 0 is Sunday
            const QString initial = QLocale().dayName(qtDay, QLocale::ShortFormat).left(1);
            Gdi::drawText(p, initial, R(box.Left - w / 3), R(h / 3 + box.Top - 1), R(box.Right - w / 3),
                          R(h / 3 + box.Bottom - 1), Gdi::DT_RIGHT, text);
        }
        const int B = m_cells[0][0].Bottom;
        Gdi::rectangle(p, 5, B - 2, R(width() - 5), B - 1, Gdi::sysColor(Gdi::COLOR_GRAYTEXT, pal), QColor());
    }
    DrawHeader();
    DrawDays();
}

void Calendar::DrawHeader()
{
    ensureImage();
    const QPalette &pal = palette();
    QPainter p(&m_image);
    p.setFont(font());
    // The box also covers the title between the arrows, so DrawDays has to follow to write the
    // month's name again.
    DrawBox(p, 2, 2, R(width() - 2), m_header[0].Bottom + 3, Gdi::sysColor(Gdi::COLOR_BTNFACE, pal),
            Gdi::EDGE_RAISED, pal);
    const QColor text = Gdi::sysColor(Gdi::COLOR_WINDOWTEXT, pal);
    const Box &prev = m_header[0], &next = m_header[2];
    Gdi::drawText(p, QStringLiteral("<"), prev.Left + 2, prev.Top + 1, prev.Right - 2, prev.Bottom, Gdi::DT_CENTER, text);
    Gdi::drawText(p, QStringLiteral(">"), next.Left + 2, next.Top + 1, next.Right - 2, next.Bottom, Gdi::DT_CENTER, text);
    update();
}

void Calendar::DrawDays()
{
    ++m_dayGridDraws;
    ensureImage();
    const QPalette &pal = palette();
    QPainter p(&m_image);
    const QColor window = Gdi::sysColor(Gdi::COLOR_WINDOW, pal);
    const QColor face = Gdi::sysColor(Gdi::COLOR_BTNFACE, pal);
    const QColor text = Gdi::sysColor(Gdi::COLOR_WINDOWTEXT, pal);
    const QColor grey = Gdi::sysColor(Gdi::COLOR_GRAYTEXT, pal);
    const QColor frame = Gdi::sysColor(m_hasFocus ? Gdi::COLOR_HIGHLIGHT : Gdi::COLOR_BTNSHADOW, pal);
    QFont plain = font();
    plain.setBold(false);
    QFont bold = plain;
    bold.setBold(true);

    const int B = m_cells[0][0].Bottom;
    // A frame in the first week is three pixels wide around the cell's top edge and so reaches one
    // pixel above it. This strip removes what an earlier frame left there.
    Gdi::rectangle(p, 5, B - 1, R(width() - 5), B, window, QColor());
    update();
    // Without a focus day above 0 the days and the title are left out, as in the constructor's
    // first drawing.
    if (m_focusDay <= 0)
        return;

    const QDate month = ToDate(m_viewMonth);
    const int s = weekday(month);
    const int n = DaysInMonth(month.month(), month.year());
    const QDate before = month.addMonths(-1);
    const int previous = DaysInMonth(before.month(), before.year());
    const double w = m_textWidth, h = m_textHeight;
    // d is the day of the month, with 1 falling under its weekday. If the month starts on a
    // Wednesday, s is 4 and the first cell has d = -2, which after a month of 31 days shows 29. In
    // a month of 30 days, d = 31 shows 1.
    int d = 1 - s;
    for (int r = 1; r <= 6; ++r) {
        for (int c = 0; c <= 6; ++c) {
            ++d;
            const double date = m_viewMonth + d - 1;
            const Box &cell = m_cells[r][c];
            const bool highlighted = IsHighlightedDate(date);
            p.setFont(highlighted ? bold : plain);
            const QColor fill = highlighted ? face : window;
            // The fill wipes the old number and frame, so it has to come before both.
            Gdi::rectangle(p, cell.Left, cell.Top, cell.Right + 1, cell.Bottom, fill, fill);

            const int boxLeft = R(cell.Left - w / 3);
            const int boxTop = R(cell.Top + h / 3) - 1;
            const int boxRight = highlighted ? R(cell.Right - w / 3 + 2) : R(cell.Right - w / 3);
            const int boxBottom = R(cell.Bottom + h / 3) - 1;
            int number = d;
            QColor color = text;
            if (d < 1) {
                number = previous + d;
                color = grey;
            } else if (d > n) {
                number = d - n;
                color = grey;
            }
            Gdi::drawText(p, QString::number(number), boxLeft, boxTop, boxRight, boxBottom, Gdi::DT_RIGHT, color);

            // Right and bottom are drawn in a little, because the neighbours there are filled
            // later and would paint over the frame.
            if (DayNumber(date) == m_focusDay || IsSelectedDate(date))
                drawFrame(p, cell.Left, cell.Top, cell.Right - 1, cell.Bottom - 2, frame);
        }
    }

    const Box &title = m_header[1];
    // The title is written here and not in DrawHeader, so a press that changes the month needs
    // only DrawDays.
    Gdi::rectangle(p, title.Left + 2, title.Top + 2, title.Right - 1, title.Bottom - 1, face, face);
    p.setFont(plain);
    const QString caption = QLocale().monthName(month.month(), QLocale::LongFormat) + QLatin1Char(' ') +
                            QString::number(month.year()).rightJustified(4, QLatin1Char('0'));
    Gdi::drawText(p, caption, title.Left + 2, title.Top + 2, title.Right - 1, title.Bottom, Gdi::DT_CENTER, text);
}

void Calendar::DrawBox(QPainter &painter, int left, int top, int right, int bottom, const QColor &color,
                       int edgeStyle, const QPalette &palette)
{
    Gdi::rectangle(painter, left, top, right, bottom, color, color);
    Gdi::drawEdge(painter, left, top, right, bottom, edgeStyle, palette);
}

void Calendar::resizeEvent(QResizeEvent *)
{
    // Paint uses the boxes, so they are computed first.
    computeLayout();
    Paint();
}

void Calendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

// ---- Input -----------------------------------------------------------------------------------

void Calendar::HandlePress()
{
    // The arrows are tested first, then the days. A press between the boxes or on the weekday
    // initials changes nothing.
    const int x = m_lastPress.x(), y = m_lastPress.y();
    for (int i : {0, 2}) {
        if (m_header[i].contains(x, y)) {
            // Paging changes only the month in view, not the value or the focus day.
            m_viewMonth = addMonths(m_viewMonth, i == 0 ? -1 : 1);
            const QDate month = ToDate(m_viewMonth);
            Q_EMIT MonthChanged(month.month(), month.year());
            DrawDays();
            return;
        }
    }
    const QDate month = ToDate(m_viewMonth);
    const int s = weekday(month);
    const int n = DaysInMonth(month.month(), month.year());
    // Counts the cells just as DrawDays does; the two have to agree, or a press would pick another
    // day than the one shown.
    int d = 1 - s;
    for (int r = 1; r <= 6; ++r) {
        for (int c = 0; c <= 6; ++c) {
            ++d;
            if (!m_cells[r][c].contains(x, y))
                continue;
            const double date = m_viewMonth + d - 1;
            // Focus and value are set before the signals, so receivers read the new day. The view
            // month follows after them.
            m_focusDay = DayNumber(date);
            m_value = date;
            Q_EMIT DayChanged(date);
            if (!m_multiSelect)
                Q_EMIT Changed();
            else
                toggleHighlight(date);
            // A grey day of a neighbouring month brings that month into view: in a month of 30
            // days, d = 31 moves on by one.
            if (d < 1)
                m_viewMonth = addMonths(m_viewMonth, -1);
            else if (d > n)
                m_viewMonth = addMonths(m_viewMonth, 1);
            // Draws even while frozen, when the toggle itself does not.
            DrawDays();
            return;
        }
    }
}

void Calendar::toggleHighlight(double date)
{
    if (IsHighlightedDate(date))
        UnhighlightDate(date);
    else
        HighlightDate(date);
}

void Calendar::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    // Positions come as fractions, while the boxes are in whole pixels.
    m_lastPress = QPoint(R(pos.x()), R(pos.y()));
    HandlePress();
    m_clickPending = true;
    Q_EMIT MouseDown(VbInput::button(event->button()), VbInput::shift(event->modifiers()), float(pos.x()),
                     float(pos.y()));
}

// The second press of a double click does not act again: one double click is one pick, so
// it cannot skip a month past the one asked for or undo the toggle its first press made.
void Calendar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // With the flag cleared, the release that ends the double click sends no second Click.
    m_clickPending = false;
    event->accept();
}

void Calendar::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    // A move has no single button of its own, so the buttons held down are passed.
    Q_EMIT MouseMove(VbInput::button(event->buttons()), VbInput::shift(event->modifiers()), float(pos.x()),
                     float(pos.y()));
}

void Calendar::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    Q_EMIT MouseUp(VbInput::button(event->button()), VbInput::shift(event->modifiers()), float(pos.x()),
                   float(pos.y()));
    // A click needs a press before it and a release inside the widget; dragging out and letting go
    // sends only MouseUp.
    const bool click = m_clickPending && rect().contains(pos.toPoint());
    m_clickPending = false;
    if (click)
        Q_EMIT Click();
}

void Calendar::moveFocusByKey(int keyCode)
{
    const QDate month = ToDate(m_viewMonth);
    // The step says whether the move leaves the month in view. If a month of 30 days starts at day
    // 100, Right leaves it from 129, Down from 123 on, Left from 100 and Up from 106 or before.
    const qint32 first = DayNumber(m_viewMonth);
    const int n = DaysInMonth(month.month(), month.year());
    int delta = 0;
    int step = 0;
    switch (keyCode) {
    case VbInput::KeyRight:
        delta = 1;
        step = m_focusDay >= first + n - 1 ? 1 : 0;
        break;
    case VbInput::KeyDown:
        delta = 7;
        step = m_focusDay + 7 >= first + n ? 1 : 0;
        break;
    case VbInput::KeyLeft:
        delta = -1;
        step = m_focusDay == first ? -1 : 0;
        break;
    case VbInput::KeyUp:
        delta = -7;
        step = m_focusDay - 7 < first ? -1 : 0;
        break;
    default: return;
    }
    // The focus stays on a day the grid can show: never on 30 December 1899 or before, where
    // the grid would go blank, nor past the last day a date can hold.
    const qint64 target = qint64(m_focusDay) + delta;
    // Returns before anything is changed, so a refused move sends no signal.
    if (target < 1 || target > LastDay)
        return;
    if (step != 0)
        m_viewMonth = addMonths(m_viewMonth, step);
    m_focusDay = qint32(target);
    // Moved by the same number of days and not set from the focus day, which keeps the value's
    // time of day.
    m_value += delta;
    if (!m_multiSelect)
        Q_EMIT Changed();
    DrawDays();
}

void Calendar::keyPressEvent(QKeyEvent *event)
{
    const int code = VbInput::keyCode(event);
    const int shift = VbInput::shift(event->modifiers());
    // The move comes before KeyDown, so its receivers already see the new day.
    moveFocusByKey(code);
    Q_EMIT KeyDown(code, shift);
    const QString text = event->text();
    // Keys without text, such as the arrows, send no KeyPress.
    if (!text.isEmpty()) {
        const int ascii = text.at(0).unicode();
        if (ascii == 32 && m_multiSelect) {
            toggleHighlight(m_value);
            // Shows the toggled day even while drawing is frozen.
            DrawDays();
        }
        Q_EMIT KeyPress(ascii);
    }
    event->accept();
}

void Calendar::keyReleaseEvent(QKeyEvent *event)
{
    // A key held down repeats KeyDown but sends a single KeyUp, when it is really let go.
    if (event->isAutoRepeat())
        return;
    Q_EMIT KeyUp(VbInput::keyCode(event), VbInput::shift(event->modifiers()));
}

void Calendar::focusInEvent(QFocusEvent *)
{
    // Set before the drawing, which takes the frame colour from it.
    m_hasFocus = true;
    DrawDays();
}

void Calendar::focusOutEvent(QFocusEvent *)
{
    m_hasFocus = false;
    DrawDays();
}
