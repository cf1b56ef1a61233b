#include "platform/net/MimeMessage.h"

#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/net/GMimeInit.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUuid>

#include <gmime/gmime.h>

const QString MimeMessage::AlternativeBoundary = QStringLiteral("----=_NextPart_000_0005_01C06B5E.74675200");
const QString MimeMessage::Mailer = QStringLiteral("Brevant");

namespace {

// A value that stays on its own header line.
QByteArray oneLine(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v.toUtf8();
}

// Line ends of a text as GMime expects them before it writes CR LF.
QByteArray unixLines(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.toUtf8();
}

GMimeContentEncoding encodingOf(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("base64"))
        return GMIME_CONTENT_ENCODING_BASE64;
    if (n == QLatin1String("7bit"))
        return GMIME_CONTENT_ENCODING_7BIT;
    if (n == QLatin1String("8bit"))
        return GMIME_CONTENT_ENCODING_8BIT;
    return GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
}

InternetAddressList *parseAddresses(const QString &text)
{
    return internet_address_list_parse(nullptr, oneLine(text).constData());
}

QStringList mailboxesOf(InternetAddressList *list)
{
    QStringList out;
    if (!list)
        return out;
    const int n = internet_address_list_length(list);
    for (int i = 0; i < n; ++i) {
        InternetAddress *a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
            out << QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
        } else if (INTERNET_ADDRESS_IS_GROUP(a)) {
            out << mailboxesOf(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)));
        }
    }
    return out;
}

// Puts an address text into the message's list; a text that does not parse as addresses
// goes in as it stands, on its one line.
void setAddresses(GMimeMessage *message, GMimeAddressType type, const char *header, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    InternetAddressList *parsed = parseAddresses(text);
    if (parsed && internet_address_list_length(parsed) > 0) {
        // Names in UTF-8 like the text parts, not whichever code page GMime finds smallest.
        for (int i = 0; i < internet_address_list_length(parsed); ++i)
            internet_address_set_charset(internet_address_list_get_address(parsed, i), "utf-8");
        internet_address_list_append(g_mime_message_get_addresses(message, type), parsed);
    } else {
        g_mime_object_set_header(GMIME_OBJECT(message), header, oneLine(text).constData(), "utf-8");
    }
    if (parsed)
        g_object_unref(parsed);
}

GMimeObject *buildPart(const MimeMessage::Part &part)
{
    GMimePart *p = nullptr;
    // An attached file goes byte for byte, so it gets no charset of ours.
    const bool isText = part.type.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0 && part.fileName.isEmpty();
    if (isText)
        p = GMIME_PART(g_mime_text_part_new_with_subtype(oneLine(part.subType).constData()));
    else
        p = g_mime_part_new_with_type(oneLine(part.type).constData(), oneLine(part.subType).constData());
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(part.content.constData(), size_t(part.content.size()));
    GMimeDataWrapper *content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(p, content);
    g_object_unref(content);
    g_object_unref(stream);
    if (isText)
        g_mime_text_part_set_charset(GMIME_TEXT_PART(p), "utf-8");
    g_mime_part_set_content_encoding(p, encodingOf(part.transferEncoding));
    if (!part.fileName.isEmpty())
        g_mime_part_set_filename(p, oneLine(part.fileName).constData());
    return GMIME_OBJECT(p);
}

// A part in base64 at least this large is written with a stand-in of its own, which the encoded
// content takes the place of in the written message.
constexpr qsizetype kEncodedInPlace = 64 * 1024;

QByteArray standInFor(qsizetype part)
{
    return QByteArrayLiteral("BVNPARTSTANDIN") + QByteArray::number(part) + 'X';
}

GDateTime *toGDateTime(const QDateTime &when)
{
    GTimeZone *zone = g_time_zone_new_offset(when.offsetFromUtc());
    const QDate d = when.date();
    const QTime t = when.time();
    GDateTime *dt = g_date_time_new(zone, d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    g_time_zone_unref(zone);
    return dt;
}

}

