#pragma once

#include <QString>

// The letter case of a person's name as the programs write it to the member, such as the
// greeting the member import makes from a first name.
namespace modNameCase {

// A name written in small and capital letters both is spelled as written, with a capital first
// letter ("DeShawn", "McKenzie", "Mary-Ann"); the first letter alone does not count. A name in
// one case only has the first letter of every word in capitals and the others small, a word
// beginning after a blank, a hyphen, a full stop, and an apostrophe that follows a word's first
// one or two letters ("MARÍA-JOSÉ" is "María-José", "O'NEIL" "O'Neil", "a.j." "A.J."). Letters
// keep the form they were given: a composed letter stays one code point ("İLKER" is "İlker").
QString ProperName(const QString &name);

}
