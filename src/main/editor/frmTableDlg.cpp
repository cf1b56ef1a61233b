/*
 * Lets the user lay out a table on a small picture and leaves the choices in public fields for the
 * caller. TablePicker only shifts paint and mouse coordinates to the inside of its frame and
 * passes them to frmTableDlg. ComputeCells turns the picture's size into rectangles that both
 * Picture1_MouseDown and Picture1_Paint use, so a click hits the cell that is seen. The paint
 * reads the option controls directly, so a change needs only an update(). Rows, Columns, Gutters
 * and RowColor change while the dialog is open, so a caller must test OK before using them.
 */
#include "main/editor/frmTableDlg.h"

#include "main/editor/frmColorSelection.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Help.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A half goes to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int roundPixels(double value)
{
    return int(VB::RoundHalfEven(value));
}

// Red sits in the low byte, the reverse of the usual RRGGBB order: 255 is pure red and 65280 pure
// green.
QColor colorOf(qint32 number)
{
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

modExtLib::Rect makeRect(qint32 left, qint32 top, qint32 right, qint32 bottom)
{
    modExtLib::Rect r;
    r.Left = left;
    r.Top = top;
    r.Right = right;
    r.Bottom = bottom;
    return r;
}

// One cell: the outline on its edge pixels in the pen colour, the inside in the fill colour.
// A fill of -1 (a header with no colour chosen) leaves the inside as the window colour.
void DrawCell(QPainter &painter, const modExtLib::Rect &r, qint32 penColor, qint32 fillColor, const QColor &window)
{
    // A pen of width 0 always draws one pixel. drawRect puts the outline on the right and bottom
    // edges as well, so cells from 0 to 45 and from 45 to 90 share the pixel line at 45, and the
    // one drawn later colours it.
    painter.setPen(QPen(colorOf(penColor), 0, Qt::SolidLine));
    painter.setBrush(fillColor < 0 ? window : colorOf(fillColor));
    painter.drawRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
}

QSize twips(int width, int height)
{
    return QSize(Twips::toPixelsX(width), Twips::toPixelsY(height));
}

}

TablePicker::TablePicker(frmTableDlg *dialog) : QFrame(dialog), m_dialog(dialog)
{
    setObjectName(QStringLiteral("Picture1"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    // The picker never changes its size: its cells are worked out once, when the dialog loads.
    setFixedSize(twips(5475, 3675));
}

void TablePicker::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The origin moves inside the frame, to match the cells, which start at (0, 0).
    // mousePressEvent subtracts the same corner; if only one of them did so, clicks would miss the
    // drawn cells by the frame's width.
    painter.translate(contentsRect().topLeft());
    // The clip keeps the cells off the frame, since rounded cell sizes can add up to more than the
    // area.
    painter.setClipRect(QRect(QPoint(0, 0), contentsRect().size()));
    m_dialog->Picture1_Paint(painter);
}

void TablePicker::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position() - QPointF(contentsRect().topLeft());
    m_dialog->Picture1_MouseDown(roundPixels(at.x()), roundPixels(at.y()));
}

