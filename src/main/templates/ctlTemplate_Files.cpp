#include "main/templates/ctlTemplate.h"

#include "main/ground/MyTab.h"
#include "main/render/clsContent.h"
#include "main/render/PreviewBrowser.h"
#include "main/templates/ctlTemplate_Private.h"
#include "main/templates/modHtmlEditors.h"
#include "platform/BvnError.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsContentArea.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modCustomRoutines_FileDialogs.h"
#include "shared/util/modExtLib_Colors.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Registry.h"
#include "shared/util/modExtLib_System.h"
#include "shared/util/modExtLib_Window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlRecord>
#include <QTreeWidget>

#include <array>

namespace {

QString afterLastSlash(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString beforeLastSlash(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

}

// ---- Loading -----------------------------------------------------------------------------------

void ctlTemplate::setTemplateID(qint32 id)
{
    ErrorTrap trap(QStringLiteral("ctlTemplate_TemplateID"));
    clsSettings *s = m_oSettings.get();
    const auto need = [&] {
        if (!m_oSettings)
            throw BvnError(91, QStringLiteral("Object variable or With block variable not set"));
    };
    const bool completed = trap.steps({
        [&] { m_bLoading = true; },
        [&] {
            need();
            s->setTemplateID(id);
        },
        [&] { m_lTemplateID = id; },
        [&] { LoadMergeFields(); },
        [&] {
            lvwContentAreas->clear();
            txtHTMLFile->clear();
            txtTextFile->clear();
        },
        [&] {
            need();
            setHTMLFile(s->m_sHTMLFile);
        },
        [&] { fillContentAreas(3); },
        [&] {
            if (modExtLib::FileExists(txtHTMLFile->text()))
                ShowHTMLTemplate();
            else
                WebBrowser1->Navigate(PreviewBrowser::BlankPage());
        },
        [&] {
            need();
            setTextFile(s->m_sTextFile);
            setTextWidth(s->m_lTextWidth);
            setRSSFile(s->m_sRSSFile);
            setItemFile(s->m_sItemFile);
        },
        [&] { ShowTextTemplate(); },
        [&] {
            need();
            if (txtHTMLFile->text().isEmpty()) {
                cboStyle->setCurrentIndex(3);
                return;
            }
            const auto checkState = [](qint32 value) {
                if (value < 0 || value > 2)
                    throw BvnError(380, QStringLiteral("Invalid property value"));
                return value == 0 ? Qt::Unchecked : value == 1 ? Qt::Checked : Qt::PartiallyChecked;
            };
            if (s->BVNSelection < 0)
                throw BvnError(380, QStringLiteral("Invalid property value"));
            cboStyle->setCurrentIndex(s->BVNSelection >= 5 ? 4 : s->BVNSelection - 1);
            const std::array<qint32, 4> colours{s->BVNBackColor, s->BVNAccentColor, s->BVNTextColor, s->BVNLinkColor};
            for (int i = 0; i < 4; ++i) {
                QPalette palette = picColor[i]->palette();
                palette.setColor(QPalette::Window, modExtLib::ColorToQColor(colours[i]));
                picColor[i]->setPalette(palette);
            }
            cboBackground->clear();
            if (!s->BVNBackground.isEmpty()) {
                cboBackground->addItem(s->BVNBackground);
                cboBackground->setCurrentText(s->BVNBackground);
            }
            chkBackground->setCheckState(checkState(s->BVNUseBackground));
            chkBackground_Click();
            cboImages->clear();
            if (!s->BVNLogo.isEmpty()) {
                cboImages->addItem(s->BVNLogo);
                cboImages->setCurrentText(s->BVNLogo);
            }
            chkLogo->setCheckState(checkState(s->BVNUseLogo));
            chkLogo_Click();
            if (s->BVNLogoAlignment < -1 || s->BVNLogoAlignment > 2)
                throw BvnError(380, QStringLiteral("Invalid property value"));
            cboAlignment->setCurrentIndex(s->BVNLogoAlignment);
            chkIncludeLink->setCheckState(checkState(s->BVNIncludeLink));
        },
        [&] {
            need();
            setFontName(s->m_sFontName.isEmpty() ? QStringLiteral("Arial") : s->m_sFontName);
            setFontSize(s->m_lFontSize >= 8 ? s->m_lFontSize : 10);
        },
        [&] {
            // The template's font is shown as it is stored, also where this machine lacks it.
            modExtLib::SelectFontName(cboFontName, m_sFontName);
        },
        [&] {
            const int found = cboFontSize->findText(QString::number(m_lFontSize));
            cboFontSize->setCurrentIndex(found >= 0 ? found : 3);
        },
        [&] {
            tabHTML->setActiveTab(0);
        },
    });
    // A load left on an error keeps the look controls from changing the template.
    if (completed && !trap.hasLeft())
        m_bLoading = false;
}

void ctlTemplate::fillContentAreas(int minimumFontNameLength)
{
    lvwContentAreas->clear();
    if (!m_oSettings)
        return;
    clsContentAreas &areas = m_oSettings->ContentAreas();
    for (int i = 1; i <= areas.Count(); ++i) {
        const auto area = areas.Item(i);
        if (!area)
            continue;
        auto *row = new QTreeWidgetItem(lvwContentAreas);
        row->setText(0, area->ContentAreaName);
        // An area whose stored font is too short to be a name has no font of its own: the list
        // shows the template's, though its pages are written in Arial.
        const bool ownFont = !area->FontNameStandsIn() && area->FontName.size() >= minimumFontNameLength;
        row->setText(4, ownFont ? area->FontName : m_oSettings->m_sFontName);
        row->setText(5, area->ShowTitles == 1 ? tr("Yes") : tr("No"));
        row->setText(6, area->BackToTop == 1 ? tr("Yes") : tr("No"));
    }
    if (lvwContentAreas->topLevelItemCount() > 0) {
        lvwContentAreas->setCurrentItem(lvwContentAreas->topLevelItem(0));
        lvwContentAreas->topLevelItem(0)->setSelected(true);
    }
}

// ---- Saving ------------------------------------------------------------------------------------

qint32 ctlTemplate::SaveSettings()
{
    const qint32 result = m_lTemplateID;
    ErrorTrap trap(QStringLiteral("ctlTemplate_SaveSettings"));
    if (txtTemplateName->text().isEmpty() || !modExtLib::FileExists(txtHTMLFile->text()) || !m_oSettings)
        return result;
    QString cached;
    trap.steps({
        [&] { m_sTemplateName = txtTemplateName->text(); },
        [&] { cached = CacheTemplateFile(txtHTMLFile->text()); },
        [&] {
            if (MergeEditing())
                commitMergeEdit();
            const Db db = m_oMergeDefault.database();
            Db::Transaction work(db);
            for (int i = 0; i < lvwMerge->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *row = lvwMerge->topLevelItem(i);
                const QString field = row->text(0);
                const QString value = row->text(1);
                const std::optional<QSqlRecord> stored = m_oMergeDefault.Seek({m_lTemplateID, field});
                if (!stored) {
                    if (!value.isEmpty())
                        db.add(QStringLiteral("MergeDefault"), {{QStringLiteral("TemplateID"), m_lTemplateID},
                                                                {QStringLiteral("MergeDefaultField"), field},
                                                                {QStringLiteral("MergeDefaultValue"), value}});
                } else {
                    db.update(QStringLiteral("MergeDefault"), QStringLiteral("MergeDefaultID"),
                              stored->value(QStringLiteral("MergeDefaultID")),
                              {{QStringLiteral("MergeDefaultValue"), value}});
                }
            }
            work.commit();
        },
        [&] {
            // A copy that failed leaves the template naming the copy it had.
            if (!cached.isEmpty())
                m_oSettings->m_sHTMLFile = afterLastSlash(cached);
            m_oSettings->m_sTextFile = txtTextFile->text();
            m_oSettings->m_sRSSFile = txtRSSTemplate->text();
            m_oSettings->m_sItemFile = txtItemTemplate->text();
            m_oSettings->m_sFontName = m_sFontName;
            m_oSettings->m_lFontSize = m_lFontSize;
            m_oSettings->m_lTextWidth = TextWidth();
        },
        [&] { m_oSettings->SaveTemplate(); },
    });
    return result;
}

// ---- HTML template file and its cached copy ----------------------------------------------------

QString ctlTemplate::CacheTemplateFile(const QString &sourcePath)
{
    const QString data = modExtLib::AddBackslash(m_sWorkingFolder);
    const QString folder = data + QStringLiteral("Cache");
    const Db db = modBrevant::m_oMainDatabase;
    const QString location = beforeLastSlash(sourcePath);
    const QString name = afterLastSlash(sourcePath);
    // File names on this system tell letter case apart: only the very same file shares a copy.
    const QList<QSqlRecord> rows = db.rows(
        QStringLiteral("SELECT CacheName FROM Cache WHERE CacheType = 2 AND SourceName = ? COLLATE BINARY "
                       "AND SourceLocation = ? COLLATE BINARY ORDER BY CacheID"),
        {name, location});
    const auto copyOver = [&](const QString &target) {
        QFile source(sourcePath);
        QSaveFile copy(target);
        if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly) || copy.write(source.readAll()) < 0
            || !copy.commit())
            throw BvnError(75, QStringLiteral("Path/File access error: ") + target);
    };
    if (!rows.isEmpty()) {
        const QString cached = data + QStringLiteral("Cache/") + rows.first().value(0).toString();
        copyOver(cached);
        return cached;
    }
    // The copy keeps the source's extension when its file name has a plain one.
    QString extension;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        extension = name.mid(dot + 1);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!plain.match(extension).hasMatch())
        extension = QStringLiteral("htm");
    const QVariant unique = modExtLib::MakeUniqueFileName(folder, QString(), extension);
    if (!unique.isValid() || unique.toString().isEmpty())
        throw BvnError(76, QStringLiteral("Path not found: ") + folder);
    const QString cached = unique.toString();
    copyOver(cached);
    db.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), afterLastSlash(cached)},
                                     {QStringLiteral("MachineName"), modExtLib::GetMachineName()},
                                     {QStringLiteral("SourceLocation"), location},
                                     {QStringLiteral("SourceName"), name},
                                     {QStringLiteral("PublishLocation"), QString()},
                                     {QStringLiteral("PublishName"), QString()},
                                     {QStringLiteral("CacheType"), 2}});
    return cached;
}

