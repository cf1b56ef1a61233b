/*
 * Walks through Text word by word, checks each against a Hunspell dictionary and asks the user
 * about those it doesn't know. start() drives the run: nextWord() finds a word, spell() judges it,
 * ask() shows a SpellCheckDialog, and the answer is applied to Text and announced by a signal. The
 * dialog opens before its suggestions are worked out and fills them in once it is up. Without a
 * dictionary the run ends at once with -1.
 */
#include "platform/SpellChecker.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <hunspell/hunspell.hxx>

SpellChecker::SpellChecker(QObject *parent) : QObject(parent)
{
    loadDictionary(defaultDictionary());
}

SpellChecker::~SpellChecker() = default;

QString SpellChecker::defaultDictionary()
{
    return QStringLiteral("/usr/share/hunspell/en_US");
}

// `basePath` has no extension, as in defaultDictionary(); both the .aff and the .dic file must
// exist.
bool SpellChecker::loadDictionary(const QString &basePath)
{
    const QString aff = basePath + QStringLiteral(".aff");
    const QString dic = basePath + QStringLiteral(".dic");
    // Dropped before the files are looked for, so a failed load leaves no dictionary at all and
    // not the previous one.
    m_hunspell.reset();
    if (!QFile::exists(aff) || !QFile::exists(dic))
        return false;
    m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    return true;
}

namespace {

// The dictionary knows the typewriter apostrophe only.
std::string dictionaryForm(const QString &word)
{
    QString w = word;
    w.replace(QChar(0x2019), QLatin1Char('\''));
    return w.toStdString();
}

}

bool SpellChecker::spell(const QString &word) const
{
    // Without a dictionary nothing can be judged, so nothing is flagged.
    return !m_hunspell || m_hunspell->spell(dictionaryForm(word));
}

// Empty when there is no dictionary, as when Hunspell has nothing to offer.
QStringList SpellChecker::suggest(const QString &word) const
{
    QStringList out;
    if (m_hunspell)
        for (const std::string &s : m_hunspell->suggest(dictionaryForm(word)))
            out << QString::fromStdString(s);
    return out;
}

namespace {

// The length (1, or 2 for a pair of surrogates) of the character at i when it belongs in a
// word: a letter or a mark, or with digits allowed a digit; 0 otherwise.
int wordCharacter(const QString &text, qsizetype i, bool digits)
{
    if (i >= text.size())
        return 0;
    char32_t c = text.at(i).unicode();
    int length = 1;
    // A lone surrogate is not combined; it is no letter, mark or digit by itself and so gives 0.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
        length = 2;
    }
    return QChar::isLetter(c) || QChar::isMark(c) || (digits && QChar::isNumber(c)) ? length : 0;
}

// The next word at or after `from`: a run of letters (accented ones too) and digits, with
// inner apostrophes followed by letters. Scanned by hand, once over the text: a regular
// expression matched from an offset looked at the whole rest of the text each time.
bool nextWord(const QString &text, qsizetype from, qsizetype &start, qsizetype &end)
{
    qsizetype i = from;
    // Stepping by one unit is enough here: in a skipped surrogate pair the second half is no word
    // character either.
    while (i < text.size() && wordCharacter(text, i, true) == 0)
        ++i;
    if (i >= text.size())
        return false;
    start = i;
    while (int n = wordCharacter(text, i, true))
        i += n;
    // An apostrophe joins only when a letter follows: "don't" is one word, "dogs'" ends before the
    // apostrophe, and "'tis" starts at the t. After it only letters are taken, so "a'b2" gives
    // "a'b" and then "2".
    while (i + 1 < text.size() && (text.at(i) == u'\'' || text.at(i) == QChar(0x2019)) && wordCharacter(text, i + 1, false)) {
        ++i;
        while (int n = wordCharacter(text, i, false))
            i += n;
    }
    // One past the last character, so that end - start is the length.
    end = i;
    return true;
}

}

