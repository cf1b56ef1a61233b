#include "shared/settings/clsSettings.h"

#include "shared/settings/clsSettings_Fields.h"

// f<id>.bvl: the connection data of one upload location (web site); d<id>.bvl: the name and
// password of one account at the delivery service.

namespace {

using namespace SettingsFields;
using S = clsSettings;

constexpr Field kSite[] = {
    text("Host", &S::m_sHost),
    number("PVN_ID", &S::m_lFTP_PVN_ID),
    text("Login", &S::m_sLogin),
    text("Password", &S::m_sPassword),
    text("Account", &S::m_sAccount),
    text("HomeDirectory", &S::m_sHomeDirectory),
    text("HomePage", &S::m_sHomePage),
    numberWithFallback("Port", &S::m_lPort, 21, 21),
    numberWithFallback("PassiveConnection", &S::m_lPassiveConnection, 0, 0),
    text("Folders", &S::m_sFolders),
};

}

void clsSettings::applyFTPDefaults()
{
    setDefaults(*this, kSite);
}

void clsSettings::setFTPID(qint32 id)
{
    static const char *const procedure = "ctlFTPSettings_FTPID";
    m_lFTPID = id;
    applyFTPDefaults();

    Records stored;
    if (!trapped(procedure, [&] { stored = readRecords(QStringLiteral("f%1.bvl").arg(id)); }))
        return;
    for (const auto &[key, value] : stored) {
        const Field *field = find(kSite, key);
        if (!field)
            continue;
        const bool goOn = trapped(procedure, [&] {
            if (field->number == &S::m_lFTP_PVN_ID) {
                // An upload location at the delivery service names its account, which is
                // loaded with it (an ordinary FTP site names 0).
                qint32 account = 0;
                if (readNumber(value, account)) {
                    m_lFTP_PVN_ID = account;
                    setPVN_ID(account);
                }
            } else {
                apply(*this, *field, value);
            }
        });
        if (!goOn)
            return;
    }
}

void clsSettings::SaveFTP()
{
    writeRecords(QStringLiteral("f%1.bvl").arg(m_lFTPID), records(*this, kSite));
}

namespace {

constexpr Field kAccount[] = {
    text("PVNAccountName", &S::m_sPVNAccountName),
    text("PVNPassword", &S::m_sPVNPassword),
};

}

void clsSettings::setPVN_ID(qint32 id)
{
    m_lPVN_ID = id;
    setDefaults(*this, kAccount);
    // No trap of its own: a damaged file reaches the caller.
    for (const auto &[key, value] : readRecords(QStringLiteral("d%1.bvl").arg(id)))
        if (const Field *f = find(kAccount, key))
            apply(*this, *f, value);
}

void clsSettings::SavePVNAccount()
{
    writeRecords(QStringLiteral("d%1.bvl").arg(m_lPVN_ID), records(*this, kAccount));
}
