#pragma once

#include "shared/settings/clsAccount.h"

#include <QList>
#include <QString>

#include <memory>

// The incoming mailboxes of one mailing list, in the order they were added. The response
// monitor works them off from the front.
class clsAccounts
{
public:
    using Item_t = std::shared_ptr<clsAccount>;

    // Appends a mailbox with that login name and server and gives it back for the caller to
    // set its password and IMAP flag. Duplicates are accepted.
    Item_t Add(const QString &loginName, const QString &server);
    void Clear();
    qint32 Count() const { return qint32(m_items.size()); }
    // Removes the mailbox at a 1-based position; nothing when there is none.
    void Delete(qint32 position);
    // Whether a mailbox has that server and login name, each without regard to case.
    bool IsLoaded(const QString &loginName, const QString &server) const;
    // The mailbox at a 1-based position; nullptr when none.
    Item_t Item(qint32 position) const;

    QList<Item_t>::const_iterator begin() const { return m_items.cbegin(); }
    QList<Item_t>::const_iterator end() const { return m_items.cend(); }

private:
    QList<Item_t> m_items;
};
