#include "shared/util/modNameCase.h"

#include <QLocale>

#include <algorithm>

namespace modNameCase {

QString ProperName(const QString &text)
{
    // Most names are ASCII: their letters change case here directly, without the case tables.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        QString out = text;
        bool start = true;
        for (QChar &c : out) {
            char16_t u = c.unicode();
            if (u >= u'A' && u <= u'Z')
                u = char16_t(u + 32);
            if (start && u >= u'a' && u <= u'z')
                u = char16_t(u - 32);
            c = QChar(u);
            start = u == u' ' || (u >= u'\t' && u <= u'\r');
        }
        return out;
    }
    // Any other alphabet goes by the Unicode rules for whole words, which the locale's casing
    // follows and a letter on its own cannot: a Greek sigma that ends a word is ς ("ΣΩΚΡΆΤΗΣ"
    // is "Σωκράτης"). Each word then begins with the title-case form of its first letter.
    const QString lower = QLocale::c().toLower(text);
    QString out;
    out.reserve(lower.size());
    bool start = true;
    for (qsizetype i = 0; i < lower.size();) {
        char32_t c = lower.at(i).unicode();
        qsizetype width = 1;
        if (lower.at(i).isHighSurrogate() && i + 1 < lower.size() && lower.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(lower.at(i), lower.at(i + 1));
            width = 2;
        }
        if (start && QChar::isLetter(c))
            c = QChar::toTitleCase(c);
        start = QChar::isSpace(c);
        out += QStringView(QChar::fromUcs4(c));
        i += width;
    }
    return out;
}

}
