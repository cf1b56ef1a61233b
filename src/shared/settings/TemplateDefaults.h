#pragma once

#include <QString>

// The system's one set of starting texts for template bodies: the RTF and HTML bodies of the
// four sections (newsletter issue, calendar, greeting card, archive page) and the archive
// options comment. The placeholders bvn_fontname and bvn_fontsize stay unfilled here; the
// template generator and the body editors put the template's font in later.
namespace TemplateDefaults {

QString NewsletterBody();     // RTF, 1155 characters
QString CalendarBody();       // RTF, 463
QString CardBody();           // RTF, 436
QString ArchiveBody();        // RTF, 438
QString HTMLNewsletterBody(); // 675
QString HTMLCalendarBody();   // 223
QString HTMLCardBody();       // 205
QString HTMLArchiveBody();    // 181
QString ArchiveOptions();     // 77

}
