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

bool SpellChecker::loadDictionary(const QString &basePath)
{
    const QString aff = basePath + QStringLiteral(".aff");
    const QString dic = basePath + QStringLiteral(".dic");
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

QStringList SpellChecker::suggest(const QString &word) const
{
    QStringList out;
    if (m_hunspell)
        for (const std::string &s : m_hunspell->suggest(dictionaryForm(word)))
            out << QString::fromStdString(s);
    return out;
}

int SpellChecker::start()
{
    // A word is a run of letters (accented ones too) and digits, with inner apostrophes.
    static const QRegularExpression wordPattern(QStringLiteral("[\\p{L}\\p{M}\\p{N}]+(?:['\\x{2019}][\\p{L}\\p{M}]+)*"));
    static const QRegularExpression digit(QStringLiteral("\\p{N}"));
    struct Made {
        int offset;
        QString inserted;
        QString replaced;
    };
    QList<Made> changes;
    // Without a dictionary nothing was checked; the run must not pass for one without misspellings.
    m_result = m_hunspell ? 0 : -1;
    if (!m_hunspell)
        return m_result;
    int pos = 0;
    for (;;) {
        const QRegularExpressionMatch m = wordPattern.match(Text, pos);
        if (!m.hasMatch())
            break;
        const QString word = m.captured();
        const int offset = int(m.capturedStart());
        pos = int(m.capturedEnd());
        if (word.contains(digit) || m_ignored.contains(word) || spell(word))
            continue;
        ++m_result;
        Q_EMIT MisspelledWord(offset, word);
        QString replacement;
        switch (ask(word, suggest(word), !changes.isEmpty(), replacement)) {
        case Ignore:
            break;
        case IgnoreAll:
            m_ignored << word;
            break;
        case Change:
            if (replacement == word)
                break;
            Text.replace(offset, word.size(), replacement);
            Q_EMIT ReplaceWord(offset, word, replacement);
            changes.append({offset, replacement, word});
            pos = offset + int(replacement.size());
            break;
        case Delete:
            Text.remove(offset, word.size());
            Q_EMIT DeleteWord(offset, word);
            changes.append({offset, QString(), word});
            pos = offset;
            break;
        case Undo: {
            // Every change lies before the current word, so going back to it and checking on
            // from there leaves the earlier changes' offsets as they were.
            const Made last = changes.takeLast();
            Text.replace(last.offset, last.inserted.size(), last.replaced);
            Q_EMIT UndoChange(last.offset, last.inserted, last.replaced);
            pos = last.offset;
            break;
        }
        case Cancel:
            return m_result;
        }
    }
    return m_result;
}

SpellChecker::Action SpellChecker::ask(const QString &word, const QStringList &suggestions, bool canUndo,
                                       QString &replacement)
{
    SpellCheckDialog dialog(word, suggestions, canUndo, QApplication::activeWindow());
    MessageBox::execOrAnswer(&dialog);
    replacement = dialog.replacement();
    return dialog.action;
}

SpellCheckDialog::SpellCheckDialog(const QString &word, const QStringList &suggestions, bool canUndo, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SpellCheckDialog"));
    setWindowTitle(QStringLiteral("Spelling"));

    lblWord = new QLabel(QStringLiteral("Not in dictionary: %1").arg(word), this);
    lblWord->setObjectName(QStringLiteral("lblWord"));
    auto *lblChangeTo = new QLabel(QStringLiteral("C&hange to:"), this);
    txtChangeTo = new QLineEdit(suggestions.value(0, word), this);
    txtChangeTo->setObjectName(QStringLiteral("txtChangeTo"));
    lblChangeTo->setBuddy(txtChangeTo);
    auto *lblSuggestions = new QLabel(QStringLiteral("Su&ggestions:"), this);
    lstSuggestions = new QListWidget(this);
    lstSuggestions->setObjectName(QStringLiteral("lstSuggestions"));
    lstSuggestions->addItems(suggestions);
    lblSuggestions->setBuddy(lstSuggestions);
    connect(lstSuggestions, &QListWidget::currentTextChanged, txtChangeTo, &QLineEdit::setText);

    const auto button = [this](const char *name, const QString &caption, SpellChecker::Action act) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, act] {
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
    int row = 2;
    for (QPushButton *b : {cmdChange, cmdIgnore, cmdIgnoreAll, cmdDelete, cmdUndo, cmdCancel})
        grid->addWidget(b, row++, 1);
    grid->setRowStretch(row, 1);
    txtChangeTo->setFocus();
}

QString SpellCheckDialog::replacement() const
{
    return txtChangeTo->text();
}
