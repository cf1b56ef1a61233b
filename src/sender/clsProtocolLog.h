#pragma once

#include <QString>

// One protocol log of the sender (smtplog.txt, poplog.txt): every line of a conversation
// appended as one record, the text in double quotes and CR LF after it. The file stays open
// for appending between lines (a mailing writes several lines per message, and opening the
// file for each cost more than the rest of the logging); a file removed meanwhile is made
// again, so what lands in the file is the same as with an open per line.
//
// No credential reaches the file: the argument of PASS, everything after the mechanism of an
// AUTH command, the client's answers while an AUTH exchange runs, and the account's password
// wherever it stands are written as asterisks. The clients mask these already; the log does
// it again so that a line from any source is safe.
class clsProtocolLog
{
public:
    // How the server's replies look: SMTP "250 ...", POP3 "+OK ..." and "-ERR ...".
    enum Protocol { Smtp, Pop3 };

    explicit clsProtocolLog(Protocol protocol = Smtp, const QString &path = QString());
    ~clsProtocolLog();
    clsProtocolLog(const clsProtocolLog &) = delete;
    clsProtocolLog &operator=(const clsProtocolLog &) = delete;

    void setPath(const QString &path);
    // Lets go of the file; the next line opens it again.
    void close();
    const QString &path() const { return m_path; }
    void setSecret(const QString &password) { m_secret = password; }

    // Throws BvnError when the file cannot be opened or written, once for a run of lines that
    // cannot be: the lines after it are dropped until one is written again.
    void append(const QString &line);

    // While held, lines are gathered and go to the file in one write at flush(): the sender
    // writes a message's lines together, once the message is answered.
    void setHold(bool hold);
    void flush();

    // The line as it is written, credentials masked; keeps track of a running AUTH exchange.
    QString mask(const QString &line);

    static const QString &stars();

private:
    void write(const QByteArray &record);
    bool isReply(const QString &line) const;
    bool isChallenge(const QString &line) const;

    Protocol m_protocol;
    QString m_path;
    int m_fd = -1;
    QString m_secret;
    bool m_inAuth = false;
    bool m_hold = false;
    QByteArray m_held;
    bool m_failing = false; // the last line could not be written, and that was told
};
