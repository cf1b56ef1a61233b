#include "main/publish/frmListFTP.h"

#include "main/publish/frmFTPSettings.h"
#include "main/publish/modFtpSites.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Window.h"

#include <QFile>
#include <QListWidget>
#include <QSqlRecord>
#include <QToolButton>

namespace {

const QString HelpTopic = QStringLiteral("v2/web_site_settings.htm");

}

frmListFTP::frmListFTP(QWidget *parent)
    : ListDialog({QStringLiteral("frmListFTP"), QStringLiteral("Upload Settings"),
                  QStringLiteral("Upload content that you create to a location on the web"),
                  QStringLiteral("Add web location"), QStringLiteral("Edit selected location"),
                  QStringLiteral("Remove selected location"), QStringLiteral("&Close"),
                  QStringLiteral("FTP Popup"), QStringLiteral("mnuFTPPopup"), HelpTopic, &popupHook(), &helpHook()},
                 parent)
{
}

frmListFTP::~frmListFTP() = default;

void frmListFTP::setWorkingFolder(const QString &folder)
{
    m_sWorkingFolder = folder;
    settings().setWorkingFolder(folder);
}

clsSettings &frmListFTP::settings()
{
    if (!m_oSettings) {
        m_oSettings = std::make_unique<clsSettings>();
        if (!m_sWorkingFolder.isEmpty())
            m_oSettings->setWorkingFolder(m_sWorkingFolder);
    }
    return *m_oSettings;
}

int frmListFTP::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmListFTP::Form_Load()
{
    // A caller that named no folder gets the data folder's sites, never a folder of its own.
    if (m_sWorkingFolder.isEmpty())
        setWorkingFolder(modBrevant::GetFolder(modBrevant::DataFolder));
    ErrorTrap(QStringLiteral("frmListFTP_Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { ListFTP(); },
    });
}

void frmListFTP::done(int result)
{
    ErrorTrap(QStringLiteral("frmListFTP_Form_Unload")).steps({
        [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); },
        [&] { m_oSettings.reset(); },
    });
    QDialog::done(result);
}

void frmListFTP::ListFTP()
{
    ErrorTrap(QStringLiteral("frmListFTP_ListFTP")).steps({
        [&] { m_list->clear(); },
        [&] {
            addEntries(modBrevant::m_oMainDatabase.rows(
                QStringLiteral("SELECT FTPID, FTPName FROM FTP ORDER BY FTPName, FTPID")));
        },
        [&] { selectFirstEntry(); },
    });
}

void frmListFTP::cmdAdd_Click()
{
    ErrorTrap::call(QStringLiteral("frmListFTP_cmdAdd_Click"), [&] {
        frmFTPSettings editor(this);
        editor.m_sWorkingFolder = m_sWorkingFolder;
        editor.exec();
        if (!editor.m_sSettingsName.isEmpty()) {
            // The row and its settings file are stored together or not at all.
            const Db &db = modBrevant::m_oMainDatabase;
            Db::Transaction change(db);
            const auto id = qint32(db.add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), editor.m_sSettingsName}}));
            clsSettings &s = settings();
            s.setFTPID(id);
            s.m_lFTP_PVN_ID = editor.m_lFTP_PVN_ID;
            modFtpSites::CopySiteFields(editor, s);
            s.SaveFTP();
            try {
                change.commit();
            } catch (...) {
                QFile::remove(modExtLib::AddSlash(m_sWorkingFolder) + QStringLiteral("Settings/f%1.bvl").arg(id));
                throw;
            }
        }
        ListFTP();
        enableEntryCommands();
    });
}

void frmListFTP::cmdEdit_Click()
{
    ErrorTrap::call(QStringLiteral("frmListFTP_cmdEdit_Click"), [&] {
        QListWidgetItem *entry = selectedEntry();
        if (!entry)
            return;
        const qint32 id = entry->data(Qt::UserRole).toInt();
        const QString name = entry->text();
        clsSettings &s = settings();
        s.setFTPID(id);
        if (s.m_lFTP_PVN_ID > 0) {
            MessageBox::show(QStringLiteral("Postvane account settings cannot be edited."),
                             MessageBox::OKOnly | MessageBox::Information, QStringLiteral("Unable to Edit"), this);
            return;
        }
        frmFTPSettings editor(this);
        editor.m_sWorkingFolder = m_sWorkingFolder;
        editor.m_sSettingsName = name;
        modFtpSites::CopySiteFields(s, editor);
        editor.exec();
        if (editor.m_sSettingsName.isEmpty())
            return;
        if (editor.m_sSettingsName != name)
            modBrevant::m_oMainDatabase.update(QStringLiteral("FTP"), QStringLiteral("FTPID"), id,
                                              {{QStringLiteral("FTPName"), editor.m_sSettingsName}});
        modFtpSites::CopySiteFields(editor, s);
        s.SaveFTP();
        ListFTP();
    });
}

void frmListFTP::cmdRemove_Click()
{
    ErrorTrap::call(QStringLiteral("frmListFTP_cmdRemove_Click"), [&] {
        QListWidgetItem *entry = selectedEntry();
        if (!entry)
            return;
        const qint32 id = entry->data(Qt::UserRole).toInt();
        const Db &db = modBrevant::m_oMainDatabase;
        clsSettings publication;
        publication.setWorkingFolder(m_sWorkingFolder);
        QList<qint32> users;
        for (const QSqlRecord &r : db.rows(QStringLiteral("SELECT PublicationID FROM Publication ORDER BY PublicationID"))) {
            publication.setPublicationID(r.value(0).toInt());
            if (publication.m_lDefaultFTP == id)
                users << r.value(0).toInt();
        }
        const int answer = MessageBox::show(modFtpSites::RemoveSiteQuestion(int(users.size())),
                                            MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                            QStringLiteral("Remove Web Site?"), this);
        if (answer != MessageBox::Yes)
            return;
        // The publications keep their default folder; only the site goes.
        for (const qint32 user : std::as_const(users)) {
            publication.setPublicationID(user);
            publication.m_lDefaultFTP = 0;
            publication.SavePublication();
        }
        db.remove(QStringLiteral("FTP"), QStringLiteral("FTPID"), id);
        QFile::remove(modExtLib::AddSlash(m_sWorkingFolder) + QStringLiteral("Settings/f%1.bvl").arg(id));
        ListFTP();
    });
}

void frmListFTP::mnuFTPPopup_Click()
{
    showPopupEntries();
}
