#pragma once

#include <QObject>

class QSocketNotifier;

// The signals that ask a program to end: SIGTERM, which the desktop sends at log-out (and `kill`
// by default), SIGINT (Ctrl+C in the terminal it was started from) and SIGHUP (that terminal
// closed), handed to the program through its event loop, so that it ends its work in order
// instead of being cut off wherever it stands. SIGQUIT keeps its meaning, an end with a core
// dump, for whoever wants to see where a program hangs. A signal handler may do next to nothing:
// it writes one byte to a pipe, and a notifier on the other end of the pipe raises received()
// once the event loop (or a local one, as in any wait of a network client) runs.
//
// One object at a time, for the life of the program's work: it takes the signals over as it is
// made and gives them back as they were when it goes. A signal the program was started ignoring
// (SIGHUP under nohup, SIGINT in the background of a shell) stays ignored.
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;
    TerminationSignal(const TerminationSignal &) = delete;
    TerminationSignal &operator=(const TerminationSignal &) = delete;

    // Whether one of the signals has come since the object was made.
    bool wasReceived() const { return m_received; }

Q_SIGNALS:
    void received();

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
    bool m_received = false;
};
