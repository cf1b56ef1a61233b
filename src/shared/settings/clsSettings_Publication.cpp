/*
 * Loads and saves the settings of one publication and works out where an upload goes. The
 * kPublication table drives the first part: setPublicationID fills the members with its defaults
 * and then matches stored records against it by key, and SavePublication writes the same rows
 * back. LoadUploadTarget starts with that load, because the site, folder and extension it falls
 * back on are members filled there. It then locates the database through the registry and, when an
 * issue is given, reads that issue's own target.
 */
#include "shared/settings/clsSettings.h"

#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/VBCompat.h"
#include "shared/settings/SettingsText.h"
#include "shared/settings/clsSettings_Fields.h"
#include "shared/settings/modBrevant_Folders.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// p<id>.bvl: a publication's date format, page extension, default list and template, web
// site and folder, web file name and calendar range; a<n>.bvl holds the same for the archive
// page of publication n, which the object addresses by the id -n.

namespace {

using namespace SettingsFields;
using S = clsSettings;

// A row added here is reset, loaded and saved without further code; renaming a key cuts off the
// value already stored under the old one.
constexpr Field kPublication[] = {
    text("DateFormat", &S::m_sDateFormat, "mmm d, yyyy"),
    text("Extension", &S::m_sExtension, "htm"),
    number("DefaultMailingList", &S::m_lDefaultMailingList),
    number("DefaultTemplate", &S::m_lDefaultTemplate),
    number("DefaultFTP", &S::m_lDefaultFTP),
    text("DefaultFTPFolder", &S::m_sDefaultFTPFolder),
    text("WebFileName", &S::m_sWebFileName),
    number("CalendarMonths", &S::m_lCalendarMonths),
    number("ArticleEntry", &S::m_lArticleEntry),
    number("Weekly", &S::m_lWeekly),
};

}

void clsSettings::applyPublicationDefaults()
{
    setDefaults(*this, kPublication);
}

namespace {

QString publicationFile(qint32 id)
{
    // Id 7 gives p7.bvl, 0 gives p0.bvl and -7 gives a7.bvl. The negation is done in 64 bits
    // because the lowest qint32, -2147483648, has no positive counterpart in 32.
    return id >= 0 ? QStringLiteral("p%1.bvl").arg(id) : QStringLiteral("a%1.bvl").arg(-qint64(id));
}

struct IssueTarget {
    QString locationOnline;
    QString webFileName;
    QString issueDate;
};

// The issue's upload fields, read on a connection of its own that is closed again at once.
IssueTarget readIssue(const QString &databasePath, qint32 issueId)
{
    if (!QFileInfo(databasePath).isFile())
        throw BvnError(3024, QStringLiteral("Could not find file '%1'.").arg(databasePath),
                       QStringLiteral("clsSettings_LoadUploadTarget"));
    // Qt keeps connections by name, and adding a name already in use replaces the older
    // connection, so each call counts up to a name of its own.
    static int opened = 0;
    const QString connection = QStringLiteral("clsSettings_LoadUploadTarget_%1").arg(++opened);
    IssueTarget target;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(databasePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        auto fail = [&](const QSqlError &e) {
            const QString text = e.text();
            db.close();
            throw BvnError(BvnErr::DatabaseError, text, QStringLiteral("clsSettings_LoadUploadTarget"));
        };
        if (!db.open())
            fail(db.lastError());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT LocationOnline, WebFileName, IssueDate FROM Issue WHERE IssueID = ?"));
        q.addBindValue(issueId);
        if (!q.exec())
            fail(q.lastError());
        if (!q.next()) {
            db.close();
            throw BvnError(3021, QStringLiteral("No current record."), QStringLiteral("clsSettings_LoadUploadTarget"));
        }
        target.locationOnline = q.value(0).toString();
        target.webFileName = q.value(1).toString();
        target.issueDate = q.value(2).toString();
        q.finish();
        db.close();
    }
    // The inner block has ended the lives of q and db by now; Qt wants a connection removed only
    // when no query or handle still uses it.
    QSqlDatabase::removeDatabase(connection);
    return target;
}

// The issue date as eight digits, year first; the date is kept as ISO text.
QString dateDigits(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    // ISO text is tried first, then the general date reader. 2024-03-05 comes out as 20240305;
    // text that neither understands gives an empty string.
    QDateTime when = VB::FromIsoDateTime(stored);
    if (!when.isValid())
        when = VB::ParseDate(stored);
    return when.isValid() ? when.toString(QStringLiteral("yyyyMMdd")) : QString();
}

}

void clsSettings::setPublicationID(qint32 id)
{
    static const char *const procedure = "ctlPublicationSettings_PublicationID";
    m_lPublicationID = id;
    // Defaults go in first, so a key that is absent from the file, or not reached because trapped
    // returned false, shows its default and not the former publication's value.
    applyPublicationDefaults();

    Records stored;
    if (!trapped(procedure, [&] { stored = readRecords(publicationFile(id)); }))
        return;
    for (const auto &[key, value] : stored) {
        const Field *field = find(kPublication, key);
        if (field && !trapped(procedure, [&] { apply(*this, *field, value); }))
            return;
    }
}

void clsSettings::SavePublication()
{
    writeRecords(publicationFile(m_lPublicationID), records(*this, kPublication));
}

void clsSettings::LoadUploadTarget()
{
    const QString appData = modBrevant::GetFolder(modBrevant::AppDataFolder);
    setPublicationID(UploadPublication);

    const QString key = QStringLiteral("Software\\BVN\\2.0\\Settings");
    QString folder = Registry::read(Registry::Root::CurrentUser, key, QStringLiteral("DatabaseFolder")).toString();
    QString name = Registry::read(Registry::Root::CurrentUser, key, QStringLiteral("DatabaseName")).toString();
    if (folder.isEmpty())
        folder = appData.isEmpty() ? Folders::programFolder() : appData;
    if (name.isEmpty())
        name = QStringLiteral("bvn.mdb");
    m_sDatabaseFolder = Folders::withSlash(folder);
    m_sDatabaseName = name;

    // An id below 1 stands for no issue: the database is not opened and UploadIssueFile keeps the
    // value it had.
    if (UploadIssue < 1) {
        // A page of the publication itself (archive page, calendar): its own site and folder.
        setFTPID(m_lDefaultFTP);
        UploadFolder = m_sDefaultFTPFolder;
        return;
    }

    const IssueTarget issue = readIssue(m_sDatabaseFolder + m_sDatabaseName, UploadIssue);
    if (issue.locationOnline.isEmpty()) {
        setFTPID(m_lDefaultFTP);
        UploadFolder = m_sDefaultFTPFolder;
    } else {
        // "<site id> <remote folder>"
        setFTPID(VB::CLng(SettingsText::textBefore(issue.locationOnline, QStringLiteral(" "))));
        // For "12 /news/2024" setFTPID gets 12 and UploadFolder becomes /news/2024.
        UploadFolder = SettingsText::textAfter(issue.locationOnline, QStringLiteral(" "));
    }
    // The issue's own file name wins; otherwise an issue dated 2024-03-05 with the extension htm
    // becomes 20240305.htm.
    UploadIssueFile = !issue.webFileName.isEmpty() ? issue.webFileName
                                                   : dateDigits(issue.issueDate) + '.' + m_sExtension;
}
