#include "monitor/clsResponseMonitor_Private.h"

#include "platform/net/DeliveryStatus.h"
#include "platform/net/ReadLimits.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Text.h"

#include <QDateTime>
#include <QLocale>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// "14 Dec 2004 10:11:12", the form nearly every message has, read field by field: QLocale's
// parser costs far more, and it looks up the local time zone, under a lock, on every call.
// The fields as written, as UTC so that no zone is looked up; only the fields are stored.
QDateTime quickDate(QStringView text)
{
    static const QLatin1StringView months("JanFebMarAprMayJunJulAugSepOctNovDec");
    qsizetype pos = 0;
    const auto number = [&](int minDigits, int maxDigits) {
        int value = 0;
        int digits = 0;
        while (pos < text.size() && digits < maxDigits && text[pos] >= u'0' && text[pos] <= u'9') {
            value = value * 10 + (text[pos].unicode() - u'0');
            ++pos;
            ++digits;
        }
        return digits >= minDigits ? value : -1;
    };
    const auto sign = [&](char c) {
        if (pos >= text.size() || text[pos] != QLatin1Char(c))
            return false;
        ++pos;
        return true;
    };
    const int day = number(1, 2);
    if (day < 0 || !sign(' ') || pos + 3 > text.size())
        return QDateTime();
    const qsizetype month = months.indexOf(text.mid(pos, 3));
    if (month < 0 || month % 3 != 0)
        return QDateTime();
    pos += 3;
    if (!sign(' '))
        return QDateTime();
    const int year = number(4, 4);
    if (year < 0 || !sign(' '))
        return QDateTime();
    const int hour = number(2, 2);
    if (hour < 0 || !sign(':'))
        return QDateTime();
    const int minute = number(2, 2);
    if (minute < 0 || !sign(':'))
        return QDateTime();
    const int second = number(2, 2);
    if (second < 0 || pos != text.size())
        return QDateTime();
    const QDate date(year, int(month / 3) + 1, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

// The date as the sender wrote it: the weekday and the zone dropped, no conversion made.
QDateTime readDate(QString text)
{
    if (text.contains(QStringLiteral(", ")))
        text = modExtLib::TextAfter(text, QStringLiteral(", "));
    if (text.contains(QStringLiteral(" -")))
        text = modExtLib::TextBefore(text, QStringLiteral(" -"));
    if (text.contains(QStringLiteral(" +")))
        text = modExtLib::TextBefore(text, QStringLiteral(" +"));
    text = text.simplified();
    const QDateTime quick = quickDate(text);
    if (quick.isValid())
        return quick;
    const QLocale c = QLocale::c();
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const char *format : {"d MMM yyyy HH:mm:ss", "d MMM yyyy HH:mm", "d MMM yy HH:mm:ss"}) {
            const QDateTime d = c.toDateTime(text, QLatin1String(format));
            if (d.isValid())
                return d;
        }
        // A zone written as a name ("GMT", "EST") follows the time.
        if (!text.contains(u' '))
            break;
        text = modExtLib::TextBeforeLast(text, QStringLiteral(" "));
    }
    return QDateTime();
}

// The header block as stored: each header on a line of its own, its value decoded.
QString headerText(const MailMessage &m)
{
    QString out;
    for (const MailMessage::Header &h : m.headers())
        out += kCrLf + h.name + QStringLiteral(": ") + h.value;
    return out;
}

// The text a reply is stored and classified with, the same whichever route fetched it: of a
// multipart message the text of its first part, found within the depth its parts are read to,
// or none; of any other its body. The body of a multipart message as it stands, boundaries and
// all, is never taken: it holds the parts past that depth too, with whatever commands they say.
QString replyText(const MailMessage &m)
{
    if (m.mainType().compare(QLatin1String("multipart"), Qt::CaseInsensitive) == 0)
        return m.partTexts().value(0);
    return m.bodyText();
}

// What a POP3 message gives for its row, decoded.
clsReplyStore::Reply replyOf(const MailMessage &m)
{
    clsReplyStore::Reply r;
    QString replyTo;
    QString from;
    for (const MailMessage::Header &h : m.headers()) {
        const bool isReplyTo = h.name.compare(QLatin1String("Reply-To"), Qt::CaseInsensitive) == 0;
        const bool isFrom = h.name.compare(QLatin1String("From"), Qt::CaseInsensitive) == 0;
        if (!isReplyTo && !isFrom)
            continue;
        (isReplyTo ? replyTo : from) = h.value;
        QString name;
        modExtLib::SplitAddress(h.value, name);
        if (r.displayName.isEmpty())
            r.displayName = name;
    }
    r.headers = headerText(m);
    r.recipient = m.to();
    r.senderAddress = modExtLib::ExtractEmailAddresses(m.fromAddress(), QStringLiteral(" "));
    r.subject = m.subject();
    r.storedSubject = r.subject.left(150);
    r.messageId = m.messageId();
    r.received = readDate(m.dateText());
    r.body = replyText(m);
    r.addressText = r.senderAddress + kCrLf + replyTo + kCrLf + from + kCrLf + r.body;
    // The sender as received, display name and address, as the IMAP route keeps it: the lists of
    // replies show who wrote. The sender is still recognised by the address alone.
    r.from = m.from().isEmpty() ? r.senderAddress : m.from();
    r.recognitionSender = r.senderAddress;
    r.deliveryActions = DeliveryStatus::Actions(m);
    r.unrecognised = r.from;
    clsReplyStore::Prepare(r);
    return r;
}

}

namespace MonitorReplies {

ImapReply imapReply(const QByteArray &raw)
{
    ImapReply out;
    if (raw.isEmpty()) {
        out.missing = true;
        return out;
    }
    try {
        const MailMessage m = MailMessage::parse(raw);
        clsReplyStore::Reply &r = out.reply;
        r.messageId = m.messageId();
        r.body = replyText(m);
        r.subject = m.subject();
        r.storedSubject = r.subject;
        r.from = m.from();
        r.senderAddress = modExtLib::SplitAddress(r.from, r.displayName);
        // A From of the form "address (comment)", as mail systems write their bounces, has
        // no address as its last word: the parsed sender's address stands in for it.
        if (!modExtLib::IsValidEmail(r.senderAddress) && !m.fromAddress().isEmpty())
            r.senderAddress = m.fromAddress();
        r.received = readDate(m.dateText());
        r.addressText = r.senderAddress + kCrLf + m.replyTo() + kCrLf + r.body;
        r.recipient = modExtLib::TextBefore(modExtLib::ExtractEmailAddresses(m.toList().value(0), kCrLf), kCrLf);
        r.headers = headerText(m);
        r.recognitionSender = r.from;
        r.deliveryActions = DeliveryStatus::Actions(m);
        clsReplyStore::Prepare(r);
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

QString namedTooLarge(int number, qint64 size, const MailMessage &headers)
{
    QStringList parts;
    if (!headers.from().isEmpty())
        parts << QStringLiteral("from ") + headers.from();
    if (!headers.subject().isEmpty())
        parts << QLatin1Char('"') + headers.subject() + QLatin1Char('"');
    if (!headers.dateText().isEmpty())
        parts << headers.dateText();
    if (parts.isEmpty())
        parts << QStringLiteral("message %1").arg(number);
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" (") + ReadLimits::sizeText(size) + QLatin1Char(')');
}

MadeReply popReply(const QByteArray &raw)
{
    MadeReply out;
    try {
        out.reply = replyOf(MailMessage::parse(raw));
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

}
