#include "platform/net/MailMessage.h"

#include "platform/net/GMimeInit.h"

#include <gmime/gmime.h>

namespace {

QString decodedContent(GMimePart *part)
{
    if (GMIME_IS_TEXT_PART(part)) {
        char *text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
        const QString result = text ? QString::fromUtf8(text) : QString();
        g_free(text);
        return result;
    }
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content)
        return QString();
    GMimeStream *out = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(content, out);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
    const QString result = QString::fromUtf8(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    g_object_unref(out);
    return result;
}

QString textOf(GMimeObject *object)
{
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *mp = GMIME_MULTIPART(object);
        return g_mime_multipart_get_count(mp) > 0 ? textOf(g_mime_multipart_get_part(mp, 0)) : QString();
    }
    if (GMIME_IS_PART(object))
        return decodedContent(GMIME_PART(object));
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        return inner ? QString::fromUtf8(GMimeInit::toWire(GMIME_OBJECT(inner))) : QString();
    }
    return QString();
}

// Numbers every part below a multipart as IMAP does: 1, 2, ... and 1.1, 1.2 within part 1.
void numberParts(GMimeMultipart *mp, const QString &prefix, QHash<QString, QString> &out)
{
    const int n = g_mime_multipart_get_count(mp);
    for (int i = 0; i < n; ++i) {
        GMimeObject *child = g_mime_multipart_get_part(mp, i);
        const QString id = prefix + QString::number(i + 1);
        out.insert(id, textOf(child));
        if (GMIME_IS_MULTIPART(child))
            numberParts(GMIME_MULTIPART(child), id + QLatin1Char('.'), out);
    }
}

QDateTime fromGDateTime(GDateTime *dt)
{
    if (!dt)
        return QDateTime();
    const qint64 secs = g_date_time_to_unix(dt);
    const int offset = int(g_date_time_get_utc_offset(dt) / G_TIME_SPAN_SECOND);
    return QDateTime::fromSecsSinceEpoch(secs, Qt::OffsetFromUTC, offset);
}

// The header fields in the order of the message, unfolded and decoded. Read from the
// block itself: GMime files the Content- fields under the body part instead.
QList<MailMessage::Header> headersOf(const QByteArray &block)
{
    QList<MailMessage::Header> headers;
    QByteArray field;
    auto take = [&headers, &field] {
        const qsizetype colon = field.indexOf(':');
        if (colon > 0) {
            char *decoded = g_mime_utils_header_decode_text(nullptr, field.mid(colon + 1).trimmed().constData());
            headers.append({QString::fromUtf8(field.left(colon).trimmed()), QString::fromUtf8(decoded).trimmed()});
            g_free(decoded);
        }
        field.clear();
    };
    for (const QByteArray &line : block.split('\n')) {
        if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
            field += line; // a folded line continues the field
            continue;
        }
        if (!field.isEmpty())
            take();
        field = line;
    }
    if (!field.isEmpty())
        take();
    return headers;
}

qsizetype headerEnd(const QByteArray &raw, qsizetype *bodyStart)
{
    qsizetype crlf = raw.indexOf("\r\n\r\n");
    qsizetype lf = raw.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf <= lf + 1)) {
        *bodyStart = crlf + 4;
        return crlf;
    }
    if (lf >= 0) {
        *bodyStart = lf + 2;
        return lf;
    }
    *bodyStart = raw.size();
    return raw.size();
}

}

QString MailMessage::header(const QString &name) const
{
    for (auto it = m_headers.crbegin(); it != m_headers.crend(); ++it) {
        if (it->name.compare(name, Qt::CaseInsensitive) == 0)
            return it->value;
    }
    return QString();
}

MailMessage MailMessage::parse(const QByteArray &raw)
{
    GMimeInit::ensure();
    MailMessage m;
    m.m_raw = raw;

    qsizetype bodyStart = 0;
    const qsizetype end = headerEnd(raw, &bodyStart);
    QByteArray block = raw.left(end);
    block.replace("\r\n", "\n");
    m.m_headerText = QString::fromUtf8(block).replace(QLatin1String("\n"), QLatin1String("\r\n"));
    m.m_headers = headersOf(block);

    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!message) {
        m.m_mainType = QStringLiteral("text");
        m.m_body = QString::fromUtf8(raw.mid(bodyStart));
        return m;
    }

    InternetAddressList *from = g_mime_message_get_from(message);
    for (int i = 0; from && i < internet_address_list_length(from) && m.m_fromAddress.isEmpty(); ++i) {
        InternetAddress *a = internet_address_list_get_address(from, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(a))
            m.m_fromAddress = QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
    }
    InternetAddressList *to = g_mime_message_get_to(message);
    for (int i = 0; to && i < internet_address_list_length(to); ++i) {
        char *text = internet_address_to_string(internet_address_list_get_address(to, i), nullptr, FALSE);
        m.m_to << QString::fromUtf8(text);
        g_free(text);
    }
    m.m_date = fromGDateTime(g_mime_message_get_date(message));

    const QString typeHeader = m.header(QStringLiteral("Content-Type"));
    GMimeObject *body = g_mime_message_get_mime_part(message);
    if (body) {
        GMimeContentType *type = g_mime_object_get_content_type(body);
        const QString mediaType = QString::fromUtf8(g_mime_content_type_get_media_type(type));
        const QString subType = QString::fromUtf8(g_mime_content_type_get_media_subtype(type));
        m.m_mainType = mediaType.toLower();
        if (!typeHeader.isEmpty())
            m.m_contentType = mediaType + QLatin1Char('/') + subType;
        if (GMIME_IS_MULTIPART(body)) {
            numberParts(GMIME_MULTIPART(body), QString(), m.m_partText);
            const int n = g_mime_multipart_get_count(GMIME_MULTIPART(body));
            for (int i = 0; i < n; ++i)
                m.m_parts << m.m_partText.value(QString::number(i + 1));
            m.m_body = QString::fromUtf8(raw.mid(bodyStart));
        } else {
            // IMAP's part 1 of a single-part message is its body.
            m.m_body = textOf(body);
            m.m_partText.insert(QStringLiteral("1"), m.m_body);
        }
    } else {
        m.m_mainType = QStringLiteral("text");
        m.m_body = QString::fromUtf8(raw.mid(bodyStart));
    }
    g_object_unref(message);
    return m;
}
