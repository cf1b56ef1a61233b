#include "main/accounts/clsEmailAccounts.h"

#include "main/accounts/AccountStores.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Address.h"

clsEmailAccounts::Account clsEmailAccounts::Add(qint32 p_lType, const QString &p_sAccount)
{
    Account kept;
    ErrorTrap::call(QStringLiteral("clsEmailAccounts_Add"), [&] {
        auto account = std::make_shared<clsEmailAccount>();
        if (!account->ExtractEmailSettings(p_lType, p_sAccount))
            return;
        m_colAccounts.append(account);
        kept = account;
    });
    return kept;
}

void clsEmailAccounts::Clear()
{
    m_colAccounts.clear();
}

qint32 clsEmailAccounts::positionOf(const QVariant &p_vField) const
{
    bool ok = false;
    const qint32 n = p_vField.toInt(&ok);
    return ok && n >= 1 && n <= Count() ? n : 0;
}

void clsEmailAccounts::Delete(const QVariant &p_vField)
{
    if (const qint32 n = positionOf(p_vField))
        m_colAccounts.removeAt(n - 1);
}

clsEmailAccounts::Account clsEmailAccounts::Item(const QVariant &p_vField) const
{
    const qint32 n = positionOf(p_vField);
    return n ? m_colAccounts.at(n - 1) : Account();
}

clsEmailAccounts::Account clsEmailAccounts::ItemByEmail(const QString &p_sEmail) const
{
    for (const Account &a : m_colAccounts) {
        if (a->Email.compare(p_sEmail, Qt::CaseInsensitive) == 0)
            return a;
    }
    return Account();
}

void clsEmailAccounts::ListAccounts()
{
    ErrorTrap trap(QStringLiteral("clsEmailAccounts_ListAccounts"));
    // A program's account whose outgoing server is this computer itself or a web-mail
    // provider's is of no use for sending a list's mail.
    const auto addSending = [this](qint32 type, const QStringList &locations) {
        int taken = 0;
        for (const QString &location : locations) {
            if (taken == MostPerProgram)
                break;
            clsEmailAccount probe;
            probe.ExtractEmailSettings(type, location);
            if (probe.SMTPServer.isEmpty() || probe.SMTPServer == QLatin1String("127.0.0.1")
                || !modExtLib::IsNotWebMail(probe.SMTPServer))
                continue;
            if (Add(type, location))
                ++taken;
        }
    };
    trap.steps({
        [&] {
            if (!AccountStores::ThunderbirdPrefs().isEmpty())
                Add(clsEmailAccount::Thunderbird, QString());
        },
        [&] { addSending(clsEmailAccount::ClawsMail, AccountStores::ClawsAccounts()); },
        [&] { addSending(clsEmailAccount::Evolution, AccountStores::EvolutionAccounts()); },
        [&] { addSending(clsEmailAccount::KMail, AccountStores::KMailResources()); },
    });
}
