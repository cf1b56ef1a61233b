// The content editor's spell check: the checker runs its own dialog, and the editor selects
// each word it reports and applies each change it announces, so the text follows the run.

#include "main/editor/frmNewContent.h"

#include "platform/SpellChecker.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Registry.h"

void frmNewContent::SpellCheck(qint32 OtherHwnd)
{
    // The run works on this copy of the text, taken before the checker starts. Later changes reach
    // the control through the four handlers below.
    Q_UNUSED(OtherHwnd);
    const QString text = TXTextControl1->text();
    const QVariant always = modExtLib::ReadRegValue(modBrevant::MessagesKey, QStringLiteral("AlwaysSpellCheck"));
    if (always.isValid() && always.toInt() != 0)
        return;
    if (text.isEmpty())
        return;

    // The checker is made on the first run and kept. The connections belong inside this block:
    // made again on a second run, they would apply each replacement twice.
    if (!WSpell1) {
        WSpell1 = new SpellChecker(this);
        connect(WSpell1, &SpellChecker::MisspelledWord, this, &frmNewContent::WSpell1_MisspelledWord);
        connect(WSpell1, &SpellChecker::ReplaceWord, this, &frmNewContent::WSpell1_ReplaceWord);
        connect(WSpell1, &SpellChecker::DeleteWord, this, &frmNewContent::WSpell1_DeleteWord);
        connect(WSpell1, &SpellChecker::UndoChange, this, &frmNewContent::WSpell1_UndoChange);
    }
    WSpell1->Text = text;
    WSpell1->start();
    // The result is read directly after start() returns, so the message relies on the run being
    // over by then.
    if (WSpell1->result() == 0)
        modBrevant::ShowMessage(QStringLiteral("SpellCheck"), QStringLiteral("OK"), QStringLiteral("Spell Check Complete"),
                                QStringLiteral("Spell check has completed and found no misspellings!"), 1, 0, false, 0);
}

void frmNewContent::WSpell1_MisspelledWord(int offset, const QString &word)
{
    TXTextControl1->setSelStart(offset);
    TXTextControl1->setSelLength(int(word.size()));
}

// The offset is used as it comes, so it has to count in the control's text as it stands after
// earlier changes. The selection takes the old word's length: "teh" at 10 selects 10 to 12,
// whatever the replacement's length.
void frmNewContent::WSpell1_ReplaceWord(int offset, const QString &word, const QString &replacement)
{
    TXTextControl1->setSelStart(offset);
    TXTextControl1->setSelLength(int(word.size()));
    TXTextControl1->setSelText(replacement);
}

void frmNewContent::WSpell1_DeleteWord(int offset, const QString &word)
{
    TXTextControl1->setSelStart(offset);
    TXTextControl1->setSelLength(int(word.size()));
    TXTextControl1->setSelText(QString());
}

// The reverse of a change: it selects what was put in and writes back what was there. After a
// deletion the inserted text is empty, so nothing is selected and the old word goes in at the
// offset.
void frmNewContent::WSpell1_UndoChange(int offset, const QString &inserted, const QString &replaced)
{
    TXTextControl1->setSelStart(offset);
    TXTextControl1->setSelLength(int(inserted.size()));
    TXTextControl1->setSelText(replaced);
}
