#include "platform/richtext/RichTextControl.h"

#include "platform/richtext/RichTextControl_Private.h"
#include "platform/richtext/RichTextDoc.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QUrl>

namespace {

const char *const kRtfMimes[] = {"TX_RTF", "text/rtf", "application/rtf", "text/richtext"};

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
