#include "shared/settings/clsSettings.h"

#include "shared/settings/clsSettings_Fields.h"

// p<id>.bvl: a publication's date format, page extension, default list and template, web
// site and folder, web file name and calendar range; a<n>.bvl holds the same for the archive
// page of publication n, which the object addresses by the id -n.

namespace {

using namespace SettingsFields;
using S = clsSettings;

constexpr Field kPublication[] = {
    text("DateFormat", &S::m_sDateFormat, "mmm d, yyyy"),
    text("Extension", &S::m_sExtension, "htm"),
    number("DefaultMailingList", &S::m_lDefaultMailingList),
    number("DefaultTemplate", &S::m_lDefaultTemplate),
    number("DefaultFTP", &S::m_lDefaultFTP),
    text("DefaultFTPFolder", &S::m_sDefaultFTPFolder),
    text("WebFileName", &S::m_sWebFileName),
    number("CalendarMonths", &S::m_lCalendarMonths),
    number("ArticleEntry", &S::m_lArticleEntry),
    number("Weekly", &S::m_lWeekly),
};

}

void clsSettings::applyPublicationDefaults()
{
    setDefaults(*this, kPublication);
}
