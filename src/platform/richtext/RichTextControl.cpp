#include "platform/richtext/RichTextControl.h"

#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/VbInput.h"
#include "platform/richtext/HtmlWriter.h"
#include "platform/richtext/RichTextDoc.h"
#include "platform/richtext/RichTextSearchDialog.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

const char *const RichTextControl::TxRtfMime = "TX_RTF";

namespace {

const char *const kTableIdProperty = "bvnTableId";
const char *const kRtfMimes[] = {"TX_RTF", "text/rtf", "application/rtf", "text/richtext"};

[[noreturn]] void invalidCall(const QString &what)
{
    throw BvnError(BvnErr::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument: %1").arg(what),
                   QStringLiteral("RichTextControl"));
}

// Ctrl with a letter belongs to the editors (bold, centre, hyperlink, underline...), except
// the few the control answers itself; Qt's own line-editing bindings on those keys (Ctrl+K
// deletes to the end of the line, Ctrl+U to its start) must not run.
bool isEditorShortcut(const QKeyEvent *e)
{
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
    default: return Qt::IBeamCursor;
    }
}

QString decodeText(const QByteArray &bytes)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(b);
    if (!utf8.hasError())
        return text;
    return Codec1252::toUnicode(b);
}

}

// The QTextEdit inside: its clipboard goes through the control's RTF, its pastes through the
// control's paste interception, and it loads no picture from anywhere but local files.
class RichTextControl::Edit : public QTextEdit
{
public:
    explicit Edit(RichTextControl *owner) : QTextEdit(owner), m_owner(owner) {}
    void setLeftMargin(int pixels) { setViewportMargins(pixels, 0, 0, 0); }

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override { return m_owner->canInsert(source); }
    void insertFromMimeData(const QMimeData *source) override { m_owner->insertMime(source, false); }
    QMimeData *createMimeDataFromSelection() const override { return m_owner->mimeFromSelection(); }
    void contextMenuEvent(QContextMenuEvent *) override {}
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource)
            return QVariant();
        QString file;
        if (name.isLocalFile())
            file = name.toLocalFile();
        else if (name.scheme().isEmpty())
            file = name.path();
        if (file.isEmpty())
            return QVariant(); // remote pictures are never fetched
        if (QFileInfo(file).isRelative() && document()->baseUrl().isLocalFile())
            file = QFileInfo(document()->baseUrl().toLocalFile()).absolutePath() + QLatin1Char('/') + file;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024 * 1024)
            return QVariant();
        return f.readAll();
    }
    bool event(QEvent *e) override
    {
        // The window's menu shortcuts on Ctrl+letter keys go first.
        if (e->type() == QEvent::ShortcutOverride && isEditorShortcut(static_cast<QKeyEvent *>(e))) {
            e->ignore();
            return false;
        }
        return QTextEdit::event(e);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        bool swallow = false;
        m_owner->keyEvent(e, true, &swallow);
        if (!swallow && !isEditorShortcut(e))
            QTextEdit::keyPressEvent(e);
        m_owner->endKind();
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        bool swallow = false;
        m_owner->keyEvent(e, false, &swallow);
        if (!swallow)
            QTextEdit::keyReleaseEvent(e);
    }

private:
    RichTextControl *m_owner;
};

