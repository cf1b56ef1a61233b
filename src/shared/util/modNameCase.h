#pragma once

#include <QString>

// The letter case of a person's name as the programs write it to the member, such as the
// greeting the member import makes from a first name.
namespace modNameCase {

// The name with the first letter of every word in capitals and the other letters small.
QString ProperName(const QString &name);

}
