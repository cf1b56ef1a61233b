/*
 * Fills a new database with sample items and writes the files that belong to them. InitialSetup
 * runs the creation routines inside one transaction, and they do their work through step, which
 * gives each piece a transaction of its own and repeats it on retry. Ids pass from one routine to
 * the next in member fields, so the templates and the mailing list must exist before the
 * publications. Paths of written files collect in m_sWrittenFiles, because a rollback takes back
 * rows but not files. A step that fails for good throws GiveUp, which ends the whole set.
 */
#include "main/templates/clsPreview.h"

#include "main/ground/WebDomain.h"
#include "main/replies/modPhrases.h"
#include "main/templates/modTemplatePictures.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/WholeFile.h"
#include "platform/ZipArchive.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_System.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <memory>

namespace {

const Db &mainDb()
{
    return modBrevant::m_oMainDatabase;
}

// The font of the sample templates, which their sample articles are written in.
const QString kSampleFont = QStringLiteral("Arial");
// In points. The rich-text strings of sampleArticle carry the same size as a literal \fs20, which
// counts half points, so a new size has to be changed there too.
constexpr qint32 kSampleFontSize = 10;

// The header leaves the outermost brace open, so documentEnd must bring the closing one. It must
// also start with a backslash, as it follows \pard directly and a letter there would be read as
// part of that control word.
QString rtfBody(const QString &documentEnd)
{
    // The rich-text form of a sample article: the template's font as font 0, 10 points.
    const QStringList header = {
        QStringLiteral(R"rtf({\rtf1\ansi\ansicpg1252\uc0\deff0{\fonttbl)rtf"),
        QStringLiteral(R"rtf({\f0\fswiss\fcharset0\fprq2 %1;})rtf").arg(kSampleFont),
        QStringLiteral(R"rtf({\f1\froman\fcharset2\fprq2 Symbol;}})rtf"),
        QStringLiteral(R"rtf({\colortbl;\red0\green0\blue0;\red255\green255\blue255;\red0\green0\blue0;})rtf"),
        QStringLiteral(R"rtf({\stylesheet{\s0\f0\fs24 [Normal];}{\*\cs10\additive Default Paragraph Font;}})rtf"),
        QStringLiteral(R"rtf({\*\generator TX_RTF32 9.1.312.500;})rtf"),
    };
    return header.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
           QStringLiteral(R"rtf(\deftab1134\paperw14910\paperh15000\margl0\margt0\margr0\margb0\pard)rtf") + documentEnd;
}

struct Article {
    QString rtf;
    QString html;
    QString text;
};

// Gives the same sentence in three forms. Only the HTML form is escaped; the rich-text form takes
// the text as it is, so a sample text must hold no backslash or brace. The text is joined on after
// the arg calls, so a percent sign in it is never taken for a placeholder.
Article sampleArticle(const QString &text, bool centred)
{
    // The article is written in its template's font: no placeholder of the template bodies is
    // left in it for a page to show.
    const QString font = QStringLiteral(R"(<font style="font-family:'%1';font-size:%2pt;">)").arg(kSampleFont).arg(kSampleFontSize) +
                         text.toHtmlEscaped() + QStringLiteral("</font>");
    if (centred)
        return {rtfBody(QStringLiteral(R"rtf(\qc\plain\f0\fs20 )rtf") + text + QStringLiteral(R"rtf(\par\pard\par })rtf")),
                QStringLiteral(R"(<div align="center">)") + font + QStringLiteral("</div>"), text};
    return {rtfBody(QStringLiteral(R"rtf(\plain\f0\fs20 )rtf") + text + QStringLiteral(R"rtf(\par })rtf")), font, text};
}

// One row of the sample table in CreateFirstPublication. The card flag centres the article and
// leaves out the settings of an archive page.
struct Publication {
    const char *name;
    int type;
    const char *issueName;
    const char *subject;
    qint32 templateId;
    const char *title;
    const char *text;
    bool card;
};

// A file name taken in none of the folders: the name itself, or the first "_2", "_3", ... form.
QString freeInAll(const QStringList &folders, const QString &fileName)
{
    // A dot in first place does not count as the start of an extension. With "thanks.htm" the base
    // is "thanks" and the extension ".htm", so the second name tried is "thanks_2.htm".
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? fileName : QStringLiteral("%1_%2%3").arg(base).arg(n).arg(extension);
        // The name has to be free in every folder at once, since the caller stores its copies
        // under one shared name. If "thanks.htm" is taken in just one of two folders, both copies
        // become "thanks_2.htm".
        bool free = true;
        for (const QString &folder : folders)
            free = free && ZipArchive::FreeName(folder, name) == name;
        if (free)
            return name;
    }
}

}

