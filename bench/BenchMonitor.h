#pragma once

#include "monitor/clsResponseMonitor.h"

#include <QCoreApplication>

// What the benchmarks that run the response monitor share.
namespace BenchMonitor {

// One mail check of list `list`, asked for as the main window asks, worked tick by tick as the
// timer would call it, until the monitor has ended its run.
inline void runCheck(clsResponseMonitor &monitor, int list)
{
    monitor.Form_Load();
    monitor.SubClass1_WndMessage(clsResponseMonitor::MailCheckMessage, 0, list);
    while (!monitor.isUnloaded()) {
        QCoreApplication::processEvents();
        if (monitor.timerEnabled())
            monitor.timStart_Timer();
    }
}

}
