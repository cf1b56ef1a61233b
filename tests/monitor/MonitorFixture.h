#pragma once

#include "platform/Clock.h"
#include "platform/Ipc.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "support/Servers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// A data folder with both databases and one mailing list (id 1), the test clock, the errors
// reported, and a stand-in for the main window that records what the monitor posts to it.
class MonitorFixture : public ::testing::Test
{
public:
    struct Posted {
        qint32 id, wParam, lParam;
        bool operator==(const Posted &o) const { return id == o.id && wParam == o.wParam && lParam == o.lParam; }
    };

protected:
    void SetUp() override;
    void TearDown() override;

    // Both databases made afresh in the data folder (one that a test has just mounted, say),
    // with the list's row, and opened as main and reply.
    void makeDatabases();
    // The list's settings file, written afresh from the defaults and then edited.
    void saveList(qint32 id, const std::function<void(clsSettings &)> &edit);
    // List 1 reads its replies from the mailbox of that user at 127.0.0.1:port, over IMAP or POP3;
    // `more` then sets what else the test needs.
    void saveListReadingFrom(int port, bool imap, const QString &user, const QString &password,
                             const std::function<void(clsSettings &)> &more = {});
    // The same for the scripted server, logged in to as alice with the password secret.
    void saveListReadingFrom(const ScriptedServer &server, bool imap, const std::function<void(clsSettings &)> &more = {});
    // The stand-in main window starts listening under the main program's caption.
    void openMainWindow();
    // Lets the stand-in read what was posted to it.
    void settle(int ms = 100);
    QList<Posted> posted(qint32 id) const;

    qint64 addPhrase(qint32 type, const QString &phrase, bool sender, bool subject, bool firstLine, bool body,
                     qint32 list = 1);
    QList<QSqlRecord> replies() const;
    // Records each error in `errors` and answers `answer`.
    ErrorTrap::Reporter reporter();

    // A message as a server holds it.
    static QByteArray mail(const QString &from, const QString &to, const QString &subject, const QByteArray &body,
                           const QByteArray &messageId, const QByteArray &extraHeaders = QByteArray());

    Clock::TestClock clock;
    QString dataFolder;
    Db main;
    Db reply;
    QStringList errors;
    qint32 answer = 3; // continue
    Ipc::Endpoint mainWindow;
    QList<Posted> received;
    QStringList texts; // the text messages the stand-in got
    std::function<void(const Posted &)> onPosted;
};

inline void PrintTo(const MonitorFixture::Posted &p, std::ostream *os)
{
    *os << "(" << std::hex << p.id << std::dec << ", " << p.wParam << ", " << p.lParam << ")";
}
