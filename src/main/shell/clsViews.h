#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The hidden-from-the-tree flag of every tree item, by the item's key ("!calendar7", ...).
// The main window fills it from view.dat when it starts and writes it back when it closes,
// so a flag changed while the program runs lasts once the window closes normally.
class clsViews
{
public:
    // The flag of exactly that name (case counts). A name without an entry gets one, False.
    bool Archived(const QString &name);
    // Sets the flag of an existing entry; a name without an entry is left alone.
    void SetArchived(const QString &name, bool archived);

    // view.dat: one line per entry, the name, a TAB and "-1" or "0", lines joined by CR LF
    // with none after the last. The reader keeps the first entry of a name; a missing file
    // leaves the flags empty.
    void LoadViewItems(const QString &path);
    void WriteViewItems(const QString &path) const; // throws BvnError when the file cannot be written

    // <data folder>Settings/view.dat
    static QString viewFile(const QString &workingFolder);

    int count() const { return int(m_items.size()); }
    bool contains(const QString &name) const { return m_index.contains(name); }

private:
    struct Entry {
        QString name;
        bool archived = false;
    };
    QList<Entry> m_items;
    QHash<QString, int> m_index;
};
