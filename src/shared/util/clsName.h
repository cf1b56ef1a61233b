#pragma once

#include <QString>
#include <QStringList>

// A person's full name, as typed into one field, split into title, first name, middle names or
// initials, nickname, last name and suffix. Assigning MyName parses afresh, so one instance
// serves any number of names.
class clsName
{
public:
    // Clears all six parts and parses the name into them.
    void setMyName(const QString &fullName);

    // First and Last read back with their first character in capitals ("mcDonald" reads
    // "McDonald"); a one-character part reads wholly in capitals.
    QString First() const;
    void setFirst(const QString &first) { m_sFirst = first; }
    QString Last() const;
    void setLast(const QString &last) { m_sLast = last; }
    // Middle names or initials, run together without a separator.
    QString MI() const { return m_sMI; }
    // The name the person is called by, as it was written: where the first name is an initial or
    // initials ("J.", "J.R.") and names follow it, those names with their spaces and without the
    // initials among them ("J. Robert Lee Smith" is Robert Lee, "J. B. Robert Smith" Robert); else
    // the first name as it stands ("Ann.Marie", "J. Smith", "A. B. Smith"), never nothing.
    QString GivenName() const;
    // The greeting of this name: GivenName in the letter case of GreetingFor.
    QString Greeting() const;
    // The greeting of a member's first name, as every road that greets a member makes it: the
    // names after a leading initial where any follow it ("J. Robert" greets Robert), else the
    // first name as it stands, in the letter case of modNameCase ("j.r." greets J.R.).
    static QString GreetingFor(const QString &firstName);
    void setMI(const QString &mi)
    {
        m_sMI = mi;
        m_middle = mi.isEmpty() ? QStringList() : QStringList{mi};
    }
    QString Prefix() const { return m_sPrefix; }
    void setPrefix(const QString &prefix) { m_sPrefix = prefix; }
    // Reads without its enclosing quote or bracket characters: "(Jack)" reads "Jack".
    QString NickName() const;
    void setNickName(const QString &nickName) { m_sNickName = nickName; }
    // Reads without a leading comma: ", Jr." reads "Jr.".
    QString Suffix() const;
    void setSuffix(const QString &suffix) { m_sSuffix = suffix; }

private:
    void ParseName(const QString &fullName);
    static QString FindPrefix(const QString &text);
    static QString FindSuffix(const QString &text);
    static QString FindNickName(QString &name);

    QString m_sPrefix;
    QString m_sFirst;
    QString m_sMI;
    QStringList m_middle; // the words of m_sMI, as written
    QString m_sNickName;
    QString m_sLast;
    QString m_sSuffix;
};
