#include "platform/net/ImapClient.h"

#include "platform/BvnError.h"
#include "platform/net/CurlSession.h"
#include "platform/net/NetUrl.h"

#include <QRegularExpression>

#include <curl/curl.h>

namespace {

// The longest wait for a server to connect, greet and take the login, whatever the time-out of
// the commands after it: a server that says nothing is told as soon as a silent POP3 server is.
constexpr long ConnectSeconds = 15;

// A mailbox name as an IMAP quoted string.
QByteArray quoted(const QString &name)
{
    QByteArray q = name.toUtf8();
    q.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + q + '"';
}

// The numbers the IMAP client reports in place of the shared ones. Those marked for the
// connection only apply while connecting: a time-out in the middle of a fetch is a time-out,
// while one before any greeting means no IMAP server answered.
struct ImapNumber {
    int shared;
    int imap;
    bool connectingOnly;
};
constexpr ImapNumber kImapNumbers[] = {
    {NetErr::HostNotFound, NetErr::ImapHostNotFound, false},
    {NetErr::InvalidPassword, NetErr::ImapLoginRefused, false},
    {NetErr::ConnectionRefused, NetErr::ImapCannotConnect, true},
    {NetErr::TimedOut, NetErr::ImapCannotConnect, true},
    {NetErr::NetworkUnreachable, NetErr::ImapCannotConnect, true},
    {NetErr::HostUnreachable, NetErr::ImapCannotConnect, true},
};

NetFailure imapNumbered(NetFailure failure, bool connecting)
{
    for (const ImapNumber &n : kImapNumbers) {
        if (n.shared == failure.number && (connecting || !n.connectingOnly)) {
            failure.number = n.imap;
            break;
        }
    }
    return failure;
}

// The text of a server's refusal: what follows the tag and NO or BAD, so a description
// such as "[AUTHENTICATIONFAILED] Authentication failed." keeps the server's own words.
const QRegularExpression &refusalLine()
{
    static const QRegularExpression refusal(QStringLiteral("^\\S+ (?:NO|BAD)\\b ?(.*)$"));
    return refusal;
}

// The size of the literal that ends a line ("... {123}" or "{123+}"); -1 when none does.
qsizetype literalSize(const QByteArray &line)
{
    if (!line.endsWith('}'))
        return -1;
    const qsizetype open = line.lastIndexOf('{');
    if (open < 0)
        return -1;
    QByteArray digits = line.mid(open + 1, line.size() - open - 2);
    if (digits.endsWith('+'))
        digits.chop(1);
    bool ok = false;
    const qsizetype n = digits.toLongLong(&ok);
    return ok && n >= 0 && !digits.isEmpty() && digits.at(0) != '-' ? n : -1;
}

// Reads the parts of one response: atoms, quoted strings, literals (whose "{n}" in the
// text stands for the next of the literals) and parenthesized lists.
class Reader
{
public:
    Reader(const QByteArray &text, const QList<QByteArray> &literals, qsizetype pos = 0)
        : m_text(text), m_literals(literals), m_pos(pos)
    {
    }

