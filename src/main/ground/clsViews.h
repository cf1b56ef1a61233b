#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The "archived" flag of every calendar, greeting card, issue, mailing list and template the
// main window lists, by view name ("!calendar7", "!card12", "!issue3", "!mailinglist2",
// "!template5": the same key as the object's tree node and list entry). An archived object
// has no tree node; its list entry shows the archived icon and an empty "Visible" box.
//
// The main window loads the flags from view.dat in the data folder's Settings folder when it
// starts and writes them back when it closes; in between the file is not touched. Entries keep
// the order in which they were added and are never dropped in the course of a run, so the
// entry of a deleted object stays in the file. Names compare exactly (case counts).
//
// The class traps no errors: they reach the caller, whose own handling applies.
class clsViews
{
public:
    // Appends (name, flag) unless the name is there; false when it was there (its flag stays).
    bool Add(const QString &name, bool archived);
    // The flag of the name; a name not seen before is registered as shown (False).
    bool Archived(const QString &name);
    void Clear();
    int Count() const { return int(m_items.size()); }
    // Removes the entry of the name; the others keep their order. An unknown name changes nothing.
    void Delete(const QString &name);
    // Sets the flag of a registered name; an unknown name is not added.
    void SetArchived(const QString &name, bool archived);

    // Reads view.dat of the data folder (modBrevant::GetFolder kind 1) and adds its entries;
    // a missing file is created empty. One line per entry: the name, a TAB and the flag as a
    // number or "True"/"False". A line whose flag cannot be read stops the loading with
    // BvnError 13, the entries before it kept; a missing Settings folder throws BvnError 76.
    void LoadViewItems();
    void LoadViewItems(const QString &path);
    // Replaces view.dat with the entries: name, TAB, "-1" or "0", lines joined by CR LF, none
    // after the last, Windows-1252. An empty list writes an empty file. The old file is replaced
    // only once the new one is written whole; a failure throws BvnError 75.
    void WriteViewItems() const;
    void WriteViewItems(const QString &path) const;

    // <data folder>Settings/view.dat
    static QString viewFile(const QString &workingFolder);
    static QString viewFile();

    // The entries in their order.
    QString Name(int index) const { return m_items.at(index - 1).name; } // 1-based, as Count
    bool contains(const QString &name) const { return m_index.contains(name); }
    int count() const { return Count(); }

private:
    struct Entry {
        QString name;
        bool archived = false;
    };
    void reindex();

    QList<Entry> m_items;
    QHash<QString, int> m_index; // name -> position in m_items
};
