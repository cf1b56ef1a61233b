#include "shared/util/modExtLib_Html.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Files.h"

#include "shared/util/modExtLib_Colors.h"

#include "platform/BvnError.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

void replaceUntilGone(QString &text, const QString &from, const QString &to)
{
    while (text.contains(from, Qt::CaseInsensitive))
        text.replace(from, to, Qt::CaseInsensitive);
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

// First occurrence of `what` (case-insensitive) that starts an attribute name, so that
// "link=" is not found inside "vlink=".
qsizetype findAttribute(const QString &tag, const QString &what)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype i = tag.indexOf(what, from, Qt::CaseInsensitive);
        if (i < 0)
            return -1;
        if (i == 0 || !isNameChar(tag[i - 1]))
            return i;
        from = i + 1;
    }
}

// True when the last "/" of the URL is the one that ends its "://", so that the last
// segment is the host name and never a file name.
bool lastSegmentIsHost(const QString &url)
{
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    return scheme >= 0 && url.lastIndexOf(u'/') == scheme + 2;
}

// The page URL as a folder to which a relative address is appended.
QString folderOf(const QString &pageUrl, bool requireExtension)
{
    QString base = pageUrl;
    if (base.endsWith(u'/'))
        base.chop(1);
    if (requireExtension)
        return modExtLib::StripUrlFileName(base);
    if (modExtLib::TextAfterLast(base, QStringLiteral("/")).count(u'.') == 1 && !lastSegmentIsHost(base))
        base = modExtLib::TextBeforeLast(base, QStringLiteral("/"));
    return base;
}

QString joinRelative(const QString &base, QString value)
{
    if (value.startsWith(u'/'))
        value.remove(0, 1); // taken relative to the page's folder, not the site's root
    return modExtLib::AddSlash(base) + value;
}

}

namespace modExtLib {

QString SplitHtmlLines(QString &html, const QString &filter)
{
    html.remove(u'\r');
    html.remove(u'\n');
    while (html.contains(QLatin1String("  ")))
        html.replace(QLatin1String("  "), QLatin1String(" "));
    if (!html.contains(u'<'))
        return html;

    QStringList lines;
    const QStringList chunks = html.split(u'<');
    for (const QString &chunk : chunks) {
        const qsizetype close = chunk.indexOf(u'>');
        if (close < 0)
            continue;
        lines << u'<' + chunk.left(close) + u'>';
        const QString rest = chunk.mid(close + 1);
        if (!rest.isEmpty())
            lines << rest;
    }
    if (!filter.isEmpty()) {
        QStringList kept;
        for (const QString &line : std::as_const(lines)) {
            if (line.contains(filter, Qt::CaseInsensitive))
                kept << line;
        }
        lines = kept;
    }
    return lines.join(kCrLf);
}

QString GetAttribute(const QString &tag, const QString &name)
{
    if (name.isEmpty())
        return QString();
    QString t = tag;
    t.replace(QLatin1String(" = "), QLatin1String("="));
    t.replace(QLatin1String("= "), QLatin1String("="));
    t.replace(QLatin1String(" ="), QLatin1String("="));

    qsizetype at = findAttribute(t, name + QLatin1String("=\""));
    if (at >= 0)
        return modExtLib::TextBefore(t.mid(at + name.size() + 2), QStringLiteral("\""));
    at = findAttribute(t, name + QLatin1String("='"));
    if (at >= 0)
        return modExtLib::TextBefore(t.mid(at + name.size() + 2), QStringLiteral("'"));
    at = findAttribute(t, name + QLatin1String("="));
    if (at < 0)
        return QString();
    QString value = t.mid(at + name.size() + 1);
    const qsizetype space = value.indexOf(u' ');
    const qsizetype close = value.indexOf(u'>');
    qsizetype end = space < 0 ? close : (close < 0 ? space : qMin(space, close));
    if (end >= 0)
        value.truncate(end);
    return modExtLib::TrimSpaces(value);
}

QString ListBackgroundImages(QString &html)
{
    const QStringList lines = SplitHtmlLines(html).split(kCrLf);
    QString result;
    for (const QString &line : lines) {
        if (!line.startsWith(u'<') || !line.contains(QLatin1String(" background"), Qt::CaseInsensitive))
            continue;
        const QString value = GetAttribute(line, QStringLiteral("background"));
        // Empty values before the first found one leave no empty line behind.
        if (result.isEmpty())
            result = value;
        else
            result += kCrLf + value;
    }
    return result;
}

QString ListHtmlColors(QString &html)
{
    const QString flat = SplitHtmlLines(html);
    if (flat.isEmpty())
        return QString();
    static const char *const attributes[] = {"bgcolor", "vlink", "alink", "link", "color"};
    QStringList found;
    for (const QString &line : flat.split(kCrLf)) {
        if (!line.startsWith(u'<'))
            continue;
        for (const char *attribute : attributes) {
            const QString name = QLatin1String(attribute);
            if (!line.contains(u' ' + name, Qt::CaseInsensitive))
                continue;
            QString value = GetAttribute(line, name);
            value.remove(u'#');
            if (value.size() != 6)
                continue;
            // Whole numbers compared, so that black ("0") still joins a list holding 16711680.
            const QString number = QString::number(HexToColor(value));
            if (!found.contains(number))
                found << number;
        }
    }
    return found.join(u';');
}

QString FindTagBefore(QString &html, const QString &tagText, const QString &anchor)
{
    const QStringList lines = SplitHtmlLines(html).split(kCrLf);
    qsizetype anchorLine = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(anchor, Qt::CaseInsensitive)) {
            anchorLine = i;
            break;
        }
    }
    for (qsizetype i = anchorLine; i >= 0; --i) {
        if (lines[i].contains(tagText, Qt::CaseInsensitive))
            return lines[i];
    }
    return QString();
}

