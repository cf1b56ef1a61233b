#include "platform/richtext/RichTextControl.h"

#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "platform/richtext/HtmlWriter.h"
#include "platform/richtext/RichTextControl_Private.h"
#include "platform/richtext/RichTextDoc.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>

namespace {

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
