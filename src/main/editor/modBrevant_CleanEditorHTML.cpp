#include "main/editor/modBrevant_CleanEditorHTML.h"

#include "platform/Codec1252.h"
#include "platform/VBCompat.h"
#include "platform/richtext/HtmlWriter.h"
#include "shared/settings/Db.h"
#include "shared/util/modExtLib_Colors.h"
#include "shared/util/modExtLib_Html.h"
#include "shared/util/modExtLib_Text.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace modBrevant {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QChar kQuote = u'"';

struct Picture {
    QString link;
    QString publishLocation;
    QString publishName;
};

// The picture library, read in one query when the first picture line needs it and looked up
// by file name without regard to case (the first row of a name wins, as a seek would find).
class PictureLibrary
{
public:
    const Picture *find(const QString &cacheName)
    {
        if (!m_loaded)
            load();
        const auto it = m_byName.constFind(cacheName.toCaseFolded());
        return it == m_byName.constEnd() ? nullptr : &it.value();
    }

private:
    void load()
    {
        m_loaded = true;
        QSqlQuery q = m_oMainDatabase.exec(QStringLiteral(
            "SELECT CacheName, Link, PublishLocation, PublishName FROM Cache WHERE CacheType = 1 ORDER BY CacheID"));
        while (q.next()) {
            const QString key = q.value(0).toString().toCaseFolded();
            if (m_byName.contains(key))
                continue;
            m_byName.insert(key, Picture{q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        }
    }

    bool m_loaded = false;
    QHash<QString, Picture> m_byName;
};

// Back-slashes and "%20" are an address matter: they are changed inside tags only, so what
// the user typed stays as typed.
QString mendAddressesInTags(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inTag = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'<')
            inTag = true;
        else if (c == u'>')
            inTag = false;
        if (inTag && c == u'\\') {
            out += u'/';
        } else if (inTag && c == u'%' && text.mid(i + 1, 2) == QLatin1String("20")) {
            out += u' ';
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Characters that Windows-1252 cannot hold become numeric character references.
QString referencesOutside1252(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += QStringLiteral("&#%1;").arg(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else if (c.unicode() < 0x80 || Codec1252::canEncode(c)) {
            out += c;
        } else {
            out += QStringLiteral("&#%1;").arg(c.unicode());
        }
    }
    return out;
}

QString attribute(const QString &name, const QString &value)
{
    return u' ' + name + u'=' + kQuote + HtmlWriter::escape(value) + kQuote;
}

void cleanPicture(QStringList &lines, qsizetype i, bool hasText, PictureLibrary &library)
{
    QString &line = lines[i];
    line = modExtLib::ResolveParentPaths(line);
    QString address = modExtLib::GetTagUrl(QString(), line);
    address.replace(QLatin1String("file:///"), QString(), Qt::CaseInsensitive);
    address.replace(u'/', u'\\');
    // The writer %-encodes the characters that would end or change an address.
    const QString fileName = QUrl::fromPercentEncoding(modExtLib::TextAfterLast(address, QStringLiteral("\\")).toUtf8());
    if (fileName.isEmpty())
        return;
    const Picture *picture = library.find(fileName);
    if (!picture)
        return;

    // The text wraps around a picture that a run of text follows. Our writer puts every run
    // in a span of its own, so the span that opens the run is passed over first.
    qsizetype next = i + 1;
    while (next < lines.size() && lines[next].startsWith(QLatin1String("<span "), Qt::CaseInsensitive))
        ++next;
    QString floatAttributes;
    if (hasText && next < lines.size() && !lines[next].contains(u'<'))
        floatAttributes = QStringLiteral(" hspace=\"5\" align=\"left\"");
    const QString separator = picture->publishLocation.contains(u'/') ? QStringLiteral("/") : QStringLiteral("\\");
    const QString image = QStringLiteral("<img") + attribute(QStringLiteral("src"),
                                                             picture->publishLocation + separator + picture->publishName) +
                          QStringLiteral(" border=\"0\"") + floatAttributes + u'>';
    if (picture->link.isEmpty())
        line = image;
    else
        line = QStringLiteral("<a") + attribute(QStringLiteral("href"), picture->link) +
               QStringLiteral(" target=\"_blank\">") + image + QStringLiteral("</a>");
}

void cleanLink(QStringList &lines, qsizetype i, std::optional<qsizetype> spanLine, qint32 linkColor, bool &coloured)
{
    QString &line = lines[i];
    if (line.contains(QLatin1String(" font-weight: bold;"), Qt::CaseInsensitive)) {
        // The bold setting moves from the link to the span around it.
        if (spanLine)
            lines[*spanLine].replace(QStringLiteral(";\">"), QStringLiteral(";font-weight: bold;\">"), Qt::CaseInsensitive);
        line = QStringLiteral("<a href") + modExtLib::TextAfter(line, QStringLiteral("href"));
    }
    const bool inText = modExtLib::GetAttribute(line, QStringLiteral("href")).startsWith(u'#');
    if (inText)
        line.replace(QLatin1String("##"), QLatin1String("#"));
    QString end = inText ? QStringLiteral(">") : QStringLiteral(" target=\"_blank\">");
    if (linkColor != -1) {
        end += QStringLiteral("<font color=\"#") + modExtLib::ColorToHex(linkColor) + QStringLiteral("\">");
        coloured = true;
    }
    line.replace(QLatin1String(">"), end);
}

// The widths of a table's cells become percentages of its first row's total.
struct TableState {
    bool open = false;
    std::vector<std::pair<qsizetype, qint64>> cells;
    qint64 rowTotal = 0;
};

void cleanTableLine(QStringList &lines, qsizetype i, TableState &table)
{
    QString &line = lines[i];
    if (line.startsWith(QLatin1String("<table "), Qt::CaseInsensitive)) {
        if (table.open)
            return; // a table inside a table keeps its width; its cells join the outer table's
        table.cells.clear();
        table.rowTotal = 0;
        table.open = true;
        line.replace(QLatin1String(">"), QStringLiteral(" width=\"100%\">"));
    } else if (line.compare(QLatin1String("</tr>"), Qt::CaseInsensitive) == 0 && table.rowTotal == 0) {
        for (const auto &cell : table.cells)
            table.rowTotal += cell.second;
    } else if (line.startsWith(QLatin1String("<td "), Qt::CaseInsensitive)) {
        const QString marker = QStringLiteral(" width=\"");
        const qsizetype at = line.indexOf(marker, 0, Qt::CaseInsensitive);
        if (at < 0)
            return;
        const QString value = modExtLib::TextBefore(line.mid(at + marker.size()), QStringLiteral("\""));
        bool ok = false;
        const double width = value.trimmed().toDouble(&ok);
        if (ok && std::abs(width) < 2147483647.0)
            table.cells.emplace_back(i, qint64(VB::RoundHalfEven(width)));
    } else if (line.startsWith(QLatin1String("</table>"), Qt::CaseInsensitive)) {
        // Without a first-row total there is nothing to take a share of: the widths stay.
        if (table.rowTotal != 0) {
            for (const auto &[index, width] : table.cells) {
                const qint64 percent = qint64(VB::RoundHalfEven(double(width) / double(table.rowTotal) * 100.0));
                // Only the width attribute: the same digits elsewhere in the tag (a span, a
                // border) are not the width.
                QString &cell = lines[index];
                const QString marker = QStringLiteral(" width=\"");
                const qsizetype at = cell.indexOf(marker, 0, Qt::CaseInsensitive);
                const qsizetype start = at + marker.size();
                const qsizetype close = cell.indexOf(kQuote, start);
                if (at >= 0 && close > start)
                    cell.replace(start, close - start, QString::number(percent) + u'%');
            }
        }
        table.open = false;
    }
}

}

QString CleanEditorHTML(const QString &html, const QString &plainText, bool exactWidths, bool unusedFlag,
                        qint32 unusedColor, qint32 linkColor)
{
    Q_UNUSED(unusedFlag);
    Q_UNUSED(unusedColor);
    QString text = html;

    // Base address: pictures with a relative address are taken to it, local files stay.
    if (text.contains(QLatin1String("<base href="), Qt::CaseInsensitive)) {
        const QString base =
            modExtLib::TextBefore(modExtLib::TextAfter(text, QStringLiteral("<base href=\"")), QStringLiteral("\""));
        text.replace(QLatin1String("img src=\"file:///"), QLatin1String("imgsrc=\"file:///"), Qt::CaseInsensitive);
        text.replace(QLatin1String("img src=\""), QStringLiteral("img src=\"") + base, Qt::CaseInsensitive);
        text.replace(QLatin1String("imgsrc=\"file:///"), QLatin1String("img src=\"file:///"), Qt::CaseInsensitive);
        text = modExtLib::StripHtmlTags(text, QStringLiteral("<base href"));
    }
    text = mendAddressesInTags(modExtLib::WithoutQtProperties(text));
    text.replace(QLatin1String("<B></B><A"), QLatin1String("<A"), Qt::CaseInsensitive);
    text.replace(QLatin1String("<B></A></B>"), QLatin1String("</A>"), Qt::CaseInsensitive);
    text.replace(QLatin1String(" </A>"), QLatin1String("</A> "), Qt::CaseInsensitive);
    text.replace(QLatin1String("alt=\"[image]\""), QLatin1String("border=\"0\""), Qt::CaseInsensitive);
    text = modExtLib::StripHtmlTags(text, QStringLiteral("<!-- written by TX_HTML32"));

    // The body alone: its tag with the line break after it, and everything from its end on, go.
    qsizetype from = text.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    from = from < 0 ? 0 : from + 5;
    const qsizetype close = text.indexOf(u'>', from);
    if (close >= 0)
        text.remove(0, close + 3);
    const qsizetype end = text.indexOf(QLatin1String("</body>"), 0, Qt::CaseInsensitive);
    if (end >= 0)
        text.truncate(end);

    if (text.contains(QLatin1String("<table"), Qt::CaseInsensitive)) {
        if (text.contains(QLatin1String(" cellspacing=\""), Qt::CaseInsensitive))
            text.replace(QLatin1String(" cellspacing=\"1\""), QLatin1String(" cellspacing=\"0\""), Qt::CaseInsensitive);
        else
            text.replace(QLatin1String("<table "), QLatin1String("<table cellspacing=\"0\" "), Qt::CaseInsensitive);
    }

    PictureLibrary library;
    QStringList lines = modExtLib::SplitHtmlLines(text).split(kCrLf);
    const bool hasText = !plainText.isEmpty();
    std::optional<qsizetype> spanLine;
    bool coloured = false;
    TableState table;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.startsWith(QLatin1String("<span "), Qt::CaseInsensitive))
            spanLine = i;
        if (line.startsWith(QLatin1String("<img "), Qt::CaseInsensitive)) {
            cleanPicture(lines, i, hasText, library);
        } else if (!hasText) {
            lines[i].clear();
        } else if (line.startsWith(QLatin1String("<a "), Qt::CaseInsensitive)) {
            cleanLink(lines, i, spanLine, linkColor, coloured);
        } else {
            if (coloured && line.compare(QLatin1String("</a>"), Qt::CaseInsensitive) == 0)
                lines[i] = QStringLiteral("</font></a>");
            else if (!exactWidths)
                cleanTableLine(lines, i, table);
        }
    }
    return referencesOutside1252(lines.join(QString()));
}

}
