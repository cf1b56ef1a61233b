#include "platform/net/MailMessage.h"

#include "platform/net/GMimeInit.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

QString decodedContent(GMimePart *part, MailMessage::ReadWork &work)
{
    if (GMIME_IS_TEXT_PART(part)) {
        char *text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
        const QString result = text ? QString::fromUtf8(text) : QString();
        work.bytes += text ? qint64(strlen(text)) : 0;
        g_free(text);
        return result;
    }
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content)
        return QString();
    GMimeStream *out = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(content, out);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
    work.bytes += bytes->len;
    const QString result = QString::fromUtf8(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    g_object_unref(out);
    return result;
}

// The text of a part that holds no parts.
QString textOf(GMimeObject *object, MailMessage::ReadWork &work)
{
    if (GMIME_IS_PART(object))
        return decodedContent(GMIME_PART(object), work);
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        const QByteArray wire = inner ? GMimeInit::toWire(GMIME_OBJECT(inner)) : QByteArray();
        work.bytes += wire.size();
        return QString::fromUtf8(wire);
    }
    return QString();
}

// Numbers the parts below a multipart as IMAP does: 1, 2, ... and 1.1, 1.2 within part 1, to
// MailMessage::MaxDepth parts deep (depth is that of the multipart's own parts). A part of parts
// has the text of its first part, and no text at the bound; each part's text is made once.
void numberParts(GMimeMultipart *mp, const QString &prefix, int depth, QHash<QString, QString> &out,
                 MailMessage::ReadWork &work)
{
    const int n = g_mime_multipart_get_count(mp);
    for (int i = 0; i < n; ++i) {
        ++work.parts;
        GMimeObject *child = g_mime_multipart_get_part(mp, i);
        const QString id = prefix + QString::number(i + 1);
        QString text;
        if (GMIME_IS_MULTIPART(child)) {
            if (depth < MailMessage::MaxDepth) {
                numberParts(GMIME_MULTIPART(child), id + QLatin1Char('.'), depth + 1, out, work);
                text = out.value(id + QStringLiteral(".1"));
            }
        } else {
            text = textOf(child, work);
        }
        out.insert(id, text);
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

// The line of a header block from `at` on, without its line end (LF or CR LF), and `at` moved
// past it; false at the end of the block.
bool nextBlockLine(QByteArrayView block, qsizetype &at, QByteArrayView &line)
{
    if (at >= block.size())
        return false;
    qsizetype end = block.indexOf('\n', at);
    if (end < 0)
        end = block.size();
    line = block.sliced(at, end - at);
    at = end + 1;
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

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
    QByteArrayView line;
    for (qsizetype at = 0; nextBlockLine(block, at, line);) {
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

// A content type held for the time a part is read.
struct TypeRef {
    GMimeContentType *type = nullptr;
    TypeRef() = default;
    explicit TypeRef(GMimeContentType *t) : type(t) {}
    TypeRef(const TypeRef &) = delete;
    TypeRef &operator=(const TypeRef &) = delete;
    TypeRef(TypeRef &&o) noexcept : type(std::exchange(o.type, nullptr)) {}
    TypeRef &operator=(TypeRef &&o) noexcept
    {
        std::swap(type, o.type);
        return *this;
    }
    ~TypeRef()
    {
        if (type)
            g_object_unref(type);
    }
};

bool isMedia(GMimeContentType *type, const char *media)
{
    return type && g_ascii_strcasecmp(g_mime_content_type_get_media_type(type), media) == 0;
}

// The structure of a message read in one pass over its lines, each line looked at once and each
// part's content decoded once, to MailMessage::MaxDepth parts deep: a part at the bound that
// holds parts or a message is not read into them, and has no text. A delimiter line is known by
// looking its boundary up, whatever the depth.
//
// Strict, for the plain road: the texts of the parts of a multipart body, numbered as IMAP
// numbers them (1, 2, ... and 1.1 within part 1), a part of parts standing for the text of its
// first part; false unless each multipart is a preamble, parts each opened by the delimiter and
// each with its header block, and the close, with no line of an outer multipart's boundary within
// it and no boundary that an outer multipart has.
//
// Lenient, ahead of GMime's parser: the whole message read as that parser reads one, every form
// taken; what it gives is where the content of each part at the bound lies, so that the parser is
// handed the message without it and goes no deeper than the bound either (its own limit is far
// deeper, and its time there grows with the depth).
class PartScanner
{
public:
    PartScanner(QByteArrayView text, bool strict, MailMessage::ReadWork &work) : m_text(text), m_strict(strict), m_work(work) {}

    // Strict: the multipart body that the text is, of that boundary.
    bool readBody(const QByteArray &boundary)
    {
        m_stack.emplace_back(); // the message itself, read by the caller
        m_stack[0].kind = Nested;
        m_stack[0].partStart = 0;
        if (!push(boundary, QString(), 0, false))
            return false;
        return scan();
    }
    // Lenient: the whole message, its header block first.
    void readMessage()
    {
        m_stack.emplace_back();
        m_stack[0].partStart = 0;
        if (beginEntity(0, 0, QString()))
            scan();
    }

    QHash<QString, QString> texts; // strict
    QStringList top;               // strict: the texts of the body's own parts
    QList<std::pair<qsizetype, qsizetype>> cuts; // lenient: from, length

private:
    enum Kind { None, Leaf, Opaque, Nested };
    struct Level {
        QByteArray boundary;
        QString prefix; // the ids of its parts: prefix and number
        int depth = 0;  // of the multipart: its parts are one deeper
        bool digest = false;
        int shadowed = -1; // lenient: the level whose boundary this one's hides
        int parts = 0;
        bool closed = false;
        // The part being read (after its delimiter line).
        qsizetype partStart = -1;
        Kind kind = None;
        QString id;
        qsizetype contentStart = 0;
        TypeRef type;
        PlainFields fields;
    };

    bool push(const QByteArray &boundary, const QString &prefix, int depth, bool digest)
    {
        Level level;
        level.boundary = boundary;
        level.prefix = prefix;
        level.depth = depth;
        level.digest = digest;
        const auto found = m_active.constFind(boundary);
        if (found != m_active.cend()) {
            if (m_strict)
                return false;
            level.shadowed = found.value();
        }
        m_active.insert(boundary, int(m_stack.size()));
        m_stack.push_back(std::move(level));
        return true;
    }

    void pop()
    {
        const Level &level = m_stack.back();
        const auto found = m_active.find(level.boundary);
        if (found != m_active.end() && found.value() == int(m_stack.size()) - 1) {
            if (level.shadowed >= 0)
                found.value() = level.shadowed;
            else
                m_active.erase(found);
        }
        m_stack.pop_back();
    }

    // The next line from m_at: its start, and its text without the line end.
    bool nextLine(qsizetype &start, QByteArrayView &line, bool &lastLine)
    {
        if (m_at >= m_text.size())
            return false;
        start = m_at;
        qsizetype end = m_text.indexOf('\n', m_at);
        lastLine = end < 0;
        if (lastLine)
            end = m_text.size();
        m_at = lastLine ? end : end + 1;
        m_work.bytes += m_at - start;
        line = m_text.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        return true;
    }

    // The level whose delimiter (or, with final, whose close) the line is; -1 for none. False
    // (strict) when the line could be either of two.
    bool delimiter(QByteArrayView line, int &level, bool &final) const
    {
        level = -1;
        if (!line.startsWith("--") || m_active.isEmpty())
            return true;
        QByteArrayView name = line.sliced(2);
        while (!name.isEmpty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
            name.chop(1);
        const int open = m_active.value(name.toByteArray(), -1);
        const int close = name.endsWith("--") ? m_active.value(name.chopped(2).toByteArray(), -1) : -1;
        if (open >= 0 && close >= 0 && m_strict)
            return false;
        // As GMime's parser looks: the innermost first.
        level = std::max(open, close);
        final = level == close && close >= 0;
        return true;
    }

    // The end of the part of a level that a delimiter line at lineStart ends: the line end before
    // the delimiter belongs to the delimiter.
    qsizetype partEnd(const Level &level, qsizetype lineStart) const
    {
        qsizetype end = lineStart;
        if (end > level.partStart && m_text[end - 1] == '\n')
            --end;
        if (end > level.partStart && m_text[end - 1] == '\r')
            --end;
        return end;
    }

    // The part of the level ends at `end`: its text is made.
    bool endPart(int index, qsizetype end)
    {
        Level &level = m_stack[index];
        QString text;
        switch (level.kind) {
        case None:
            return true;
        case Leaf:
            if (level.contentStart > end)
                return !m_strict;
            if (m_strict) {
                m_work.bytes += end - level.contentStart;
                text = leafText(level.type.type, level.fields, m_text.sliced(level.contentStart, end - level.contentStart));
            }
            break;
        case Opaque:
            if (!m_strict && level.contentStart < end)
                cuts.append({level.contentStart, end - level.contentStart});
            break;
        case Nested:
            text = texts.value(level.id + QStringLiteral(".1"));
            break;
        }
        level.kind = None;
        level.type = TypeRef();
        if (m_strict && index > 0) {
            texts.insert(level.id, text);
            if (index == 1)
                top << text;
        }
        return true;
    }

    // A part of the level begins at m_at, at that depth: its header block is read and what it
    // holds decided, the header block of a message it holds read in turn (lenient).
    bool beginEntity(int index, int depth, const QString &id)
    {
        m_stack[index].id = id;
        // The parts of a digest are messages unless they say otherwise; the message in one is not.
        bool inDigest = m_stack[index].digest;
        for (;; inDigest = false) {
            ++m_work.parts;
            const qsizetype blockStart = m_at;
            qsizetype blockEnd = m_at, contentStart = -1;
            qsizetype start = 0;
            QByteArrayView line;
            bool lastLine = false;
            bool endsInCr = true; // the line before ends in CR LF (none before the first)
            while (nextLine(start, line, lastLine)) {
                const bool crLf = !lastLine && m_text[start + line.size()] == '\r';
                if (line.isEmpty()) {
                    // A blank line of CR LF after a line of a bare LF is no end the plain road reads.
                    if (m_strict && crLf && !endsInCr)
                        return false;
                    contentStart = m_at;
                    break;
                }
                int level = -1;
                bool final = false;
                if (!delimiter(line, level, final))
                    return false;
                if (level >= 0) {
                    // A header block cut short by a delimiter: the delimiter is read again.
                    if (m_strict)
                        return false;
                    m_work.bytes -= m_at - start;
                    m_at = start;
                    contentStart = start;
                    break;
                }
                endsInCr = crLf;
                blockEnd = m_at;
            }
            if (contentStart < 0) {
                if (m_strict)
                    return false;
                contentStart = m_text.size();
            }
            const QByteArrayView block = m_text.sliced(blockStart, blockEnd - blockStart);
            PlainFields fields;
            TypeRef type;
            bool typed = false;
            if (m_strict) {
                if (!block.isEmpty() && !plainFields(block, fields))
                    return false;
                GMimeContentType *t = nullptr;
                if (!plainType(fields, &t))
                    return false;
                type = TypeRef(t);
                typed = t != nullptr;
            } else {
                type = lenientType(block, typed);
            }
            Level &level = m_stack[index];
            level.contentStart = contentStart;
            if (isMedia(type.type, "multipart")) {
                const char *b = g_mime_content_type_get_parameter(type.type, "boundary");
                const QByteArray boundary = b ? QByteArray(b) : QByteArray();
                const bool digest = g_ascii_strcasecmp(g_mime_content_type_get_media_subtype(type.type), "digest") == 0;
                if (m_strict && (boundary.isEmpty() || digest || boundary.endsWith(' ') || boundary.endsWith('\t')))
                    return false;
                if (boundary.isEmpty()) {
                    level.kind = Leaf;
                } else if (depth >= MailMessage::MaxDepth) {
                    level.kind = Opaque;
                } else {
                    level.kind = Nested;
                    return push(boundary, id.isEmpty() ? QString() : id + QLatin1Char('.'), depth, digest);
                }
                return true;
            }
            // A message in a part: its own header block follows.
            const bool message = type.type ? !isLeafType(type.type) : (!typed && inDigest);
            if (message) {
                if (m_strict)
                    return false;
                if (depth >= MailMessage::MaxDepth) {
                    level.kind = Opaque;
                    return true;
                }
                ++depth;
                continue;
            }
            level.kind = Leaf;
            level.type = std::move(type);
            level.fields = fields;
            return true;
        }
    }

    // The content type as GMime's parser takes it: the first Content-Type field, or the first
    // of them that declares parts, so that no nesting the parser may see is missed.
    TypeRef lenientType(QByteArrayView block, bool &typed) const
    {
        typed = false;
        TypeRef first;
        QByteArray field;
        bool done = false;
        const auto take = [&] {
            const qsizetype colon = field.indexOf(':');
            if (colon <= 0 || field.left(colon).trimmed().compare("content-type", Qt::CaseInsensitive) != 0)
                return;
            TypeRef t(g_mime_content_type_parse(nullptr, field.mid(colon + 1).trimmed().constData()));
            if (!t.type)
                return;
            typed = true;
            if (isMedia(t.type, "multipart") && g_mime_content_type_get_parameter(t.type, "boundary")) {
                first = std::move(t);
                done = true;
            } else if (!first.type) {
                first = std::move(t);
            }
        };
        QByteArrayView line;
        for (qsizetype at = 0; !done && nextBlockLine(block, at, line);) {
            if (line.startsWith(' ') || line.startsWith('\t')) {
                field += ' ' + line.trimmed().toByteArray();
                continue;
            }
            take();
            field = line.toByteArray();
        }
        if (!done)
            take();
        return first;
    }

    bool scan()
    {
        qsizetype start = 0;
        QByteArrayView line;
        bool lastLine = false;
        while (nextLine(start, line, lastLine)) {
            int k = -1;
            bool final = false;
            if (!delimiter(line, k, final))
                return false;
            if (k < 0)
                continue;
            // The parts of deeper levels end with it, and so do those levels.
            while (int(m_stack.size()) - 1 > k) {
                const int inner = int(m_stack.size()) - 1;
                if (m_strict && !m_stack[inner].closed)
                    return false;
                if (!m_stack[inner].closed && !endPart(inner, partEnd(m_stack[inner], start)))
                    return false;
                pop();
            }
            Level &level = m_stack[k];
            if (level.closed)
                return false; // the boundary again after the close (strict)
            if (level.partStart >= 0) {
                // The part of parts this level is in a part of is complete when the level is.
                if (!endPart(k, partEnd(level, start)))
                    return false;
            } else if (final && m_strict) {
                return false; // a close before any part
            }
            if (final) {
                m_stack[k].closed = true;
                if (!m_strict) {
                    // The parser takes no more of that boundary: what follows is the epilogue.
                    const auto found = m_active.find(m_stack[k].boundary);
                    if (found != m_active.end() && found.value() == k) {
                        if (m_stack[k].shadowed >= 0)
                            found.value() = m_stack[k].shadowed;
                        else
                            m_active.erase(found);
                    }
                }
                continue;
            }
            if (lastLine && m_strict)
                return false;
            m_stack[k].partStart = m_at;
            const QString id = m_stack[k].prefix + QString::number(++m_stack[k].parts);
            if (!beginEntity(k, m_stack[k].depth + 1, id))
                return false;
        }
        if (m_strict)
            return m_stack.size() == 2 && m_stack[1].closed;
        while (!m_stack.empty()) {
            const int inner = int(m_stack.size()) - 1;
            if (!m_stack[inner].closed)
                endPart(inner, m_text.size());
            m_stack.pop_back();
        }
        return true;
    }

    QByteArrayView m_text;
    bool m_strict;
    MailMessage::ReadWork &m_work;
    qsizetype m_at = 0;
    std::vector<Level> m_stack; // the multiparts being read, the message first
    QHash<QByteArray, int> m_active; // the boundary of each, to its level
};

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
        plain = boundary && *boundary && g_ascii_strcasecmp(g_mime_content_type_get_media_subtype(type), "digest") != 0;
        if (plain) {
            PartScanner scanner(QByteArrayView(raw).sliced(bodyStart), true, m.m_work);
            plain = scanner.readBody(QByteArray(boundary));
            partTexts = std::move(scanner.texts);
            topTexts = std::move(scanner.top);
        }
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
    // The parser is handed the message without the content of the parts at the depth bound, so
    // that it goes no deeper than the bound either.
    PartScanner bound(raw, false, m.m_work);
    bound.readMessage();
    QByteArray given;
    if (!bound.cuts.isEmpty()) {
        std::sort(bound.cuts.begin(), bound.cuts.end());
        given.reserve(raw.size());
        qsizetype at = 0;
        for (const auto &[from, length] : std::as_const(bound.cuts)) {
            if (from < at)
                continue;
            given.append(raw.constData() + at, from - at);
            at = from + length;
        }
        given.append(raw.constData() + at, raw.size() - at);
    }
    const QByteArray &parsed = bound.cuts.isEmpty() ? raw : given;
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(parsed.constData(), size_t(parsed.size()));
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
            numberParts(GMIME_MULTIPART(body), QString(), 1, m.m_partText, m.m_work);
            const int n = g_mime_multipart_get_count(GMIME_MULTIPART(body));
            for (int i = 0; i < n; ++i)
                m.m_parts << m.m_partText.value(QString::number(i + 1));
            m.m_body = QString::fromUtf8(raw.mid(bodyStart));
        } else {
            // IMAP's part 1 of a single-part message is its body.
            m.m_body = textOf(body, m.m_work);
            m.m_partText.insert(QStringLiteral("1"), m.m_body);
        }
    } else {
        m.m_mainType = QStringLiteral("text");
        m.m_body = QString::fromUtf8(raw.mid(bodyStart));
    }
    g_object_unref(message);
}
