#pragma once

#include "main/ground/HighlightedDay.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QVariant>
#include <QWidget>

class QPainter;

// A month as a grid of days that the control draws itself: a header bar with the month's
// name between a previous-month and a next-month arrow, a row of weekday initials and six
// week rows starting on Sunday. It keeps a current date (Value), the month on show, a focus
// day that carries a frame, a set of highlighted days (each with a use count) and a set of
// selected days. The control reports no error: a step that fails is skipped.
//
// Dates are day numbers as the stored data uses them: whole days since 30 December 1899
// (day 0), the fraction the time of day. DateValue/ToDateTime convert.
class Calendar : public QWidget
{
    Q_OBJECT

public:
    // A box with inclusive edges: Left <= x <= Right, Top <= y <= Bottom.
    struct Box {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
        bool contains(int x, int y) const { return Left <= x && x <= Right && Top <= y && y <= Bottom; }
        bool operator==(const Box &) const = default;
    };

    explicit Calendar(QWidget *parent = nullptr);
    ~Calendar() override;

    void ClearDates();
    void ClearSelectedDates();
    void setFreeze(bool freeze);
    // Adds a highlight of the day or counts one more use of it; an omitted colour is red.
    void HighlightDate(double date, const QVariant &color = QVariant());
    QString HighlightedDates() const;
    bool IsHighlightedDate(double date) const;
    bool IsSelectedDate(double date) const;
    bool MultiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool multiSelect) { m_multiSelect = multiSelect; }
    void SelectDate(double date);
    double SelectionStart() const { return m_selectionStart; }
    void setSelectionStart(double date);
    double SelectionEnd() const { return m_selectionEnd; }
    void setSelectionEnd(double date);
    void UnhighlightDate(double date);
    double Value() const { return m_value; }
    void setValue(double date);
    double ViewMonth() const { return m_viewMonth; }
    void setViewMonth(double date);

    // A filled box with a 3-D edge (Gdi::EDGE_RAISED or Gdi::EDGE_SUNKEN); the colour
    // selection strip paints its swatches with it too.
    static void DrawBox(QPainter &painter, int left, int top, int right, int bottom, const QColor &color,
                        int edgeStyle, const QPalette &palette);

    // Layout and drawing state, as the window and the tests see it.
    int focusDay() const { return m_focusDay; }
    bool hasFocusFlag() const { return m_hasFocus; }
    QPoint lastPressPoint() const { return m_lastPress; }
    QSize textMetrics() const { return QSize(m_textWidth, m_textHeight); }
    Box headerBox(int index) const { return m_header[index]; }
    Box cell(int row, int column) const { return m_cells[row][column]; }
    QList<HighlightedDay> highlightSet() const { return m_highlights; }
    QList<HighlightedDay> selectionSet() const { return m_selections; }
    const QImage &image() const { return m_image; }
    int dayGridDrawCount() const { return m_dayGridDraws; }

    // Day numbers and dates.
    static double DateValue(const QDate &date);
    static double DateValue(const QDateTime &when);
    static QDateTime ToDateTime(double date);
    static QDate ToDate(double date);
    static qint32 DayNumber(double date);
    static int DaysInMonth(int month, int year);
    static QString DayKey(double date); // "yyyy/mm/dd" with the user's date separator

Q_SIGNALS:
    void Changed();
    void DayChanged(double value);
    void MonthChanged(int month, int year);
    void Click();
    void KeyDown(int keyCode, int shift);
    void KeyPress(int keyAscii);
    void KeyUp(int keyCode, int shift);
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void computeLayout();
    void Paint();
    void DrawHeader();
    void DrawDays();
    void HandlePress();
    void toggleHighlight(double date);
    void moveFocusByKey(int keyCode);
    void ensureImage();
    int findRecord(const QList<HighlightedDay> &set, double date) const;

    double m_value = 0;
    double m_viewMonth = 0;
    qint32 m_focusDay = 0;
    bool m_multiSelect = false;
    bool m_freeze = false;
    double m_selectionStart = 0;
    double m_selectionEnd = 0;
    QList<HighlightedDay> m_highlights;
    QList<HighlightedDay> m_selections;
    bool m_hasFocus = false;
    QPoint m_lastPress;
    bool m_clickPending = false;

    int m_textWidth = 0;
    int m_textHeight = 0;
    Box m_header[3];
    Box m_cells[7][7];
    QImage m_image;
    int m_dayGridDraws = 0;
};
