#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class clsBrevsend;

// The sender's only window: the status line, the progress of the run and the Stop button.
// It shows what the run (clsBrevsend) holds and hands the user's Stop and close to it.
class frmBrevsend : public QWidget
{
    Q_OBJECT
public:
    explicit frmBrevsend(clsBrevsend *run, QWidget *parent = nullptr);
    ~frmBrevsend() override;

    clsBrevsend *run() const { return m_run; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // While messages go out the window shows the run's state at most every 50 ms; painting
    // every message would cost more than sending it.
    void scheduleRefresh();
    void refresh();
    void showAndPlace();

    clsBrevsend *m_run;
    QLabel *labStatus;
    QProgressBar *prgStatus;
    QPushButton *cmdStop;
    QCheckBox *chkStop;
    bool m_placed = false;
    QTimer m_refreshTimer;
    QElapsedTimer m_lastRefresh;
};
