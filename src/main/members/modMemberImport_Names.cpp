// The names a member of the import gets: first name, last name and greeting, from the names
// its record gives and, where it gives too few, from the name parser.
#include "main/members/modMemberImport.h"

#include "shared/settings/modMemberFields.h"
#include "shared/util/clsName.h"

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
    names.greeting = !greeting.isEmpty() ? greeting : clsName::GreetingFor(names.first);
    return names;
}

QString LongNameOf(const QString &fullName, const MemberNames &names)
{
    const struct {
        const QString &value;
        int size;
        const char *field;
    } fields[] = {{fullName, modMemberFields::FullNameSize, "full name"},
                  {names.first, modMemberFields::FirstNameSize, "first name"},
                  {names.last, modMemberFields::LastNameSize, "last name"},
                  {names.greeting, modMemberFields::GreetingSize, "greeting"}};
    for (const auto &f : fields)
        if (f.value.size() > f.size)
            return QStringLiteral("its %1 is longer than the %2 characters a member's %1 may have")
                .arg(QLatin1String(f.field), QString::number(f.size));
    return QString();
}

}
