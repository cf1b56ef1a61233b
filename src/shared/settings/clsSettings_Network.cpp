#include "shared/settings/clsSettings.h"

#include "shared/settings/clsSettings_Fields.h"

// w.bvl: a proxy per protocol, the SMTP port of the program options and the paste choice of
// the content editor. Every settings object loads it when it is pointed at the data folder.

namespace {

using namespace SettingsFields;
using S = clsSettings;

constexpr Field kNetwork[] = {
    number("HTTPFirewallType", &S::m_lHTTPFirewallType),
    text("HTTPFirewallHost", &S::m_sHTTPFirewallHost),
    text("HTTPFirewallLogin", &S::m_sHTTPFirewallLogin),
    text("HTTPFirewallPassword", &S::m_sHTTPFirewallPassword),
    number("HTTPFirewallPort", &S::m_lHTTPFirewallPort),
    number("FTPFirewallType", &S::m_lFTPFirewallType),
    text("FTPFirewallHost", &S::m_sFTPFirewallHost),
    text("FTPFirewallLogin", &S::m_sFTPFirewallLogin),
    text("FTPFirewallPassword", &S::m_sFTPFirewallPassword),
    number("FTPFirewallPort", &S::m_lFTPFirewallPort),
    number("POPFirewallType", &S::m_lPOPFirewallType),
    text("POPFirewallHost", &S::m_sPOPFirewallHost),
    text("POPFirewallLogin", &S::m_sPOPFirewallLogin),
    text("POPFirewallPassword", &S::m_sPOPFirewallPassword),
    number("POPFirewallPort", &S::m_lPOPFirewallPort),
    number("SMTPFirewallType", &S::m_lSMTPFirewallType),
    text("SMTPFirewallHost", &S::m_sSMTPFirewallHost),
    text("SMTPFirewallLogin", &S::m_sSMTPFirewallLogin),
    text("SMTPFirewallPassword", &S::m_sSMTPFirewallPassword),
    number("SMTPFirewallPort", &S::m_lSMTPFirewallPort),
    number("SMTPPort", &S::m_lSMTPPort, 25),
    number("PasteChoice", &S::m_lPasteChoice),
};

const QString kFileName = QStringLiteral("w.bvl");

}

void clsSettings::applyNetworkDefaults()
{
    setDefaults(*this, kNetwork);
}

void clsSettings::LoadNetworkSettings()
{
    applyNetworkDefaults();
    // No trap of its own: a damaged file reaches the caller that wrote WorkingFolder.
    for (const auto &[key, value] : readRecords(kFileName))
        if (const Field *f = find(kNetwork, key))
            apply(*this, *f, value);
}

void clsSettings::SaveNetworkSettings()
{
    writeRecords(kFileName, records(*this, kNetwork));
}
