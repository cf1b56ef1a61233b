#include "sender/clsMessageForms.h"

#include "platform/BvnError.h"
#include "platform/net/GMimeInit.h"
#include "platform/net/MimeMessage.h"

#include <QRandomGenerator>

#include <cstring>

#include <gmime/gmime.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Stand-ins that GMime writes as they stand: plain ASCII words and a plain address.
const QString kTextMark = QStringLiteral("BVNSLOTTEXTBODY");
const QString kHtmlMark = QStringLiteral("BVNSLOTHTMLBODY");
const QString kSubjectMark = QStringLiteral("BVNSLOTSUBJECT");
const QString kToMark = QStringLiteral("bvnslotto@slot.invalid");
const QDateTime kDateMark(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
const QByteArray kAttachmentMark = QByteArrayLiteral("BVNSLOTATTACHMENT");

// As MimeMessage puts a value on its one header line.
QString oneLine(QString value)
{
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

bool isPlainAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// A value GMime writes unchanged after "Subject: ": printable ASCII on one short line,
// single blanks between words, nothing that reads as an encoded word.
bool subjectStandsAsIs(const QString &s)
{
    if (s.isEmpty() || s.size() > 60 || !isPlainAscii(s) || s.contains(QLatin1String("=?")))
        return false;
    if (s.front() == QLatin1Char(' ') || s.back() == QLatin1Char(' ') || s.contains(QLatin1String("  ")))
        return false;
    return true;
}

// A bare address that GMime writes unchanged in To and takes unchanged for the envelope.
bool isPlainAddress(const QString &s)
{
    if (s.isEmpty() || s.size() > 60 || s.count(QLatin1Char('@')) != 1 || s.front() == QLatin1Char('@')
        || s.back() == QLatin1Char('@') || s.front() == QLatin1Char('.') || s.contains(QLatin1String("..")))
        return false;
    for (QChar c : s) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                        || QByteArrayView("@.-_+=!#$%&'*/?^`{|}~").contains(char(u));
        if (!ok)
            return false;
    }
    return true;
}

// LF to CR LF, as GMime's DOS line ends do when it writes.
void appendCrLf(QByteArray &out, const char *data, qsizetype size)
{
    const char *p = data;
    const char *end = data + size;
    while (p < end) {
        const char *nl = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
        if (!nl) {
            out.append(p, end - p);
            break;
        }
        out.append(p, nl - p);
        if (nl == p ? (out.isEmpty() || out.back() != '\r') : nl[-1] != '\r')
            out.append('\r');
        out.append('\n');
        p = nl + 1;
    }
}

// Bytes as GMime writes them into a part of base64, in a buffer of their own size.
QByteArray base64Lines(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(MimeMessage::base64LinesSize(bytes.size()));
    MimeMessage::appendBase64Lines(out, bytes);
    return out;
}

QByteArray crLf(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size() + in.size() / 16);
    appendCrLf(out, in.constData(), in.size());
    return out;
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

struct clsMessageForms::Scratch {
    GMimeMessage *message = nullptr;
    Scratch() { message = g_mime_message_new(TRUE); }
    ~Scratch() { g_object_unref(message); }
};

clsMessageForms::clsMessageForms(const QString &from, const MimeMessage::Attached &attachment)
    : m_from(from), m_attachment(attachment), m_random(QRandomGenerator::system()->generate64())
{
    GMimeInit::ensure();
    m_scratch = std::make_unique<Scratch>();
    MimeMessage probe;
    probe.sender = m_from;
    const QString bare = probe.envelopeSender();
    m_envelopeFrom = bare.toUtf8();
    QString domain = bare.section(QLatin1Char('@'), 1);
    if (domain.isEmpty() || domain.contains(QLatin1Char('>')) || domain.contains(QLatin1Char(' ')))
        domain = QStringLiteral("brevant.invalid");
    m_idDomain = domain.toUtf8();
}

clsMessageForms::~clsMessageForms() = default;

QByteArray clsMessageForms::envelopeRecipient(const QString &to)
{
    if (isPlainAddress(to))
        return to.toLatin1();
    return MimeMessage::bareAddress(to).toUtf8();
}

QByteArray clsMessageForms::attachmentBoundary() const
{
    return m_attachmentBoundary;
}

void clsMessageForms::takeAttachmentOf(const clsMessageForms &other)
{
    m_attachment = other.m_attachment;
    m_encodedAttachment = other.m_encodedAttachment;
    m_attachmentEncoded = other.m_attachmentEncoded;
    m_rendered[OutgoingMail::WithAttachment] = false;
}

const QByteArray &clsMessageForms::encodedAttachment()
{
    if (!m_attachmentEncoded) {
        m_encodedAttachment = base64Lines(m_attachment.bytes);
        m_attachment.bytes = QByteArray();
        m_attachmentEncoded = true;
    }
    return m_encodedAttachment;
}

MimeMessage::Attached clsMessageForms::attachmentStandIn() const
{
    MimeMessage::Attached standIn = m_attachment; // its name and type
    standIn.bytes = kAttachmentMark;
    return standIn;
}

QByteArrayList clsMessageForms::cutAtAttachment(const QByteArray &wire)
{
    static const QByteArray mark = base64Lines(kAttachmentMark);
    const qsizetype at = wire.indexOf(mark);
    if (at < 0)
        throw BvnError(BvnErr::InvalidProcedureCall, QStringLiteral("The message form has no place for a value."));
    QByteArrayList pieces{wire.left(at)};
    if (!encodedAttachment().isEmpty())
        pieces << m_encodedAttachment;
    pieces << wire.mid(at + mark.size());
    return pieces;
}

namespace {

// What GMime's quoted-printable encoder writes as it stands (the rest goes as =XX), and the
// blanks among those, whose output it holds back until it sees what follows them. Asked of the
// encoder itself, once: the encoder below then writes what it writes, byte for byte.
struct QpClasses {
    bool safe[256] = {};
    bool blank[256] = {};
    QpClasses()
    {
        auto encode = [](const char *in, size_t size) {
            GMimeEncoding encoder;
            g_mime_encoding_init_encode(&encoder, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
            QByteArray out(qsizetype(g_mime_encoding_outlen(&encoder, size)), Qt::Uninitialized);
            out.truncate(qsizetype(g_mime_encoding_flush(&encoder, in, size, out.data())));
            return out;
        };
        for (int c = 0; c < 256; ++c) {
            if (c == '\r' || c == '\n')
                continue;
            const char between[] = {'a', char(c), 'a'};
            safe[c] = encode(between, 3).startsWith(QByteArray(between, 3));
            const char atEnd[] = {'a', char(c), '\n'};
            blank[c] = safe[c] && !encode(atEnd, 3).startsWith(QByteArray(atEnd, 2));
        }
        // The printable characters but =, the blank and the tab: eight at a time are tested so.
        usual = true;
        for (int c = 0; c < 256; ++c)
            usual = usual && safe[c] == ((c >= 32 && c <= 126 && c != '=') || c == '\t');
    }
    bool usual = false;
};

const QpClasses &qpClasses()
{
    static const QpClasses classes;
    return classes;
}

}

void clsMessageForms::appendEncoded(QByteArray &out, const QString &body)
{
    // The body as MimeMessage gives it to GMime (UTF-8, CR LF and a lone CR as LF), encoded as
    // GMime's quoted-printable encoder does on the whole body at once, with its LFs written as
    // CR LF: in one pass over the text, without the copies between.
    const QpClasses &qp = qpClasses();
    static const char hex[] = "0123456789ABCDEF";
    const qsizetype start = out.size();
    const bool afterCr = start > 0 && out.back() == '\r';
    const qsizetype units = body.size();
    out.resize(start + units + units / 8 + 64);
    char *w = out.data() + start;
    char *limit = out.data() + out.size();
    // Room for what `bytes` bytes of input can make written as they stand, and what one more can
    // make (a held blank, a soft break and an =XX; a line end), or the close.
    constexpr qsizetype kMost = 16;
    auto room = [&](qsizetype bytes = 0) {
        if (limit - w >= bytes + kMost)
            return;
        const qsizetype at = w - out.constData();
        out.resize(qMax<qsizetype>(out.size() * 3 / 2, at + bytes + 4096));
        w = out.data() + at;
        limit = out.data() + out.size();
    };
    int held = -1;    // a blank whose output waits for what follows it
    qsizetype column = 0; // characters on the line so far
    auto encodedByte = [&](uchar c) {
        *w++ = '=';
        *w++ = hex[c >> 4];
        *w++ = hex[c & 0xf];
    };
    auto softBreak = [&] {
        *w++ = '=';
        *w++ = '\r';
        *w++ = '\n';
    };
    // A blank that ends a line is encoded, on a line of its own when the line is full.
    auto heldAtEnd = [&] {
        if (held < 0)
            return;
        if (column > 74)
            softBreak();
        encodedByte(uchar(held));
    };
    auto lineEnd = [&] {
        heldAtEnd();
        // A line end at the very start follows the piece before: CR LF there already ends a line.
        if (!(w == out.constData() + start && afterCr))
            *w++ = '\r';
        *w++ = '\n';
        column = 0;
        held = -1;
    };
    auto byte = [&](uchar c) {
        if (held >= 0) {
            *w++ = char(held); // a blank is safe: it stands when something follows it on the line
            ++column;
        }
        if (qp.safe[c]) {
            if (column > 74) {
                softBreak();
                column = 0;
            }
            if (qp.blank[c]) {
                held = c;
            } else {
                *w++ = char(c);
                ++column;
                held = -1;
            }
        } else {
            if (column > 72) {
                softBreak();
                column = 3;
            } else {
                column += 3;
            }
            encodedByte(c);
            held = -1;
        }
    };
    const QChar *const text = body.constData();
    auto standing = [&](qsizetype i) {
        const char16_t u = text[i].unicode();
        return u < 0x80 && qp.safe[u];
    };
    for (qsizetype i = 0; i < units;) {
        const char16_t u = text[i].unicode();
        if (held < 0 && standing(i)) {
            // A run of characters that stand as they are is copied as it is, cut by soft breaks
            // where the encoder puts them, up to the first that does not stand.
            while (true) {
                if (column > 74) {
                    room();
                    softBreak();
                    column = 0;
                }
                const qsizetype most = qMin<qsizetype>(units - i, 75 - column);
                room(most);
                qsizetype k = 0;
#ifdef __SSE2__
                if (qp.usual) {
                    const __m128i belowSpace = _mm_set1_epi16(31);
                    const __m128i delete_ = _mm_set1_epi16(127);
                    const __m128i equals = _mm_set1_epi16('=');
                    const __m128i tab = _mm_set1_epi16('\t');
                    for (; k + 8 <= most; k += 8) {
                        // Units past 0x7fff compare as negative: outside ASCII, they do not stand.
                        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i + k));
                        __m128i stands = _mm_and_si128(_mm_cmpgt_epi16(v, belowSpace), _mm_cmplt_epi16(v, delete_));
                        stands = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi16(v, equals), stands), _mm_cmpeq_epi16(v, tab));
                        if (_mm_movemask_epi8(stands) != 0xffff)
                            break;
                        _mm_storel_epi64(reinterpret_cast<__m128i *>(w + k), _mm_packus_epi16(v, v));
                    }
                }
#endif
                for (; k < most; ++k) {
                    const char16_t c = text[i + k].unicode();
                    if (c >= 0x80 || !qp.safe[c])
                        break;
                    w[k] = char(c);
                }
                w += k;
                column += k;
                i += k;
                if (k < most || i == units || !standing(i))
                    break;
            }
            // A blank just before a line end, or at the end, is held back to be encoded there.
            const char16_t last = text[i - 1].unicode();
            if (qp.blank[last] && (i == units || text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n'))) {
                --w;
                --column;
                held = last;
            }
            continue;
        }
        if (u < 0x80) {
            room();
            if (u == '\n') {
                lineEnd();
            } else if (u == '\r') {
                lineEnd();
                if (i + 1 < units && text[i + 1] == QLatin1Char('\n'))
                    ++i;
            } else {
                byte(uchar(u));
            }
            ++i;
            continue;
        }
        // A run outside ASCII goes through Qt's UTF-8, as the whole text would.
        qsizetype j = i + 1;
        while (j < units && text[j].unicode() >= 0x80)
            ++j;
        const QByteArray utf8 = QStringView(text + i, j - i).toUtf8();
        for (const char c : utf8) {
            room();
            byte(uchar(c));
        }
        i = j;
    }
    room();
    // A body that ends in a blank ends with it encoded and a soft break, as GMime's encoder
    // closes its output.
    if (held >= 0) {
        heldAtEnd();
        softBreak();
    }
    out.truncate(w - out.constData());
}

