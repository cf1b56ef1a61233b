/*
 * Wraps a QTextEdit in a widget with the calls and events of an editor control: selection, format,
 * page, search, keys and mouse. Key presses reach the inner Edit first, which lets keyEvent()
 * raise the events and name the kind of edit about to happen before Qt carries it out. The
 * document's signals then record that kind for each undo step in m_kinds, from which undoKind()
 * and redoKind() answer. The kinds are 1 for inserting, 2 for deleting and 3 for formatting. Code
 * that edits the document sets its kind with beginKind() first and calls endKind() afterwards, and
 * undo and redo have to go through this class so that the record survives them.
 */
#include "platform/richtext/RichTextControl.h"

#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/VbInput.h"
#include "platform/richtext/RichTextControl_Private.h"
#include "platform/richtext/RichTextDoc.h"
#include "platform/richtext/RichTextSearchDialog.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

const char *const RichTextControl::TxRtfMime = "TX_RTF";

namespace {

// Ctrl with a letter belongs to the editors (bold, centre, hyperlink, underline...), except
// the few the control answers itself; Qt's own line-editing bindings on those keys (Ctrl+K
// deletes to the end of the line, Ctrl+U to its start) must not run.
bool isEditorShortcut(const QKeyEvent *e)
{
    // Shift is left out of the mask, so Ctrl+Shift with a letter counts as well. Ctrl with Alt
    // does not, since some keyboard layouts type characters with that pair.
    const Qt::KeyboardModifiers m = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (m != Qt::ControlModifier || e->key() < Qt::Key_A || e->key() > Qt::Key_Z)
        return false;
    switch (e->key()) {
    case Qt::Key_A: case Qt::Key_C: case Qt::Key_V: case Qt::Key_X: case Qt::Key_Y: case Qt::Key_Z:
        return false;
    default:
        return true;
    }
}

// The pointer numbers the events hand out.
Qt::CursorShape pointerShape(int pointer)
{
    switch (pointer) {
    case 1: return Qt::ArrowCursor;
    case 2: return Qt::CrossCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::PointingHandCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    case 15: return Qt::SizeAllCursor;
    // A handler that leaves the number at 0 gets the ordinary text pointer.
    default: return Qt::IBeamCursor;
    }
}

}

bool RichTextControl::Edit::event(QEvent *e)
{
    // The window's menu shortcuts on Ctrl+letter keys go first.
    if (e->type() == QEvent::ShortcutOverride && isEditorShortcut(static_cast<QKeyEvent *>(e))) {
        // An ignored override lets Qt go on to match the key against the window's shortcuts. If it
        // were accepted, the key would arrive as an ordinary key press and the menu would not see
        // it.
        e->ignore();
        return false;
    }
    return QTextEdit::event(e);
}

void RichTextControl::Edit::keyPressEvent(QKeyEvent *e)
{
    bool swallow = false;
    // Runs before Qt's handling, because the kind of the edit has to be set by the time the
    // document changes.
    m_owner->keyEvent(e, true, &swallow);
    if (!swallow && !isEditorShortcut(e))
        QTextEdit::keyPressEvent(e);
    // Reached on each path, swallowed or not, so a kind begun for this key does not colour the
    // next change.
    m_owner->endKind();
}

