#include "main/render/modRenderText.h"

#include "main/render/modRender.h"
#include "main/render/modStripTags.h"
#include "platform/BvnError.h"
#include "shared/settings/Db.h"
#include "shared/util/modExtLib_Text.h"

#include <QFile>
#include <QFileInfo>

namespace modRenderText {

namespace {

const QString kBreak = QStringLiteral("\r\n");
const QString kSeparator(60, u'-');

// A text template named but missing is no failure; one that names a folder is, when read.
bool templateGiven(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString versionPath(const Issue &issue, bool email)
{
    return issue.previewFolder + QString::number(issue.publicationId) + (email ? QStringLiteral("_email_") : QStringLiteral("_"))
           + modRender::IssueFileName(issue.webFileName, issue.issueDate, issue.extension);
}

void removeFile(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw BvnError(75, QStringLiteral("Path/File access error"), path);
}

// The e-mail version as text, wrapped. It is the text part of the same mail: its member tags
// stay for the sender to fill for each member, and its links are the e-mail version's (the
// removal address), not the web page's, which is made for visitors.
QString convertEmailVersion(const Issue &issue)
{
    const QString out = TextFilePath(issue);
    removeFile(out);
    const QString text = modExtLib::WrapText(modStripTags::StripTags(modRender::ReadText(versionPath(issue, true))),
                                             issue.textWidth);
    modRender::WriteText(out, text);
    return text;
}

QString ownText(const Issue &issue)
{
    const QString text = modExtLib::WrapText(issue.ownText, issue.textWidth);
    modRender::WriteText(TextFilePath(issue), text);
    return text;
}

}

QList<Article> LoadArticles(const Db &db, qint32 issueId)
{
    const QList<QSqlRecord> rows = modRender::PlacedArticles(db,
        QStringLiteral("SELECT ic.ContentID, ic.Title, ic.DisplayInTextContentAreaList, c.ContentID AS Found, c.Text"
                       " FROM IssueContent ic LEFT JOIN Content c ON c.ContentID = ic.ContentID"
                       " WHERE ic.IssueID = ? ORDER BY ic.ContentArea, ic.[Order]"),
        {issueId});
    QList<Article> articles;
    for (const QSqlRecord &row : rows) {
        Article a;
        a.title = row.value(QStringLiteral("Title")).toString();
        a.listed = row.value(QStringLiteral("DisplayInTextContentAreaList")).toInt() != 0;
        a.text = row.value(QStringLiteral("Text")).toString();
        articles.append(a);
    }
    return articles;
}

QString TextFilePath(const Issue &issue)
{
    // Named by the date as the page it goes with is. A greeting card need have no date: its
    // page is then "<publication>_email_.<ext>", and its text "<publication>_email_.txt".
    return issue.previewFolder + QString::number(issue.publicationId) + QStringLiteral("_email_")
           + issue.issueDate.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");
}

QString MergeTemplate(const QString &templateText, const Issue &issue)
{
    QString list;
    QString articles;
    int number = 0;
    for (const Article &a : issue.articles) {
        if (a.listed) {
            if (number > 0)
                list += kBreak;
            list += QString::number(++number) + QStringLiteral(". ") + a.title;
        }
        if (a.text.isEmpty())
            continue;
        if (articles.isEmpty())
            articles = kSeparator + kBreak + kBreak;
        QString block = QStringLiteral("[bvn_contenttitle]") + kBreak + kBreak + QStringLiteral("[bvn_content]") + kBreak + kBreak
                        + kSeparator + kBreak + kBreak;
        modRender::ReplaceTag(block, QStringLiteral("[bvn_contenttitle]"), a.title);
        modRender::ReplaceTag(block, QStringLiteral("[bvn_content]"), a.text);
        articles += block;
    }

    // The template's markup is converted before anything is merged into it, so that the
    // articles' text stays as written: a "<" in an article is text, not the start of a tag.
    QString text = modStripTags::StripTags(templateText);
    modRender::ReplaceTag(text, QStringLiteral("[bvn_issuedate]"),
                          modRender::DateText(issue.issueDate, issue.dateFormat, true));
    modRender::ReplaceTag(text, QStringLiteral("[bvn_issuename]"), issue.issueName);
    modRender::ReplaceTag(text, QStringLiteral("[bvn_issuesubtitle]"), issue.issueSubtitle);
    modRender::ReplaceTag(text, QStringLiteral("[bvn_contentarea]"), articles);
    modRender::ReplaceTag(text, QStringLiteral("[bvn_contentarealist]"), list);
    modRender::ReplaceTag(text, QStringLiteral("[bvn_publicationname]"), issue.publicationName);
    text = modExtLib::WrapText(text, issue.textWidth);
    // After the wrapping, so that these lines are not wrapped again.
    modRender::ReplaceTag(text, QStringLiteral("[bvn_responseactivity]"), QStringLiteral("stop my subscription"));
    modRender::ReplaceTag(text, QStringLiteral("[bvn_responseaction]"), QStringLiteral("stop my subscription"));
    modRender::ReplaceTag(text, QStringLiteral("[bvn_responseemail]"), issue.responseEmail);
    return text;
}

QString CreateText(const Issue &issue)
{
    QString text;
    switch (issue.contentStyle) {
    case 0:
        if (templateGiven(issue.textFile)) {
            text = MergeTemplate(modRender::ReadText(issue.textFile), issue);
            modRender::WriteText(TextFilePath(issue), text);
        } else if (QFileInfo::exists(versionPath(issue, true))) {
            text = convertEmailVersion(issue);
        }
        break;
    case 1:
        if (!issue.ownText.isEmpty())
            text = ownText(issue);
        else if (QFileInfo::exists(versionPath(issue, true)))
            text = convertEmailVersion(issue);
        break;
    case 2:
        if (!issue.ownText.isEmpty())
            text = ownText(issue);
        break;
    default:
        break;
    }
    if (text.isEmpty()) {
        const QString email = versionPath(issue, true);
        if (QFileInfo::exists(email))
            text = modStripTags::StripTags(modRender::ReadText(email), TextFilePath(issue));
    }
    return text;
}

}
