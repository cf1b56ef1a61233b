/*
 * Feeds a damaged mailing-list file to clsSettings and follows the error through the program's own
 * reporter to the question, the cursor and the log. The broken file must lie on disk before
 * setMailingListID, because that call does the load, and the answer to the message box has to be
 * queued before it too.
 */
#include "support/SettingsFileFixture.h"

#include "platform/Codec1252.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "support/TestEnvironment.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace SettingsFileFixture;

// With no reporter of a test's own, a settings loader's error reaches the program's error
// reporter: it is logged, the user is asked, and Abort gives the normal pointer back.
TEST(SettingsErrors, LoadErrorsGoToTheProgramsReporter)
{
    modBrevant::ResetErrorReporter();
    QDir().mkpath(dataFolder() + "Settings");
    QFile f(settingsPath("m5.bvl"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    f.close();

    // Override cursors form a stack in Qt. With two pushed, a reporter that restored just once
    // would leave a wait cursor for the check below to find.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ScopedAnswers answers;
    answers.expect("The settings file " + settingsPath("m5.bvl") + " is damaged (cannot uncompress corrupt data)", MessageBox::Abort);
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.setMailingListID(5);
    EXPECT_EQ(answers.count(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The check above does not end the test when it fails, so this empties the stack before later
    // tests run.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();

    QFile log(modBrevant::ErrorLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Codec1252::toUnicode(log.readAll())
                    .contains("\"ctlMailingListSettings_MailingListID\",-2147221501,\"The settings file " + settingsPath("m5.bvl") +
                              " is damaged (cannot uncompress corrupt data) and cannot be read. A copy of it is kept as " +
                              settingsPath("m5.bvl.damaged") + ".\""));
    modBrevant::ResetErrorReporter();
}
