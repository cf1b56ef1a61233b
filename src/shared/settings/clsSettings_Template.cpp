#include "shared/settings/clsSettings.h"

#include "main/templates/clsContentAreas.h"
#include "shared/settings/TemplateDefaults.h"
#include "shared/settings/clsSettings_Fields.h"

// t<id>.bvl: a template's look (style, colours, font, logo, background and look flags), its
// files, the RTF and HTML bodies of its four sections, the archive options and its content
// areas.

namespace {

using namespace SettingsFields;
using S = clsSettings;

// Rows 3 to 36 of the file: reset by every load. A stored number that is no number gives the
// fallback, which for FontSize, BVNSelection and BVNLogoAlignment differs from the default.
constexpr Field kLook[] = {
    text("TextFile", &S::m_sTextFile),
    text("RSSFile", &S::m_sRSSFile),
    text("ItemFile", &S::m_sItemFile),
    numberWithFallback("MaxIssues", &S::m_lMaxIssues, 0, 0),
    numberWithFallback("TextWidth", &S::m_lTextWidth, 0, 0),
    text("FontName", &S::m_sFontName, "Arial"),
    numberWithFallback("FontSize", &S::m_lFontSize, 10, 0),
    numberWithFallback("FontColor", &S::m_lFontColor, 0, 0),
    numberWithFallback("BVNSelection", &S::BVNSelection, 2, 0),
    numberWithFallback("BVNBackColor", &S::BVNBackColor, 0, 0),
    numberWithFallback("BVNAccentColor", &S::BVNAccentColor, 0, 0),
    numberWithFallback("BVNTextColor", &S::BVNTextColor, 0, 0),
    numberWithFallback("BVNLinkColor", &S::BVNLinkColor, 0, 0),
    numberWithFallback("BVNUseLogo", &S::BVNUseLogo, 1, 1),
    text("BVNLogo", &S::BVNLogo),
    text("BVNLogoDisplay", &S::BVNLogoDisplay),
    text("BVNLogoLink", &S::BVNLogoLink),
    numberWithFallback("BVNUseBackground", &S::BVNUseBackground, 1, 1),
    text("BVNBackground", &S::BVNBackground),
    numberWithFallback("BVNLogoAlignment", &S::BVNLogoAlignment, 1, 0),
    text("BVNBackgroundDisplay", &S::BVNBackgroundDisplay),
    numberWithFallback("BVNPublicationName", &S::BVNPublicationName, 0, 0),
    numberWithFallback("BVNIssueName", &S::BVNIssueName, 0, 0),
    numberWithFallback("BVNIssueSubtitle", &S::BVNIssueSubtitle, 0, 0),
    numberWithFallback("BVNIssueDate", &S::BVNIssueDate, 0, 0),
    numberWithFallback("BVNArticleList", &S::BVNArticleList, 0, 0),
    numberWithFallback("BVNGreeting", &S::BVNGreeting, 0, 0),
    numberWithFallback("BVNArchiveIssueName", &S::BVNArchiveIssueName, 0, 0),
    numberWithFallback("BVNArchiveArticleLink", &S::BVNArchiveArticleLink, 0, 0),
    numberWithFallback("BVNArchiveIssueDate", &S::BVNArchiveIssueDate, 0, 0),
    numberWithFallback("BVNArchiveArticleList", &S::BVNArchiveArticleList, 0, 0),
    text("BVNGreetingPhrase", &S::BVNGreetingPhrase),
    text("BVNCalendarTitle", &S::BVNCalendarTitle, "Calendar"),
    numberWithFallback("BVNSidebar", &S::BVNSidebar, 0, 0),
};

// Rows 37 to 45: kept across loads; an empty stored value gives the section's default.
struct Body {
    const char *key;
    QString clsSettings::*member;
    QString (*byDefault)();
};

const Body kBodies[] = {
    {"BVNCalendarBody", &S::BVNCalendarBody, &TemplateDefaults::CalendarBody},
    {"BVNCardBody", &S::BVNCardBody, &TemplateDefaults::CardBody},
    {"BVNNewsletterBody", &S::BVNNewsletterBody, &TemplateDefaults::NewsletterBody},
    {"BVNArchiveBody", &S::BVNArchiveBody, &TemplateDefaults::ArchiveBody},
    {"BVNArchiveOptions", &S::BVNArchiveOptions, &TemplateDefaults::ArchiveOptions},
    {"BVNHTMLCalendarBody", &S::BVNHTMLCalendarBody, &TemplateDefaults::HTMLCalendarBody},
    {"BVNHTMLCardBody", &S::BVNHTMLCardBody, &TemplateDefaults::HTMLCardBody},
    {"BVNHTMLNewsletterBody", &S::BVNHTMLNewsletterBody, &TemplateDefaults::HTMLNewsletterBody},
    {"BVNHTMLArchiveBody", &S::BVNHTMLArchiveBody, &TemplateDefaults::HTMLArchiveBody},
};

}

void clsSettings::applyTemplateLookDefaults()
{
    setDefaults(*this, kLook);
}

void clsSettings::applyDefaultBodies()
{
    for (const Body &b : kBodies)
        this->*b.member = b.byDefault();
}