    bool atEnd() { skipBlanks(); return m_pos >= m_text.size(); }
    bool take(char c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    char peek()
    {
        skipBlanks();
        return m_pos < m_text.size() ? m_text.at(m_pos) : '\0';
    }

    // An atom; brackets hold blanks ("BODY[HEADER.FIELDS (FROM)]<0>").
    QByteArray atom()
    {
        skipBlanks();
        const qsizetype start = m_pos;
        int depth = 0;
        while (m_pos < m_text.size()) {
            const char c = m_text.at(m_pos);
            if (c == '[')
                ++depth;
            else if (c == ']' && depth > 0)
                --depth;
            else if (depth == 0 && (c == ' ' || c == '(' || c == ')'))
                break;
            ++m_pos;
        }
        return m_text.mid(start, m_pos - start);
    }

    // A string: quoted (unescaped into value, as written into raw), a literal, or an atom
    // (NIL among them). False at a list or the end.
    bool string(QByteArray &value, QByteArray *raw = nullptr)
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            return false;
        const char c = m_text.at(m_pos);
        if (c == '"') {
            const qsizetype start = m_pos++;
            value.clear();
            while (m_pos < m_text.size() && m_text.at(m_pos) != '"') {
                if (m_text.at(m_pos) == '\\' && m_pos + 1 < m_text.size())
                    ++m_pos;
                value += m_text.at(m_pos++);
            }
            ++m_pos;
            if (raw)
                *raw = m_text.mid(start, m_pos - start);
            return true;
        }
        if (c == '{') {
            const qsizetype close = m_text.indexOf('}', m_pos);
            if (close < 0 || literalSize(m_text.left(close + 1)) < 0)
                return false;
            m_pos = close + 1;
            value = m_literals.value(m_literal++);
            if (raw)
                *raw = value;
            return true;
        }
        if (c == '(' || c == ')')
            return false;
        value = atom();
        if (raw)
            *raw = value;
        return true;
    }

    // The text of a parenthesized list as written, without its parentheses (literals of
    // it passed over).
    bool list(QByteArray &inner)
    {
        if (!take('('))
            return false;
        const qsizetype start = m_pos;
        int depth = 1;
        while (m_pos < m_text.size() && depth > 0) {
            const char c = m_text.at(m_pos);
            if (c == '"') {
                QByteArray ignored;
                string(ignored);
                continue;
            }
            if (c == '{') {
                QByteArray ignored;
                if (string(ignored))
                    continue;
            }
            if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
            ++m_pos;
        }
        inner = m_text.mid(start, m_pos - start - 1);
        return depth == 0;
    }

    // Passes over one value of whatever kind.
    void skip()
    {
        if (peek() == '(') {
            QByteArray ignored;
            list(ignored);
            return;
        }
        QByteArray ignored;
        if (!string(ignored))
            ++m_pos;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos) == ' ')
            ++m_pos;
    }

    const QByteArray &m_text;
    const QList<QByteArray> &m_literals;
    qsizetype m_pos;
    int m_literal = 0;
};

// The number that opens an untagged response ("* 12 FETCH ..."), with what follows it;
// 0 when there is none.
int untaggedNumber(const QByteArray &text, QByteArray &rest)
{
    if (!text.startsWith("* "))
        return 0;
    const qsizetype blank = text.indexOf(' ', 2);
    bool ok = false;
    const int n = text.mid(2, blank < 0 ? -1 : blank - 2).toInt(&ok);
    if (!ok || blank < 0)
        return 0;
    rest = text.mid(blank + 1);
    return n;
}

// The items of an untagged FETCH response ("* n FETCH (item value ...)"): onItem gets the
// message's number, each item's name in capitals and the reader at its value, and reads the
// value, or answers false to have it passed over. Nothing for a response that is no FETCH.
void readFetch(const QByteArray &text, const QList<QByteArray> &literals,
               const std::function<bool(int number, const QByteArray &item, Reader &in)> &onItem)
{
    QByteArray rest;
    const int n = untaggedNumber(text, rest);
    if (n <= 0 || rest.left(6).compare("FETCH ", Qt::CaseInsensitive) != 0)
        return;
    Reader in(text, literals, text.size() - rest.size() + 6);
    if (!in.take('('))
        return;
    while (!in.atEnd() && in.peek() != ')') {
        const QByteArray item = in.atom().toUpper();
        if (item.isEmpty())
            break;
        if (!onItem(n, item, in))
            in.skip();
    }
}

// Sets the running operation for the length of one call.
class ActionScope
{
public:
    ActionScope(int &action, int value) : m_action(action) { m_action = value; }
    ~ActionScope() { m_action = ImapClient::Idle; }

private:
    int &m_action;
};

}

ImapClient::ImapClient(QObject *parent) : ImapClient(NetProxy(), parent) {}

ImapClient::ImapClient(const NetProxy &proxy, QObject *parent) : NetClient(ProtocolMasker::Imap, proxy, parent) {}

ImapClient::~ImapClient() = default;

