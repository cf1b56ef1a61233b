#include "sender/clsProtocolLog.h"

#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "platform/WriteFailure.h"

#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

clsProtocolLog::clsProtocolLog(Protocol protocol, const QString &path) : m_protocol(protocol), m_path(path) {}

clsProtocolLog::~clsProtocolLog()
{
    close();
}

void clsProtocolLog::setPath(const QString &path)
{
    if (path != m_path)
        close();
    m_path = path;
}

void clsProtocolLog::close()
{
    if (!m_held.isEmpty() && !m_path.isEmpty()) {
        try {
            flush();
        } catch (const std::exception &) {
            // the lines of a log that cannot be written are lost with it
        }
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool clsProtocolLog::isReply(const QString &line) const
{
    if (m_protocol == Pop3)
        return line.startsWith(QLatin1Char('+')) || line.startsWith(QLatin1Char('-'));
    // SMTP: three digits, then a blank, a hyphen or the end of the line.
    if (line.size() < 3 || !line[0].isDigit() || !line[1].isDigit() || !line[2].isDigit())
        return false;
    return line.size() == 3 || line[3] == QLatin1Char(' ') || line[3] == QLatin1Char('-');
}

bool clsProtocolLog::isChallenge(const QString &line) const
{
    if (m_protocol == Smtp)
        return line.startsWith(QLatin1String("334"));
    return line.startsWith(QLatin1Char('+')) && !line.startsWith(QLatin1String("+OK"));
}

const QString &clsProtocolLog::stars()
{
    static const QString s = QStringLiteral("********");
    return s;
}

QString clsProtocolLog::mask(const QString &lineIn)
{
    QString line = lineIn;
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);

    static const QRegularExpression auth(QStringLiteral("^(\\s*AUTH(?:ENTICATE)?\\s+\\S+)(\\s+\\S.*)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pass(QStringLiteral("^(\\s*(?:PASS|APOP\\s+\\S+))(\\s+.*)$"),
                                         QRegularExpression::CaseInsensitiveOption);

    // Looked at in place: the line's first word is read for every line the run logs.
    const QStringView start = QStringView(line).trimmed().left(4);
    const auto startsAs = [&](QLatin1StringView word) { return start.compare(word, Qt::CaseInsensitive) == 0; };
    const bool mayHoldCredentials = startsAs(QLatin1StringView("AUTH")) || startsAs(QLatin1StringView("PASS"))
                                    || startsAs(QLatin1StringView("APOP"));
    if (isReply(line)) {
        // A challenge asks for the next piece of the credentials; any other reply ends the exchange.
        m_inAuth = m_inAuth && isChallenge(line);
    } else if (!mayHoldCredentials && !m_inAuth) {
        // an ordinary command
    } else if (const QRegularExpressionMatch m = auth.match(line); m.hasMatch()) {
        m_inAuth = true;
        line = m.captured(1);
        if (!m.captured(2).isEmpty())
            line += QLatin1Char(' ') + stars();
    } else if (const QRegularExpressionMatch m = pass.match(line); m.hasMatch()) {
        line = m.captured(1) + QLatin1Char(' ') + stars();
    } else if (m_inAuth && !line.trimmed().isEmpty() && line.trimmed() != QLatin1String("*")) {
        line = stars();
    }
    if (!m_secret.isEmpty())
        line.replace(m_secret, stars());
    return line;
}

void clsProtocolLog::setHold(bool hold)
{
    m_hold = hold;
    if (!hold)
        flush();
}

void clsProtocolLog::flush()
{
    if (m_held.isEmpty())
        return;
    const QByteArray record = m_held;
    m_held.clear();
    write(record);
}

void clsProtocolLog::append(const QString &line)
{
    // The quotes and the line end are the same bytes in the code page: only the line itself is
    // encoded, and a held line goes straight behind the lines before it.
    const QByteArray encoded = Codec1252::fromUnicode(mask(line));
    if (m_hold) {
        m_held += '"';
        m_held += encoded;
        m_held += "\"\r\n";
        return;
    }
    QByteArray record;
    record.reserve(encoded.size() + 4);
    record += '"';
    record += encoded;
    record += "\"\r\n";
    write(record);
}

void clsProtocolLog::write(const QByteArray &record)
{
    // A file removed since the last line (say by a run that starts afresh) is made again
    // rather than written into the removed one.
    struct stat st;
    if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || st.st_nlink == 0))
        close();
    int failed = 0;
    if (m_fd < 0) {
        // The user's alone, as the send journal is: it names every member the run wrote to.
        const QByteArray path = QFile::encodeName(m_path);
        m_fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            failed = errno;
    }
    if (!failed)
        failed = WriteFailure::writeAll(m_fd, record);
    if (!failed) {
        m_failing = false;
        return;
    }
    close();
    // One cause, one word: the lines that follow the first one refused go with it, unsaid, until
    // the file takes a line again.
    if (std::exchange(m_failing, true))
        return;
    throw WriteFailure::error(m_path, failed);
}
