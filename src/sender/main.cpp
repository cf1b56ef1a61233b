#include "platform/MessageBox.h"
#include "sender/clsBrevsend.h"
#include "sender/frmBrevsend.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevsend"));
    QApplication::setQuitOnLastWindowClosed(false);
    MessageBox::setDefaultTitle(QStringLiteral("Brevsend"));

    clsBrevsend run;
    frmBrevsend window(&run);
    QObject::connect(&run, &clsBrevsend::unloaded, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    // The run starts once the event loop is up, so the window can paint while it works.
    QTimer::singleShot(0, &run, &clsBrevsend::Form_Load);
    return app.exec();
}
