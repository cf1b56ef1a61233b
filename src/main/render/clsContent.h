#pragma once

#include "shared/settings/Db.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// One piece of content: a Content row and, for an article, its IssueContent placement in an
// issue, carried as public fields. Setting ContentID loads a stored Content row into the
// Content_ fields; Save and SaveActivityContent write the fields back, adding or updating each
// row as the ids say. Each user makes its own record for one row or one look-up and drops it.
//
// The same record checks the cached copy of a template or subtemplate before it is used:
// setCacheName (a template's copy in the data folder's Cache folder) or setSource (the path of
// its source file) finds the Cache row, reads the copy, on the computer that registered the row
// brings the source file's old tags up to date and refreshes the copy from it, and then
// reports the text (HTML) and the three flags. A template without its content-area tag draws
// the warning "WarnContentArea", which the user may silence.
class clsContent
{
public:
    // Kinds of cached file (Cache.CacheType).
    enum CacheKind : qint32 { CachePicture = 1, CacheTemplate = 2, CacheSubtemplate = 3 };

    qint32 IssueContentID = 0;
    qint32 IssueContent_IssueID = 0;
    QString IssueContent_Title;
    QString IssueContent_HTMLSubtemplate;
    bool IssueContent_DisplayInHTMLContentAreaList = false;
    bool IssueContent_DisplayInTextContentAreaList = false;
    bool IssueContent_BackToTop = false;
    bool IssueContent_ShowTitle = false;
    qint32 IssueContent_Order = 0;
    qint32 IssueContent_ContentType = 0;
    qint32 IssueContent_Link = 0; // taken and not read: a stored placement always links
    qint32 IssueContent_BackColor = 0;
    qint32 IssueContent_TextColor = 0;
    QString IssueContent_ContentArea;
    QString Content_ContentName;
    QString Content_RTF;
    QString Content_Text;
    QString Content_HTML;
    bool Content_UseWidths = false;
    bool Content_KeepFont = false;
    qint32 Content_AuthorID = 0;
    qint32 Content_ContentTypeID = 0;
    bool HasContentArea = false;
    bool IsCustomTemplate = false;
    bool HasSubtitle = false;

    // Clears the record, keeps the copy's file name and checks it. Without `warn` a copy
    // lacking its content-area tag draws no warning (the template editor's choice of a file
    // reads the kind of the file at once and leaves the warning to the template's preview).
    void setCacheName(const QString &cacheName, bool warn = true);
    // Clears the record, keeps the source path and checks the copy registered for it. The
    // caller says which kind of file it means (CacheTemplate or CacheSubtemplate), since one
    // source file may be registered as both.
    void setSource(const QString &sourcePath, qint32 cacheType);
    qint32 CacheType() const { return m_lCacheType; }
    void Clear();
    qint32 ContentID() const { return m_lContentID; }
    // Loads that Content row over the content fields; 0 or less does nothing. An id without a
    // row throws BvnError and keeps the id.
    void setContentID(qint32 id);
    QString HTML() const { return m_sHTML; }
    // The copy was registered on this computer and its source file is still there.
    bool MachineMatch() const;
    // Writes the Content row and then the placement, as one: a content row that fails adds
    // no placement, and a placement that fails takes the content row back with it. True when
    // both were written.
    bool Save();
    // Writes the Content row of a calendar activity (content type 3); true when it was written.
    bool SaveActivityContent();
    void VerifyCachedVersion();
    // Brings the old tags of a template file up to date in place and warns when it lacks the
    // default content-area tag.
    void VerifyContentArea(const QString &path);

    // The source path as the last check left it, and the copy's file name.
    QString Source() const { return m_sSource; }
    QString CacheName() const { return m_sCacheName; }

    // The help the warning's Help button opens; tests record the topic instead.
    static void setHelpHook(std::function<void(const QString &)> hook);

private:
    bool SaveExistingTopic();
    bool SaveExistingContent();
    bool SaveNewArticle();
    bool SaveNewContent();
    Db::Values contentValues() const;
    Db::Values placementValues() const;
    void warnContentArea(const QString &message, const QString &topic, bool resetPointer);

    qint32 m_lContentID = 0;
    QString m_sCacheName;
    QString m_sSource;
    QString m_sHTML;
    QString m_sMachineName;
    qint32 m_lCacheType = 0;
    qint32 m_lSourceType = 0; // the kind the caller of setSource asked for
    bool m_bWarn = true;
};

// The upgrade of a template's older tags ("[articles]" to "[bvn_contentarea]", ...), searched
// without regard to case, on the file's bytes so that its encoding stays as it was. `rows`
// applies the first rows of the table (8 for the cached check, 6 for VerifyContentArea).
namespace modTemplateTags {
QByteArray Upgrade(const QByteArray &text, int rows = 8);
bool NeedsUpgrade(const QByteArray &text); // holds "[articles]" in any case
// A template file's text: UTF-8 when it is valid UTF-8 (a BOM dropped), else Windows-1252.
QString Decode(const QByteArray &bytes);
// A name that stays inside its folder: no '/', '\', control characters, "." or "..".
bool IsPlainFileName(const QString &name);
// The template's text carries the wizard's flag comment (letter case ignored): its page is
// made from the look of the template editor. Any other template is the user's own file.
bool IsWizardTemplate(const QString &text);
}
