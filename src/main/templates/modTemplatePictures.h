#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// A wizard template may show a picture of the picture library from its copy in the data
// folder's Cache folder: the sample cards of the first start do, since no web site has their
// pictures yet. Such a page shows the picture on this computer only. Before a page made from
// the template leaves this computer (mailed, or uploaded to a web site) each such picture goes
// to the user's web site through the Upload Picture window, as a picture taken from this
// computer into the library does; from then on its row and every template that showed the copy
// name its web address, and each page made from them shows it wherever it is read.
namespace modTemplatePictures {

// The address on the web of a picture published in that folder (an address, '\\' read as '/')
// under that name.
QString WebAddress(const QString &location, const QString &name);
// The address by which a page names the copy of a library picture in the Cache folder.
QString LocalAddress(const QString &dataFolder, const QString &cacheName);

// The library pictures (their CacheName) that the template's logo and background show from
// their copy here, each once, in that order: those its page names.
QStringList LocalPictures(const QString &dataFolder, qint32 templateId);

// A library picture is on the web at that address: its row says so, and every template whose
// logo or background showed its copy names the address, its page written anew.
void Published(const QString &dataFolder, const QString &cacheName, const QString &webAddress);

enum class Outcome {
    NoneHere, // the template shows no picture from this computer: nothing was asked
    Taken,    // every such picture went to the web; pages made from the template need making anew
    NotTaken  // the user said no or an upload did not happen: the page must not go out
};

// Asks whether the template's pictures from this computer may go to the user's web site (what
// names the page: "card", "issue"), then uploads each through the Upload Picture window.
Outcome TakeToTheWeb(QWidget *owner, const QString &dataFolder, qint32 templateId, qint32 publicationId,
                     const QString &page);

}
