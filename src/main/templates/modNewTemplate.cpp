#include "main/templates/modNewTemplate.h"

#include "main/ground/MainWindowHost.h"
#include "main/templates/clsPreview.h"
#include "main/templates/frmNewTemplate.h"
#include "platform/BvnError.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_System.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QStyle>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

#include <optional>

namespace modNewTemplate {

namespace {

constexpr qint32 CacheTypeTemplate = 2;

// A name inside Cache: no folder part, no "..", no control characters.
bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QStringLiteral("..")))
        return false;
    for (QChar c : name)
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

struct CacheRow {
    qint64 id = 0;
    QString name;
};

// The Cache row of a template source, its folder and file name compared exactly: "News.htm"
// and "news.htm" are two files.
std::optional<CacheRow> cacheRowOf(const QString &folder, const QString &file)
{
    QSqlQuery q = modBrevant::m_oMainDatabase.exec(
        QStringLiteral("SELECT CacheID, CacheName FROM Cache WHERE CacheType = ? AND SourceName = ? COLLATE BINARY "
                       "AND SourceLocation = ? COLLATE BINARY ORDER BY CacheID"),
        {CacheTypeTemplate, file, folder});
    if (!q.next())
        return std::nullopt;
    return CacheRow{q.value(0).toLongLong(), q.value(1).toString()};
}

bool cacheNameTaken(const QString &name)
{
    return modBrevant::m_oMainDatabase
               .scalar(QStringLiteral("SELECT COUNT(*) FROM Cache WHERE CacheName = ?"), {name})
               .toInt()
           > 0;
}

// A copy that fails is an error of the routine: a template without its file is no template.
void copyOver(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw BvnError(BvnErr::FileNotFound, QStringLiteral("The file, %1, cannot be found.").arg(QDir::toNativeSeparators(source)));
    const QByteArray bytes = in.readAll();
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw BvnError(BvnErr::PathFileAccess, QStringLiteral("The file, %1, cannot be written.").arg(QDir::toNativeSeparators(target)));
}

// A fresh name in Cache that neither a file nor a Cache row holds.
QString freshCacheName(const QString &cacheFolder, const QString &extension)
{
    for (;;) {
        const QString path = modExtLib::MakeUniqueFileName(cacheFolder, QString(), extension).toString();
        if (path.isEmpty())
            throw BvnError(BvnErr::PathNotFound, QStringLiteral("Path not found"));
        const QString name = QFileInfo(path).fileName();
        if (!cacheNameTaken(name))
            return name;
    }
}

// The file of a tools-made template: "<name>.htm" in the template folder unless a file or a
// Cache row of another template holds that path, else a fresh variant of it.
QString toolsSourcePath(const QString &templateName)
{
    const QString folder = modBrevant::GetFolder(modBrevant::NewTemplatesFolder);
    const QString base = CleanFileName(templateName);
    const QString location = modExtLib::RemoveBackslash(folder);
    QString path = folder + base + QStringLiteral(".htm");
    while (modExtLib::FileExists(path) || cacheRowOf(location, QFileInfo(path).fileName())) {
        path = modExtLib::MakeUniqueFileName(folder, base + QStringLiteral("_"), QStringLiteral("htm")).toString();
        if (path.isEmpty())
            throw BvnError(BvnErr::PathNotFound, QStringLiteral("Path not found"));
    }
    return path;
}

// Files made so far, removed again when the template cannot be made whole.
struct MadeFiles {
    QStringList paths;
    bool keep = false;
    ~MadeFiles()
    {
        if (!keep)
            for (const QString &p : paths)
                QFile::remove(p);
    }
};

}

