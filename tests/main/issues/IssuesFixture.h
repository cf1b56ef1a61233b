#pragma once

#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "support/ExpectedBoxes.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <deque>
#include <ostream>

// A data folder made by the set-up step with the main database open as the program's shared
// connection, and the boxes of the test answered in order: each expected box is matched on a
// part of its text or caption, any other box fails the test.
class IssuesTest : public ::testing::Test, protected ExpectedBoxes
{
protected:
    void SetUp() override
    {
        modSetup::PrepareDataFolder();
        data = modBrevant::GetFolder(modBrevant::DataFolder);
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("issues.main"));
        MessageBox::setAnswerer([this](const MessageBox::Request &r) { return answer(r); });
    }

    void TearDown() override
    {
        MessageBox::setAnswerer({});
        modBrevant::m_oMainDatabase.close();
        checkAllShown();
    }

    static Db db() { return modBrevant::m_oMainDatabase; }
    static int count(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values).toInt(); }
    static QSqlRecord row(const QString &table, const QString &key, qint64 id)
    {
        const auto r = db().find(table, {key}, {id});
        EXPECT_TRUE(r.has_value()) << table.toStdString() << " " << id;
        return r.value_or(QSqlRecord());
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QString data;
};
