/*
 * Edits the content areas of the loaded template, either all at once in a modal dialog or one
 * colour or flag at a time from the list's popup menu. The list's current row supplies the area
 * name, and that name looks the area up in the settings object shared by the handlers. The dialog
 * route goes on to save the settings, refresh the row, update the articles in the database,
 * generate the template and preview it, in that order. The menu route changes the area in memory
 * and, for a flag, the articles too. A still picture of the window is put up before a dialog and
 * taken down afterwards, also when a step fails.
 */
#include "main/templates/ctlTemplate.h"

#include "main/editor/frmColorSelection.h"
#include "main/ground/MainWindowHost.h"
#include "main/templates/ctlTemplate_Private.h"
#include "main/templates/frmContentArea.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsContentArea.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Colors.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTreeWidget>

namespace {

// Exactly 1 reads as Yes; 0, negative values and anything above 1 read as No.
QString yesNo(qint32 flag)
{
    return flag == 1 ? ctlTemplate::tr("Yes") : ctlTemplate::tr("No");
}

// The tree's still picture goes before an error is reported, so that it never stays.
ErrorTrap::Reporter hidingSnapshot(QWidget *host)
{
    // The lambda keeps the bare host pointer, so the trap that holds it must not outlive that
    // window. The picture is searched for by object name at the time of the error, because it may
    // not exist, and the reporter's own result is handed back to the trap.
    return [host](qint32 number, const QString &description, const QString &procedure, const QString &extra) {
        if (auto *picture = host->findChild<QWidget *>(QStringLiteral("picSnapshot")))
            picture->hide();
        return modBrevant::ReportError(number, description, procedure, extra);
    };
}

// Does nothing when the window has no main window host, so the pane also works inside another
// window.
void takeSnapshot(QWidget *host)
{
    if (MainWindowHost *main = MainWindowHost::of(host))
        main->TakeSnapshot();
}

// Without a main window host the picture is looked up by name among the window's children instead;
// finding none is fine.
void hideSnapshot(QWidget *host)
{
    if (MainWindowHost *main = MainWindowHost::of(host))
        main->HideSnapshotAfterDialog();
    else if (auto *picture = host->findChild<QWidget *>(QStringLiteral("picSnapshot")))
        picture->hide();
}

}

// ---- Content areas -----------------------------------------------------------------------------

void ctlTemplate::CarryAreaFlags(qint32 templateId, const QString &areaName, std::optional<qint32> showTitles,
                                 std::optional<qint32> backToTop)
{
    // With neither flag given there is nothing to write, so no transaction is opened.
    // EditContentArea relies on this when the dialog left both flags alone.
    if (!showTitles && !backToTop)
        return;
    const Db db = modBrevant::m_oMainDatabase;
    // The column compares text as the database does (without regard to case); the name is
    // bound, never written into the statement.
    const bool isDefault = areaName.compare(DefaultArea, Qt::CaseInsensitive) == 0;
    // An article belongs to the default area when its name is "(default)", empty or NULL. NULL
    // needs its own test, since an SQL equality never matches it. That form of the clause has no
    // placeholder for the name.
    const QString where = QStringLiteral(" WHERE IssueID IN (SELECT IssueID FROM Issue WHERE TemplateID = ?)")
                          + (isDefault ? QStringLiteral(" AND (ContentArea = '(default)' OR ContentArea = '' OR ContentArea IS NULL)")
                                       : QStringLiteral(" AND ContentArea = ?"));
    // The values follow the order of the question marks: the flag in SET, then the template id,
    // then the area name. The name is added just when the clause has a placeholder for it, so the
    // default area binds two values and a named one three. The flag is bound as true for 1 and
    // false for any other number.
    const auto values = [&](qint32 flag) {
        QVariantList v{flag == 1, templateId};
        if (!isDefault)
            v << areaName;
        return v;
    };
    // Both updates share one transaction, so an exception in the second leaves before commit() and
    // the first does not stand alone.
    Db::Transaction work(db);
    if (backToTop)
        db.exec(QStringLiteral("UPDATE IssueContent SET BackToTop = ?") + where, values(*backToTop));
    if (showTitles)
        db.exec(QStringLiteral("UPDATE IssueContent SET ShowTitle = ?") + where, values(*showTitles));
    work.commit();
}

