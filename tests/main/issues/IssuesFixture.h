#pragma once

#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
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
class IssuesTest : public ::testing::Test
{
protected:
    struct Expected {
        QString textContains;
        QVariant answer;
    };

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
        for (const Expected &e : expected)
            ADD_FAILURE() << "Expected box never shown: " << e.textContains.toStdString();
    }

    QVariant answer(const MessageBox::Request &r)
    {
        seen.push_back(r);
        if (!expected.empty()) {
            const Expected e = expected.front();
            expected.pop_front();
            EXPECT_TRUE(r.text.contains(e.textContains) || r.title.contains(e.textContains))
                << "Box \"" << r.text.toStdString() << "\" where \"" << e.textContains.toStdString() << "\" was expected";
            return e.answer;
        }
        ADD_FAILURE() << "Unexpected box \"" << r.title.toStdString() << "\": " << r.text.toStdString();
        return r.kind == MessageBox::Request::Message ? QVariant(int(MessageBox::OK)) : QVariant();
    }

    void expect(const QString &textContains, const QVariant &answerGiven)
    {
        expected.push_back({textContains, answerGiven});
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
    std::deque<Expected> expected;
    std::vector<MessageBox::Request> seen;
};
