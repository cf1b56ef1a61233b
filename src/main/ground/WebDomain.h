#pragma once

#include <QString>

// The maker's web domain: the about box names it, the template generator and the update
// download link to it. The main window sets it at start-up.
namespace modBrevant {
extern QString m_sWebDomain;
}
