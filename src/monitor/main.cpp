#include "monitor/clsResponseMonitor.h"
#include "monitor/frmResponseBlocking.h"
#include "platform/MessageBox.h"
#include "platform/WebEngineSandbox.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    WebEngineSandbox::prepare(); // its help opens in a browser view
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevwatch"));
    // The window is hidden all its life: the run, not the last window, ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    MessageBox::setDefaultTitle(QStringLiteral("Brevwatch"));

    clsResponseMonitor monitor;
    frmResponseBlocking window(&monitor);
    QObject::connect(&monitor, &clsResponseMonitor::unloaded, &app, [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    QTimer::singleShot(0, &window, [&window] {
        if (!window.Form_Load())
            QCoreApplication::exit(0);
    });
    return app.exec();
}
