#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QTableView>

class DataControl;
class ReplyGridDelegate;

// A grid of replies bound to a data control: the grid's current row is the control's, each way.
// Each row takes the style set named after its reply category (column 1: 1 "Ignored",
// 2 "Removed", 3 "Subscribed", 4 "Bounceback", 5 "Office"): the row's cells are drawn on the
// set's background colour. The main window adds the sets when it starts.
//
// A column may show its values through a drop-down of another data control (the stored field
// kept, the shown field displayed); a cell edited there is written when the list closes
// (CloseUp, then Update). Date columns show the stored date in the desktop's date and time.
class ReplyGrid : public QTableView
{
    Q_OBJECT

public:
    explicit ReplyGrid(QWidget *parent = nullptr);

    struct StyleSet {
        QString name;
        QColor backColor;
    };
    // Adds a style set (its colour is set right after, as the grid's sets are made).
    int AddStyleSet(const QString &name);
    void setStyleSetBackColor(const QString &name, const QColor &color);
    const QList<StyleSet> &StyleSets() const { return m_styleSets; }
    QColor styleSetBackColor(const QString &name) const;

    // The style set of a reply category; empty for a category without one.
    static QString styleSetForCategory(int emailTypeId);
    // The style set of a row: by its category in column 1.
    QString rowStyleSet(int row) const;

    void setDataControl(DataControl *data);
    DataControl *dataControl() const { return m_data; }

    // Column set-up, kept across reloads: heading (empty keeps the field name), shown or not,
    // width in pixels.
    void setColumn(int index, const QString &heading, bool visible, int width);
    void setDropDown(int column, DataControl *list, const QString &listField, const QString &displayField);
    void setDateColumn(int column);
    bool isDateColumn(int column) const { return m_dateColumns.contains(column); }
    // The text a cell shows.
    QString cellText(int row, int column) const;
    // A stored date and time as the desktop writes one; other values as they are.
    static QString DateTimeText(const QVariant &stored);

    // Writes the pending change of the current row (an open drop-down's choice).
    void Update();
    // The rows selected, in the grid's order; empty when none is.
    QList<int> SelBookmarks() const;

    // What the drop-down shows for a stored value.
    QString dropDownText(int column, const QVariant &value) const;
    struct DropDown {
        DataControl *list = nullptr;
        QString listField;
        QString displayField;
    };
    const QMap<int, DropDown> &dropDowns() const { return m_dropDowns; }

Q_SIGNALS:
    void HeadClick(int column);
    void DblClick();
    void SelChange();
    // The drop-down's list has closed on a choice.
    void CloseUp();

private:
    void applyColumns();
    void followControl();

    struct Column {
        QString heading;
        bool visible = true;
        int width = -1;
    };
    QList<StyleSet> m_styleSets;
    DataControl *m_data = nullptr;
    ReplyGridDelegate *m_delegate;
    QMap<int, Column> m_columns;
    QMap<int, DropDown> m_dropDowns;
    QList<int> m_dateColumns;
    bool m_bFollowing = false;
};
