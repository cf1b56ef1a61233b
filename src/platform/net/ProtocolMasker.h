#pragma once

#include <QByteArray>
#include <QString>

// Turns the raw lines of one conversation into the lines a client hands on: passwords,
// the arguments of AUTH/AUTHENTICATE and every line the client sends while a login
// exchange runs (the Base64 continuations) come out as asterisks, as do the credentials
// of a web or proxy login. The server's lines pass unchanged.
class ProtocolMasker
{
public:
    enum Protocol { Smtp, Pop3, Imap, Ftp, Http };

    explicit ProtocolMasker(Protocol protocol) : m_protocol(protocol) {}

    QString outgoing(const QByteArray &line);
    QString incoming(const QByteArray &line);
    void reset() { m_inLogin = false; }

    static constexpr const char *Mask = "****";

private:
    Protocol m_protocol;
    bool m_inLogin = false;
};
