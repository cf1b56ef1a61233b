/*
 * Inserts, finds, walks, changes and removes link fields, which exist only as a FieldId property
 * on the characters they cover. No index is kept: lookups scan the document's fragments, mostly
 * through fieldRange, so an id is good only while some character still carries it. Ranges inside
 * are 0-based with an exclusive end. The editing methods check their arguments before beginKind,
 * because invalidCall throws and would otherwise skip the matching endKind. m_currentField
 * remembers the field last inserted or chosen, and currentField tests it against the document
 * before answering.
 */
#include "platform/richtext/RichTextControl.h"

#include "platform/richtext/RichTextControl_Private.h"
#include "platform/richtext/RichTextDoc.h"

#include <QSet>
#include <QTextBlock>
#include <QTextEdit>

// ---- Link fields ----

QTextCharFormat RichTextControl::formatAt(int position) const
{
    // Looks at the character that starts at the position, whereas a cursor's charFormat() usually
    // describes the one before it.
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return QTextCharFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (position >= frag.position() && position < frag.position() + frag.length())
            return frag.charFormat();
    }
    // A paragraph's closing separator lies in no fragment, so a position there gets an empty
    // format.
    return QTextCharFormat();
}

int RichTextControl::fieldAt(int position) const
{
    // fieldAtInputPosition asks for p - 1, which is -1 at the start of the document.
    if (position < 0)
        return 0;
    return formatAt(position).intProperty(RichTextDoc::FieldId);
}

int RichTextControl::fieldAtInputPosition() const
{
    const int p = m_edit->textCursor().position();
    const int here = fieldAt(p);
    // A cursor at either edge of a field counts as in it; between two touching fields the one
    // after the cursor wins.
    return here ? here : fieldAt(p - 1);
}

bool RichTextControl::fieldRange(int id, int *start, int *end) const
{
    // Text outside fields reads as id 0, so searching for 0 would match plain text.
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
            // Keeps moving to the end of the latest run, so a field split by bold or other formats
            // is still covered whole. Runs at 4 to 7 and 7 to 9 give start 4 and end 9.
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
    // The remembered field may have been deleted with its text, so it counts only while it is
    // still found.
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
    // Callers count characters from 1: a field over positions 4 to 8 has s = 4 and e = 9, so it
    // starts at 5 and ends at 9, its last character.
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
    // A new field has no link text yet; FieldId is what marks it until setFieldLinkText is called.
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
    // The cursor goes in first, since setting it replaces the format for the next typed text.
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
    // For runs with ids 7, 3, 7 the order is 7, 3: 0 leads to 7, 7 to 3, and 3 to 0, which ends
    // the walk. An unknown id also gives 0.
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
    // An anchor without a stored kind has it worked out from its address.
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
    // Merging touches just the anchor properties, so fonts, FieldId and the stored LinkKind stay.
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
    // The text stays and only the link properties go. Spans are gathered before any change,
    // because a new format can split or join the fragments being walked; the text length does not
    // change, so the gathered positions hold.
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
        // Replaces the format instead of merging it, since a merge cannot take properties away.
        c.setCharFormat(f);
    }
    edit.endEditBlock();
    endKind();
    if (m_currentField == id)
        m_currentField = 0;
}