// Gives the number of times a word was put to the user, or -1 without a dictionary. Cancel ends
// the run but keeps the changes already made.
int SpellChecker::start()
{
    static const QRegularExpression digit(QStringLiteral("\\p{N}"));
    // What Undo needs to reverse one change. Offsets count UTF-16 units, as QString does.
    struct Made {
        int offset;
        QString inserted;
        QString replaced;
    };
    // Lives for one run only, so Undo can't reach back into an earlier one.
    QList<Made> changes;
    // Without a dictionary nothing was checked; the run must not pass for one without misspellings.
    m_result = m_hunspell ? 0 : -1;
    if (!m_hunspell)
        return m_result;
    int pos = 0;
    for (;;) {
        qsizetype wordStart = 0;
        qsizetype wordEnd = 0;
        if (!nextWord(Text, pos, wordStart, wordEnd))
            break;
        const QString word = Text.mid(wordStart, wordEnd - wordStart);
        const int offset = int(wordStart);
        // Set before the word is judged, so every answer that leaves Text alone simply goes on
        // behind the word.
        pos = int(wordEnd);
        // Words with a digit in them, such as "MP3", are never flagged.
        if (word.contains(digit) || m_ignored.contains(word) || spell(word))
            continue;
        // A word that comes up again after an Undo is counted again.
        ++m_result;
        Q_EMIT MisspelledWord(offset, word);
        QString replacement;
        // The suggestions are passed as a function and not as a list, so that the dialog can
        // appear before they are computed. Undo is offered only when there is a change to take
        // back.
        switch (ask(word, [this, word] { return suggest(word); }, !changes.isEmpty(), replacement)) {
        case Ignore:
            break;
        case IgnoreAll:
            // Matches the exact spelling, so "Foo" does not cover "foo". start() does not clear
            // the list, and a later run on this object still honours it.
            m_ignored << word;
            break;
        case Change:
            // Change with the word left as it was acts like Ignore: no signal, and nothing to
            // undo.
            if (replacement == word)
                break;
            Text.replace(offset, word.size(), replacement);
            Q_EMIT ReplaceWord(offset, word, replacement);
            changes.append({offset, replacement, word});
            // Continues behind the replacement, which is not checked itself. With "alot" at offset
            // 6 changed to "a lot", the scan goes on at 6 + 5 = 11.
            pos = offset + int(replacement.size());
            break;
        case Delete:
            Text.remove(offset, word.size());
            Q_EMIT DeleteWord(offset, word);
            changes.append({offset, QString(), word});
            // The text behind the word has moved up to its offset. The spaces around the word
            // stay.
            pos = offset;
            break;
        case Undo: {
            // Every change lies before the current word, so going back to it and checking on
            // from there leaves the earlier changes' offsets as they were.
            const Made last = changes.takeLast();
            // A deletion has an empty `inserted`, so this replaces nothing and just puts the word
            // back.
            Text.replace(last.offset, last.inserted.size(), last.replaced);
            Q_EMIT UndoChange(last.offset, last.inserted, last.replaced);
            // The restored word is put to the user again, and the word at which Undo was pressed
            // is met again later in the scan.
            pos = last.offset;
            break;
        }
        case Cancel:
            return m_result;
        }
    }
    return m_result;
}

// The action is read from the dialog and not from its result code, since every button but Cancel
// ends in accept(). start() uses the replacement only for Change.
SpellChecker::Action SpellChecker::ask(const QString &word, const Suggestions &suggestions, bool canUndo,
                                       QString &replacement)
{
    SpellCheckDialog dialog(word, suggestions, canUndo, QApplication::activeWindow());
    MessageBox::execOrAnswer(&dialog);
    replacement = dialog.replacement();
    return dialog.action;
}

// For suggestions already at hand. They are filled in after build(), which creates the list and
// the text box.
SpellCheckDialog::SpellCheckDialog(const QString &word, const QStringList &suggestions, bool canUndo, QWidget *parent)
    : QDialog(parent)
{
    build(word, canUndo);
    fillSuggestions(suggestions);
}

SpellCheckDialog::SpellCheckDialog(const QString &word, SpellChecker::Suggestions suggestions, bool canUndo,
                                   QWidget *parent)
    : QDialog(parent), m_pending(std::move(suggestions))
{
    build(word, canUndo);
}