void ctlTemplate::cmdOpenHTMLFile_Click()
{
    ErrorTrap trap(QStringLiteral("ctlTemplate_cmdOpenHTMLFile_Click"));
    QString chosen;
    QString cached;
    trap.steps({
        [&] {
            chosen = modCustomRoutines::GetOpenFileName(tr("Web Page Name"),
                                                        tr("Web Pages (*.htm;*.html;*.asp)") + QChar(0)
                                                            + QStringLiteral("*.htm;*.html;*.asp"),
                                                        QStringLiteral("Last Template Directory"), QString(), window());
        },
    });
    if (chosen.isEmpty() || trap.hasLeft())
        return;
    trap.steps({
        [&] { txtHTMLFile->setText(chosen); },
        [&] { cached = CacheTemplateFile(chosen); },
    });
    // A copy that failed has been reported: the template keeps its settings.
    if (cached.isEmpty() || trap.hasLeft())
        return;
    trap.steps({
        [&] { m_oSettings->m_sHTMLFile = afterLastSlash(cached); },
        [&] { m_oSettings->ParseContentAreas(); },
        [&] { fillContentAreas(1); },
        [&] {
            // The file chosen is the template from now on: its kind is read from it at once, by
            // the rule every preview goes by, so that a page of the user's own given to a
            // wizard template makes it a custom one there and then, its look controls out of
            // force and never writing over the file. The pane stays on Advanced Options, the
            // tab the file was chosen on.
            clsContent content;
            content.setCacheName(m_oSettings->m_sHTMLFile, false);
            showTemplateKind(content);
            tabHTML->setActiveTab(tabHTML->NumberOfTabs() - 1);
        },
        [&] {
            if (m_bCustomTemplate)
                WebBrowser1->Navigate(chosen);
            else
                ShowHTMLTemplate();
        },
    });
}

