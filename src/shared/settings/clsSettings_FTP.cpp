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