QString ProcedureName(Member member)
{
    switch (member) {
    case Member::MainWindow:
        return QStringLiteral("frmBrevant_cmdAddTemplate_Click");
    case Member::IssueContent:
        return QStringLiteral("ctlIssueContent_cmdHTMLNewTemplate_Click");
    case Member::PublicationSettings:
        return QStringLiteral("frmPublicationSettings_cmdNewTemplate_Click");
    case Member::NewIssue:
        return QStringLiteral("frmNewIssue_cmdHTMLNewTemplate_Click");
    case Member::CalendarSettings:
        return QStringLiteral("frmCalendarSettings_cmdNewTemplate_Click");
    case Member::ArchiveSettings:
        return QStringLiteral("frmArchiveSettings_cmdNewTemplate_Click");
    case Member::CardSettings:
        return QStringLiteral("frmCardSettings_cmdNewTemplate_Click");
    }
    return QString();
}

QString CleanFileName(const QString &name)
{
    QString out;
    for (QChar c : name) {
        if (c.unicode() < 32 || c.unicode() == 127 || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            out += QLatin1Char('_');
        else
            out += c;
    }
    while (out.contains(QStringLiteral("..")))
        out.replace(QStringLiteral(".."), QStringLiteral("_"));
    while (out.startsWith(QLatin1Char('.')))
        out[0] = QLatin1Char('_');
    out = out.trimmed();
    while (out.toUtf8().size() > 200)
        out.chop(1);
    if (out.isEmpty())
        out = QStringLiteral("New Template");
    return out;
}

qint32 StoreTemplate(const frmNewTemplate &wizard)
{
    if (wizard.TemplateName.isEmpty())
        return 0;
    const Db &db = modBrevant::m_oMainDatabase;
    const QString dataFolder = modBrevant::GetFolder(modBrevant::DataFolder);
    const QString cacheFolder = dataFolder + QStringLiteral("Cache/");
    // Made at start-up; a missing one is made again rather than leaving the template without a copy.
    if (!QDir().mkpath(cacheFolder))
        throw BvnError(BvnErr::PathNotFound, QStringLiteral("Path not found"));
    const QString previewPath = modBrevant::GetFolder(modBrevant::HandOverFolder) + QStringLiteral("~preview.htm");
    const bool tools = wizard.TemplateInfo.compare(previewPath, Qt::CaseInsensitive) == 0;

    MadeFiles made;
    Db::Transaction transaction(db);
    const auto templateId = qint32(db.add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), wizard.TemplateName}}));

    QString source;
    if (tools) {
        clsPreview generator;
        generator.MyFontName = wizard.MyFontName;
        generator.MyFontSize = QString::number(wizard.MyFontSize);
        generator.BVNAccentColor = wizard.BVNAccentColor;
        generator.BVNBackColor = wizard.BVNBackColor;
        generator.BVNTextColor = wizard.BVNTextColor;
        generator.BVNLinkColor = wizard.BVNLinkColor;
        if (!wizard.BVNBackground.isEmpty()) {
            generator.BVNBackground = wizard.BVNBackground;
            generator.BVNUseBackground = 1;
        }
        if (!wizard.BVNLogo.isEmpty()) {
            generator.BVNLogo = wizard.BVNLogo;
            generator.BVNUseLogo = 1;
            generator.BVNLogoLink = wizard.BVNLogoLink;
        }
        generator.BVNLogoAlignment = wizard.BVNLogoAlignment;
        generator.BVNIncludeLink = 1;
        generator.BVNSelection = wizard.BVNSelection;
        generator.BuildTemplate(previewPath);
        source = toolsSourcePath(wizard.TemplateName);
        made.paths << source;
        copyOver(previewPath, source);
    } else {
        source = wizard.TemplateInfo;
        if (!QFileInfo(source).isFile())
            throw BvnError(BvnErr::FileNotFound, QStringLiteral("The file, %1, cannot be found.").arg(QDir::toNativeSeparators(source)));
    }

    const QFileInfo sourceInfo(source);
    const QString sourceFolder = modExtLib::RemoveBackslash(sourceInfo.absolutePath());
    const QString sourceName = sourceInfo.fileName();
    const std::optional<CacheRow> row = cacheRowOf(sourceFolder, sourceName);
    QString cacheName;
    bool refreshShared = false;
    if (row && isPlainFileName(row->name)) {
        // The same source as an earlier template: both work from one copy, refreshed below.
        cacheName = row->name;
        refreshShared = true;
    } else {
        QString extension = sourceInfo.suffix();
        if (extension.isEmpty() || !isPlainFileName(extension))
            extension = QStringLiteral("htm");
        cacheName = freshCacheName(cacheFolder, extension);
        made.paths << cacheFolder + cacheName;
        copyOver(source, cacheFolder + cacheName);
        if (row) {
            // A row whose copy lies outside Cache gets a copy inside it.
            db.exec(QStringLiteral("UPDATE Cache SET CacheName = ? WHERE CacheID = ?"), {cacheName, row->id});
        } else {
            db.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), cacheName},
                                             {QStringLiteral("MachineName"), modExtLib::GetMachineName()},
                                             {QStringLiteral("SourceLocation"), sourceFolder},
                                             {QStringLiteral("SourceName"), sourceName},
                                             {QStringLiteral("PublishLocation"), QString()},
                                             {QStringLiteral("PublishName"), QString()},
                                             {QStringLiteral("CacheType"), CacheTypeTemplate}});
        }
    }

    // The settings file: a new id has none, so everything not set here keeps its default.
    const QString settingsFile = dataFolder + QStringLiteral("Settings/t%1.bvl").arg(templateId);
    made.paths << settingsFile;
    bool settingsFailed = false;
    const auto reporter = clsSettings::ErrorReporter([&](qint32, const QString &, const QString &, const QString &) {
        settingsFailed = true;
        return qint32(clsSettings::AnswerLeaveRestoreCursor);
    });
    clsSettings::setErrorReporter(reporter);
    struct RestoreReporter {
        ~RestoreReporter() { clsSettings::setErrorReporter({}); }
    } restore;
    clsSettings settings;
    settings.setWorkingFolder(dataFolder);
    settings.setTemplateID(templateId);
    settings.m_sFontName = wizard.MyFontName;
    settings.m_lFontSize = wizard.MyFontSize;
    settings.BVNAccentColor = wizard.BVNAccentColor;
    settings.BVNBackColor = wizard.BVNBackColor;
    settings.BVNTextColor = wizard.BVNTextColor;
    settings.BVNLinkColor = wizard.BVNLinkColor;
    if (!wizard.BVNBackground.isEmpty()) {
        settings.BVNBackground = wizard.BVNBackground;
        settings.BVNUseBackground = 1;
    }
    if (!wizard.BVNLogo.isEmpty()) {
        settings.BVNLogo = wizard.BVNLogo;
        settings.BVNUseLogo = 1;
        settings.BVNLogoLink = wizard.BVNLogoLink;
    }
    settings.BVNLogoAlignment = wizard.BVNLogoAlignment;
    settings.BVNIncludeLink = 1;
    settings.BVNSelection = wizard.BVNSelection;
    settings.m_sHTMLFile = cacheName;
    settings.SaveTemplate();
    if (settingsFailed || !QFileInfo::exists(settingsFile))
        throw BvnError(BvnErr::PathFileAccess,
                       QStringLiteral("The settings of the template, %1, cannot be saved.").arg(wizard.TemplateName));

    if (refreshShared)
        copyOver(source, cacheFolder + cacheName);
    transaction.commit();
    made.keep = true;
    return templateId;
}

