#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextFormat>
#include <QTextTable>
#include <QWidget>

#include <functional>
#include <memory>

class QKeyEvent;
class QMimeData;
class QTextCursor;
class QTextDocument;
class QTextEdit;

// The rich-text control both editors keep their text in, over QTextEdit: Qt gives cursor,
// undo, tables, pictures, links and layout; this layer gives them the numbers the editor
// commands work with. Positions count characters from 0 (a paragraph end, a table cell's
// start and a picture count one each), widths are twips, colours are numbers with red in the
// low byte (-1 none).
//
// - Tables are known by ids from 1 to 32767 that the control hands out when it first meets a
//   table; rows and columns count from 1, and 0 in a cell attribute means every row or
//   column. Cell attributes: 1 column width, 4 background (-1 none), 2 all four borders and
//   5, 6, 7, 8 the left, top, right and bottom border, in twips (10 is a thin line, 0 none).
// - A link field is a run of text with an id, a link text (an address or "#" and an anchor)
//   and a link kind (1 address, 2 anchor). Its start and end are the 1-based positions of its
//   first and last character.
// - Undo kinds: 0 none, 1 input, 2 deletion, 3 formatting; redo kinds 0, 10, 11, 12.
// - Files: format 4 HTML (written in the dialect the editors' clean-up reads), 5 RTF.
// - Events are the signals below; reference arguments are answered by the slot (direct
//   connections only). Key codes are the virtual key codes (65 for A, 9 Tab, 45 Insert) and
//   the shift state adds 1 Shift, 2 Ctrl, 4 Alt; a KeyDown slot that sets the code to 0
//   swallows the key. Ctrl with a letter other than A, C, V, X, Y, Z does nothing in the
//   control itself: those keys are the editors' (on KeyUp) and their menus' shortcuts.
//   Mouse buttons: 1 left, 2 right, 4 middle; x and y are pixels in the control, as
//   inputPositionFromPoint takes them. FieldSetCursor's pointer 12 is the pointing hand.
// - Every paste the user asks for (Ctrl+V, Shift+Insert) goes to paste(), which lets the
//   installed paste hook decide; clipboardAction(3) is the control's own paste, which never
//   reaches the hook. Rich text the control puts on the clipboard is RTF holding "TX_RTF",
//   also offered under the format TxRtfMime.
// Operations given a table, row, column or field that does not exist throw BvnError 5.
class RichTextControl : public QWidget
{
    Q_OBJECT

public:
    enum FileFormat { FormatHtml = 4, FormatRtf = 5 };
    static const char *const TxRtfMime;
    // Errors the control raises through its Error event.
    static constexpr int ErrNothingToPaste = 30104;
    static constexpr int ErrUnreadableText = 30105;

    explicit RichTextControl(QWidget *parent = nullptr);
    ~RichTextControl() override;

    QTextEdit *editor() const;
    QTextDocument *document() const;

    // Selection.
    int selStart() const;
    void setSelStart(int position); // collapses the selection there
    int selLength() const;
    void setSelLength(int length); // from the selection start; -1 runs to the end
    QString selText() const;
    void setSelText(const QString &text); // replaces the selection
    QString text() const;                 // the plain text, paragraphs ended by "\n"
    int selectionMode() const { return m_selectionMode; }
    void setSelectionMode(int mode) { m_selectionMode = mode; }
    bool insertionMode() const; // true insert, false overwrite
    void setInsertionMode(bool insert);
    int inputPositionFromPoint(int x, int y) const;
    int inputPosition() const;

    // Format of the selection (of what is typed next when nothing is selected). A mixed
    // selection reads as its first character.
    int fontBold() const;
    void setFontBold(bool on);
    int fontItalic() const;
    void setFontItalic(bool on);
    int fontUnderline() const;
    void setFontUnderline(bool on);
    qint32 foreColor() const;
    void setForeColor(qint32 color);
    QString fontName() const;
    void setFontName(const QString &name);
    double fontSize() const;
    void setFontSize(double points);
    int alignment() const; // 0 left, 1 right, 2 centre
    void setAlignment(int alignment);
    bool fontDialog(); // the control's own font dialog; true when the user chose
    qint32 backColor() const; // the editing area's background
    void setBackColor(qint32 color);

    // Editing.
    void clipboardAction(int action); // 1 cut, 2 copy, 3 the control's own paste
    bool canCopy() const;
    bool canPaste() const;
    void undo();
    void redo();
    int undoKind() const;
    int redoKind() const;
    // The control's search dialog: 1 find, 2 replace. A hook, when installed, is asked
    // instead of the control's dialog (tests, or an editor with its own).
    using SearchDialogHook = std::function<void(RichTextControl &, int kind)>;
    void searchDialog(int kind);
    void setSearchDialogHook(SearchDialogHook hook);

