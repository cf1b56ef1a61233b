// The Tools menu's list of authors.

#include "main/shell/frmBrevant.h"

#include "main/issues/frmList.h"
#include "shared/settings/ErrorTrap.h"

// Brackets the modal author list between taking and hiding the window's snapshot, as three
// separate steps under one error trap's name.
void frmBrevant::mnuAuthors_Click()
{
    ErrorTrap(QStringLiteral("frmBrevant_mnuAuthors_Click")).steps({
        [&] { TakeSnapshot(); },
        [&] {
            frmList authors(QStringLiteral("Author"), this);
            authors.exec();
        },
        [&] { HideSnapshotAfterDialog(); },
    });
}
