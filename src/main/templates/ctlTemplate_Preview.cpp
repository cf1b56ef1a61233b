/*
 * Builds the wizard's page from the settings, fills a copy with sample data and shows that copy in
 * the pane. previewSettings supplies the settings object, HTMLFilePath finds the page and
 * BuildTemplate writes it. ShowHTMLTemplate reads the page through clsContent, lets
 * showTemplateKind switch the pane between wizard and custom layout, and passes a wizard page
 * through SampleHTML into a separate preview file, so that the sample data stays out of the
 * template. EditBody edits one body of the template and then saves, builds and shows in that
 * order.
 */
#include "main/templates/ctlTemplate.h"

#include "main/render/clsContent.h"
#include "main/render/PreviewBrowser.h"
#include "main/ground/MyTab.h"
#include "main/templates/clsPreview.h"
#include "main/templates/frmContentArea.h"
#include "main/templates/frmTemplateBody.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsContentArea.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modExtLib_Dates.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTextEdit>

namespace {

// Where the month titles of the sample calendar lead; the sample is only ever previewed.
const QString kSampleCalendarLink = QStringLiteral("http://www.example.com/calendar.htm");
// The quotation marks belong to the value, because CreateMonth puts it directly after the face
// attribute's equals sign.
const QString kFace = QStringLiteral("\"Arial\"");

// The sample values of the previews.
const QString kPublication = QStringLiteral("Your Newsletter");
const QString kIssue = QStringLiteral("Issue 1");
const QString kSubtitle = QStringLiteral("Going for the Gold!");
const QString kFirstName = QStringLiteral("Pat");
const QString kAction = QStringLiteral("Stop my subscription");
const QString kReplyAddress = QStringLiteral("newsletter@example.com");
const QString kSampleLink = QStringLiteral("http://www.example.com/news.htm");
// The newsletter sample takes these by number, from 1 to 3, so the list must keep at least three
// titles.
const QStringList kIssueTitles = {QStringLiteral("Our Latest News"), QStringLiteral("Sales Reach New Heights"),
                                  QStringLiteral("Introducing Our Newest Team Member")};
const QStringList kTextTitles = {QStringLiteral("Our Latest News"), QStringLiteral("Sales Reach New Heights"),
                                 QStringLiteral("Our Newest Team Member")};
const QStringList kNewerTitles = {QStringLiteral("Man Bites Dog"), QStringLiteral("Sales Reach New Height"),
                                  QStringLiteral("Introducing Our Newest Team Member")};
const QStringList kOlderTitles = {QStringLiteral("Record Month"), QStringLiteral("More Donations Needed"),
                                  QStringLiteral("New Chief Executive Takes the Helm")};

QString shortDate(const QDate &date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString sentences(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << modExtLib::MakeRandomSentence();
    return out.join(QLatin1Char(' '));
}

// The text goes in as it stands, without escaping, so callers must pass something that is already
// fit for HTML.
QString sampleLink(const QString &text)
{
    return QStringLiteral("<a href=\"") + kSampleLink + QStringLiteral("\" target=\"_blank\">") + text + QStringLiteral("</a>");
}

// The file goes in beside the old one and replaces it in one step; a path or access error is
// tried once more after 100 ms.
void writePreview(const QString &path, const QString &text)
{
    // Encoded once for both attempts. Comparing the bytes written with the full size below makes a
    // short write count as a failure.
    const QByteArray bytes = text.toUtf8();
    for (int attempt = 0;; ++attempt) {
        // Each attempt starts with a new object. If commit() is not reached or fails, the
        // temporary file is discarded and the old preview stays in place.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            return;
        // The first failure has attempt 0 and goes on to the pause; the second has attempt 1 and
        // throws, so there are never more than two tries.
        if (attempt > 0)
            throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error"));
        Clock::sleepMs(100);
    }
}

// Names the wizard template UTF-8 when it does not say already, as the generator's own do.
QString withCharset(const QString &html)
{
    // writePreview stores UTF-8, so a page that does not name its encoding could be read in
    // another one and show accented letters wrongly. The word found anywhere in the page counts as
    // a declaration.
    if (html.contains(QStringLiteral("charset"), Qt::CaseInsensitive))
        return html;
    const int head = html.indexOf(QStringLiteral("<head>"), 0, Qt::CaseInsensitive);
    // Only a head tag without attributes is found. For any other page the declaration goes in
    // front of the whole text.
    if (head < 0)
        return QStringLiteral("<meta charset=\"utf-8\">") + html;
    QString out = html;
    // The head tag is 6 characters long: found at position 10, it puts the declaration at position
    // 16, directly behind it.
    out.insert(head + 6, QStringLiteral("<meta charset=\"utf-8\">"));
    return out;
}

}

// Creates the settings on first use and moves them to the pane's template whenever the ids differ,
// so a caller need not know that the template has changed. The handlers call this once to write a
// value and again to save it, so m_lTemplateID must not change between those two steps.
clsSettings &ctlTemplate::previewSettings()
{
    if (!m_oSettings) {
        m_oSettings = std::make_unique<clsSettings>();
        m_oSettings->setWorkingFolder(m_sWorkingFolder);
    }
    if (m_oSettings->TemplateID() != m_lTemplateID)
        m_oSettings->setTemplateID(m_lTemplateID);
    return *m_oSettings;
}

// A path in the file box comes first; without one, the path is put together from the Cache record
// that belongs to the settings' page. An empty result means that no page is known, and
// BuildTemplate then writes nothing.
QString ctlTemplate::HTMLFilePath() const
{
    if (auto *box = findChild<QLineEdit *>(QStringLiteral("txtHTMLFile")); box && !box->text().isEmpty())
        return box->text();
    if (!m_oSettings || m_oSettings->m_sHTMLFile.isEmpty())
        return QString();
    QSqlQuery q = modBrevant::m_oMainDatabase.exec(
        QStringLiteral("SELECT SourceLocation, SourceName FROM Cache WHERE CacheName = ? AND CacheType = 2"),
        {m_oSettings->m_sHTMLFile});
    if (!q.next())
        return QString();
    // A location C:/Web and a name page.htm give C:/Web/page.htm.
    return q.value(0).toString() + QStringLiteral("/") + q.value(1).toString();
}

// Works in two stages: it uncovers the body of the chosen view and then, if samples are wanted,
// replaces the placeholders. Views run from 0 to 3 as newsletter, archive, calendar and card; any
// other number, such as the -1 of a combo box without a selection, gives the text back unchanged.
QString ctlTemplate::SampleHTML(const QString &templateText, int view, bool sample, const QString &fontName)
{
    static const char *const kinds[] = {"newsletter", "archive", "calendar", "card"};
    if (view < 0 || view > 3)
        return templateText;
    QString t = templateText;
    const QString kind = QLatin1String(kinds[view]);
    // Each kind of body sits in the template inside an HTML comment of its own. Removing the two
    // marks of one kind turns that comment into live markup, while the other bodies stay hidden.
    // For view 1 the marks are those with bvn_startarchive and bvn_endarchive.
    t.remove(QStringLiteral("<!-- bvn_start") + kind + QLatin1Char(':'));
    t.remove(QLatin1Char(':') + QStringLiteral("bvn_end") + kind + QStringLiteral(" -->"));
    if (!sample)
        return t;

    // The name ends up between single quotes inside a style attribute. A quotation mark left in it
    // would end the value early, so double ones are escaped and single ones are dropped.
    const QString font = fontName.toHtmlEscaped().remove(QLatin1Char('\''));
    const QString style10 = QStringLiteral("font-family:'") + font + QStringLiteral("';font-size:10pt;");
    const QString style8 = QStringLiteral("font-family:'") + font + QStringLiteral("';font-size:8pt;");
    const auto styled = [](const QString &style, const QString &inner) {
        return QStringLiteral("<font style=\"") + style + QStringLiteral("\">") + inner + QStringLiteral("</font>");
    };
    const QDate today = Clock::now().date();

    switch (view) {
    case 0: {
        QStringList list;
        // The links content1 to content3 lead to the anchors that article() writes below, so both
        // must number alike. k counts from 1 and the titles from 0, hence k - 1.
        for (int k = 1; k <= 3; ++k)
            list << QStringLiteral("<a href=\"#content%1\">").arg(k) + kIssueTitles[k - 1] + QStringLiteral("</a>");
        const auto article = [&](int k) {
            return styled(style10, QStringLiteral("<a name=\"content%1\"></a><b>").arg(k) + kIssueTitles[k - 1]
                                       + QStringLiteral("</b><br>"))
                   + styled(style10, sentences(4));
        };
        const QString backToTop =
            QStringLiteral("<br>") + styled(style8, QStringLiteral("<a href=\"#backtotop\">Back to top</a>")) + QStringLiteral("<br><br>");
        // The first article has no link above it and the last row holds nothing but a link, so
        // each of the three articles is followed by exactly one.
        const QString table = QStringLiteral("<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\">")
                              + QStringLiteral("<tr><td>") + article(1) + QStringLiteral("</td></tr>")
                              + QStringLiteral("<tr><td>") + backToTop + article(2) + QStringLiteral("</td></tr>")
                              + QStringLiteral("<tr><td>") + backToTop + article(3) + QStringLiteral("</td></tr>")
                              + QStringLiteral("<tr><td>") + backToTop + QStringLiteral("</td></tr></table>");
        t.replace(QStringLiteral("[bvn_publicationname]"), kPublication);
        t.replace(QStringLiteral("[bvn_issuename]"), kIssue);
        t.replace(QStringLiteral("[bvn_issuesubtitle]"), kSubtitle);
        t.replace(QStringLiteral("[bvn_issuedate]"), shortDate(today.addDays(-7)));
        t.replace(QStringLiteral("[bvn_data_Greeting]"), kFirstName);
        // The closing bracket is part of the text searched for, so the replacement of the content
        // area below cannot damage this longer placeholder, whatever the order.
        t.replace(QStringLiteral("[bvn_contentarealist]"), list.join(QStringLiteral("<br>")));
        t.replace(QStringLiteral("[bvn_contentarea]"), table);
        t.replace(QStringLiteral("[bvn_responseaction]"), kAction);
        t.replace(QStringLiteral("[bvn_responseemail]"), kReplyAddress);
        break;
    }
    case 1: {
        // These options are switched on by their name occurring anywhere in the template, in upper
        // or lower case.
        const bool name = templateText.contains(QStringLiteral("bvn_archive_issuename"), Qt::CaseInsensitive);
        const bool date = templateText.contains(QStringLiteral("bvn_archive_issuedate"), Qt::CaseInsensitive);
        QString articles;
        // The first name found wins, so the order sets the priority. A template with both
        // bvn_archive_contentlinks and bvn_archive_contentlist gets linked titles.
        for (const char *option : {"bvn_archive_contentpreviewlinks", "bvn_archive_contentlinks", "bvn_archive_contentlist"})
            if (templateText.contains(QLatin1String(option), Qt::CaseInsensitive)) {
                articles = QLatin1String(option);
                break;
            }
        const auto entry = [&](const QString &issue, const QDate &when, const QStringList &titles) {
            // With the name option the issue name is the link, and the date option adds the date
            // behind it as plain text. Without the name option the date itself becomes the link,
            // even if neither option is present, so an entry always has a heading.
            QString heading = sampleLink(name ? issue : shortDate(when));
            if (name && date)
                heading += QStringLiteral(": ") + shortDate(when);
            QString out = QStringLiteral("<p>") + styled(style10, QStringLiteral("<b>") + heading + QStringLiteral("</b>"))
                          + QStringLiteral("</p>");
            QStringList parts;
            if (articles == QLatin1String("bvn_archive_contentpreviewlinks")) {
                for (const QString &title : titles)
                    parts << sampleLink(title) + QStringLiteral("<br>") + sentences(2);
                out += QStringLiteral("<blockquote><p>") + styled(style10, parts.join(QStringLiteral("<br><br>")))
                       + QStringLiteral("</p></blockquote>");
            } else if (articles == QLatin1String("bvn_archive_contentlinks")) {
                for (const QString &title : titles)
                    parts << sampleLink(title);
                out += QStringLiteral("<blockquote><p>") + styled(style10, parts.join(QStringLiteral("<br>")))
                       + QStringLiteral("</p></blockquote>");
            } else if (!articles.isEmpty()) {
                // Only the plain list option gets here: the titles appear without links. If no
                // article option was found, the entry ends with its heading.
                out += QStringLiteral("<blockquote><p>") + styled(style10, titles.join(QStringLiteral("<br>")))
                       + QStringLiteral("</p></blockquote>");
            }
            return out;
        };
        const QString entries = QStringLiteral("<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\"><tr><td>")
                                + entry(QStringLiteral("Issue 2"), today, kNewerTitles)
                                + entry(QStringLiteral("Issue 1"), today.addDays(-14), kOlderTitles)
                                + QStringLiteral("</td></tr></table>");
        t.replace(QStringLiteral("[bvn_publicationname]"), kPublication);
        t.replace(QStringLiteral("[bvn_contentarea]"), entries, Qt::CaseInsensitive);
        break;
    }
    case 2: {
        // The title spans the four months that CreateCalendar draws: in November 2024 it runs from
        // November 2024 to February 2025. Starting from the first of the month keeps the length of
        // the months out of the sum.
        const QDate first(today.year(), today.month(), 1);
        const QLocale locale = QLocale::system();
        t.replace(QStringLiteral("[bvn_title]"), locale.toString(first, QStringLiteral("MMMM yyyy")) + QStringLiteral(" - ")
                                                     + locale.toString(first.addMonths(3), QStringLiteral("MMMM yyyy")));
        t.replace(QStringLiteral("[bvn_contentarea]"), CreateCalendar());
        break;
    }
    case 3:
        t.replace(QStringLiteral("[bvn_title]"), QStringLiteral("Happy Birthday"));
        t.replace(QStringLiteral("[bvn_contentarea]"),
                  QStringLiteral("Here's wishing that your the next year brings you success and happiness!<br><br>The staff at Brevant"));
        break;
    }
    return t;
}

QString ctlTemplate::SampleText(const QString &text, int view, bool sample)
{
    // Only the newsletter view has a text sample. In the other views, or with samples switched
    // off, the placeholders stay visible.
    if (view != 0 || !sample)
        return text;
    // An article is its title, a blank line and four sentences. The list of contents below uses
    // the same titles, so the two agree.
    QStringList articles;
    for (const QString &title : kTextTitles)
        articles << title + QStringLiteral("\r\n\r\n") + sentences(4);
    QString t = text;
    t.replace(QStringLiteral("[bvn_publicationname]"), kPublication);
    t.replace(QStringLiteral("[bvn_issuename]"), kIssue);
    t.replace(QStringLiteral("[bvn_issuesubtitle]"), kSubtitle);
    t.replace(QStringLiteral("[bvn_issuedate]"), shortDate(Clock::now().date().addDays(-7)));
    t.replace(QStringLiteral("[bvn_data_Greeting]"), kFirstName);
    t.replace(QStringLiteral("[bvn_contentarealist]"), kTextTitles.join(QStringLiteral("\r\n")));
    t.replace(QStringLiteral("[bvn_contentarea]"), articles.join(QStringLiteral("\r\n\r\n")));
    t.replace(QStringLiteral("[bvn_responseaction]"), kAction);
    t.replace(QStringLiteral("[bvn_responseemail]"), kReplyAddress);
    return t;
}

void ctlTemplate::ShowHTMLTemplate()
{
    // Stands outside the trap, so requests that fail or end in a blank page are counted too.
    ++m_previewCount;
    ErrorTrap::call(QStringLiteral("ctlTemplate_ShowHTMLTemplate"), [&] {
        clsSettings &settings = previewSettings();
        auto *browser = findChild<PreviewBrowser *>(QStringLiteral("WebBrowser1"));
        auto *view = findChild<QComboBox *>(QStringLiteral("cboHTMLPreview"));
        auto *sample = findChild<QAbstractButton *>(QStringLiteral("chkHTMLSample"));
        // Sets every widget of that name, so several that share a name change together; a name
        // without a widget does nothing.
        const auto show = [this](const char *name, bool visible) {
            for (QWidget *w : findChildren<QWidget *>(QLatin1String(name)))
                w->setVisible(visible);
        };
        clsContent content;
        content.setCacheName(settings.m_sHTMLFile);
        const QString html = content.HTML();
        // With no page to show, the browser goes to a blank page, so that the previous template
        // does not stay on view. The return leaves only the lambda, after which the trap's call
        // ends.
        if (html.isEmpty()) {
            show("cboHTMLPreview", false);
            show("chkHTMLSample", false);
            if (browser)
                browser->Navigate(PreviewBrowser::BlankPage());
            return;
        }
        // Has to come before the test below: it sets m_bCustomTemplate from the page just read. In
        // the other order the test would still go by the template shown before.
        showTemplateKind(content);
        if (m_bCustomTemplate) {
            // A custom page is shown straight from its own file, with no sample data put in.
            if (browser)
                browser->Navigate(HTMLFilePath());
            return;
        }
        const QString fontName = settings.m_sFontName.isEmpty() ? QStringLiteral("Arial") : settings.m_sFontName;
        // If the controls are not there, the preview falls back on the newsletter view with sample
        // data.
        const QString text = SampleHTML(html, view ? view->currentIndex() : 0, sample ? sample->isChecked() : true, fontName);
        const QString file = modBrevant::GetFolder(modBrevant::HandOverFolder) + QStringLiteral("~preview.htm");
        writePreview(file, withCharset(text));
        if (browser)
            browser->Navigate(file);
    });
}

// Sets m_bCustomTemplate, the flag that BuildTemplate and many handlers of the look test, and then
// arranges the pane to match. The flag comes from the page's content, so it is only as current as
// the last page passed in.
void ctlTemplate::showTemplateKind(const clsContent &content)
{
    const auto show = [this](const char *name, bool visible) {
        for (QWidget *w : findChildren<QWidget *>(QLatin1String(name)))
            w->setVisible(visible);
    };
    if (auto *cmd = findChild<QWidget *>(QStringLiteral("cmdHTMLContentArea")))
        cmd->setEnabled(content.HasContentArea);
    m_bCustomTemplate = content.IsCustomTemplate;
    const bool custom = m_bCustomTemplate;
    for (const char *name : {"lvwContentAreas", "cmdHTMLContentArea", "labAdvanced_0", "txtHTMLFile", "cmdOpenHTMLFile"})
        show(name, custom);
    // The editor controls need both a custom page and a machine match; for a wizard page
    // MachineMatch() is not even called.
    const bool editors = custom && content.MachineMatch();
    for (const char *name : {"labAdvanced_2", "cboEditors", "cmdOpenEditor"})
        show(name, editors);
    // These appear exactly when the custom set above is hidden. The view box and the sample check
    // box also come back here after ShowHTMLTemplate has hidden them for an empty page.
    for (const char *name : {"Label9_1", "Label9_2", "cboFontName", "cboFontSize", "Label4", "Line1_0", "Line1_1",
                             "labAdvanced_1", "cboHTMLPreview", "chkHTMLSample", "cmdContent", "chkIncludeLink"})
        show(name, !custom);
    auto *tabs = findChild<MyTab *>(QStringLiteral("tabHTML"));
    if (!tabs)
        return;
    const QStringList captions = custom ? QStringList{QStringLiteral("Content Area Styles"), QStringLiteral("Advanced Options")}
                                        : QStringList{QStringLiteral("Borders and Colors"), QStringLiteral("Pictures"),
                                                      QStringLiteral("Font Style"), QStringLiteral("Advanced Options")};
    for (int i = 0; i < captions.size(); ++i)
        tabs->setCaption(i, captions[i]);
    // The number of tabs is taken from the captions, two for a custom template and four for a
    // wizard one, so the two cannot disagree.
    tabs->setNumberOfTabs(int(captions.size()));
}

void ctlTemplate::ShowTextTemplate()
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_ShowTextTemplate"), [&] {
        auto *box = findChild<QLineEdit *>(QStringLiteral("txtTextFile"));
        // If the box exists its text counts, even when empty; the settings' file name is used only
        // when there is no box.
        const QString path = box ? box->text() : (m_oSettings ? m_oSettings->m_sTextFile : QString());
        auto *preview = findChild<QWidget *>(QStringLiteral("txtTextPreview"));
        auto *sample = findChild<QAbstractButton *>(QStringLiteral("chkTextSample"));
        auto *view = findChild<QComboBox *>(QStringLiteral("cboHTMLPreview"));
        // The preview may be any of three widget classes, tried in turn. The text is set as plain
        // text, so that angle brackets appear as typed. Without a preview widget all the casts
        // give null and nothing happens.
        const auto setPreview = [preview](const QString &text) {
            if (auto *plain = qobject_cast<QPlainTextEdit *>(preview))
                plain->setPlainText(text);
            else if (auto *rich = qobject_cast<QTextEdit *>(preview))
                rich->setPlainText(text);
            else if (auto *line = qobject_cast<QLineEdit *>(preview))
                line->setText(text);
        };
        // A path that is missing or names a folder is no error: the preview is emptied and the
        // sample switch is disabled until a file can be read.
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            if (sample)
                sample->setEnabled(false);
            setPreview(QString());
            return;
        }
        QFile file(path);
        // The file was there a moment ago, so a failure to open it is raised as an error and not
        // shown as an empty preview.
        if (!file.open(QIODevice::ReadOnly))
            throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error"));
        const QString text = modExtLib::DecodeText(file.readAll());
        setPreview(SampleText(text, view ? view->currentIndex() : 0, sample ? sample->isChecked() : true));
        if (sample)
            sample->setEnabled(true);
    });
}