RichTextControl::RichTextControl(QWidget *parent) : QWidget(parent), m_edit(new Edit(this))
{
    m_edit->setObjectName(QStringLiteral("RichTextEdit"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    setFocusProxy(m_edit);
    m_edit->setAcceptRichText(true);
    m_edit->setTabChangesFocus(false);
    // Without tracking, moves arrive only while a button is held, and the pointer could not change
    // over a field.
    m_edit->viewport()->setMouseTracking(true);
    // Mouse events of a text edit go to its viewport, so the filter has to sit there and not on
    // the edit itself.
    m_edit->viewport()->installEventFilter(this);
    QTextDocument *doc = m_edit->document();
    doc->setDocumentMargin(0);
    // The undo stack starts empty before the signals are connected, in step with the empty list of
    // kinds.
    doc->clearUndoRedoStacks();
    applyPage();

    connect(m_edit, &QTextEdit::textChanged, this, &RichTextControl::Change);
    connect(doc, &QTextDocument::contentsChange, this, &RichTextControl::contentsChanged);
    connect(doc, &QTextDocument::undoCommandAdded, this, &RichTextControl::undoCommandAdded);
    auto posChange = [this] {
        const QTextCursor c = m_edit->textCursor();
        // Qt may send both signals below for one movement. Comparing with the last caret and
        // anchor raises PosChange once for each real change.
        if (c.position() == m_lastPos && c.anchor() == m_lastAnchor)
            return;
        m_lastPos = c.position();
        m_lastAnchor = c.anchor();
        Q_EMIT PosChange();
    };
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, posChange);
    connect(m_edit, &QTextEdit::selectionChanged, this, posChange);
}

RichTextControl::~RichTextControl() = default;

QTextEdit *RichTextControl::editor() const { return m_edit; }
QTextDocument *RichTextControl::document() const { return m_edit->document(); }

// ---- Undo kinds ----

void RichTextControl::undoCommandAdded()
{
    // Keeps m_kinds in line with Qt's undo stack: entry i describes step i, and entries from the
    // current step count upwards are undone steps. If one of three steps remains after undoing
    // two, a new edit raises the count to 2: the list is cut to one entry, then the new kind is
    // added. Steps that went unrecorded are filled in as 1.
    const int n = document()->availableUndoSteps();
    while (m_kinds.size() > std::max(0, n - 1))
        m_kinds.removeLast();
    while (m_kinds.size() < n - 1)
        m_kinds.append(1);
    m_kinds.append(m_kindHint ? m_kindHint : 1);
    // With no hint the entry is provisional; contentsChanged() settles it from the size of the
    // change.
    m_kindPending = m_kindHint == 0;
}

void RichTextControl::contentsChanged(int, int removed, int added)
{
    // A change other than an undo or redo ends what could be redone.
    if (!m_inUndoRedo) {
        // Undo and redo must not cut the list here: they change the contents too, and the entries
        // beyond the count are exactly what redoKind() reads.
        const int n = document()->availableUndoSteps();
        while (m_kinds.size() > n)
            m_kinds.removeLast();
    }
    if (!m_kindPending || m_kinds.isEmpty())
        return;
    m_kindPending = false;
    // Qt reports a format change as the same stretch removed and added: making five characters
    // bold gives 5 and 5, hence kind 3. Unequal counts with something added mean an insertion, and
    // a pure removal means a deletion.
    if (added > 0 && added != removed)
        m_kinds.last() = 1;
    else if (removed > 0 && added == 0)
        m_kinds.last() = 2;
    else if (added == removed && added > 0)
        m_kinds.last() = 3;
}

int RichTextControl::undoKind() const
{
    const int n = document()->availableUndoSteps();
    if (n <= 0)
        return 0;
    // The last step that can be undone is entry n - 1; a step without a record counts as an
    // insertion. The result is 0 when there is nothing to undo.
    return n - 1 < m_kinds.size() ? m_kinds.at(n - 1) : 1;
}

// Qt's own count of redo steps misses undone format changes, so the steps recorded here
// beyond the current one are what can be redone.
int RichTextControl::redoKind() const
{
    const int n = document()->availableUndoSteps();
    // The next step to redo is entry n, since the list is not shortened by an undo. The kinds 1, 2
    // and 3 come out as 10, 11 and 12, which keeps them apart from those of undoKind(); 0 means
    // nothing to redo.
    return n < m_kinds.size() ? m_kinds.at(n) + 9 : 0;
}

void RichTextControl::undo()
{
    // The flag tells contentsChanged() to keep the records beyond the current step while Qt
    // changes the text.
    m_inUndoRedo = true;
    m_edit->undo();
    m_inUndoRedo = false;
}

void RichTextControl::redo()
{
    m_inUndoRedo = true;
    m_edit->redo();
    m_inUndoRedo = false;
}

// ---- Selection ----

int RichTextControl::selStart() const { return m_edit->textCursor().selectionStart(); }
int RichTextControl::selLength() const
{
    const QTextCursor c = m_edit->textCursor();
    return c.selectionEnd() - c.selectionStart();
}
int RichTextControl::inputPosition() const { return m_edit->textCursor().position(); }

void RichTextControl::setSelStart(int position)
{
    QTextCursor c = m_edit->textCursor();
    // The character count includes the final paragraph separator, so the last caret position is
    // one less; in an empty document the count is 1 and the position 0. Any selection is dropped.
    c.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    m_edit->setTextCursor(c);
}

void RichTextControl::setSelLength(int length)
{
    const int end = document()->characterCount() - 1;
    QTextCursor c = m_edit->textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    // A negative length selects to the end of the text. Otherwise the end is clamped: from
    // position 8 in a text of 10 characters, a length of 5 selects 2. The caret ends up at the far
    // end of the selection.
    c.setPosition(length < 0 ? end : std::clamp(start + length, 0, end), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(c);
}

QString RichTextControl::selText() const
{
    // Going through a fragment turns Qt's paragraph separators into line feeds; the cursor's own
    // selectedText() would leave them as U+2029.
    return m_edit->textCursor().selection().toPlainText();
}

void RichTextControl::setSelText(const QString &text)
{
    beginKind(1);
    QTextCursor c = m_edit->textCursor();
    // Replaces the selection if there is one, otherwise inserts at the caret.
    c.insertText(text);
    m_edit->setTextCursor(c);
    endKind();
}

QString RichTextControl::text() const { return document()->toPlainText(); }

bool RichTextControl::insertionMode() const { return !m_edit->overwriteMode(); }
void RichTextControl::setInsertionMode(bool insert) { m_edit->setOverwriteMode(!insert); }

int RichTextControl::inputPositionFromPoint(int x, int y) const
{
    // The point is in this widget's coordinates, while the edit looks positions up in those of its
    // viewport.
    const QPoint inViewport = m_edit->viewport()->mapFrom(this, QPoint(x, y));
    return m_edit->cursorForPosition(inViewport).position();
}

// ---- Format ----

QTextCharFormat RichTextControl::selectionFormat() const
{
    QTextCursor c = m_edit->textCursor();
    if (c.hasSelection()) {
        // A selection of mixed format is described by its first character. A cursor reports the
        // format of the character before it, so it has to stand at start + 1, whichever end the
        // user's caret is on.
        const int start = c.selectionStart();
        c.setPosition(start);
        c.setPosition(start + 1, QTextCursor::KeepAnchor);
        return c.charFormat();
    }
    return m_edit->currentCharFormat();
}

void RichTextControl::mergeFormat(const QTextCharFormat &format, int kind)
{
    // The format passed in should hold just the properties to change: merging leaves the others
    // alone, so making a mixed selection bold keeps its fonts and colours.
    QTextCursor c = m_edit->textCursor();
    if (c.hasSelection()) {
        beginKind(kind);
        c.mergeCharFormat(format);
        endKind();
    } else {
        // Nothing selected: what is typed next takes the format.
        QTextCharFormat next = m_edit->currentCharFormat();
        next.merge(format);
        m_edit->setCurrentCharFormat(next);
    }
}

int RichTextControl::fontBold() const { return selectionFormat().fontWeight() >= QFont::DemiBold ? 1 : 0; }
void RichTextControl::setFontBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(f, 3);
}
int RichTextControl::fontItalic() const { return selectionFormat().fontItalic() ? 1 : 0; }
void RichTextControl::setFontItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeFormat(f, 3);
}
int RichTextControl::fontUnderline() const { return selectionFormat().fontUnderline() ? 1 : 0; }
void RichTextControl::setFontUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeFormat(f, 3);
}