void MimeMessage::appendBase64Lines(QByteArray &out, const QByteArray &bytes)
{
    GMimeEncoding encoder;
    g_mime_encoding_init_encode(&encoder, GMIME_CONTENT_ENCODING_BASE64);
    // A slice at a time through a small buffer, its LFs written as CR LF, as GMime's own output
    // filter does when it writes a message for the wire.
    constexpr qsizetype kSlice = 57 * 1024;
    QByteArray buffer(qsizetype(g_mime_encoding_outlen(&encoder, kSlice)), Qt::Uninitialized);
    const qsizetype size = bytes.size();
    for (qsizetype at = 0;; at += kSlice) {
        const qsizetype slice = qMin(kSlice, size - at);
        const bool last = at + slice >= size;
        const char *in = bytes.constData() + at;
        const size_t written = last ? g_mime_encoding_flush(&encoder, in, size_t(slice), buffer.data())
                                    : g_mime_encoding_step(&encoder, in, size_t(slice), buffer.data());
        const char *p = buffer.constData();
        const char *end = p + written;
        while (p < end) {
            const char *nl = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
            if (!nl) {
                out.append(p, end - p);
                break;
            }
            out.append(p, nl - p);
            out.append("\r\n", 2);
            p = nl + 1;
        }
        if (last)
            break;
    }
}

qsizetype MimeMessage::base64LinesSize(qsizetype bytes)
{
    const qsizetype encoded = (bytes + 2) / 3 * 4;
    return encoded + 2 * ((encoded + 75) / 76); // GMime's lines of 76
}

QByteArray MimeMessage::toBytes() const
{
    GMimeInit::ensure();
    GMimeMessage *message = g_mime_message_new(TRUE);
    GMimeObject *object = GMIME_OBJECT(message);

    const QDateTime when = date.isValid() ? date : Clock::now();
    GDateTime *dt = toGDateTime(when);
    g_mime_message_set_date(message, dt);
    g_date_time_unref(dt);
    setAddresses(message, GMIME_ADDRESS_TYPE_FROM, "From", sender);
    setAddresses(message, GMIME_ADDRESS_TYPE_TO, "To", recipient);
    g_mime_message_set_subject(message, oneLine(subject).constData(), "utf-8");
    QString domain = envelopeSender().section(QLatin1Char('@'), 1);
    if (domain.isEmpty() || domain.contains(QLatin1Char('>')) || domain.contains(QLatin1Char(' ')))
        domain = QStringLiteral("brevant.invalid");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@') + domain;
    g_mime_message_set_message_id(message, id.toUtf8().constData());
    g_mime_object_set_header(object, "MIME-Version", oneLine(mimeVersion).constData(), nullptr);
    for (const auto &h : extraHeaders) {
        const QByteArray name = oneLine(h.first).replace(':', "").replace(' ', "");
        if (!name.isEmpty())
            g_mime_object_set_header(object, name.constData(), oneLine(h.second).constData(), "utf-8");
    }

    // Large parts in base64 go to GMime as stand-ins, in the order they are written.
    QList<QPair<QString, Part>> written = parts;
    QList<QPair<QByteArray, QByteArray>> inPlace; // a stand-in as written, and the content it stands for
    for (qsizetype i = 0; i < written.size(); ++i) {
        Part &part = written[i].second;
        if (encodingOf(part.transferEncoding) != GMIME_CONTENT_ENCODING_BASE64 || part.content.size() < kEncodedInPlace)
            continue;
        QByteArray standIn;
        appendBase64Lines(standIn, standInFor(i));
        inPlace.append({standIn, part.content});
        part.content = standInFor(i);
    }

    GMimeObject *body = nullptr;
    if (contentType.compare(QLatin1String("multipart"), Qt::CaseInsensitive) == 0) {
        GMimeMultipart *multipart = g_mime_multipart_new_with_subtype(oneLine(subType).constData());
        if (!boundary.isEmpty())
            g_mime_multipart_set_boundary(multipart, oneLine(boundary).constData());
        for (const auto &p : std::as_const(written)) {
            GMimeObject *child = buildPart(p.second);
            g_mime_multipart_add(multipart, child);
            g_object_unref(child);
        }
        body = GMIME_OBJECT(multipart);
    } else {
        Part single = written.isEmpty() ? textPart(QStringLiteral("plain"), QString()) : written.first().second;
        single.type = contentType;
        single.subType = subType;
        body = buildPart(single);
    }
    g_mime_message_set_mime_part(message, body);
    g_object_unref(body);

    const QByteArray wire = GMimeInit::toWire(object);
    g_object_unref(message);
    if (inPlace.isEmpty())
        return wire;
    // The message with each stand-in's place taken by its content, made in one piece.
    qsizetype size = wire.size();
    for (const auto &[standIn, content] : std::as_const(inPlace))
        size += base64LinesSize(content.size()) - standIn.size();
    QByteArray out;
    out.reserve(size + 16);
    qsizetype from = 0;
    for (const auto &[standIn, content] : std::as_const(inPlace)) {
        const qsizetype at = wire.indexOf(standIn, from);
        if (at < 0)
            throw BvnError(BvnErr::InvalidProcedureCall, QStringLiteral("Invalid procedure call"),
                           QStringLiteral("MimeMessage_toBytes"));
        out.append(wire.constData() + from, at - from);
        appendBase64Lines(out, content);
        from = at + standIn.size();
    }
    out.append(wire.constData() + from, wire.size() - from);
    return out;
}

