#pragma once

#include "shared/settings/modMemberFields.h"
#include "shared/settings/Db.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

// Writes the recipient lines of one mailing into publish.dat (the list's own mail account:
// "<IssueID>\x02<address>", UTF-8) or email.pvn (the delivery service: the address and the member's
// values, TAB-separated, under a header line of merge tags).
//
// A member is found by the list and the address; a direct address (a proof address or one the
// user typed) is written as it is, with the template's merge defaults on the delivery route.
class clsRecipientWriter
{
public:
    // file: publish.dat or email.pvn, open for writing. sendingMode 2 writes email.pvn lines.
    clsRecipientWriter(const Db &db, QIODevice *file, qint32 mailingListID, qint32 sendingMode,
                       qint32 issueID, qint32 templateID);

    // What the main window's status bar shows while the lines are written.
    std::function<void(const QString &)> status;

    // The header line of email.pvn (without its CR LF): "email" and a merge tag per column.
    QString emailPvnHeader() const;
    void writeEmailPvnHeader();

    // One recipient line. The direct address is used when it is a valid address; otherwise the
    // member address is looked up in the list, and nothing is written when it is not there.
    // True when a line was written. Throws BvnError when the file or the database fails.
    bool SetMemberForPublishing(const QString &memberAddress, const QString &directAddress);

    // The line of a member whose row the caller has just read from the list (its Email as
    // stored): on the list's own account the line needs nothing more of the row, so it is
    // written without looking the member up again. The delivery route looks it up as above.
    bool writeMemberOfList(const QString &storedEmail);

    // The Member fields that are columns of email.pvn.
    const QVector<modMemberFields::Field> &columns() const { return m_columns; }

private:
    std::optional<QString> mergeDefault(const QString &field);
    void writeLine(const QString &line);
    void writeBytes(const QByteArray &bytes);
    void showStatus(const QString &text);

    Db m_db;
    QIODevice *m_file;
    qint32 m_mailingListID;
    qint32 m_sendingMode;
    qint32 m_issueID;
    qint32 m_templateID;
    QVector<modMemberFields::Field> m_fields;
    QVector<int> m_columnIndex;                // positions in m_fields of the columns
    QVector<modMemberFields::Field> m_columns;
    int m_emailField = -1;
    QSqlQuery m_member;
    QSqlQuery m_default;
    QHash<QString, std::optional<QString>> m_defaults;
    qint64 m_lastEvents = -1; // when pending window events last ran (ms of m_clock)
    QElapsedTimer m_clock;
};
