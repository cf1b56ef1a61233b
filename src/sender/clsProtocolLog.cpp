#include "sender/clsProtocolLog.h"

#include "platform/BvnError.h"
#include "platform/Codec1252.h"

#include <QFile>
#include <QRegularExpression>

clsProtocolLog::clsProtocolLog(Protocol protocol, const QString &path) : m_protocol(protocol), m_path(path) {}

bool clsProtocolLog::isReply(const QString &line) const
{
    // SMTP: three digits, then a blank, a hyphen or the end of the line.
    static const QRegularExpression smtp(QStringLiteral("^\\d{3}([ -]|$)"));
    if (m_protocol == Smtp)
        return smtp.match(line).hasMatch();
    return line.startsWith(QLatin1Char('+')) || line.startsWith(QLatin1Char('-'));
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

    if (isReply(line)) {
        // A challenge asks for the next piece of the credentials; any other reply ends the exchange.
        m_inAuth = m_inAuth && isChallenge(line);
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

void clsProtocolLog::append(const QString &line)
{
    const QString record = QLatin1Char('"') + mask(line) + QStringLiteral("\"\r\n");
    QFile f(m_path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw BvnError(BvnErr::PermissionDenied, QStringLiteral("Permission denied: ") + m_path);
    const QByteArray bytes = Codec1252::fromUnicode(record);
    if (f.write(bytes) != bytes.size())
        throw BvnError(BvnErr::DiskFull, QStringLiteral("Disk full: ") + m_path);
}
