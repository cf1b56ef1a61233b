#pragma once

#include "shared/settings/SettingsErrors.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class clsAccounts;
class clsContentAreas;

// The settings object: the only reader and writer of the settings files in the data
// folder's Settings folder (one compressed, substituted record file per mailing list,
// publication, archive page, template, web site and delivery-service account, and w.bvl
// for the network settings). A caller creates one, writes WorkingFolder, writes the id of the
// object wanted (which loads it), reads and changes the public members, saves with the
// matching Save..., and drops the object. Nothing is saved on release.
//
// The members of each file kind and their load/save code live in their own source file
// (clsSettings_Network.cpp, clsSettings_MailingList.cpp, ...); this file's class holds them
// all because ClearAllSettings and the job queue treat the object as one.
class clsSettings
{
public:
    clsSettings();
    ~clsSettings();
    clsSettings(const clsSettings &) = delete;
    clsSettings &operator=(const clsSettings &) = delete;

    // ---- Folder and life (settings files in general) ---------------------------------------

    // Creates <folder>/Settings (private to the user), remembers it and loads w.bvl at once.
    // Every write reloads the network settings. A damaged w.bvl throws BvnError to the caller,
    // with the network members at their defaults.
    void setWorkingFolder(const QString &folder);
    // The folder last written, without a trailing '/'; empty when never written.
    QString WorkingFolder() const;
    // Removes what saves killed before their rename left in the settings folder: files named
    // as a save's temporary file (a settings file's name, a dot, six letters or digits) that
    // are over a minute old. Runs whenever a folder is set and before every save; answers how
    // many went.
    static int RemoveStrayTempFiles(const QString &settingsFolder);

    // Every member of every file kind except the network settings back to its defaults.
    void ClearAllSettings();

    // A name the job queue keeps the object under; stored in no file.
    QString QueueKey() const { return m_sQueueKey; }
    void setQueueKey(const QString &key) { m_sQueueKey = key; }

    // ---- Network settings (w.bvl) ------------------------------------------------------------
    qint32 m_lHTTPFirewallType = 0;
    QString m_sHTTPFirewallHost;
    QString m_sHTTPFirewallLogin;
    QString m_sHTTPFirewallPassword;
    qint32 m_lHTTPFirewallPort = 0;
    qint32 m_lFTPFirewallType = 0;
    QString m_sFTPFirewallHost;
    QString m_sFTPFirewallLogin;
    QString m_sFTPFirewallPassword;
    qint32 m_lFTPFirewallPort = 0;
    qint32 m_lPOPFirewallType = 0;
    QString m_sPOPFirewallHost;
    QString m_sPOPFirewallLogin;
    QString m_sPOPFirewallPassword;
    qint32 m_lPOPFirewallPort = 0;
    qint32 m_lSMTPFirewallType = 0;
    QString m_sSMTPFirewallHost;
    QString m_sSMTPFirewallLogin;
    QString m_sSMTPFirewallPassword;
    qint32 m_lSMTPFirewallPort = 0;
    qint32 m_lSMTPPort = 0;
    qint32 m_lPasteChoice = 0;

    // Proxy kinds of the four ...FirewallType members.
    enum FirewallType { NoFirewall = 0, Socks4 = 1, Socks5 = 2, Proxy = 3, Pipe = 4, SslProxy = 5 };

    // Loads w.bvl (defaults when missing); a damaged file throws BvnError.
    void LoadNetworkSettings();
    // Writes w.bvl; a failed write throws BvnError and leaves the old file as it was.
    void SaveNetworkSettings();

    // ---- Web site (f<id>.bvl) ----------------------------------------------------------------
    QString m_sHost;
    qint32 m_lFTP_PVN_ID = 0;
    QString m_sLogin;
    QString m_sPassword;
    QString m_sAccount;
    QString m_sHomeDirectory;
    QString m_sHomePage;
    qint32 m_lPort = 0;
    qint32 m_lPassiveConnection = 0;
    QString m_sFolders; // TAB-separated; the first is the default upload folder

