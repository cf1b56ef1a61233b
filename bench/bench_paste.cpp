// Pasting tab-separated lines as a table in the content editor, next to filling the same
// table with bare QTextCursor calls.
//
//     build/bin/bench_paste [rows=2000] [columns=5] [runs=5]
//
// Puts rows lines of columns tab-separated cells (CR LF line ends, as a spreadsheet copies
// them) on the clipboard and times, best of the runs, the editor's paste through its paste
// interception: the table inserted through the rich-text control, every cell's text set and
// measured, the column widths and borders set. Next to it, in a QTextEdit of the same size,
// QTextCursor::insertTable and one insertText per cell in one edit block: once for the table
// a paste makes (collapsed borders, fixed column widths, thin lines round every cell, the page
// width), once for Qt's default table. Every time ends with the table laid out in full.
// The ratio is to the bare fill of the same table (aim: within 1.5x).

#include "main/editor/frmNewContent.h"
#include "platform/MessageBox.h"
#include "platform/richtext/RichTextControl.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>

#include <algorithm>
#include <vector>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A failure is printed, never left waiting in a box on a screen nobody sees.
    MessageBox::setAnswerer([](const MessageBox::Request &r) {
        std::fprintf(stderr, "box: %s %s\n", qPrintable(r.title), qPrintable(r.text));
        return QVariant(int(MessageBox::Abort));
    });
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const int columns = argc > 2 ? std::max(2, atoi(argv[2])) : 5;
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;

    QStringList cells;
    QString text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QString cell = QStringLiteral("row %1 cell %2 %3").arg(r + 1).arg(c + 1).arg(QString((r * 7 + c) % 13, QLatin1Char('x')));
            cells << cell;
            text += cell;
            text += c + 1 < columns ? QStringLiteral("\t") : QStringLiteral("\r\n");
        }
    }
    QApplication::clipboard()->setText(text);

    double pasteBest = 1e100;
    double bareBest = 1e100;
    double plainBest = 1e100;
    int pastedRows = 0;
    for (int run = 0; run < runs; ++run) {
        {
            frmNewContent editor;
            editor.resize(1000, 700);
            RichTextControl *rtc = editor.TXTextControl1;
            QElapsedTimer t;
            t.start();
            rtc->paste();
            rtc->document()->documentLayout()->documentSize();
            pasteBest = std::min(pasteBest, t.nsecsElapsed() / 1e9);
            pastedRows = rtc->tableRows(rtc->tableNext(0));
        }
        for (int shaped = 0; shaped < 2; ++shaped) {
            QTextEdit edit;
            edit.resize(1000, 700);
            QTextTableFormat format;
            if (shaped) {
                // The table the editor makes: collapsed borders, fixed column widths, and the
                // page width the control lays its text out in.
                format.setBorder(0);
                format.setBorderCollapse(true);
                format.setCellSpacing(0);
                format.setCellPadding(2);
                QList<QTextLength> widths;
                for (int c = 0; c < columns; ++c)
                    widths << QTextLength(QTextLength::FixedLength, 160);
                format.setColumnWidthConstraints(widths);
                edit.setLineWrapMode(QTextEdit::FixedPixelWidth);
                edit.setLineWrapColumnOrWidth(816);
            }
            QElapsedTimer t;
            t.start();
            QTextCursor cursor(edit.document());
            cursor.beginEditBlock();
            QTextTable *table = shaped ? cursor.insertTable(rows, columns, format) : cursor.insertTable(rows, columns);
            int i = 0;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    table->cellAt(r, c).firstCursorPosition().insertText(cells[i++]);
            if (shaped) {
                // Thin black lines round every cell, as a pasted table shows.
                QTextTableCellFormat lines;
                lines.setLeftBorder(1);
                lines.setTopBorder(1);
                lines.setRightBorder(1);
                lines.setBottomBorder(1);
                lines.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                lines.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                lines.setRightBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                lines.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                lines.setLeftBorderBrush(Qt::black);
                lines.setTopBorderBrush(Qt::black);
                lines.setRightBorderBrush(Qt::black);
                lines.setBottomBorderBrush(Qt::black);
                std::vector<QTextTableCell> all;
                for (int r = 0; r < rows; ++r)
                    for (int c = 0; c < columns; ++c)
                        all.push_back(table->cellAt(r, c));
                for (QTextTableCell &cell : all)
                    cell.setFormat(lines);
            }
            cursor.endEditBlock();
            edit.document()->documentLayout()->documentSize();
            double &best = shaped ? bareBest : plainBest;
            best = std::min(best, t.nsecsElapsed() / 1e9);
        }
    }
    std::printf("%d x %d cells of tab-separated text, best of %d runs\n", rows, columns, runs);
    std::printf("  paste as a table (this program)        %8.3f s   %d rows\n", pasteBest, pastedRows);
    std::printf("  bare fill of the same table            %8.3f s\n", bareBest);
    std::printf("  bare fill, Qt's default table          %8.3f s\n", plainBest);
    std::printf("  ratio to the bare fill of the same table %6.2f  (aim: 1.50 or less)\n", pasteBest / bareBest);
    return pastedRows == rows ? 0 : 1;
}