QString StripHtmlTags(QString &html, const QString &filter)
{
    const QStringList lines = SplitHtmlLines(html).split(kCrLf);
    QStringList kept;
    for (const QString &line : lines) {
        const bool isTag = line.startsWith(u'<');
        if (filter.isEmpty() ? !isTag : !(isTag && line.contains(filter, Qt::CaseInsensitive)))
            kept << line;
    }
    return kept.join(kCrLf);
}

bool HasStyleSheet(const QString &pathOrHtml)
{
    QString html = pathOrHtml;
    if (!pathOrHtml.isEmpty() && QFileInfo(pathOrHtml).isFile()) {
        QFile file(pathOrHtml);
        if (!file.open(QIODevice::ReadOnly))
            throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error"),
                           QStringLiteral("modExtLib_HasStyleSheet"));
        html = modExtLib::DecodeText(file.readAll());
    }
    return modExtLib::TextBefore(html, QStringLiteral("/head")).contains(QLatin1String(".css"), Qt::CaseInsensitive);
}

QString GetTagUrl(const QString &pageUrl, const QString &tag)
{
    QString value;
    if (tag.contains(QLatin1String("background="), Qt::CaseInsensitive))
        value = modExtLib::TrimSpaces(GetAttribute(tag, QStringLiteral("background")));
    else
        value = GetAttribute(tag, QStringLiteral("src"));
    if (!value.isEmpty() && !value.contains(QLatin1String("://")))
        value = joinRelative(folderOf(pageUrl, true), value);
    return ResolveParentPaths(value);
}

QString GetSourceUrl(const QString &pageUrl, const QString &tag)
{
    const QString value = GetSourceValue(tag);
    if (value.isEmpty() || value.contains(QLatin1String("://")))
        return value;
    return joinRelative(folderOf(pageUrl, false), value);
}

QString GetSourceValue(const QString &tag)
{
    QString t = tag;
    QString key;
    if (t.contains(QLatin1String("src"), Qt::CaseInsensitive)) {
        replaceUntilGone(t, QStringLiteral(" src "), QStringLiteral(" src"));
        replaceUntilGone(t, QStringLiteral(" src= "), QStringLiteral(" src="));
        key = QStringLiteral("src=");
    } else {
        replaceUntilGone(t, QStringLiteral(" url "), QStringLiteral(" url"));
        replaceUntilGone(t, QStringLiteral(" url= "), QStringLiteral(" url="));
        key = QStringLiteral("url=");
    }
    QString value = modExtLib::TextAfter(t, key);
    value.remove(u'"');
    value.remove(u'\'');
    value.replace(u'>', u' ');
    return modExtLib::TextBefore(value, QStringLiteral(" "));
}

QString StripUrlFileName(const QString &url)
{
    const QString segment = modExtLib::TextAfterLast(url, QStringLiteral("/"));
    const QString extension = modExtLib::TextAfterLast(url, QStringLiteral("."));
    if (segment.count(u'.') == 1 && extension.size() >= 2 && !lastSegmentIsHost(url))
        return modExtLib::TextBeforeLast(url, QStringLiteral("/"));
    return url;
}

QString ResolveParentPaths(const QString &url)
{
    if (!url.contains(QLatin1String("..")) || !url.contains(u'/'))
        return url;
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    const QString front = scheme < 0 ? QString() : url.left(scheme + 3);
    const QStringList segments = url.mid(front.size()).split(u'/');

    // Each ".." segment removes the segment before it; the first segment (the host) stays.
    QStringList kept;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (segments[i] != QLatin1String("..")) {
            kept << segments[i];
            continue;
        }
        if (kept.size() > 1)
            kept.removeLast();
        if (i == segments.size() - 1)
            kept << QString(); // a closing ".." still leaves a folder, ending in "/"
    }
    return front + kept.join(u'/');
}

QString WithoutQtProperties(const QString &html)
{
    if (!html.contains(QLatin1String("-qt-")))
        return html;
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression property(QStringLiteral("-qt-[A-Za-z-]+\\s*:[^;\"'>]*;?"));
    QString out;
    out.reserve(html.size());
    qsizetype done = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(done, m.capturedStart() - done);
        out += m.captured().remove(property);
        done = m.capturedEnd();
    }
    out += QStringView(html).mid(done);
    return out;
}

}