void ImapClient::onLineSent(const QString &line)
{
    // curl's commands of the login are tagged A001, A002, ...: the client's own go on from there.
    if (!m_countTags)
        return;
    static const QRegularExpression tag(QStringLiteral("^([A-Za-z])(\\d+) "));
    const QRegularExpressionMatch m = tag.match(line);
    if (m.hasMatch()) {
        m_tagLetter = m.captured(1).at(0).toLatin1();
        m_tagNumber = qMax(m_tagNumber, m.captured(2).toInt());
    }
}

void ImapClient::onLineReceived(const QString &line)
{
    // An IMAP server's first words are an untagged greeting. Anything else comes from a server
    // of another protocol (a POP3 "+OK", an SMTP "220"), which curl would wait on for the whole
    // time-out: it is told at once. (A proxy's own answer would come first: not with one.)
    if (m_countTags && !m_proxy.isSet() && replies().size() == 1 && !line.startsWith(QLatin1String("* "))) {
        m_foreignGreeting = true;
        m_session->abort();
    }
}

NetFailure ImapClient::failureOf(int curlCode, bool loggingIn) const
{
    // The server's last refusal, in its own words; empty when it refused nothing.
    const auto refusal = [this] {
        const QStringList lines = replies();
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            const QRegularExpressionMatch m = refusalLine().match(*it);
            if (m.hasMatch())
                return m.captured(1).trimmed().isEmpty() ? *it : m.captured(1).trimmed();
        }
        return QString();
    };
    if (NetError::isTlsHandshakeFailure(curlCode))
        return NetError::tlsHandshakeFailure(QStringLiteral("mail server"), m_server, m_port > 0 ? m_port : 143,
                                             m_session->errorDetail());
    if (curlCode == CURLE_LOGIN_DENIED && loggingIn) {
        const QString why = refusal();
        return imapNumbered({NetErr::InvalidPassword, why.isEmpty() ? NetError::text(NetErr::InvalidPassword) : why},
                            true);
    }
    // A greeting that is no IMAP greeting: something else (a POP3 server, say) listens there.
    if (loggingIn && m_foreignGreeting)
        return {NetErr::ImapCannotConnect, lastReply()};
    if (curlCode == CURLE_WEIRD_SERVER_REPLY && loggingIn && replies().size() <= 1)
        return {NetErr::ImapCannotConnect, lastReply().isEmpty() ? NetError::text(NetErr::InternalError) : lastReply()};
    if (curlCode == CURLE_LOGIN_DENIED || curlCode == CURLE_QUOTE_ERROR || curlCode == CURLE_REMOTE_FILE_NOT_FOUND
        || curlCode == CURLE_WEIRD_SERVER_REPLY) {
        const QString why = refusal();
        if (!why.isEmpty())
            return {NetErr::InternalError, why};
        return {NetErr::InternalError, lastReply().isEmpty() ? NetError::text(NetErr::InternalError) : lastReply()};
    }
    return imapNumbered(NetError::fromCurl(curlCode, m_session->osErrno(), m_session->errorDetail()), loggingIn);
}

bool ImapClient::isConnected()
{
    if (m_connected && (!m_session->hasRawConnection() || !m_session->connectionAlive()))
        m_connected = false;
    return m_connected;
}

void ImapClient::ensureConnected(const QString &source)
{
    ensureIdle(source);
    clearError();
    const bool wasConnected = m_connected;
    if (isConnected())
        return;
    // A connection the server has closed since the last command is told as that, once.
    if (wasConnected) {
        closeConnection();
        raise({NetErr::Disconnected, NetError::text(NetErr::Disconnected)}, source);
    }
    raise({NetErr::NotConnected, NetError::text(NetErr::NotConnected)}, source);
}

void ImapClient::closeConnection()
{
    m_ahead.reset();
    m_session->dropConnections();
    m_connected = false;
    m_examined.clear();
}

