#pragma once

#include <QString>

// The named character references of HTML (the full set browsers know, "amp" to "zwnj"),
// so that the text version of a page shows the character the reader saw on the page.
namespace HtmlEntities {

struct Entity {
    const char *name;  // without "&" and ";", in its exact letter case
    char32_t first;
    char32_t second;   // 0 for a one-character reference
};

extern const Entity kEntities[];
extern const int kEntityCount;

// The characters of the named reference, matched in exact case; a null string when unknown.
QString lookup(const QString &name);

// Longest name in the table, so that a reader knows how far to look for the ";".
constexpr int kLongestName = 32;

}
