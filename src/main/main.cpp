// Brevant, the main program: its main window is the program, and the window's load its start-up.

#include "main/render/PreviewBrowser.h"
#include "main/shell/frmBrevant.h"
#include "platform/CommandLine.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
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
    // Where no one can answer a box (a run checked by the test suite on a display nobody sees),
    // BREVANT_BOX_LOG names a file that takes each box's caption and text, and each box is given
    // the answer of its own default button.
    const QString boxLog = QString::fromLocal8Bit(qgetenv("BREVANT_BOX_LOG"));
    if (!boxLog.isEmpty())
        MessageBox::logBoxesTo(boxLog);

    // The window lives as long as the program: its shut-down ends the program.
    auto *window = new frmBrevant;
    switch (window->Form_Load()) {
    case frmBrevant::StartResult::Running: break;
    case frmBrevant::StartResult::OtherInstance: return 0; // the window that runs was brought forward
    case frmBrevant::StartResult::NoDatabase: return 1;    // the user was told why the program cannot start
    }
    // The browser engine starts while the user takes in the window, once it has been drawn,
    // so that the first preview does not keep the user waiting for it.
    QTimer::singleShot(PrepareEngineDelayMs, [] { PreviewBrowser::PrepareEngine(); });
    return app.exec();
}
