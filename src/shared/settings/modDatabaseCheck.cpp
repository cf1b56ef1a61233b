#include "shared/settings/modDatabaseCheck.h"

#include "platform/BvnError.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace modDatabaseCheck {

namespace {

// How long the look waits for another program that holds the file, readers too, as a program
// holds it that keeps it to itself (locking_mode=EXCLUSIVE) while it writes.
constexpr int kBusyTimeoutMs = 5000;

}

QString UnreadableText(const QString &path)
{
    return QStringLiteral("The database file %1 cannot be read. It was left untouched.").arg(path);
}

bool MayBeSound(long errorNumber)
{
    return errorNumber == DbErr::Locked || errorNumber == BvnErr::DiskFull;
}

void CheckDatabaseFile(const QString &path, bool mainDatabase, const std::function<bool()> &keepWaiting)
{
    const auto unreadable = [&path] {
        throw BvnError(DbErr::CannotOpen, UnreadableText(path), QStringLiteral("modDatabaseCheck_CheckDatabaseFile"));
    };
    // Told by the engine alone, read-only: not even the journal mode of the file is changed by
    // the look. A plain read of the file beside the engine would drop the locks this program's
    // connections hold on it. An empty file reads as a database without tables, so it fails
    // the look for the tables below like a foreign one.
    const QString connection = QStringLiteral("bvn.check");
    QStringList present;
    bool read = false;
    std::optional<BvnError> notLooked; // the file may be sound: held by another program, or no room
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?mode=ro"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (db.open()) {
            if (keepWaiting)
                Db(connection).waitWith(kBusyTimeoutMs, keepWaiting);
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
                while (q.next())
                    present << q.value(0).toString();
                read = !q.lastError().isValid();
            }
            if (!read) {
                BvnError e = Db::error(q, QStringLiteral("modDatabaseCheck_CheckDatabaseFile"));
                if (MayBeSound(e.number()))
                    notLooked = std::move(e);
            }
        }
    }
    Db(connection).close();
    if (notLooked)
        throw *notLooked;
    if (!read)
        unreadable();
    // The start-up's upgrade makes these for a file too old to hold them.
    static const QStringList added = {QStringLiteral("MergeDefault"), QStringLiteral("PVN"), QStringLiteral("Failure"),
                                      QStringLiteral("ProcessedReply"), QStringLiteral("ConfirmationJob"),
                                      QStringLiteral("MemberImport")};
    for (const modSchema::TableDef &t : mainDatabase ? modSchema::MainTables() : modSchema::ReplyTables()) {
        if (mainDatabase && added.contains(t.name, Qt::CaseInsensitive))
            continue;
        if (!present.contains(t.name, Qt::CaseInsensitive))
            unreadable();
    }
}

}