    // Documents. Loading replaces the text and clears the undo history.
    void save(const QString &path, int format) const;
    void load(const QString &path, int format);
    QByteArray rtf() const;
    void setRtf(const QByteArray &rtf);
    QByteArray html() const;
    void setHtml(const QString &html, const QString &baseFolder = QString());
    // A picture file at the input position, scaled in per cent; throws BvnError 53 when the
    // file holds no picture.
    void insertPicture(const QString &file, int scaleX = 100, int scaleY = 100);

    // Page, in twips.
    int pageWidth() const { return m_pageWidth; }
    void setPageWidth(int twips);
    int pageMarginLeft() const { return m_marginLeft; }
    int pageMarginRight() const { return m_marginRight; }
    void setPageMargins(int left, int right);
    int textWidth() const; // page width less both margins

    // Tables.
    int tableInsert(int rows, int columns, int position = -1); // 0 when refused (in a table)
    int tableAtInputPosition() const;
    int tableNext(int afterId) const; // 0: none follows
    int tableRows(int id) const;
    int tableColumns(int id) const;
    int tableCellRow() const;    // of the input position, 0 outside tables
    int tableCellColumn() const;
    int tableCellStart(int id, int row, int column) const; // 1-based
    int tableCellLength(int id, int row, int column) const;
    QString tableCellText(int id, int row, int column) const;
    void setTableCellText(int id, int row, int column, const QString &text);
    double tableCellAttribute(int id, int row, int column, int attribute) const;
    void setTableCellAttribute(int id, int row, int column, int attribute, double value);
    bool tableInsertRow(int where, int count = 1); // 1 above, 2 below the input position's row
    bool tableInsertColumn(int where);             // 1 left, 2 right
    void tableDeleteRows();                        // the rows the selection touches
    void tableDeleteColumn();
    bool tableCanInsertRow() const;
    bool tableCanInsertColumn() const;
    bool tableCanDeleteRows() const;
    bool tableCanDeleteColumn() const;

    // Link fields.
    int fieldAtInputPosition() const;
    int currentField() const;
    void setCurrentField(int id);
    int fieldStart(int id) const;
    int fieldEnd(int id) const;
    int fieldInsert(const QString &text); // replaces the selection; becomes the current field
    int fieldNext(int afterId, int flags = 0) const; // 0: none follows
    QString fieldLinkText(int id) const;
    void setFieldLinkText(int id, const QString &linkText);
    int fieldLinkKind(int id) const;
    void setFieldLinkKind(int id, int kind);
    void fieldRemove(int id); // the text stays

    // Paste interception: the hook answers true when it has dealt with the paste; false lets
    // the control paste by itself.
    using PasteHook = std::function<bool(RichTextControl &)>;
    void setPasteHook(PasteHook hook);
    void paste();
    // The RTF source that clipboard data holds (ours or another program's), or empty.
    static QByteArray rtfOf(const QMimeData *source);

    // Used by the inner editor.
    bool canInsert(const QMimeData *source) const;
    void insertMime(const QMimeData *source, bool fromClipboard);
    QMimeData *mimeFromSelection() const;
    void keyEvent(QKeyEvent *event, bool down, bool *swallow);

Q_SIGNALS:
    void Change();
    void Error(int number, const QString &description, bool &stop);
    void FieldSetCursor(int fieldId, int &pointer);
    void KeyDown(int &keyCode, int shift);
    void KeyUp(int &keyCode, int shift);
    void MouseDown(int button, int shift, int x, int y);
    void PosChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Edit;
    QTextTable *table(int id) const;
    int idOf(QTextTable *table) const;
    QTextTable *currentTable() const;
    QList<QTextTableCell> cells(QTextTable *table, int row, int column) const;
    QTextCharFormat formatAt(int position) const;
    int fieldAt(int position) const;
    bool fieldRange(int id, int *start, int *end) const;
    void mergeFormat(const QTextCharFormat &format, int kind);
    QTextCharFormat selectionFormat() const;
    void applyPage();
    void raiseError(int number, const QString &description);
    void afterLoad();
    void dropBlocksAfterTables();
    void beginKind(int kind) { m_kindHint = kind; }
    void endKind() { m_kindHint = 0; }
    void contentsChanged(int from, int removed, int added);
    void undoCommandAdded();

    Edit *m_edit;
    PasteHook m_pasteHook;
    SearchDialogHook m_searchHook;
    bool m_inPasteHook = false;
    int m_selectionMode = 0;
    int m_pageWidth = 12240;
    int m_marginLeft = 0;
    int m_marginRight = 0;
    int m_currentField = 0;
    mutable int m_lastTableId = 0;
    // The kind of each undo step, by its place in the document's undo stack.
    QList<int> m_kinds;
    int m_kindHint = 0;
    bool m_kindPending = false;
    bool m_inUndoRedo = false;
    int m_lastPos = -1;
    int m_lastAnchor = -1;
};
