/*
 * Loads, saves and scans one template's settings. setTemplateID resets the look and the area
 * lists, then hands each stored record to the member its key names; SaveTemplate writes the same
 * keys back in the order that load depends on. The area list has two sources, the stored settings
 * and the markers in the template's HTML file. scanTemplateFile brings them together, with
 * m_oFoundAreas for what the file holds and ContentAreas() for what the template keeps, while
 * ParseContentAreas builds the list from the file alone. ColorArray gathers colours from the look,
 * the areas and their subtemplates.
 */
#include "shared/settings/clsSettings.h"

#include "shared/settings/clsContentAreas.h"
#include "platform/BvnError.h"
#include "shared/settings/TemplateDefaults.h"
#include "shared/settings/clsSettings_Fields.h"
#include "shared/util/modExtLib_Colors.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Html.h"
#include "shared/util/modExtLib_Text.h"

#include <QFile>
#include <QFileInfo>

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

// Load, save and applyDefaultBodies all walk this table, so a body added here is covered by the
// three of them.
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

// setTemplateID does not call this: a body with no record in the file keeps the text it held
// before the load, so a caller that wants a fresh start calls this first.
void clsSettings::applyDefaultBodies()
{
    for (const Body &b : kBodies)
        this->*b.member = b.byDefault();
}

namespace {

const QString kAreasKey = QStringLiteral("ContentAreas");
const QString kHtmlFileKey = QStringLiteral("HTMLFile");
const QString kIncludeLinkKey = QStringLiteral("BVNIncludeLink");

const Body *findBody(const QString &key)
{
    for (const Body &b : kBodies)
        if (key == QLatin1String(b.key))
            return &b;
    return nullptr;
}

// The name of the area a marker line names: "(default)" for the bare marker, the text after
// "<marker>_" for a named one; empty for a line that names no area.
QString markerArea(const QString &line, const QString &marker)
{
    // bvn_contentarealist also begins with the marker bvn_contentarea, so it is turned away before
    // the comparisons.
    if (line.isEmpty() || line.contains(QStringLiteral("bvn_contentarealist"), Qt::CaseInsensitive))
        return QString();
    if (line.compare(marker, Qt::CaseInsensitive) == 0)
        return QStringLiteral("(default)");
    // With the marker bvn_begin, the line bvn_begin_News gives News.
    return modExtLib::TextAfter(line, marker + QLatin1Char('_'));
}

}

void clsSettings::setTemplateID(qint32 id)
{
    static const char *const procedure = "clsSettings_TemplateID";
    m_lTemplateID = id;
    m_sHTMLFile.clear();
    ContentAreas().Clear();
    if (!m_oFoundAreas)
        m_oFoundAreas = std::make_unique<clsContentAreas>();
    m_oFoundAreas->Clear();
    applyTemplateLookDefaults();
    m_lLinkColor = -1;

    Records stored;
    // When reading fails, the object is left with the new id, the default look, no areas and no
    // HTML file, while the bodies and BVNIncludeLink keep their former values.
    if (!trapped(procedure, [&] { stored = readRecords(QStringLiteral("t%1.bvl").arg(id)); }))
        return;
    for (const auto &[key, value] : stored) {
        // Each record is applied in its own trapped call, and a false result ends the load:
        // records already applied stay, later ones are not looked at.
        const bool goOn = trapped(procedure, [&] {
            if (key == kAreasKey) {
                ContentAreas().setSettings(value);
            } else if (key == kHtmlFileKey) {
                // The stored areas came first in the file; now they meet the template file.
                m_sHTMLFile = value;
                scanTemplateFile(true);
            } else if (key == kIncludeLinkKey) {
                // This flag is outside kLook and so is not reset above; stored text that is no
                // number sets it to 1.
                qint32 n = 0;
                BVNIncludeLink = readNumber(value, n) ? n : 1;
            } else if (const Body *body = findBody(key)) {
                this->*body->member = value.isEmpty() ? body->byDefault() : value;
            } else if (const Field *field = find(kLook, key)) {
                apply(*this, *field, value);
            }
        });
        if (!goOn)
            return;
    }
}

void clsSettings::SaveTemplate()
{
    Records out;
    // ContentAreas must stay ahead of HTMLFile: on load the HTMLFile record starts the merge scan,
    // which would otherwise compare the file with an empty list.
    out.append({kAreasKey, ContentAreas().Settings()});
    out.append({kHtmlFileKey, m_sHTMLFile});
    out.append(records(*this, kLook));
    for (const Body &b : kBodies)
        out.append({QString::fromLatin1(b.key), this->*b.member});
    out.append({kIncludeLinkKey, QString::number(BVNIncludeLink)});
    writeRecords(QStringLiteral("t%1.bvl").arg(m_lTemplateID), out);
}

