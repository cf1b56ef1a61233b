#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, which the desktop sends a program at log-out (and `kill` by default), handed to the
// program through its event loop, so that it ends its work in order instead of being cut off
// wherever it stands. A signal handler may do next to nothing: it writes one byte to a pipe,
// and a notifier on the other end of the pipe raises received() once the event loop (or a local
// one, as in any wait of a network client) runs.
//
// One object at a time, for the life of the program's work: it takes SIGTERM over as it is made
// and gives it back to the system's default when it goes.
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;
    TerminationSignal(const TerminationSignal &) = delete;
    TerminationSignal &operator=(const TerminationSignal &) = delete;

    // Whether SIGTERM has come since the object was made.
    bool wasReceived() const { return m_received; }

Q_SIGNALS:
    void received();

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
    bool m_received = false;
};
