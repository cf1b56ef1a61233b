#include "monitor/frmResponseBlocking.h"

#include "monitor/clsResponseMonitor.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace {
const QString kMetrics = QStringLiteral("Software\\BVN\\2.0\\Settings\\Metrics");
}

frmResponseBlocking::frmResponseBlocking(clsResponseMonitor *monitor, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_monitor(monitor)
{
    setObjectName(QStringLiteral("frmResponseBlocking"));
    setWindowTitle(clsResponseMonitor::Caption());
    labState = new QLabel(QStringLiteral("At rest"), this);
    labState->setObjectName(QStringLiteral("labState"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labState);
    setMinimumSize(Twips::toPixelsX(4680), Twips::toPixelsY(1035));

    m_menu = new QMenu(QStringLiteral("PopupMenu"), this);
    m_menu->setObjectName(QStringLiteral("mnuPopUpMenu"));
    QAction *exit = m_menu->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, &frmResponseBlocking::mnuExit_Click);

    connect(m_monitor, &clsResponseMonitor::stateChanged, this, [this](const QString &text) {
        labState->setText(text);
    });
    connect(m_monitor, &clsResponseMonitor::unloaded, this, &frmResponseBlocking::unload);
}

frmResponseBlocking::~frmResponseBlocking() = default;

bool frmResponseBlocking::Form_Load()
{
    if (!m_monitor->Form_Load())
        return false;
    ErrorTrap(QStringLiteral("frmResponseBlocking_Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, kMetrics, 1); },
        [&] { AddTrayIcon(); },
        [&] { hide(); },
    });
    return true;
}

void frmResponseBlocking::AddTrayIcon()
{
    m_tray = new QSystemTrayIcon(this);
    m_tray->setObjectName(QStringLiteral("trayIcon"));
    m_tray->setIcon(QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon));
    m_tray->setToolTip(clsResponseMonitor::Caption());
    // The right button opens the menu; clicks and double clicks do nothing.
    m_tray->setContextMenu(m_menu);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
}

void frmResponseBlocking::RemoveTrayIcon()
{
    if (m_tray) {
        m_tray->hide();
        m_tray->deleteLater();
        m_tray = nullptr;
    }
}

void frmResponseBlocking::mnuExit_Click()
{
    ErrorTrap::call(QStringLiteral("frmResponseBlocking_mnuExit_Click"), [&] { m_monitor->Form_Unload(); });
}

void frmResponseBlocking::unload()
{
    ErrorTrap(QStringLiteral("frmResponseBlocking_Form_Unload")).steps({
        [&] {
            if (m_tray)
                modExtLib::SaveFormPosition(this, kMetrics);
        },
        [&] { RemoveTrayIcon(); },
        [&] { hide(); },
    });
}

void frmResponseBlocking::closeEvent(QCloseEvent *event)
{
    if (!m_monitor->isUnloaded())
        m_monitor->Form_Unload();
    event->accept();
}
