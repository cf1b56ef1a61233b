#include "platform/net/ReadLimits.h"

#include <QLocale>

QString ReadLimits::sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString ReadLimits::toldTooLarge(int number, qint64 size) const
{
    return QStringLiteral("Message %1 on the server is %2, more than the %3 a message may have: it is not fetched, and "
                          "stays on the server.")
        .arg(number)
        .arg(sizeText(size), sizeText(messageSize));
}

QString ReadLimits::cameTooLarge(int number) const
{
    return QStringLiteral("Message %1 on the server came larger than the %2 a message may have: the connection was "
                          "closed in its middle, and the message stays on the server.")
        .arg(number)
        .arg(sizeText(messageSize));
}
