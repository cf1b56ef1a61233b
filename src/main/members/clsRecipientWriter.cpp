/*
 * Turns one recipient at a time into a line of bytes on the output device. The constructor reads
 * the Member fields once and prepares two queries that later calls reuse, so the column order
 * settled there holds for the header and the recipient lines alike. SetMemberForPublishing looks
 * up a member or takes a direct address, builds the line and passes it through writeLine to
 * writeBytes, where a failed or short write becomes an exception. Lines land in call order, so a
 * header has to be written before the first recipient.
 */
#include "main/members/clsRecipientWriter.h"

#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "platform/WholeFile.h"
#include "shared/util/modExtLib_Address.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QSqlError>

namespace {

const QChar kTab(u'\t');

// The comparison is case-sensitive. Email is not excluded, so an address that leads the line also
// appears under its own merge tag.
bool isColumn(const QString &name)
{
    return !name.startsWith(QLatin1Char('_')) && name != QLatin1String("MailingListID")
           && name != QLatin1String("DateOfBirth") && name != QLatin1String("MemberID");
}

}

clsRecipientWriter::clsRecipientWriter(const Db &db, QIODevice *file, qint32 mailingListID,
                                       qint32 sendingMode, qint32 issueID, qint32 templateID)
    : m_db(db), m_file(file), m_mailingListID(mailingListID), m_sendingMode(sendingMode), m_issueID(issueID),
      m_templateID(templateID), m_member(db.database()), m_default(db.database())
{
    m_fields = modMemberFields::read(m_db);
    QString columns;
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString &name = m_fields[i].name;
        if (name == QLatin1String("Email"))
            m_emailField = i;
        if (isColumn(name)) {
            // Both lists grow together and must stay parallel. With the fields MemberID, Email,
            // FirstName the index list becomes 1, 2, while the SELECT still names all three, so
            // value(i) of a row belongs to m_fields[i].
            m_columnIndex << i;
            m_columns << m_fields[i];
        }
        columns += (i ? QStringLiteral(", ") : QString()) + Db::quoteName(name);
    }
    m_member.setForwardOnly(true);
    // If the list holds the same address twice, the row with the lowest MemberID is used.
    if (!m_member.prepare(QStringLiteral("SELECT %1 FROM [Member] WHERE [MailingListID] = ? AND [Email] = ? "
                                         "ORDER BY [MemberID] LIMIT 1")
                              .arg(columns)))
        throw BvnError(DbErr::General, QStringLiteral("Member: ") + m_member.lastError().text());
    m_default.setForwardOnly(true);
    if (!m_default.prepare(QStringLiteral("SELECT [MergeDefaultValue] FROM [MergeDefault] WHERE [TemplateID] = ? "
                                          "AND [MergeDefaultField] = ? ORDER BY [MergeDefaultID] LIMIT 1")))
        throw BvnError(DbErr::General, QStringLiteral("MergeDefault: ") + m_default.lastError().text());
}

QString clsRecipientWriter::emailPvnHeader() const
{
    QString line = QStringLiteral("email");
    for (const auto &c : m_columns)
        line += kTab + QStringLiteral("[bvn_data_") + c.name + QLatin1Char(']');
    return line;
}

void clsRecipientWriter::writeEmailPvnHeader()
{
    writeLine(emailPvnHeader());
}

// Answers are cached under the lower-cased field name, and a missing row is cached too, so a field
// without a default costs one query per writer. A NULL default comes back as an empty string, a
// missing row as nullopt.
std::optional<QString> clsRecipientWriter::mergeDefault(const QString &field)
{
    const QString key = field.toLower();
    if (const auto it = m_defaults.constFind(key); it != m_defaults.constEnd())
        return it.value();
    m_default.addBindValue(m_templateID);
    m_default.addBindValue(field);
    if (!m_default.exec())
        throw BvnError(DbErr::General, QStringLiteral("MergeDefault: ") + m_default.lastError().text());
    std::optional<QString> value;
    if (m_default.next())
        value = m_default.value(0).isNull() ? QString() : m_default.value(0).toString();
    m_default.finish();
    m_defaults.insert(key, value);
    return value;
}