void ImapClient::connectToServer()
{
    const QString source = QStringLiteral("ImapClient_Connect");
    ensureIdle(source);
    clearError();
    if (!NetUrl::isHostName(m_server))
        raise(imapNumbered({NetErr::HostNotFound, NetError::text(NetErr::HostNotFound)}, true), source);
    if (m_connected)
        closeConnection();
    m_messageCount = 0;
    m_fetchedSet.clear();
    m_message = MailMessage();
    m_examined.clear();
    m_refused = {};
    m_goodbye.clear();
    ActionScope scope(m_action, Connecting);
    // curl connects, reads the greeting, starts TLS when offered and logs in, then leaves
    // the connection to the client.
    CURL *c = m_session->prepare(m_proxy, false, m_timeout);
    if (m_timeout <= 0 || m_timeout > ConnectSeconds)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, ConnectSeconds);
    m_foreignGreeting = false;
    const QByteArray url = NetUrl::make(QStringLiteral("imap"), m_server, m_port > 0 ? m_port : 143);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    m_session->setOpportunisticTls();
    curl_easy_setopt(c, CURLOPT_USERNAME, m_user.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.toUtf8().constData());
    m_session->setConnectOnly();
    m_tagLetter = 'A';
    m_tagNumber = 0;
    m_countTags = true;
    int rc = runBlocking(source);
    m_countTags = false;
    if (rc == CURLE_OK && !m_session->hasRawConnection())
        rc = CURLE_RECV_ERROR;
    if (rc != CURLE_OK) {
        const NetFailure failure = failureOf(rc, true);
        closeConnection();
        raise(failure, source);
    }
    m_connected = true;
}

void ImapClient::disconnectFromServer()
{
    if (m_session->isBusy() || !isConnected()) {
        if (m_session->isHeld()) {
            m_cancelled = true;
            m_session->abort();
        }
        closeConnection();
        return;
    }
    clearError();
    ActionScope scope(m_action, Disconnecting);
    const auto alive = m_session->aliveToken();
    try {
        command("LOGOUT", QStringLiteral("ImapClient_Disconnect"));
    } catch (const BvnError &) {
        if (!*alive)
            return;
        // Kept as the last error; the connection goes either way.
    }
    closeConnection();
}

void ImapClient::setAction(int action)
{
    if (action != Idle)
        return;
    if (m_session->isHeld())
        m_cancelled = true;
    if (m_session->isBusy())
        m_session->abort();
}

void ImapClient::raiseRaw(int curlCode, const QString &source)
{
    // What the connection carries next is unknown: it is closed, without a word.
    closeConnection();
    NetFailure failure = NetError::fromCurl(curlCode, 0, QString());
    if (curlCode == CURLE_RECV_ERROR || curlCode == CURLE_SEND_ERROR)
        failure = {NetErr::Disconnected, NetError::text(NetErr::Disconnected)};
    if (curlCode == CURLE_FILESIZE_EXCEEDED)
        failure = {NetErr::MessageTooLarge, m_overrun};
    raise(imapNumbered(failure, false), source);
}

int ImapClient::readResponse(Response &response, qint64 &allowance)
{
    response.text.clear();
    response.literals.clear();
    QByteArray line;
    const auto overrun = [&](const QString &why) {
        m_overrun = why;
        return int(CURLE_FILESIZE_EXCEEDED);
    };
    for (;;) {
        const int rc = m_session->readLine(line);
        if (rc == CURLE_FILESIZE_EXCEEDED)
            return overrun(QStringLiteral("The server sent a line longer than %1.").arg(ReadLimits::sizeText(CurlSession::MaxLine)));
        if (rc != CURLE_OK)
            return rc;
        response.text += line;
        allowance -= line.size();
        const qsizetype size = literalSize(line);
        // A message past the limit is not read at all: the connection is closed before it.
        if (size > m_limits.messageSize) {
            QByteArray rest;
            const int number = untaggedNumber(response.text, rest);
            m_refused = {number, size};
            return overrun(m_limits.toldTooLarge(number, size));
        }
        if (allowance < 0 || size > allowance)
            return overrun(QString()); // the caller says how much the answer could hold
        if (size < 0)
            return CURLE_OK;
        allowance -= size;
        // The literal itself (a message) stays out of the protocol log.
        QByteArray literal;
        literal.reserve(size);
        const int got = m_session->readBytes(size, literal);
        if (got != CURLE_OK)
            return got;
        response.literals.append(std::move(literal));
    }
}

