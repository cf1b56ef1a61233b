#pragma once

#include "shared/settings/modHandOver.h"
#include "platform/Clock.h"
#include "sender/clsBrevsend.h"
#include "shared/settings/Db.h"
#include "support/TestEnvironment.h"

#include <QMap>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class clsSettings;

// A data folder with bvn.mdb, a mailing list's settings and a job in the hand-over folder,
// and the sender's run over mail links that the test gives.
class SenderFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString dataFolder() const { return m_dataFolder; }
    QString appDataFolder() const;

    // Member rows of list `list`; values by field name (Email is given apart).
    qint64 addMember(qint32 list, const QString &email, const QMap<QString, QVariant> &values = {});
    void addMergeDefault(qint32 templateID, const QString &field, const QVariant &value);

    // The list's settings file, from the defaults changed by `edit`.
    void saveList(qint32 id, const std::function<void(clsSettings &)> &edit);

    // default.pub and publish.dat (written as the bytes given, Windows-1252), the description
    // with the records' last row as the main program names it, unless the job names one.
    void writeJob(const modHandOver::JobDescription &job, const QString &recipients);
    void writeFile(const QString &path, const QByteArray &bytes);

    // A run whose links are the ones given; the run owns them, the test keeps the pointers.
    template <class Smtp, class Pop>
    std::unique_ptr<clsBrevsend> makeRun(Smtp *&smtp, Pop *&pop)
    {
        auto s = std::make_unique<Smtp>();
        auto p = std::make_unique<Pop>();
        smtp = s.get();
        pop = p.get();
        auto sHolder = std::make_shared<std::unique_ptr<Smtp>>(std::move(s));
        auto pHolder = std::make_shared<std::unique_ptr<Pop>>(std::move(p));
        return std::make_unique<clsBrevsend>([sHolder]() -> std::unique_ptr<SmtpLink> { return std::move(*sHolder); },
                                             [pHolder](bool) -> std::unique_ptr<PopLink> { return std::move(*pHolder); });
    }

    QList<QSqlRecord> rows(const QString &sql, const QVariantList &values = {}) const;
    // IssueMember as "<IssueID> <Email>", in the order added.
    QStringList issueMembers() const;
    // Session as "<IssueID> <Successful> <Failure>".
    QStringList sessions() const;

    Clock::TestClock clock;
    Db db;

private:
    QString m_dataFolder;
};

// The job most tests use: an issue mailing of list 1 with template 3, its text a file of its own.
modHandOver::JobDescription issueJob(qint32 issueID = 7);
// publish.dat text: ordinary lines of the issue, each closed by CR LF.
QString lines(qint32 issueID, const QStringList &addresses);
// A job of confirmation mails (custom lines) of list `listID` handed over to the sender.
void handOverConfirmations(qint32 listID, const QStringList &customLines);
