/*
 * Runs the spell checker over short texts and checks which words it flags, where, and what the
 * text becomes. The checker asks for a decision on each doubtful word and announces the outcome as
 * a signal with an offset, which an owner can apply to its own copy of the text. Most tests answer
 * from a script through an overridden ask(); the dialog tests use the real window, reached through
 * the message box answerer. Offsets refer to the text as it stands after the earlier changes, so
 * events must be followed in order.
 */
#include "platform/MessageBox.h"
#include "platform/SpellChecker.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace {

// A checker whose user answers from a script, and which records every event as the text an
// owner would hold after following it.
class ScriptedChecker : public SpellChecker
{
public:
    // One answer to one question. The replacement matters for Change; the scripts leave it empty
    // for the other actions.
    struct Step {
        Action action;
        QString replacement;
    };
    // Used up from the front, one step per question. Once it is empty, the remaining words are
    // ignored.
    std::deque<Step> script;
    QStringList asked;
    QStringList events;
    QString followed; // the owner's copy of the text, kept in step with the events

    // Each handler first checks that the offset selects the expected word in the copy, and then
    // makes the same edit there. An offset that is wrong after an earlier change therefore fails
    // at the very event that carries it.
    ScriptedChecker()
    {
        connect(this, &SpellChecker::MisspelledWord, this, [this](int offset, const QString &word) {
            events << QStringLiteral("Misspelled %1 %2").arg(offset).arg(word);
            EXPECT_EQ(followed.mid(offset, word.size()), word) << "offset does not select the word";
        });
        connect(this, &SpellChecker::ReplaceWord, this, [this](int offset, const QString &word, const QString &by) {
            events << QStringLiteral("Replace %1 %2 %3").arg(offset).arg(word, by);
            EXPECT_EQ(followed.mid(offset, word.size()), word);
            followed.replace(offset, word.size(), by);
        });
        connect(this, &SpellChecker::DeleteWord, this, [this](int offset, const QString &word) {
            events << QStringLiteral("Delete %1 %2").arg(offset).arg(word);
            EXPECT_EQ(followed.mid(offset, word.size()), word);
            followed.remove(offset, word.size());
        });
        // The first string is what stands in the text now, the second what stood there before.
        // After a delete the first is empty, so the replace becomes a plain insertion.
        connect(this, &SpellChecker::UndoChange, this, [this](int offset, const QString &in, const QString &was) {
            events << QStringLiteral("Undo %1 %2 %3").arg(offset).arg(in, was);
            EXPECT_EQ(followed.mid(offset, in.size()), in);
            followed.replace(offset, in.size(), was);
        });
    }

    // The copy must start out equal to the checker's own text, or the offsets would not fit it.
    // Returns what start() returns.
    int run(const QString &text)
    {
        Text = followed = text;
        return start();
    }

protected:
    // Takes the place of the dialog: notes the word, then hands out the next scripted action.
    // Suggestions are not looked at.
    Action ask(const QString &word, const Suggestions &, bool, QString &replacement) override
    {
        asked << word;
        if (script.empty())
            return Ignore;
        const Step s = script.front();
        script.pop_front();
        replacement = s.replacement;
        return s.action;
    }
};

}

