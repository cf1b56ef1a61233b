/*
 * Mirrors the state of a clsBrevsend run into a small fixed-size window. The run's viewChanged
 * signal leads through scheduleRefresh to refresh, which copies the whole state into the widgets,
 * while showRequested shows the window and unloaded hides it. Stop and close go the other way, to
 * the run's cmdStop_Click and Form_Unload. The run is held by plain pointer and has to outlive the
 * window.
 */
#include "sender/frmBrevsend.h"

#include "platform/Twips.h"
#include "sender/clsBrevsend.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

frmBrevsend::frmBrevsend(clsBrevsend *run, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_run(run)
{
    setObjectName(QStringLiteral("frmBrevsend"));
    setFixedSize(Twips::toPixelsX(7755), Twips::toPixelsY(795));

    labStatus = new QLabel(QStringLiteral("Ready"), this);
    labStatus->setObjectName(QStringLiteral("labStatus"));
    labStatus->move(Twips::toPixelsX(75), Twips::toPixelsY(75));

    prgStatus = new QProgressBar(this);
    prgStatus->setObjectName(QStringLiteral("prgStatus"));
    prgStatus->setTextVisible(false);

    cmdStop = new QPushButton(QStringLiteral("Stop"), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    // The twips are the least room: a button wider at the system font keeps its right edge and
    // takes what it needs from the progress bar beside it.
    const QRect stop = Twips::toPixels(QRect(6600, 300, 1065, 315));
    const int stopWidth = qMax(stop.width(), cmdStop->sizeHint().width());
    cmdStop->setGeometry(stop.x() + stop.width() - stopWidth, stop.y(), stopWidth, stop.height());
    const QRect progress = Twips::toPixels(QRect(75, 300, 6465, 390));
    // The bracketed term is the gap between bar and button, kept when the button grows leftwards.
    // If 15 twips make a pixel, the gap is 440 - 5 - 431 = 4; a button needing 80 pixels instead
    // of 71 starts at 431, and the bar shrinks to 431 - 4 - 5 = 422.
    prgStatus->setGeometry(progress.x(), progress.y(),
                           qMin(progress.width(), cmdStop->x() - (stop.x() - progress.x() - progress.width()) - progress.x()),
                           progress.height());

    chkStop = new QCheckBox(QStringLiteral("Stop"), this);
    chkStop->setObjectName(QStringLiteral("chkStop"));
    // Never seen or clicked: it holds the stop state last copied, which scheduleRefresh compares
    // with the run's.
    chkStop->setEnabled(false);
    chkStop->hide();

    connect(cmdStop, &QPushButton::clicked, m_run, &clsBrevsend::cmdStop_Click);
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(50);
    connect(&m_refreshTimer, &QTimer::timeout, this, &frmBrevsend::refresh);
    connect(m_run, &clsBrevsend::viewChanged, this, &frmBrevsend::scheduleRefresh);
    connect(m_run, &clsBrevsend::showRequested, this, &frmBrevsend::showAndPlace);
    connect(m_run, &clsBrevsend::unloaded, this, [this] {
        // The override cursor belongs to the application and would outlast this window.
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        hide();
    });
    refresh();
}

frmBrevsend::~frmBrevsend() = default;

void frmBrevsend::showAndPlace()
{
    // Later show requests leave the window where the user has moved it.
    if (!m_placed) {
        modExtLib::RestoreFormPosition(this, QStringLiteral("Software\\BVN\\2.0\\Settings\\Metrics"), 0);
        m_placed = true;
    }
    show();
}

void frmBrevsend::scheduleRefresh()
{
    // The user's Stop shows at once; the status and progress of a busy run may wait a little.
    const bool stopChanged = chkStop->isChecked() != m_run->stopChecked() || cmdStop->isEnabled() != m_run->stopEnabled();
    if (stopChanged || !m_run->busy() || !m_lastRefresh.isValid() || m_lastRefresh.elapsed() >= m_refreshTimer.interval()) {
        refresh();
        return;
    }
    // The timer catches the last change of a burst. A change 20 ms after a refresh is due at 70
    // ms; another at 55 ms refreshes directly, and refresh stops the timer.
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void frmBrevsend::refresh()
{
    m_refreshTimer.stop();
    m_lastRefresh.start();
    setWindowTitle(m_run->caption());
    labStatus->setText(m_run->status());
    labStatus->adjustSize();
    // The maximum goes first because QProgressBar ignores a value outside its range.
    prgStatus->setMaximum(m_run->progressMax());
    prgStatus->setValue(m_run->progressValue());
    if (m_run->progressFullWidth())
        prgStatus->setFixedWidth(width() - 2 * prgStatus->x());
    cmdStop->setVisible(m_run->stopVisible());
    cmdStop->setEnabled(m_run->stopEnabled());
    chkStop->setChecked(m_run->stopChecked());

    // Override cursors stack, so one is set only when none is there; a single restore then clears
    // it.
    const bool hourglass = QApplication::overrideCursor() != nullptr;
    if (m_run->busy() && !hourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!m_run->busy() && hourglass)
        QApplication::restoreOverrideCursor();
}

void frmBrevsend::closeEvent(QCloseEvent *event)
{
    // The order matters: a run already unloaded is not asked to unload again.
    if (m_run->isUnloaded() || m_run->Form_Unload())
        event->accept();
    else
        event->ignore();
}
