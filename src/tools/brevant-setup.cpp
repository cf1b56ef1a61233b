// Prepares the data folder for the programs, as an installer would: the folder and both
// databases at the current schema when they are missing. Running it again changes nothing.

#include "platform/BvnError.h"
#include "platform/CommandLine.h"
#include "platform/Folders.h"
#include "shared/settings/modSetup.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

const CommandLine::Program kProgram = {
    QStringLiteral("brevant-setup"),
    QStringLiteral("Prepares the data folder for the programs, as an installer would: the folder,\n"
                   "both databases at the current schema and the clip art, each when it is missing.\n"
                   "The folder is the one Brevant was last pointed at, else ~/.local/share/Brevant\n"
                   "($BREVANT_HOME/data when BREVANT_HOME is set). Running it again changes nothing."),
    true};

}

int main(int argc, char **argv)
{
    if (const int code = CommandLine::check(argc, argv, kProgram); code != CommandLine::GoOn)
        return code;
    Folders::makeNewFilesPrivate(); // before anything is written
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        const modSetup::Result result = modSetup::PrepareDataFolder();
        out << "Data folder: " << result.folder << Qt::endl;
        for (const QString &made : result.created)
            out << "Created " << made << Qt::endl;
        if (result.created.isEmpty())
            out << "Nothing to do: the folder and both databases are there." << Qt::endl;
    } catch (const BvnError &e) {
        err << "brevant-setup: " << e.description() << " (error " << e.number() << ")" << Qt::endl;
        return 1;
    }
    return 0;
}
