// Brevant, the main program: its main window is the program, and the window's load its start-up.

#include "main/render/PreviewBrowser.h"
#include "main/shell/frmBrevant.h"
#include "platform/CommandLine.h"
#include "platform/Folders.h"
#include "platform/WebEngineSandbox.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QTimer>

namespace {

constexpr int PrepareEngineDelayMs = 500;

const CommandLine::Program kProgram = {
    QStringLiteral("Brevant"),
    QStringLiteral("Writes newsletters, greeting cards and calendars, mails them to the members of\n"
                   "mailing lists and publishes them on the web.")};

}

int main(int argc, char *argv[])
{
    if (const int code = CommandLine::check(argc, argv, kProgram); code != CommandLine::GoOn)
        return code;
    Folders::makeNewFilesPrivate(); // before anything is written
    WebEngineSandbox::prepare(); // before the first browser view's engine is made
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevant"));
    QApplication::setDesktopFileName(QStringLiteral("brevant")); // the installed desktop entry
    QApplication::setQuitOnLastWindowClosed(false); // the window's shut-down ends the program
    modExtLib::InstallDialogFrames();

    // The window lives as long as the program: its shut-down ends the program.
    auto *window = new frmBrevant;
    if (window->Form_Load() != frmBrevant::StartResult::Running)
        return 0; // another instance runs, or the databases are missing: nothing was stored
    // The browser engine starts while the user takes in the window, once it has been drawn,
    // so that the first preview does not keep the user waiting for it.
    QTimer::singleShot(PrepareEngineDelayMs, [] { PreviewBrowser::PrepareEngine(); });
    return app.exec();
}
