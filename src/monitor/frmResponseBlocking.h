#pragma once

#include <QWidget>

class QLabel;
class QMenu;
class QSystemTrayIcon;
class clsResponseMonitor;

// The monitor's window: hidden once started, its only sign the tray icon with the tip
// "BVN Response Monitor" and the menu of one command, Exit. Without a notification area
// the monitor works on all the same. The run itself is clsResponseMonitor.
class frmResponseBlocking : public QWidget
{
    Q_OBJECT
public:
    explicit frmResponseBlocking(clsResponseMonitor *monitor, QWidget *parent = nullptr);
    ~frmResponseBlocking() override;

    // Start-up: the run's, then the window's place, the tray icon, and the window hidden.
    // False when another copy runs.
    bool Form_Load();

    QSystemTrayIcon *trayIcon() const { return m_tray; }
    QMenu *mnuPopUpMenu() const { return m_menu; }
    void mnuExit_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void AddTrayIcon();
    void RemoveTrayIcon();
    void unload();

    clsResponseMonitor *m_monitor;
    QLabel *labState;
    QMenu *m_menu = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
};