void ctlTemplate::setHTMLFile(const QString &name)
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_HTMLFile"), [&] {
        m_sHTMLFileValue = name;
        const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
            QStringLiteral("SELECT SourceLocation, SourceName FROM Cache WHERE CacheType = 2 AND CacheName = ? "
                           "COLLATE NOCASE ORDER BY CacheID"),
            {name});
        if (rows.isEmpty())
            return;
        txtHTMLFile->setText(rows.first().value(0).toString() + QLatin1Char('/') + rows.first().value(1).toString());
    });
}

// ---- Outside HTML editor -----------------------------------------------------------------------

void ctlTemplate::LoadEditors()
{
    cboEditors->clear();
    for (const modHtmlEditors::Editor &editor : modHtmlEditors::List())
        cboEditors->addItem(editor.name, QStringList{editor.id, editor.exec});
    if (cboEditors->count() > 0) {
        const QVariant remembered = modExtLib::ReadRegValue(SettingsKey, QStringLiteral("DefaultHTMLEditor"));
        int chosen = -1;
        for (int i = 0; i < cboEditors->count() && remembered.isValid() && chosen < 0; ++i)
            if (cboEditors->itemData(i).toStringList().value(0).compare(remembered.toString(), Qt::CaseInsensitive) == 0)
                chosen = i;
        cboEditors->setCurrentIndex(chosen >= 0 ? chosen : 0);
    }
    cmdOpenEditor->setEnabled(cboEditors->currentIndex() >= 0);
}