clsMessageForms::Form clsMessageForms::render(OutgoingMail::Form which)
{
    MimeMessage m;
    switch (which) {
    case OutgoingMail::Plain:
        m = MimeMessage::plainForm(m_from, kToMark, kSubjectMark, kTextMark);
        break;
    case OutgoingMail::WithAttachment:
        m = MimeMessage::attachmentForm(m_from, kToMark, kSubjectMark, kTextMark, attachmentStandIn());
        if (m_attachmentBoundary.isEmpty()) {
            // A boundary GMime chooses, once for the run.
            GMimeMultipart *chooser = g_mime_multipart_new();
            g_mime_multipart_set_boundary(chooser, nullptr);
            m_attachmentBoundary = g_mime_multipart_get_boundary(chooser);
            g_object_unref(chooser);
        }
        m.boundary = QString::fromLatin1(m_attachmentBoundary);
        break;
    case OutgoingMail::Alternative:
        m = MimeMessage::alternativeForm(m_from, kToMark, kSubjectMark, kTextMark, kHtmlMark);
        break;
    }
    m.date = kDateMark;
    const QByteArray wire = m.toBytes();

    // Cut the rendered message at its stand-ins.
    struct Mark {
        Slot slot;
        QByteArray text;
    };
    QByteArray text, html;
    appendEncoded(text, kTextMark);
    appendEncoded(html, kHtmlMark);
    GDateTime *dt = toGDateTime(kDateMark);
    char *date = g_mime_utils_header_format_date(dt);
    g_date_time_unref(dt);
    const QList<Mark> marks = {{Date, QByteArray("Date: ") + date + "\r\n"},
                               {Subject, "Subject: " + kSubjectMark.toLatin1() + "\r\n"},
                               {To, "To: " + kToMark.toLatin1() + "\r\n"},
                               {MessageId, "Message-Id: <"},
                               {Text, text},
                               {Html, html},
                               {Attachment, base64Lines(kAttachmentMark)}};
    g_free(date);

    Form form;
    qsizetype at = 0;
    while (at < wire.size()) {
        qsizetype next = wire.size();
        const Mark *found = nullptr;
        for (const Mark &mark : marks) {
            if ((mark.slot == Html && which != OutgoingMail::Alternative)
                || (mark.slot == Attachment && which != OutgoingMail::WithAttachment))
                continue;
            const qsizetype i = wire.indexOf(mark.text, at);
            if (i >= 0 && i < next) {
                next = i;
                found = &mark;
            }
        }
        if (!found) {
            form.append(Piece{Literal, wire.mid(at)});
            break;
        }
        // Header stand-ins keep their name and line end as literal text around the slot.
        qsizetype keep = 0, skip = found->text.size(), tail = 0;
        switch (found->slot) {
        case Date: keep = 6; tail = 2; break;
        case Subject: keep = 9; tail = 2; break;
        case To: keep = 4; tail = 2; break;
        case MessageId: keep = 12; skip = wire.indexOf("\r\n", next) - next; break;
        default: break;
        }
        form.append(Piece{Literal, wire.mid(at, next - at + keep)});
        form.append(Piece{found->slot, QByteArray()});
        at = next + skip - tail;
    }
    // Neighbouring literals joined: fewer appends per message.
    Form joined;
    for (const Piece &p : form) {
        if (p.slot == Literal && !joined.isEmpty() && joined.back().slot == Literal)
            joined.back().bytes += p.bytes;
        else if (p.slot != Literal || !p.bytes.isEmpty())
            joined.append(p);
    }
    // A message of one part ends with its body and a line end only where the body has none.
    if (which == OutgoingMail::Plain && joined.size() >= 2 && joined.back().slot == Literal
        && joined.back().bytes == "\r\n" && joined[joined.size() - 2].slot == Text)
        joined.back() = Piece{EndLine, QByteArray()};
    for (Slot needed : {Date, Subject, To, MessageId, Text, Attachment}) {
        if (needed == Attachment && which != OutgoingMail::WithAttachment)
            continue;
        if (std::none_of(joined.begin(), joined.end(), [&](const Piece &p) { return p.slot == needed; }))
            throw BvnError(BvnErr::InvalidProcedureCall, QStringLiteral("The message form has no place for a value."));
    }
    return joined;
}

