/*
 * Checks what a caller sees of the article editor's showModal, once with the real window and once
 * with an answerer in its place. The fixture opens the main database before each test and closes
 * it after. Both tests read OK and the visibility after showModal has returned, and what
 * MessageBox::setAnswerer was last given decides which way showModal goes.
 */
#include "main/editor/frmNewContent.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The issue content page opens the editor for an article and waits for it to close.
class EditorCalling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modSetup::PrepareDataFolder();
        data = modBrevant::GetFolder(modBrevant::DataFolder);
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("caller.main"));
    }
    void TearDown() override { modBrevant::m_oMainDatabase.close(); }

    QString data;
};

TEST_F(EditorCalling, ShowModalWaitsUntilTheWindowCloses)
{
    const MessageBox::Answerer failing = [](const MessageBox::Request &r) {
        ADD_FAILURE() << "Unexpected box: " << r.text.toStdString();
        return QVariant();
    };
    MessageBox::setAnswerer({}); // the real modal showing
    frmNewContent editor;
    editor.setWorkingFolder(data);
    bool shownModal = false;
    // showModal blocks, so the check and the click are queued beforehand and run inside its event
    // loop. The visible and modal state has to be sampled here, because both are gone once Cancel
    // closes the window.
    QTimer::singleShot(50, &editor, [&] {
        shownModal = editor.isVisible() && QApplication::modalWindow() == editor.windowHandle();
        editor.cmdCancel->click();
    });
    editor.showModal();
    MessageBox::setAnswerer(failing);
    EXPECT_TRUE(shownModal);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(editor.OK);
}

TEST_F(EditorCalling, ATestAnswersTheEditorInsteadOfShowingIt)
{
    frmNewContent editor;
    editor.MyCaption = QStringLiteral("New Article");
    bool asked = false;
    MessageBox::setAnswerer([&](const MessageBox::Request &r) {
        // The request carries the editor itself in extra, so OK set on it here is the same field
        // the caller reads afterwards.
        asked = r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmNewContent")
                && r.title == QLatin1String("New Article") && r.extra.value<QObject *>() == &editor;
        editor.OK = true;
        return QVariant();
    });
    editor.showModal();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(editor.OK);
    EXPECT_FALSE(editor.isVisible());
}

}
