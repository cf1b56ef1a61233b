#pragma once

#include "main/ground/NavigationTree.h"
#include "main/shell/frmBrevant.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSetup.h"
#include "support/ExpectedBoxes.h"
#include "support/TestEnvironment.h"
#include "support/ModalDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>

// A data folder made by the set-up step, main windows started on it, and the message boxes
// and forms they ask answered: the proof-address window by `proofAnswer`, every other box by
// the next expected answer (a box no test expected fails the test).
class BrevantTest : public ::testing::Test, protected ExpectedBoxes
{
protected:
    void SetUp() override
    {
        frmBrevant::setEndHook([this](int code) {
            ++ends;
            lastExitCode = code;
        });
        MessageBox::setAnswerer([this](const MessageBox::Request &r) { return answer(r); });
    }

    void TearDown() override
    {
        windows.clear();
        checkAllShown();
        frmBrevant::setEndHook({});
        frmBrevant::setQuotationFile(QString());
    }

    // The child side of a test that starts this program again on its own data folder
    // (support/ChildTest.h): BREVANT_HOME becomes the folder the test gave in `variable`, and the
    // child's fixture goes on with its own set-up. False when none was given: run on its own, the
    // child has nothing to do, and only this base is set up.
    bool setUpAsChild(const char *variable)
    {
        const QString home = qEnvironmentVariable(variable);
        if (home.isEmpty()) {
            BrevantTest::SetUp();
            return false;
        }
        qputenv("BREVANT_HOME", home.toLocal8Bit());
        return true;
    }

    QVariant answer(const MessageBox::Request &r)
    {
        seen.push_back(r);
        if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmEmail")) {
            ++proofQuestions;
            return proofAnswer;
        }
        return nextAnswer(r);
    }

    QString dataFolder() const { return Folders::defaultDataFolder(); }

    // The data folder the set-up step makes: both databases at the current schema.
    void prepareData() { modSetup::PrepareDataFolder(); }

    frmBrevant *start(frmBrevant::StartResult expectedResult = frmBrevant::StartResult::Running)
    {
        windows.push_back(std::make_unique<frmBrevant>());
        frmBrevant *w = windows.back().get();
        EXPECT_EQ(w->Form_Load(), expectedResult);
        if (expectedResult == frmBrevant::StartResult::Running) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
            QCoreApplication::processEvents();
        }
        return w;
    }

    // Closes the window the way its close box does; its shut-down runs and ends the program.
    void close(frmBrevant *w)
    {
        const int before = ends;
        w->close();
        EXPECT_EQ(ends, before + 1);
        EXPECT_TRUE(w->hasEnded());
    }

    // Selects the node and shows its pane as a click does.
    static void click(frmBrevant *w, const QString &key)
    {
        QTreeWidgetItem *n = w->node(key);
        ASSERT_NE(n, nullptr) << key.toStdString();
        w->TreeView1()->setCurrentItem(n);
        w->TreeView1_NodeClick(n);
    }

    static Db db() { return modBrevant::m_oMainDatabase; }

    // A control of the window by its name.
    template <typename T = QWidget>
    static T *child(const QWidget *w, const char *name)
    {
        T *found = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static QVariant userValue(const QString &key, const QString &name)
    {
        return Registry::read(Registry::Root::CurrentUser, key, name);
    }

    // Acts on the next modal dialog as soon as it is up (by default: closes it with Cancel),
    // recording its name, so that no test waits on a modal loop.
    void onNextModal(std::function<void(QDialog *)> act = {}, int tries = 300) { OnNextModal(std::move(act), tries, &dialogs); }

    std::vector<std::unique_ptr<frmBrevant>> windows;
    std::vector<QString> dialogs;
    QVariant proofAnswer = QStringLiteral("proof@example.com");
    int proofQuestions = 0;
    int ends = 0;
    int lastExitCode = -1;
};