    qint32 FTPID() const { return m_lFTPID; }
    // Remembers the site id and loads f<id>.bvl (errors go to the error reporter).
    void setFTPID(qint32 id);
    void SaveFTP();

    // ---- Delivery-service account (d<id>.bvl) ------------------------------------------------
    QString m_sPVNAccountName;
    QString m_sPVNPassword;

    qint32 PVN_ID() const { return m_lPVN_ID; }
    // Sets the id and loads d<id>.bvl; a damaged file throws BvnError.
    void setPVN_ID(qint32 id);
    void SavePVNAccount();

    // ---- Mailing list (m<id>.bvl) -------------------------------------------------------------
    QString m_sPVNOrgName;
    QString m_sPVNEmail;
    QString m_sSendingSMTPServer;
    qint32 m_lMailingList_PVN_ID = 0;
    QString m_sSendingPOPServer;
    qint32 m_lSendingIMAP = 0;
    qint32 m_lSendingSMTPPort = 0;
    QString m_sSendingOrgName;
    QString m_sSendingEmail;
    QString m_sSendingLoginName;
    QString m_sSendingPassword;
    qint32 m_lSendingAuthenticationRequired = 0;
    QString m_sSendingEmailPreview;
    qint32 m_lSendingSeconds = 0;
    qint32 m_lSendingBatchNumber = 0;
    qint32 m_lSendingBatchMinutes = 0;
    qint32 m_lSendingBouncebackCheck = 0;
    qint32 m_lSendingBouncebackCount = 0;
    qint32 m_lSendingMode = 0; // 0 the list's own account, 2 the delivery service
    qint32 m_lSubscriptionUseBVN = 0;
    qint32 m_lAlwaysCleanServer = 0;
    qint32 m_lOtherAccounts = 0;
    QString m_sSubscriptionSubscribeSubjectLine;
    QString m_sSubscriptionRemoveSubjectLine;
    QString m_sSubscriptionSubscribeConfirmation;
    QString m_sSubscriptionRemoveConfirmation;
    QString m_sSubscriptionPOPServer;
    qint32 m_lSubscriptionIMAP = 0;
    QString m_sSubscriptionSubscribeLogin;
    QString m_sSubscriptionSubscribePassword;
    QString m_sSubscriptionSubscribeEmail;
    QString m_sSubscriptionRemovePOPServer;
    qint32 m_lSubscriptionRemoveIMAP = 0;
    QString m_sSubscriptionRemoveLogin;
    QString m_sSubscriptionRemovePassword;
    QString m_sSubscriptionRemoveEmail;
    qint32 m_lResponseConfirmation = 0;
    qint32 m_lResponseNewsletter = 0;
    qint32 m_lResponseSaveOnServer = 0;
    qint32 m_lResponsepublication = 0;

    static constexpr qint32 SendingModeDeliveryService = 2;

    qint32 MailingListID() const { return m_lMailingListID; }
    // Sets the id and loads m<id>.bvl (errors go to the error reporter).
    void setMailingListID(qint32 id);
    void SaveMailingList();

    // ---- Reply mailboxes and response addresses -------------------------------------------------
    // The list's incoming mailboxes, created empty on first use.
    clsAccounts &Accounts();
    // Loads the list named by QueueKey ("ml12", "pl12"), sets the database name and adds the
    // list's mailboxes; returns the list id. A key without a number throws BvnError 13.
    qint32 LoadQueuedList();
    void LoadAccounts();
    // Where readers write to leave or join the list (no "mailto:" in front).
    QString RemoveMailto() const;
    QString SubscribeMailto() const;
    // File name of the main database in the data folder, set by LoadQueuedList and
    // LoadUploadTarget.
    QString DatabaseName() const { return m_sDatabaseName; }
    // The domain under which the delivery service receives mail for its accounts.
    static QString DeliveryServiceMailDomain();