// ---- The set as a whole -------------------------------------------------------------------------

bool clsPreview::InitialSetup()
{
    ErrorTrap trap(QStringLiteral("clsPreview_InitialSetup"));
    bool empty = false;
    // A count that cannot be read is treated like a filled database: no samples are made.
    if (!trap.run([&] { empty = mainDb().scalar(QStringLiteral("SELECT COUNT(*) FROM Publication")).toInt() == 0; }))
        return false;
    if (!empty)
        return false;

    // Forgets paths from earlier calls on this object, so that the removal at the start of the
    // attempt cannot touch their files.
    m_sWrittenFiles.clear();
    bool made = false;
    try {
        trap.run([&] {
            // A retried set starts from nothing: the rows went back, the files go too.
            removeWrittenFiles();
            // An id left from a failed attempt would name a row that was rolled back.
            m_lTemplateID = m_lHappyBirthdayTemplateID = m_lThanksTemplateID = m_lGetWellSoonTemplateID = 0;
            m_lMailingListID = 0;
            // The transactions of the steps open inside this one, so a finished step is not final
            // until set.commit() has run.
            Db::Transaction set(mainDb());
            // The order matters: the calendar and the publications store template ids, and the
            // publications also store the id of the mailing list. Run earlier, they would save 0
            // instead.
            CreateFirstTemplates();
            makeFirstMailingList();
            CreateFirstCalendar();
            CreateFirstPublication();
            set.commit();
            made = true;
        });
    } catch (const GiveUp &) {
        // The transaction went back as the exception passed; the files go now.
    }
    // Reached both after GiveUp and when the trap ended the attempt without a retry; made is set
    // only after the commit.
    if (!made) {
        removeWrittenFiles();
        return false;
    }
    // The files now belong to committed rows, so their paths are dropped and no later cleanup can
    // delete them.
    m_sWrittenFiles.clear();
    // Nothing reads it back; a machine registry that cannot be written is no failure.
    Registry::write(Registry::Root::LocalMachine, QStringLiteral("Software\\BVN\\2.0\\Settings"),
                    QStringLiteral("InitialSetup"), -1, Registry::DWord);
    return true;
}

// The body may run more than once, so it must assign its results rather than add to them. A body
// that returns early counts as done, and its transaction is still committed.
void clsPreview::step(const QString &procedureName, const std::function<void()> &body)
{
    bool done = false;
    ErrorTrap trap(procedureName);
    trap.run([&] {
        // Marks where this attempt's files begin. With three paths in the list and two more added
        // before a failure, the removal takes those two and keeps the three of the earlier steps.
        const qsizetype filesBefore = m_sWrittenFiles.size();
        try {
            Db::Transaction attempt(mainDb());
            body();
            attempt.commit();
        } catch (...) {
            removeWrittenFiles(filesBefore);
            // Passed on so that the trap sees the error and can offer the retry.
            throw;
        }
        done = true;
    });
    // The body never got through, so the routines that count on its ids must not go on.
    if (!done)
        throw GiveUp{};
}

