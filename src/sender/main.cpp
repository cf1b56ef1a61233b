#include "platform/MessageBox.h"
#include "platform/WebEngineSandbox.h"
#include "sender/clsBrevsend.h"
#include "sender/frmBrevsend.h"

#include <QApplication>
#include <QTimer>

#include <malloc.h>

int main(int argc, char *argv[])
{
    // A run builds and drops a message of tens of kilobytes (more with an attachment) for
    // every recipient. Left to itself glibc hands the top of the heap back to the system
    // after each message and maps it again for the next, paying page faults and TLB flushes
    // on every one, which cost more than building the message. Kept, the freed memory
    // simply serves the next message.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    // Without TZ the C library looks at /etc/localtime again for every local time it makes
    // (several a message); naming the same file once spares those look-ups.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");

    WebEngineSandbox::prepare(); // its help opens in a browser view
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
