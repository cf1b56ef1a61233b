#include "shared/settings/clsAllSettings.h"

#include "platform/BvnError.h"
#include "shared/settings/SettingsErrors.h"

namespace {
constexpr long kDuplicateKey = 457;
}

clsAllSettings::~clsAllSettings()
{
    Clear();
}

qsizetype clsAllSettings::indexOf(const QString &key) const
{
    if (key.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_jobs.size(); ++i)
        if (m_jobs[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void clsAllSettings::enqueue(const QString &key, const Job &job)
{
    if (indexOf(key) >= 0)
        throw BvnError(kDuplicateKey, QStringLiteral("This key is already associated with an element of this collection"));
    m_jobs.append({key, job});
}

clsAllSettings::Job clsAllSettings::addJob(const char *procedure, const QString &key,
                                           const std::function<void(clsSettings &)> &load)
{
    auto job = std::make_shared<clsSettings>();
    if (!SettingsErrors::trapped(procedure, [&] { job->setWorkingFolder(m_sWorkingFolder); }))
        return nullptr;
    if (!SettingsErrors::trapped(procedure, [&] { load(*job); }))
        return nullptr;
    // A refused key keeps the job already queued; on "continue" the new job is handed back
    // without being queued.
    if (!SettingsErrors::trapped(procedure, [&] { enqueue(key, job); }))
        return nullptr;
    return job;
}

clsAllSettings::Job clsAllSettings::Add(qint32 mailingListId)
{
    return addJob("clsAllSettings_Add", QStringLiteral("ml%1").arg(mailingListId),
                  [mailingListId](clsSettings &s) { s.setMailingListID(mailingListId); });
}

clsAllSettings::Job clsAllSettings::AddForFTP(qint32 publicationId, qint32 issueId)
{
    return addJob("clsAllSettings_AddForFTP", QString(), [publicationId, issueId](clsSettings &s) {
        s.UploadPublication = publicationId;
        s.UploadIssue = issueId;
    });
}

clsAllSettings::Job clsAllSettings::AddForResponse(const QString &queueKey)
{
    return addJob("clsAllSettings_AddForResponse", queueKey, [queueKey](clsSettings &s) { s.setQueueKey(queueKey); });
}

clsAllSettings::Job clsAllSettings::Item(qint32 position) const
{
    if (position >= 1 && position <= m_jobs.size())
        return m_jobs[position - 1].job;
    return nullptr;
}

clsAllSettings::Job clsAllSettings::Item(const QString &key) const
{
    const qsizetype i = indexOf(key);
    return i < 0 ? nullptr : m_jobs[i].job;
}

void clsAllSettings::Delete(qint32 position)
{
    if (position >= 1 && position <= m_jobs.size())
        m_jobs.removeAt(position - 1);
}

void clsAllSettings::Delete(const QString &key)
{
    const qsizetype i = indexOf(key);
    if (i >= 0)
        m_jobs.removeAt(i);
}

void clsAllSettings::Clear()
{
    m_jobs.clear();
}

bool clsAllSettings::IsLoaded(qint32 mailingListId) const
{
    for (const Entry &e : m_jobs)
        if (e.job->MailingListID() == mailingListId)
            return true;
    return false;
}

bool clsAllSettings::IsFTPLoaded(qint32 publicationId, qint32 issueId) const
{
    for (const Entry &e : m_jobs)
        if (e.job->UploadPublication == publicationId && e.job->UploadIssue == issueId)
            return true;
    return false;
}