// Settings, template and Cache copies are recorded just before they are written, so that a file
// left half written is removed as well.
void clsPreview::wrote(const QString &path)
{
    m_sWrittenFiles << path;
}

// Keeps the first "from" paths and deletes the others, newest first. A path leaves the list even
// when its file was never made or cannot be deleted, so the loop always ends.
void clsPreview::removeWrittenFiles(qsizetype from)
{
    while (m_sWrittenFiles.size() > from)
        QFile::remove(m_sWrittenFiles.takeLast());
}

// Gives the path for the cleanup list only; the writing is left to clsSettings. The names used
// here must therefore match the files its save methods make, or a cleanup would miss them.
QString clsPreview::settingsPath(const QString &fileName) const
{
    return Folders::withSlash(WorkingFolder) + QStringLiteral("Settings/") + fileName;
}

// ---- Mailing list and calendar ------------------------------------------------------------------

qint32 clsPreview::CreateFirstMailingList()
{
    // Unlike makeFirstMailingList, this entry point lets no GiveUp out: a failure shows as the id
    // 0.
    m_lMailingListID = 0;
    try {
        Db::Transaction list(mainDb());
        makeFirstMailingList();
        list.commit();
    } catch (const GiveUp &) {
        // The id may have been set before the member row failed, and by now its list row has been
        // rolled back.
        m_lMailingListID = 0;
    }
    return m_lMailingListID;
}

// Throws GiveUp on failure. InitialSetup relies on that to drop the whole set, while
// CreateFirstMailingList turns it into 0.
void clsPreview::makeFirstMailingList()
{
    const QString procedure = QStringLiteral("clsPreview_CreateFirstMailingList");
    const QString first = QStringLiteral("John");
    const QString last = QStringLiteral("Sample");
    const QString domain =
        modBrevant::m_sWebDomain.isEmpty() ? QStringLiteral("brevant.example") : modBrevant::m_sWebDomain;
    step(procedure, [&] {
        // The list goes in first because the member row, and the phrases copied after it, need its
        // id.
        m_lMailingListID = qint32(
            mainDb().add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("My Mailing List")}}));
        // The member's other fields, its status and dates among them, are the table's defaults.
        mainDb().add(QStringLiteral("Member"),
                     {{QStringLiteral("MailingListID"), m_lMailingListID},
                      {QStringLiteral("FullName"), first + QLatin1Char(' ') + last},
                      {QStringLiteral("LastName"), last},
                      {QStringLiteral("FirstName"), first},
                      {QStringLiteral("Email"), first.toLower() + QLatin1Char('.') + last.toLower() + QLatin1Char('@') + domain},
                      {QStringLiteral("Greeting"), first},
                      {QStringLiteral("BirthMonth"), 11},
                      {QStringLiteral("BirthDay"), 4}});
        // The first list sorts its replies from the start, as every later list does.
        if (modBrevant::m_oResponseDatabase.isOpen())
            modPhrases::CopyPhrases(m_lMailingListID);
    });
}

void clsPreview::CreateFirstCalendar()
{
    // Row and settings file are made in one step, so a failed save takes the row back too.
    step(QStringLiteral("clsPreview_CreateFirstCalendar"), [&] {
        const auto id = qint32(mainDb().add(QStringLiteral("Publication"),
                                            {{QStringLiteral("PublicationName"), QStringLiteral("My Calendar")},
                                             {QStringLiteral("PublicationTypeID"), modSchema::PublicationType::Calendar}}));
        // The row has its id before its settings file is named after it.
        clsSettings settings;
        settings.setWorkingFolder(WorkingFolder);
        settings.setPublicationID(id);
        settings.m_sDateFormat = QStringLiteral("mmm d, yyyy");
        settings.m_sExtension = QStringLiteral("htm");
        settings.m_lDefaultMailingList = 0;
        // Set by CreateFirstTemplates, which must have run by now.
        settings.m_lDefaultTemplate = m_lTemplateID;
        settings.m_lDefaultFTP = 0;
        settings.m_sDefaultFTPFolder.clear();
        settings.m_sWebFileName = QStringLiteral("calendar.htm");
        settings.m_lCalendarMonths = 0;
        settings.m_lArticleEntry = 0;
        settings.m_lWeekly = 0;
        wrote(settingsPath(QStringLiteral("p%1.bvl").arg(id)));
        settings.SavePublication();
    });
}

