#pragma once

#include <QString>

// The first-run samples: in a database without any publication, a sample template, a sample
// mailing list with one member, a sample calendar, a sample greeting card and a sample
// newsletter with its first issue, so that a new user sees every kind of item at once.
class clsPreview
{
public:
    QString WorkingFolder; // the data folder, ending in '/'

    // Creates the samples when the Publication table is empty and records InitialSetup (-1)
    // under the machine's Software\BVN\2.0\Settings; true then. False when a publication exists.
    bool InitialSetup();

    // The first mailing list, "My Mailing List", with one sample member; it gets no settings
    // file, so it starts from the default settings. Gives the new list's id.
    qint32 CreateFirstMailingList();
};
