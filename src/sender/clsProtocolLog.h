#pragma once

#include <QString>

// One protocol log of the sender (smtplog.txt, poplog.txt): every line of a conversation
// appended as one record, the text in double quotes and CR LF after it, the file opened and
// closed again for each line so that nothing stays open between lines.
//
// No credential reaches the file: the argument of PASS, everything after the mechanism of an
// AUTH command, the client's answers while an AUTH exchange runs, and the account's password
// wherever it stands are written as asterisks. The clients mask these already; the log does
// it again so that a line from any source is safe.
class clsProtocolLog
{
public:
    explicit clsProtocolLog(const QString &path = QString());

    void setPath(const QString &path) { m_path = path; }
    const QString &path() const { return m_path; }
    void setSecret(const QString &password) { m_secret = password; }

    // Throws BvnError when the file cannot be opened or written.
    void append(const QString &line);

    // The line as it is written, credentials masked; keeps track of a running AUTH exchange.
    QString mask(const QString &line);

    static const QString &stars();

private:
    QString m_path;
    QString m_secret;
    bool m_inAuth = false;
};
