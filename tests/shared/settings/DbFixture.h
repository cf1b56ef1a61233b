/*
 * Makes database files in the data folder of the test's home and hands back an open connection to
 * them, with the main tables, the reply tables or none. Two connections that are open together
 * need different connection names, also when they share a file.
 */
#pragma once

#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"
#include "support/TestEnvironment.h"

#include <QDir>

// Databases for one test, in the test's own BREVANT_HOME.
namespace DbFixture {

inline QString folder()
{
    // The home path must end in a slash, since the folder name is appended to it as it stands.
    const QString f = TestEnvironment::home() + QStringLiteral("data/");
    QDir().mkpath(f);
    return f;
}

inline Db create(const QString &name, const QString &connection, bool main)
{
    Db::OpenOptions options;
    options.create = true;
    Db db = Db::open(folder() + name, connection, options);
    if (main)
        modSchema::CreateMainDatabase(db);
    else
        modSchema::CreateReplyDatabase(db);
    return db;
}

inline Db createMain(const QString &connection = QStringLiteral("test.main"))
{
    return create(modSchema::MainDatabaseName, connection, true);
}

inline Db createReply(const QString &connection = QStringLiteral("test.reply"))
{
    return create(modSchema::ReplyDatabaseName, connection, false);
}

// An empty file (no tables) for building older layouts by hand.
inline Db createEmpty(const QString &name, const QString &connection)
{
    Db::OpenOptions options;
    options.create = true;
    return Db::open(folder() + name, connection, options);
}

}
