#include "main/editor/EditorFixture.h"
#include "platform/SpellChecker.h"
#include "shared/util/modExtLib_Registry.h"

#include <QLineEdit>
#include <QPushButton>

#include <map>

namespace {

// The editor with the message answerer working the checker's dialog from a list of
// replacements ("" deletes) and counting the completion messages.
class SpellCheckTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // AlwaysSpellCheck at 1 switches checking off, so both values are put back to 0 in case an
        // earlier test left them changed.
        modExtLib::WriteRegValue(modBrevant::MessagesKey, QStringLiteral("AlwaysSpellCheck"), 0, 4);
        modExtLib::WriteRegValue(modBrevant::MessagesKey, QStringLiteral("SpellCheck"), 0, 4);
        MessageBox::setAnswerer([this](const MessageBox::Request &r) -> QVariant {
            if (r.formName == QLatin1String("frmDontShow")) {
                messages << r.text;
                // dontShow stays false so that the message can appear again in a later run of the
                // same test.
                return QVariantMap{{QStringLiteral("choice"), 0}, {QStringLiteral("dontShow"), false}};
            }
            auto *d = qobject_cast<SpellCheckDialog *>(r.extra.value<QObject *>());
            // EXPECT with a return by hand, because ASSERT returns no value and can't be used in a
            // function that must return a QVariant.
            EXPECT_TRUE(d) << r.formName.toStdString();
            if (!d)
                return {};
            // What the user sees selected in the text when the dialog asks.
            selected << rtc->selText();
            const auto answer = answers.find(rtc->selText());
            if (answer == answers.end()) {
                d->cmdIgnore->click();
                return {};
            }
            const QString a = answer->second;
            if (a.isEmpty()) {
                d->cmdDelete->click();
            } else {
                d->txtChangeTo->setText(a);
                d->cmdChange->click();
            }
            return {};
        });
    }
    void TearDown() override
    {
        // The answerer captures this test object, so it is removed before the fixture goes down.
        MessageBox::setAnswerer({});
        EditorTest::TearDown();
    }
    void put(const QString &text)
    {
        // A length of -1 selects to the end, so the new text replaces all that an earlier case
        // left.
        rtc->setSelStart(0);
        rtc->setSelLength(-1);
        rtc->setSelText(text);
    }
    void check() { form->toolbarButton(QStringLiteral("SpellCheck"))->trigger(); }

    std::map<QString, QString> answers; // word -> replacement, "" deletes; others ignored
    QStringList selected;
    QStringList messages;
};

}

TEST_F(SpellCheckTest, CorrectionsLandInTheTextAfterAccentedWords)
{
    // The accented words come first to catch offsets counted in bytes: "teh" starts at character
    // 11 but at UTF-8 byte 13. Deleting "wrdd" then shifts "recieve", which must still be found
    // and leaves two spaces behind.
    put(QString::fromUtf8("Caf\u00e9 cr\u00e8me teh wrdd here\nrecieve it"));
    answers = {{"teh", "the"}, {"wrdd", ""}, {"recieve", "receive"}};
    check();
    EXPECT_EQ(selected, (QStringList{QString::fromUtf8("Caf\u00e9"), QString::fromUtf8("cr\u00e8me"), "teh", "wrdd",
                                     "recieve"}));
    EXPECT_EQ(rtc->text(), QString::fromUtf8("Caf\u00e9 cr\u00e8me the  here\nreceive it"));
    EXPECT_TRUE(messages.isEmpty()) << "a run that met a misspelling announces nothing";
}

TEST_F(SpellCheckTest, CompletionMessageOnlyForACleanRun)
{
    struct Case {
        const char *text;
        int messages;
    };
    QStringList all;
    for (const Case &c : {Case{"All is well here.", 1}, Case{"  \n \n", 1}, Case{"", 0}}) {
        // Saves the messages of the case before, as clear would lose them. The first round adds
        // nothing, so entry 0 of all comes from the first text.
        all << messages;
        messages.clear();
        put(QString::fromUtf8(c.text));
        check();
        EXPECT_EQ(messages.size(), c.messages) << c.text;
        EXPECT_TRUE(selected.isEmpty());
    }
    EXPECT_EQ(all.value(0), QStringLiteral("Spell check has completed and found no misspellings!"));
}

TEST_F(SpellCheckTest, SwitchedOffByTheRegistry)
{
    modExtLib::WriteRegValue(modBrevant::MessagesKey, QStringLiteral("AlwaysSpellCheck"), 1, 4);
    put(QStringLiteral("teh end"));
    check();
    // The direct call has to obey the setting just as the toolbar button does.
    form->SpellCheck(0);
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(rtc->text(), QStringLiteral("teh end"));
}

TEST_F(SpellCheckTest, OnlyTheTextControlIsChecked)
{
    // The title field holds a misspelling; the text does not.
    ASSERT_TRUE(form->txtTitle);
    // Had the title been checked, its words would appear in selected and the completion message
    // would be missing.
    form->txtTitle->setText(QStringLiteral("Teh tilte"));
    put(QStringLiteral("Fine words."));
    check();
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_EQ(messages.size(), 1);
}