// The zero timer fires once the event loop runs again, so the dialog is not held up by a slow
// search for suggestions. With the dialog as its context the timer is dropped if the dialog is
// destroyed first.
void SpellCheckDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_pending)
        QTimer::singleShot(0, this, [this] {
            // Tested again because a hide and second show may have queued two timers before the
            // first one ran.
            if (!m_pending)
                return;
            const SpellChecker::Suggestions make = std::move(m_pending);
            // A moved-from std::function may hold anything, so it is emptied explicitly; a later
            // show then doesn't fill the list twice.
            m_pending = {};
            fillSuggestions(make());
        });
}

// The first suggestion goes into the text box unless the user has typed there meanwhile:
// isModified() is set by editing but not by setText(). Without suggestions the box keeps the word
// itself.
void SpellCheckDialog::fillSuggestions(const QStringList &suggestions)
{
    lstSuggestions->addItems(suggestions);
    if (!suggestions.isEmpty() && !txtChangeTo->isModified())
        txtChangeTo->setText(suggestions.first());
}

void SpellCheckDialog::build(const QString &word, bool canUndo)
{
    setObjectName(QStringLiteral("SpellCheckDialog"));
    setWindowTitle(QStringLiteral("Spelling"));

    lblWord = new QLabel(QStringLiteral("Not in dictionary: %1").arg(word), this);
    lblWord->setObjectName(QStringLiteral("lblWord"));
    auto *lblChangeTo = new QLabel(QStringLiteral("C&hange to:"), this);
    txtChangeTo = new QLineEdit(word, this);
    txtChangeTo->setObjectName(QStringLiteral("txtChangeTo"));
    lblChangeTo->setBuddy(txtChangeTo);
    auto *lblSuggestions = new QLabel(QStringLiteral("Su&ggestions:"), this);
    lstSuggestions = new QListWidget(this);
    lstSuggestions->setObjectName(QStringLiteral("lstSuggestions"));
    lblSuggestions->setBuddy(lstSuggestions);
    // Picking a suggestion copies it to the text box, the one place replacement() reads.
    connect(lstSuggestions, &QListWidget::currentTextChanged, txtChangeTo, &QLineEdit::setText);

    const auto button = [this](const char *name, const QString &caption, SpellChecker::Action act) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Otherwise a focused button would take over Enter from cmdChange, the default button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, act] {
            // Set before the dialog closes, because ask() reads it as soon as the modal call
            // returns.
            action = act;
            if (act == SpellChecker::Cancel)
                reject();
            else
                accept();
        });
        return b;
    };
    cmdChange = button("cmdChange", QStringLiteral("&Change"), SpellChecker::Change);
    cmdChange->setDefault(true);
    cmdIgnore = button("cmdIgnore", QStringLiteral("&Ignore"), SpellChecker::Ignore);
    cmdIgnoreAll = button("cmdIgnoreAll", QStringLiteral("Ignore &All"), SpellChecker::IgnoreAll);
    cmdDelete = button("cmdDelete", QStringLiteral("&Delete"), SpellChecker::Delete);
    cmdUndo = button("cmdUndo", QStringLiteral("&Undo Last"), SpellChecker::Undo);
    cmdUndo->setEnabled(canUndo);
    cmdCancel = button("cmdCancel", QStringLiteral("Cancel"), SpellChecker::Cancel);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblWord, 0, 0, 1, 2);
    grid->addWidget(lblChangeTo, 1, 0);
    grid->addWidget(txtChangeTo, 2, 0);
    grid->addWidget(lblSuggestions, 3, 0);
    grid->addWidget(lstSuggestions, 4, 0, 6, 1);
    // The six buttons take rows 2 to 7 beside the list, which spans rows 4 to 9. Row 8 then gets
    // the spare height, so a taller dialog enlarges the list and not the gaps between the buttons.
    int row = 2;
    for (QPushButton *b : {cmdChange, cmdIgnore, cmdIgnoreAll, cmdDelete, cmdUndo, cmdCancel})
        grid->addWidget(b, row++, 1);
    grid->setRowStretch(row, 1);
    txtChangeTo->setFocus();
}

// The text as typed, untrimmed. It may be empty, and Change then removes the word but is still
// announced by ReplaceWord.
QString SpellCheckDialog::replacement() const
{
    return txtChangeTo->text();
}
