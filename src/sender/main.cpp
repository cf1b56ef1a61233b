#include "platform/CommandLine.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/TerminationSignal.h"
#include "platform/WebEngineSandbox.h"
#include "sender/clsBrevsend.h"
#include "sender/frmBrevsend.h"
#include "sender/modSenderInstance.h"

#include <QApplication>
#include <QHash>
#include <QTimer>

#include <malloc.h>

namespace {

const CommandLine::Program kProgram = {
    QStringLiteral("Brevsend"),
    QStringLiteral("Sends the mailing that Brevant or Brevwatch left in the hand-over folder, then\n"
                   "ends; also installs an update that Brevant downloaded. Brevant and Brevwatch\n"
                   "start it when there is something to send.")};

}

int main(int argc, char *argv[])
{
    if (const int code = CommandLine::check(argc, argv, kProgram); code != CommandLine::GoOn)
        return code;
    Folders::makeNewFilesPrivate(); // before anything is written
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

    // Where no one can answer a box (a run checked by the test suite on a display nobody sees),
    // BREVANT_BOX_LOG names a file that takes each box's caption and text, and each box is given
    // the answer of its own default button, or in turn those BREVANT_BOX_ANSWERS names
    // ("Abort,Retry,Ignore": the buttons' captions, comma-separated).
    const QString boxLog = QString::fromLocal8Bit(qgetenv("BREVANT_BOX_LOG"));
    if (!boxLog.isEmpty()) {
        static const QHash<QString, int> named{{QStringLiteral("OK"), MessageBox::OK},
                                               {QStringLiteral("Cancel"), MessageBox::Cancel},
                                               {QStringLiteral("Abort"), MessageBox::Abort},
                                               {QStringLiteral("Retry"), MessageBox::Retry},
                                               {QStringLiteral("Ignore"), MessageBox::Ignore},
                                               {QStringLiteral("Yes"), MessageBox::Yes},
                                               {QStringLiteral("No"), MessageBox::No}};
        QList<int> answers;
        for (const QString &a : QString::fromLocal8Bit(qgetenv("BREVANT_BOX_ANSWERS")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (named.contains(a.trimmed()))
                answers << named.value(a.trimmed());
        MessageBox::logBoxesTo(boxLog, answers);
    }

    // SIGTERM (a log-out, a shutdown), SIGINT and SIGHUP (Ctrl+C in the terminal it was started
    // from, that terminal closed) end the run as Stop does: what went out is on record, the rest
    // of the mailing is kept for the next start, and no further job is taken.
    TerminationSignal terminate;
    int code = 0;
    QList<int> kept; // jobs whose server could not be reached: tried again at the next start
    while (!terminate.wasReceived()) {
        clsBrevsend run;
        run.passOver(kept);
        frmBrevsend window(&run);
        QObject::connect(&run, &clsBrevsend::unloaded, &app, [&run] { QCoreApplication::exit(run.workFailed() ? 1 : 0); },
                         Qt::QueuedConnection);
        QObject::connect(&terminate, &TerminationSignal::received, &run, &clsBrevsend::endForTermination);
        // The run starts once the event loop is up, so the window can paint while it works.
        QTimer::singleShot(0, &run, &clsBrevsend::Form_Load);
        // A job that could not be done makes the start's status a failure, whatever the jobs
        // after it do.
        code = qMax(code, app.exec());
        if (terminate.wasReceived())
            break;
        // A job handed over while this one went out is taken next, as is the job after one whose
        // server could not be reached; with none waiting the claim on the folder goes, so that
        // the job handed over after that starts a sender of its own.
        if (run.jobKept())
            kept << run.jobNumber();
        bool next = false;
        try {
            next = (run.jobDone() || run.jobKept()) && !modSenderInstance::releaseUnlessJobWaits(kept);
        } catch (const std::exception &) {
            next = false; // the hand-over folder cannot be locked: the next start takes the job
        }
        if (!next)
            break;
    }
    modSenderInstance::release();
    return code;
}