qint32 RichTextControl::foreColor() const
{
    const QTextCharFormat f = selectionFormat();
    // Text without a colour of its own, or with an empty brush, has no colour to convert.
    if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush)
        return 0; // the automatic text colour is black
    return RichTextDoc::colorNumber(f.foreground().color());
}

void RichTextControl::setForeColor(qint32 color)
{
    QTextCharFormat f;
    // A negative number asks for the automatic colour, which is stored as plain black.
    f.setForeground(color < 0 ? QColor(Qt::black) : RichTextDoc::colorFromNumber(color));
    mergeFormat(f, 3);
}

QString RichTextControl::fontName() const
{
    const QStringList families = selectionFormat().fontFamilies().toStringList();
    return families.isEmpty() ? document()->defaultFont().family() : families.first();
}

void RichTextControl::setFontName(const QString &name)
{
    QTextCharFormat f;
    f.setFontFamilies({name});
    mergeFormat(f, 3);
}

double RichTextControl::fontSize() const
{
    const double size = selectionFormat().fontPointSize();
    return size > 0 ? size : document()->defaultFont().pointSizeF();
}

void RichTextControl::setFontSize(double points)
{
    // Accepted sizes lie above 0 and go up to 1638 points.
    if (points <= 0 || points > 1638)
        invalidCall(QStringLiteral("font size"));
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeFormat(f, 3);
}

