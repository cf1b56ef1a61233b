#include "main/templates/modTemplatePictures.h"

#include "main/pictures/frmUploadPicture.h"
#include "main/render/clsContent.h"
#include "main/templates/clsPreview.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modSchema.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QUrl>

#include <optional>

namespace modTemplatePictures {

namespace {

const Db &db()
{
    return modBrevant::m_oMainDatabase;
}

QString cacheFolder(const QString &dataFolder)
{
    return Folders::withSlash(dataFolder) + QStringLiteral("Cache/");
}

// The file name in the Cache folder that a local address names; empty for any other address.
QString localCacheName(const QString &dataFolder, const QString &address)
{
    if (!address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QString();
    const QFileInfo file(QUrl(address).toLocalFile());
    if (QDir::cleanPath(file.absolutePath()) != QDir::cleanPath(cacheFolder(dataFolder)))
        return QString();
    return file.fileName();
}

std::optional<QSqlRecord> pictureRow(const QString &cacheName)
{
    const QList<QSqlRecord> rows = db().rows(
        QStringLiteral("SELECT CacheID, PublishLocation, PublishName FROM Cache WHERE CacheType = ? AND CacheName = ? "
                       "ORDER BY CacheID LIMIT 1"),
        {modSchema::CacheType::Picture, cacheName});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QString text(const QSqlRecord &row, const char *field)
{
    return row.value(QLatin1String(field)).toString();
}

// What the template's page shows: the logo and background that are in use.
QStringList shownAddresses(const clsSettings &settings)
{
    QStringList shown;
    if (settings.BVNUseLogo == 1 && !settings.BVNLogo.isEmpty())
        shown << settings.BVNLogo;
    if (settings.BVNUseBackground == 1 && !settings.BVNBackground.isEmpty())
        shown << settings.BVNBackground;
    return shown;
}

// A wizard template's page is written from its settings: in the application data folder (its
// source) and its copy in Cache, each where it is and still the wizard's.
void writeTemplateFiles(clsSettings &settings, const QString &dataFolder)
{
    QStringList paths;
    const QList<QSqlRecord> rows = db().rows(
        QStringLiteral("SELECT SourceLocation, SourceName FROM Cache WHERE CacheType = ? AND CacheName = ? ORDER BY CacheID"),
        {modSchema::CacheType::TemplateFile, settings.m_sHTMLFile});
    if (!rows.isEmpty())
        paths << text(rows.first(), "SourceLocation") + QLatin1Char('/') + text(rows.first(), "SourceName");
    if (modTemplateTags::IsPlainFileName(settings.m_sHTMLFile))
        paths << cacheFolder(dataFolder) + settings.m_sHTMLFile;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.readAll().contains("<!-- bvn_templatewizard -->"))
            continue;
        file.close();
        clsPreview::BuildFromSettings(settings, path);
    }
}

}

QString WebAddress(const QString &location, const QString &name)
{
    QString folder = location;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/') + name;
}

QString LocalAddress(const QString &dataFolder, const QString &cacheName)
{
    return QUrl::fromLocalFile(cacheFolder(dataFolder) + cacheName).toString(QUrl::FullyEncoded);
}

QStringList LocalPictures(const QString &dataFolder, qint32 templateId)
{
    QStringList pictures;
    if (templateId <= 0)
        return pictures;
    clsSettings settings;
    settings.setWorkingFolder(dataFolder);
    settings.setTemplateID(templateId);
    // Only what the template's page shows counts: a page of the user's own keeps to its HTML.
    QString page;
    if (modTemplateTags::IsPlainFileName(settings.m_sHTMLFile)) {
        QFile file(cacheFolder(dataFolder) + settings.m_sHTMLFile);
        if (file.open(QIODevice::ReadOnly))
            page = QString::fromUtf8(file.readAll());
    }
    for (const QString &address : shownAddresses(settings)) {
        const QString name = localCacheName(dataFolder, address);
        if (!name.isEmpty() && !pictures.contains(name) && pictureRow(name)
            && QFileInfo(cacheFolder(dataFolder) + name).isFile()
            && (page.contains(address) || page.contains(address.toHtmlEscaped())))
            pictures << name;
    }
    return pictures;
}

void Published(const QString &dataFolder, const QString &cacheName, const QString &address)
{
    // The row first: a run cut short here is completed by the next, which finds the address in
    // the row and asks nothing.
    const qsizetype slash = address.lastIndexOf(QLatin1Char('/'));
    db().exec(QStringLiteral("UPDATE Cache SET PublishLocation = ?, PublishName = ? WHERE CacheType = ? AND CacheName = ?"),
              {address.left(slash), address.mid(slash + 1), modSchema::CacheType::Picture, cacheName});
    const QString local = LocalAddress(dataFolder, cacheName);
    clsSettings settings;
    settings.setWorkingFolder(dataFolder);
    for (const QSqlRecord &row : db().rows(QStringLiteral("SELECT TemplateID FROM Template ORDER BY TemplateID"))) {
        settings.setTemplateID(row.value(0).toInt());
        bool changed = false;
        for (QString *shown : {&settings.BVNLogo, &settings.BVNBackground}) {
            if (*shown == local) {
                *shown = address;
                changed = true;
            }
        }
        if (!changed)
            continue;
        settings.SaveTemplate();
        writeTemplateFiles(settings, dataFolder);
    }
}

Outcome TakeToTheWeb(QWidget *owner, const QString &dataFolder, qint32 templateId, qint32 publicationId, const QString &page)
{
    const QStringList pictures = LocalPictures(dataFolder, templateId);
    if (pictures.isEmpty())
        return Outcome::NoneHere;
    // A picture that reached the web before, with a page of another template, needs no upload.
    QStringList toUpload;
    for (const QString &name : pictures) {
        const std::optional<QSqlRecord> row = pictureRow(name);
        if (!text(*row, "PublishLocation").isEmpty() && !text(*row, "PublishName").isEmpty())
            Published(dataFolder, name, WebAddress(text(*row, "PublishLocation"), text(*row, "PublishName")));
        else
            toUpload << name;
    }
    if (toUpload.isEmpty())
        return Outcome::Taken;

    const QString which = toUpload.size() == 1 ? QStringLiteral("the picture ") + toUpload.first()
                                               : QStringLiteral("the pictures ") + toUpload.join(QStringLiteral(", "));
    const int answer = MessageBox::show(
        QStringLiteral("This %1 shows %2 from this computer only. Those who receive the %1 see a picture only from a "
                       "web site, so it needs to be uploaded to yours first.\r\n\r\nIf you know your web site (FTP) "
                       "settings, you can continue and upload it on the next window, or you can cancel: the %1 then "
                       "does not go out.")
            .arg(page, which),
        MessageBox::OKCancel | MessageBox::Exclamation, QStringLiteral("Upload Picture"), owner);
    if (answer != MessageBox::OK)
        return Outcome::NotTaken;
    for (const QString &name : std::as_const(toUpload)) {
        frmUploadPicture upload(owner);
        upload.PublicationID = publicationId;
        upload.TempName = cacheFolder(dataFolder) + name;
        upload.SuggestedName = modExtLib::MakeSafeFileName(modExtLib::TextBefore(name, QStringLiteral(".")));
        upload.showModal();
        if (upload.PublishName.isEmpty() || upload.PublishLocation.isEmpty())
            return Outcome::NotTaken;
        Published(dataFolder, name, WebAddress(upload.PublishLocation, upload.PublishName));
    }
    return Outcome::Taken;
}

}
