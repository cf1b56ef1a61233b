#include "sender/clsSenderData.h"

#include "platform/BvnError.h"
#include "platform/VBCompat.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlRecord>

namespace {

QAtomicInt g_connections;


}

clsSenderData::clsSenderData()
    : m_connection(QStringLiteral("Brevsend_%1").arg(g_connections.fetchAndAddRelaxed(1)))
{
}

clsSenderData::~clsSenderData()
{
    close();
}

void clsSenderData::fail(const QSqlQuery &q, const QString &what) const
{
    throw BvnError(BvnErr::DatabaseError, what + QStringLiteral(": ") + q.lastError().text());
}

void clsSenderData::open(const QString &path)
{
    close();
    if (!QFileInfo(path).isFile())
        throw BvnError(3024, QStringLiteral("Could not find file '%1'.").arg(path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const QString text = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connection);
            throw BvnError(3051, QStringLiteral("Cannot open the database '%1': %2").arg(path, text));
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    m_path = path;
    loadFields();
}

void clsSenderData::close()
{
    endPass();
    m_fields.clear();
    m_path.clear();
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool clsSenderData::isOpen() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

void clsSenderData::loadFields()
{
    m_fields = modMemberFields::read(QSqlDatabase::database(m_connection));
    m_textOnlyField = -1;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(QLatin1String("_TextOnly"), Qt::CaseInsensitive) == 0)
            m_textOnlyField = i;
}

QStringList clsSenderData::memberFieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names << f.name;
    return names;
}

void clsSenderData::beginPass(qint32 mailingListID, qint32 templateID)
{
    endPass();
    m_mailingListID = mailingListID;
    QSqlDatabase db = QSqlDatabase::database(m_connection);

    QString columns;
    for (const auto &f : m_fields)
        columns += (columns.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1Char('"') + f.name + QLatin1Char('"');
    m_member.emplace(db);
    m_member->setForwardOnly(true);
    if (!m_member->prepare(QStringLiteral("SELECT %1 FROM \"Member\" WHERE \"MailingListID\" = ? AND \"Email\" = ? "
                                          "COLLATE NOCASE ORDER BY \"MemberID\" LIMIT 1")
                               .arg(columns)))
        fail(*m_member, QStringLiteral("Member"));

    QSqlQuery d(db);
    d.setForwardOnly(true);
    d.prepare(QStringLiteral("SELECT \"MergeDefaultField\", \"MergeDefaultValue\" FROM \"MergeDefault\" "
                             "WHERE \"TemplateID\" = ? ORDER BY \"MergeDefaultID\""));
    d.addBindValue(templateID);
    if (!d.exec())
        fail(d, QStringLiteral("MergeDefault"));
    while (d.next()) {
        const QString key = d.value(0).toString().toLower();
        if (!m_defaults.contains(key)) // the first row of a field is the one the index finds
            m_defaults.insert(key, d.value(1).isNull() ? QString() : d.value(1).toString());
    }
}

void clsSenderData::endPass()
{
    m_member.reset();
    m_defaults.clear();
}

clsSenderData::Member clsSenderData::findMember(const QString &address)
{
    Member m;
    if (!m_member)
        return m;
    m_member->addBindValue(m_mailingListID);
    m_member->addBindValue(address);
    if (!m_member->exec())
        fail(*m_member, QStringLiteral("Member"));
    if (m_member->next()) {
        m.found = true;
        m.values.reserve(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            m.values << m_member->value(i);
        if (m_textOnlyField >= 0) {
            const QVariant t = m.values[m_textOnlyField];
            m.textOnly = modMemberFields::isNull(t) || modMemberFields::isZero(t, modMemberFields::Kind::YesNo) ? 0 : 1;
        }
    }
    m_member->finish();
    return m;
}

std::optional<QString> clsSenderData::mergeDefault(const QString &field) const
{
    const auto it = m_defaults.constFind(field.toLower());
    if (it == m_defaults.constEnd())
        return std::nullopt;
    return it.value();
}

void clsSenderData::recordIssueMember(qint32 issueID, const QString &address, const QDateTime &when)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    const QString stamp = VB::IsoDateTime(when);
    // The row appears, or its When moves, in one commit.
    if (!db.transaction())
        throw BvnError(BvnErr::DatabaseError, QStringLiteral("IssueMember: ") + db.lastError().text());
    try {
        QSqlQuery u(db);
        u.prepare(QStringLiteral("UPDATE \"IssueMember\" SET \"When\" = ? WHERE \"IssueID\" = ? AND \"Email\" = ? COLLATE NOCASE"));
        u.addBindValue(stamp);
        u.addBindValue(issueID);
        u.addBindValue(address);
        if (!u.exec())
            fail(u, QStringLiteral("IssueMember"));
        if (u.numRowsAffected() == 0) {
            QSqlQuery i(db);
            i.prepare(QStringLiteral("INSERT INTO \"IssueMember\" (\"IssueID\", \"Email\", \"When\") VALUES (?, ?, ?)"));
            i.addBindValue(issueID);
            i.addBindValue(address);
            i.addBindValue(stamp);
            if (!i.exec())
                fail(i, QStringLiteral("IssueMember"));
        }
        if (!db.commit())
            throw BvnError(BvnErr::DatabaseError, QStringLiteral("IssueMember: ") + db.lastError().text());
    } catch (...) {
        db.rollback();
        throw;
    }
}

void clsSenderData::addSession(qint32 issueID, const QDateTime &start, const QDateTime &end, qint32 successful,
                               qint32 failure)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO \"Session\" (\"IssueID\", \"Start\", \"End\", \"Successful\", \"Failure\") "
                             "VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(issueID);
    q.addBindValue(VB::IsoDateTime(start));
    q.addBindValue(VB::IsoDateTime(end));
    q.addBindValue(successful);
    q.addBindValue(failure);
    if (!q.exec())
        fail(q, QStringLiteral("Session"));
}
