#pragma once

#include <QByteArray>
#include <QString>

// An address as it goes into the envelope of a message (MAIL FROM, RCPT TO). A server need
// take no path longer than 256 octets with its angle brackets, no part before the "@" longer
// than 64 and no domain longer than 255. An address outside ASCII goes as it is only to a
// server that offers SMTPUTF8, and the message then says SMTPUTF8 in its MAIL FROM; to any
// other server its domain goes in the ASCII form of international domain names, and a part
// before the "@" outside ASCII cannot go at all. Both SMTP clients put addresses into an
// envelope only through here, so that neither sends what a server must refuse or misread.
namespace SmtpAddress {

constexpr int MaxLocalPart = 64;
constexpr int MaxDomain = 255;
constexpr int MaxPath = 256; // with the angle brackets

// Why no server need take the address for its length (octets of its UTF-8 form, split at
// the last "@"); empty when its length is fine.
QString lengthFault(const QString &address);

struct Envelope {
    QByteArray address;    // what goes between the angle brackets (UTF-8)
    bool smtpUtf8 = false; // the address needs SMTPUTF8
    QString fault;         // why it cannot go to this server; address is empty then
};

// The address as it goes to a server that offers SMTPUTF8 (utf8Offered) or does not.
Envelope forServer(const QString &address, bool utf8Offered);
// The same for the UTF-8 bytes of an address; an address of plain ASCII is checked without
// a copy.
Envelope forServer(const QByteArray &address, bool utf8Offered);

// The error text of an envelope refused for its fault; whose names the address ("The sender's
// address", "The address").
QString refusalText(const QString &whose, const QString &fault);

}
