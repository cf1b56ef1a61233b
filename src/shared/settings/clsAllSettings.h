#pragma once

#include "shared/settings/clsSettings.h"

#include <QList>
#include <QString>

#include <memory>

// An ordered queue of settings objects, each describing one job: the uploads of an upload
// dialog, or the mailbox fetches and reply processing of the response monitor. The owner
// works the job at position 1 and deletes it when it is done.
class clsAllSettings
{
public:
    using Job = std::shared_ptr<clsSettings>;

    clsAllSettings() = default;
    ~clsAllSettings();
    clsAllSettings(const clsAllSettings &) = delete;
    clsAllSettings &operator=(const clsAllSettings &) = delete;

    // The data folder every new job is pointed at (which also gives it the network settings).
    QString m_sWorkingFolder;

    // A job for a mailing list, its settings loaded, under the key "ml<id>".
    Job Add(qint32 mailingListId);
    // An upload job of a publication or issue, without key; its target is worked out later.
    Job AddForFTP(qint32 publicationId, qint32 issueId);
    // A job of the response monitor under its key ("ml<id>" fetch, "pl<id>" process); the
    // list is loaded when the job is worked.
    Job AddForResponse(const QString &queueKey);

    // The job at a 1-based position or under a key (without regard to case); nullptr when none.
    Job Item(qint32 position) const;
    Job Item(const QString &key) const;
    // Removes that job; nothing when there is none.
    void Delete(qint32 position);
    void Delete(const QString &key);
    qint32 Count() const { return qint32(m_jobs.size()); }
    void Clear();

    // Whether a job holds that list's settings (a waiting response job holds list 0).
    bool IsLoaded(qint32 mailingListId) const;
    bool IsFTPLoaded(qint32 publicationId, qint32 issueId) const;

private:
    struct Entry {
        QString key;
        Job job;
    };

    qsizetype indexOf(const QString &key) const;
    // Queues the job; a key already in the queue is refused with BvnError 457.
    void enqueue(const QString &key, const Job &job);
    // Runs the steps of an add under the error convention: the job, or nullptr on leave.
    Job addJob(const char *procedure, const QString &key, const std::function<void(clsSettings &)> &load);

    QList<Entry> m_jobs;
};