void ctlTemplate::EditContentArea(const QString &areaName)
{
    QWidget *host = window();
    ErrorTrap trap(QStringLiteral("ctlTemplate_cmdHTMLContentArea_Click"), hidingSnapshot(host));
    m_bDialogOpen = true; // the pane's keys switch no tab while the dialog is up
    clsSettings &settings = previewSettings();
    // The area, the dialog and the values shown are declared outside the steps because later
    // steps, in a second steps() call as well, read what earlier ones filled in.
    clsContentAreas::Item_t area;
    std::unique_ptr<frmContentArea> dialog;
    bool accepted = false;
    qint32 given[5] = {};
    QString givenFont;
    const QString separator = clsContentArea::SubtemplateSeparator();
    trap.steps({
        [&] { takeSnapshot(host); },
        [&] { area = settings.ContentAreas().Item(areaName); },
    });
    // Nothing is written before the dialog: what it shows comes from the settings held here, and
    // a dialog closed with Cancel leaves the template's settings file as it was.
    if (area && !trap.hasLeft()) {
        trap.steps({
            [&] {
                const auto rgb = [](const QColor &c) { return modExtLib::ColorFromQColor(c); };
                const QString record = area->Settings();
                // The area's record is its own settings, optionally followed by the separator and
                // the subtemplates. The split is at the first separator, so further separators
                // stay inside the subtemplate text; no separator gives -1 and an empty text.
                const int split = record.indexOf(separator);
                dialog = std::make_unique<frmContentArea>(host);
                dialog->setWorkingFolder(m_sWorkingFolder);
                // An area's unset colours show as the list paints them.
                dialog->BackgroundColor = area->BackgroundColor >= 0 ? area->BackgroundColor : rgb(palette().color(QPalette::Base));
                dialog->TextColor = area->TextColor >= 0 ? area->TextColor : rgb(palette().color(QPalette::Text));
                // The link colour falls back twice: the area's own, then the template's, then a
                // fixed value. With -1 in both the area and the template the dialog starts at
                // 16711680; with -1 and 255 it starts at 255.
                dialog->LinkColor = area->LinkColor >= 0 ? area->LinkColor
                                    : settings.m_lLinkColor >= 0 ? settings.m_lLinkColor
                                                                 : 16711680;
                dialog->MyFontName = area->FontName;
                dialog->MyFontSize = area->FontSize;
                dialog->ShowTitles = area->ShowTitles;
                dialog->BackToTop = area->BackToTop;
                dialog->ContentArea = area->ContentAreaName;
                dialog->Template = settings.m_sHTMLFile;
                dialog->m_sSubtemplates = split < 0 ? QString() : record.mid(split + separator.size());
                dialog->ColorArray = settings.ColorArray();
                // These are the values as the dialog shows them, fallbacks included, and not as
                // the area holds them. An area with link colour -1 shown as 16711680 is later
                // compared with 16711680, so leaving it alone keeps -1. They must be taken before
                // exec(), which lets the user change the dialog's fields.
                given[0] = dialog->BackgroundColor;
                given[1] = dialog->TextColor;
                given[2] = dialog->LinkColor;
                given[3] = dialog->MyFontSize;
                givenFont = dialog->MyFontName;
            },
            [&] { accepted = dialog->exec() == QDialog::Accepted; },
        });
    }
    // Cancel and the close box change nothing: the area keeps its unset colours, its
    // subtemplates and its articles' own flags.
    if (accepted && !trap.hasLeft()) {
        std::optional<qint32> titlesChanged;
        std::optional<qint32> backToTopChanged;
        trap.steps({
            [&] {
                // The area's own half is put back as it was and just the part after the separator
                // comes from the dialog. With no subtemplates the separator is dropped too, so the
                // record has the same form as one that never had any.
                const QString own = area->Settings().section(separator, 0, 0);
                area->setSettings(dialog->m_sSubtemplates.isEmpty() ? own : own + separator + dialog->m_sSubtemplates);
            },
            [&] {
                // Only what the user changed is written, so an unset colour stays unset.
                if (dialog->BackgroundColor != given[0])
                    area->BackgroundColor = dialog->BackgroundColor;
                if (dialog->TextColor != given[1])
                    area->TextColor = dialog->TextColor;
                if (dialog->LinkColor != given[2])
                    area->LinkColor = dialog->LinkColor;
                if (dialog->MyFontName != givenFont)
                    area->FontName = dialog->MyFontName;
                if (dialog->MyFontSize != given[3])
                    area->FontSize = dialog->MyFontSize;
                // The chained assignment stores the new flag in the area and in the optional
                // together. If the flag is the same the optional stays empty, which tells
                // CarryAreaFlags to leave that column alone.
                if (dialog->ShowTitles != area->ShowTitles)
                    titlesChanged = area->ShowTitles = dialog->ShowTitles;
                if (dialog->BackToTop != area->BackToTop)
                    backToTopChanged = area->BackToTop = dialog->BackToTop;
            },
            [&] {
                // The default area's font is also the template's, so it is copied to the settings
                // and to the pane. This has to come before SaveTemplate, the row's font text and
                // BuildTemplate, which would otherwise work with the previous font.
                if (areaName == DefaultArea) {
                    settings.m_sFontName = area->FontName;
                    settings.m_lFontSize = area->FontSize;
                    setFontName(area->FontName);
                    setFontSize(area->FontSize);
                }
            },
            [&] { settings.SaveTemplate(); },
            [&] {
                // The row is refreshed if it is still the one for this area. An area without a
                // font of its own shows the template's font in column 4.
                if (QTreeWidgetItem *row = lvwContentAreas->currentItem();
                    row && row->text(0).compare(areaName, Qt::CaseInsensitive) == 0) {
                    row->setText(4, !area->FontName.isEmpty() ? area->FontName : settings.m_sFontName);
                    row->setText(5, yesNo(area->ShowTitles));
                    row->setText(6, yesNo(area->BackToTop));
                }
            },
            // The articles keep their own choices unless the area's flag itself was changed.
            [&] { CarryAreaFlags(settings.TemplateID(), area->ContentAreaName, titlesChanged, backToTopChanged); },
            // The generator takes the template's font from "(default)".
            [&] { BuildTemplate(); },
            [&] { ShowHTMLTemplate(); },
        });
    }
    // This clean-up stands outside the steps and does not ask hasLeft(), so the picture also goes
    // after Cancel, for an unknown area and after a failed step. The dialog flag is cleared after
    // it, giving the pane its tab keys back.
    ErrorTrap::call(QStringLiteral("ctlTemplate_cmdHTMLContentArea_Click"), [&] {
        hideSnapshot(host);
        lvwContentAreas->viewport()->update();
    });
    m_bDialogOpen = false;
}

