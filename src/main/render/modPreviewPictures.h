#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class Db;

// The pictures a preview shows from this computer. Each picture of the picture library (the Cache
// table's pictures, CacheType 1) is a copy in the data folder's Cache folder and, once published,
// an address on the user's web site. A page made for the members names the web address; its
// preview, which loads nothing from the network, shows the copy in its place, so that it looks
// like the page the members will see. The page's file is never changed: the preview is given the
// page's text with the addresses changed.
namespace modPreviewPictures {

// An address in the form the library's addresses are compared in: '\' read as '/', runs of '/'
// after the scheme's "//" single, letter case ignored.
QString ComparedForm(const QString &address);

// The library's pictures on the web whose copy is here: the compared form of each web address
// (http or https) to the file: address of its copy. Empty when the database is not open.
QHash<QString, QString> Copies(const Db &db);

// The page's text with every picture address (src, background, and url() in a style) that the
// copies know replaced by its copy's address; empty when the page names none of them. The text
// is handled byte for byte, so the page's own character set stays as it is.
QByteArray WithCopies(const QByteArray &page, const QHash<QString, QString> &copies);

}