// ---- Newsletter and greeting cards ----------------------------------------------------------------

void clsPreview::CreateFirstPublication()
{
    // The template ids are copied as this array is built, so it has to be built after
    // CreateFirstTemplates has filled them.
    const Publication publications[] = {
        {"My Newsletter", modSchema::PublicationType::Newsletter, "Issue 1", "Our New Newsletter", m_lTemplateID,
         "My First Article", "This article is an example of what you can enter into Brevant.", false},
        {"Get Well Soon", modSchema::PublicationType::GreetingCard, "Get Well Soon", "I hear you're down and out",
         m_lGetWellSoonTemplateID, "Get Well Soon", "Hope you have a speedy recovery!", true},
        {"Happy Birthday", modSchema::PublicationType::GreetingCard, "Happy Birthday", "Happy Birthday!",
         m_lHappyBirthdayTemplateID, "It's your special day!",
         "May the next year bring great success and happiness to you.", true},
        {"Thank You", modSchema::PublicationType::GreetingCard, "Thank You", "Thank You!", m_lThanksTemplateID,
         "You were great!", "Just wanted to drop you a line and thank you for all that you've done.", true},
    };
    clsSettings settings;
    for (const Publication &p : publications) {
        // One step for each publication: a retry repeats only the one that failed and leaves those
        // before it in place.
        step(QStringLiteral("clsPreview_CreateFirstPublication"), [&] {
            const Db &db = mainDb();
            const auto id = qint32(db.add(QStringLiteral("Publication"),
                                          {{QStringLiteral("PublicationName"), QString::fromUtf8(p.name)},
                                           {QStringLiteral("PublicationTypeID"), p.type}}));
            settings.setWorkingFolder(WorkingFolder);
            // Every key is set before each save, so nothing of the previous publication carries over.
            const auto save = [&](qint32 settingsId, qint32 list, const QString &webFile) {
                // The sign of the id picks the kind of settings. For a publication with id 5, the
                // value 5 goes with p5.bvl, and -5 with a5.bvl for its archive page.
                settings.setPublicationID(settingsId);
                settings.m_sDateFormat = QStringLiteral("mmm d, yyyy");
                settings.m_sExtension = QStringLiteral("htm");
                settings.m_lDefaultMailingList = list;
                settings.m_lDefaultTemplate = p.templateId;
                settings.m_lDefaultFTP = 0;
                settings.m_sDefaultFTPFolder.clear();
                settings.m_sWebFileName = webFile;
                settings.m_lCalendarMonths = 0;
                settings.m_lArticleEntry = 0;
                settings.m_lWeekly = 0;
                wrote(settingsPath(settingsId < 0 ? QStringLiteral("a%1.bvl").arg(-settingsId)
                                                  : QStringLiteral("p%1.bvl").arg(settingsId)));
                settings.SavePublication();
            };
            // The publication itself gets the sample mailing list and no web file name; the
            // archive page below gets a file name and no list.
            save(id, m_lMailingListID, QString());
            if (!p.card)
                save(-id, 0, QStringLiteral("archive.htm")); // the newsletter's archive page

            // Issue and Content come before IssueContent, which joins the two by their new ids.
            const qint64 issue = db.add(QStringLiteral("Issue"), {{QStringLiteral("IssueName"), QString::fromUtf8(p.issueName)},
                                                                  {QStringLiteral("PublicationID"), id},
                                                                  {QStringLiteral("IssueDate"), Clock::now().date()},
                                                                  {QStringLiteral("SubjectLine"), QString::fromUtf8(p.subject)},
                                                                  {QStringLiteral("TemplateID"), p.templateId}});
            // Cards get centred text, the newsletter article does not.
            const Article article = sampleArticle(QString::fromUtf8(p.text), p.card);
            const qint64 content = db.add(QStringLiteral("Content"), {{QStringLiteral("RTF"), article.rtf},
                                                                      {QStringLiteral("HTML"), article.html},
                                                                      {QStringLiteral("Text"), article.text},
                                                                      {QStringLiteral("ContentName"), QString::fromUtf8(p.title)}});
            db.add(QStringLiteral("IssueContent"), {{QStringLiteral("IssueID"), issue},
                                                     {QStringLiteral("ContentID"), content},
                                                     {QStringLiteral("Title"), QString::fromUtf8(p.title)},
                                                     {QStringLiteral("Order"), 1},
                                                     {QStringLiteral("DisplayInHTMLContentAreaList"), true},
                                                     {QStringLiteral("BackToTop"), true},
                                                     {QStringLiteral("Link"), true},
                                                     {QStringLiteral("BackColor"), 16777215},
                                                     {QStringLiteral("TextColor"), 0},
                                                     {QStringLiteral("ShowTitle"), true}});
        });
    }
}

