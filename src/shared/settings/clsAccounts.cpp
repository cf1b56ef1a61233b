#include "shared/settings/clsAccounts.h"

clsAccounts::Item_t clsAccounts::Add(const QString &loginName, const QString &server)
{
    auto account = std::make_shared<clsAccount>();
    account->m_sSendingLoginName = loginName;
    account->m_sSendingPOPServer = server;
    m_items.append(account);
    return account;
}

void clsAccounts::Clear()
{
    m_items.clear();
}

void clsAccounts::Delete(qint32 position)
{
    if (position >= 1 && position <= m_items.size())
        m_items.removeAt(position - 1);
}

bool clsAccounts::IsLoaded(const QString &loginName, const QString &server) const
{
    for (const Item_t &a : m_items)
        if (a->m_sSendingPOPServer.compare(server, Qt::CaseInsensitive) == 0 &&
            a->m_sSendingLoginName.compare(loginName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

clsAccounts::Item_t clsAccounts::Item(qint32 position) const
{
    if (position >= 1 && position <= m_items.size())
        return m_items[position - 1];
    return nullptr;
}