// Rewrites the page from the settings, and returns without writing for a custom template, for a
// look of four zeros, when no path is known and when the existing page is not the wizard's. It has
// no trap of its own, so an error goes up to the caller's trap.
void ctlTemplate::BuildTemplate()
{
    clsSettings &settings = previewSettings();
    // All four black is a look not chosen yet; a custom template is the user's own file.
    if (m_bCustomTemplate
        || (settings.BVNBackColor == 0 && settings.BVNAccentColor == 0 && settings.BVNTextColor == 0 && settings.BVNLinkColor == 0))
        return;
    const QString path = HTMLFilePath();
    if (path.isEmpty())
        return;
    // Only a page that is still the wizard's is made again from the look (or one that is gone):
    // a file of the user's own keeps its bytes, whatever kind the pane last took the template for.
    QFile page(path);
    if (page.exists() && page.open(QIODevice::ReadOnly) && !modTemplateTags::IsWizardTemplate(modTemplateTags::Decode(page.readAll())))
        return;
    // Closed before the build, since an open handle can keep a file from being replaced on some
    // systems. The call does no harm if the file was never opened.
    page.close();
    clsPreview::BuildFromSettings(settings, path);
}

void ctlTemplate::EditBody(qint32 bodyType)
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_EditBody"), [&] {
        // The number serves as index into the arrays below, so nothing outside 0 to 3 may pass.
        if (bodyType < 0 || bodyType > 3)
            return;
        clsSettings &settings = previewSettings();
        static const char *const captions[] = {"Issue Body", "Archive Body", "Calendar Body", "Greeting Card Body"};
        // These arrays and the captions run in parallel: body type 2 means the caption Calendar
        // Body with BVNCalendarBody and BVNHTMLCalendarBody. They hold pointers into the settings,
        // so the assignments after the dialog change the settings directly, and the settings
        // object must live on while the dialog is open.
        QString *rtf[] = {&settings.BVNNewsletterBody, &settings.BVNArchiveBody, &settings.BVNCalendarBody, &settings.BVNCardBody};
        QString *html[] = {&settings.BVNHTMLNewsletterBody, &settings.BVNHTMLArchiveBody, &settings.BVNHTMLCalendarBody,
                           &settings.BVNHTMLCardBody};
        // The font the template is generated with: the (default) area's, else the first area's, else Arial.
        clsContentAreas &areas = settings.ContentAreas();
        QString font = QStringLiteral("Arial");
        // The count is tested first, because an empty collection has no first area to take the
        // font from.
        if (areas.Count() > 0)
            font = (areas.IsContentArea(QStringLiteral("(default)")) ? areas.Item(QStringLiteral("(default)")) : areas.Item(1))->FontName;
        frmTemplateBody body;
        body.BodyType = bodyType;
        body.MyCaption = QLatin1String(captions[bodyType]);
        // The font placeholder is replaced in a copy, so the stored body keeps it if the user
        // backs out.
        body.RTF = QString(*rtf[bodyType]).replace(QStringLiteral("bvn_fontname"), font, Qt::CaseInsensitive);
        if (bodyType == 1)
            body.ArchiveOptions = settings.BVNArchiveOptions;
        body.exec();
        // An empty HTML result counts as no change: neither the settings nor the page is touched.
        if (body.HTML.isEmpty())
            return;
        *rtf[bodyType] = body.RTF;
        *html[bodyType] = body.HTML;
        if (bodyType == 1)
            settings.BVNArchiveOptions = body.ArchiveOptions;
        settings.SaveTemplate();
        BuildTemplate();
        ShowHTMLTemplate();
    });
}