int RichTextControl::alignment() const
{
    const Qt::Alignment a = m_edit->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        return 1;
    if (a & Qt::AlignHCenter)
        return 2;
    // Left and justified text both answer 0.
    return 0;
}

void RichTextControl::setAlignment(int alignment)
{
    QTextBlockFormat f;
    f.setAlignment(alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    beginKind(3);
    QTextCursor c = m_edit->textCursor();
    // The merge reaches each paragraph the selection touches, or the caret's own when nothing is
    // selected, and leaves their other block properties as they are.
    c.mergeBlockFormat(f);
    endKind();
}

bool RichTextControl::fontDialog()
{
    const QTextCharFormat current = selectionFormat();
    QFont font = current.font();
    // Gaps in the format are filled with the effective family and size, so the dialog opens on
    // what the user sees.
    if (font.family().isEmpty())
        font.setFamily(fontName());
    if (current.fontPointSize() <= 0)
        font.setPointSizeF(fontSize());
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this);
    if (!ok)
        return false;
    QTextCharFormat f;
    f.setFontFamilies({chosen.family()});
    f.setFontPointSize(chosen.pointSizeF());
    f.setFontWeight(chosen.bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(chosen.italic());
    f.setFontUnderline(chosen.underline());
    f.setFontStrikeOut(chosen.strikeOut());
    // The dialog's choices are merged in one go, so the whole change is one step to undo.
    mergeFormat(f, 3);
    return true;
}

qint32 RichTextControl::backColor() const
{
    return RichTextDoc::colorNumber(m_edit->viewport()->palette().color(QPalette::Base));
}

void RichTextControl::setBackColor(qint32 color)
{
    QPalette p = m_edit->viewport()->palette();
    // Here a negative number means the application's own base colour, not a fixed one as in
    // setForeColor().
    p.setColor(QPalette::Base, color < 0 ? QApplication::palette().color(QPalette::Base) : RichTextDoc::colorFromNumber(color));
    m_edit->viewport()->setPalette(p);
    m_edit->viewport()->setAutoFillBackground(true);
}

// ---- Search ----

void RichTextControl::setSearchDialogHook(SearchDialogHook hook) { m_searchHook = std::move(hook); }

void RichTextControl::searchDialog(int kind)
{
    if (kind != 1 && kind != 2)
        invalidCall(QStringLiteral("search dialog %1").arg(kind));
    // An installed hook takes the place of the built-in dialog and receives the same kind;
    // otherwise the dialog runs modally, and kind 2 sets its second argument.
    if (m_searchHook) {
        m_searchHook(*this, kind);
        return;
    }
    RichTextSearchDialog dialog(m_edit, kind == 2, this);
    dialog.exec();
}

// ---- Page ----

int RichTextControl::textWidth() const { return std::max(0, m_pageWidth - m_marginLeft - m_marginRight); }

void RichTextControl::setPageWidth(int twips)
{
    if (twips <= 0)
        invalidCall(QStringLiteral("page width %1").arg(twips));
    // Stored first, because applyPage() computes the wrap width from the members.
    m_pageWidth = twips;
    applyPage();
}

void RichTextControl::setPageMargins(int left, int right)
{
    if (left < 0 || right < 0)
        invalidCall(QStringLiteral("page margins"));
    m_marginLeft = left;
    m_marginRight = right;
    applyPage();
}

// The page is the width the text wraps at; the left margin moves it in from the edge.
void RichTextControl::applyPage()
{
    m_edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // A page of 9360 twips with margins of 720 on both sides leaves 7920, or 528 pixels at 15
    // twips each. At least one pixel is kept, even when the margins use up the page.
    m_edit->setLineWrapColumnOrWidth(std::max(1, Twips::toPixelsX(textWidth())));
    m_edit->setLeftMargin(Twips::toPixelsX(m_marginLeft));
}

// ---- Events ----

void RichTextControl::raiseError(int number, const QString &description)
{
    // A listener that sets the flag takes over the reporting, and the message box is not shown.
    bool stop = false;
    Q_EMIT Error(number, description, stop);
    if (!stop)
        MessageBox::show(description, MessageBox::Exclamation, QString(), this);
}

void RichTextControl::keyEvent(QKeyEvent *e, bool down, bool *swallow)
{
    int code = VbInput::keyCode(e->key());
    const int shift = VbInput::shift(e->modifiers());
    if (code != 0) {
        if (down)
            Q_EMIT KeyDown(code, shift);
        else
            Q_EMIT KeyUp(code, shift);
        // The event's handler may set the code to 0 to cancel the key, which is why the code is a
        // variable and is tested again here.
        if (code == 0) {
            *swallow = true;
            return;
        }
    }
    if (!down)
        return;
    // Paste, undo and redo are carried out by this class and kept from Qt. Undo in particular has
    // to set the flag that protects the recorded kinds.
    if (e->matches(QKeySequence::Paste)) {
        *swallow = true;
        paste();
        return;
    }
    if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
        *swallow = true;
        e->matches(QKeySequence::Undo) ? undo() : redo();
        return;
    }
    // What remains is edited by Qt after this returns, so the kind is only announced here.
    // Backspace, Return and Tab carry control characters as their text, which are not printable,
    // so they need tests of their own. Keys that match nothing, such as the arrows, begin no kind.
    if (e->matches(QKeySequence::Cut))
        beginKind(2);
    else if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        beginKind(2);
    else if (!e->text().isEmpty() && e->text().at(0).isPrint())
        beginKind(1);
    else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Tab)
        beginKind(1);
}

