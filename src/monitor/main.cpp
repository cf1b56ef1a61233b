#include "monitor/clsResponseMonitor.h"
#include "monitor/frmResponseBlocking.h"
#include "platform/CommandLine.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/WebEngineSandbox.h"

#include <QApplication>
#include <QTimer>

namespace {

const CommandLine::Program kProgram = {
    QStringLiteral("Brevwatch"),
    QStringLiteral("Fetches the replies to a mailing list's mail from its mailboxes and processes\n"
                   "them, from the tray, as Brevant asks; ends when its queue is empty. Brevant\n"
                   "starts it.")};

}

int main(int argc, char *argv[])
{
    if (const int code = CommandLine::check(argc, argv, kProgram); code != CommandLine::GoOn)
        return code;
    Folders::makeNewFilesPrivate(); // before anything is written
    WebEngineSandbox::prepare(); // its help opens in a browser view
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevwatch"));
    // The window is hidden all its life: the run, not the last window, ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    MessageBox::setDefaultTitle(QStringLiteral("Brevwatch"));

    clsResponseMonitor monitor;
    frmResponseBlocking window(&monitor);
    const auto end = [&monitor] { QCoreApplication::exit(monitor.startFailed() ? 1 : 0); };
    QObject::connect(&monitor, &clsResponseMonitor::unloaded, &app, end, Qt::QueuedConnection);
    QTimer::singleShot(0, &window, [&window, end] {
        if (!window.Form_Load())
            end();
    });
    return app.exec();
}
