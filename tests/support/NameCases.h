#pragma once

// The names every road that names a member is tried with: the import, the member dialog, the
// monitor's sender name, Process Mail's subscriptions, the schema upgrade and the greeting a
// mailing sends. Each road takes the same name to the same first name, last name and greeting.

namespace NameCases {

struct FullName {
    const char *full;
    const char *first;
    const char *last;
    const char *greeting;
    const char *why;
};

inline constexpr FullName kFullNames[] = {
    {"Ann.Marie Lee", "Ann.Marie", "Lee", "Ann.Marie", "a full stop inside a name makes no title"},
    {"Ann.Marie Jo Lee", "Ann.Marie", "Lee", "Ann.Marie", "nor an initial that gives way to the middle name"},
    {"J. Robert Smith", "Robert", "Smith", "Robert", "an initial gives way to the name after it"},
    {"J. Robert Lee Smith", "Robert Lee", "Smith", "Robert Lee", "middle names as written, never run together"},
    {"J. Mary Ann Smith", "Mary Ann", "Smith", "Mary Ann", "a double name stays two words"},
    {"J. B. Robert Smith", "Robert", "Smith", "Robert", "an initial among the middle names is no name"},
    {"A. B. Smith", "A.", "Smith", "A.", "initials alone: the first as written, never the middle initial"},
    {"А. С. Иванов", "А.", "Иванов", "А.", "a patronymic's initial is no name either"},
    {"J.R. Smith", "J.R.", "Smith", "J.R.", "initials are a first name, never a title"},
    {"j.r. smith", "J.r.", "Smith", "J.R.", "the greeting in the one letter case every road writes"},
    {"J. Smith", "J.", "Smith", "J.", "an initial with no name after it stays"},
    {"Dr. Ann Lee", "Ann", "Lee", "Ann", "a title is left out"},
    {"St. John Smith", "John", "Smith", "John", "a title with its full stop"},
    {"Mrs. Ann.Marie Lee", "Ann.Marie", "Lee", "Ann.Marie", "a name with a full stop after a title"},
    {"John A. Smith", "John", "Smith", "John", "a first name that is no initial is the one used"},
};

// What a first name, as a member's first-name field holds it, greets.
struct FirstName {
    const char *first;
    const char *greeting;
    const char *why;
};

inline constexpr FirstName kFirstNames[] = {
    {"J. Robert", "Robert", "never an initial where a name was written"},
    {"J. Robert Lee", "Robert Lee", "the names after the initial as written, never run together"},
    {"j.r.", "J.R.", "initials in the one letter case every road writes"},
    {"Ann.Marie", "Ann.Marie", "a full stop inside a name keeps it whole"},
    {"A. B.", "A. B.", "initials alone are the name as it stands"},
    {"mary", "Mary", "a name in proper case"},
    {"Mary Ann", "Mary Ann", "a double name stays two words"},
};

}