void ShowInMainWindow(qint32 templateId)
{
    MainWindowHost *main = MainWindowHost::find();
    if (!main)
        return;
    main->InsertTreeNode(QStringLiteral("Template"), templateId);
    // The template list's item, the issue content pane's choice and the Edit and Delete buttons.
    main->VerifyTemplate(templateId);
    main->ConfigureColumnWidth(QStringLiteral("templates"));
}

qint32 CreateNewTemplate(Member member, QWidget *caller)
{
    MainWindowHost *main = MainWindowHost::find();
    // The wizard is a window of its caller: stacked over it by the window manager and, while the
    // caller itself runs modally, the one window of the program that takes input. A wizard of its
    // own, opened from a modal dialog, could sink under the main window and be locked out by the
    // very dialog waiting on it.
    if (!caller)
        caller = QApplication::activeModalWidget();
    if (!caller)
        caller = dynamic_cast<QWidget *>(main);
    const bool freeze = member == Member::MainWindow || member == Member::IssueContent || member == Member::NewIssue;
    if (main && freeze)
        main->TakeSnapshot();
    qint32 templateId = 0;
    const bool ok = ErrorTrap::call(ProcedureName(member), [&] {
        try {
            frmNewTemplate wizard(caller ? caller->window() : nullptr);
            wizard.exec();
            templateId = StoreTemplate(wizard);
        } catch (...) {
            templateId = 0;
            // The tree is uncovered before the error is shown.
            if (main && freeze)
                main->HideSnapshot();
            throw;
        }
    });
    if (ok && templateId > 0)
        ShowInMainWindow(templateId);
    // The add-issue command uncovers the tree when its own wizard closes.
    if (main && freeze && member != Member::NewIssue)
        main->HideSnapshotAfterDialog();
    return ok ? templateId : 0;
}

