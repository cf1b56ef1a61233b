/*
 * Loads and saves one Content row with its IssueContent placement, and checks the cached copy of a
 * template file before its text is used. Saving moves the public fields into the database inside
 * one transaction, with the ids deciding between adding and updating. Checking starts from a cache
 * name or a source path, finds the Cache row, reads the copy, brings it in line with the source
 * file where that applies, and ends with the decoded text and three flags. Its steps hand results
 * on through member fields, so their order matters. Old tags are replaced on raw bytes, while the
 * flags are read from decoded text.
 */
#include "main/render/clsContent.h"

#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_System.h"
#include "shared/util/modExtLib_Text.h"

#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSqlRecord>
#include <QStringDecoder>

#include <optional>

namespace {

// The hook is one function-local static shared by all records. It is returned by reference so that
// setHelpHook can assign to it.
std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void showHelp(const QString &topic)
{
    // An empty std::function tests false. Calling it without this test would throw
    // std::bad_function_call.
    if (helpHook())
        helpHook()(topic);
    else
        modBrevant::ShowHelp(topic);
}

const QString WarningKey = QStringLiteral("WarnContentArea");
const QString WarningCaption = QStringLiteral("Default Content Area Missing");
// The tab parts the two button labels. warnContentArea takes result 1 as Help, the second label
// counted from 0, so the order here and that test must change together.
const QString WarningButtons = QStringLiteral("OK\t&Help");

Db db()
{
    return modBrevant::m_oMainDatabase;
}

QByteArray readWhole(const QString &path)
{
    // Opened without the Text flag, so line ends arrive unchanged and the later comparison of
    // source and copy is byte for byte. An empty file gives an empty array; a file that cannot be
    // opened throws, which keeps the two cases apart.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error"), path);
    return f.readAll();
}

// The file is written whole under another name and renamed into place, so a failed write
// leaves the file as it was.
void writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    // The tests run left to right and stop at the first failure, so a short write never reaches
    // commit and QSaveFile drops the temporary file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error"), path);
}

bool containsNoCase(const QString &text, const QString &what)
{
    return text.contains(what, Qt::CaseInsensitive);
}

// Sets the three flags from a template's text.
void setFlags(clsContent &c, const QString &text)
{
    // The bracket is left open on purpose of the match: a tag with more text after its name, such
    // as "[bvn_contentarea x]", counts too. The subtitle tag must match up to its closing bracket.
    c.HasContentArea = containsNoCase(text, QStringLiteral("[bvn_contentarea"));
    c.IsCustomTemplate = !modTemplateTags::IsWizardTemplate(text);
    c.HasSubtitle = containsNoCase(text, QStringLiteral("[bvn_issuesubtitle]"));
}

QString str(const QSqlRecord &r, const char *field)
{
    return modExtLib::ValueOrDefault(r.value(QLatin1String(field)), QString()).toString();
}

}