int ImapClient::rawResult(int rc, const std::shared_ptr<bool> &alive, const QString &source) const
{
    if (!*alive)
        throw BvnError(NetErr::Interrupted, NetError::text(NetErr::Interrupted), source);
    if (m_cancelled && rc == CURLE_OK)
        return CURLE_ABORTED_BY_CALLBACK;
    return rc;
}

void ImapClient::command(const QByteArray &command, const QString &source,
                         const std::function<void(const Response &)> &untagged)
{
    readAheadAway(source);
    awaitCompletion(send(command, source), source, untagged);
}

QByteArray ImapClient::send(const QByteArray &command, const QString &source)
{
    const auto alive = m_session->aliveToken();
    const QByteArray tag = m_tagLetter + QByteArray::number(++m_tagNumber).rightJustified(3, '0');
    // While the command goes out the session reads as busy: a call from a handler of a signal
    // raised meanwhile gets the busy error.
    CurlSession::Hold hold(m_session);
    m_cancelled = false;
    const int rc = rawResult(m_session->sendRaw(tag + ' ' + command + "\r\n"), alive, source);
    if (rc != CURLE_OK) {
        hold.release();
        raiseRaw(rc, source);
    }
    return tag;
}

void ImapClient::awaitCompletion(const QByteArray &tag, const QString &source,
                                 const std::function<void(const Response &)> &untagged, bool raiseRefusal,
                                 qint64 allowance)
{
    const auto alive = m_session->aliveToken();
    CurlSession::Hold hold(m_session);
    m_cancelled = false;
    const QByteArray completion = tag + ' ';
    Response response;
    m_refused = {};
    m_goodbye.clear();
    if (allowance < 0)
        allowance = m_limits.messageSize;
    qint64 left = allowance;
    for (;;) {
        const int rc = rawResult(readResponse(response, left), alive, source);
        if (rc == CURLE_FILESIZE_EXCEEDED && m_overrun.isEmpty())
            m_overrun = QStringLiteral("The server sent more than it told: its answer went past the %1 it may have.")
                            .arg(ReadLimits::sizeText(allowance));
        if (rc != CURLE_OK) {
            hold.release();
            raiseRaw(rc, source);
        }
        if (response.text.startsWith(completion)) {
            const QByteArray status = response.text.mid(completion.size()).split(' ').value(0).toUpper();
            if (status == "OK" || !raiseRefusal)
                return;
            const QString line = QString::fromUtf8(response.text);
            const QRegularExpressionMatch m = refusalLine().match(line);
            const QString why = m.hasMatch() ? m.captured(1).trimmed() : QString();
            hold.release();
            raise({NetErr::InternalError, why.isEmpty() ? line : why}, source);
        }
        if (response.text.left(6).compare("* BYE ", Qt::CaseInsensitive) == 0)
            m_goodbye = QString::fromUtf8(response.text).trimmed();
        if (untagged && response.text.startsWith("* "))
            untagged(response);
        if (!*alive)
            throw BvnError(NetErr::Interrupted, NetError::text(NetErr::Interrupted), source);
    }
}

void ImapClient::readAheadAway(const QString &source)
{
    if (!m_ahead)
        return;
    // Asked for, then not wanted: its answer is read and dropped, a refusal of it is nobody's.
    const QByteArray tag = m_ahead->tag;
    m_ahead.reset();
    awaitCompletion(tag, source, {}, false, fetchAllowance());
}

