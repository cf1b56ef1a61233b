#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A mail message to be sent: the message object of the sender's alternative form, and the
// maker of the three forms the sender sends (plain text; plain text with the issue's
// file attached; text and HTML as multipart/alternative). Written out through GMime: text
// parts in UTF-8, header values encoded where they are not plain ASCII, CR LF line ends.
// A CR or LF in any value becomes a blank, so no value can add a header line.
class MimeMessage
{
public:
    struct Part {
        QString type = QStringLiteral("text");
        QString subType = QStringLiteral("plain");
        // "quoted-printable", "base64", "7bit" or "8bit"; the content is encoded on writing.
        QString transferEncoding = QStringLiteral("quoted-printable");
        // The content before encoding; for a text part the text in UTF-8.
        QByteArray content;
        // Set for an attachment: the file name it carries.
        QString fileName;
    };

    // A file to attach as it was read: the name the message gives it, its type ("type/subtype")
    // and its bytes, which every message made from it shares rather than copies.
    struct Attached {
        QString fileName;
        QString mimeType;
        QByteArray bytes;
    };
    // The name and type of the file read from `path`, judged by its name and the bytes read.
    static Attached attached(const QString &path, const QByteArray &bytes);

    // The boundary of the alternative form: the same text in every message of every run.
    static const QString AlternativeBoundary;
    static const QString Mailer; // the X-Mailer value

    QString sender;     // From as written: an address, or "Name" <address>
    QString recipient;  // To: one address, or several separated by commas
    QString subject;
    QDateTime date;     // an invalid date means the moment of writing
    QString mimeVersion = QStringLiteral("1.0");
    QList<QPair<QString, QString>> extraHeaders;
    QString contentType = QStringLiteral("text"); // "multipart" for a message of parts
    QString subType = QStringLiteral("plain");
    QString boundary;   // multipart only; empty lets GMime choose one
    QList<QPair<QString, Part>> parts; // in order; the key names the part

    void addHeader(const QString &name, const QString &value) { extraHeaders.append({name, value}); }
    void addPart(const QString &key, const Part &part) { parts.append({key, part}); }

    // The message as it goes over the wire (CR LF line ends). A single-part message takes
    // its first part as its body. A large part in base64 (an attached file) is encoded straight
    // into the message, as GMime encodes it, rather than copied into GMime and out again.
    QByteArray toBytes() const;

    // The envelope: the bare address of the sender and of every recipient.
    QString envelopeSender() const;
    QStringList envelopeRecipients() const;

    static Part textPart(const QString &subType, const QString &text);

    // The three forms. The alternative form puts the HTML source in the plain part when
    // the text is empty. The attachment form of a path reads the file and raises error 53 when it
    // is missing; the one of a file read earlier opens nothing.
    static MimeMessage plainForm(const QString &from, const QString &to, const QString &subject, const QString &text);
    static MimeMessage attachmentForm(const QString &from, const QString &to, const QString &subject,
                                      const QString &text, const QString &attachmentPath);
    static MimeMessage attachmentForm(const QString &from, const QString &to, const QString &subject,
                                      const QString &text, const Attached &file);
    static MimeMessage alternativeForm(const QString &from, const QString &to, const QString &subject,
                                       const QString &text, const QString &html);

    // The bare address in an address text ("Name" <a@b> gives a@b), or the trimmed text
    // when it holds none that parses.
    static QString bareAddress(const QString &address);

    // Bytes as a part in base64 holds them in a message written by toBytes(): the lines of
    // GMime's encoder, each ended with CR LF, appended to `out`; and their size.
    static void appendBase64Lines(QByteArray &out, const QByteArray &bytes);
    static qsizetype base64LinesSize(qsizetype bytes);
};