void ctlTemplate::cmdHTMLContentArea_Click()
{
    QTreeWidgetItem *row = lvwContentAreas->currentItem();
    // In a Qt tree the current row need not be selected, so both are tested.
    if (!row || !row->isSelected()) {
        // Nothing to edit: the still picture comes and goes, nothing else happens.
        QWidget *host = window();
        takeSnapshot(host);
        hideSnapshot(host);
        return;
    }
    EditContentArea(row->text(0));
}

void ctlTemplate::lvwContentAreas_DblClick()
{
    cmdHTMLContentArea_Click();
}

void ctlTemplate::lvwContentAreas_KeyUp(int keyCode, Qt::KeyboardModifiers shift)
{
    // The Menu key alone acts as a right click; with Shift, Ctrl or Alt held it is ignored.
    if (keyCode != Qt::Key_Menu || (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return;
    lvwContentAreas_MouseUp(Qt::RightButton);
}

void ctlTemplate::lvwContentAreas_MouseUp(Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    ErrorTrap::call(QStringLiteral("ctlTemplate_lvwContentAreas_MouseUp"), [&] {
        QTreeWidgetItem *row = lvwContentAreas->currentItem();
        if (!row || !row->isSelected() || !m_oSettings)
            return;
        const auto area = m_oSettings->ContentAreas().Item(row->text(0));
        if (!area)
            return;
        // The check marks are set from the area each time before the menu opens, as one menu
        // serves all rows. setChecked() can emit toggled() but not triggered(), so a flag handler
        // connected to toggled() would flip the flag merely by opening the menu.
        if (auto *titles = mnuPopupMenu->findChild<QAction *>(QStringLiteral("mnuShowTitles")))
            titles->setChecked(area->ShowTitles != 0);
        if (auto *top = mnuPopupMenu->findChild<QAction *>(QStringLiteral("mnuBackToTop")))
            top->setChecked(area->BackToTop != 0);
        // popup() returns at once, so the chosen command runs later and reads the current row
        // again for itself.
        mnuPopupMenu->popup(QCursor::pos());
    });
}

void ctlTemplate::mnuSubtemplates_Click()
{
    cmdHTMLContentArea_Click();
}

// 0 background, 1 text, 2 link colour of the selected area, picked in the colour dialog; the
// change stays in the template's settings until the pane saves them.
void ctlTemplate::areaColor(int which)
{
    // Indexed by the same number that selects the colour, so the order must stay background, text,
    // link; the index is not checked and has to be 0, 1 or 2.
    static const char *const names[] = {"ctlTemplate_mnuBackgroundColor_Click", "ctlTemplate_mnuTextColor_Click",
                                        "ctlTemplate_mnuLinkColor_Click"};
    QWidget *host = window();
    ErrorTrap trap(QLatin1String(names[which]), hidingSnapshot(host));
    QTreeWidgetItem *row = lvwContentAreas->currentItem();
    if (!row || !m_oSettings)
        return;
    const QString name = row->text(0);
    // A negative value means that nothing was chosen. It stays -1 when the area is not found, and
    // the last step then writes nothing.
    qint32 chosen = -1;
    trap.steps({
        [&] {
            if (which == 0)
                modBrevant::ShowMessage(QStringLiteral("BackgroundColor"), tr("OK"), tr("Background Color"),
                                        tr("Setting the background color of this content area is only for the "
                                           "convenience of viewing lighter-colored text when entering an article. The "
                                           "background color will not appear when you preview it."),
                                        1, 0, false, 0);
        },
        [&] { takeSnapshot(host); },
        [&] {
            const auto area = m_oSettings->ContentAreas().Item(name);
            if (!area)
                return;
            const qint32 current = which == 0 ? area->BackgroundColor : which == 1 ? area->TextColor : area->LinkColor;
            // An unset colour starts from the colour the list shows for it.
            qint32 preset = current;
            if (current < 0) {
                if (which == 0)
                    preset = modExtLib::ColorFromQColor(palette().color(QPalette::Base));
                else if (which == 1)
                    preset = modExtLib::ColorFromQColor(palette().color(QPalette::Text));
                else
                    preset = m_oSettings->m_lLinkColor >= 0 ? m_oSettings->m_lLinkColor : 16711680;
            }
            frmColorSelection dialog(host);
            dialog.ColorArray = m_oSettings->ColorArray();
            dialog.MyColor = preset;
            dialog.showModal();
            chosen = dialog.MyColor;
        },
        [&] {
            if (chosen < 0)
                return;
            // The area is looked up again by name after the dialog; if it is no longer there, the
            // chosen colour is dropped.
            const auto area = m_oSettings->ContentAreas().Item(name);
            if (!area)
                return;
            (which == 0 ? area->BackgroundColor : which == 1 ? area->TextColor : area->LinkColor) = chosen;
            lvwContentAreas->viewport()->update();
        },
    });
    ErrorTrap::call(QLatin1String(names[which]), [&] { hideSnapshot(host); });
}

void ctlTemplate::mnuBackgroundColor_Click()
{
    areaColor(0);
}

void ctlTemplate::mnuTextColor_Click()
{
    areaColor(1);
}

void ctlTemplate::mnuLinkColor_Click()
{
    areaColor(2);
}

void ctlTemplate::areaFlag(bool titles)
{
    ErrorTrap trap(titles ? QStringLiteral("ctlTemplate_mnuShowTitles_Click") : QStringLiteral("ctlTemplate_mnuBackToTop_Click"));
    QTreeWidgetItem *row = lvwContentAreas->currentItem();
    if (!row || !m_oSettings)
        return;
    const auto area = m_oSettings->ContentAreas().Item(row->text(0));
    if (!area)
        return;
    // A reference into the area, so the first step changes the area itself and the later ones read
    // the new value. Zero becomes 1 and any other value becomes 0, which keeps the flag to the two
    // values yesNo and the database update expect.
    qint32 &flag = titles ? area->ShowTitles : area->BackToTop;
    trap.steps({
        [&] { flag = flag == 0 ? 1 : 0; },
        [&] { row->setText(titles ? 5 : 6, yesNo(flag)); },
        [&] {
            // Just the flag that was flipped is passed on. Turning titles on gives (1, nullopt),
            // so ShowTitle is updated and BackToTop keeps each article's own value. The articles
            // change in the database here, whereas the area's flag is held in the settings object
            // until that is saved.
            CarryAreaFlags(m_oSettings->TemplateID(), area->ContentAreaName, titles ? std::optional<qint32>(flag) : std::nullopt,
                           titles ? std::nullopt : std::optional<qint32>(flag));
        },
    });
}

void ctlTemplate::mnuShowTitles_Click()
{
    areaFlag(true);
}

void ctlTemplate::mnuBackToTop_Click()
{
    areaFlag(false);
}
