/*
 * Finds the main window by casting top-level widgets to MainWindowHost, starting from a widget or
 * from the application's list; no match gives null.
 */
#include "main/ground/MainWindowHost.h"

#include <QApplication>
#include <QWidget>

MainWindowHost::~MainWindowHost() = default;

MainWindowHost *MainWindowHost::of(const QWidget *widget)
{
    return widget ? dynamic_cast<MainWindowHost *>(widget->window()) : nullptr;
}

MainWindowHost *MainWindowHost::find()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *host = dynamic_cast<MainWindowHost *>(w))
            return host;
    }
    return nullptr;
}
