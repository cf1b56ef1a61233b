#include "main/render/modStripTags.h"

#include "main/render/HtmlEntities.h"
#include "platform/Codec1252.h"
#include "shared/util/modExtLib_Html.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace modStripTags {

namespace {

const QString kBreak = QStringLiteral("\r\n");
const QChar kBullet(0x2022); // the bullet sign of the code page the layout was made for
constexpr int kLineLimit = 1000;
constexpr int kCompactLimit = 1000;

bool isWhite(QChar c)
{
    return c.unicode() <= 32;
}

bool startsWithCI(QStringView text, QLatin1StringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool equalsCI(QStringView text, QLatin1StringView name)
{
    return text.compare(name, Qt::CaseInsensitive) == 0;
}

// "P" or "P ..." and the like: the tag's name alone or followed by its attributes.
bool isTag(QStringView text, QLatin1StringView name)
{
    if (!startsWithCI(text, name))
        return false;
    return text.size() == name.size() || isWhite(text.at(name.size()));
}

// The numbered reference of a character as browsers read it.
QString decodeNumber(qint64 code)
{
    if (code >= 128 && code <= 159)
        return Codec1252::toUnicode(QByteArray(1, char(code)));
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return QString(QChar(QChar::ReplacementCharacter));
    const char32_t cp = char32_t(code);
    return QString::fromUcs4(&cp, 1);
}

// Where a character reference that starts with the "&" at amp ends (the position of its ";"),
// or -1 when the "&" is a character of the text. A ";" within the 7 characters after the "&"
// with no other "&" before it ends one, known or not; a longer reference counts only when it
// is one HTML knows (a long name, or a number written in full), so that "AT&T; ..." stays.
qsizetype referenceEnd(const QString &html, qsizetype amp)
{
    const qsizetype n = html.size();
    for (qsizetype k = amp + 1; k < n && k <= amp + 7; ++k) {
        if (html.at(k) == u'&')
            return -1;
        if (html.at(k) == u';')
            return k;
    }
    qsizetype k = amp + 1;
    if (k < n && html.at(k) == u'#') {
        ++k;
        const bool hex = k < n && (html.at(k) == u'x' || html.at(k) == u'X');
        if (hex)
            ++k;
        const qsizetype digits = k;
        const auto digit = [hex](QChar c) {
            const char16_t u = c.unicode();
            return (u >= u'0' && u <= u'9') || (hex && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
        };
        while (k < n && k - digits < 16 && digit(html.at(k)))
            ++k;
        return k > digits && k < n && html.at(k) == u';' ? k : -1;
    }
    while (k < n && k - amp <= HtmlEntities::kLongestName && html.at(k).unicode() < 128 && html.at(k).isLetterOrNumber())
        ++k;
    if (k < n && html.at(k) == u';' && !HtmlEntities::lookup(html.mid(amp + 1, k - amp - 1)).isNull())
        return k;
    return -1;
}

// The row look-ahead at a TR tag: a row is compact (its cells share one line) when no cell
// holds a paragraph or a line break and its cells hold fewer than 1000 characters.
bool compactRow(const QString &html, qsizetype from)
{
    const qsizetype n = html.size();
    int count = 0;
    bool inCell = false;
    qsizetype i = from;
    while (i < n) {
        const QChar c = html.at(i);
        if (c != u'<') {
            if (inCell)
                ++count;
            ++i;
            continue;
        }
        const qsizetype close = html.indexOf(u'>', i + 1);
        if (close < 0)
            return false; // a row the page never closes: its cells each start a line
        const QStringView tag = QStringView(html).mid(i + 1, close - i - 1);
        i = close + 1;
        if (equalsCI(tag, QLatin1StringView("/TR")) || equalsCI(tag, QLatin1StringView("/TABLE")))
            return count < kCompactLimit;
        // The next row ends this one too, so that rows the page leaves open are read once.
        if (isTag(tag, QLatin1StringView("TR")))
            return count < kCompactLimit;
        if (equalsCI(tag, QLatin1StringView("TABLE")) || startsWithCI(tag, QLatin1StringView("TABLE ")))
            return false;
        if (equalsCI(tag, QLatin1StringView("TD")) || equalsCI(tag, QLatin1StringView("TH"))
            || startsWithCI(tag, QLatin1StringView("TD ")) || startsWithCI(tag, QLatin1StringView("TH "))) {
            inCell = true;
            continue;
        }
        if (!inCell)
            continue;
        const QString bare = RemoveBlanks(tag.toString());
        if (equalsCI(bare, QLatin1StringView("/TD")) || equalsCI(bare, QLatin1StringView("/TH"))) {
            inCell = false;
        } else if (equalsCI(tag, QLatin1StringView("P")) || equalsCI(tag, QLatin1StringView("BR"))
                   || startsWithCI(tag, QLatin1StringView("P ")) || startsWithCI(tag, QLatin1StringView("BR "))) {
            return false;
        }
    }
    return false;
}

struct Conversion {
    const QString &html;
    QString out;

    bool inBody = false;
    bool bodyBegun = false;
    bool inScript = false;
    bool inComment = false;
    bool blankHeld = false;
    bool paragraphBroken = false;
    bool rowBroken = false;
    bool compact = false;
    bool cellWritten = false;
    bool numbered = false;
    int itemNumber = 0;
    int column = 0;

    void wroteText()
    {
        blankHeld = false;
        paragraphBroken = false;
        rowBroken = false;
    }

    void run();
    // Acts on the tag text that stood between "<" and ">" (or "!--"); `after` is where the
    // text goes on. Returns where the conversion reads next.
    qsizetype actOnTag(const QString &text, qsizetype after);
    void closingTag(const QString &text);
    // Returns where the conversion reads next, or -1 when it ends.
    qsizetype character(qsizetype i);
};

qsizetype Conversion::actOnTag(const QString &text, qsizetype after)
{
    const QStringView t(text);
    if (t.startsWith(u'/')) {
        closingTag(text);
        return after;
    }
    if (startsWithCI(t, QLatin1StringView("TITLE"))) {
        qsizetype end = html.indexOf(u'<', after);
        if (end < 0)
            end = html.size();
        if (!inScript) {
            out += QStringView(html).mid(after, end - after);
            out += kBreak;
            out += kBreak;
        }
        paragraphBroken = true;
        column = 0;
        return end;
    }
    if (startsWithCI(t, QLatin1StringView("BODY"))) {
        if (!inScript)
            inBody = true;
    } else if (isTag(t, QLatin1StringView("P"))) {
        if (!inScript && bodyBegun && !paragraphBroken) {
            out += kBreak;
            out += kBreak;
            paragraphBroken = true;
            column = 0;
        }
    } else if (isTag(t, QLatin1StringView("TR"))) {
        if (!inScript) {
            compact = compactRow(html, after);
            out += kBreak;
            rowBroken = true;
            cellWritten = false;
            column = 0;
        }
    } else if (isTag(t, QLatin1StringView("TD")) || isTag(t, QLatin1StringView("TH"))) {
        if (compact) {
            if (cellWritten)
                out += QLatin1StringView("   ");
            cellWritten = true;
        } else {
            out += kBreak;
            rowBroken = true;
        }
    } else if (equalsCI(t, QLatin1StringView("BR"))) {
        out += kBreak;
    } else if (startsWithCI(t, QLatin1StringView("TABLE"))) {
        if (bodyBegun && !rowBroken) {
            out += kBreak;
            rowBroken = true;
            column = 0;
        }
    } else if (isTag(t, QLatin1StringView("OPTION"))) {
        out += kBreak;
        out += u'\t';
        column = 0;
    } else if (isTag(t, QLatin1StringView("SCRIPT"))) {
        inScript = true;
    } else if (t.startsWith(QLatin1StringView("!--"))) {
        inComment = true;
    } else if (isTag(t, QLatin1StringView("OL"))) {
        out += kBreak;
        out += kBreak;
        numbered = true;
        column = 0;
    } else if (isTag(t, QLatin1StringView("UL"))) {
        out += kBreak;
        out += kBreak;
        column = 0;
    } else if (isTag(t, QLatin1StringView("LI"))) {
        out += kBreak;
        if (numbered) {
            ++itemNumber;
            out += QString::number(itemNumber) + QLatin1StringView(". ");
        } else {
            out += kBullet;
            out += u' ';
        }
        column = 2;
    } else if (startsWithCI(t, QLatin1StringView("A HREF"))) {
        const QString href = modExtLib::GetAttribute(text, QStringLiteral("href"));
        if (!href.startsWith(u'#'))
            out += u'(' + href + QLatin1StringView(") ");
    }
    return after;
}

void Conversion::closingTag(const QString &text)
{
    const QString bare = RemoveBlanks(text);
    if (startsWithCI(bare, QLatin1StringView("/SCRIPT"))) {
        inScript = false;
        return;
    }
    if (!bodyBegun)
        return;
    const bool ol = startsWithCI(bare, QLatin1StringView("/OL"));
    if (!ol && !startsWithCI(bare, QLatin1StringView("/UL")))
        return;
    if (!paragraphBroken) {
        out += kBreak;
        out += kBreak;
        paragraphBroken = true;
        column = 0;
    }
    if (ol) {
        numbered = false;
        itemNumber = 0;
    }
}

qsizetype Conversion::character(qsizetype i)
{
    const QChar c = html.at(i);
    const bool white = isWhite(c);
    const bool quiet = inComment || inScript;

    if (inComment && c == u'-') {
        // The comment ends at the first ">" whose last characters before it, blanks
        // removed, are "--".
        int dashes = 0;
        for (qsizetype k = i; k < html.size(); ++k) {
            const QChar d = html.at(k);
            if (d == u'>' && dashes >= 2) {
                inComment = false;
                return k + 1;
            }
            if (d == u'-')
                ++dashes;
            else if (d != u' ')
                dashes = 0;
        }
        return -1; // a comment without an end hides the rest of the page
    }
    if (!inBody)
        return i + 1;

    if (c != u' ' && c != u'-' && c != u'&')
        bodyBegun = true;

    if (white) {
        if (!blankHeld) {
            blankHeld = true;
            if (!quiet)
                out += u' ';
            if (++column >= kLineLimit) {
                if (!quiet)
                    out += kBreak;
                column = 0;
            }
        }
        return i + 1;
    }
    if (c == u'&') {
        const qsizetype end = referenceEnd(html, i);
        if (quiet)
            return end >= 0 ? end + 1 : i + 1;
        if (end < 0) {
            out += c;
            wroteText();
            ++column;
            return i + 1;
        }
        const QString decoded = DecodeEntity(html.mid(i + 1, end - i - 1));
        out += decoded;
        wroteText();
        column += int(decoded.size());
        return end + 1;
    }
    if (quiet)
        return i + 1;
    if (c == u'-' && !bodyBegun)
        return i + 1;
    out += c;
    wroteText();
    ++column;
    return i + 1;
}

void Conversion::run()
{
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        if (html.at(i) != u'<' || inComment) {
            i = character(i);
            if (i < 0)
                return;
            continue;
        }
        // Read the tag: up to ">", or just "!--" when a comment starts.
        qsizetype k = i + 1;
        qsizetype close = -1;
        QString bare;
        bool commentStart = false;
        for (; k < n; ++k) {
            const QChar c = html.at(k);
            if (c == u'>') {
                close = k;
                break;
            }
            if (bare.size() < 3 && c != u' ') {
                bare += c;
                if (bare == QLatin1StringView("!--")) {
                    commentStart = true;
                    break;
                }
            }
        }
        if (close < 0 && !commentStart)
            return; // a tag that never ends: nothing from its "<" on is text
        const qsizetype after = commentStart ? k + 1 : close + 1;
        const QString text = commentStart ? QStringLiteral("!--") : html.mid(i + 1, close - i - 1).trimmed();

        // Whitespace after a tag: between two tags it yields no blank; before text a run
        // ending in a blank writes that blank, a run ending in a line break writes one.
        if (after < n && isWhite(html.at(after))) {
            qsizetype r = after;
            while (r < n && isWhite(html.at(r)))
                ++r;
            if (r == n) {
                actOnTag(text, after);
                return;
            }
            i = actOnTag(text, after);
            blankHeld = html.at(r) == u'<' || html.at(r - 1) != u' ';
            continue;
        }
        i = actOnTag(text, after);
    }
}

} // namespace

QString RemoveBlanks(const QString &text)
{
    QString out = text;
    out.remove(u' ');
    return out;
}

QString DecodeEntity(const QString &name)
{
    QString n = name;
    const bool hash = n.startsWith(u'#');
    if (hash)
        n.remove(0, 1);
    if (hash && (n.startsWith(u'x') || n.startsWith(u'X'))) {
        bool ok = false;
        const qint64 code = n.mid(1).toLongLong(&ok, 16);
        return ok && n.size() > 1 && n.size() <= 17 ? decodeNumber(code) : QString();
    }
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (!n.isEmpty() && n.size() <= 16 && number.match(n).hasMatch()) {
        // A number with a fraction is rounded as the earlier rule had it, half to even.
        const double value = std::nearbyint(n.toDouble());
        return value <= 0x10FFFF ? decodeNumber(qint64(value)) : QString();
    }
    if (hash)
        return QString();
    QString found = HtmlEntities::lookup(name);
    if (!found.isNull())
        return found;
    const QString lower = name.toLower();
    if (lower != name) {
        found = HtmlEntities::lookup(lower.left(1).toUpper() + lower.mid(1));
        if (!found.isNull())
            return found;
    }
    found = HtmlEntities::lookup(lower);
    return found.isNull() ? QString() : found;
}

QString StripTags(const QString &html, const QString &outputPath)
{
    QString result;
    if (!html.contains(u'<')) {
        result = html;
    } else {
        Conversion conversion{html, QString()};
        conversion.out.reserve(html.size() / 2);
        conversion.run();
        result = std::move(conversion.out);

        for (int blanks = 1; blanks <= 5; ++blanks)
            result.replace(kBreak + QString(blanks, u' ') + kBreak, kBreak + kBreak);
        result.replace(kBreak + QChar(0xA0) + kBreak, kBreak + kBreak);
        const QString triple = kBreak + kBreak + kBreak;
        while (result.contains(triple))
            result.replace(triple, kBreak + kBreak);
    }

    if (!outputPath.isEmpty()) {
        QFile file(outputPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(result.toUtf8());
            file.write("\r\n");
            file.close();
        }
    }
    return result;
}

}