QString MimeMessage::bareAddress(const QString &address)
{
    GMimeInit::ensure();
    InternetAddressList *list = parseAddresses(address);
    const QStringList boxes = mailboxesOf(list);
    if (list)
        g_object_unref(list);
    return boxes.isEmpty() ? QString::fromUtf8(oneLine(address)).trimmed() : boxes.first();
}

QString MimeMessage::envelopeSender() const
{
    return bareAddress(sender);
}

QStringList MimeMessage::envelopeRecipients() const
{
    GMimeInit::ensure();
    InternetAddressList *list = parseAddresses(recipient);
    QStringList boxes = mailboxesOf(list);
    if (list)
        g_object_unref(list);
    if (boxes.isEmpty() && !recipient.trimmed().isEmpty())
        boxes << QString::fromUtf8(oneLine(recipient)).trimmed();
    return boxes;
}

MimeMessage::Part MimeMessage::textPart(const QString &subType, const QString &text)
{
    Part p;
    p.subType = subType;
    p.content = unixLines(text);
    return p;
}

MimeMessage MimeMessage::plainForm(const QString &from, const QString &to, const QString &subject, const QString &text)
{
    MimeMessage m;
    m.sender = from;
    m.recipient = to;
    m.subject = subject;
    m.addHeader(QStringLiteral("X-Mailer"), Mailer);
    m.addPart(QStringLiteral("1"), textPart(QStringLiteral("plain"), text));
    return m;
}

MimeMessage::Attached MimeMessage::attached(const QString &path, const QByteArray &bytes)
{
    Attached file;
    file.fileName = QFileInfo(path).fileName();
    file.mimeType = QMimeDatabase().mimeTypeForFileNameAndData(file.fileName, bytes).name();
    file.bytes = bytes;
    return file;
}

MimeMessage MimeMessage::attachmentForm(const QString &from, const QString &to, const QString &subject,
                                        const QString &text, const QString &attachmentPath)
{
    QFile file(attachmentPath);
    if (!file.open(QIODevice::ReadOnly))
        throw BvnError(BvnErr::FileNotFound, QStringLiteral("File not found: ") + attachmentPath,
                       QStringLiteral("MimeMessage_attachmentForm"));
    return attachmentForm(from, to, subject, text, attached(attachmentPath, file.readAll()));
}

MimeMessage MimeMessage::attachmentForm(const QString &from, const QString &to, const QString &subject,
                                        const QString &text, const Attached &file)
{
    MimeMessage m;
    m.sender = from;
    m.recipient = to;
    m.subject = subject;
    m.addHeader(QStringLiteral("X-Mailer"), Mailer);
    m.contentType = QStringLiteral("multipart");
    m.subType = QStringLiteral("mixed");
    m.addPart(QStringLiteral("1"), textPart(QStringLiteral("plain"), text));
    Part file1;
    file1.type = file.mimeType.section(QLatin1Char('/'), 0, 0);
    file1.subType = file.mimeType.section(QLatin1Char('/'), 1);
    if (file1.type.isEmpty() || file1.subType.isEmpty()) {
        file1.type = QStringLiteral("application");
        file1.subType = QStringLiteral("octet-stream");
    }
    file1.transferEncoding = QStringLiteral("base64");
    file1.content = file.bytes;
    file1.fileName = file.fileName;
    m.addPart(QStringLiteral("2"), file1);
    return m;
}

MimeMessage MimeMessage::alternativeForm(const QString &from, const QString &to, const QString &subject,
                                         const QString &text, const QString &html)
{
    MimeMessage m;
    m.sender = from;
    m.recipient = to;
    m.subject = subject;
    m.addHeader(QStringLiteral("X-Mailer"), Mailer);
    m.contentType = QStringLiteral("multipart");
    m.subType = QStringLiteral("alternative");
    m.boundary = AlternativeBoundary;
    m.addPart(QStringLiteral("1"), textPart(QStringLiteral("plain"), text.isEmpty() ? html : text));
    m.addPart(QStringLiteral("2"), textPart(QStringLiteral("html"), html));
    return m;
}
