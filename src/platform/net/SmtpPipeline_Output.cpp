#include "platform/net/SmtpPipeline.h"

#include "platform/net/NetError.h"
#include "platform/net/NetProxy.h"

#include <QScopeGuard>
#include <QSslSocket>

#include <cstring>
#include <utility>

#include <sys/socket.h>

// What the client writes: the content of messages made ready for the wire, and the output handed
// to the connection a slice at a time, so that a message of many megabytes is held once, as the
// caller made it, and never again in the socket's buffer.

namespace {

// A piece of content shorter than this goes out copied with the commands around it, in one
// write; a longer one goes from the caller's bytes.
constexpr qsizetype CopiedPiece = 64 * 1024;

}

QByteArray SmtpPipeline::toSmtpData(const QByteArray &message)
{
    const qsizetype n = message.size();
    if (n == 0)
        return message;
    const char *p = message.constData();
    // The common case is a message built with CR LF and no line starting with a dot: it
    // is checked without copying (every LF after a CR, as many CRs as LFs, no ".").
    bool clean = p[0] != '.' && p[n - 1] == '\n';
    qsizetype lfs = 0;
    for (const char *q = p; clean && (q = static_cast<const char *>(std::memchr(q, '\n', size_t(p + n - q))));) {
        ++lfs;
        if (q == p || q[-1] != '\r' || (q + 1 < p + n && q[1] == '.'))
            clean = false;
        ++q;
    }
    if (clean) {
        qsizetype crs = 0;
        for (const char *q = p; (q = static_cast<const char *>(std::memchr(q, '\r', size_t(p + n - q)))); ++q)
            ++crs;
        if (crs == lfs)
            return message;
    }
    // At most twice as long: every byte a line end, or a dot alone on a line.
    QByteArray out(2 * n + 2, Qt::Uninitialized);
    char *w = out.data();
    const char *r = p;
    const char *const end = p + n;
    while (r < end) {
        if (*r == '.')
            *w++ = '.';
        const char *lf = static_cast<const char *>(std::memchr(r, '\n', size_t(end - r)));
        const char *stop = lf ? lf : end;
        const char *cr = static_cast<const char *>(std::memchr(r, '\r', size_t(stop - r)));
        const char *lineEnd = cr ? cr : stop;
        std::memcpy(w, r, size_t(lineEnd - r));
        w += lineEnd - r;
        *w++ = '\r';
        *w++ = '\n';
        if (lineEnd == end)
            break;
        r = lineEnd + ((*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') ? 2 : 1);
    }
    out.truncate(w - out.constData());
    return out;
}

void SmtpPipeline::queueOut(const QByteArray &bytes)
{
    if (bytes.size() < CopiedPiece) {
        m_out.append(bytes);
        return;
    }
    if (!m_out.isEmpty())
        m_queued.push_back(std::exchange(m_out, QByteArray()));
    m_queued.push_back(bytes);
}

void SmtpPipeline::flushOut()
{
    if (m_out.isEmpty() || !m_socket)
        return;
    if (m_endInOut) {
        m_endInOut = false;
        // The ends of data in this write are those of the messages in Content whose end has
        // not gone out yet: the caller hears of each, in order, before the write.
        if (m_beforeEndOfData) {
            for (const Message &m : m_messages) {
                if (m.stage != Stage::Content || m.endWritten)
                    continue;
                bool go = false;
                try {
                    go = m_beforeEndOfData(m.ticket);
                } catch (...) {
                    go = false;
                }
                if (!go) {
                    fail(NetErr::Interrupted, NetError::text(NetErr::Interrupted));
                    return;
                }
            }
        }
        for (Message &m : m_messages) {
            if (m.stage == Stage::Content)
                m.endWritten = true;
        }
    }
    m_queued.push_back(std::exchange(m_out, QByteArray()));
    ++m_writes;
    pumpOut();
}

void SmtpPipeline::pumpOut()
{
    // Called again from the socket's own signal while it is at work here: this call goes on.
    if (m_pumping)
        return;
    m_pumping = true;
    const auto done = qScopeGuard([this] { m_pumping = false; });
    bool gave = true;
    while (gave && m_socket && !m_queued.empty()) {
        gave = false;
        while (m_socket && !m_queued.empty()) {
            const qint64 waiting = m_socket->bytesToWrite();
            if (waiting >= OutputSlice)
                break;
            const QByteArray front = m_queued.front(); // shared: the queue may be emptied meanwhile
            const char *p = front.constData() + m_queuedAt;
            const qsizetype left = front.size() - m_queuedAt;
            qsizetype sent = 0;
            if (waiting == 0 && m_proxyKind == NetProxy::None && m_socket->mode() == QSslSocket::UnencryptedMode
                && m_socket->state() == QAbstractSocket::ConnectedState) {
                // A connection in the clear with nothing queued before: the bytes go to the system
                // straight away, without a copy into the socket's buffer and the notifier it
                // switches on and off for each write. What the system does not take now (or a
                // failure, which the socket then meets and reports) goes the socket's way.
                const qintptr fd = m_socket->socketDescriptor();
                if (fd >= 0) {
                    const ssize_t n = ::send(int(fd), p, size_t(left), MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (n > 0) {
                        sent = qsizetype(n);
                        m_lastActivity.restart();
                    }
                }
            }
            if (sent < left) {
                const qsizetype given = qMin<qsizetype>(left - sent, OutputSlice - waiting);
                if (m_socket->write(p + sent, given) != given)
                    return; // the socket reports its failure
                sent += given;
                gave = true;
            }
            if (m_queued.empty() || m_queued.front().constData() != front.constData())
                return; // the connection ended meanwhile
            m_queuedAt += sent;
            if (m_queuedAt == front.size()) {
                m_queued.pop_front();
                m_queuedAt = 0;
            }
        }
        // The socket may write at once and make room for more; its signal of that came to this
        // call, which goes on while there is room.
        if (gave && m_socket)
            m_socket->flush();
        gave = gave && m_socket && m_socket->bytesToWrite() < OutputSlice;
    }
}
