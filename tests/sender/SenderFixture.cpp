#include "SenderFixture.h"

#include "platform/Codec1252.h"
#include "platform/Folders.h"
#include "sender/modSenderInstance.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void SenderFixture::SetUp()
{
    clock.current = QDateTime(QDate(2025, 3, 15), QTime(10, 0, 0));
    Clock::install(&clock);
    modBrevant::ResetErrorReporter();
    // The data folder set-up makes, which the programs started by a test find as well.
    QDir().mkpath(Folders::defaultDataFolder());
    m_dataFolder = modBrevant::GetFolder(modBrevant::DataFolder);
    Db::OpenOptions options;
    options.create = true;
    db = Db::open(m_dataFolder + modSchema::MainDatabaseName, QStringLiteral("test.sender"), options);
    modSchema::CreateMainDatabase(db);
}

void SenderFixture::TearDown()
{
    // The sender's claim on the hand-over folder goes with the test's folders.
    modSenderInstance::release();
    db.close();
    Clock::install(nullptr);
    modBrevant::ResetErrorReporter();
}

QString SenderFixture::appDataFolder() const
{
    return modBrevant::GetFolder(modBrevant::AppDataFolder);
}

qint64 SenderFixture::addMember(qint32 list, const QString &email, const QMap<QString, QVariant> &values)
{
    Db::Values v{{QStringLiteral("MailingListID"), list}, {QStringLiteral("Email"), email}};
    for (auto it = values.begin(); it != values.end(); ++it)
        v.append({it.key(), it.value()});
    return db.add(QStringLiteral("Member"), v);
}

void SenderFixture::addMergeDefault(qint32 templateID, const QString &field, const QVariant &value)
{
    db.add(QStringLiteral("MergeDefault"), {{QStringLiteral("TemplateID"), templateID},
                                            {QStringLiteral("MergeDefaultField"), field},
                                            {QStringLiteral("MergeDefaultValue"), value}});
}

void SenderFixture::saveList(qint32 id, const std::function<void(clsSettings &)> &edit)
{
    QFile::remove(m_dataFolder + QStringLiteral("Settings/m%1.bvl").arg(id)); // from the defaults
    clsSettings s;
    s.setWorkingFolder(m_dataFolder);
    s.setMailingListID(id);
    edit(s);
    s.SaveMailingList();
}

void SenderFixture::writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

void SenderFixture::writeJob(const modHandOver::JobDescription &given, const QString &recipients)
{
    // As the main program hands a mailing over: its description names the last row of the
    // records when its members were chosen.
    modHandOver::JobDescription job = given;
    if (job.lastRecord < 0 && db.isOpen())
        job.lastRecord = modHandOver::lastRecord(db);
    writeFile(modHandOver::publishDatPath(), Codec1252::fromUnicode(recipients));
    modHandOver::writeDefaultPub(job);
}

QList<QSqlRecord> SenderFixture::rows(const QString &sql, const QVariantList &values) const
{
    return db.rows(sql, values);
}

QStringList SenderFixture::issueMembers() const
{
    QStringList out;
    for (const QSqlRecord &r : db.rows(QStringLiteral("SELECT [IssueID], [Email] FROM [IssueMember] ORDER BY rowid")))
        out << r.value(0).toString() + QLatin1Char(' ') + r.value(1).toString();
    return out;
}

QStringList SenderFixture::sessions() const
{
    QStringList out;
    for (const QSqlRecord &r :
         db.rows(QStringLiteral("SELECT [IssueID], [Successful], [Failure] FROM [Session] ORDER BY rowid")))
        out << QStringLiteral("%1 %2 %3").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString());
    return out;
}

modHandOver::JobDescription issueJob(qint32 issueID)
{
    modHandOver::JobDescription job;
    job.publicationTitle = QStringLiteral("Garden News");
    job.templateID = 3;
    job.mailingListID = 1;
    job.publicationID = 2;
    job.subjectLine = QStringLiteral("Spring issue");
    job.issueID = issueID;
    // A mailing goes with the content it names: the issue's text, as the main program leaves it.
    job.text = Folders::defaultDataFolder() + QStringLiteral("Preview/%1_email_issue%2.txt").arg(job.publicationID).arg(issueID);
    if (!QFile::exists(job.text)) {
        QDir().mkpath(QFileInfo(job.text).absolutePath());
        QFile f(job.text);
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("Issue %1").arg(issueID).toUtf8());
    }
    return job;
}

QString lines(qint32 issueID, const QStringList &addresses)
{
    QString out;
    for (const QString &a : addresses)
        out += modHandOver::ordinaryLine(issueID, a) + QStringLiteral("\r\n");
    return out;
}

void handOverConfirmations(qint32 listID, const QStringList &customLines)
{
    // As response processing does once the changes they confirm are saved.
    modHandOver::stageConfirmationJob(1, listID, customLines);
    modHandOver::placeStagedJob(1, listID);
}