frmTableDlg::frmTableDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTableDlg"));
    setWindowTitle(QStringLiteral("Table Attributes"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    const char *layouts[] = {"2 &Columns with a divider", "3 Columns with &dividers", "&Basic grid"};
    for (int i = 0; i < 3; ++i) {
        m_optTable[i] = new QRadioButton(QString::fromLatin1(layouts[i]), this);
        m_optTable[i]->setObjectName(QStringLiteral("optTable_%1").arg(i));
        // The index is captured by value, so each button keeps its own number after the loop has
        // ended.
        connect(m_optTable[i], &QRadioButton::clicked, this, [this, i] { optTable_Click(i); });
    }
    // setChecked doesn't emit clicked, so optTable_Click doesn't run here. The basic grid is the
    // layout whose labels are shown, so nothing has to be hidden.
    m_optTable[2]->setChecked(true);
    m_chkShowGrid = new QCheckBox(QStringLiteral("&Show Borders"), this);
    m_chkShowGrid->setObjectName(QStringLiteral("chkShowGrid"));
    // The picture is made further down, but the lambda reads m_picture only when the box is
    // clicked.
    connect(m_chkShowGrid, &QCheckBox::clicked, this, [this] { m_picture->update(); });
    m_chkHeaderRow = new QCheckBox(QStringLiteral("&Header Row"), this);
    m_chkHeaderRow->setObjectName(QStringLiteral("chkHeaderRow"));
    connect(m_chkHeaderRow, &QCheckBox::clicked, this, &frmTableDlg::chkHeaderRow_Click);
    m_cmdSetColor = new QPushButton(QStringLiteral("Set C&olor"), this);
    m_cmdSetColor->setObjectName(QStringLiteral("cmdSetColor"));
    m_cmdSetColor->setMinimumSize(twips(1290, 390));
    m_cmdSetColor->setAutoDefault(false);
    // Hidden until the header box is ticked; chkHeaderRow_Click shows and hides it.
    m_cmdSetColor->hide();
    connect(m_cmdSetColor, &QPushButton::clicked, this, &frmTableDlg::cmdSetColor_Click);
    m_picture = new TablePicker(this);

    const char *rowTexts[] = {"Rows:", "2"};
    const char *columnTexts[] = {"Columns:", "2"};
    for (int i = 0; i < 2; ++i) {
        m_labRows[i] = new QLabel(QString::fromLatin1(rowTexts[i]), this);
        m_labRows[i]->setObjectName(QStringLiteral("labRows_%1").arg(i));
        m_labColumns[i] = new QLabel(QString::fromLatin1(columnTexts[i]), this);
        m_labColumns[i]->setObjectName(QStringLiteral("labColumns_%1").arg(i));
    }
    m_labInstructions = new QLabel(
        QStringLiteral("Click on the grid to set the number of rows and columns for your table"), this);
    m_labInstructions->setObjectName(QStringLiteral("labInstructions"));
    m_labInstructions->setWordWrap(true);
    m_labInstructions->setMinimumWidth(Twips::toPixelsX(1470));
    m_labInstructions->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *help = new QPushButton(QStringLiteral("&Help <F1>"), this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setAutoDefault(false);
    for (QPushButton *b : {ok, cancel, help})
        b->setMinimumSize(twips(1290, 390));
    connect(ok, &QPushButton::clicked, this, &frmTableDlg::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &frmTableDlg::cmdHelp_Click);

    auto *options = new QVBoxLayout;
    for (QRadioButton *o : m_optTable)
        options->addWidget(o);
    options->addSpacing(Twips::toPixelsY(135));
    options->addWidget(m_chkShowGrid);
    auto *header = new QHBoxLayout;
    header->addWidget(m_chkHeaderRow);
    header->addSpacing(Twips::toPixelsX(210));
    header->addWidget(m_cmdSetColor);
    header->addStretch();
    options->addLayout(header);

    auto *counts = new QGridLayout;
    counts->addWidget(m_labRows[0], 0, 0);
    counts->addWidget(m_labRows[1], 0, 1);
    counts->addWidget(m_labColumns[0], 1, 0);
    counts->addWidget(m_labColumns[1], 1, 1);
    counts->setColumnStretch(2, 1);
    auto *side = new QVBoxLayout;
    side->addLayout(counts);
    side->addStretch();
    side->addWidget(m_labInstructions);

    auto *picker = new QHBoxLayout;
    picker->addWidget(m_picture, 0, Qt::AlignTop);
    picker->addSpacing(Twips::toPixelsX(150));
    picker->addLayout(side);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(picker);
    layout->addStretch();
    layout->addLayout(buttons);

    // The picker's size is fixed, so its cells are known before the dialog loads.
    m_cells = ComputeCells(m_picture->drawingArea().width(), m_picture->drawingArea().height());

    // Key preview: F1 is the form's wherever the focus is.
    installEventFilter(this);
    // findChildren returns the widgets that exist now, at every depth, so this loop must stay
    // after the last of them is made. A widget added later would keep F1 to itself.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

// Works out the cells of all three layouts from the drawing area's width and height. Edges are
// shared: one cell's right is the next one's left, which is why one pixel is taken off before
// dividing.
frmTableDlg::Cells frmTableDlg::ComputeCells(int w, int h)
{
    Cells cells;
    // A width of 361 gives 360 / 8 = 45 exactly, with the last edge on pixel 360. A width of 364
    // also rounds to 45, so a few pixels at the right stay empty.
    const int cw = roundPixels((w - 1) / 8.0);
    const int ch = roundPixels((h - 1) / 8.0);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            cells.Grid[r][c] = makeRect(c * cw, r * ch, (c + 1) * cw, (r + 1) * ch);

    // The divided layouts have at most two rows, as high as the first two of the grid: 0, 30 and
    // 60 for a height of 241.
    const int rowBounds[] = {0, roundPixels((h - 1) / 8.0), roundPixels(2.0 * (h - 1) / 8.0)};
    const double w2 = (w - 1) / 2.0;
    // For a width of 361 the bounds are 0, 175, 185 and 360: two columns with a 10 pixel divider
    // around the middle.
    const int twoBounds[] = {0, roundPixels(w2 - 5), roundPixels(w2 + 5), roundPixels(w - 1.0)};
    // The dividers are 15 pixels wide and mirrored about the thirds.
    const double w3 = (w - 1) / 3.0;
    // For a width of 361 these are 0, 110, 125, 236, 251 and 360, so the columns are 0 to 110, 125
    // to 236 and 251 to 360, with the dividers between them.
    const int threeBounds[] = {0,
                               roundPixels(w3 - 10),
                               roundPixels(w3 + 5),
                               roundPixels(w - w3 - 5),
                               roundPixels(w - w3 + 10),
                               roundPixels(w - 1.0)};
    // In both layouts the even indexes are columns and the odd ones dividers. Picture1_Paint
    // relies on this to colour the header.
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c)
            cells.TwoColumn[r][c] = makeRect(twoBounds[c], rowBounds[r], twoBounds[c + 1], rowBounds[r + 1]);
        for (int c = 0; c < 5; ++c)
            cells.ThreeColumn[r][c] = makeRect(threeBounds[c], rowBounds[r], threeBounds[c + 1], rowBounds[r + 1]);
    }
    return cells;
}

void frmTableDlg::Form_Load()
{
    // -1 stands for no colour chosen yet. It makes chkHeaderRow_Click ask for one, and DrawCell
    // falls back to the window colour.
    RowColor = -1;
    modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
    // These match the "2" that the constructor writes into both labels.
    Rows = 2;
    Columns = 2;
    // Applying the style can change the frame's width and so the drawing area. The cells are
    // therefore measured again after it.
    ensurePolished();
    const QRect area = m_picture->drawingArea();
    m_cells = ComputeCells(area.width(), area.height());
}

void frmTableDlg::showModal()
{
    // Form_Load sets RowColor, Rows and Columns afresh, so values that a caller gives them before
    // this call are lost.
    Form_Load();
    MessageBox::execOrAnswer(this);
}

void frmTableDlg::done(int result)
{
    modExtLib::SaveFormPosition(this, modExtLib::MetricsKey);
    QDialog::done(result);
}

bool frmTableDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Help opens when F1 is let go. Auto-repeat can send releases while the key is held, and these
    // are skipped so that help opens once. Returning true keeps the key from going on to the
    // parent, whose filter would open it again.
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1
        && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
        cmdHelp_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmTableDlg::optTable_Click(int index)
{
    ErrorTrap::call(QStringLiteral("frmTableDlg_optTable_Click"), [&] {
        // Gutters is the number of dividers: 1 for two columns, 2 for three, 0 for the basic grid.
        // Picture1_MouseDown tests it for 0.
        Gutters = index == 0 ? 1 : index == 1 ? 2 : 0;
        // The counts and the instruction make sense only for the basic grid, the one layout where
        // a click sets rows and columns.
        const bool grid = m_optTable[2]->isChecked();
        for (QLabel *label : {m_labRows[0], m_labRows[1], m_labColumns[0], m_labColumns[1], m_labInstructions})
            label->setVisible(grid);
        m_picture->update();
    });
}

void frmTableDlg::chkHeaderRow_Click()
{
    ErrorTrap::call(QStringLiteral("frmTableDlg_chkHeaderRow_Click"), [&] {
        m_cmdSetColor->setVisible(m_chkHeaderRow->isChecked());
        // The first tick asks for a colour at once. Unticking while there is still none also comes
        // this way, but cmdSetColor_Click returns at its own test of the box, so no dialog opens.
        if (RowColor == -1)
            cmdSetColor_Click();
        else
            m_picture->update();
    });
}

void frmTableDlg::cmdSetColor_Click()
{
    ErrorTrap::call(QStringLiteral("frmTableDlg_cmdSetColor_Click"), [&] {
        if (!m_chkHeaderRow->isChecked())
            return;
        frmColorSelection colors(this);
        // A colour chosen earlier is handed over as the starting one; with -1 the dialog keeps its
        // own start.
        if (RowColor >= 0)
            colors.MyColor = RowColor;
        colors.showModal();
        // A negative MyColor means that nothing was chosen, and RowColor stays as it was.
        if (colors.MyColor >= 0) {
            RowColor = colors.MyColor;
            m_picture->update();
        }
    });
}

void frmTableDlg::Picture1_MouseDown(int x, int y)
{
    ErrorTrap::call(QStringLiteral("frmTableDlg_Picture1_MouseDown"), [&] {
        // The divided layouts have fixed cells, so a click on them changes nothing.
        if (Gutters != 0)
            return;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (modExtLib::PointInRect(m_cells.Grid[r][c], x, y)) {
                    // The first cell that holds the point wins, and the return leaves the whole
                    // search. With cells of 45 by 30 pixels, a click at (100, 40) falls in r = 1,
                    // c = 2, which gives 2 rows and 3 columns. A click outside all the cells keeps
                    // the last choice.
                    Rows = r + 1;
                    Columns = c + 1;
                    updateLabels();
                    m_picture->update();
                    return;
                }
    });
}

void frmTableDlg::updateLabels()
{
    m_labRows[1]->setText(QString::number(Rows));
    m_labColumns[1]->setText(QString::number(Columns));
}

void frmTableDlg::Picture1_Paint(QPainter &painter)
{
    ErrorTrap::call(QStringLiteral("frmTableDlg_Picture1_Paint"), [&] {
        const QColor window = m_picture->palette().color(QPalette::Base);
        // Packed with red in the low byte, the form colorOf takes apart again: white is 255 + 256
        // * 255 + 65536 * 255 = 16777215.
        const qint32 windowFill = window.red() + 256 * window.green() + 65536 * window.blue();
        painter.fillRect(QRect(QPoint(0, 0), m_picture->drawingArea().size()), window);
        // With borders on, the outline is colour 0, black.
        const qint32 border = m_chkShowGrid->isChecked() ? 0 : PlainBorder;
        const bool header = m_chkHeaderRow->isChecked();
        // From the last cell to the first, so that a shared edge keeps the colour of the cell
        // above it or to its left.
        if (m_optTable[2]->isChecked()) {
            for (int r = 7; r >= 0; --r)
                for (int c = 7; c >= 0; --c) {
                    // r and c count from 0 while Rows and Columns are counts, hence the + 1: with
                    // Rows = 2, r = 1 is still in the table and r = 2 is not.
                    if (r + 1 > Rows || c + 1 > Columns)
                        DrawCell(painter, m_cells.Grid[r][c], UnpickedOutline, windowFill, window);
                    else if (r == 0 && header)
                        DrawCell(painter, m_cells.Grid[r][c], border, RowColor, window);
                    else
                        DrawCell(painter, m_cells.Grid[r][c], border, windowFill, window);
                }
        } else if (m_optTable[0]->isChecked() || m_optTable[1]->isChecked()) {
            const bool two = m_optTable[0]->isChecked();
            const int lastColumn = two ? 2 : 4;
            // One row is drawn without a header and two with it, so the header appears above an
            // ordinary row.
            for (int r = header ? 1 : 0; r >= 0; --r)
                for (int c = lastColumn; c >= 0; --c) {
                    const modExtLib::Rect &cell = two ? m_cells.TwoColumn[r][c] : m_cells.ThreeColumn[r][c];
                    // Only even columns take the header colour; the dividers between them keep the
                    // window colour.
                    const bool headerCell = header && r == 0 && c % 2 == 0;
                    DrawCell(painter, cell, border, headerCell ? RowColor : windowFill, window);
                }
        }
    });
}

void frmTableDlg::cmdOK_Click()
{
    // The flag is set here and on no other way of closing, so Cancel and the close box never set
    // it.
    OK = true;
    // Stored as 1 or 0, since the Insert Table command compares ShowGrid with 1.
    ShowGrid = m_chkShowGrid->isChecked() ? 1 : 0;
    HeaderRow = m_chkHeaderRow->isChecked() ? 1 : 0;
    accept();
}

void frmTableDlg::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmTableDlg_cmdHelp_Click"),
                    [] { modBrevant::ShowHelp(QStringLiteral("v2/tables.htm")); });
}
