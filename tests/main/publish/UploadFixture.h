#pragma once

#include "main/issues/IssuesFixture.h"

#include "main/publish/frmUploadProgress.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/net/CurlSession.h"
#include "shared/settings/clsSettings.h"
#include "support/Servers.h"

#include <QDirIterator>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>

// A data folder with the main database open, an FTP server for the web site, a test clock for
// the upload's plain sleeps and helpers that store web sites, publication settings, issues and
// pages in Preview as the program would.
class UploadTest : public IssuesTest
{
protected:
    void SetUp() override
    {
        IssuesTest::SetUp();
        clock.current = QDateTime(QDate(2005, 3, 14), QTime(9, 0));
        Clock::install(&clock);
        ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
        QDir().mkpath(data + QStringLiteral("Preview"));
    }
    void TearDown() override
    {
        CurlSession::setTrustedAuthorities(QString());
        Clock::install(nullptr);
        IssuesTest::TearDown();
    }

    static QString fixture(const char *name) { return QStringLiteral(BVN_TEST_FIXTURES_DIR "/net/") + QLatin1String(name); }

    // A web site on the FTP server (host text "127.0.0.1:<port>"), changed by `fill` before it is stored.
    qint32 addSite(const std::function<void(clsSettings &)> &fill = {})
    {
        const qint32 id = qint32(db().add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), QStringLiteral("Site")}}));
        clsSettings s;
        s.setWorkingFolder(data);
        s.setFTPID(id);
        s.m_sHost = QStringLiteral("127.0.0.1:%1").arg(ftp.port());
        s.m_sLogin = ftp.user();
        s.m_sPassword = ftp.password();
        s.m_sHomePage = QStringLiteral("http://www.example.org/");
        if (fill)
            fill(s);
        s.SaveFTP();
        return id;
    }

    // Publication (or, for a negative id, archive page) settings naming a web site and folder.
    void setPublication(qint32 id, qint32 site, const QString &folder, const QString &webFileName = QString(),
                        qint32 templateId = 0)
    {
        clsSettings s;
        s.setWorkingFolder(data);
        s.setPublicationID(id);
        s.m_lDefaultFTP = site;
        s.m_sDefaultFTPFolder = folder;
        s.m_sWebFileName = webFileName;
        s.m_lDefaultTemplate = templateId;
        s.SavePublication();
    }

    // An issue of its own HTML, whose web page the upload makes from it; `more` sets other fields
    // (ContentStyle, TemplateID, ...).
    qint32 addIssue(qint32 publication, const QString &date, const QString &locationOnline, const QString &webFileName,
                    const Db::Values &more = {})
    {
        Db::Values values = {{QStringLiteral("PublicationID"), publication},
                             {QStringLiteral("IssueName"), QStringLiteral("Spring")},
                             {QStringLiteral("IssueDate"), date},
                             {QStringLiteral("LocationOnline"), locationOnline},
                             {QStringLiteral("WebFileName"), webFileName},
                             {QStringLiteral("ContentStyle"), 1},
                             {QStringLiteral("HTML"), QStringLiteral("<html>page</html>")}};
        for (const auto &[field, value] : more) {
            const auto same = [&](const std::pair<QString, QVariant> &v) { return v.first == field; };
            values.erase(std::remove_if(values.begin(), values.end(), same), values.end());
            values.append({field, value});
        }
        return qint32(db().add(QStringLiteral("Issue"), values));
    }

    // A template whose cached page is `html`, with a feed template of `feed` when one is given, as
    // the template editor leaves one.
    qint32 addTemplate(const QByteArray &html, const QByteArray &feed = {})
    {
        const qint32 id = qint32(db().add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), QStringLiteral("Look")}}));
        const QString name = QStringLiteral("look%1.htm").arg(id);
        QDir().mkpath(data + QStringLiteral("Cache"));
        writeFile(data + QStringLiteral("Cache/") + name, html);
        db().exec(QStringLiteral("INSERT INTO Cache (CacheName, CacheType, MachineName, SourceLocation, SourceName) "
                                 "VALUES (?, 2, 'elsewhere', '/nowhere', ?)"),
                  {name, name});
        clsSettings s;
        s.setWorkingFolder(data);
        s.setTemplateID(id);
        s.m_sHTMLFile = name;
        if (!feed.isEmpty()) {
            s.m_sRSSFile = data + QStringLiteral("Cache/feed%1.xml").arg(id);
            writeFile(s.m_sRSSFile, feed);
        }
        s.SaveTemplate();
        return id;
    }

    void addPage(const QString &relative, const QByteArray &bytes = "<html>page</html>")
    {
        const QString path = data + QStringLiteral("Preview/") + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, bytes + relative.toUtf8());
    }

    // Every file the web site holds, by its path below the log-on folder.
    QStringList stored() const
    {
        QStringList files;
        QDirIterator it(ftp.root(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(ftp.root().size());
        files.sort();
        return files;
    }

    struct Outcome {
        bool closedByItself = false;
        int uploaded = 0;     // files counted on the upload bar
        int fileCount = 0;    // the upload bar's maximum
        QString state;
        QString button;       // the window's one button when the wait ended
    };

    // Shows the upload window for one job as the callers do and waits until it closes itself,
    // or, when `settled` says so, until that and 1.5 s more (to see that nothing follows).
    Outcome upload(qint32 publication, qint32 issue, const std::function<bool()> &settled = {})
    {
        frmUploadProgress w;
        w.Publication = publication;
        w.Issue = issue;
        w.show();
        const bool ended = QTest::qWaitFor([&] { return !w.isVisible() || (settled && settled()); }, 40000);
        EXPECT_TRUE(ended) << "the upload never ended";
        if (w.isVisible() && settled)
            QTest::qWait(1500);
        Outcome o;
        o.closedByItself = !w.isVisible();
        const auto *bar = w.findChild<QProgressBar *>(QStringLiteral("pgbUploadStatus"));
        o.uploaded = bar->value();
        o.fileCount = bar->maximum();
        o.state = w.findChild<QLabel *>(QStringLiteral("labState"))->text();
        o.button = w.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->text();
        w.close();
        return o;
    }

    Clock::TestClock clock;
    FtpServer ftp;
};
