#include "AccountsFixture.h"

#include "main/accounts/frmViewLog.h"
#include "platform/Registry.h"
#include "platform/Twips.h"
#include "shared/util/modExtLib_Window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>

using ViewLog = AccountsTest;

namespace {

void run(frmViewLog &v, const std::function<void(frmViewLog *, QPlainTextEdit *)> &act)
{
    OnNextModal([act](QDialog *dialog) {
        auto *f = qobject_cast<frmViewLog *>(dialog);
        ASSERT_NE(f, nullptr);
        auto *text = f->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
        ASSERT_NE(text, nullptr);
        act(f, text);
        if (dialog->isVisible())
            dialog->reject();
    });
    v.exec();
}

}

TEST_F(ViewLog, TheTwoModesDifferInCaptionAndHeadingAlone)
{
    for (const bool email : {false, true}) {
        frmViewLog v;
        v.MyLog = QStringLiteral("220 ready\r\nEHLO me");
        v.ViewText = email;
        topics.clear();
        run(v, [&](frmViewLog *f, QPlainTextEdit *text) {
            EXPECT_EQ(f->windowTitle(), email ? QStringLiteral("View Email") : QStringLiteral("View Log"));
            EXPECT_EQ(f->findChild<QLabel *>("Label1")->text(),
                      email ? QStringLiteral("This is the text of the email that will be sent in your support request.")
                            : QStringLiteral("What you see below is the conversation between your computer and the mail server."));
            EXPECT_EQ(text->toPlainText(), QStringLiteral("220 ready\nEHLO me"));
            EXPECT_TRUE(text->isReadOnly());
            QTest::keyClick(text, Qt::Key_F1);
            EXPECT_EQ(topics, QStringList{QStringLiteral("v2/mailing_list_settings.htm")});
        });
    }
}

TEST_F(ViewLog, CtrlAAloneSelectsTheWholeTextAndTypingChangesNothing)
{
    frmViewLog v;
    v.MyLog = QStringLiteral("line one\r\nline two");
    run(v, [](frmViewLog *, QPlainTextEdit *text) {
        text->setFocus();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_FALSE(text->textCursor().hasSelection());
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_FALSE(text->textCursor().hasSelection());
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(text->textCursor().selectedText().size(), QStringLiteral("line one\nline two").size());
        QTest::keyClicks(text, QStringLiteral("xyz"));
        EXPECT_EQ(text->toPlainText(), QStringLiteral("line one\nline two"));
    });
}

TEST_F(ViewLog, KeepsItsPlaceUnlessStoredAtTheEdge)
{
    const QString key = modExtLib::MetricsKey + QStringLiteral("\\frmViewLog");
    const auto store = [&](int left, int top) {
        Registry::write(Registry::Root::CurrentUser, key, QStringLiteral("Maximized"), 0, Registry::DWord);
        Registry::write(Registry::Root::CurrentUser, key, QStringLiteral("Left"), Twips::fromPixelsX(left), Registry::DWord);
        Registry::write(Registry::Root::CurrentUser, key, QStringLiteral("Top"), Twips::fromPixelsY(top), Registry::DWord);
    };
    const auto near = [](QPoint a, QPoint b) { return (a - b).manhattanLength() <= 4; };
    QPoint centred;
    QSize size;
    {
        frmViewLog v;
        run(v, [&](frmViewLog *f, QPlainTextEdit *) {
            centred = f->geometry().topLeft();
            size = f->size();
        });
    }
    // Closing saved the place.
    EXPECT_TRUE(Registry::read(Registry::Root::CurrentUser, key, QStringLiteral("Left")).isValid());
    const struct {
        const char *why;
        int left, top;
        bool atStored;
    } cases[] = {
        {"a place inside the screen is taken", 60, 50, true},
        {"a place at the left edge is not", 0, 50, false},
        {"a place at the top edge is not", 60, 0, false},
    };
    for (const auto &c : cases) {
        store(c.left, c.top);
        frmViewLog v;
        run(v, [&](frmViewLog *f, QPlainTextEdit *) {
            EXPECT_TRUE(near(f->geometry().topLeft(), c.atStored ? QPoint(c.left, c.top) : centred))
                << c.why << " " << f->geometry().left() << "," << f->geometry().top();
            EXPECT_EQ(f->size(), size) << c.why;
        });
    }
}
