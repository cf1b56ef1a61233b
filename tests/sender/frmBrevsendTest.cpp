/*
 * Drives the sender's window on top of a real clsBrevsend whose mail links are fakes, and checks
 * both directions between them: the run's state showing in the controls, and the user's close or
 * click reaching the run. The fixture saves list settings, builds the run and then the form on it.
 * A test adds its job or update file before it calls Form_Load, which starts the work.
 */
#include "FakeMailLinks.h"
#include "SenderFixture.h"

#include "platform/Folders.h"
#include "sender/frmBrevsend.h"
#include "shared/settings/clsSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

class frmBrevsendTest : public SenderFixture
{
protected:
    void SetUp() override
    {
        SenderFixture::SetUp();
        saveList(1, [](clsSettings &s) {
            s.m_sSendingSMTPServer = "smtp.example.org";
            s.m_sSendingEmail = "news@example.org";
            s.m_lSendingSeconds = 0;
            s.m_lSendingBatchNumber = 0;
        });
        run = makeRun(smtp, pop);
        form = std::make_unique<frmBrevsend>(run.get());
    }

    template <class T>
    T *control(const char *name) const
    {
        T *c = form->findChild<T *>(name);
        // ASSERT_NE would not compile in a function that returns a value, so a wrong name or type
        // is reported here and null is still returned.
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // The form holds a pointer to the run, so it is declared after it: members are destroyed in
    // reverse order, and the form goes first.
    std::unique_ptr<clsBrevsend> run;
    std::unique_ptr<frmBrevsend> form;
    FakeSmtpLink *smtp = nullptr;
    FakePopLink *pop = nullptr;
};

TEST_F(frmBrevsendTest, LayoutInTwips)
{
    EXPECT_EQ(form->windowTitle(), "Publish");
    EXPECT_EQ(form->size(), QSize(517, 53));
    EXPECT_EQ(control<QLabel>("labStatus")->text(), "Ready");
    EXPECT_EQ(control<QLabel>("labStatus")->pos(), QPoint(5, 5));
    // The button keeps its right edge and grows to its text; the bar keeps the gap before it.
    QPushButton *stop = control<QPushButton>("cmdStop");
    // With a size hint of 90 the button starts at 421 and the bar is 412 wide, ending at 417, four
    // pixels short of it.
    const int stopWidth = qMax(71, stop->sizeHint().width());
    EXPECT_EQ(stop->geometry(), QRect(511 - stopWidth, 20, stopWidth, 21));
    EXPECT_EQ(control<QProgressBar>("prgStatus")->geometry(), QRect(5, 20, stop->x() - 4 - 5, 26));
    EXPECT_FALSE(control<QCheckBox>("chkStop")->isVisible());
}

TEST_F(frmBrevsendTest, ShowsTheRunAndPassesTheUsersRequestsOn)
{
    addMember(1, "ann@example.org");
    addMember(1, "bob@example.org");
    addMember(1, "zoe@example.org");
    writeJob(issueJob(), lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"}));
    bool closeRefused = false;
    // This runs inside Form_Load, while the first mail is being sent, so the close arrives in
    // mid-run. The run ends after that mail, and bob and zoe get none.
    smtp->onSend = [&](const OutgoingMail &m) {
        if (m.to == "ann@example.org") {
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(form->windowTitle(), "Garden News: Publish");
            closeRefused = !form->close(); // the user's close only asks to stop
            EXPECT_TRUE(control<QCheckBox>("chkStop")->isChecked());
        }
    };
    bool unloaded = false;
    QObject::connect(run.get(), &clsBrevsend::unloaded, [&] { unloaded = true; });
    run->Form_Load();
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(unloaded);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
    EXPECT_EQ(smtp->recipients(), QStringList{"ann@example.org"});
    // The fixture still owns the hidden form, so its controls can be read after the unload; the
    // bar stands at 1 of 3 recipients.
    EXPECT_EQ(control<QLabel>("labStatus")->text(), "Disconnecting...");
    EXPECT_EQ(control<QProgressBar>("prgStatus")->maximum(), 3);
    EXPECT_EQ(control<QProgressBar>("prgStatus")->value(), 1);
}

TEST_F(frmBrevsendTest, StopButtonDuringABatchPause)
{
    // The run already exists here, so the test relies on these settings being read after its
    // construction. A batch of one makes it pause after ann.
    saveList(1, [](clsSettings &s) {
        s.m_sSendingSMTPServer = "smtp.example.org";
        s.m_lSendingSeconds = 0;
        s.m_lSendingBatchNumber = 1;
        s.m_lSendingBatchMinutes = 10;
    });
    writeJob(issueJob(), lines(7, {"ann@example.org", "bob@example.org"}));
    run->Form_Load();
    EXPECT_EQ(control<QLabel>("labStatus")->text(), "10 minutes until next send...");
    // Form_Load has returned during the pause, and the click must end the run at once, not after
    // the ten minutes.
    QTest::mouseClick(control<QPushButton>("cmdStop"), Qt::LeftButton);
    EXPECT_TRUE(run->isUnloaded());
    EXPECT_EQ(sessions(), QStringList{"7 1 0"});
}

TEST_F(frmBrevsendTest, UpdateModeWidensTheProgressBar)
{
    // A file in the update folder is what switches Form_Load to update mode, so it has to be there
    // first.
    writeFile(Folders::programFolder() + "update/brevant.exe", "new");
    run->Form_Load();
    EXPECT_EQ(form->windowTitle(), "Updating Brevant");
    EXPECT_FALSE(control<QPushButton>("cmdStop")->isVisible());
    // With the button hidden, the bar takes its room too and keeps a margin of 5 on both sides:
    // 507 pixels.
    EXPECT_EQ(control<QProgressBar>("prgStatus")->width(), 517 - 2 * 5);
}

}