// ---- Templates and clip art ---------------------------------------------------------------------

namespace {

// Names as they stand in the clip-art archive. The logo of a sample template must be one of these,
// or its picture would get no Cache row.
constexpr const char *kPictures[] = {"sick.jpg", "happybirthday.jpg", "thankyou.jpg"};

// The look of one sample template, as far as it differs from the others; values they share are set
// directly in CreateFirstTemplates.
struct SampleTemplate {
    const char *name;
    const char *file;
    qint32 selection;
    qint32 accent; // also the link colour
    const char *logo; // the clip-art picture, empty for none
};

}

void clsPreview::CreateFirstTemplates()
{
    const QString procedure = QStringLiteral("clsPreview_CreateFirstTemplates");
    // Paths below are joined to this directly, which is why the closing slash is made sure of
    // here.
    const QString data = Folders::withSlash(WorkingFolder);
    const QString cache = data + QStringLiteral("Cache");

    // The clip art: what the archive brings lands in Cache under a free name. A missing or
    // refused archive leaves the pictures out, and the rest of the set is made all the same.
    // Only a picture that is there gets its row: a row names a file the user can pick.
    QHash<QString, QString> unpacked; // name in the archive -> file name in Cache
    // The inner catch keeps a bad archive from failing the step, so the user is not asked to retry
    // for missing pictures. Errors of other types still reach the step.
    step(procedure, [&] {
        QDir().mkpath(cache);
        try {
            for (const ZipArchive::Extracted &e : ZipArchive::ExtractAll(data + modSetup::ClipArtArchiveName, cache)) {
                wrote(e.path);
                // Remembers the name a picture really got. If sick.jpg had to give way to a file
                // already in Cache, later lookups of sick.jpg lead to the new copy.
                unpacked.insert(e.entry, QFileInfo(e.path).fileName());
            }
        } catch (const BvnError &) {
            unpacked.clear();
        }
    });
    // A picture the archive did not bring keeps its own name here. That says nothing about whether
    // it exists, so callers test for the file; a copy already in Cache under that name is then
    // used.
    const auto cacheName = [&](const QString &picture) { return unpacked.value(picture, picture); };

    // The pictures are on this computer only: no web site has them yet. A page shows each from
    // its copy here until the picture goes to the user's web site with the first page that
    // leaves this computer (modTemplatePictures), under the name it has here.
    for (const char *picture : kPictures) {
        step(procedure, [&] {
            const QString name = QString::fromUtf8(picture);
            // Leaving here ends the step as a success without a row, and the loop goes on to the
            // next picture.
            if (!QFileInfo(cache + QLatin1Char('/') + cacheName(name)).isFile())
                return;
            mainDb().add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), cacheName(name)},
                                                   {QStringLiteral("CacheType"), modSchema::CacheType::Picture},
                                                   {QStringLiteral("SourceLocation"), data + modSetup::ClipArtArchiveName},
                                                   {QStringLiteral("SourceName"), name},
                                                   {QStringLiteral("PublishLocation"), QString()},
                                                   {QStringLiteral("PublishName"), name}});
        });
    }

    // Colours carry red in the low byte, then green, then blue. Blue is 255 * 65536 = 16711680,
    // and Purple is 160 * 65536 + 48 * 256 + 160 = 10498208.
    constexpr qint32 White = 16777215;
    constexpr qint32 Blue = 16711680;
    constexpr qint32 Purple = 10498208;
    const SampleTemplate templates[] = {
        {"My Template", "my_template.htm", 4, Blue, ""},
        {"Happy Birthday", "birthday.htm", 1, Blue, "happybirthday.jpg"},
        {"Thanks!", "thanks.htm", 1, Purple, "thankyou.jpg"},
        {"Get Well Soon", "getwell.htm", 1, Blue, "sick.jpg"},
    };
    // Runs parallel to templates: the entry at index i receives the id of the template at index i.
    // Adding or moving a template means changing both arrays and the bound of the loop.
    qint32 *const ids[] = {&m_lTemplateID, &m_lHappyBirthdayTemplateID, &m_lThanksTemplateID, &m_lGetWellSoonTemplateID};
    // File names are joined to this without a separator, so it has to end in one.
    const QString appData = modBrevant::GetFolder(modBrevant::AppDataFolder);
    clsSettings settings;
    for (int i = 0; i < 4; ++i) {
        const SampleTemplate &t = templates[i];
        step(procedure, [&] {
            const Db &db = mainDb();
            *ids[i] = qint32(db.add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), QString::fromUtf8(t.name)}}));
            // A file of an earlier sample set keeps its name; this set's copy takes a free one.
            const QString file = freeInAll({appData, cache}, QString::fromUtf8(t.file));
            // A card shows its picture from the copy here; a picture the archive did not bring
            // leaves the card without one rather than with a broken one.
            const QString logo = QString::fromUtf8(t.logo);
            // False both for "My Template", which names no picture, and for a card whose picture
            // is not in Cache. In either case the address stays empty and the page shows no logo.
            const bool logoHere = !logo.isEmpty() && QFileInfo(cache + QLatin1Char('/') + cacheName(logo)).isFile();
            const QString logoAddress = logoHere ? modTemplatePictures::LocalAddress(data, cacheName(logo)) : QString();

            settings.setWorkingFolder(WorkingFolder);
            // The new id comes first, so that the clearing below applies to this template and not
            // to the one before it. The fields must be filled after the clearing, or they would be
            // lost.
            settings.setTemplateID(*ids[i]);
            // Whatever a file under the same id from an earlier database held goes.
            settings.ClearAllSettings();
            settings.m_sHTMLFile = file;
            settings.m_lMaxIssues = 0;
            settings.m_lTextWidth = 0;
            settings.m_sFontName = kSampleFont;
            settings.m_lFontSize = kSampleFontSize;
            settings.m_lFontColor = 0;
            settings.BVNSelection = t.selection;
            settings.BVNBackColor = White;
            settings.BVNAccentColor = t.accent;
            settings.BVNTextColor = 0;
            settings.BVNLinkColor = t.accent;
            // Set for "My Template" too, although it has no picture; the generated page goes by
            // BVNLogo.
            settings.BVNUseLogo = 1;
            settings.BVNLogo = logoAddress;
            settings.BVNLogoDisplay = logo.isEmpty() ? QString() : data + QStringLiteral("Cache/") + cacheName(logo);
            settings.BVNLogoAlignment = 1;
            settings.BVNPublicationName = 1;
            settings.BVNIssueName = 1;
            settings.BVNIssueSubtitle = 0;
            settings.BVNIssueDate = 1;
            settings.BVNArticleList = 1;
            settings.BVNGreeting = 1;
            settings.BVNArchiveIssueName = 1;
            settings.BVNArchiveArticleLink = 0;
            settings.BVNArchiveIssueDate = 1;
            settings.BVNArchiveArticleList = 0;
            settings.BVNGreetingPhrase = QStringLiteral("Hi [name]!");
            settings.BVNCalendarTitle = QStringLiteral("Calendar");
            settings.BVNSidebar = 0;
            settings.BVNIncludeLink = 1;
            // Named after the new row's id, so the first template of a fresh database might get
            // t1.bvl.
            wrote(settingsPath(QStringLiteral("t%1.bvl").arg(*ids[i])));
            settings.SaveTemplate();

            // BuildTemplate reads the fields of this object, not those of settings, so the look is
            // set a second time here. A value changed in only one of the two places would make the
            // page differ from its stored settings.
            BVNSelection = t.selection;
            // Cleared because this object may still hold a background or logo link set by its
            // caller.
            BVNBackground.clear();
            BVNBackColor = White;
            BVNAccentColor = t.accent;
            BVNTextColor = 0;
            BVNLinkColor = t.accent;
            BVNLogo = logoAddress;
            BVNLogoLink.clear();
            BVNLogoAlignment = 1;
            MyFontName = kSampleFont;
            MyFontSize = QString::number(kSampleFontSize);
            BVNIncludeLink = 1;
            // Section texts come from the settings just cleared and filled, replacing those of the
            // previous pass. An empty one makes the generator use its default.
            setBVNNewsletterBody(settings.BVNNewsletterBody);
            setBVNCalendarBody(settings.BVNCalendarBody);
            setBVNCardBody(settings.BVNCardBody);
            setBVNArchiveBody(settings.BVNArchiveBody);
            setBVNArchiveOptions(settings.BVNArchiveOptions);
            setBVNHTMLNewsletterBody(settings.BVNHTMLNewsletterBody);
            setBVNHTMLCalendarBody(settings.BVNHTMLCalendarBody);
            setBVNHTMLCardBody(settings.BVNHTMLCardBody);
            setBVNHTMLArchiveBody(settings.BVNHTMLArchiveBody);

            // Both paths are recorded before the file behind them is written, so a failure at
            // either write removes the pair.
            wrote(appData + file);
            BuildTemplate(appData + file);
            wrote(cache + QLatin1Char('/') + file);
            // The page is read back rather than generated again, so the Cache copy has the same
            // bytes as the file it was taken from.
            QFile written(appData + file);
            // The throw ends the attempt: the step rolls back the Template row and removes the
            // settings file and the page.
            if (!written.open(QIODevice::ReadOnly))
                throw BvnError(BvnErr::PathFileAccess,
                               QStringLiteral("Cannot copy '%1' to the Cache folder.").arg(appData + file));
            // The copy that fails says why, a full disk as a full disk.
            WholeFile::save(cache + QLatin1Char('/') + file, written.readAll(), procedure);
            // Added last, once both files exist. CacheName and SourceName can be the same because
            // the name was found free in both folders.
            db.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), file},
                                             {QStringLiteral("MachineName"), modExtLib::GetMachineName()},
                                             {QStringLiteral("SourceLocation"), modExtLib::RemoveBackslash(appData)},
                                             {QStringLiteral("SourceName"), file},
                                             {QStringLiteral("PublishLocation"), QString()},
                                             {QStringLiteral("PublishName"), QString()},
                                             {QStringLiteral("CacheType"), modSchema::CacheType::TemplateFile}});
        });
    }
}
