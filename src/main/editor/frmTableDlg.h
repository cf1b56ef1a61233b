#pragma once

#include "shared/util/modExtLib_Window.h"

#include <QDialog>
#include <QFrame>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class frmTableDlg;

// The grid picker of the Table Attributes dialog: an 8 by 8 grid to pick a table's size on, or
// a two-row preview of the chosen column layout. It draws and takes clicks in the pixels of its
// drawing area, inside its sunken frame.
class TablePicker : public QFrame
{
    Q_OBJECT

public:
    explicit TablePicker(frmTableDlg *dialog);
    QRect drawingArea() const { return contentsRect(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    frmTableDlg *m_dialog;
};

// "Table Attributes": the shape of a new table. The caller creates it, shows it modally and,
// when OK is true, reads the other fields. Nothing is filled in beforehand; only the window's
// place carries over from one use to the next.
class frmTableDlg : public QDialog
{
    Q_OBJECT

public:
    explicit frmTableDlg(QWidget *parent = nullptr);

    bool OK = false;
    qint32 Gutters = 0;  // 0 basic grid, 1 two columns with a divider, 2 three with dividers
    qint32 Rows = 2;     // picked on the grid, 1 to 8
    qint32 Columns = 2;
    qint32 HeaderRow = 0; // the check boxes at OK, 1 ticked
    qint32 ShowGrid = 0;
    qint32 RowColor = -1; // header fill, -1 none

    // Shows the dialog modally. With a test's answerer installed the dialog is shown without
    // waiting and the answerer is asked (formName "frmTableDlg", extra: the dialog as a
    // QObject*) so that it can work the real controls; a dialog still open afterwards is
    // cancelled.
    void showModal();

    // The cells of the picker for a drawing area of w by h pixels, edges included.
    struct Cells {
        modExtLib::Rect Grid[8][8];
        modExtLib::Rect TwoColumn[2][3];
        modExtLib::Rect ThreeColumn[2][5];
    };
    static Cells ComputeCells(int w, int h);

    // Colours of the picker's lines (red in the low byte).
    static constexpr qint32 UnpickedOutline = 224 + 224 * 256 + 224 * 65536;
    static constexpr qint32 PlainBorder = 128 + 128 * 256 + 128 * 65536;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TablePicker;
    void Form_Load();
    void optTable_Click(int index);
    void chkHeaderRow_Click();
    void cmdSetColor_Click();
    void Picture1_MouseDown(int x, int y);
    void Picture1_Paint(QPainter &painter);
    void cmdOK_Click();
    void cmdHelp_Click();
    void updateLabels();

    QRadioButton *m_optTable[3];
    QCheckBox *m_chkShowGrid;
    QCheckBox *m_chkHeaderRow;
    QPushButton *m_cmdSetColor;
    TablePicker *m_picture;
    QLabel *m_labRows[2];
    QLabel *m_labColumns[2];
    QLabel *m_labInstructions;
    Cells m_cells;
};
