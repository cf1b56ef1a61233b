#include "platform/net/MailMessage.h"

#include "platform/net/GMimeInit.h"

#include <gmime/gmime.h>

#include <algorithm>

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

// The first bare address among the list's mailboxes; empty when it holds none.
QString firstMailbox(InternetAddressList *list)
{
    QString address;
    for (int i = 0; list && i < internet_address_list_length(list) && address.isEmpty(); ++i) {
        InternetAddress *a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(a))
            address = QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
    }
    return address;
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
            const QByteArray value = field.mid(colon + 1).trimmed();
            // ASCII without an encoded word is its own decoding; the decoder is far dearer.
            if (!value.contains("=?") && std::all_of(value.cbegin(), value.cend(), [](char c) { return uchar(c) < 0x80; })) {
                headers.append({QString::fromUtf8(field.left(colon).trimmed()), QString::fromLatin1(value).trimmed()});
            } else {
                char *decoded = g_mime_utils_header_decode_text(nullptr, value.constData());
                headers.append({QString::fromUtf8(field.left(colon).trimmed()), QString::fromUtf8(decoded).trimmed()});
                g_free(decoded);
            }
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


// ---- The plain road: the usual forms of a reply read with GMime's routines for each thing they
// hold, without GMime's parser. Building and freeing the parser's objects costs several times
// all the rest; each routine below gives what the parser's object would (a table test holds the
// two roads side by side), and anything unusual goes the parser's road.

// One field of a header block: its value as it stands, folding and all, and how often it came.
struct PlainField {
    QByteArray value;
    int count = 0;
};

// The fields the plain road reads.
struct PlainFields {
    PlainField from, to, date, type, encoding;
};

// Reads a header block (without the blank line that ends it). False when a line is neither a
// field (a name of printable characters right before its colon) nor the folded continuation of
// one, when the block begins folded or holds a NUL, or when a field read here comes twice.
bool plainFields(QByteArrayView block, PlainFields &out)
{
    if (block.isEmpty() || block.front() == ' ' || block.front() == '\t' || block.contains('\0'))
        return false;
    const struct {
        const char *name;
        PlainField *field;
    } wanted[] = {{"from", &out.from}, {"to", &out.to}, {"date", &out.date}, {"content-type", &out.type},
                  {"content-transfer-encoding", &out.encoding}};
    PlainField *current = nullptr;
    for (qsizetype at = 0; at < block.size();) {
        qsizetype lineEnd = block.indexOf('\n', at);
        if (lineEnd < 0)
            lineEnd = block.size();
        QByteArrayView line = block.sliced(at, lineEnd - at);
        at = lineEnd + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith(' ') || line.startsWith('\t')) {
            if (current)
                current->value += '\n' + line.toByteArray();
            continue;
        }
        qsizetype colon = 0;
        while (colon < line.size() && line[colon] > ' ' && line[colon] < 127 && line[colon] != ':')
            ++colon;
        if (colon == 0 || colon >= line.size() || line[colon] != ':')
            return false;
        current = nullptr;
        const QByteArrayView name = line.first(colon);
        for (const auto &w : wanted) {
            if (name.compare(QByteArrayView(w.name), Qt::CaseInsensitive) == 0) {
                if (++w.field->count > 1)
                    return false;
                w.field->value = line.sliced(colon + 1).toByteArray();
                current = w.field;
            }
        }
    }
    return true;
}

bool isTokenCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '+'
           || c == '-';
}

// The entity's type, parsed by GMime; null when none is given (text/plain). False when the value
// is not two plain words and parameters, which GMime's parser might read another way.
bool plainType(const PlainFields &fields, GMimeContentType **type)
{
    *type = nullptr;
    if (!fields.type.count)
        return true;
    const QByteArray &v = fields.type.value;
    qsizetype at = 0;
    const auto skipBlanks = [&] {
        while (at < v.size() && (v[at] == ' ' || v[at] == '\t' || v[at] == '\n' || v[at] == '\r'))
            ++at;
    };
    const auto word = [&] {
        const qsizetype from = at;
        while (at < v.size() && isTokenCharacter(v[at]))
            ++at;
        return at > from;
    };
    skipBlanks();
    if (!word() || at >= v.size() || v[at++] != '/' || !word())
        return false;
    skipBlanks();
    if (at < v.size() && v[at] != ';')
        return false;
    *type = g_mime_content_type_parse(nullptr, v.constData());
    return *type != nullptr;
}

