#pragma once

#include "main/accounts/clsEmailAccount.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

// The accounts that other mail programs of this computer hold, in the order they were found,
// addressed by position from 1. ListAccounts searches the programs, always in the same order
// (Thunderbird, Claws Mail, Evolution, KMail), and adds every account it finds that reads
// with an address; an account whose outgoing server is 127.0.0.1 or a web-mail provider's
// is passed over. Nothing is merged or kept between searches: a second search adds
// everything once more. Accounts handed out stay valid for whoever holds them.
class clsEmailAccounts
{
public:
    using Account = std::shared_ptr<clsEmailAccount>;

    // Reads the account and keeps it when it has an address; none otherwise.
    Account Add(qint32 p_lType, const QString &p_sAccount);
    void Clear();
    qint32 Count() const { return qint32(m_colAccounts.size()); }
    // Positions outside 1..Count do nothing, and give none.
    void Delete(const QVariant &p_vField);
    Account Item(const QVariant &p_vField) const;
    // The first account whose address equals the text, letter case aside (nothing trimmed).
    Account ItemByEmail(const QString &p_sEmail) const;
    void ListAccounts();

    // At most this many accounts are taken from one program.
    static constexpr int MostPerProgram = 16;

private:
    // The position as a whole number from 1, or 0 when it is none.
    qint32 positionOf(const QVariant &p_vField) const;

    QList<Account> m_colAccounts;
};