namespace modTemplateTags {

namespace {

// `old` must be written in lower case, because replaceNoCase lowers the text it searches but not
// the tag.
struct OldTag {
    const char *old;
    const char *current;
};

// The order is part of the contract: Upgrade takes a count of leading rows, so a row put in among
// the first six also changes what VerifyContentArea replaces. No new tag contains an old one, so
// upgrading twice gives the same text as upgrading once.
constexpr OldTag Table[] = {
    {"[articles]", "[bvn_contentarea]"},
    {"[articlelist]", "[bvn_contentarealist]"},
    {"[issuedate]", "[bvn_issuedate]"},
    {"[issuename]", "[bvn_issuename]"},
    {"[newslettertitle]", "[bvn_publicationname]"},
    {"[greeting]", "[bvn_data_Greeting]"},
    {"[responseactivity]", "[bvn_responseaction]"},
    {"[responseemail]", "[bvn_responseemail]"},
};

// ASCII letters only, so that the other bytes of UTF-8 or Windows-1252 text stay as they are.
QByteArray asciiLower(const QByteArray &text)
{
    QByteArray out = text;
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

QByteArray replaceNoCase(const QByteArray &text, const QByteArray &old, const QByteArray &current)
{
    // Matches are looked up in the lowered copy and the pieces are cut from the original. This
    // works because asciiLower keeps the length, so an offset in one is the same offset in the
    // other.
    const QByteArray lower = asciiLower(text);
    QByteArray out;
    qsizetype from = 0;
    // With "x[Articles]y" and the 10-byte tag "[articles]", `at` is 1, "x" and the new tag are
    // appended, and `from` becomes 11. The search goes on behind the match, so inserted text is
    // not scanned again within this call. `old` must not be empty, or `from` would stop advancing
    // and the loop would not end.
    for (qsizetype at = lower.indexOf(old); at >= 0; at = lower.indexOf(old, from)) {
        out += text.mid(from, at - from);
        out += current;
        from = at + old.size();
    }
    // Appends what follows the last match. Without a match `from` is still 0 and the whole text is
    // copied.
    out += text.mid(from);
    return out;
}

}

QByteArray Upgrade(const QByteArray &text, int rows)
{
    // Each row works on the result of the row before. A count of 0 or less returns the text
    // unchanged, and one above the table's size stops at its end.
    QByteArray out = text;
    for (int i = 0; i < rows && i < int(std::size(Table)); ++i)
        out = replaceNoCase(out, Table[i].old, Table[i].current);
    return out;
}

bool NeedsUpgrade(const QByteArray &text)
{
    // This one tag decides for the whole table: a file with "[issuedate]" but no "[articles]" is
    // left alone. An upgraded file holds no "[articles]" any more, so the next check does not
    // write it again.
    return asciiLower(text).contains("[articles]");
}

QString Decode(const QByteArray &bytes)
{
    // The BOM is dropped before either decoding is tried, so it cannot end up as characters in the
    // text.
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode returns a lazy result, and converting it to QString does the work, so hasError means
    // something only after this line. A lone byte E9 followed by a plain letter, for example, is
    // invalid UTF-8 and sends the text to Windows-1252.
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return Codec1252::toUnicode(body);
}

bool IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Both kinds of slash are refused whatever the platform. Dots inside a longer name, as in
    // "a..b", are allowed.
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

bool IsWizardTemplate(const QString &text)
{
    // The comment is matched by its opening only, so whatever follows the word inside it makes no
    // difference.
    return text.contains(QStringLiteral("<!-- bvn_templatewizard"), Qt::CaseInsensitive);
}

}

void clsContent::setHelpHook(std::function<void(const QString &)> hook)
{
    // Applies to every record from now on. Passing an empty function brings back
    // modBrevant::ShowHelp.
    helpHook() = std::move(hook);
}

// ---- The record ---------------------------------------------------------------------------

void clsContent::Clear()
{
    m_sCacheName.clear();
    m_sSource.clear();
    m_sHTML.clear();
    m_sMachineName.clear();
    m_lCacheType = 0;
    m_lSourceType = 0;
    // Back to the default, like the names and kinds above. setCacheName and setSource therefore
    // call Clear first and store their arguments afterwards; the other way round they would be
    // wiped.
    m_bWarn = true;
    IssueContentID = 0;
    IssueContent_IssueID = 0;
    IssueContent_Title.clear();
    IssueContent_HTMLSubtemplate.clear();
    IssueContent_DisplayInHTMLContentAreaList = false;
    IssueContent_DisplayInTextContentAreaList = false;
    IssueContent_BackToTop = false;
    IssueContent_ShowTitle = false;
    IssueContent_Order = 0;
    IssueContent_ContentType = 0;
    IssueContent_Link = 0;
    IssueContent_BackColor = 0;
    IssueContent_TextColor = 0;
    IssueContent_ContentArea.clear();
    Content_ContentName.clear();
    Content_RTF.clear();
    Content_Text.clear();
    Content_HTML.clear();
    Content_UseWidths = false;
    Content_KeepFont = false;
    Content_AuthorID = 0;
}

void clsContent::setContentID(qint32 id)
{
    if (id <= 0)
        return;
    // The row is fetched before any field is assigned, so a failed look-up leaves the record's
    // fields as they were.
    const std::optional<QSqlRecord> row = db().find(QStringLiteral("Content"), {QStringLiteral("ContentID")}, {id});
    if (!row)
        throw BvnError(3021, QStringLiteral("No current record."), QStringLiteral("clsContent_ContentID"));
    const QSqlRecord &r = *row;
    Content_ContentName = str(r, "ContentName");
    Content_RTF = str(r, "RTF");
    Content_Text = str(r, "Text");
    Content_HTML = str(r, "HTML");
    // The flag is stored as a number, and anything but 0 counts as true.
    Content_UseWidths = modExtLib::ValueOrDefault(r.value(QStringLiteral("UseWidths")), 0).toInt() != 0;
    Content_KeepFont = modExtLib::ValueOrDefault(r.value(QStringLiteral("KeepFont")), 0).toInt() != 0;
    Content_AuthorID = modExtLib::ValueOrDefault(r.value(QStringLiteral("AuthorID")), 0).toInt();
    Content_ContentTypeID = modExtLib::ValueOrDefault(r.value(QStringLiteral("ContentTypeID")), 0).toInt();
    // Set last, once the fields are filled. From here on Save no longer adds a Content row for
    // this record.
    m_lContentID = id;
}

bool clsContent::MachineMatch() const
{
    // Relies on m_sMachineName and m_sSource, which VerifyCachedVersion fills from the Cache row,
    // so the answer has meaning only after that. Letter case in the computer's name is ignored.
    return m_sMachineName.compare(modExtLib::GetMachineName(), Qt::CaseInsensitive) == 0
           && modExtLib::FileExists(m_sSource) != 0;
}

bool clsContent::Save()
{
    // Both ids are noted before anything is written, because SaveNewContent and SaveNewArticle put
    // new keys straight into the record.
    const qint32 contentId = m_lContentID;
    const qint32 placementId = IssueContentID;
    Db::Transaction transaction(db());

    // Stays true when nothing needs writing. A stored row whose name is empty, or whose HTML, text
    // and RTF are all empty, is not overwritten, yet its placement is still saved below.
    bool saved = true;
    if (m_lContentID <= 0)
        saved = SaveNewContent();
    else if (!Content_ContentName.isEmpty()
             && (!Content_HTML.isEmpty() || !Content_Text.isEmpty() || !Content_RTF.isEmpty()))
        saved = SaveExistingContent();

    // The content goes first because SaveNewArticle stores m_lContentID, which may have been given
    // only a moment ago. With neither a placement id nor an issue id, the content row is all that
    // is saved.
    if (saved) {
        if (IssueContentID > 0)
            saved = SaveExistingTopic();
        else if (IssueContent_IssueID > 0)
            saved = SaveNewArticle();
    }

    if (!saved) {
        // The transaction takes back what was written; the record forgets the keys it was given.
        m_lContentID = contentId;
        IssueContentID = placementId;
        return false;
    }
    transaction.commit();
    return true;
}

namespace {

// Runs a save routine's one write through its error trap; true when the write was done.
bool trapped(const QString &logName, const std::function<void()> &write)
{
    // Set only after write() has returned, so an exception from the write leaves it false.
    bool done = false;
    ErrorTrap::call(logName, [&] {
        write();
        done = true;
    });
    return done;
}

}

// The fields of the content row that every save writes.
Db::Values clsContent::contentValues() const
{
    // ContentTypeID is not in the list, so updating through Save leaves a stored row's type as it
    // is. SaveActivityContent writes the type itself.
    return {{QStringLiteral("ContentName"), Content_ContentName},
            {QStringLiteral("RTF"), Content_RTF},
            {QStringLiteral("Text"), Content_Text},
            {QStringLiteral("HTML"), Content_HTML},
            {QStringLiteral("UseWidths"), Content_UseWidths},
            {QStringLiteral("KeepFont"), Content_KeepFont},
            {QStringLiteral("AuthorID"), Content_AuthorID}};
}

// The fields of the placement that both adding and updating write; an article is always linked.
Db::Values clsContent::placementValues() const
{
    // IssueID, ContentID and Order are absent, so an update keeps the placement in its issue, on
    // its content and at its position. SaveNewArticle adds those three for a new row.
    return {{QStringLiteral("Title"), IssueContent_Title},
            {QStringLiteral("HTMLSubtemplate"), IssueContent_HTMLSubtemplate},
            {QStringLiteral("DisplayInHTMLContentAreaList"), IssueContent_DisplayInHTMLContentAreaList},
            {QStringLiteral("DisplayInTextContentAreaList"), IssueContent_DisplayInTextContentAreaList},
            {QStringLiteral("BackToTop"), IssueContent_BackToTop},
            {QStringLiteral("ShowTitle"), IssueContent_ShowTitle},
            {QStringLiteral("Link"), 1},
            {QStringLiteral("BackColor"), IssueContent_BackColor},
            {QStringLiteral("TextColor"), IssueContent_TextColor},
            {QStringLiteral("ContentArea"), IssueContent_ContentArea}};
}

bool clsContent::SaveNewContent()
{
    return trapped(QStringLiteral("ctlIssueControl_SaveNewContent"), [&] {
        m_lContentID = qint32(db().add(QStringLiteral("Content"),
                                       contentValues()));
    });
}

bool clsContent::SaveExistingContent()
{
    return trapped(QStringLiteral("frmContent_SaveExistingContent"), [&] {
        db().update(QStringLiteral("Content"), QStringLiteral("ContentID"), m_lContentID,
                    contentValues());
    });
}

bool clsContent::SaveNewArticle()
{
    return trapped(QStringLiteral("ctlIssueControl_SaveNewArticle"), [&] {
        IssueContentID = qint32(db().add(
            QStringLiteral("IssueContent"),
            Db::Values{{QStringLiteral("IssueID"), IssueContent_IssueID},
                       {QStringLiteral("ContentID"), m_lContentID},
                       {QStringLiteral("Order"), IssueContent_Order}}
                + placementValues()));
    });
}

bool clsContent::SaveExistingTopic()
{
    return trapped(QStringLiteral("frmContent_SaveExistingTopic"), [&] {
        db().update(QStringLiteral("IssueContent"), QStringLiteral("IssueContentID"), IssueContentID,
                    placementValues());
    });
}

bool clsContent::SaveActivityContent()
{
    bool written = false;
    ErrorTrap::call(QStringLiteral("frmActivities_SetActivityContent"), [&] {
        // The name is cut to 100 characters for the row: one of 120 loses its last 20 there, while
        // Content_ContentName keeps them. AuthorID is not written here.
        const Db::Values values = {
            {QStringLiteral("ContentName"), Content_ContentName.left(100)},
            {QStringLiteral("ContentTypeID"), 3},
            {QStringLiteral("RTF"), Content_RTF},
            {QStringLiteral("HTML"), Content_HTML},
            {QStringLiteral("UseWidths"), Content_UseWidths},
            {QStringLiteral("KeepFont"), Content_KeepFont},
            {QStringLiteral("Text"), Content_Text},
        };
        if (m_lContentID > 0) {
            // No row updated means the row behind the id is gone. Throwing inside the trap leaves
            // `written` false, so the caller hears of it.
            if (db().update(QStringLiteral("Content"), QStringLiteral("ContentID"), m_lContentID, values) == 0)
                throw BvnError(3021, QStringLiteral("No current record."));
        } else {
            // The new key is kept, so a second call updates this row instead of adding another.
            m_lContentID = qint32(db().add(QStringLiteral("Content"), values));
        }
        written = true;
    });
    return written;
}

// ---- The cached template check ------------------------------------------------------------

void clsContent::setCacheName(const QString &cacheName, bool warn)
{
    Clear();
    m_sCacheName = cacheName;
    m_bWarn = warn;
    VerifyCachedVersion();
}

void clsContent::setSource(const QString &sourcePath, qint32 cacheType)
{
    Clear();
    m_sSource = sourcePath;
    // Stored after Clear, which zeroes it. The look-up uses it to choose between two registrations
    // of the same source file.
    m_lSourceType = cacheType;
    VerifyCachedVersion();
}

void clsContent::VerifyCachedVersion()
{
    // All steps share this trap. A false from run ends the check at once, while goOn set to false
    // only skips ahead to setting the text and flags.
    ErrorTrap trap(QStringLiteral("clsContent_VerifyCachedVersion"));
    QString cacheFolder;
    std::optional<QSqlRecord> row;
    // Stays empty when no row or no copy is found. The flags then come from an empty text: no
    // content area, no subtitle, and a custom template.
    QByteArray text;
    bool goOn = true; // false once the check skips to setting the text and flags

    if (!trap.run([&] { cacheFolder = modExtLib::AddBackslash(modBrevant::GetFolder(modBrevant::DataFolder)) + QStringLiteral("Cache/"); }))
        return;

    if (!trap.run([&] {
            // A known source path takes precedence over the cache name, and each branch fills in
            // the other of the two. When VerifyCachedVersion is called again after setCacheName,
            // m_sSource is already set while m_lSourceType is 0, so the kind read from the row
            // last time serves.
            if (!m_sSource.isEmpty()) {
                // The source path is compared exactly, letter case counting: on this system two
                // paths that differ in case are two files. Only rows of the kind asked for count.
                const qint32 kind = m_lSourceType > 0 ? m_lSourceType : m_lCacheType;
                QString sql = QStringLiteral("SELECT * FROM Cache WHERE SourceName = ? COLLATE BINARY "
                                             "AND SourceLocation = ? COLLATE BINARY");
                // "/data/t/news.htm" is looked up as name "news.htm" in location "/data/t", the
                // same two parts that are joined with "/" below.
                QVariantList values = {modExtLib::TextAfterLast(m_sSource, QStringLiteral("/")),
                                       modExtLib::TextBeforeLast(m_sSource, QStringLiteral("/"))};
                if (kind > 0) {
                    sql += QStringLiteral(" AND CacheType = ?");
                    values << kind;
                } else {
                    // With no kind known, templates and subtemplates both qualify, but pictures
                    // (1) do not.
                    sql += QStringLiteral(" AND CacheType IN (2, 3)");
                }
                // The order makes the choice stable: of several matching rows, the one with the
                // lowest CacheID is used.
                const QList<QSqlRecord> rows = db().rows(sql + QStringLiteral(" ORDER BY CacheID"), values);
                if (!rows.isEmpty()) {
                    row = rows.first();
                    m_sCacheName = str(*row, "CacheName");
                }
            } else {
                const QList<QSqlRecord> rows = db().rows(
                    QStringLiteral("SELECT * FROM Cache WHERE CacheName = ? ORDER BY CacheID"), {m_sCacheName});
                if (!rows.isEmpty()) {
                    row = rows.first();
                    m_sSource = str(*row, "SourceLocation") + QStringLiteral("/") + str(*row, "SourceName");
                }
            }
        }))
        return;

    // The steps below dereference `row`, and their goOn test keeps them from running without one.
    if (!row)
        goOn = false;

    if (goOn && !trap.run([&] {
            // Must come before the source is compared, since MachineMatch reads m_sMachineName,
            // and before the warning, which depends on the kind.
            m_lCacheType = modExtLib::ValueOrDefault(row->value(QStringLiteral("CacheType")), 0).toInt();
            m_sMachineName = str(*row, "MachineName");
        }))
        return;

    // A copy's name from the table is used only as a plain name, so the copy stays in Cache.
    const QString copyPath = cacheFolder + m_sCacheName;
    if (goOn && !trap.run([&] {
            if (modTemplateTags::IsPlainFileName(m_sCacheName) && modExtLib::FileExists(copyPath) != 0)
                text = readWhole(copyPath);
            else
                goOn = false;
        }))
        return;

    if (goOn && !trap.run([&] {
            const QString sourcePath = str(*row, "SourceLocation") + QStringLiteral("/") + str(*row, "SourceName");
            // This return leaves only the lambda, so the check goes on with the copy's text. That
            // is the normal path on a computer other than the one that registered the row.
            if (!MachineMatch() || modExtLib::FileExists(sourcePath) == 0)
                return;
            QByteArray source = readWhole(sourcePath);
            if (modTemplateTags::NeedsUpgrade(source)) {
                // The upgraded source is written back before the comparison, so the copy receives
                // the new tags too and the next check finds both equal.
                source = modTemplateTags::Upgrade(source, 8);
                writeWhole(sourcePath, source);
            }
            if (source != text) {
                try {
                    writeWhole(copyPath, source);
                } catch (const BvnError &) {
                    // A copy that cannot be refreshed is not reported: the source's text is used.
                }
                text = source;
            }
        }))
        return;

    // Runs without a goOn test, so a failed look-up replaces the text and flags as well.
    if (!trap.run([&] {
            m_sHTML = modTemplateTags::Decode(text);
            setFlags(*this, m_sHTML);
        }))
        return;

    // A template with no Cache row draws no warning, but one whose copy is missing does, because
    // its text is empty. Subtemplates are not expected to hold the tag.
    if (row && m_lCacheType != CacheSubtemplate && !HasContentArea && m_bWarn) {
        trap.run([&] {
            warnContentArea(QStringLiteral("Brevant locates special text tags when inserting your content into your "
                                           "template. One tag is critical: [bvn_contentarea]. Your template does not "
                                           "contain this tag and so your content won't appear when previewed."),
                            QStringLiteral("v2/creating_template.htm"), true);
        });
    }
}

// Qt stacks override cursors, so one restore might only uncover another hourglass; the loop pops
// until none is left. They are not put back afterwards.
void clsContent::warnContentArea(const QString &message, const QString &topic, bool resetPointer)
{
    // The warning comes up in the middle of work that may show the hourglass.
    while (resetPointer && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (modBrevant::ShowMessage(WarningKey, WarningButtons, WarningCaption, message, 5, 0, false, 0) == 1)
        showHelp(topic);
}

void clsContent::VerifyContentArea(const QString &path)
{
    ErrorTrap trap(QStringLiteral("clsContent_VerifyContentArea"));
    QByteArray text;
    if (!trap.run([&] {
            // An empty path or a missing file is not an error: the text stays empty, the tag is
            // not found, and the warning appears.
            if (!path.isEmpty() && QFile::exists(path))
                text = readWhole(path);
        }))
        return;
    if (!trap.run([&] {
            if (modTemplateTags::NeedsUpgrade(text)) {
                // Six rows stop before "[responseactivity]" and "[responseemail]", so those two
                // stay as they are in the file.
                text = modTemplateTags::Upgrade(text, 6);
                writeWhole(path, text);
            }
        }))
        return;
    if (!trap.run([&] {
            // The decoded text serves this search alone. HTML() and the other two flags keep what
            // the last cached check gave them.
            HasContentArea = containsNoCase(modTemplateTags::Decode(text), QStringLiteral("[bvn_contentarea"));
        }))
        return;
    // m_bWarn is not consulted here, so a record set up without warnings still warns through this
    // method.
    if (!HasContentArea) {
        trap.run([&] {
            const QString crlf = QStringLiteral("\r\n");
            warnContentArea(QStringLiteral("Brevant locates special text tags when inserting your content into your "
                                           "template. One tag is critical:")
                                + crlf + crlf + QStringLiteral("    [bvn_contentarea]") + crlf + crlf
                                + QStringLiteral("Your template does not contain this tag and so your content won't "
                                                 "appear when previewed."),
                            QStringLiteral("v2/brevant_tags.htm"), false);
        });
    }
}