RichTextControl::RichTextControl(QWidget *parent) : QWidget(parent), m_edit(new Edit(this))
{
    m_edit->setObjectName(QStringLiteral("RichTextEdit"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    setFocusProxy(m_edit);
    m_edit->setAcceptRichText(true);
    m_edit->setTabChangesFocus(false);
    m_edit->viewport()->setMouseTracking(true);
    m_edit->viewport()->installEventFilter(this);
    QTextDocument *doc = m_edit->document();
    doc->setDocumentMargin(0);
    doc->clearUndoRedoStacks();
    applyPage();

    connect(m_edit, &QTextEdit::textChanged, this, &RichTextControl::Change);
    connect(doc, &QTextDocument::contentsChange, this, &RichTextControl::contentsChanged);
    connect(doc, &QTextDocument::undoCommandAdded, this, &RichTextControl::undoCommandAdded);
    auto posChange = [this] {
        const QTextCursor c = m_edit->textCursor();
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
    const int n = document()->availableUndoSteps();
    while (m_kinds.size() > std::max(0, n - 1))
        m_kinds.removeLast();
    while (m_kinds.size() < n - 1)
        m_kinds.append(1);
    m_kinds.append(m_kindHint ? m_kindHint : 1);
    m_kindPending = m_kindHint == 0;
}

void RichTextControl::contentsChanged(int, int removed, int added)
{
    // A change other than an undo or redo ends what could be redone.
    if (!m_inUndoRedo) {
        const int n = document()->availableUndoSteps();
        while (m_kinds.size() > n)
            m_kinds.removeLast();
    }
    if (!m_kindPending || m_kinds.isEmpty())
        return;
    m_kindPending = false;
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
    return n - 1 < m_kinds.size() ? m_kinds.at(n - 1) : 1;
}

// Qt's own count of redo steps misses undone format changes, so the steps recorded here
// beyond the current one are what can be redone.
int RichTextControl::redoKind() const
{
    const int n = document()->availableUndoSteps();
    return n < m_kinds.size() ? m_kinds.at(n) + 9 : 0;
}

void RichTextControl::undo()
{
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
    c.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    m_edit->setTextCursor(c);
}

void RichTextControl::setSelLength(int length)
{
    const int end = document()->characterCount() - 1;
    QTextCursor c = m_edit->textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    c.setPosition(length < 0 ? end : std::clamp(start + length, 0, end), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(c);
}

QString RichTextControl::selText() const
{
    return m_edit->textCursor().selection().toPlainText();
}

void RichTextControl::setSelText(const QString &text)
{
    beginKind(1);
    QTextCursor c = m_edit->textCursor();
    c.insertText(text);
    m_edit->setTextCursor(c);
    endKind();
}

QString RichTextControl::text() const { return document()->toPlainText(); }

bool RichTextControl::insertionMode() const { return !m_edit->overwriteMode(); }
void RichTextControl::setInsertionMode(bool insert) { m_edit->setOverwriteMode(!insert); }

int RichTextControl::inputPositionFromPoint(int x, int y) const
{
    const QPoint inViewport = m_edit->viewport()->mapFrom(this, QPoint(x, y));
    return m_edit->cursorForPosition(inViewport).position();
}

// ---- Format ----

QTextCharFormat RichTextControl::selectionFormat() const
{
    QTextCursor c = m_edit->textCursor();
    if (c.hasSelection()) {
        const int start = c.selectionStart();
        c.setPosition(start);
        c.setPosition(start + 1, QTextCursor::KeepAnchor);
        return c.charFormat();
    }
    return m_edit->currentCharFormat();
}

void RichTextControl::mergeFormat(const QTextCharFormat &format, int kind)
{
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
    if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush)
        return 0; // the automatic text colour is black
    return RichTextDoc::colorNumber(f.foreground().color());
}

void RichTextControl::setForeColor(qint32 color)
{
    QTextCharFormat f;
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
    return 0;
}

void RichTextControl::setAlignment(int alignment)
{
    QTextBlockFormat f;
    f.setAlignment(alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    beginKind(3);
    QTextCursor c = m_edit->textCursor();
    c.mergeBlockFormat(f);
    endKind();
}

bool RichTextControl::fontDialog()
{
    const QTextCharFormat current = selectionFormat();
    QFont font = current.font();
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
    p.setColor(QPalette::Base, color < 0 ? QApplication::palette().color(QPalette::Base) : RichTextDoc::colorFromNumber(color));
    m_edit->viewport()->setPalette(p);
    m_edit->viewport()->setAutoFillBackground(true);
}

// ---- Clipboard ----

void RichTextControl::clipboardAction(int action)
{
    switch (action) {
    case 1:
        beginKind(2);
        m_edit->cut();
        endKind();
        break;
    case 2:
        m_edit->copy();
        break;
    case 3:
        insertMime(QApplication::clipboard()->mimeData(), true);
        break;
    default:
        invalidCall(QStringLiteral("clipboard action %1").arg(action));
    }
}

bool RichTextControl::canCopy() const { return m_edit->textCursor().hasSelection(); }
bool RichTextControl::canPaste() const { return canInsert(QApplication::clipboard()->mimeData()); }

bool RichTextControl::canInsert(const QMimeData *source) const
{
    if (!source)
        return false;
    for (const char *mime : kRtfMimes)
        if (source->hasFormat(QLatin1String(mime)))
            return true;
    return source->hasImage() || source->hasText() || source->hasHtml();
}

QByteArray RichTextControl::rtfOf(const QMimeData *source)
{
    if (source)
        for (const char *mime : kRtfMimes)
            if (source->hasFormat(QLatin1String(mime)))
                return source->data(QLatin1String(mime));
    return QByteArray();
}

void RichTextControl::insertMime(const QMimeData *source, bool)
{
    if (!source || !canInsert(source)) {
        raiseError(ErrNothingToPaste, QStringLiteral("The clipboard holds nothing that can be pasted."));
        return;
    }
    beginKind(1);
    QTextCursor c = m_edit->textCursor();
    for (const char *mime : kRtfMimes) {
        if (!source->hasFormat(QLatin1String(mime)))
            continue;
        const RtfReader::Result r = RtfReader::insert(source->data(QLatin1String(mime)), c);
        if (r.ok) {
            m_edit->setTextCursor(c);
            endKind();
            return;
        }
    }
    if (source->hasImage()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        if (!image.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            static int pasted = 0;
            const QString name = QStringLiteral("bvnpaste:%1.png").arg(++pasted);
            document()->addResource(QTextDocument::ImageResource, QUrl(name), png);
            QTextImageFormat img;
            img.setName(name);
            img.setWidth(image.width());
            img.setHeight(image.height());
            c.insertImage(img);
            m_edit->setTextCursor(c);
            endKind();
            return;
        }
    }
    if (source->hasHtml()) {
        c.beginEditBlock();
        c.insertFragment(QTextDocumentFragment::fromHtml(source->html(), document()));
        RichTextDoc::assignFieldIds(document());
        c.endEditBlock();
        m_edit->setTextCursor(c);
    } else if (source->hasText()) {
        c.insertText(source->text());
        m_edit->setTextCursor(c);
    } else {
        raiseError(ErrUnreadableText, QStringLiteral("The rich text on the clipboard cannot be read."));
    }
    endKind();
}

QMimeData *RichTextControl::mimeFromSelection() const
{
    auto *mime = new QMimeData;
    const QTextCursor c = m_edit->textCursor();
    QTextDocument part;
    part.setDefaultFont(document()->defaultFont());
    QTextCursor(&part).insertFragment(c.selection());
    RtfWriter::Options o;
    o.resources = document();
    o.textWidthTwips = textWidth();
    const QByteArray rtf = RtfWriter::write(&part, o);
    mime->setData(QLatin1String(TxRtfMime), rtf);
    mime->setData(QStringLiteral("text/rtf"), rtf);
    mime->setData(QStringLiteral("application/rtf"), rtf);
    mime->setText(c.selection().toPlainText());
    return mime;
}

void RichTextControl::setPasteHook(PasteHook hook) { m_pasteHook = std::move(hook); }

void RichTextControl::paste()
{
    if (m_pasteHook && !m_inPasteHook) {
        m_inPasteHook = true;
        bool handled = false;
        try {
            handled = m_pasteHook(*this);
        } catch (...) {
            m_inPasteHook = false;
            throw;
        }
        m_inPasteHook = false;
        if (handled)
            return;
    }
    insertMime(QApplication::clipboard()->mimeData(), true);
}

// ---- Search ----

void RichTextControl::setSearchDialogHook(SearchDialogHook hook) { m_searchHook = std::move(hook); }

void RichTextControl::searchDialog(int kind)
{
    if (kind != 1 && kind != 2)
        invalidCall(QStringLiteral("search dialog %1").arg(kind));
    if (m_searchHook) {
        m_searchHook(*this, kind);
        return;
    }
    RichTextSearchDialog dialog(m_edit, kind == 2, this);
    dialog.exec();
}

// ---- Documents ----

QByteArray RichTextControl::rtf() const
{
    RtfWriter::Options o;
    o.paperWidth = m_pageWidth;
    o.textWidthTwips = textWidth();
    return RtfWriter::write(document(), o);
}

void RichTextControl::setRtf(const QByteArray &rtf)
{
    QTextDocument *doc = document();
    if (!RtfReader::looksLikeRtf(rtf)) {
        // Text that is no RTF is taken as plain text, as a rich-text box takes it.
        doc->setUndoRedoEnabled(false);
        doc->setPlainText(decodeText(rtf));
        doc->setUndoRedoEnabled(true);
    } else {
        RtfReader::read(rtf, doc);
    }
    afterLoad();
}

QByteArray RichTextControl::html() const
{
    HtmlWriter::Options o;
    o.textWidthTwips = textWidth();
    return HtmlWriter::write(document(), o);
}

void RichTextControl::setHtml(const QString &html, const QString &baseFolder)
{
    QTextDocument *doc = document();
    doc->setUndoRedoEnabled(false);
    doc->setBaseUrl(baseFolder.isEmpty() ? QUrl() : QUrl::fromLocalFile(QDir(baseFolder).filePath(QStringLiteral("x.htm"))));
    doc->setHtml(html);
    if (html.contains(QLatin1String("written by TX_HTML32")))
        dropBlocksAfterTables();
    RichTextDoc::assignFieldIds(doc);
    doc->setUndoRedoEnabled(true);
    afterLoad();
}

// Qt's HTML reader puts an empty paragraph after every table that a paragraph follows; our
// own HTML always has one there, so the extra one goes.
void RichTextControl::dropBlocksAfterTables()
{
    QTextDocument *doc = document();
    const QList<QTextTable *> all = RichTextDoc::tables(doc);
    for (QTextTable *t : all) {
        QTextCursor c(doc);
        c.setPosition(t->lastPosition() + 1);
        const QTextBlock b = c.block();
        const QTextBlock next = b.next();
        if (b.length() > 1 || !next.isValid())
            continue;
        QTextCursor n(next);
        if (n.currentFrame() != c.currentFrame() || n.currentTable() != c.currentTable())
            continue;
        const QTextBlockFormat format = next.blockFormat();
        const QTextCharFormat charFormat = next.charFormat();
        c.deleteChar();
        c.setBlockFormat(format);
        c.setBlockCharFormat(charFormat);
    }
}

void RichTextControl::afterLoad()
{
    m_kinds.clear();
    m_kindPending = false;
    m_currentField = 0;
    m_edit->moveCursor(QTextCursor::Start);
}

void RichTextControl::save(const QString &path, int format) const
{
    QByteArray bytes;
    if (format == FormatRtf) {
        bytes = rtf();
    } else if (format == FormatHtml) {
        HtmlWriter::Options o;
        o.textWidthTwips = textWidth();
        o.pictureFolder = QFileInfo(path).absolutePath();
        bytes = HtmlWriter::write(document(), o);
    } else {
        invalidCall(QStringLiteral("file format %1").arg(format));
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error: %1").arg(path),
                       QStringLiteral("RichTextControl_save"));
}

void RichTextControl::load(const QString &path, int format)
{
    if (format != FormatRtf && format != FormatHtml)
        invalidCall(QStringLiteral("file format %1").arg(format));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw BvnError(BvnErr::FileNotFound, QStringLiteral("File not found: %1").arg(path),
                       QStringLiteral("RichTextControl_load"));
    const QByteArray bytes = f.readAll();
    if (format == FormatRtf)
        setRtf(bytes);
    else
        setHtml(decodeText(bytes), QFileInfo(path).absolutePath());
}

void RichTextControl::insertPicture(const QString &file, int scaleX, int scaleY)
{
    QImageReader reader(file);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        throw BvnError(BvnErr::FileNotFound, QStringLiteral("The file holds no picture: %1").arg(file),
                       QStringLiteral("RichTextControl_insertPicture"));
    QTextImageFormat img;
    img.setName(QFileInfo(file).absoluteFilePath());
    img.setWidth(size.width() * std::clamp(scaleX, 1, 1000) / 100.0);
    img.setHeight(size.height() * std::clamp(scaleY, 1, 1000) / 100.0);
    beginKind(1);
    QTextCursor c = m_edit->textCursor();
    c.insertImage(img);
    m_edit->setTextCursor(c);
    endKind();
}

// ---- Page ----

int RichTextControl::textWidth() const { return std::max(0, m_pageWidth - m_marginLeft - m_marginRight); }

void RichTextControl::setPageWidth(int twips)
{
    if (twips <= 0)
        invalidCall(QStringLiteral("page width %1").arg(twips));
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
    m_edit->setLineWrapColumnOrWidth(std::max(1, Twips::toPixelsX(textWidth())));
    m_edit->setLeftMargin(Twips::toPixelsX(m_marginLeft));
}

// ---- Tables ----

int RichTextControl::idOf(QTextTable *t) const
{
    const QVariant v = t->property(kTableIdProperty);
    if (v.isValid())
        return v.toInt();
    QSet<int> used;
    for (QTextTable *other : RichTextDoc::tables(document())) {
        const QVariant o = other->property(kTableIdProperty);
        if (o.isValid())
            used.insert(o.toInt());
    }
    int id = m_lastTableId;
    do {
        id = id >= 32767 ? 1 : id + 1;
    } while (used.contains(id) && used.size() < 32767);
    m_lastTableId = id;
    t->setProperty(kTableIdProperty, id);
    return id;
}

QTextTable *RichTextControl::table(int id) const
{
    if (id > 0)
        for (QTextTable *t : RichTextDoc::tables(document()))
            if (idOf(t) == id)
                return t;
    invalidCall(QStringLiteral("table %1").arg(id));
}

QTextTable *RichTextControl::currentTable() const
{
    return m_edit->textCursor().currentTable();
}

QList<QTextTableCell> RichTextControl::cells(QTextTable *t, int row, int column) const
{
    if (row < 0 || row > t->rows() || column < 0 || column > t->columns())
        invalidCall(QStringLiteral("cell %1, %2").arg(row).arg(column));
    QList<QTextTableCell> out;
    for (int r = row ? row : 1; r <= (row ? row : t->rows()); ++r)
        for (int c = column ? column : 1; c <= (column ? column : t->columns()); ++c)
            out.append(t->cellAt(r - 1, c - 1));
    return out;
}

int RichTextControl::tableInsert(int rows, int columns, int position)
{
    if (rows < 1 || columns < 1 || rows > 32767 || columns > 63)
        invalidCall(QStringLiteral("table of %1 by %2").arg(rows).arg(columns));
    QTextCursor c = m_edit->textCursor();
    if (position >= 0) {
        c.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    } else {
        c.clearSelection();
    }
    if (c.currentTable())
        return 0;
    QTextTableFormat f;
    RichTextDoc::prepareTableFormat(f);
    QList<QTextLength> widths;
    const double each = std::round(double(textWidth()) / columns);
    for (int i = 0; i < columns; ++i)
        widths.append(QTextLength(QTextLength::FixedLength, each / Twips::perPixelX()));
    f.setColumnWidthConstraints(widths);
    beginKind(1);
    QTextTable *t = c.insertTable(rows, columns, f);
    endKind();
    m_edit->setTextCursor(t->cellAt(0, 0).firstCursorPosition());
    return idOf(t);
}

int RichTextControl::tableAtInputPosition() const
{
    QTextTable *t = currentTable();
    return t ? idOf(t) : 0;
}

int RichTextControl::tableNext(int afterId) const
{
    const QList<QTextTable *> all = RichTextDoc::tables(document());
    if (afterId == 0)
        return all.isEmpty() ? 0 : idOf(all.first());
    for (int i = 0; i < all.size(); ++i)
        if (idOf(all.at(i)) == afterId)
            return i + 1 < all.size() ? idOf(all.at(i + 1)) : 0;
    return 0;
}

int RichTextControl::tableRows(int id) const { return table(id)->rows(); }
int RichTextControl::tableColumns(int id) const { return table(id)->columns(); }

int RichTextControl::tableCellRow() const
{
    QTextTable *t = currentTable();
    return t ? t->cellAt(m_edit->textCursor()).row() + 1 : 0;
}

int RichTextControl::tableCellColumn() const
{
    QTextTable *t = currentTable();
    return t ? t->cellAt(m_edit->textCursor()).column() + 1 : 0;
}

int RichTextControl::tableCellStart(int id, int row, int column) const
{
    if (row < 1 || column < 1)
        invalidCall(QStringLiteral("cell %1, %2").arg(row).arg(column));
    return cells(table(id), row, column).first().firstPosition() + 1;
}

int RichTextControl::tableCellLength(int id, int row, int column) const
{
    if (row < 1 || column < 1)
        invalidCall(QStringLiteral("cell %1, %2").arg(row).arg(column));
    const QTextTableCell cell = cells(table(id), row, column).first();
    return cell.lastPosition() - cell.firstPosition();
}

QString RichTextControl::tableCellText(int id, int row, int column) const
{
    if (row < 1 || column < 1)
        invalidCall(QStringLiteral("cell %1, %2").arg(row).arg(column));
    const QTextTableCell cell = cells(table(id), row, column).first();
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    return c.selection().toPlainText();
}

void RichTextControl::setTableCellText(int id, int row, int column, const QString &text)
{
    if (row < 1 || column < 1)
        invalidCall(QStringLiteral("cell %1, %2").arg(row).arg(column));
    const QTextTableCell cell = cells(table(id), row, column).first();
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    beginKind(1);
    c.insertText(text);
    endKind();
}

double RichTextControl::tableCellAttribute(int id, int row, int column, int attribute) const
{
    if (!RichTextDoc::isCellAttribute(attribute))
        invalidCall(QStringLiteral("cell attribute %1").arg(attribute));
    QTextTable *t = table(id);
    return RichTextDoc::cellAttribute(t, cells(t, row, column).first(), attribute, textWidth());
}

void RichTextControl::setTableCellAttribute(int id, int row, int column, int attribute, double value)
{
    if (!RichTextDoc::isCellAttribute(attribute))
        invalidCall(QStringLiteral("cell attribute %1").arg(attribute));
    QTextTable *t = table(id);
    const QList<QTextTableCell> list = cells(t, row, column);
    beginKind(3);
    QTextCursor edit(document());
    edit.beginEditBlock();
    if (attribute == 1) {
        // A width belongs to the column, whichever rows were named.
        QSet<int> done;
        for (const QTextTableCell &cell : list)
            if (!done.contains(cell.column())) {
                done.insert(cell.column());
                RichTextDoc::setColumnWidth(t, cell.column(), value);
            }
    } else {
        for (const QTextTableCell &cell : list)
            RichTextDoc::setCellAttribute(t, cell, attribute, value);
    }
    edit.endEditBlock();
    endKind();
}

bool RichTextControl::tableInsertRow(int where, int count)
{
    QTextTable *t = currentTable();
    if (!t || count < 1 || (where != 1 && where != 2))
        return false;
    const QTextTableCell current = t->cellAt(m_edit->textCursor());
    const int row = current.row() + (where == 2 ? current.rowSpan() : 0);
    const int model = where == 2 ? row - 1 : row;
    beginKind(1);
    QTextCursor edit(document());
    edit.beginEditBlock();
    t->insertRows(row, count);
    // The new cells look like the row they were put beside.
    const int from = where == 2 ? model : row + count;
    for (int r = row; r < row + count; ++r)
        for (int c = 0; c < t->columns(); ++c) {
            QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() == r)
                cell.setFormat(t->cellAt(from, c).format());
        }
    edit.endEditBlock();
    endKind();
    return true;
}

bool RichTextControl::tableInsertColumn(int where)
{
    QTextTable *t = currentTable();
    if (!t || (where != 1 && where != 2) || t->columns() >= 63)
        return false;
    const QTextTableCell current = t->cellAt(m_edit->textCursor());
    const int column = current.column() + (where == 2 ? current.columnSpan() : 0);
    const int model = where == 2 ? column - 1 : column;
    beginKind(1);
    QTextCursor edit(document());
    edit.beginEditBlock();
    t->insertColumns(column, 1);
    const int from = where == 2 ? model : column + 1;
    for (int r = 0; r < t->rows(); ++r) {
        QTextTableCell cell = t->cellAt(r, column);
        if (cell.column() == column)
            cell.setFormat(t->cellAt(r, from).format());
    }
    edit.endEditBlock();
    endKind();
    return true;
}

void RichTextControl::tableDeleteRows()
{
    const QTextCursor c = m_edit->textCursor();
    QTextTable *t = c.currentTable();
    if (!t) {
        QTextCursor start(document());
        start.setPosition(c.selectionStart());
        t = start.currentTable();
    }
    if (!t && c.hasSelection()) {
        // A selection that runs over a whole table (Qt widens such a selection to the table).
        for (QTextTable *candidate : RichTextDoc::tables(document()))
            if (candidate->firstPosition() >= c.selectionStart() && candidate->firstPosition() < c.selectionEnd()) {
                t = candidate;
                break;
            }
    }
    if (!t)
        invalidCall(QStringLiteral("no table at the input position"));
    auto rowAt = [&](int position, int before, int after) {
        if (position < t->firstPosition())
            return before;
        if (position > t->lastPosition())
            return after;
        const QTextTableCell cell = t->cellAt(position);
        return cell.isValid() ? cell.row() : after;
    };
    int first = rowAt(c.selectionStart(), 0, t->rows() - 1);
    int last = c.hasSelection() ? rowAt(std::max(c.selectionStart(), c.selectionEnd() - 1), 0, t->rows() - 1) : first;
    if (last < first)
        std::swap(first, last);
    const int at = t->firstPosition() - 1;
    const bool whole = first == 0 && last == t->rows() - 1;
    beginKind(2);
    QTextCursor edit(document());
    edit.beginEditBlock();
    t->removeRows(first, last - first + 1);
    if (whole) {
        // The paragraphs before and after the table stay apart.
        const QTextBlock b = document()->findBlock(at);
        if (at > b.position() && at < b.position() + b.length() - 1) {
            QTextCursor k(document());
            k.setPosition(at);
            k.insertBlock();
        }
    }
    edit.endEditBlock();
    endKind();
}

void RichTextControl::tableDeleteColumn()
{
    QTextTable *t = currentTable();
    if (!t)
        invalidCall(QStringLiteral("no table at the input position"));
    beginKind(2);
    t->removeColumns(t->cellAt(m_edit->textCursor()).column(), 1);
    endKind();
}

bool RichTextControl::tableCanInsertRow() const { return currentTable() != nullptr; }
bool RichTextControl::tableCanInsertColumn() const
{
    QTextTable *t = currentTable();
    return t && t->columns() < 63;
}
bool RichTextControl::tableCanDeleteRows() const { return currentTable() != nullptr; }
bool RichTextControl::tableCanDeleteColumn() const { return currentTable() != nullptr; }

// ---- Link fields ----

QTextCharFormat RichTextControl::formatAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return QTextCharFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (position >= frag.position() && position < frag.position() + frag.length())
            return frag.charFormat();
    }
    return QTextCharFormat();
}

int RichTextControl::fieldAt(int position) const
{
    if (position < 0)
        return 0;
    return formatAt(position).intProperty(RichTextDoc::FieldId);
}

int RichTextControl::fieldAtInputPosition() const
{
    const int p = m_edit->textCursor().position();
    const int here = fieldAt(p);
    return here ? here : fieldAt(p - 1);
}

bool RichTextControl::fieldRange(int id, int *start, int *end) const
{
    if (id == 0)
        return false;
    int first = -1, last = -1;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.charFormat().intProperty(RichTextDoc::FieldId) != id)
                continue;
            if (first < 0)
                first = frag.position();
            last = frag.position() + frag.length();
        }
    }
    if (first < 0)
        return false;
    *start = first;
    *end = last;
    return true;
}

