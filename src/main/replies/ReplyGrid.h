#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTableView>

// A grid of replies. Each row takes the style set named after its reply category (1 "Ignored",
// 2 "Removed", 3 "Subscribed", 4 "Bounceback", 5 "Office"): the row's cells are drawn on the set's
// background colour. The main window adds the sets when it starts.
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
    // The style set of a row: by the EmailTypeID column of the grid's rows.
    QString rowStyleSet(int row) const;

private:
    QList<StyleSet> m_styleSets;
};
