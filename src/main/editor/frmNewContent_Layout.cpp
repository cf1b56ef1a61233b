// The File menu's layout commands: the editor's text with its exact-widths option saved to a
// layout file, and a layout file's text opened in place of the editor's.

#include "main/editor/frmNewContent.h"

#include "main/editor/modLayoutFile.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modCustomRoutines_FileDialogs.h"

#include <QAction>

namespace {

QString layoutFilter()
{
    return QStringLiteral("Layouts (*.bvt)") + QChar(0) + QStringLiteral("*.bvt");
}

}

void frmNewContent::mnuOpenTemplate_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuOpenTemplate_Click"), [&] {
        QString start = modBrevant::GetFolder(modBrevant::DataFolder);
        if (start.endsWith(u'/') || start.endsWith(u'\\'))
            start.chop(1);
        const QString path =
            modCustomRoutines::GetOpenFileName(QStringLiteral("Open Layout"), layoutFilter(), QString(), start, this);
        if (path.isEmpty())
            return;
        // Read and checked whole before anything of the window changes.
        const modLayoutFile::Layout layout = modLayoutFile::Read(path);
        mnuUseWidths->setChecked(layout.exactWidths); // not triggered: its own command does not run
        TXTextControl1->setRtf(layout.rtf);
        // The page width counts as not yet fitted, so the tables follow the loaded option.
        m_lLastPageWidth = -1;
        runCommand("SetPageWidth");
    });
}

void frmNewContent::mnuSaveTemplate_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuSaveTemplate_Click"), [&] {
        const QString path = modCustomRoutines::GetSaveFileName(QStringLiteral("Save as Layout"), layoutFilter(), QString(),
                                                                QStringLiteral("bvt"), QString(), this);
        if (path.isEmpty())
            return;
        modLayoutFile::Write(path, {mnuUseWidths->isChecked(), TXTextControl1->rtf()});
    });
}
