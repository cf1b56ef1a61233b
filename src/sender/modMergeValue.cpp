/*
 * Picks the text for a member field's merge tag, turning to the template's default where the value
 * counts as empty, and reduces an HTML default to plain words. What counts as empty depends on the
 * field's kind.
 */
#include "sender/modMergeValue.h"

#include <QTextDocumentFragment>

namespace modMergeValue {

QString forField(const Field &field, const QVariant &value, bool memberFound, const DefaultLookup &mergeDefault,
                 bool *fromDefault)
{
    if (fromDefault)
        *fromDefault = false;
    if (field.name.startsWith(QLatin1Char('_')))
        return QString();
    auto fallback = [&](const QString &otherwise) {
        const std::optional<QString> d = mergeDefault ? mergeDefault(field.name) : std::nullopt;
        // Set for an empty default too, but not when the template has none and the other text is
        // used.
        if (d && fromDefault)
            *fromDefault = true;
        return d ? *d : otherwise;
    };
    if (!memberFound)
        return fallback(QString());

    const bool null = modMemberFields::isNull(value);
    switch (field.kind) {
    case FieldKind::Text: {
        const QString text = null ? QString() : value.toString();
        return text.isEmpty() ? fallback(text) : text;
    }
    case FieldKind::DateTime:
    case FieldKind::Long:
        // A zero counts as not filled in, yet without a default it is still written out as a zero
        // value.
        if (null || modMemberFields::isZero(value, field.kind))
            return fallback(modMemberFields::valueText(value, field.kind));
        return modMemberFields::valueText(value, field.kind);
    case FieldKind::YesNo:
    case FieldKind::Other:
        // False is an answer here, so only null takes the default.
        if (null)
            return fallback(QString());
        return modMemberFields::valueText(value, field.kind);
    }
    return QString();
}

QString shownText(const QString &html)
{
    if (!html.contains(QLatin1Char('<')) && !html.contains(QLatin1Char('&')))
        return html; // plain words stay exactly as typed, blanks included
    QString text = QTextDocumentFragment::fromHtml(html).toPlainText();
    // Two paragraphs, "<p>Dear</p><p>friend</p>", come out as "Dear friend".
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    text.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

}
