/*
 * Checks that ProtocolMasker puts four asterisks in place of the secret part of a line and hands
 * everything else on unchanged. Each case plays one conversation in order through a single masker,
 * client lines through outgoing() and server lines through incoming(), and compares each result.
 * The order matters because a bare base64 line can be told to be a login answer only from the
 * lines before it.
 */
#include "platform/net/ProtocolMasker.h"

#include <QList>
#include <QPair>

#include <gtest/gtest.h>

namespace {

// One conversation: lines prefixed "C: " go out, "S: " come in; each expected line is
// what the client hands on.
struct Case {
    const char *name;
    ProtocolMasker::Protocol protocol;
    QList<QPair<QString, QString>> lines; // {"C: raw" or "S: raw", expected}
};

}

TEST(ProtocolMasker, HidesCredentialsAndNothingElse)
{
    // In the SMTP login exchange both answers to a 334 are hidden, the user name included, and
    // QUIT after the 535 shows again: the server's final reply has to end the hiding. The POP3 and
    // IMAP exchanges ask the same after "+OK" and a tagged "NO".
    const QList<Case> cases = {
        {"smtp auth plain with initial response", ProtocolMasker::Smtp,
         {{"C: AUTH PLAIN AHVzZXIAcGFzcw==", "AUTH PLAIN ****"}, {"S: 235 2.7.0 Authentication successful", "235 2.7.0 Authentication successful"},
          {"C: MAIL FROM:<a@b.c>", "MAIL FROM:<a@b.c>"}}},
        {"smtp auth login exchange", ProtocolMasker::Smtp,
         {{"C: AUTH LOGIN", "AUTH LOGIN"}, {"S: 334 VXNlcm5hbWU6", "334 VXNlcm5hbWU6"}, {"C: dXNlcg==", "****"},
          {"S: 334 UGFzc3dvcmQ6", "334 UGFzc3dvcmQ6"}, {"C: cGFzcw==", "****"}, {"S: 535 5.7.8 invalid", "535 5.7.8 invalid"},
          {"C: QUIT", "QUIT"}}},
        {"pop3 user and pass", ProtocolMasker::Pop3,
         {{"C: USER alice", "USER alice"}, {"S: +OK", "+OK"}, {"C: PASS secret word", "PASS ****"}, {"C: pass x", "pass ****"},
          {"C: APOP alice 0123456789abcdef", "APOP alice ****"}, {"C: PAS", "PAS"}}},
        {"pop3 sasl", ProtocolMasker::Pop3,
         {{"C: AUTH PLAIN", "AUTH PLAIN"}, {"S: + ", "+ "}, {"C: AGFsaWNlAHNlY3JldA==", "****"}, {"S: +OK Logged in.", "+OK Logged in."},
          {"C: LIST", "LIST"}}},
        {"imap", ProtocolMasker::Imap,
         {{"C: A001 LOGIN alice secret", "A001 LOGIN ****"}, {"C: A002 AUTHENTICATE PLAIN AGFsaWNl", "A002 AUTHENTICATE PLAIN ****"},
          {"S: A002 OK Logged in", "A002 OK Logged in"}, {"C: A003 AUTHENTICATE LOGIN", "A003 AUTHENTICATE LOGIN"},
          {"S: + VXNlcm5hbWU6", "+ VXNlcm5hbWU6"}, {"C: YWxpY2U=", "****"}, {"S: A003 NO failed", "A003 NO failed"},
          {"C: A004 SELECT INBOX", "A004 SELECT INBOX"}}},
        {"ftp", ProtocolMasker::Ftp,
         {{"C: USER web", "USER web"}, {"C: PASS secret", "PASS ****"}, {"C: ACCT billing", "ACCT ****"}, {"C: CWD www", "CWD www"}}},
        {"web and proxy logins in any protocol", ProtocolMasker::Http,
         {{"C: Authorization: Basic dXNlcjpwYXNz", "Authorization: ****"},
          {"C: Proxy-Authorization: Basic dXNlcjpwYXNz", "Proxy-Authorization: ****"}, {"C: Host: example.org", "Host: example.org"}}},
        {"proxy login before smtp", ProtocolMasker::Smtp,
         {{"C: CONNECT mail.example.org:25 HTTP/1.1", "CONNECT mail.example.org:25 HTTP/1.1"},
          {"C: Proxy-Authorization: Basic dXNlcjpwYXNz", "Proxy-Authorization: ****"}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The masker carries state between lines, so each conversation needs a new one; a login
        // left open would hide lines of the next case.
        ProtocolMasker masker(k.protocol);
        for (const auto &l : k.lines) {
            // The prefix is three characters long, so "C: PAS" feeds in "PAS", which is shorter
            // than the command it resembles and must come back whole.
            const QByteArray raw = l.first.mid(3).toUtf8();
            const QString out = l.first.startsWith(QStringLiteral("C: ")) ? masker.outgoing(raw) : masker.incoming(raw);
            EXPECT_EQ(out, l.second) << l.first.toStdString();
        }
    }
}