int RichTextControl::currentField() const
{
    const int here = fieldAtInputPosition();
    if (here)
        return here;
    int s, e;
    return fieldRange(m_currentField, &s, &e) ? m_currentField : 0;
}

void RichTextControl::setCurrentField(int id)
{
    int s, e;
    if (!fieldRange(id, &s, &e))
        invalidCall(QStringLiteral("field %1").arg(id));
    m_currentField = id;
}

int RichTextControl::fieldStart(int id) const
{
    int s, e;
    if (!fieldRange(id, &s, &e))
        invalidCall(QStringLiteral("field %1").arg(id));
    return s + 1;
}

int RichTextControl::fieldEnd(int id) const
{
    int s, e;
    if (!fieldRange(id, &s, &e))
        invalidCall(QStringLiteral("field %1").arg(id));
    return e;
}

int RichTextControl::fieldInsert(const QString &text)
{
    if (text.isEmpty())
        invalidCall(QStringLiteral("a field without text"));
    QTextCursor c = m_edit->textCursor();
    QTextCharFormat f = c.hasSelection() ? selectionFormat() : c.charFormat();
    const int id = RichTextDoc::newFieldId();
    f.setAnchor(true);
    f.setAnchorHref(QString());
    f.setProperty(RichTextDoc::FieldId, id);
    f.setProperty(RichTextDoc::LinkKind, 1);
    beginKind(1);
    c.insertText(text, f);
    endKind();
    // What is typed after the field is not part of it.
    QTextCharFormat after = f;
    after.setAnchor(false);
    after.clearProperty(QTextFormat::AnchorHref);
    after.clearProperty(RichTextDoc::FieldId);
    after.clearProperty(RichTextDoc::LinkKind);
    m_edit->setTextCursor(c);
    m_edit->setCurrentCharFormat(after);
    m_currentField = id;
    return id;
}

