#pragma once

#include <QString>

// Reading HTML without a parser: the text is flattened to one tag or one text run per
// line (lines joined by CR LF), and those lines are scanned for attribute values,
// colours, pictures and style sheets. Page addresses are resolved against a page URL.
//
// The procedures that take the HTML text by non-const reference normalise the caller's
// text in place (line breaks removed, runs of spaces made single), as SplitHtmlLines does.
namespace modExtLib {

// One tag ("<...>") or one text run per line. Without "<" the whole normalised text.
// With a filter, only the lines that contain it (case-insensitive).
QString SplitHtmlLines(QString &html, const QString &filter = QString());

// Value of the attribute in the tag (double-quoted, single-quoted or up to the next space
// or ">"); the empty string when absent. The name must stand as a whole attribute name:
// "link" never reads the value of "vlink", nor "color" that of "bgcolor".
QString GetAttribute(const QString &tag, const QString &name);

// The "background" values of the tags, one per line in the order of the text.
QString ListBackgroundImages(QString &html);

// The distinct colours of the bgcolor, vlink, alink, link and color attributes, as
// decimal colour numbers separated by ";".
QString ListHtmlColors(QString &html);

// The nearest line at or before the first line holding the anchor that holds the tag
// text (both case-insensitive); with no such anchor only the first line is looked at.
QString FindTagBefore(QString &html, const QString &tagText, const QString &anchor);

// Without a filter, the text runs only; with one, every line but the tags that contain it.
QString StripHtmlTags(QString &html, const QString &filter = QString());

// True when ".css" occurs before "/head" in the file of that path or, when no such file
// exists, in the argument itself.
bool HasStyleSheet(const QString &pathOrHtml);

// The absolute address of the tag's background picture, or else of its src.
QString GetTagUrl(const QString &pageUrl, const QString &tag);
// The absolute address of the tag's src, or else of its url= (a meta refresh).
QString GetSourceUrl(const QString &pageUrl, const QString &tag);
// The value GetSourceUrl makes absolute, as the tag writes it: whoever checks the value reads
// the same occurrence of "src=" or "url=" as the address is made from.
QString GetSourceValue(const QString &tag);

// The URL without a last segment that looks like a file name (one ".", an extension of
// two characters or more). The host name is never taken for a file name.
QString StripUrlFileName(const QString &url);

// The URL with its "../" segments resolved; the host is never removed.
QString ResolveParentPaths(const QString &url);

// The HTML without the properties of Qt's own (-qt-...) that its writer puts in style
// attributes, such as the mark of an empty paragraph for Qt's reader: what is published holds
// standard CSS only. Only tags are touched: text as typed keeps its letters.
QString WithoutQtProperties(const QString &html);

}
