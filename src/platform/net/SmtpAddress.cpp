#include "platform/net/SmtpAddress.h"

#include <QUrl>

namespace {

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

QString lengthFaultOf(const QByteArray &address)
{
    const qsizetype at = address.lastIndexOf('@');
    const qsizetype local = at < 0 ? address.size() : at;
    const qsizetype domain = at < 0 ? 0 : address.size() - at - 1;
    if (local > SmtpAddress::MaxLocalPart)
        return QStringLiteral("its part before the @ has %1 octets, more than the %2 a mail server takes")
            .arg(local)
            .arg(SmtpAddress::MaxLocalPart);
    if (domain > SmtpAddress::MaxDomain)
        return QStringLiteral("its domain has %1 octets, more than the %2 a mail server takes")
            .arg(domain)
            .arg(SmtpAddress::MaxDomain);
    if (address.size() + 2 > SmtpAddress::MaxPath)
        return QStringLiteral("it has %1 octets, more than the %2 a mail server takes")
            .arg(address.size())
            .arg(SmtpAddress::MaxPath - 2);
    return QString();
}

SmtpAddress::Envelope refused(const QString &why)
{
    SmtpAddress::Envelope e;
    e.fault = why;
    return e;
}

}

namespace SmtpAddress {

QString lengthFault(const QString &address)
{
    return lengthFaultOf(address.toUtf8());
}

QString refusalText(const QString &whose, const QString &fault)
{
    return whose + QStringLiteral(" cannot go to this mail server: ") + fault;
}

Envelope forServer(const QByteArray &address, bool utf8Offered)
{
    // Lengths first: a domain too long for any server has no ASCII form to look for either.
    const QString tooLong = lengthFaultOf(address);
    if (!tooLong.isEmpty())
        return refused(tooLong);
    if (isAscii(address)) {
        Envelope e;
        e.address = address;
        return e;
    }
    if (utf8Offered) {
        Envelope e;
        e.address = address;
        e.smtpUtf8 = true;
        return e;
    }
    const qsizetype at = address.lastIndexOf('@');
    const QByteArray local = at < 0 ? address : address.left(at);
    if (!isAscii(local))
        return refused(QStringLiteral("its part before the @ is not plain ASCII, and the mail server does not take "
                                      "such addresses (it offers no SMTPUTF8)"));
    const QByteArray ace = QUrl::toAce(QString::fromUtf8(address.mid(at + 1)));
    if (ace.isEmpty() || !isAscii(ace))
        return refused(QStringLiteral("its domain has no ASCII form (IDNA) that the mail server could take"));
    const QByteArray ascii = local + '@' + ace;
    const QString aceTooLong = lengthFaultOf(ascii);
    if (!aceTooLong.isEmpty())
        return refused(QStringLiteral("in ASCII form (IDNA) ") + aceTooLong);
    Envelope e;
    e.address = ascii;
    return e;
}

Envelope forServer(const QString &address, bool utf8Offered)
{
    return forServer(address.toUtf8(), utf8Offered);
}

}