int RichTextControl::fieldNext(int afterId, int) const
{
    // Fields in the order they first appear. A field whose text was split into several runs
    // counts once, where it starts, so that walking the fields always comes to an end.
    QList<int> order;
    QSet<int> seen;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const int id = it.fragment().charFormat().intProperty(RichTextDoc::FieldId);
            if (id != 0 && !seen.contains(id)) {
                seen.insert(id);
                order << id;
            }
        }
    }
    if (afterId == 0)
        return order.value(0);
    const qsizetype at = order.indexOf(afterId);
    return at < 0 ? 0 : order.value(at + 1);
}

QString RichTextControl::fieldLinkText(int id) const
{
    int s, e;
    if (!fieldRange(id, &s, &e))
        invalidCall(QStringLiteral("field %1").arg(id));
    return formatAt(s).anchorHref();
}

int RichTextControl::fieldLinkKind(int id) const
{
    int s, e;
    if (!fieldRange(id, &s, &e))
        invalidCall(QStringLiteral("field %1").arg(id));
    const QTextCharFormat f = formatAt(s);
    return f.hasProperty(RichTextDoc::LinkKind) ? f.intProperty(RichTextDoc::LinkKind)
                                                : RichTextDoc::linkKindOf(f.anchorHref());
}

void RichTextControl::setFieldLinkText(int id, const QString &linkText)
{
    int s, e;
    if (!fieldRange(id, &s, &e))
        invalidCall(QStringLiteral("field %1").arg(id));
    QTextCursor c(document());
    c.setPosition(s);
    c.setPosition(e, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setAnchor(true);
    f.setAnchorHref(linkText);
    beginKind(3);
    c.mergeCharFormat(f);
    endKind();
}

void RichTextControl::setFieldLinkKind(int id, int kind)
{
    int s, e;
    if (!fieldRange(id, &s, &e) || (kind != 1 && kind != 2))
        invalidCall(QStringLiteral("field %1, link kind %2").arg(id).arg(kind));
    QTextCursor c(document());
    c.setPosition(s);
    c.setPosition(e, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setProperty(RichTextDoc::LinkKind, kind);
    beginKind(3);
    c.mergeCharFormat(f);
    endKind();
}

void RichTextControl::fieldRemove(int id)
{
    int s, e;
    if (!fieldRange(id, &s, &e))
        invalidCall(QStringLiteral("field %1").arg(id));
    beginKind(3);
    QTextCursor edit(document());
    edit.beginEditBlock();
    // Fragment by fragment, so that each keeps the rest of its format.
    QList<QPair<int, int>> spans;
    for (QTextBlock b = document()->findBlock(s); b.isValid() && b.position() < e; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().intProperty(RichTextDoc::FieldId) == id)
                spans.append({it.fragment().position(), it.fragment().length()});
    for (const auto &span : spans) {
        QTextCursor c(document());
        c.setPosition(span.first);
        c.setPosition(span.first + span.second, QTextCursor::KeepAnchor);
        QTextCharFormat f = formatAt(span.first);
        f.setAnchor(false);
        f.clearProperty(QTextFormat::AnchorHref);
        f.clearProperty(RichTextDoc::FieldId);
        f.clearProperty(RichTextDoc::LinkKind);
        c.setCharFormat(f);
    }
    edit.endEditBlock();
    endKind();
    if (m_currentField == id)
        m_currentField = 0;
}

// ---- Events ----

void RichTextControl::raiseError(int number, const QString &description)
{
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
        if (code == 0) {
            *swallow = true;
            return;
        }
    }
    if (!down)
        return;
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
            const QPoint p = m_edit->viewport()->mapTo(this, me->position().toPoint());
            Q_EMIT MouseDown(VbInput::button(me->button()), VbInput::shift(me->modifiers()), p.x(), p.y());
        } else if (event->type() == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(event);
            const QPoint inDoc = me->position().toPoint() +
                                 QPoint(m_edit->horizontalScrollBar()->value(), m_edit->verticalScrollBar()->value());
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
    return QWidget::eventFilter(watched, event);
}
