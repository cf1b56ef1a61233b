#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class clsSettings;

// The first-run samples and the generator of wizard templates.
//
// First run: in a database without any publication, the clip art and four sample templates,
// a mailing list with one member, a calendar, a newsletter with its first issue and article, and
// three greeting-card publications with a card each, so that a new user sees every kind of item
// at once. The set is made whole or not at all: its rows go in as one transaction, and when a
// step fails and the error reporter's answer is not retry, the rows are rolled back and every
// file the set wrote is removed again; the next start tries anew. Files of an earlier set are
// never replaced: a name already taken gets a free one beside it.
class clsPreview
{
public:
    QString WorkingFolder; // the data folder, ending in '/'

    // Makes the sample set when the Publication table is empty, then records InitialSetup (-1)
    // under the machine's Software\BVN\2.0\Settings; true then. False when a publication
    // exists, or when the set could not be made (nothing of it is left).
    bool InitialSetup();

    // The first mailing list, "My Mailing List", with one sample member; it gets no settings
    // file, so it starts from the default settings. Gives the new list's id, 0 when it failed
    // (then neither row is left).
    qint32 CreateFirstMailingList();

private:
    // ---- First run ---------------------------------------------------------------------------
    struct GiveUp {}; // a step of the sample set failed and was not retried

    void CreateFirstTemplates();
    void CreateFirstCalendar();
    void CreateFirstPublication();
    void makeFirstMailingList();
    // One step of a creation routine, trapped under the routine's name. A failed attempt
    // leaves no row and no file of its own; retry runs it again, any other answer throws GiveUp.
    void step(const QString &procedureName, const std::function<void()> &body);
    // Files the set wrote, removed again when it gives up.
    void wrote(const QString &path);
    void removeWrittenFiles(qsizetype from = 0);
    QString settingsPath(const QString &fileName) const;

    qint32 m_lTemplateID = 0;
    qint32 m_lHappyBirthdayTemplateID = 0;
    qint32 m_lThanksTemplateID = 0;
    qint32 m_lGetWellSoonTemplateID = 0;
    qint32 m_lMailingListID = 0;
    QStringList m_sWrittenFiles;

public:

    // ---- Template generator ----------------------------------------------------------------
    // Writes a wizard template: one page holding a section per kind of page (newsletter,
    // archive, calendar, card) inside the frame of the look below. The caller sets the look,
    // optionally the section bodies, and calls BuildTemplate with the file to write.
    qint32 BVNSelection = 0;     // border style: 1 Plain, 2 Left Bar, 3 Right Bar, 4 both bars, 5 and 6 Box
    qint32 BVNBackColor = 0;     // colours: red in the low byte
    qint32 BVNAccentColor = 0;
    qint32 BVNTextColor = 0;
    qint32 BVNLinkColor = 0;
    QString BVNLogo;             // empty: no logo
    QString BVNLogoLink;         // empty: the logo links nowhere
    qint32 BVNLogoAlignment = 0; // 0 left, 1 centre, anything else right
    QString BVNBackground;       // empty: no background picture
    qint32 BVNIncludeLink = 0;   // 1 adds the "Published with" paragraph
    qint32 BVNUseLogo = 0;       // carried for the callers; the page follows BVNLogo and BVNBackground
    qint32 BVNUseBackground = 0;
    QString MyFontName;
    QString MyFontSize;          // points, as text ("10")

    // The page as BuildTemplate writes it. Throws BvnError (a system colour out of range).
    QString TemplateText() const;
    // Writes the page in UTF-8 into a temporary file beside p_sFile and renames it over the
    // old file, so a failed write leaves the old template. Traps nothing: throws BvnError.
    void BuildTemplate(const QString &p_sFile) const;
    // Writes a wizard template from its stored look, as the template editor writes it: the
    // colours and border style, the logo and background when they are in use, the font of its
    // (default) or else first content area, and its section bodies. Throws as BuildTemplate.
    static void BuildFromSettings(clsSettings &settings, const QString &path);

    // The nine section texts of one generation. A text never set, or set empty, gives the
    // system's default (bvn_fontname and bvn_fontsize unfilled); any other text is returned
    // as it was set.
    QString BVNNewsletterBody() const;
    void setBVNNewsletterBody(const QString &text);
    QString BVNCardBody() const;
    void setBVNCardBody(const QString &text);
    QString BVNCalendarBody() const;
    void setBVNCalendarBody(const QString &text);
    QString BVNArchiveBody() const;
    void setBVNArchiveBody(const QString &text);
    QString BVNArchiveOptions() const;
    void setBVNArchiveOptions(const QString &text);
    QString BVNHTMLNewsletterBody() const;
    void setBVNHTMLNewsletterBody(const QString &text);
    QString BVNHTMLCalendarBody() const;
    void setBVNHTMLCalendarBody(const QString &text);
    QString BVNHTMLCardBody() const;
    void setBVNHTMLCardBody(const QString &text);
    QString BVNHTMLArchiveBody() const;
    void setBVNHTMLArchiveBody(const QString &text);

private:
    enum BodyText { NewsletterRtf, CardRtf, CalendarRtf, ArchiveRtf, ArchiveOpts, NewsletterHtml, CalendarHtml, CardHtml,
                    ArchiveHtml, BodyTextCount };
    std::array<QString, BodyTextCount> m_sBodies;
    // ---- end of the template generator ---------------------------------------------------
};