void ctlTemplate::AddColor(qint32 color)
{
    const QString number = QString::number(color);
    // The list is one string of decimal numbers with tabs between them. Splitting it compares
    // whole entries, so 25 is not taken for present because 255 is; a plain text search would find
    // it. An empty list splits into one empty entry, which equals no number.
    if (m_sColorArray.split(QLatin1Char('\t')).contains(number))
        return;
    m_sColorArray = m_sColorArray.isEmpty() ? number : m_sColorArray + QLatin1Char('\t') + number;
}


QString ctlTemplate::CreateCalendar()
{
    const QDate today = Clock::now().date();
    QDate month(today.year(), today.month(), 1);
    QString html;
    // Two rows of two months each. Starting in November, the first pass draws November and
    // December and the second January and February, since month moves on from the second month of
    // the pass.
    for (int pass = 0; pass < 2; ++pass) {
        const QDate second = modExtLib::AddMonth(month);
        html += QStringLiteral("<center><table width=540><tr border=1>");
        html += QStringLiteral("<td width=50% valign=top>") + CreateMonth(month) + QStringLiteral("</td>");
        html += QStringLiteral("<td width=50% valign=top>") + CreateMonth(second) + QStringLiteral("</td>");
        html += QStringLiteral("</tr></table></center>");
        month = modExtLib::AddMonth(second);
    }
    return html;
}

