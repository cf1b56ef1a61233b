#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLocalServer;
class QLockFile;
class QLocalSocket;
class QWidget;

// How the three programs find and reach each other's windows. Each program window that
// others must find listens on a local socket named from its caption and the user's id, in
// a folder private to the user; the socket itself admits the user alone, and every
// connection from another user is dropped. A message is (id, wParam, lParam), or (id, wParam,
// text) where a program hands another a text to show, posted: the sender does not wait for
// it to be handled and gets no answer.
//
//   "find a window by its caption"  = list the live sockets whose caption contains a text
//   "post a message to a window"    = connect and send the message
//   "bring a window forward"        = post BringForwardMessage; the receiver restores and
//                                     raises its window
//   "is another instance running"   = the same lookup
//
// Handles are small positive numbers, stable within this process for a socket name;
// 0 stands for no window.
namespace Ipc {

// The layer's own request to restore and raise the receiving window. It lies below the
// range the programs use for their own messages (0x8000 and up).
constexpr qint32 BringForwardMessage = 0x7F01;

struct WindowInfo {
    QString caption;
    qint32 handle = 0;
};

class Endpoint : public QObject
{
    Q_OBJECT

public:
    explicit Endpoint(QObject *parent = nullptr);
    ~Endpoint() override;

    // Starts listening under the caption. False when a live endpoint of this user already has
    // this caption (letter case ignored: anotherListens()), or the socket or its files cannot be
    // made (errorString() says why, a full disk as a full disk, with the file).
    bool listen(const QString &caption);
    bool anotherListens() const { return m_anotherListens; }
    void close();
    bool isListening() const;

    QString caption() const { return m_caption; }
    qint32 handle() const { return m_handle; }
    QString errorString() const { return m_error; }

    // The window that a bring-forward request restores (from minimised, maximised or hidden)
    // and raises with the focus.
    void setWindow(QWidget *window);
    QWidget *window() const { return m_window; }

Q_SIGNALS:
    // Every message but BringForwardMessage, in the order posted.
    void messageReceived(qint32 id, qint32 wParam, qint32 lParam);
    // A text message (postText), in its place among the others.
    void textReceived(qint32 id, qint32 wParam, const QString &text);
    // After a bring-forward request was acted on.
    void bringForwardRequested();

private:
    void acceptConnections();
    void readMessages(QLocalSocket *socket);
    void dispatchMessages();
    void bringForward();

    QLocalServer *m_server = nullptr;
    std::unique_ptr<QLockFile> m_lock;
    QString m_caption;
    QString m_path;
    qint32 m_handle = 0;
    QString m_error;
    bool m_anotherListens = false;
    QPointer<QWidget> m_window;
    struct Message {
        qint32 id;
        qint32 wParam;
        qint32 lParam;
        QString text;
        bool isText;
    };
    QList<Message> m_queue;
    bool m_dispatching = false;
    // How deep the handlers of our sockets' signals are nested (handlers let events run), and
    // the sockets that closed meanwhile: a socket is released only once no handler of any of
    // them is running, never while one may be inside its own signal further up.
    int m_socketDepth = 0;
    QList<QPointer<QLocalSocket>> m_closed;
    void releaseClosed();
};

// The live endpoints of this user, the most recently started first.
QList<WindowInfo> listWindows();

// The handle of the first live endpoint whose caption contains the text (letter case
// ignored) and whose handle is not `exclude`; -1 when there is none.
qint32 findWindow(const QString &text, qint32 exclude = 0);

// Posts a message to the endpoint behind a handle; false when it is gone.
bool postMessage(qint32 handle, qint32 id, qint32 wParam = 0, qint32 lParam = 0);
// Posts a message that carries a text (up to 64 KiB of UTF-8; a longer one is cut).
bool postText(qint32 handle, qint32 id, qint32 wParam, const QString &text);

// Starts a program, detached, with its arguments passed as they are (no shell). A name
// without a folder is taken from the program folder. False when it cannot be started.
bool startProgram(const QString &program, const QStringList &arguments = QStringList(), qint64 *pid = nullptr);

// The folder holding the sockets: $BREVANT_HOME/ipc when set, else the user's runtime
// folder + /Brevant. Created private to the user.
QString socketFolder();

}