bool RichTextControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            // Handlers receive the point relative to this widget, the same coordinates that
            // inputPositionFromPoint() takes.
            const QPoint p = m_edit->viewport()->mapTo(this, me->position().toPoint());
            Q_EMIT MouseDown(VbInput::button(me->button()), VbInput::shift(me->modifiers()), p.x(), p.y());
        } else if (event->type() == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(event);
            // The layout counts from the top of the document, not of the visible part: with the
            // view scrolled down by 200, a pointer at height 10 is tested at 210.
            const QPoint inDoc = me->position().toPoint() +
                                 QPoint(m_edit->horizontalScrollBar()->value(), m_edit->verticalScrollBar()->value());
            // An exact hit gives -1 beside the text, so the empty space after a link does not
            // count as part of its field.
            const int hit = document()->documentLayout()->hitTest(inDoc, Qt::ExactHit);
            const int field = hit >= 0 ? fieldAt(hit) : 0;
            if (field) {
                int pointer = 0;
                Q_EMIT FieldSetCursor(field, pointer);
                m_edit->viewport()->setCursor(pointerShape(pointer));
            } else {
                m_edit->viewport()->setCursor(Qt::IBeamCursor);
            }
        }
    }
    // The event is only observed: the base class does not consume it, so the edit still places its
    // caret and selects as usual.
    return QWidget::eventFilter(watched, event);
}