    // ---- Response processing (clsSettings_ProcessMail.cpp) -----------------------------------
    // Applies the list's unprocessed replies to Member and Removal (subscriptions, removals,
    // bounces), marks them processed, and hands the confirmations due to the sender as a job in
    // the hand-over folder, then starts the sender. Needs WorkingFolder and MailingListID set
    // (LoadQueuedList names the main database; bvn.mdb when it has not run). While a job is
    // waiting in the hand-over folder, the replies that would need a confirmation are left for
    // the next run, and the sender is started for the job that waits. Each reply's change is
    // made once and its confirmation handed over once, whatever ends a run. Raises nothing:
    // errors go to the error reporter, and a run that leaves before its changes are saved saves
    // nothing of what it did; what a run saved and did not finish, the next one finishes.
    void ProcessMail();

    // ---- Publication (p<id>.bvl) and archive page (a<n>.bvl, id -n) -------------------------
    QString m_sDateFormat;
    QString m_sExtension;
    qint32 m_lDefaultMailingList = 0;
    qint32 m_lDefaultTemplate = 0;
    qint32 m_lDefaultFTP = 0;
    QString m_sDefaultFTPFolder;
    QString m_sWebFileName;
    qint32 m_lCalendarMonths = 0;
    qint32 m_lArticleEntry = 0;
    qint32 m_lWeekly = 0;

    // The upload target of a job: set by the job queue, worked out by LoadUploadTarget.
    qint32 UploadPublication = 0;
    qint32 UploadIssue = 0;
    QString UploadIssueFile;
    QString UploadFolder;

    qint32 PublicationID() const { return m_lPublicationID; }
    // Sets the id and loads p<id>.bvl, or a<-id>.bvl for a negative id (errors go to the
    // error reporter).
    void setPublicationID(qint32 id);
    void SavePublication();
    // From UploadPublication and UploadIssue: loads the publication and its web site and sets
    // UploadFolder and UploadIssueFile. Throws BvnError on failure.
    void LoadUploadTarget();
    // Folder of the main database, as LoadUploadTarget found it (with a trailing '/').
    QString DatabaseFolder() const { return m_sDatabaseFolder; }

    // ---- Template (t<id>.bvl) ---------------------------------------------------------------
    // The template's content areas, created on first use.
    clsContentAreas &ContentAreas();
    QString m_sHTMLFile; // file name in the data folder's Cache folder
    QString m_sTextFile;
    QString m_sRSSFile;
    QString m_sItemFile;
    qint32 m_lMaxIssues = 0;
    qint32 m_lTextWidth = 0;
    QString m_sFontName;
    qint32 m_lFontSize = 0;
    qint32 m_lFontColor = 0;
    qint32 BVNSelection = 0;
    qint32 BVNBackColor = 0;
    qint32 BVNAccentColor = 0;
    qint32 BVNTextColor = 0;
    qint32 BVNLinkColor = 0;
    qint32 BVNUseLogo = 0;
    QString BVNLogo;
    QString BVNLogoDisplay;
    QString BVNLogoLink;
    qint32 BVNUseBackground = 0;
    QString BVNBackground;
    qint32 BVNLogoAlignment = 0;
    QString BVNBackgroundDisplay;
    qint32 BVNPublicationName = 0;
    qint32 BVNIssueName = 0;
    qint32 BVNIssueSubtitle = 0;
    qint32 BVNIssueDate = 0;
    qint32 BVNArticleList = 0;
    qint32 BVNGreeting = 0;
    qint32 BVNArchiveIssueName = 0;
    qint32 BVNArchiveArticleLink = 0;
    qint32 BVNArchiveIssueDate = 0;
    qint32 BVNArchiveArticleList = 0;
    QString BVNGreetingPhrase;
    QString BVNCalendarTitle;
    qint32 BVNSidebar = 0;
    QString BVNCalendarBody;
    QString BVNCardBody;
    QString BVNNewsletterBody;
    QString BVNArchiveBody;
    QString BVNArchiveOptions;
    QString BVNHTMLCalendarBody;
    QString BVNHTMLCardBody;
    QString BVNHTMLNewsletterBody;
    QString BVNHTMLArchiveBody;
    qint32 BVNIncludeLink = 0;

