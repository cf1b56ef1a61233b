#include "platform/net/SmtpPipeline.h"

#include "platform/BvnError.h"
#include "platform/net/NetError.h"
#include "platform/net/NetProxy.h"
#include "platform/net/NetUrl.h"
#include "platform/net/SmtpAddress.h"
#include "platform/net/TlsCheck.h"

#include <QEventLoop>
#include <QMessageAuthenticationCode>
#include <QMetaMethod>
#include <QSslSocket>
#include <QSysInfo>

#include <cstring>
#include <poll.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

const QString OpenSource = QStringLiteral("SmtpPipeline_Open");
const QString SubmitSource = QStringLiteral("SmtpPipeline_Submit");

// The longest reply line taken; a server that sends more without a line end is not
// speaking SMTP.
constexpr qsizetype MaxReplyLine = 64 * 1024;

bool isOneLine(const QByteArray &text)
{
    for (const char c : text) {
        if (uchar(c) < 0x20 || uchar(c) == 0x7f)
            return false;
    }
    return true;
}

const QByteArray &heloName()
{
    // Asked once: the name the client greets every server with.
    static const QByteArray name = [] {
        const QString host = QSysInfo::machineHostName();
        return (NetUrl::isHostName(host) ? host : QStringLiteral("localhost")).toUtf8();
    }();
    return name;
}

// Looked up once: whether anyone listens is asked for every line.
const QMetaMethod &protocolLineSignal()
{
    static const QMetaMethod m = QMetaMethod::fromSignal(&SmtpPipeline::protocolLine);
    return m;
}

const QMetaMethod &messageDoneSignal()
{
    static const QMetaMethod m = QMetaMethod::fromSignal(&SmtpPipeline::messageDone);
    return m;
}

NetFailure socketFailure(QAbstractSocket::SocketError error, const QString &detail)
{
    auto numbered = [](int number) { return NetFailure{number, NetError::text(number)}; };
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::ProxyNotFoundError:
        return numbered(NetErr::HostNotFound);
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
    case QAbstractSocket::ProxyProtocolError:
        // As the libcurl client: a proxy that will not tunnel counts as a refused connection.
        return numbered(NetErr::ConnectionRefused);
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return numbered(NetErr::TimedOut);
    case QAbstractSocket::RemoteHostClosedError:
        return numbered(NetErr::Disconnected);
    case QAbstractSocket::NetworkError:
        return numbered(NetErr::NetworkUnreachable);
    default:
        return {NetErr::InternalError, detail.isEmpty() ? NetError::text(NetErr::InternalError) : detail};
    }
}

}

SmtpPipeline::SmtpPipeline(QObject *parent) : QObject(parent), m_alive(std::make_shared<bool>(true))
{
    connect(&m_timer, &QTimer::timeout, this, &SmtpPipeline::onTimerTick);
}

SmtpPipeline::~SmtpPipeline()
{
    *m_alive = false;
    for (QEventLoop *loop : std::as_const(m_waits))
        loop->quit();
    if (m_socket) {
        // A handler of the socket's own signal may be what deletes the client.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->setParent(nullptr);
        m_socket->deleteLater();
    }
}

bool SmtpPipeline::supportsProxyKind(int kind)
{
    return kind != NetProxy::Socks4 && kind != NetProxy::HttpsProxy;
}

void SmtpPipeline::setServer(const QString &host, int port)
{
    m_host = host;
    m_port = port;
}

void SmtpPipeline::setProxy(int kind, const QString &host, const QString &login, const QString &password, int port)
{
    m_proxyKind = host.isEmpty() ? int(NetProxy::None) : kind;
    switch (m_proxyKind) {
    case NetProxy::Socks5:
        m_proxy = QNetworkProxy(QNetworkProxy::Socks5Proxy, host, quint16(port), login, password);
        break;
    case NetProxy::Http:
    case NetProxy::Tunnel:
        // A mail conversation only goes through a web proxy as a CONNECT tunnel.
        m_proxy = QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port), login, password);
        break;
    default:
        m_proxy = QNetworkProxy(QNetworkProxy::NoProxy);
        break;
    }
}

