/*
 * Gives the renderers their common steps: naming an output file, writing a date, filling tags,
 * finding an issue's web folder, reading placed articles and writing the result. ReplaceTag builds
 * on FindTag, and WriteText encodes its text and hands it to WriteBytes. Refused names, failed
 * writes and missing articles are thrown as BvnError, so callers get no status to check. The
 * functions share no changing state.
 */
#include "main/render/modRender.h"

#include "main/render/clsContent.h"
#include "platform/BvnError.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/util/modExtLib_Files.h"

#include <QFile>
#include <QRegularExpression>

namespace modRender {

QString IssueFileName(const QString &webFileName, const QDate &issueDate, const QString &extension)
{
    if (!webFileName.isEmpty()) {
        if (!modTemplateTags::IsPlainFileName(webFileName))
            throw BvnError(BadFileName, QStringLiteral("Bad file name or number"), QStringLiteral("modRender"));
        return webFileName;
    }
    const QString ext = extension.isEmpty() ? QStringLiteral("htm") : extension;
    const QString name = issueDate.toString(QStringLiteral("yyyyMMdd")) + u'.' + ext;
    // The extension comes from the caller, so the built name passes the same test as a given one.
    // 5 March 2024 with an empty extension gives "20240305.htm".
    if (!modTemplateTags::IsPlainFileName(name))
        throw BvnError(BadFileName, QStringLiteral("Bad file name or number"), QStringLiteral("modRender"));
    return name;
}

QString DateText(const QDate &date, const QString &pattern, bool capitalsRule)
{
    const QString p = pattern.isEmpty() ? QStringLiteral("mmm d, yyyy") : pattern;
    QString text = VB::FormatDate(date, p);
    // The default pattern holds "mmm" in small letters, so it does not set off the capitals rule.
    if (capitalsRule && p.contains(QLatin1StringView("MMM"), Qt::CaseSensitive))
        text = text.toUpper();
    return text;
}

qsizetype FindTag(QStringView text, QStringView tag, qsizetype from)
{
    // The quick search below compares the first character exactly and would miss the other case of
    // a letter, so such tags take Qt's own search.
    if (tag.isEmpty() || tag.front().unicode() >= 128 || tag.front().isLetter())
        return text.indexOf(tag, from, Qt::CaseInsensitive);
    // A tag opens with a character that has no other case ("[", "<"): the quick search for it
    // finds the few places where the tag may stand, and only those are compared.
    const QChar first = tag.front();
    // The loop ends once the tag no longer fits in the rest. For "[BVN_A]" in "a [x] [bvn_a]" it
    // tries offset 2, which differs, then returns 6.
    for (qsizetype at = text.indexOf(first, from); at >= 0 && at + tag.size() <= text.size();
         at = text.indexOf(first, at + 1)) {
        if (text.mid(at, tag.size()).compare(tag, Qt::CaseInsensitive) == 0)
            return at;
    }
    return -1;
}

void ReplaceTag(QString &text, const QString &tag, const QString &value)
{
    // The loop below would find an empty tag at the same offset again and never advance.
    if (tag.isEmpty()) {
        text.replace(tag, value, Qt::CaseInsensitive);
        return;
    }
    qsizetype at = FindTag(text, tag, 0);
    if (at < 0)
        return;
    // This view points into text, which must stay unchanged until the result is moved over it at
    // the end.
    const QStringView all(text);
    QString out;
    out.reserve(text.size() + qMax<qsizetype>(0, value.size() - tag.size()) * 4);
    qsizetype from = 0;
    while (at >= 0) {
        out += all.mid(from, at - from);
        out += value;
        from = at + tag.size();
        at = FindTag(all, tag, from);
    }
    out += all.mid(from);
    text = std::move(out);
}

void InviteToJoin(QString &page)
{
    // The link is matched by a lookahead, so it is required but not replaced. The page must still
    // hold the unfilled [bvn_responseemail] tag when this runs.
    static const QRegularExpression removal(
        QStringLiteral("To\\s+remove\\s+yourself\\s+from\\s+this\\s+mailing\\s+list,"
                       // then only blanks and tags other than a link's, up to the response link
                       "(?=(?:\\s|&nbsp;|<(?!a[\\s>])[^>]*>)*<a\\s[^>]*?\\bhref\\s*=\\s*[\"']?mailto:"
                       "\\[bvn_responseemail\\])"),
        QRegularExpression::CaseInsensitiveOption);
    if (page.contains(QLatin1StringView("yourself"), Qt::CaseInsensitive))
        page.replace(removal, QStringLiteral("To join this mailing list,"));
}

QString ReadText(const QString &path)
{
    return modExtLib::ReadTextFile(path);
}

void WriteText(const QString &path, const QString &text)
{
    WriteBytes(path, text.toUtf8());
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw BvnError(75, QStringLiteral("Path/File access error"), path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw BvnError(75, QStringLiteral("Path/File access error"), path);
    // A short count and the -1 of a failed write both end here; an empty array writes 0 bytes and
    // leaves an empty file.
    if (file.write(bytes) != bytes.size())
        throw BvnError(61, QStringLiteral("Disk full"), path);
}

QList<QSqlRecord> PlacedArticles(const Db &db, const QString &sql, const QVariantList &values)
{
    const QList<QSqlRecord> rows = db.rows(sql, values);
    // The query has to select a column named "Found": without it the value reads as null and the
    // first row throws.
    for (const QSqlRecord &row : rows)
        if (row.value(QStringLiteral("Found")).isNull())
            throw BvnError(3021, QStringLiteral("No current record."),
                           QStringLiteral("Content %1").arg(row.value(QStringLiteral("ContentID")).toString()));
    return rows;
}

QString PublishFolder(const QString &locationOnline, const QString &defaultFtpFolder)
{
    QString folder;
    if (!locationOnline.isEmpty()) {
        const qsizetype blank = locationOnline.indexOf(u' ');
        folder = blank < 0 ? QString() : locationOnline.mid(blank + 1);
    } else {
        folder = defaultFtpFolder;
    }
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

}