// A part that holds neither parts nor a message (those GMime reads into objects of their own).
bool isLeafType(GMimeContentType *type)
{
    if (!type)
        return true;
    const char *media = g_mime_content_type_get_media_type(type);
    if (g_ascii_strcasecmp(media, "multipart") == 0)
        return false;
    if (g_ascii_strcasecmp(media, "message") != 0)
        return true;
    const char *sub = g_mime_content_type_get_media_subtype(type);
    return g_ascii_strcasecmp(sub, "delivery-status") == 0;
}

// The text of a part as GMime hands it out: the transfer encoding taken off; for a text part
// then the charset (when one is named) turned into UTF-8 and the text read up to its first NUL,
// for any other part the bytes read as UTF-8.
QString leafText(GMimeContentType *type, const PlainFields &fields, QByteArrayView raw)
{
    QByteArray content = raw.toByteArray();
    const GMimeContentEncoding transfer =
        fields.encoding.count ? g_mime_content_encoding_from_string(fields.encoding.value.trimmed().constData())
                              : GMIME_CONTENT_ENCODING_DEFAULT;
    if (transfer == GMIME_CONTENT_ENCODING_BASE64 || transfer == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
        || transfer == GMIME_CONTENT_ENCODING_UUENCODE) {
        GMimeEncoding state;
        g_mime_encoding_init_decode(&state, transfer);
        QByteArray decoded(qsizetype(g_mime_encoding_outlen(&state, size_t(content.size()))) + 16, Qt::Uninitialized);
        decoded.resize(qsizetype(g_mime_encoding_flush(&state, content.constData(), size_t(content.size()), decoded.data())));
        content = decoded;
    }
    if (type && g_ascii_strcasecmp(g_mime_content_type_get_media_type(type), "text") != 0)
        return QString::fromUtf8(content);
    const char *charset = type ? g_mime_content_type_get_parameter(type, "charset") : nullptr;
    // Text already in UTF-8 (or ASCII) comes out of the charset filter as it went in.
    const bool asIs = charset
                      && ((g_ascii_strcasecmp(charset, "utf-8") == 0
                           && g_utf8_validate(content.constData(), content.size(), nullptr))
                          || (g_ascii_strcasecmp(charset, "us-ascii") == 0
                              && std::all_of(content.cbegin(), content.cend(), [](char c) { return uchar(c) < 0x80; })));
    if (charset && !asIs) {
        if (GMimeFilter *filter = g_mime_filter_charset_new(charset, "utf-8")) {
            char *out = nullptr;
            size_t outLength = 0, outPrespace = 0;
            g_mime_filter_complete(filter, content.data(), size_t(content.size()), 0, &out, &outLength, &outPrespace);
            content = QByteArray(out, qsizetype(outLength));
            g_object_unref(filter);
        }
    }
    return QString::fromUtf8(content.constData());
}

