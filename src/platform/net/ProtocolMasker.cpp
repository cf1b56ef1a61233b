#include "platform/net/ProtocolMasker.h"

#include <QStringList>

namespace {

// The line with everything after its first n words replaced by the mask (when there is more).
QString keepWords(const QString &line, int n)
{
    int pos = 0;
    for (int i = 0; i < n; ++i) {
        const int blank = line.indexOf(QLatin1Char(' '), pos);
        if (blank < 0)
            return line;
        pos = blank + 1;
    }
    if (pos >= line.size())
        return line;
    return line.left(pos) + QLatin1String(ProtocolMasker::Mask);
}

bool isWebLoginHeader(const QString &line)
{
    return line.startsWith(QLatin1String("Authorization:"), Qt::CaseInsensitive)
        || line.startsWith(QLatin1String("Proxy-Authorization:"), Qt::CaseInsensitive);
}

}

QString ProtocolMasker::outgoing(const QByteArray &raw)
{
    const QString line = QString::fromUtf8(raw);
    if (isWebLoginHeader(line))
        return line.left(line.indexOf(QLatin1Char(':')) + 1) + QLatin1Char(' ') + QLatin1String(Mask);
    if (m_inLogin)
        return QLatin1String(Mask);
    const QString first = line.section(QLatin1Char(' '), 0, 0).toUpper();
    switch (m_protocol) {
    case Smtp:
    case Pop3:
        if (first == QLatin1String("AUTH")) {
            m_inLogin = true;
            return keepWords(line, 2);
        }
        if (m_protocol == Pop3 && first == QLatin1String("PASS"))
            return keepWords(line, 1);
        if (m_protocol == Pop3 && first == QLatin1String("APOP"))
            return keepWords(line, 2);
        break;
    case Imap: {
        const QString command = line.section(QLatin1Char(' '), 1, 1).toUpper();
        if (command == QLatin1String("LOGIN"))
            return keepWords(line, 2);
        if (command == QLatin1String("AUTHENTICATE")) {
            m_inLogin = true;
            return keepWords(line, 3);
        }
        break;
    }
    case Ftp:
        if (first == QLatin1String("PASS") || first == QLatin1String("ACCT"))
            return keepWords(line, 1);
        break;
    case Http:
        break;
    }
    return line;
}

QString ProtocolMasker::incoming(const QByteArray &raw)
{
    const QString line = QString::fromUtf8(raw);
    if (m_inLogin) {
        // A challenge keeps the exchange going; any other reply ends it.
        const bool challenge = m_protocol == Smtp ? line.startsWith(QLatin1String("334"))
                                                  : line.startsWith(QLatin1Char('+')) && !line.startsWith(QLatin1String("+OK"));
        if (!challenge)
            m_inLogin = false;
    }
    return line;
}
