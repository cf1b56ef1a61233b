#pragma once

#include "platform/BvnError.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace NetTest {

// The number of the BvnError the call raises; 0 when it raises none.
inline int errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const BvnError &e) {
        return int(e.number());
    }
    return 0;
}

// A host name that no resolver knows.
inline QString unknownHost()
{
    return QStringLiteral("no-such-host.invalid");
}

// Messages for seeding a mailbox: a plain reply with the headers reply handling reads,
// a multipart/alternative one in quoted-printable UTF-8, and one of more than 100000 bytes.
inline QByteArray plainReply()
{
    return "Received: from mx.example.org by mail.example.net; Tue, 14 Dec 2004 10:11:13 -0500\r\n"
           "Reply-To: \"Hans Meier\" <hans@example.org>\r\n"
           "From: =?utf-8?q?J=C3=B6rg_=C3=9Cnger?= <joerg@example.org>\r\n"
           "To: \"News\" <news@example.net>, other@example.net\r\n"
           "Subject: =?utf-8?q?Abmelden_bitte_=E2=80=93_danke?=\r\n"
           "Message-ID: <1@example.org>\r\n"
           "Date: Tue, 14 Dec 2004 10:11:12 -0500 (EST)\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n"
           "\r\n"
           "Bitte streichen Sie mich. Gr=C3=BC=C3=9Fe\r\n";
}

inline QByteArray alternativeReply()
{
    return "From: plain@example.org\r\n"
           "To: news@example.net\r\n"
           "Subject: Subscribe\r\n"
           "Message-ID: <2@example.org>\r\n"
           "Date: Wed, 15 Dec 2004 08:00:00 +0100\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/alternative; boundary=\"b1\"\r\n"
           "\r\n"
           "--b1\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n"
           "\r\n"
           "Bitte aufnehmen =C3=A4\r\n"
           "--b1\r\n"
           "Content-Type: text/html; charset=utf-8\r\n"
           "\r\n"
           "<p>Bitte aufnehmen</p>\r\n"
           "--b1--\r\n";
}

inline QByteArray bigReply()
{
    QByteArray m = "From: big@example.org\r\nTo: news@example.net\r\nSubject: Big\r\nMessage-ID: <3@example.org>\r\n\r\n";
    for (int i = 0; i < 3000; ++i)
        m += "0123456789012345678901234567890123456789012345678901234567890123456789\r\n";
    return m;
}

inline QString fixture(const QString &name)
{
    return QStringLiteral(BVN_TEST_FIXTURES_DIR) + QStringLiteral("/net/") + name;
}

// The certificate a server that offers TLS presents, as the clients' cases: the tests'
// self-signed one as nothing trusts it, the same made a trusted authority, and trusted but
// reached under a name it is not made out to. unverified is what the line that says the
// certificate did not verify gives as the reason; empty when there is no such line.
struct OfferedTls {
    const char *name;
    bool trusted;
    QString host;
    QString unverified;
};

inline QList<OfferedTls> offeredTlsCases()
{
    return {{"untrusted", false, QStringLiteral("127.0.0.1"), QStringLiteral("(self-signed certificate)")},
            {"trusted", true, QStringLiteral("127.0.0.1"), QString()},
            {"trusted, named for another host", true, QStringLiteral("localhost"),
             QStringLiteral("(it is not made out to localhost)")}};
}

// The lines of a conversation that say a certificate did not verify.
inline QStringList unverifiedTlsLines(const QStringList &lines)
{
    return lines.filter(QRegularExpression(QStringLiteral("^TLS: the server's certificate did not verify \\(.+\\): "
                                                          "the connection is encrypted, but the server is not authenticated$")));
}

// A conversation says once that the certificate did not verify, and why, exactly when `why` is
// given: right after the server's go-ahead for the handshake (asked for by the line matching
// `handshake`), before the first line of the login (matching `login`).
inline void expectUnverifiedNote(const QStringList &lines, const QString &why, const QRegularExpression &handshake,
                                 const QRegularExpression &login)
{
    const std::string conversation = lines.join(QLatin1Char('\n')).toStdString();
    const QStringList unverified = unverifiedTlsLines(lines);
    ASSERT_EQ(unverified.size(), why.isEmpty() ? 0 : 1) << conversation;
    if (unverified.isEmpty())
        return;
    EXPECT_TRUE(unverified.first().contains(why)) << unverified.first().toStdString();
    const qsizetype note = lines.indexOf(unverified.first());
    ASSERT_GT(note, 1);
    EXPECT_TRUE(handshake.match(lines.at(note - 2)).hasMatch()) << conversation;
    qsizetype loginAt = 0;
    while (loginAt < lines.size() && !login.match(lines.at(loginAt)).hasMatch())
        ++loginAt;
    EXPECT_LT(note, loginAt) << conversation;
    EXPECT_LT(loginAt, lines.size()) << "no login: " << conversation;
}

// True when no line holds the secret.
inline bool noLineHolds(const QStringList &lines, const QString &secret)
{
    for (const QString &l : lines) {
        if (l.contains(secret))
            return false;
    }
    return true;
}

}