QByteArray clsMessageForms::dateValue(const QDateTime &when)
{
    const qint64 second = when.toSecsSinceEpoch();
    if (second != m_dateSecond || when.offsetFromUtc() != m_dateOffset) {
        GDateTime *dt = toGDateTime(when);
        char *date = g_mime_utils_header_format_date(dt);
        g_date_time_unref(dt);
        m_date = date;
        g_free(date);
        m_dateSecond = second;
        m_dateOffset = when.offsetFromUtc();
    }
    return m_date;
}

QByteArray clsMessageForms::subjectValue(const QString &subjectIn)
{
    const QString subject = oneLine(subjectIn);
    if (subjectStandsAsIs(subject))
        return subject.toLatin1();
    // Encoded and folded as GMime does it for the message's subject.
    g_mime_message_set_subject(m_scratch->message, subject.toUtf8().constData(), "utf-8");
    GMimeHeader *h = g_mime_header_list_get_header(g_mime_object_get_header_list(GMIME_OBJECT(m_scratch->message)),
                                                   "Subject");
    QByteArray raw = h ? QByteArray(g_mime_header_get_raw_value(h)) : QByteArray();
    if (raw.startsWith(' '))
        raw.remove(0, 1);
    if (raw.endsWith('\n'))
        raw.chop(1);
    return crLf(raw);
}

