#pragma once

#include "support/SettingsFileFixture.h"
#include "support/TestEnvironment.h"

#include "platform/Registry.h"

#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

// A data folder of the test's own that the dialogs find as the program does (DatabaseFolder).
class SettingsDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = SettingsFileFixture::dataFolder();
        QDir().mkpath(data);
        Registry::write(Registry::Root::CurrentUser, QStringLiteral("Software\\BVN\\2.0\\Settings"),
                        QStringLiteral("DatabaseFolder"), data, Registry::String);
    }

    template <typename T>
    static T *control(QWidget &form, const QString &name)
    {
        T *found = form.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    QString data;
};
