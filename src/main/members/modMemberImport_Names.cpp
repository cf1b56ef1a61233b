// The names a member of the import gets: first name, last name and greeting, from the names
// its record gives and, where it gives too few, from the name parser.
#include "main/members/modMemberImport.h"

#include "shared/util/clsName.h"
#include "shared/util/modNameCase.h"

#include <optional>

namespace modMemberImport {

MemberNames NamesOf(const QString &fullName, const QString &firstName, const QString &lastName, const QString &greeting)
{
    QString first = firstName;
    QString last = lastName;
    std::optional<clsName> parser; // made only for a record whose names need it
    const auto parse = [&](const QString &text) {
        if (!parser)
            parser.emplace();
        parser->setMyName(text);
        first = parser->GivenName();
        last = parser->Last();
    };
    if (first.isEmpty() && last.isEmpty() && !fullName.isEmpty())
        parse(fullName);
    if (first.isEmpty() && !greeting.isEmpty())
        first = greeting;
    if (first.isEmpty())
        parse(last);
    if (last.isEmpty())
        parse(first);

    MemberNames names;
    names.first = first.trimmed();
    names.last = last.trimmed();
    names.greeting = !greeting.isEmpty() ? greeting : modNameCase::ProperName(names.first);
    return names;
}

}