void clsSettings::ParseContentAreas()
{
    // With the list emptied first, the scan has nothing to merge: each area marked in the file
    // comes back new, without its former settings, and a missing file leaves the list empty.
    ContentAreas().Clear();
    if (!m_oFoundAreas)
        m_oFoundAreas = std::make_unique<clsContentAreas>();
    m_oFoundAreas->Clear();
    m_lLinkColor = -1;
    scanTemplateFile(false);
}

// Makes the area list match the template file. With Header and News stored and a file that marks
// News and Footer, Header is deleted, News keeps its settings and Footer is added without colours.
// The merge flag matters only when a named file is missing; a template with no file name at all
// goes on with nothing found, so its areas are removed.
void clsSettings::scanTemplateFile(bool merge)
{
    if (!m_oFoundAreas)
        m_oFoundAreas = std::make_unique<clsContentAreas>();
    clsContentAreas &found = *m_oFoundAreas;
    clsContentAreas &areas = ContentAreas();

    const QString folder = WorkingFolder();
    const QString path = (folder.isEmpty() ? folder : folder + QLatin1Char('/')) + QStringLiteral("Cache/") + m_sHTMLFile;
    const bool haveFile = !m_sHTMLFile.isEmpty() && QFileInfo(path).isFile();
    if (!haveFile && merge && !m_sHTMLFile.isEmpty()) {
        // The template file is missing from Cache (a cleared cache, a file not yet copied back):
        // there is nothing to compare the stored areas with, so they stand as stored rather
        // than being dropped and lost at the next save.
        return;
    }

    if (haveFile) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error: ") + path,
                           QStringLiteral("clsSettings_ParseContentAreas"));
        // A template file comes from anywhere: read as every outside file is.
        const QString html = modExtLib::DecodeText(file.readAll());

        // A copy is handed to SplitHtmlLines so that the marker searches below work on the text as
        // decoded.
        QString flattened = html;
        const QString bodyTags = modExtLib::SplitHtmlLines(flattened, QStringLiteral("<body"));
        // A link value of #0000FF becomes 0000FF before the test; a colour word such as navy
        // leaves m_lLinkColor as it was.
        const QString link = modExtLib::GetAttribute(bodyTags, QStringLiteral("link")).remove(QLatin1Char('#'));
        if (modExtLib::IsHexColor(link))
            m_lLinkColor = modExtLib::HexToColor(link);

        // Both marker forms feed the one list, so an area marked in a comment and again in
        // brackets is entered once.
        auto collect = [&found](const QString &lines, const QString &marker) {
            for (const QString &line : lines.split(QStringLiteral("\r\n"))) {
                const QString name = markerArea(line, marker);
                // A marker with nothing after its underscore names no area.
                if (!name.isEmpty() && !found.IsContentArea(name))
                    found.Add(name);
            }
        };
        collect(modExtLib::ListValuesBetween(html, QStringLiteral("<!-- "), QStringLiteral(" -->"),
                                             QStringLiteral("bvn_begin")),
                QStringLiteral("bvn_begin"));
        collect(modExtLib::ListValuesBetween(html, QStringLiteral("["), QStringLiteral("]"),
                                             QStringLiteral("bvn_contentarea")),
                QStringLiteral("bvn_contentarea"));
    }

    // Each kept area needs its mark set anew before DeleteUnverified runs, since that call goes by
    // the mark.
    for (const auto &area : areas)
        area->Verified = found.IsContentArea(area->ContentAreaName);
    areas.DeleteUnverified();
    for (const auto &f : found) {
        if (!areas.IsContentArea(f->ContentAreaName)) {
            const auto added = areas.Add(f->ContentAreaName);
            // -1 stands for no colour of its own, and ColorArray leaves it out; 0 would count as
            // black.
            added->BackgroundColor = -1;
            added->TextColor = -1;
        }
    }
}

QString clsSettings::ColorArray() const
{
    QString list;
    // Only -1 is skipped. Text 0, background 16777215 and link -1 give 0 and 16777215 with a tab
    // between them, black being a real colour.
    auto add = [&list](qint32 color) {
        if (color != -1)
            list = modExtLib::AddToList(list, QString::number(color), QStringLiteral("\t"), true);
    };
    add(BVNTextColor);
    add(BVNBackColor);
    add(BVNLinkColor);
    // The area list may not exist yet; the result then holds the look's colours alone.
    if (m_oContentAreas) {
        for (const auto &area : *m_oContentAreas) {
            add(area->BackgroundColor);
            add(area->LinkColor);
            add(area->TextColor);
            for (const auto &sub : area->subTemplates) {
                add(sub->BackgroundColor);
                add(sub->TextColor);
            }
        }
    }
    return list;
}