QByteArray clsMessageForms::messageId()
{
    quint64 hi = m_random.generate64();
    quint64 lo = m_random.generate64();
    hi = (hi & ~0xF000ULL) | 0x4000ULL;                             // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;      // the RFC 4122 variant
    static const char hex[] = "0123456789abcdef";
    char id[36];
    int o = 0;
    auto put = [&](quint64 v, int fromNibble, int count) {
        for (int i = 0; i < count; ++i)
            id[o++] = hex[(v >> (4 * (fromNibble - i))) & 0xF];
    };
    put(hi, 15, 8);
    id[o++] = '-';
    put(hi, 7, 4);
    id[o++] = '-';
    put(hi, 3, 4);
    id[o++] = '-';
    put(lo, 15, 4);
    id[o++] = '-';
    put(lo, 11, 12);
    return '<' + QByteArray(id, 36) + '@' + m_idDomain + '>';
}

QByteArray clsMessageForms::build(const OutgoingMail &mail, const QDateTime &when)
{
    const QByteArrayList made = pieces(mail, when);
    return made.size() == 1 ? made.first() : made.join();
}

QByteArrayList clsMessageForms::pieces(const OutgoingMail &mail, const QDateTime &when)
{
    const QString to = oneLine(mail.to);
    if (!isPlainAddress(to)) {
        // An address GMime would write otherwise: the message as MimeMessage makes it.
        MimeMessage m;
        switch (mail.form) {
        case OutgoingMail::Plain: m = MimeMessage::plainForm(m_from, mail.to, mail.subject, mail.text); break;
        case OutgoingMail::WithAttachment:
            m = MimeMessage::attachmentForm(m_from, mail.to, mail.subject, mail.text, attachmentStandIn());
            if (!m_rendered[mail.form]) {
                m_forms[mail.form] = render(mail.form); // chooses the boundary of the run
                m_rendered[mail.form] = true;
            }
            m.boundary = QString::fromLatin1(m_attachmentBoundary);
            break;
        case OutgoingMail::Alternative: m = MimeMessage::alternativeForm(m_from, mail.to, mail.subject, mail.text, mail.html); break;
        }
        m.date = when;
        if (mail.form == OutgoingMail::WithAttachment)
            return cutAtAttachment(m.toBytes());
        return {m.toBytes()};
    }

    const int f = int(mail.form);
    if (!m_rendered[f]) {
        m_forms[f] = render(mail.form);
        m_rendered[f] = true;
    }
    QByteArrayList made;
    QByteArray out;
    out.reserve(qsizetype(mail.text.size() + mail.html.size()) * 11 / 10 + 2048);
    for (const Piece &p : m_forms[f]) {
        switch (p.slot) {
        case Literal: out += p.bytes; break;
        case Date: out += dateValue(when); break;
        case Subject: out += subjectValue(mail.subject); break;
        case To: out += to.toLatin1(); break;
        case MessageId: out += messageId(); break;
        case Text: appendEncoded(out, mail.form == OutgoingMail::Alternative && mail.text.isEmpty() ? mail.html : mail.text); break;
        case Html: appendEncoded(out, mail.html); break;
        case EndLine:
            if (!out.endsWith('\n'))
                out += "\r\n";
            break;
        case Attachment:
            if (!encodedAttachment().isEmpty()) {
                made << out << m_encodedAttachment;
                out = QByteArray();
            }
            break;
        }
    }
    made << out;
    return made;
}
