#pragma once

#include "shared/settings/modMemberFields.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// The text that replaces a member merge tag in a personalised message.
namespace modMergeValue {

using FieldKind = modMemberFields::Kind;
using Field = modMemberFields::Field;

// The template's merge default of a field, or nothing when the template has none.
using DefaultLookup = std::function<std::optional<QString>(const QString &field)>;

// The replacement of one field's tag. memberFound false: the address is no member of the
// list, so every field takes its merge default (or nothing).
// fromDefault, when given, says whether the text is the template's merge default (HTML by
// design) rather than the member's own value.
QString forField(const Field &field, const QVariant &value, bool memberFound, const DefaultLookup &mergeDefault,
                 bool *fromDefault = nullptr);

// The text a merge default shows in a page, for the text part and the subject: tags gone,
// character references decoded, blanks and line breaks of the source folded to one blank.
QString shownText(const QString &html);


}
