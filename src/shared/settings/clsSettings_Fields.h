#pragma once

#include "shared/settings/clsSettings.h"

#include <span>

// The keys of one settings file kind in write order, each bound to its member, with its load
// default and what a stored value that is no number gives. The kinds' source files describe
// their files with such tables and leave the reading, writing and defaults to these helpers.
namespace SettingsFields {

struct Field {
    const char *key;
    QString clsSettings::*text = nullptr;
    qint32 clsSettings::*number = nullptr;
    const char *textDefault = "";
    qint32 numberDefault = 0;
    // A stored value that is no number either keeps what the member holds or sets `fallback`.
    bool keepWhenNotNumeric = true;
    qint32 fallback = 0;
};

// A field whose stored value, when no number, gives `fallback`.
constexpr Field numberWithFallback(const char *key, qint32 clsSettings::*member, qint32 def, qint32 fallback)
{
    return Field{key, nullptr, member, "", def, false, fallback};
}
constexpr Field number(const char *key, qint32 clsSettings::*member, qint32 def = 0)
{
    return Field{key, nullptr, member, "", def, true, 0};
}
constexpr Field text(const char *key, QString clsSettings::*member, const char *def = "")
{
    return Field{key, member, nullptr, def, 0, true, 0};
}

// The 193 characters of the substitution (a character's position from 1, plus 31, is the
// code written for it); the same in all three programs.
const QString &substitutionTable();

// Whether a stored value reads as a number (optionally signed, with a fraction); the number
// rounded to a whole one, halves to even. Throws BvnError 6 (overflow) beyond 32 bits.
bool readNumber(const QString &value, qint32 &out);

void setDefaults(clsSettings &settings, std::span<const Field> fields);
// The field of that key, compared exactly (letter case included); nullptr when none.
const Field *find(std::span<const Field> fields, const QString &key);
// Gives the member the stored value as the field says. May throw BvnError 6.
void apply(clsSettings &settings, const Field &field, const QString &value);
// Every field's record, in table order; numbers in decimal.
clsSettings::Records records(const clsSettings &settings, std::span<const Field> fields);

}
