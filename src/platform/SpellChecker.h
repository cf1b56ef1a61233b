#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Hunspell;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The spell checker of the content editor: it checks a text word by word against the system's
// en_US dictionary and asks the user about every word it does not know in its own dialog.
// It never touches the text control itself: it raises an event for every step, and the owner
// follows the step in its text. Every offset is a character index (UTF-16 code units, as a
// QString and the rich-text control count them) in the text as it stands after the changes
// already announced, so the owner can apply each change in turn.
class SpellChecker : public QObject
{
    Q_OBJECT

public:
    // What the user chose in the dialog for the current word.
    enum Action { Ignore, IgnoreAll, Change, Delete, Undo, Cancel };
    // The suggestions for the current word, made only when asked for: the dictionary takes
    // tens of milliseconds a word to find them.
    using Suggestions = std::function<QStringList()>;

    explicit SpellChecker(QObject *parent = nullptr);
    ~SpellChecker() override;

    // Dictionary files; the system's en_US dictionary unless a caller points elsewhere.
    static QString defaultDictionary(); // the path without ".aff"/".dic"
    bool loadDictionary(const QString &basePath);
    bool isLoaded() const { return m_hunspell != nullptr; }

    bool spell(const QString &word) const;
    QStringList suggest(const QString &word) const;

    QString Text;
    // Checks Text from the start; returns when the run is over. Text then holds the corrected
    // text. Returns the run result: the number of words flagged (0: no misspelling met), or -1
    // when no dictionary could be loaded.
    int start();
    int result() const { return m_result; }

Q_SIGNALS:
    void MisspelledWord(int offset, const QString &word);
    void ReplaceWord(int offset, const QString &word, const QString &replacement);
    void DeleteWord(int offset, const QString &word);
    // offset of the change undone, the text it put in, the text it replaced
    void UndoChange(int offset, const QString &inserted, const QString &replaced);

protected:
    // Asks the user about a misspelt word; replacement receives the word to put in for Change.
    // The dialog by default; a subclass may decide otherwise.
    virtual Action ask(const QString &word, const Suggestions &suggestions, bool canUndo, QString &replacement);

private:
    std::unique_ptr<Hunspell> m_hunspell;
    QStringList m_ignored;
    int m_result = 0;
};

// The checker's dialog: the unknown word, suggestions, the text to change it to, and the
// choices Ignore, Ignore All, Change, Delete, Undo Last and Cancel.
class SpellCheckDialog : public QDialog
{
    Q_OBJECT

public:
    SpellCheckDialog(const QString &word, const QStringList &suggestions, bool canUndo, QWidget *parent = nullptr);
    // The suggestions are made once the dialog is up, so that it shows at once; the proposed
    // word becomes the first of them unless the user has typed one.
    SpellCheckDialog(const QString &word, SpellChecker::Suggestions suggestions, bool canUndo, QWidget *parent = nullptr);

    SpellChecker::Action action = SpellChecker::Cancel;
    QString replacement() const;

    QLabel *lblWord = nullptr;
    QLineEdit *txtChangeTo = nullptr;
    QListWidget *lstSuggestions = nullptr;
    QPushButton *cmdIgnore = nullptr;
    QPushButton *cmdIgnoreAll = nullptr;
    QPushButton *cmdChange = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdUndo = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build(const QString &word, bool canUndo);
    void fillSuggestions(const QStringList &suggestions);

    SpellChecker::Suggestions m_pending; // made once the dialog is up
};
