#pragma once

#include "main/accounts/AccountsHelp.h"
#include "platform/MessageBox.h"
#include "support/ExpectedBoxes.h"
#include "support/ModalDialogs.h"
#include "support/TestEnvironment.h"
#include "support/TryCheck.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A home folder of the test's own, with the account stores of tests/fixtures/accounts copied
// in (Thunderbird, Claws Mail, Evolution, KMail), HOME pointing at it and XDG_CONFIG_HOME
// unset, so the searches find these stores and nothing of the machine's. Boxes are answered
// by the expected answers; help topics are collected.
class AccountsTest : public ::testing::Test, protected ExpectedBoxes
{
protected:
    void SetUp() override
    {
        m_savedHome = qgetenv("HOME");
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        home = std::make_unique<QTemporaryDir>();
        copyTree(QStringLiteral(BVN_TEST_FIXTURES_DIR "/accounts"), home->path());
        useHome(home->path());
        MessageBox::setAnswerer([this](const MessageBox::Request &r) { return answer(r); });
        AccountsHelp::setHook([this](const QString &topic) { topics << topic; });
    }

    void TearDown() override
    {
        AccountsHelp::setHook({});
        checkAllShown();
        qputenv("HOME", m_savedHome);
        if (m_hadConfig)
            qputenv("XDG_CONFIG_HOME", m_savedConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    static void useHome(const QString &folder)
    {
        qputenv("HOME", QFile::encodeName(folder));
        qunsetenv("XDG_CONFIG_HOME");
    }

    // A home without any mail program.
    void useEmptyHome()
    {
        emptyHome = std::make_unique<QTemporaryDir>();
        useHome(emptyHome->path());
    }

    QString path(const QString &relative) const { return home->path() + QLatin1Char('/') + relative; }

    static void copyTree(const QString &from, const QString &to)
    {
        QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
    }

    template <typename T = QWidget>
    static T *in(const QWidget *w, const char *name)
    {
        T *found = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static void press(const QWidget *w, const char *name)
    {
        auto *button = in<QAbstractButton>(w, name);
        ASSERT_NE(button, nullptr) << name;
        if (!button->isEnabled()) {
            // Closed all the same, so that a modal loop does not wait for ever.
            ADD_FAILURE() << name << " is disabled";
            if (auto *dialog = qobject_cast<QDialog *>(w->window()))
                dialog->reject();
            return;
        }
        button->click();
    }

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QTemporaryDir> emptyHome;
    QStringList topics;

private:
    QByteArray m_savedHome;
    QByteArray m_savedConfig;
    bool m_hadConfig = false;
};