void ctlTemplate::cmdOpenEditor_Click()
{
    ErrorTrap trap(QStringLiteral("ctlTemplate_cmdOpenEditor_Click"));
    trap.steps({
        [&] {
            const QStringList data = cboEditors->currentData().toStringList();
            modHtmlEditors::Start({data.value(0), cboEditors->currentText(), data.value(1)}, txtHTMLFile->text());
        },
        [&] {
            modExtLib::WriteRegValue(SettingsKey, QStringLiteral("DefaultHTMLEditor"),
                                     cboEditors->currentData().toStringList().value(0), 1);
        },
    });
}

// ---- RSS templates -----------------------------------------------------------------------------

QString ctlTemplate::RSSFile() const
{
    return txtRSSTemplate->text();
}

void ctlTemplate::setRSSFile(const QString &path)
{
    txtRSSTemplate->setText(path);
}

QString ctlTemplate::ItemFile() const
{
    return txtItemTemplate->text();
}

void ctlTemplate::setItemFile(const QString &path)
{
    txtItemTemplate->setText(path);
}

void ctlTemplate::cmdRSSFindTemplate_Click()
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_cmdRSSFindTemplate_Click"), [&] {
        const QString chosen = modCustomRoutines::GetOpenFileName(
            tr("XML File"), tr("XML Files (*.xml)") + QChar(0) + QStringLiteral("*.xml"), QStringLiteral("Last Directory"),
            QString(), window());
        if (!chosen.isEmpty())
            txtRSSTemplate->setText(chosen);
    });
}

void ctlTemplate::cmdItemTemplate_Click()
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_cmdItemTemplate_Click"), [&] {
        const QString chosen = modCustomRoutines::GetOpenFileName(
            tr("XML File"), tr("XML Files (*.xml)") + QChar(0) + QStringLiteral("*.xml"), QStringLiteral("Last Directory"),
            QString(), window());
        if (!chosen.isEmpty())
            txtItemTemplate->setText(chosen);
    });
}