TEST(SpellChecker, KnowsTheSystemDictionary)
{
    SpellChecker checker;
    ASSERT_TRUE(checker.isLoaded()) << "en_US dictionary missing";
    // The apostrophe counts as part of the word in both its straight and its curly form.
    for (const char *good : {"newsletter", "the", "don't", "don\u2019t", "Monday"})
        EXPECT_TRUE(checker.spell(QString::fromUtf8(good))) << good;
    // Capitals matter here: "Monday" is accepted above, "monday" is not.
    for (const char *bad : {"teh", "recieve", "monday"})
        EXPECT_FALSE(checker.spell(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(checker.suggest(QStringLiteral("recieve")).contains(QStringLiteral("receive")));
}

TEST(SpellChecker, OffsetsCountCharactersAfterAccentedLetters)
{
    // Accented letters take two bytes in the dictionary's encoding but one character in the
    // text: the words after them must still be reported where they stand. (The en_US
    // dictionary knows none of the accented words, so they are flagged too.)
    ScriptedChecker checker;
    // Counted in characters, "Café " takes 5, "naïve " 6 and "résumé " 7, so "teh" stands at 18.
    // Counted in bytes, the four accented letters would push it to 22. "1st" is passed over, which
    // leaves five flagged words.
    EXPECT_EQ(checker.run(QString::fromUtf8("Caf\u00e9 na\u00efve r\u00e9sum\u00e9 teh 1st recieve")), 5);
    EXPECT_EQ(checker.events, (QStringList{QString::fromUtf8("Misspelled 0 Caf\u00e9"),
                                           QString::fromUtf8("Misspelled 5 na\u00efve"),
                                           QString::fromUtf8("Misspelled 11 r\u00e9sum\u00e9"), "Misspelled 18 teh",
                                           "Misspelled 26 recieve"}));
}

TEST(SpellChecker, CleanAndWordlessTextsFlagNothing)
{
    ScriptedChecker checker;
    // An ordinary sentence, blank lines alone, and numbers with a time: none of them may raise an
    // event, and the result is 0.
    for (const char *text : {"The quick brown fox.", "   \n\n  ", "2024 12:30"}) {
        EXPECT_EQ(checker.run(QString::fromUtf8(text)), 0) << text;
        EXPECT_TRUE(checker.events.isEmpty()) << text;
    }
}

TEST(SpellChecker, ChangesKeepLaterOffsetsValidAndUndoRestores)
{
    ScriptedChecker checker;
    // Deleting "wrdd" leaves both spaces, "the  to recieve", so "recieve" is reported at 8. Undo
    // puts the word back at 4 and asks about it again. With "word" in its place, "recieve" stands
    // at 12.
    checker.script = {{SpellChecker::Change, "the"},           // teh -> the
                      {SpellChecker::Delete, {}},              // wrdd removed, spaces kept
                      {SpellChecker::Undo, {}},                // at "recieve": undo the delete
                      {SpellChecker::Change, "word"},          // wrdd again -> word
                      {SpellChecker::Change, "receive"}};      // recieve -> receive
    EXPECT_NE(checker.run(QStringLiteral("teh wrdd to recieve")), 0);
    // The two spaces in "Undo 4  wrdd" enclose an empty string: after the delete, nothing stood at
    // that place.
    EXPECT_EQ(checker.events, (QStringList{"Misspelled 0 teh", "Replace 0 teh the", "Misspelled 4 wrdd",
                                           "Delete 4 wrdd", "Misspelled 8 recieve", "Undo 4  wrdd",
                                           "Misspelled 4 wrdd", "Replace 4 wrdd word", "Misspelled 12 recieve",
                                           "Replace 12 recieve receive"}));
    EXPECT_EQ(checker.followed, QStringLiteral("the word to receive"));
    // The checker's own text and the copy built from its signals must end up the same.
    EXPECT_EQ(checker.Text, checker.followed);
}

TEST(SpellChecker, IgnoreAllAndCancel)
{
    ScriptedChecker checker;
    checker.script = {{SpellChecker::IgnoreAll, {}}, {SpellChecker::Cancel, {}}};
    // Ignore All settles "zorp" for the whole run, so its second appearance is neither asked about
    // nor counted. Cancel at "teh" ends the run before "recieve" is reached, which makes two.
    EXPECT_EQ(checker.run(QStringLiteral("zorp teh zorp recieve")), 2);
    EXPECT_EQ(checker.asked, (QStringList{"zorp", "teh"}));
    EXPECT_EQ(checker.followed, QStringLiteral("zorp teh zorp recieve"));
}

TEST(SpellChecker, WithoutADictionaryTheRunDoesNotPassAsClean)
{
    ScriptedChecker checker;
    EXPECT_FALSE(checker.loadDictionary(QStringLiteral("/nonexistent/xx_XX")));
    // -1 keeps "could not check" apart from 0, which means that nothing was found.
    EXPECT_EQ(checker.run(QStringLiteral("teh")), -1);
    EXPECT_TRUE(checker.events.isEmpty());
}

TEST(SpellCheckDialog, AnsweredThroughTheRealControls)
{
    // The user edits the proposed word and presses Change in the checker's own dialog.
    QStringList seen;
    // The answerer is called in place of a user and finds the live dialog in the request. It works
    // the controls directly, so the value it returns is left empty.
    MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
        seen << r.formName;
        auto *d = qobject_cast<SpellCheckDialog *>(r.extra.value<QObject *>());
        EXPECT_TRUE(d);
        if (!d)
            return {};
        EXPECT_TRUE(d->lblWord->text().contains(QLatin1String("recieve")));
        // No change has been made yet in this run, so there is nothing to undo.
        EXPECT_FALSE(d->cmdUndo->isEnabled());
        // The first suggestion, which comes once the dialog is up.
        EXPECT_TRUE(QTest::qWaitFor([&] { return d->txtChangeTo->text() == QLatin1String("receive"); }));
        // Typed over the suggestion, to show that Change takes the contents of the field and not
        // the proposed word.
        d->txtChangeTo->setText(QStringLiteral("get"));
        d->cmdChange->click();
        return {};
    });
    SpellChecker checker;
    QStringList replaced;
    QObject::connect(&checker, &SpellChecker::ReplaceWord, [&](int offset, const QString &w, const QString &by) {
        replaced << QStringLiteral("%1 %2 %3").arg(offset).arg(w, by);
    });
    checker.Text = QStringLiteral("We recieve mail");
    EXPECT_EQ(checker.start(), 1);
    // The answerer holds references to this test's local variables, so it is removed before they
    // go out of scope.
    MessageBox::setAnswerer({});
    EXPECT_EQ(seen, QStringList{"SpellCheckDialog"});
    // "We " takes three characters, so the word stands at 3.
    EXPECT_EQ(replaced, QStringList{"3 recieve get"});
    EXPECT_EQ(checker.Text, QStringLiteral("We get mail"));
}

TEST(SpellCheckDialog, ClosedWithoutAChoiceCancelsTheRun)
{
    int asked = 0;
    // Returns without pressing a button, which is how a dialog closed by its user looks to the
    // checker.
    MessageBox::setAnswerer([&](const MessageBox::Request &) -> QVariant {
        ++asked;
        return {};
    });
    SpellChecker checker;
    checker.Text = QStringLiteral("teh recieve");
    // The first word was flagged and counted before the run was cancelled. The second is never
    // asked about, and the text stays as it was.
    EXPECT_EQ(checker.start(), 1);
    MessageBox::setAnswerer({});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(checker.Text, QStringLiteral("teh recieve"));
}