QStringList ImapClient::listMailboxes()
{
    const QString source = QStringLiteral("ImapClient_ListMailboxes");
    ensureConnected(source);
    ActionScope scope(m_action, Listing);
    QStringList names;
    QList<QStringList> found;
    command("LIST \"\" \"*\"", source, [&](const Response &r) {
        // * LIST (flags) separator name
        if (!r.text.startsWith("* LIST ") && !r.text.startsWith("* list "))
            return;
        Reader in(r.text, r.literals, 7);
        QByteArray flags;
        QByteArray separator;
        QByteArray separatorRaw;
        QByteArray name;
        QByteArray nameRaw;
        if (!in.list(flags) || !in.string(separator, &separatorRaw) || !in.string(name, &nameRaw))
            return;
        if (separatorRaw.compare("NIL", Qt::CaseInsensitive) == 0)
            separator.clear();
        // The name as the server wrote it, quotes included; a literal as its text.
        const QString mailbox = QString::fromUtf8(nameRaw);
        names << mailbox;
        found << QStringList{mailbox, QString::fromUtf8(separator), QString::fromUtf8(flags)};
    });
    for (const QStringList &f : std::as_const(found))
        Q_EMIT mailboxList(f[0], f[1], f[2]);
    return names;
}

void ImapClient::examine(const QString &source)
{
    ActionScope scope(m_action, Selecting);
    m_messageCount = 0;
    m_fetchedSet.clear();
    m_examined.clear();
    // EXAMINE opens the mailbox read-only: fetching a message then leaves its flags alone.
    command("EXAMINE " + quoted(m_mailbox), source, [this](const Response &r) {
        QByteArray rest;
        const int n = untaggedNumber(r.text, rest);
        if (rest.compare("EXISTS", Qt::CaseInsensitive) == 0)
            m_messageCount = n;
    });
    m_examined = m_mailbox;
}

void ImapClient::selectMailbox()
{
    const QString source = QStringLiteral("ImapClient_SelectMailbox");
    ensureConnected(source);
    if (m_mailbox.isEmpty() || !NetUrl::isOneLine(m_mailbox))
        raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, source);
    examine(source);
}

void ImapClient::ensureExamined(const QString &source)
{
    if (m_mailbox.isEmpty() || !NetUrl::isOneLine(m_mailbox))
        raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, source);
    if (m_examined != m_mailbox)
        examine(source);
}

QList<QByteArray> ImapClient::fetchRange(int first, int last, int nextFirst, int nextLast)
{
    const QString source = QStringLiteral("ImapClient_FetchRange");
    // The answer of a fetch sent ahead is read even where the server has closed the connection
    // since: what it sent before it hung up (the BYE that says why, say) is in it.
    if (m_ahead && m_ahead->first == first && m_ahead->last == last && m_connected && m_session->hasRawConnection()) {
        ensureIdle(source);
        clearError();
    } else {
        ensureConnected(source);
    }
    if (first < 1 || last < first)
        raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, source);
    ensureExamined(source);
    return fetchMessages(first, last, source, nextFirst, nextLast);
}

QList<qint64> ImapClient::fetchSizes(int first, int last)
{
    const QString source = QStringLiteral("ImapClient_FetchSizes");
    ensureConnected(source);
    if (first < 1 || last < first)
        raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, source);
    ensureExamined(source);
    ActionScope scope(m_action, Fetching);
    QList<qint64> sizes(last - first + 1, -1);
    command("FETCH " + QByteArray::number(first) + ':' + QByteArray::number(last) + " (RFC822.SIZE)", source,
            [&](const Response &r) {
                readFetch(r.text, r.literals, [&](int n, const QByteArray &item, Reader &in) {
                    if (n < first || n > last || item != "RFC822.SIZE")
                        return false;
                    bool ok = false;
                    const qint64 size = in.atom().toLongLong(&ok);
                    if (ok && size >= 0)
                        sizes[n - first] = size;
                    return true;
                });
            });
    return sizes;
}

