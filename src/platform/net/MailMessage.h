#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A received message, read through GMime: what the POP3 and IMAP readers hand to reply
// handling. Header values come unfolded and decoded; texts of parts are decoded from
// their transfer encoding and charset.
class MailMessage
{
public:
    struct Header {
        QString name;
        QString value;
    };

    // Parts nested deeper than this are not read: a part at this depth that holds parts (or a
    // message) has no parts and no text of its own, and the message keeps the texts found above
    // it. Far deeper than mail programs nest; however deep a message nests, reading it costs in
    // proportion to its size.
    static constexpr int MaxDepth = 32;
    // What reading the message took: the parts visited and the bytes looked at (a line scanned,
    // a content decoded), each time. Both stay within a few times the parts and bytes the message
    // has, whatever its structure.
    struct ReadWork {
        qint64 parts = 0;
        qint64 bytes = 0;
    };

    MailMessage() = default;
    static MailMessage parse(const QByteArray &raw);
    // Always through GMime's parser, which parse() leaves out for the plain messages most
    // replies are; both give the same values (tests hold them side by side).
    static MailMessage parseWhole(const QByteArray &raw);
    // Whether parse() reads the message without GMime's parser.
    static bool readsPlain(const QByteArray &raw);

    bool isEmpty() const { return m_raw.isEmpty(); }
    QByteArray raw() const { return m_raw; }

    QList<Header> headers() const { return m_headers; } // in the order of the message
    // The value of the last header of that name (case ignored); empty when none.
    QString header(const QString &name) const;
    // The header block as received: its lines joined by CR LF, folded lines kept.
    QString headerText() const { return m_headerText; }

    QString from() const { return header(QStringLiteral("From")); }
    QString fromAddress() const; // the first sender's bare address
    QString to() const { return header(QStringLiteral("To")); }
    QStringList toList() const;  // each recipient of To as text
    QString replyTo() const { return header(QStringLiteral("Reply-To")); }
    QString subject() const { return header(QStringLiteral("Subject")); }
    QString messageId() const { return header(QStringLiteral("Message-ID")); }
    QString dateText() const { return header(QStringLiteral("Date")); }
    QDateTime date() const; // invalid when missing or unreadable

    // "type/subtype" as the Content-Type header gives it; empty without that header.
    QString contentType() const { return m_contentType; }
    // The main type ("multipart", "text", ...); "text" without a Content-Type header.
    QString mainType() const { return m_mainType; }

    // The texts of the parts of a multipart message, in order (empty for a single part).
    QStringList partTexts() const { return m_parts; }
    // The text of a part by its number ("1", "2", "1.2"); a multipart part gives the text
    // of its first part. Empty when there is no such part.
    QString partText(const QString &partId) const { return m_partText.value(partId); }
    // The body: decoded for a single-part message; the body as it stands, boundaries and
    // all, for a multipart one.
    QString bodyText() const { return m_body; }

    ReadWork readWork() const { return m_work; }

private:
    // The header block read by both roads; the rest of a plain message read without GMime's
    // parser (false when the message is not that plain).
    static MailMessage readHeaders(const QByteArray &raw, qsizetype *blockEnd, qsizetype *bodyStart);
    static bool readPlain(MailMessage &m, const QByteArray &raw, qsizetype blockEnd, qsizetype bodyStart);
    static void readWhole(MailMessage &m, const QByteArray &raw, qsizetype bodyStart);

    QByteArray m_raw;
    // A message read the plain road keeps its From, To and Date fields as they stand and reads
    // them when asked (most callers want one of them at most).
    bool m_fieldsWhenAsked = false;
    QByteArray m_fromField, m_toField, m_dateField;
    QList<Header> m_headers;
    QString m_headerText;
    QString m_fromAddress;
    QStringList m_to;
    QDateTime m_date;
    QString m_contentType;
    QString m_mainType;
    QStringList m_parts;
    QHash<QString, QString> m_partText;
    QString m_body;
    ReadWork m_work;
};