void AddToList(QComboBox *list, qint32 templateId, const QString &name, bool sorted)
{
    int at = list->count();
    if (sorted) {
        at = 0;
        while (at < list->count() && QString::compare(list->itemText(at), name, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    list->insertItem(at, name, templateId);
    list->setCurrentIndex(at);
}

QToolButton *AddNewTemplateButton(QComboBox *list, Member member, bool sorted)
{
    QWidget *dialog = list->parentWidget();
    auto *button = new QToolButton(dialog);
    button->setObjectName(QStringLiteral("cmdNewTemplate"));
    button->setToolTip(QObject::tr("Create a New Template"));
    button->setAccessibleName(QObject::tr("Create a New Template"));
    button->setIcon(dialog->style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    // The list and the button share the list's place in the dialog's layout.
    auto *pair = new QHBoxLayout;
    pair->setContentsMargins(0, 0, 0, 0);
    QLayout *layout = dialog->layout();
    QList<QLayout *> pending{layout};
    bool placed = false;
    while (!pending.isEmpty() && !placed) {
        QLayout *l = pending.takeFirst();
        if (!l)
            continue;
        if (auto *grid = qobject_cast<QGridLayout *>(l); grid && grid->indexOf(list) >= 0) {
            int row, column, rows, columns;
            grid->getItemPosition(grid->indexOf(list), &row, &column, &rows, &columns);
            grid->removeWidget(list);
            grid->addLayout(pair, row, column, rows, columns);
            placed = true;
        } else if (auto *form = qobject_cast<QFormLayout *>(l); form && form->indexOf(list) >= 0) {
            int row;
            QFormLayout::ItemRole role;
            form->getWidgetPosition(list, &row, &role);
            form->removeWidget(list);
            form->setLayout(row, role, pair);
            placed = true;
        } else if (auto *box = qobject_cast<QBoxLayout *>(l); box && box->indexOf(list) >= 0) {
            const int at = box->indexOf(list);
            box->removeWidget(list);
            box->insertLayout(at, pair);
            placed = true;
        } else {
            for (int i = 0; i < l->count(); ++i)
                if (QLayout *inner = l->itemAt(i)->layout())
                    pending << inner;
        }
    }
    pair->addWidget(list, 1);
    pair->addWidget(button);
    if (!placed && layout)
        layout->addItem(pair);
    QWidget::setTabOrder(list, button);
    QObject::connect(button, &QToolButton::clicked, list, [list, member, sorted] {
        const qint32 id = CreateNewTemplate(member, list->window());
        if (id <= 0)
            return;
        AddToList(list, id,
                  modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT TemplateName FROM Template WHERE TemplateID = ?"), {id})
                      .toString(),
                  sorted);
    });
    return button;
}

}