QList<MailMessage> ImapClient::fetchHeaders(const QList<int> &numbers)
{
    const QString source = QStringLiteral("ImapClient_FetchHeaders");
    QList<MailMessage> found(numbers.size());
    if (numbers.isEmpty())
        return found;
    ensureConnected(source);
    QByteArray set;
    for (const int n : numbers) {
        if (n < 1)
            raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, source);
        set += (set.isEmpty() ? "" : ",") + QByteArray::number(n);
    }
    ensureExamined(source);
    ActionScope scope(m_action, Fetching);
    command("FETCH " + set + " (BODY.PEEK[HEADER.FIELDS (FROM SUBJECT DATE)])", source, [&](const Response &r) {
        readFetch(r.text, r.literals, [&](int n, const QByteArray &item, Reader &in) {
            const qsizetype at = numbers.indexOf(n);
            if (at < 0 || !item.startsWith("BODY[HEADER"))
                return false;
            QByteArray headers;
            if (in.string(headers))
                found[at] = MailMessage::parse(headers.endsWith("\r\n\r\n") ? headers : headers + "\r\n");
            return true;
        });
    });
    return found;
}

QByteArray ImapClient::fetchCommand(int first, int last)
{
    const QByteArray set = first == last ? QByteArray::number(first)
                                         : QByteArray::number(first) + ':' + QByteArray::number(last);
    return "FETCH " + set + " (BODY.PEEK[])";
}

QList<QByteArray> ImapClient::fetchMessages(int first, int last, const QString &source, int nextFirst, int nextLast)
{
    ActionScope scope(m_action, Fetching);
    QList<QByteArray> messages;
    QByteArray tag;
    if (m_ahead && m_ahead->first == first && m_ahead->last == last) {
        tag = m_ahead->tag;
        messages = std::move(m_ahead->messages);
        m_ahead.reset();
    } else {
        readAheadAway(source);
        tag = send(fetchCommand(first, last), source);
        messages.resize(last - first + 1);
    }
    // The next batch is asked for at once: the server prepares it while this one is read and
    // worked on.
    if (nextFirst >= 1 && nextLast >= nextFirst) {
        m_ahead = Ahead{send(fetchCommand(nextFirst, nextLast), source), nextFirst, nextLast, {}};
        m_ahead->messages.resize(nextLast - nextFirst + 1);
    }
    awaitCompletion(tag, source, [&](const Response &r) {
        // * n FETCH (... BODY[] {size}<message> ...). The server may answer the next batch's
        // command before it has finished this one: those messages are kept for it.
        readFetch(r.text, r.literals, [&](int n, const QByteArray &item, Reader &in) {
            QByteArray *into = nullptr;
            if (n >= first && n <= last)
                into = &messages[n - first];
            else if (m_ahead && n >= m_ahead->first && n <= m_ahead->last)
                into = &m_ahead->messages[n - m_ahead->first];
            if (!into || (item != "BODY[]" && !item.startsWith("BODY[]<")))
                return false;
            QByteArray body;
            QByteArray raw;
            if (in.string(body, &raw) && raw.compare("NIL", Qt::CaseInsensitive) != 0)
                *into = body;
            return true;
        });
    }, true, fetchAllowance());
    return messages;
}

void ImapClient::ensureFetched(const QString &source)
{
    ensureConnected(source);
    bool ok = false;
    const int number = m_messageSet.trimmed().toInt(&ok);
    if (!ok || number < 1 || m_mailbox.isEmpty())
        raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, source);
    if (m_fetchedSet == m_messageSet && !m_message.isEmpty() && m_examined == m_mailbox)
        return;
    ensureExamined(source);
    m_message = MailMessage::parse(fetchMessages(number, number, source).first());
    m_fetchedSet = m_messageSet;
}

void ImapClient::fetchMessageInfo()
{
    ensureFetched(QStringLiteral("ImapClient_FetchMessageInfo"));
}

void ImapClient::fetchMessageHeaders()
{
    ensureFetched(QStringLiteral("ImapClient_FetchMessageHeaders"));
}

void ImapClient::fetchMessagePart()
{
    ensureFetched(QStringLiteral("ImapClient_FetchMessagePart"));
    m_messageText = m_message.partText(m_partId.trimmed());
}

void ImapClient::fetchMessageText()
{
    ensureFetched(QStringLiteral("ImapClient_FetchMessageText"));
    m_messageText = m_message.bodyText();
}
