#pragma once

#include "sender/MailLinks.h"
#include "platform/net/MimeMessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QRandomGenerator64>
#include <QString>
#include <QVector>

#include <memory>

// The run's three message forms, rendered once through GMime (MimeMessage, the same maker as
// every other mail of the programs) with stand-ins where a member's values go, and filled in
// per message: To, Subject, Date, Message-Id and the two bodies. What comes out is the message
// MimeMessage would write for the same values, byte for byte, apart from Date (formatted once
// a second) and Message-Id; it is ready for the wire but for the doubling of leading dots,
// which the SMTP client does as it copies the data out.
//
// The bodies are encoded quoted-printable as GMime's own encoder encodes the whole body (which
// characters it writes as they stand is asked of it once), straight from the text into the
// message with CR LF line ends, in one pass. A subject or an address
// that GMime would write otherwise than as it stands (not plain ASCII, too long for one line,
// holding what looks like an encoded word) is formatted by GMime's header code.
class clsMessageForms
{
public:
    // from: the sender as written ("Name" <address> or an address); attachment: the job's file as
    // it was read (encoded here, once), or none (an empty name).
    clsMessageForms(const QString &from, const MimeMessage::Attached &attachment = {});
    ~clsMessageForms();
    clsMessageForms(const clsMessageForms &) = delete;
    clsMessageForms &operator=(const clsMessageForms &) = delete;

    // The whole message for one member, in the form the mail names. mail.from and
    // mail.attachment are the run's; when is the moment of composing.
    QByteArray build(const OutgoingMail &mail, const QDateTime &when);
    // The same message in the pieces that follow each other on the wire, each but the last
    // ending with a line end: the attachment's encoded bytes are a piece of their own, the same
    // bytes for every message of the run, encoded once and never copied per message.
    QByteArrayList pieces(const OutgoingMail &mail, const QDateTime &when);
    // For forms of another sender in the same run: the attachment as these forms hold it.
    void takeAttachmentOf(const clsMessageForms &other);

    // The bare address of the sender for the envelope, and of one recipient.
    const QByteArray &envelopeSender() const { return m_envelopeFrom; }
    static QByteArray envelopeRecipient(const QString &to);

    // The attachment form's boundary (GMime chose it when the form was rendered).
    QByteArray attachmentBoundary() const;

private:
    // EndLine: the line end GMime puts after a single-part body that lacks one.
    enum Slot : quint8 { Literal, Date, Subject, To, MessageId, Text, Html, EndLine, Attachment };
    struct Piece {
        Slot slot = Literal;
        QByteArray bytes; // Literal only
    };
    using Form = QVector<Piece>;

    Form render(OutgoingMail::Form form);
    QByteArray dateValue(const QDateTime &when);
    QByteArray subjectValue(const QString &subject);
    QByteArray toValue(const QString &to);
    QByteArray messageId();
    static void appendEncoded(QByteArray &out, const QString &body);
    // The attachment as GMime writes it in the message (base64, CR LF line ends), made once; and
    // the stand-in the message is made with in its place, cut out afterwards.
    const QByteArray &encodedAttachment();
    MimeMessage::Attached attachmentStandIn() const;
    QByteArrayList cutAtAttachment(const QByteArray &wire);

    QString m_from;
    // Its bytes are let go once they are encoded: the messages are made from the encoded form.
    MimeMessage::Attached m_attachment;
    QByteArray m_encodedAttachment;
    bool m_attachmentEncoded = false;
    QByteArray m_envelopeFrom;
    QByteArray m_idDomain;
    Form m_forms[3];
    bool m_rendered[3] = {false, false, false};
    QByteArray m_attachmentBoundary;
    QRandomGenerator64 m_random;
    qint64 m_dateSecond = -1;
    int m_dateOffset = 0;
    QByteArray m_date;
    struct Scratch;
    std::unique_ptr<Scratch> m_scratch; // a GMime message that formats unusual headers
};