// Whether a line (its line end taken off) is the delimiter "--boundary" or, with final, the
// close "--boundary--", blanks allowed after it.
bool isDelimiter(QByteArrayView line, const QByteArray &boundary, bool final)
{
    const qsizetype length = boundary.size() + (final ? 4 : 2);
    if (line.size() < length || !line.startsWith("--") || line.sliced(2, boundary.size()) != boundary
        || (final && line.sliced(2 + boundary.size(), 2) != "--"))
        return false;
    for (qsizetype i = length; i < line.size(); ++i)
        if (line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n')
            return false;
    return true;
}

// The parts of a multipart's content, numbered as IMAP numbers them (1, 2, ... and 1.1 within
// part 1) into texts, a part of parts standing for the text of its first part; the texts of its
// own parts into top. False unless the content is a preamble, parts each opened by the
// delimiter and each with its header block, and the close, with no line of an outer multipart's
// boundary anywhere.
bool plainParts(QByteArrayView content, const QByteArray &boundary, const QList<QByteArray> &outer, const QString &prefix,
                QHash<QString, QString> &texts, QStringList *top)
{
    for (const QByteArray &o : outer)
        if (o == boundary)
            return false;
    QList<QByteArrayView> parts; // each from after its delimiter line to its content's end
    qsizetype partStart = -1;
    bool closed = false;
    for (qsizetype at = 0; at < content.size();) {
        qsizetype lineEnd = content.indexOf('\n', at);
        const bool lastLine = lineEnd < 0;
        if (lastLine)
            lineEnd = content.size();
        QByteArrayView line = content.sliced(at, lineEnd - at);
        const qsizetype lineStart = at;
        at = lastLine ? lineEnd : lineEnd + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.startsWith("--"))
            continue;
        for (const QByteArray &o : outer)
            if (isDelimiter(line, o, false) || isDelimiter(line, o, true))
                return false;
        const bool final = isDelimiter(line, boundary, true);
        if (closed) {
            if (final || isDelimiter(line, boundary, false))
                return false; // the boundary again in the epilogue
            continue;
        }
        if (!final && !isDelimiter(line, boundary, false))
            continue;
        if (partStart >= 0) {
            // The line end before the delimiter belongs to the delimiter.
            qsizetype end = lineStart;
            if (end > partStart && content[end - 1] == '\n')
                --end;
            if (end > partStart && content[end - 1] == '\r')
                --end;
            parts << content.sliced(partStart, end - partStart);
        } else if (final) {
            return false; // a close before any part
        }
        if (final)
            closed = true;
        partStart = at;
        if (lastLine && !final)
            return false;
    }
    if (!closed)
        return false;
    QList<QByteArray> inner = outer;
    inner << boundary;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArrayView part = parts.at(i);
        const QString id = prefix + QString::number(i + 1);
        // The header block ends at the first blank line; a part that begins with one has none.
        qsizetype blockEnd = 0, contentStart = 0;
        if (part.startsWith("\r\n") || part.startsWith("\n")) {
            contentStart = part.startsWith("\r\n") ? 2 : 1;
        } else {
            const qsizetype crlf = part.indexOf("\r\n\r\n"), lf = part.indexOf("\n\n");
            if (crlf >= 0 && (lf < 0 || crlf <= lf + 1)) {
                blockEnd = crlf;
                contentStart = crlf + 4;
            } else if (lf >= 0) {
                blockEnd = lf;
                contentStart = lf + 2;
            } else {
                return false;
            }
        }
        PlainFields fields;
        if (blockEnd > 0 && !plainFields(part.first(blockEnd), fields))
            return false;
        GMimeContentType *type = nullptr;
        if (!plainType(fields, &type))
            return false;
        QString text;
        bool plain = true;
        if (type && g_ascii_strcasecmp(g_mime_content_type_get_media_type(type), "multipart") == 0) {
            const char *b = g_mime_content_type_get_parameter(type, "boundary");
            QHash<QString, QString> nested;
            plain = b && *b && g_ascii_strcasecmp(g_mime_content_type_get_media_subtype(type), "digest") != 0
                    && plainParts(part.sliced(contentStart), QByteArray(b), inner, id + QLatin1Char('.'), nested, nullptr);
            text = nested.value(id + QStringLiteral(".1"));
            texts.insert(nested);
        } else if (isLeafType(type)) {
            text = leafText(type, fields, part.sliced(contentStart));
        } else {
            plain = false;
        }
        if (type)
            g_object_unref(type);
        if (!plain)
            return false;
        texts.insert(id, text);
        if (top)
            *top << text;
    }
    return true;
}

// An address as GMime writes it back: a bare address that needs no conversion of its domain
// is itself, anything else GMime writes.
QString addressText(InternetAddress *address)
{
    if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
        const char *name = internet_address_get_name(address);
        const char *addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        const auto plain = [](const char *text) {
            for (const char *c = text; *c; ++c)
                if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '.' || *c == '-' || *c == '_' || *c == '@'
                      || *c == '+'))
                    return false;
            return true;
        };
        if ((!name || !*name) && addr && *addr && plain(addr))
            return QString::fromLatin1(addr);
    }
    char *text = internet_address_to_string(address, nullptr, FALSE);
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}
}

QString MailMessage::fromAddress() const
{
    if (!m_fieldsWhenAsked)
        return m_fromAddress;
    if (m_fromField.isEmpty())
        return QString();
    InternetAddressList *list = internet_address_list_parse(nullptr, m_fromField.constData());
    const QString address = firstMailbox(list);
    if (list)
        g_object_unref(list);
    return address;
}

QStringList MailMessage::toList() const
{
    if (!m_fieldsWhenAsked)
        return m_to;
    QStringList to;
    if (m_toField.isEmpty())
        return to;
    InternetAddressList *list = internet_address_list_parse(nullptr, m_toField.constData());
    for (int i = 0; list && i < internet_address_list_length(list); ++i)
        to << addressText(internet_address_list_get_address(list, i));
    if (list)
        g_object_unref(list);
    return to;
}

QDateTime MailMessage::date() const
{
    if (!m_fieldsWhenAsked)
        return m_date;
    if (m_dateField.isEmpty())
        return QDateTime();
    GDateTime *when = g_mime_utils_header_decode_date(m_dateField.constData());
    const QDateTime date = fromGDateTime(when);
    if (when)
        g_date_time_unref(when);
    return date;
}