    // Link colour of the template file's body tag; -1 when none. Never stored.
    qint32 m_lLinkColor = 0;

    qint32 TemplateID() const { return m_lTemplateID; }
    // Sets the id and loads t<id>.bvl, bringing the stored content areas in step with the
    // template file in Cache (errors go to the error reporter).
    void setTemplateID(qint32 id);
    void SaveTemplate();
    // Rebuilds ContentAreas from the areas the current m_sHTMLFile names.
    void ParseContentAreas();
    // The colours of the look, the content areas and their subtemplates: decimal numbers
    // joined by TAB, each once.
    QString ColorArray() const;

    // ---- Carried for the caller, in no file ---------------------------------------------------
    qint32 m_lSpellCheck = 0;
    QString m_sColorArray;
    // Appends the colour to m_sColorArray unless it is there already.
    void AddColor(qint32 color);

    // ---- Errors ----------------------------------------------------------------------------------
    // The loaders of the list, publication, template and web-site files trap their errors and
    // hand them to the error reporter, then act on its answer: 2 run the failing step again,
    // 3 go on with the next step, 1 restore the normal mouse pointer and leave the load,
    // anything else leave it.
    using ErrorReporter = SettingsErrors::Reporter;
    // Empty restores the default, modBrevant::ReportError.
    static void setErrorReporter(ErrorReporter reporter);
    enum ReporterAnswer { AnswerLeaveRestoreCursor = 1, AnswerRetry = 2, AnswerContinue = 3 };

    // Writes a copy of a settings file of the settings folder (a plain name) to targetPath, with
    // the value of every password key emptied: what may leave the computer, for support.
    void CopyWithoutPasswords(const QString &fileName, const QString &targetPath) const;

    // Reading and writing the records of a file kind (shared by the kinds' source files).
    using Records = QList<std::pair<QString, QString>>;

private:
    // The character substitution of keys and values; an empty table means the object's own.
    QByteArray Scramble(const QString &text, const QString &table = QString()) const;
    QString Unscramble(const QByteArray &text, const QString &table = QString()) const;

    QString settingsFile(const QString &name) const;
    // The records of a settings file in file order; none when the file is missing. Throws
    // BvnError when the file cannot be read or does not decompress; a file that does not
    // decompress is first kept beside itself (DamagedSettingsFiles.h).
    Records readRecords(const QString &fileName) const;
    // Replaces the file with the records in their order. Throws BvnError on failure, leaving
    // the old file as it was.
    void writeRecords(const QString &fileName, const Records &records) const;
    void writeRecordsAt(const QString &path, const Records &records) const;
    // Runs one step of a trapping procedure; false when the reporter's answer is to leave.
    bool trapped(const char *procedure, const std::function<void()> &step) const;

    void applyNetworkDefaults();
    void applyFTPDefaults();
    void applyMailingListDefaults();
    void applyPublicationDefaults();
    void applyTemplateLookDefaults();
    void applyDefaultBodies();
    // Finds the areas the template file in Cache names; merge keeps the stored areas' settings.
    void scanTemplateFile(bool merge);

    QString m_sSettingsFolder;
    QString m_sSubstitutionTable;
    QString m_sQueueKey;
    qint32 m_lPVN_ID = 0;
    qint32 m_lFTPID = 0;
    qint32 m_lMailingListID = 0;
    qint32 m_lPublicationID = 0;
    qint32 m_lTemplateID = 0;
    QString m_sDatabaseName;
    QString m_sDatabaseFolder;
    std::unique_ptr<clsAccounts> m_oAccounts;
    std::unique_ptr<clsContentAreas> m_oContentAreas;
    std::unique_ptr<clsContentAreas> m_oFoundAreas;
};