void SmtpPipeline::setAuthentication(bool on, const QString &login, const QString &password, int kind)
{
    m_authenticate = on;
    m_login = login;
    m_password = password;
    m_authKind = kind;
}

void SmtpPipeline::setTimeout(int seconds)
{
    m_timeout = qMax(0, seconds);
}

void SmtpPipeline::setSslConfiguration(const QSslConfiguration &configuration)
{
    m_sslConfiguration = configuration;
    m_hasSslConfiguration = true;
}

bool SmtpPipeline::encrypted() const
{
    return m_socket && m_socket->isEncrypted();
}

void SmtpPipeline::quickAck()
{
    // A server answers a message's end of data and the next message's commands in two
    // small writes when they reach it apart; its second write then waits (Nagle) for the
    // acknowledgement of the first, which the system here would hold back for up to
    // 40 ms. Acknowledging at once keeps the replies flowing. The system forgets the
    // setting after a while, so it is renewed on every read that no write of ours follows
    // at once (a write carries the acknowledgement itself).
    const qintptr fd = m_socket->socketDescriptor();
    if (fd >= 0) {
        const int one = 1;
        ::setsockopt(int(fd), IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    }
}

bool SmtpPipeline::isOpen() const
{
    if (!m_open || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    // A server that hangs up often says why first (421): the hang-up shows even while those
    // words wait unread.
    const qintptr fd = m_socket->socketDescriptor();
    if (fd < 0)
        return false;
    pollfd p{int(fd), short(POLLRDHUP), 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0;
}

// ---------------------------------------------------------------- opening and closing

void SmtpPipeline::open()
{
    if (!m_waits.isEmpty())
        throw BvnError(NetErr::Busy, NetError::text(NetErr::Busy), OpenSource);
    if (m_socket) {
        // What the server has answered still counts; whatever is left unanswered ends here.
        onReadyRead();
        if (m_socket)
            fail(NetErr::Interrupted, NetError::text(NetErr::Interrupted));
        flushEvents();
    }
    m_sessionLines.clear();
    m_lastError = 0;
    m_lastErrorText.clear();
    m_masker.reset();
    if (!NetUrl::isHostName(m_host))
        raiseOpen(NetErr::HostNotFound, NetError::text(NetErr::HostNotFound));
    if (!supportsProxyKind(m_proxyKind))
        raiseOpen(NetErr::InvalidArgument, QStringLiteral("This proxy kind is not supported for sending"));
    const int port = m_port > 0 ? m_port : 25;
    if (port > 65535)
        raiseOpen(NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument));

    m_socket = new QSslSocket(this);
    m_socket->setProxy(m_proxy);
    if (m_hasSslConfiguration)
        m_socket->setSslConfiguration(m_sslConfiguration);
    connect(m_socket, &QSslSocket::connected, this, [this] {
        m_connecting = false;
        m_lastActivity.restart();
        // Small commands go out at once: the server's reply is what the client waits for.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    });
    connect(m_socket, &QSslSocket::readyRead, this, &SmtpPipeline::onReadyRead);
    connect(m_socket, &QSslSocket::bytesWritten, this, [this] {
        m_lastActivity.restart();
        pumpOut();
    });
    connect(m_socket, &QSslSocket::errorOccurred, this, &SmtpPipeline::onSocketError);
    connect(m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        QStringList texts;
        for (const QSslError &e : errors)
            texts << e.errorString();
        m_sslErrorText = texts.join(QStringLiteral("; "));
        // STARTTLS is taken only because the server offers it: the handshake goes on, and the
        // conversation says that the certificate did not verify (see TlsCheck).
        m_socket->ignoreSslErrors();
    });
    connect(m_socket, &QSslSocket::encrypted, this, [this] {
        m_handshaking = false;
        m_lastActivity.restart();
        if (!m_sslErrorText.isEmpty()) {
            const QString line = TlsCheck::unverifiedLine(m_sslErrorText);
            if (m_collect)
                m_sessionLines.append(line);
            if (isSignalConnected(protocolLineSignal()))
                m_events.push_back({0, line, false});
        }
        sendEhlo();
        flushOut();
        flushEvents();
    });

    m_pipelining = false;
    m_smtpUtf8 = false;
    m_refusedTicket = 0;
    m_sslErrorText.clear();
    m_in.resize(0);
    m_inPos = 0;
    m_out.resize(0);
    m_queued.clear();
    m_queuedAt = 0;
    m_pending.clear();
    m_connecting = true;
    m_handshaking = false;
    m_lastActivity.restart();
    m_timer.start(m_timeout > 0 ? qBound(50, m_timeout * 250, 1000) : 1000);
    m_pending.push_back({Step::Greeting, 0});
    m_socket->connectToHost(m_host, quint16(port));

    const auto alive = m_alive;
    waitUntil([this] { return m_open || !m_socket; });
    if (!*alive)
        throw BvnError(NetErr::Interrupted, NetError::text(NetErr::Interrupted), OpenSource);
    if (!m_open) {
        // Ended from outside (quit() or abort() from a handler) without a failure of its own.
        if (!m_lastError)
            raiseOpen(NetErr::Interrupted, NetError::text(NetErr::Interrupted));
        throw BvnError(m_lastError, m_lastErrorText, OpenSource);
    }
}

void SmtpPipeline::raiseOpen(long number, const QString &text)
{
    m_lastError = number;
    m_lastErrorText = text;
    throw BvnError(number, text, OpenSource);
}

void SmtpPipeline::sendEhlo()
{
    m_offersStartTls = false;
    m_offersAuth = false;
    m_mechanisms = 0;
    m_pipelining = false;
    m_smtpUtf8 = false;
    sendLine(Step::Ehlo, "EHLO " + heloName());
}

void SmtpPipeline::startLogin()
{
    const bool wanted = m_authenticate && m_authKind != 0 && !m_login.isEmpty();
    if (!wanted || !m_offersAuth) {
        // A server that offers no login takes the mail without one, as with the libcurl client.
        m_open = true;
        wake();
        return;
    }
    if (m_mechanisms & CramMd5)
        m_mechanism = CramMd5;
    else if (m_mechanisms & Plain)
        m_mechanism = Plain;
    else if (m_mechanisms & Login)
        m_mechanism = Login;
    else {
        fail(NetErr::InvalidPassword, NetError::text(NetErr::InvalidPassword));
        return;
    }
    m_authStage = 0;
    const char *name = m_mechanism == CramMd5 ? "AUTH CRAM-MD5" : m_mechanism == Plain ? "AUTH PLAIN" : "AUTH LOGIN";
    sendLine(Step::Auth, QByteArray(name));
}

void SmtpPipeline::continueLogin(const QByteArray &challengeLine)
{
    const QByteArray user = m_login.toUtf8();
    const QByteArray password = m_password.toUtf8();
    QByteArray answer;
    switch (m_mechanism) {
    case Plain:
        answer = QByteArray(1, '\0') + user + '\0' + password;
        break;
    case Login:
        answer = m_authStage == 0 ? user : password;
        break;
    case CramMd5: {
        const QByteArray challenge = QByteArray::fromBase64(challengeLine.mid(4).trimmed());
        answer = user + ' ' + QMessageAuthenticationCode::hash(challenge, password, QCryptographicHash::Md5).toHex();
        break;
    }
    }
    ++m_authStage;
    sendLine(Step::Auth, answer.toBase64());
}

void SmtpPipeline::quit()
{
    if (!m_socket)
        return;
    const auto alive = m_alive;
    // The messages under way get their answers first.
    waitUntil([this] { return m_messages.empty() || !m_socket; });
    if (!*alive || !m_socket)
        return;
    if (m_open) {
        m_open = false;
        sendLine(Step::Quit, "QUIT");
        flushOut();
        flushEvents();
        if (!*alive)
            return;
        waitUntil([this] { return m_pending.empty() || !m_socket; });
        if (!*alive)
            return;
    }
    closeSocket();
}

void SmtpPipeline::abort()
{
    if (!m_socket)
        return;
    fail(NetErr::Interrupted, NetError::text(NetErr::Interrupted));
    flushEvents();
}

void SmtpPipeline::closeSocket()
{
    m_open = false;
    m_connecting = false;
    m_handshaking = false;
    m_timer.stop();
    m_pending.clear();
    m_in.resize(0);
    m_inPos = 0;
    m_out.resize(0);
    m_queued.clear();
    m_queuedAt = 0;
    m_endInOut = false;
    if (m_socket) {
        QSslSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        // Its own signal may be on the stack.
        socket->deleteLater();
    }
    wake();
}

void SmtpPipeline::fail(long number, const QString &text)
{
    m_lastError = number;
    m_lastErrorText = text;
    closeSocket();
    // Every message without its answer fails with the connection; one the server has
    // refused already keeps the refusal.
    while (!m_messages.empty()) {
        Message &m = m_messages.front();
        if (!m.result.errorNumber) {
            m.result.errorNumber = number;
            m.result.errorText = text;
            m.result.notSent = m.stage < Stage::Content || m.accepted == 0
                || (m.stage == Stage::Content && !m.endWritten);
            m.result.mayHaveArrived = !m.result.notSent;
        }
        m.delivered = false;
        finishMessage(m);
    }
}

// ---------------------------------------------------------------- messages

int SmtpPipeline::submit(const QByteArray &from, const QList<QByteArray> &recipients, const QByteArray &message)
{
    return submit(from, recipients, QByteArrayList{message});
}

int SmtpPipeline::submit(const QByteArray &from, const QList<QByteArray> &recipients, const QByteArrayList &pieces)
{
    if (!m_open || !m_socket) {
        m_lastError = NetErr::NotConnected;
        m_lastErrorText = NetError::text(NetErr::NotConnected);
        throw BvnError(m_lastError, m_lastErrorText, SubmitSource);
    }
    bool valid = !recipients.isEmpty() && isOneLine(from);
    for (const QByteArray &r : recipients)
        valid = valid && !r.isEmpty() && isOneLine(r);
    if (!valid) {
        m_lastError = NetErr::InvalidArgument;
        m_lastErrorText = NetError::text(NetErr::InvalidArgument);
        throw BvnError(m_lastError, m_lastErrorText, SubmitSource);
    }
    // The envelope in the form this server takes; an address it cannot take fails here, with
    // the reason, before anything of the message goes out.
    auto refuse = [this](const QString &whose, const QString &why) {
        m_lastError = NetErr::InvalidArgument;
        m_lastErrorText = SmtpAddress::refusalText(whose, why);
        throw BvnError(m_lastError, m_lastErrorText, SubmitSource);
    };
    bool smtpUtf8 = false;
    QByteArray envelopeFrom;
    if (!from.isEmpty()) {
        SmtpAddress::Envelope e = SmtpAddress::forServer(from, m_smtpUtf8);
        if (!e.fault.isEmpty())
            refuse(QStringLiteral("The sender's address"), e.fault);
        smtpUtf8 = e.smtpUtf8;
        envelopeFrom = std::move(e.address);
    }
    QList<QByteArray> envelopeTo;
    envelopeTo.reserve(recipients.size());
    for (const QByteArray &r : recipients) {
        SmtpAddress::Envelope e = SmtpAddress::forServer(r, m_smtpUtf8);
        if (!e.fault.isEmpty())
            refuse(QStringLiteral("The address"), e.fault);
        smtpUtf8 = smtpUtf8 || e.smtpUtf8;
        envelopeTo << std::move(e.address);
    }
    m_messages.emplace_back();
    Message &m = m_messages.back();
    m.ticket = m_nextTicket++;
    m.from = std::move(envelopeFrom);
    m.recipients = std::move(envelopeTo);
    m.smtpUtf8 = smtpUtf8;
    // Each piece starts a line: converted on its own, it is what the whole would have been.
    bool lined = true;
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        lined = lined && pieces.at(i).endsWith('\n');
    if (lined) {
        for (qsizetype i = 0; i < pieces.size(); ++i)
            if (i + 1 == pieces.size() || !pieces.at(i).isEmpty())
                m.data << toSmtpData(pieces.at(i));
    } else {
        m.data << toSmtpData(pieces.join());
    }
    const int ticket = m.ticket;
    advance();
    flushOut();
    flushEvents();
    return ticket;
}

SmtpPipeline::Message *SmtpPipeline::message(int ticket)
{
    for (Message &m : m_messages) {
        if (m.ticket == ticket)
            return &m;
    }
    return nullptr;
}

void SmtpPipeline::advance()
{
    if (!m_open || !m_socket)
        return;
    if (m_refusedTicket) {
        holdBehind();
        if (!m_open || !m_socket)
            return;
    }
    for (Message &m : m_messages) {
        if (m.stage == Stage::Queued) {
            if (!m_pipelining && !m_pending.empty())
                return;
            writeCommands(m);
            return;
        }
        // With PIPELINING the next message's commands may follow a message's content or
        // its RSET; its DATA's reply must come first. Without, one message at a time.
        if (m.stage == Stage::Commands || !m_pipelining)
            return;
    }
}

void SmtpPipeline::appendCommand(Message &m, Step step, const char *verb, qsizetype verbSize, const QByteArray &arg)
{
    const qsizetype start = m_out.size();
    m_out.append(verb, verbSize);
    if (step == Step::Mail || step == Step::Rcpt) {
        m_out.append(arg);
        m_out.append('>');
        if (step == Step::Mail && m.smtpUtf8)
            m_out.append(" SMTPUTF8");
    }
    emitLine(&m, m_out.constData() + start, m_out.size() - start, true);
    m_out.append("\r\n", 2);
    expect(step, m.ticket);
    ++m.awaiting;
}

void SmtpPipeline::writeCommands(Message &m)
{
    m.stage = Stage::Commands;
    m.nextRecipient = 0;
    appendCommand(m, Step::Mail, "MAIL FROM:<", 11, m.from);
    if (!m_pipelining)
        return;
    for (const QByteArray &r : std::as_const(m.recipients))
        appendCommand(m, Step::Rcpt, "RCPT TO:<", 9, r);
    m.nextRecipient = int(m.recipients.size());
    appendCommand(m, Step::Data, "DATA", 4, QByteArray());
}

void SmtpPipeline::handleMessageReply(Step step, Message &m, int code, const char *line, qsizetype size)
{
    const bool positive = code >= 200 && code < 300;
    auto refuse = [&] {
        if (!m.result.errorNumber) {
            m.result.errorNumber = NetErr::ReplyBase + code;
            m.result.errorText = QString::fromUtf8(line, size);
        }
        if (m_holdAfterRefusal && !m_refusedTicket)
            m_refusedTicket = m.ticket;
    };
    auto cleanUp = [&] {
        m.stage = Stage::Cleanup;
        appendCommand(m, Step::Rset, "RSET", 4, QByteArray());
    };
    --m.awaiting;
    switch (step) {
    case Step::Mail:
        m.mailTaken = positive;
        if (!positive)
            refuse();
        if (!m_pipelining) {
            if (!positive) {
                m.stage = Stage::Cleanup; // no transaction was opened
            } else {
                appendCommand(m, Step::Rcpt, "RCPT TO:<", 9, m.recipients.at(0));
                m.nextRecipient = 1;
            }
        }
        break;
    case Step::Rcpt:
        if (positive)
            ++m.accepted;
        else
            refuse();
        if (!m_pipelining) {
            if (m.nextRecipient < m.recipients.size())
                appendCommand(m, Step::Rcpt, "RCPT TO:<", 9, m.recipients.at(m.nextRecipient++));
            else if (m.accepted == 0)
                cleanUp(); // nothing to deliver: the transaction is reset instead of sending DATA
            else
                appendCommand(m, Step::Data, "DATA", 4, QByteArray());
        }
        break;
    case Step::Data:
        if (code == 354) {
            if (m.mailTaken && m.accepted > 0) {
                m.stage = Stage::Content;
                for (const QByteArray &piece : m.data)
                    queueOut(piece);
                m_out.append(".\r\n", 3);
                m_endInOut = true;
                expect(Step::EndOfData, m.ticket);
                ++m.awaiting;
            } else {
                // A server that invites the content with no recipient taken gets an empty
                // one, which it must refuse, and the transaction is reset.
                m_out.append(".\r\n", 3);
                expect(Step::EndOfData, m.ticket);
                ++m.awaiting;
                cleanUp();
            }
        } else {
            refuse();
            cleanUp();
        }
        break;
    case Step::EndOfData:
        if (m.stage == Stage::Content) {
            m.delivered = positive;
            if (!positive)
                refuse();
        }
        break;
    case Step::Rset:
    default:
        break;
    }
    if (m.awaiting == 0 && m.stage >= Stage::Content)
        finishMessage(m);
    if (m_refusedTicket)
        holdBehind();
}

void SmtpPipeline::holdBehind()
{
    // Replies come in the order of the messages, so those behind the refused one have had no
    // answer yet that could have let their content go.
    QList<int> held;
    bool commandsOut = false;
    for (const Message &m : m_messages) {
        if (m.ticket > m_refusedTicket) {
            held << m.ticket;
            commandsOut = commandsOut || m.stage != Stage::Queued;
        }
    }
    if (held.isEmpty())
        return;
    const QString why = QStringLiteral("Not sent: the server refused the message before it on this connection");
    if (commandsOut) {
        // Its transaction could only go on with its content: ended unfinished with the
        // connection, it leaves the server nothing.
        fail(NetErr::Interrupted, why);
        return;
    }
    for (const int ticket : std::as_const(held)) {
        Message *m = message(ticket);
        if (!m)
            continue;
        m->result.errorNumber = NetErr::Interrupted;
        m->result.errorText = why;
        m->result.notSent = true;
        m->delivered = false;
        finishMessage(*m);
    }
}

void SmtpPipeline::finishMessage(Message &m)
{
    Result r = m.result;
    r.ok = m.delivered && r.errorNumber == 0;
    if (!r.ok && r.errorNumber == 0) {
        // A server that took nothing and said no refusal: should not happen, but never report success.
        r.errorNumber = NetErr::InternalError;
        r.errorText = NetError::text(NetErr::InternalError);
    }
    if (!r.ok) {
        m_lastError = r.errorNumber;
        m_lastErrorText = r.errorText;
    }
    const int ticket = m.ticket;
    if (m_collect)
        m_lines.insert(ticket, std::move(m.lines));
    m_results.insert(ticket, r);
    if (isSignalConnected(messageDoneSignal()))
        m_events.push_back({ticket, QString(), true});
    // Replies come in the order of the messages, so the finished one is the first.
    if (!m_messages.empty() && &m_messages.front() == &m)
        m_messages.pop_front();
    else {
        for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
            if (it->ticket == ticket) {
                m_messages.erase(it);
                break;
            }
        }
    }
    wake();
}

SmtpPipeline::Result SmtpPipeline::waitFor(int ticket)
{
    if (!m_results.contains(ticket) && !message(ticket))
        return {false, NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument), false};
    const auto alive = m_alive;
    waitUntil([this, ticket] { return m_results.contains(ticket); });
    if (!*alive)
        return {false, NetErr::Interrupted, NetError::text(NetErr::Interrupted), false};
    return m_results.take(ticket);
}

QStringList SmtpPipeline::takeLines(int ticket)
{
    if (ticket == 0)
        return std::exchange(m_sessionLines, QStringList());
    if (Message *m = message(ticket))
        return std::exchange(m->lines, QStringList());
    return m_lines.take(ticket);
}

// ---------------------------------------------------------------- the wire

void SmtpPipeline::waitUntil(const std::function<bool()> &done)
{
    const auto alive = m_alive;
    while (!done()) {
        QEventLoop loop;
        m_waits.append(&loop);
        loop.exec();
        if (!*alive)
            return;
        m_waits.removeOne(&loop);
    }
}

void SmtpPipeline::wake()
{
    for (QEventLoop *loop : std::as_const(m_waits))
        loop->quit();
}

void SmtpPipeline::expect(Step step, int ticket)
{
    if (m_pending.empty())
        m_lastActivity.restart();
    m_pending.push_back({step, ticket});
}

void SmtpPipeline::sendLine(Step step, const QByteArray &line)
{
    emitLine(nullptr, line.constData(), line.size(), true);
    m_out.append(line);
    m_out.append("\r\n", 2);
    expect(step, 0);
}

void SmtpPipeline::emitLine(Message *m, const char *data, qsizetype size, bool outgoing)
{
    const bool signal = isSignalConnected(protocolLineSignal());
    QString line;
    if (!m_open && !m) {
        // The opening conversation goes through the masker, which must see every line to
        // know when a login exchange starts and ends.
        const QByteArray raw(data, size);
        line = outgoing ? m_masker.outgoing(raw) : m_masker.incoming(raw);
    } else if (m_collect || signal) {
        line = QString::fromUtf8(data, size);
    } else {
        return;
    }
    if (m_collect) {
        if (m)
            m->lines.append(line);
        else
            m_sessionLines.append(line);
    }
    if (signal)
        m_events.push_back({0, std::move(line), false});
}

void SmtpPipeline::flushEvents()
{
    // A handler may start a wait of its own: the events after it are raised from there, in order.
    const auto alive = m_alive;
    while (!m_events.empty()) {
        Event e = std::move(m_events.front());
        m_events.pop_front();
        if (e.done) {
            const Result r = m_results.value(e.ticket);
            Q_EMIT messageDone(e.ticket, r.ok, r.errorNumber, r.errorText);
        } else {
            Q_EMIT protocolLine(e.line);
        }
        if (!*alive)
            return;
    }
}

void SmtpPipeline::onReadyRead()
{
    if (!m_socket)
        return;
    const qint64 available = m_socket->bytesAvailable();
    const quint64 writes = m_writes;
    if (available > 0) {
        if (m_inPos > 0) {
            m_in.remove(0, m_inPos);
            m_inPos = 0;
        }
        const qsizetype old = m_in.size();
        m_in.resize(old + available);
        const qint64 got = m_socket->read(m_in.data() + old, available);
        m_in.resize(old + qMax<qint64>(got, 0));
        m_lastActivity.restart();
    }
    while (m_socket) {
        const char *base = m_in.constData();
        const char *start = base + m_inPos;
        const qsizetype left = m_in.size() - m_inPos;
        const char *nl = left > 0 ? static_cast<const char *>(std::memchr(start, '\n', size_t(left))) : nullptr;
        if (!nl) {
            if (left > MaxReplyLine)
                fail(NetErr::InternalError, QStringLiteral("The server's reply is too long"));
            break;
        }
        qsizetype len = nl - start;
        if (len > 0 && start[len - 1] == '\r')
            --len;
        m_inPos = nl - base + 1;
        handleLine(start, len);
    }
    // Whatever the replies allow now goes out in one write: a message's content with the
    // next message's commands behind it.
    advance();
    flushOut();
    // A write carries the acknowledgement of what was read; without one it is asked for.
    if (available > 0 && m_socket && m_writes == writes)
        quickAck();
    flushEvents();
}

void SmtpPipeline::handleLine(const char *p, qsizetype size)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const bool wellFormed = size >= 3 && p[0] >= '2' && p[0] <= '5' && digit(p[1]) && digit(p[2])
        && (size == 3 || p[3] == ' ' || p[3] == '-');
    Message *m = nullptr;
    if (!m_pending.empty() && m_pending.front().ticket)
        m = message(m_pending.front().ticket);
    emitLine(m, p, size, false);
    if (!wellFormed) {
        fail(NetErr::InternalError, QStringLiteral("Weird server reply: ") + QString::fromUtf8(p, size));
        return;
    }
    const int code = (p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0');
    const bool last = size == 3 || p[3] == ' ';
    if (code == 421 && last) {
        // The server is closing the connection, whatever was asked. The message whose command it
        // answers is refused by it; the ones behind fail with the connection.
        if (m && !m->result.errorNumber) {
            m->result.errorNumber = NetErr::ReplyBase + code;
            m->result.errorText = QString::fromUtf8(p, size);
        }
        fail(NetErr::ReplyBase + code, QString::fromUtf8(p, size));
        return;
    }
    if (m_pending.empty())
        return; // a line nobody asked for
    const Pending pending = m_pending.front();
    if (pending.step == Step::Ehlo && code == 250 && size > 4)
        noteCapability(QByteArray::fromRawData(p + 4, size - 4));
    if (!last)
        return;
    m_pending.pop_front();
    if (pending.ticket) {
        if (m)
            handleMessageReply(pending.step, *m, code, p, size);
        return;
    }
    handleSessionReply(pending.step, code, p, size);
}

void SmtpPipeline::noteCapability(const QByteArray &line)
{
    const QByteArray upper = line.toUpper();
    if (upper == "PIPELINING")
        m_pipelining = true;
    else if (upper == "SMTPUTF8")
        m_smtpUtf8 = true;
    else if (upper == "STARTTLS")
        m_offersStartTls = true;
    else if (upper.startsWith("AUTH ") || upper.startsWith("AUTH=")) {
        m_offersAuth = true;
        for (const QByteArray &name : upper.mid(5).split(' ')) {
            if (name == "PLAIN")
                m_mechanisms |= Plain;
            else if (name == "LOGIN")
                m_mechanisms |= Login;
            else if (name == "CRAM-MD5")
                m_mechanisms |= CramMd5;
        }
    }
}

void SmtpPipeline::handleSessionReply(Step step, int code, const char *p, qsizetype size)
{
    const QString refusal = QString::fromUtf8(p, size);
    switch (step) {
    case Step::Greeting:
        if (code == 220)
            sendEhlo();
        else
            fail(NetErr::ReplyBase + code, refusal);
        break;
    case Step::Ehlo:
        if (code / 100 == 2) {
            if (m_offersStartTls && !m_socket->isEncrypted())
                sendLine(Step::StartTls, "STARTTLS");
            else
                startLogin();
        } else {
            // An old server that does not know EHLO.
            m_pipelining = false;
            m_smtpUtf8 = false;
            sendLine(Step::Helo, "HELO " + heloName());
        }
        break;
    case Step::Helo:
        if (code / 100 == 2)
            startLogin();
        else
            fail(NetErr::ReplyBase + code, refusal);
        break;
    case Step::StartTls:
        if (code == 220) {
            // Nothing the server sent before the handshake may count after it.
            m_in.resize(0);
            m_inPos = 0;
            m_handshaking = true;
            m_lastActivity.restart();
            m_socket->setPeerVerifyName(m_host);
            m_socket->startClientEncryption();
        } else {
            // A server that offers STARTTLS and then refuses it is used as it is, as by
            // the libcurl client.
            startLogin();
        }
        break;
    case Step::Auth:
        if (code == 334 && m_authStage < (m_mechanism == Login ? 2 : 1))
            continueLogin(QByteArray(p, size));
        else if (code / 100 == 2) {
            m_open = true;
            wake();
        } else
            fail(NetErr::ReplyBase + code, refusal);
        break;
    case Step::Quit:
        closeSocket();
        break;
    default:
        break;
    }
}

void SmtpPipeline::onSocketError(QAbstractSocket::SocketError error)
{
    if (!m_socket)
        return;
    // What the server said before it went counts first (a 421, the last replies).
    if (m_socket->bytesAvailable() > 0)
        onReadyRead();
    if (!m_socket)
        return;
    if (m_pending.size() == 1 && m_pending.front().step == Step::Quit) {
        closeSocket();
        return;
    }
    QString detail = m_socket->errorString();
    if (error == QAbstractSocket::SslHandshakeFailedError && !m_sslErrorText.isEmpty())
        detail = m_sslErrorText;
    // A server that hangs up in the middle of the handshake failed TLS, as the libcurl
    // client reports it.
    const NetFailure f = m_handshaking ? NetError::tlsHandshakeFailure(QStringLiteral("mail server"), m_host, m_port, detail)
                                       : socketFailure(error, detail);
    fail(f.number, f.text);
    flushEvents();
}

void SmtpPipeline::onTimerTick()
{
    if (!m_socket) {
        m_timer.stop();
        return;
    }
    const bool waiting = m_connecting || m_handshaking || !m_pending.empty();
    if (!waiting || m_timeout <= 0 || m_lastActivity.elapsed() < qint64(m_timeout) * 1000)
        return;
    fail(NetErr::TimedOut, NetError::text(NetErr::TimedOut));
    flushEvents();
}
