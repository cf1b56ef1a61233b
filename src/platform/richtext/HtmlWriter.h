#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Writes a QTextDocument as the HTML the editors' clean-up takes apart (UTF-8, said in a meta
// tag): the exporter comment "<!-- written by TX_HTML32 ...", one body tag ended by CR LF, a
// paragraph per block, each run of text in a span whose style names font, size, weight,
// slant, underline and colours and ends in ";", links as <a href> around their spans, tables
// whose cells carry "td width" in pixels, their background and borders, and pictures as
// <img src> naming the local file (a picture from the Cache folder names that file) with
// alt="[image]". Every text and attribute value is escaped: typed markup stays text, and a
// quote in an address cannot leave its attribute.
namespace HtmlWriter {

struct Options {
    double textWidthTwips = 9360; // what columns without a fixed width share
    // Pictures the document holds only in memory (read from RTF) are written into this folder
    // and named from there; with no folder they go into the page as data: addresses.
    QString pictureFolder;
    // Where pictures the document only names are looked up; null: the document itself.
    const QTextDocument *resources = nullptr;
};

QByteArray write(const QTextDocument *doc, const Options &options = Options());

// Escaped for HTML text and for attribute values in double quotes.
QString escape(const QString &text);

}