QString MailMessage::header(const QString &name) const
{
    for (auto it = m_headers.crbegin(); it != m_headers.crend(); ++it) {
        if (it->name.compare(name, Qt::CaseInsensitive) == 0)
            return it->value;
    }
    return QString();
}

MailMessage MailMessage::readHeaders(const QByteArray &raw, qsizetype *blockEnd, qsizetype *bodyStart)
{
    GMimeInit::ensure();
    MailMessage m;
    m.m_raw = raw;
    const qsizetype end = headerEnd(raw, bodyStart);
    *blockEnd = end;
    QByteArray block = raw.left(end);
    block.replace("\r\n", "\n");
    m.m_headerText = QString::fromUtf8(block).replace(QLatin1String("\n"), QLatin1String("\r\n"));
    m.m_headers = headersOf(block);
    return m;
}

MailMessage MailMessage::parse(const QByteArray &raw)
{
    qsizetype blockEnd = 0, bodyStart = 0;
    MailMessage m = readHeaders(raw, &blockEnd, &bodyStart);
    if (!readPlain(m, raw, blockEnd, bodyStart))
        readWhole(m, raw, bodyStart);
    return m;
}

bool MailMessage::readsPlain(const QByteArray &raw)
{
    qsizetype blockEnd = 0, bodyStart = 0;
    MailMessage m = readHeaders(raw, &blockEnd, &bodyStart);
    return readPlain(m, raw, blockEnd, bodyStart);
}

bool MailMessage::readPlain(MailMessage &m, const QByteArray &raw, qsizetype blockEnd, qsizetype bodyStart)
{
    // Every refusal comes before anything of the message is set.
    if (blockEnd <= 0 || bodyStart - blockEnd < 2)
        return false;
    PlainFields fields;
    if (!plainFields(QByteArrayView(raw.constData(), blockEnd), fields))
        return false;
    GMimeContentType *type = nullptr;
    if (!plainType(fields, &type))
        return false;
    // One text part or one multipart of such parts; a message inside, or anything GMime's
    // parser might read otherwise, takes the whole road.
    const bool multipart = type && g_ascii_strcasecmp(g_mime_content_type_get_media_type(type), "multipart") == 0;
    QHash<QString, QString> partTexts;
    QStringList topTexts;
    QString body;
    bool plain = true;
    if (multipart) {
        const char *boundary = g_mime_content_type_get_parameter(type, "boundary");
        plain = boundary && *boundary && g_ascii_strcasecmp(g_mime_content_type_get_media_subtype(type), "digest") != 0
                && plainParts(QByteArrayView(raw).sliced(bodyStart), QByteArray(boundary), {}, QString(), partTexts,
                              &topTexts);
        body = QString::fromUtf8(raw.mid(bodyStart));
    } else if (!isLeafType(type)) {
        plain = false;
    } else {
        body = leafText(type, fields, QByteArrayView(raw).sliced(bodyStart));
        partTexts.insert(QStringLiteral("1"), body);
    }
    if (!plain) {
        if (type)
            g_object_unref(type);
        return false;
    }

    if (type) {
        m.m_mainType = QString::fromUtf8(g_mime_content_type_get_media_type(type)).toLower();
        if (!m.header(QStringLiteral("Content-Type")).isEmpty())
            m.m_contentType = QString::fromUtf8(g_mime_content_type_get_media_type(type)) + QLatin1Char('/')
                              + QString::fromUtf8(g_mime_content_type_get_media_subtype(type));
        g_object_unref(type);
    } else {
        m.m_mainType = QStringLiteral("text");
    }
    m.m_body = body;
    m.m_partText = partTexts;
    m.m_parts = topTexts;

    m.m_fieldsWhenAsked = true;
    m.m_fromField = fields.from.value;
    m.m_toField = fields.to.value;
    m.m_dateField = fields.date.value;
    return true;
}

MailMessage MailMessage::parseWhole(const QByteArray &raw)
{
    qsizetype blockEnd = 0, bodyStart = 0;
    MailMessage m = readHeaders(raw, &blockEnd, &bodyStart);
    readWhole(m, raw, bodyStart);
    return m;
}

void MailMessage::readWhole(MailMessage &m, const QByteArray &raw, qsizetype bodyStart)
{
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!message) {
        m.m_mainType = QStringLiteral("text");
        m.m_body = QString::fromUtf8(raw.mid(bodyStart));
        return;
    }

    m.m_fromAddress = firstMailbox(g_mime_message_get_from(message));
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
}