// Puts a month together from separate one-row tables: the title, the weekday names and then one
// for each week. The weekday and week tables share the same width and have seven cells of 14%,
// which is what lines up their columns. The date passed in must be the first of the month, because
// the starting column is worked out from it.
QString ctlTemplate::CreateMonth(const QDate &firstDay)
{
    const QString rowStart = QStringLiteral("<center><table width=98% border=1><tr border=1>");
    const QString rowEnd = QStringLiteral("</tr></table></center>");
    QString html = QStringLiteral("<center><table width=98% border=1><tr border=1><td><center><b><font face=") + kFace
                   + QStringLiteral(" size=2><a href=\"") + kSampleCalendarLink + QStringLiteral("\">")
                   + QLocale::system().toString(firstDay, QStringLiteral("MMMM yyyy"))
                   + QStringLiteral("</a></font></b></center></td></tr></table></center>");

    html += rowStart;
    for (const char *name : {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"})
        html += QStringLiteral("<td width=14% border=1 valign=top><font face=") + kFace + QStringLiteral(" size=2><b>")
                + QLatin1String(name) + QStringLiteral("</b></font></td>");
    html += rowEnd;

    const int days = modExtLib::DaysInMonth(firstDay);
    // Qt numbers the days from Monday 1 to Sunday 7. The remainder turns Sunday into 0 and then
    // column 1; Wednesday gives 3 and column 4, Saturday 6 and column 7.
    const int firstColumn = firstDay.dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
    int day = 0;
    // Six rows are the most a month can need: 31 days starting on a Saturday take 1 + 4 * 7 + 2
    // cells. The second test stops earlier, after four rows for 28 days that start on a Sunday.
    for (int week = 0; week < 6 && day < days; ++week) {
        html += rowStart;
        for (int column = 1; column <= 7; ++column) {
            html += QStringLiteral("<td width=14% border=1 valign=top>");
            // day stays 0 until the first column is reached and then goes up in each cell. With
            // firstColumn 4 the first week has three empty cells and then 1 to 4. Cells outside
            // the month are still written, so each row keeps its seven columns.
            if ((day > 0 || column == firstColumn) && day < days) {
                ++day;
                html += QStringLiteral("<font face=") + kFace + QStringLiteral(" size=2>") + QString::number(day)
                        + QStringLiteral("</font>");
            }
            html += QStringLiteral("</td>");
        }
        html += rowEnd;
    }
    return html;
}
