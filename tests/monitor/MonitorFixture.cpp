/*
 * Sets up and takes down what the monitor tests share, and gives them short ways to write input
 * and read results. SetUp goes from the clock to the folder, the databases and the reporter, and
 * last to the handlers that fill `received` and `texts`. A test then saves a list, opens the main
 * window if it needs one, runs the monitor, and lets events run with settle before it looks at
 * posted.
 */
#include "MonitorFixture.h"

#include "platform/Folders.h"
#include "shared/settings/SettingsErrors.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlRecord>

void MonitorFixture::SetUp()
{
    // Time stands still here until a test changes `clock.current`. Clock gets a pointer to this
    // member, so TearDown has to take it out again.
    clock.current = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    Clock::install(&clock);
    // The data folder set-up makes, which the programs started by a test find as well.
    QDir().mkpath(Folders::defaultDataFolder());
    // File names are appended to this path without a separator, here and in saveList, so it has to
    // end in one.
    dataFolder = modBrevant::GetFolder(modBrevant::DataFolder);
    QDir().mkpath(dataFolder);
    makeDatabases();
    SettingsErrors::setReporter(reporter());
    QObject::connect(&mainWindow, &Ipc::Endpoint::messageReceived, [this](qint32 id, qint32 w, qint32 l) {
        // Stored before the callback runs, so that onPosted already finds the message in
        // `received`.
        received << Posted{id, w, l};
        if (onPosted)
            onPosted(received.last());
    });
    QObject::connect(&mainWindow, &Ipc::Endpoint::textReceived, [this](qint32 id, qint32, const QString &text) {
        // The id is written in hex: id 26 with the text "done" gives "1a done".
        texts << QStringLiteral("%1 %2").arg(id, 0, 16).arg(text);
    });
}

void MonitorFixture::makeDatabases()
{
    Db::OpenOptions options;
    options.create = true;
    main = Db::open(dataFolder + modSchema::MainDatabaseName, QStringLiteral("test.main"), options);
    modSchema::CreateMainDatabase(main);
    reply = Db::open(dataFolder + modSchema::ReplyDatabaseName, QStringLiteral("test.reply"), options);
    modSchema::CreateReplyDatabase(reply);
    // The first row of a new table, so it gets the id 1 that the tests pass to saveList.
    main.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("News")}});
}

void MonitorFixture::TearDown()
{
    mainWindow.close();
    SettingsErrors::setReporter({});
    main.close();
    reply.close();
    Clock::install(nullptr);
}

void MonitorFixture::saveList(qint32 id, const std::function<void(clsSettings &)> &edit)
{
    // Without this, values from an earlier save could outlive it.
    QFile::remove(dataFolder + QStringLiteral("Settings/m%1.bvl").arg(id));
    clsSettings s;
    s.setWorkingFolder(dataFolder);
    s.setMailingListID(id);
    // Called without a check, so an empty `edit` throws; `more` below may be empty.
    edit(s);
    s.SaveMailingList();
}

void MonitorFixture::saveListReadingFrom(int port, bool imap, const QString &user, const QString &password,
                                         const std::function<void(clsSettings &)> &more)
{
    saveList(1, [&](clsSettings &s) {
        s.m_lSubscriptionUseBVN = 1;
        s.m_sSendingPOPServer = QStringLiteral("127.0.0.1:%1").arg(port);
        s.m_sSendingLoginName = user;
        s.m_sSendingPassword = password;
        s.m_lSendingIMAP = imap ? 1 : 0;
        // Runs last, so it can override the values above. The whole file is rewritten, so settings
        // saved earlier must be given again here.
        if (more)
            more(s);
    });
}

void MonitorFixture::saveListReadingFrom(const ScriptedServer &server, bool imap, const std::function<void(clsSettings &)> &more)
{
    saveListReadingFrom(server.port(), imap, QStringLiteral("alice"), QStringLiteral("secret"), more);
}

void MonitorFixture::openMainWindow()
{
    // A failure leaves only this function; the caller goes on unless it checks.
    ASSERT_TRUE(mainWindow.listen(QStringLiteral("Brevant 2.0"))) << mainWindow.errorString().toStdString();
}

void MonitorFixture::settle(int ms)
{
    QElapsedTimer t;
    t.start();
    // Runs for the full time even when nothing arrives; with 0 it handles no event.
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QList<MonitorFixture::Posted> MonitorFixture::posted(qint32 id) const
{
    QList<Posted> out;
    for (const Posted &p : received) {
        if (p.id == id)
            out << p;
    }
    return out;
}

qint64 MonitorFixture::addPhrase(qint32 type, const QString &phrase, bool sender, bool subject, bool firstLine,
                                 bool body, qint32 list)
{
    return reply.add(QStringLiteral("Phrase"), {{QStringLiteral("MailingListID"), list},
                                                {QStringLiteral("EmailTypeID"), type},
                                                {QStringLiteral("Phrase"), phrase},
                                                {QStringLiteral("InSenderAddress"), sender},
                                                {QStringLiteral("InSubjectLine"), subject},
                                                {QStringLiteral("InBodyFirstLine"), firstLine},
                                                {QStringLiteral("InBody"), body}});
}

ErrorTrap::Reporter MonitorFixture::reporter()
{
    return [this](qint32 number, const QString &description, const QString &procedure, const QString &) {
        // Procedure comes before description. Both go in with one arg call, so a "%1" inside
        // either stays as it is.
        errors << QStringLiteral("%1 %2 %3").arg(number).arg(procedure, description);
        // Read at each report, so a test may change `answer` after handing the reporter over.
        return answer;
    };
}

QList<QSqlRecord> MonitorFixture::replies() const
{
    // In id order, so that the last row is the newest reply.
    return reply.rows(QStringLiteral("SELECT * FROM [Activity] ORDER BY [EmailID]"));
}

QByteArray MonitorFixture::mail(const QString &from, const QString &to, const QString &subject, const QByteArray &body,
                                const QByteArray &messageId, const QByteArray &extraHeaders)
{
    // Each extra header must bring its own CRLF, as the next one ends the header block. The body
    // gets no line end added.
    return "From: " + from.toUtf8() + "\r\nTo: " + to.toUtf8() + "\r\nSubject: " + subject.toUtf8()
           + "\r\nDate: Tue, 14 Dec 2004 10:11:12 -0500 (EST)\r\nMessage-ID: <" + messageId + ">\r\n" + extraHeaders
           + "\r\n" + body;
}
