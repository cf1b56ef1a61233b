#include "main/ground/WebDomain.h"

namespace modBrevant {
// A host of the maker's site is "www." followed by it; the reserved example domain, since this
// build has no site of its own.
QString m_sWebDomain;
}