void clsRecipientWriter::writeLine(const QString &line)
{
    // publish.dat goes to the sender in UTF-8, so an address or a name outside Windows-1252
    // arrives whole; email.pvn keeps the delivery service's code page.
    const QString text = line + QStringLiteral("\r\n");
    writeBytes(m_sendingMode == 2 ? Codec1252::fromUnicode(text) : text.toUtf8());
}

void clsRecipientWriter::writeBytes(const QByteArray &bytes)
{
    // A partial write counts as a failure. A null device also ends in the exception below, because
    // the cast of a null pointer yields null.
    if (m_file && m_file->write(bytes) == bytes.size())
        return;
    // A file of the hand-over knows its name and why it failed.
    if (const auto *whole = dynamic_cast<const WholeFile *>(m_file); whole && whole->failure() != 0)
        throw whole->failureError();
    throw BvnError(BvnErr::DiskFull, QStringLiteral("The recipients file cannot be written."));
}

void clsRecipientWriter::showStatus(const QString &text)
{
    // The window repaints and answers while a long list is written, but a million lines must
    // not each wait for a turn of the event loop: the status and the events come every 50 ms.
    if (!m_clock.isValid())
        m_clock.start();
    const qint64 now = m_clock.elapsed();
    // The initial -1 lets the first call through. If that call comes at 0 ms, calls at 20 and 49
    // ms return here and one at 50 ms runs.
    if (m_lastEvents >= 0 && now - m_lastEvents < 50)
        return;
    // Stored before the callback and the event loop run, so a call made from inside them within 50
    // ms returns early instead of nesting further.
    m_lastEvents = now;
    if (status)
        status(text);
    QCoreApplication::processEvents();
}

bool clsRecipientWriter::writeMemberOfList(const QString &storedEmail)
{
    if (m_sendingMode == 2)
        return SetMemberForPublishing(storedEmail, QString());
    if (storedEmail.isEmpty())
        return false;
    // The same bytes as writeLine makes, put together without the line as a QString first.
    QByteArray bytes = QByteArray::number(m_issueID);
    bytes += '\x02';
    bytes += storedEmail.toUtf8();
    bytes += "\r\n";
    writeBytes(bytes);
    showStatus(storedEmail);
    return true;
}

bool clsRecipientWriter::SetMemberForPublishing(const QString &memberAddress, const QString &directAddress)
{
    QString line;
    QString shown;
    if (modExtLib::IsValidEmail(directAddress)) {
        showStatus(directAddress);
        if (m_sendingMode == 2) {
            line = directAddress;
            for (const auto &c : m_columns)
                line += kTab + mergeDefault(c.name).value_or(QString());
        } else {
            line = QString::number(m_issueID) + QChar(2) + directAddress;
        }
    } else {
        if (memberAddress.isEmpty())
            return false;
        // The values are bound by position, so their order must follow the placeholders: list
        // first, then address.
        m_member.addBindValue(m_mailingListID);
        m_member.addBindValue(memberAddress);
        if (!m_member.exec())
            throw BvnError(DbErr::General, QStringLiteral("Member: ") + m_member.lastError().text());
        if (!m_member.next()) {
            m_member.finish();
            return false;
        }
        // The row is copied out so that the query can be finished before mergeDefault runs its own
        // query and showStatus turns the event loop.
        QVector<QVariant> values(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            values[i] = m_member.value(i);
        m_member.finish();
        const QString email = m_emailField >= 0 && !modMemberFields::isNull(values[m_emailField])
                                  ? values[m_emailField].toString()
                                  : QString();
        if (m_sendingMode == 2) {
            line = email;
            for (int i : m_columnIndex) {
                const modMemberFields::Field &f = m_fields[i];
                const QVariant &v = values[i];
                // A zero counts as no value, just as NULL does, so the template's default takes
                // its place; without a default the column stays empty but keeps its TAB, which
                // holds later columns under their tags.
                if (modMemberFields::isNull(v) || modMemberFields::isZero(v, f.kind))
                    line += kTab + mergeDefault(f.name).value_or(QString());
                else
                    line += kTab + modMemberFields::valueText(v, f.kind);
            }
        } else {
            line = QString::number(m_issueID) + QChar(2) + email;
        }
        shown = email;
    }
    writeLine(line);
    showStatus(m_sendingMode == 2 ? line : shown);
    return true;
}
