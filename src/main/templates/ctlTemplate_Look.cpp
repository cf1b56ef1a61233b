/*
 * Connects the template pane's controls to their handlers and turns a change of look into a new
 * page. A typical handler leaves while the pane is loading or shows a custom template, then runs
 * one chain of steps under an ErrorTrap: write the value into the settings, save them, rebuild the
 * page with BuildTemplate and display it with ShowHTMLTemplate. The value must reach the settings
 * first, because BuildTemplate works from them and not from the controls. Input arrives by two
 * routes: signals connected in connectLook, and an event filter for mouse, key and focus events
 * that have no fitting signal.
 */
#include "main/templates/ctlTemplate.h"

#include "main/editor/frmColorSelection.h"
#include "main/ground/frmHyperlink.h"
#include "main/pictures/frmInsertPicture.h"
#include "main/templates/ctlTemplate_Private.h"
#include "main/templates/modTemplatePictures.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsContentArea.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_Colors.h"
#include "shared/util/modExtLib_Files.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The list's mouse and keys, the picture boxes' Enter and focus, and the swatches' clicks reach
// the pane's handlers through this watcher, so that the pane's own key preview stays as it is.
class LookEvents : public QObject
{
public:
    // No QObject parent is passed on: the pane holds the watcher through m_lookEvents, and a
    // parent would be a second owner that deletes it again.
    explicit LookEvents(ctlTemplate *pane) : m_pane(pane) {}

    // Returning true ends the event here; returning false lets the widget go on to handle it as
    // usual. Only an Enter in a picture box and a left click on a swatch are ended.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        ctlTemplate *p = m_pane;
        // Gives the combo box that an object belongs to, or null. The inner line edit is matched
        // as well as the box, since the filter is installed on both.
        const auto pictureBox = [&](QObject *o) -> QComboBox * {
            for (QComboBox *box : {p->cboImages, p->cboBackground})
                if (o == box || o == box->lineEdit())
                    return box;
            return nullptr;
        };
        if (QComboBox *box = pictureBox(watched)) {
            if (type == QEvent::KeyPress) {
                auto *key = static_cast<QKeyEvent *>(event);
                // Enter takes the typed reference and goes no further.
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    // Leaving the box later sends a FocusOut to the same handler. By then the text
                    // equals the stored reference, so the handler returns and the page is not
                    // built a second time.
                    box == p->cboImages ? p->cboImages_LostFocus() : p->cboBackground_LostFocus();
                    return true;
                }
            } else if (type == QEvent::FocusOut) {
                box == p->cboImages ? p->cboImages_LostFocus() : p->cboBackground_LostFocus();
            }
            // Focus changes and other keys still go to the box, which needs them for its own
            // editing and drawing.
            return false;
        }
        // An item view gets its mouse events on the viewport but its key events on the list
        // itself, so the two are watched as separate objects.
        if (watched == p->lvwContentAreas->viewport() && type == QEvent::MouseButtonRelease) {
            p->lvwContentAreas_MouseUp(static_cast<QMouseEvent *>(event)->button());
            return false;
        }
        if (watched == p->lvwContentAreas && type == QEvent::KeyRelease) {
            // A key held down sends a run of releases marked as auto-repeat; only the real release
            // at the end reaches the handler.
            auto *key = static_cast<QKeyEvent *>(event);
            if (!key->isAutoRepeat())
                p->lvwContentAreas_KeyUp(key->key(), key->modifiers());
            return false;
        }
        // A QLabel has no click signal, so a left button release stands in for one. Swatch i then
        // does the same as colour button i.
        if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            for (int i = 0; i < 4; ++i)
                if (watched == p->picColor[i]) {
                    p->cmdColor_Click(i);
                    return true;
                }
        return false;
    }

private:
    ctlTemplate *m_pane;
};

// The colours are held as the system's RGB numbers: red in the low byte.
qint32 swatchColor(const QLabel *swatch)
{
    // The swatch's palette is itself the store of the colour, so this reads back what
    // setSwatchColor last put there.
    return modExtLib::ColorFromQColor(swatch->palette().color(QPalette::Window));
}

void setSwatchColor(QLabel *swatch, qint32 colour)
{
    // Changes a copy of the palette, so that the other roles keep their values; nothing shows
    // until the copy is set back.
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, modExtLib::ColorToQColor(colour));
    swatch->setPalette(palette);
}

}

// Needs the widgets and both menus to exist and the menus to be filled. Call it once only: a
// second call would connect the signals again, and each change would then be handled twice.
void ctlTemplate::connectLook()
{
    m_lookEvents = std::make_unique<LookEvents>(this);
    QObject *events = m_lookEvents.get();
    for (QComboBox *box : {cboImages, cboBackground}) {
        // A typed reference changes the box's text only; its list keeps the loaded one.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->installEventFilter(events);
        // lineEdit() is null for a box that is not editable, so both picture boxes must have been
        // made editable before this point.
        box->lineEdit()->installEventFilter(events);
    }
    lvwContentAreas->installEventFilter(events);
    lvwContentAreas->viewport()->installEventFilter(events);
    for (QLabel *swatch : picColor)
        swatch->installEventFilter(events);

    // The entries are told apart by position alone, so the names must stand in the order in which
    // the menu was filled. Index 1 gets a name but no handler further down.
    const QList<QAction *> popup = mnuPopupMenu->actions();
    const char *popupNames[] = {"mnuSubtemplates", "mnuPopupMenuDash1", "mnuBackgroundColor", "mnuTextColor",
                                "mnuLinkColor",    "mnuShowTitles",     "mnuBackToTop"};
    for (int i = 0; i < popup.size() && i < 7; ++i)
        popup.at(i)->setObjectName(QLatin1String(popupNames[i]));
    const QList<QAction *> edit = mnuPopupEditMenu->actions();
    // Static because the lambdas below read the names when an entry is chosen, long after this
    // method has returned. popupNames is read only during the loop above and can be an ordinary
    // local.
    static const char *const editNames[] = {"mnuEditNewsletterBody", "mnuEditArchiveBody", "mnuEditCalendarBody",
                               "mnuEditGreetingCardBody"};
    for (int i = 0; i < edit.size() && i < 4; ++i) {
        edit.at(i)->setObjectName(QLatin1String(editNames[i]));
        // The position doubles as the body type: entry 2, mnuEditCalendarBody, calls EditBody(2),
        // which opens the calendar body. i is captured by value, so each entry keeps its own
        // number.
        connect(edit.at(i), &QAction::triggered, this, [this, i] {
            const QString name = QStringLiteral("ctlTemplate_") + QLatin1String(editNames[i]) + QStringLiteral("_Click");
            ErrorTrap::call(name, [&] { EditBody(i); });
        });
    }
    // at() requires a valid index, so the handlers are connected only when all seven entries are
    // there.
    if (popup.size() >= 7) {
        connect(popup.at(0), &QAction::triggered, this, &ctlTemplate::mnuSubtemplates_Click);
        connect(popup.at(2), &QAction::triggered, this, &ctlTemplate::mnuBackgroundColor_Click);
        connect(popup.at(3), &QAction::triggered, this, &ctlTemplate::mnuTextColor_Click);
        connect(popup.at(4), &QAction::triggered, this, &ctlTemplate::mnuLinkColor_Click);
        connect(popup.at(5), &QAction::triggered, this, &ctlTemplate::mnuShowTitles_Click);
        connect(popup.at(6), &QAction::triggered, this, &ctlTemplate::mnuBackToTop_Click);
    }

    // currentIndexChanged also fires when code changes the index, which is why cboStyle_Click has
    // to test m_bLoading first.
    connect(cboStyle, &QComboBox::currentIndexChanged, this, &ctlTemplate::cboStyle_Click);
    for (int i = 0; i < 4; ++i)
        connect(cmdColor[i], &QToolButton::clicked, this, [this, i] { cmdColor_Click(i); });
    connect(cboFontName, &QComboBox::currentIndexChanged, this, &ctlTemplate::cboFontName_Click);
    connect(cboFontSize, &QComboBox::currentIndexChanged, this, &ctlTemplate::cboFontSize_Click);
    // toggled fires for a change made by code too, unlike the clicked signal that the two sample
    // check boxes use.
    connect(chkIncludeLink, &QCheckBox::toggled, this, &ctlTemplate::chkIncludeLink_Click);
    // activated fires only for a choice by the user, not for a text set by code. A typed reference
    // that is not in the list comes in through the watcher instead.
    connect(cboImages, &QComboBox::activated, this, &ctlTemplate::cboImages_Click);
    connect(cboBackground, &QComboBox::activated, this, &ctlTemplate::cboBackground_Click);
    connect(cboAlignment, &QComboBox::currentIndexChanged, this, &ctlTemplate::cboAlignment_Click);
    connect(cmdSelectLogo, &QToolButton::clicked, this, &ctlTemplate::cmdSelectLogo_Click);
    connect(cmdBackground, &QToolButton::clicked, this, &ctlTemplate::cmdBackground_Click);
    connect(cmdLink, &QToolButton::clicked, this, &ctlTemplate::cmdLink_Click);
    connect(cmdHTMLContentArea, &QToolButton::clicked, this, &ctlTemplate::cmdHTMLContentArea_Click);
    connect(lvwContentAreas, &QTreeWidget::itemDoubleClicked, this, &ctlTemplate::lvwContentAreas_DblClick);
    connect(cboHTMLPreview, &QComboBox::currentIndexChanged, this, &ctlTemplate::cboHTMLPreview_Click);
    connect(chkHTMLSample, &QCheckBox::clicked, this, &ctlTemplate::chkHTMLSample_Click);
    connect(cmdRefresh, &QToolButton::clicked, this, &ctlTemplate::cmdRefresh_Click);
    connect(chkTextSample, &QCheckBox::clicked, this, &ctlTemplate::chkTextSample_Click);
    connect(cmdContent, &QPushButton::clicked, this, &ctlTemplate::cmdContent_Click);
}

// ---- The look of a wizard template -------------------------------------------------------------

void ctlTemplate::cboStyle_Click()
{
    // Filling the controls during loading changes the index as well; without this test, loading a
    // template would save and rebuild it. A custom template has no wizard look to change.
    if (m_bLoading || m_bCustomTemplate)
        return;
    // The box counts from 0 and the setting from 1: the first style is stored as 1, the fourth as
    // 4.
    ErrorTrap(QStringLiteral("ctlTemplate_cboStyle_Click")).steps({
        [&] { previewSettings().BVNSelection = cboStyle->currentIndex() + 1; },
        [&] { previewSettings().SaveTemplate(); },
        [&] { BuildTemplate(); },
        [&] { ShowHTMLTemplate(); },
    });
}

// Reached from the colour button and, through the watcher, from a click on the swatch beside it.
// The work is split into two runs of steps, so that nothing is written before the dialog has given
// a colour.
void ctlTemplate::cmdColor_Click(int index)
{
    if (index < 0 || index > 3)
        return;
    ErrorTrap trap(QStringLiteral("ctlTemplate_cmdColor_Click"));
    // A colour fills only the low 24 bits, from 0 for black to 16777215 for white, and so is never
    // negative. That leaves -1 free to mean that nothing was chosen, while black still counts as a
    // choice.
    qint32 chosen = -1;
    trap.steps({
        [&] {
            // The four colours in use join the list handed to the dialog; AddColor passes over
            // those it already holds.
            for (QLabel *swatch : picColor)
                AddColor(swatchColor(swatch));
        },
        [&] {
            // MyColor carries the present colour in and the answer out, so it is read only after
            // showModal() has returned.
            frmColorSelection dialog(window());
            dialog.ColorArray = m_sColorArray;
            dialog.MyColor = swatchColor(picColor[index]);
            dialog.showModal();
            chosen = dialog.MyColor;
        },
    });
    // Cancel leaves -1: the swatch, the settings and both files stay as they were.
    if (trap.hasLeft() || chosen < 0)
        return;
    // The swatch is set first, because the next step takes the colour from the swatch and not from
    // the chosen value.
    trap.steps({
        [&] { setSwatchColor(picColor[index], chosen); },
        [&] {
            clsSettings &s = previewSettings();
            // The members stand in the order of the swatches: index 2, for example, writes
            // BVNTextColor. A change of order in picColor must be made here too.
            qint32 *member[] = {&s.BVNBackColor, &s.BVNAccentColor, &s.BVNTextColor, &s.BVNLinkColor};
            *member[index] = swatchColor(picColor[index]);
        },
        [&] { previewSettings().SaveTemplate(); },
        [&] { BuildTemplate(); },
        [&] { ShowHTMLTemplate(); },
    });
}

void ctlTemplate::cboFontName_Click()
{
    if (m_bLoading || m_bCustomTemplate)
        return;
    // Read once before the steps, so that the pane, the settings and the area get the same name
    // even if a step should change the box.
    const QString name = cboFontName->currentText();
    ErrorTrap(QStringLiteral("ctlTemplate_cboFontName_Click")).steps({
        [&] { m_sFontName = name; },
        [&] { previewSettings().m_sFontName = name; },
        [&] {
            // The template's font is also the font of its "(default)" area, which the generator reads.
            if (const auto area = previewSettings().ContentAreas().Item(DefaultArea))
                area->FontName = name;
        },
        [&] { previewSettings().SaveTemplate(); },
        [&] { BuildTemplate(); },
        [&] { ShowHTMLTemplate(); },
    });
}

void ctlTemplate::cboFontSize_Click()
{
    if (m_bLoading || m_bCustomTemplate)
        return;
    // toInt() gives 0 for a text that is not a whole number, such as that of an empty box.
    const qint32 size = cboFontSize->currentText().toInt();
    ErrorTrap(QStringLiteral("ctlTemplate_cboFontSize_Click")).steps({
        [&] { m_lFontSize = size; },
        [&] { previewSettings().m_lFontSize = size; },
        [&] {
            // The size follows the same path as the font name: pane, settings, then the default
            // area. If there is no such area, this step changes nothing and the chain goes on.
            if (const auto area = previewSettings().ContentAreas().Item(DefaultArea))
                area->FontSize = size;
        },
        [&] { previewSettings().SaveTemplate(); },
        [&] { BuildTemplate(); },
        [&] { ShowHTMLTemplate(); },
    });
}

void ctlTemplate::chkIncludeLink_Click()
{
    if (m_bLoading || m_bCustomTemplate)
        return;
    // The setting is a number, 1 or 0; only a fully checked box gives 1.
    ErrorTrap(QStringLiteral("ctlTemplate_chkIncludeLink_Click")).steps({
        [&] { previewSettings().BVNIncludeLink = chkIncludeLink->checkState() == Qt::Checked ? 1 : 0; },
        [&] { previewSettings().SaveTemplate(); },
        [&] { BuildTemplate(); },
        [&] { ShowHTMLTemplate(); },
    });
}

// ---- Logo and background pictures --------------------------------------------------------------

void ctlTemplate::chkBackground_Click()
{
    // The enabling comes before the loading test, so that the box and the button match the check
    // box while a template is being loaded too.
    const bool on = chkBackground->checkState() == Qt::Checked;
    cboBackground->setEnabled(on);
    cmdBackground->setEnabled(on);
    if (m_bLoading || m_bCustomTemplate)
        return;
    ErrorTrap(QStringLiteral("ctlTemplate_chkBackground_Click")).steps({
        [&] { previewSettings().BVNUseBackground = on ? 1 : 0; },
        [&] { previewSettings().SaveTemplate(); },
        [&] { BuildTemplate(); },
        [&] { ShowHTMLTemplate(); },
    });
}

void ctlTemplate::chkLogo_Click()
{
    const bool on = chkLogo->checkState() == Qt::Checked;
    // The casts give the list a single element type, which the compiler could not deduce from a
    // mix of widget classes. The enabling again runs before the loading test.
    for (QWidget *w : {static_cast<QWidget *>(cboImages), static_cast<QWidget *>(cmdSelectLogo),
                       static_cast<QWidget *>(cmdLink), static_cast<QWidget *>(Label6),
                       static_cast<QWidget *>(cboAlignment)})
        w->setEnabled(on);
    if (m_bLoading || m_bCustomTemplate)
        return;
    ErrorTrap(QStringLiteral("ctlTemplate_chkLogo_Click")).steps({
        [&] { previewSettings().BVNUseLogo = on ? 1 : 0; },
        [&] { previewSettings().SaveTemplate(); },
        [&] { BuildTemplate(); },
        [&] { ShowHTMLTemplate(); },
    });
}

void ctlTemplate::cboImages_Click()
{
    // Choosing the logo that is already stored does nothing. Without a settings object there is no
    // stored logo to compare with, and the handler leaves as well.
    if (m_bLoading || !m_oSettings || cboImages->currentText() == m_oSettings->BVNLogo)
        return;
    ErrorTrap(QStringLiteral("ctlTemplate_cboImages_Click")).steps({
        [&] { previewSettings().BVNLogo = cboImages->currentText(); },
        [&] { previewSettings().SaveTemplate(); },
        [&] { BuildTemplate(); },
        [&] { ShowHTMLTemplate(); },
    });
}

void ctlTemplate::cboImages_LostFocus()
{
    // Runs whenever the box loses the focus and on Enter, so this comparison is what keeps merely
    // tabbing through the box from saving and rebuilding.
    if (m_bLoading || !m_oSettings || cboImages->currentText() == m_oSettings->BVNLogo)
        return;
    ErrorTrap(QStringLiteral("ctlTemplate_cboImages_LostFocus")).steps({
        [&] { previewSettings().BVNLogo = cboImages->currentText(); },
        [&] { previewSettings().SaveTemplate(); },
        [&] { BuildTemplate(); },
        [&] { ShowHTMLTemplate(); },
    });
}

void ctlTemplate::cboBackground_Click()
{
    // The text is not compared with the stored one here, so choosing the same background again
    // saves and rebuilds the page.
    if (m_bLoading || m_bCustomTemplate)
        return;
    ErrorTrap(QStringLiteral("ctlTemplate_cboBackground_Click")).steps({
        [&] { previewSettings().BVNBackground = cboBackground->currentText(); },
        [&] { previewSettings().SaveTemplate(); },
        [&] { BuildTemplate(); },
        [&] { ShowHTMLTemplate(); },
    });
}

void ctlTemplate::cboBackground_LostFocus()
{
    // A background picked from the list has been stored by cboBackground_Click by the time the
    // focus goes, so as a rule only a typed reference gets past this test.
    if (m_bLoading || !m_oSettings || cboBackground->currentText() == m_oSettings->BVNBackground)
        return;
    ErrorTrap(QStringLiteral("ctlTemplate_cboBackground_LostFocus")).steps({
        [&] { previewSettings().BVNBackground = cboBackground->currentText(); },
        [&] { previewSettings().SaveTemplate(); },
        [&] { BuildTemplate(); },
        [&] { ShowHTMLTemplate(); },
    });
}

void ctlTemplate::cboAlignment_Click()
{
    if (m_bLoading || m_bCustomTemplate)
        return;
    // The index is stored as it is, counted from 0, whereas the style is stored one higher than
    // its index.
    ErrorTrap(QStringLiteral("ctlTemplate_cboAlignment_Click")).steps({
        [&] { previewSettings().BVNLogoAlignment = cboAlignment->currentIndex(); },
        [&] { previewSettings().SaveTemplate(); },
        [&] { BuildTemplate(); },
        [&] { ShowHTMLTemplate(); },
    });
}

namespace {

// The picture library in insert mode; the chosen picture's reference, or nothing when the
// choice was cancelled or its copy is not in the Cache folder. The reference is the published
// location and name joined by "/", so that a local path reads as the web page wants it.
QString choosePicture(QWidget *parent, const QString &workingFolder)
{
    frmInsertPicture library(parent);
    library.WithinContent = true;
    library.setWorkingFolder(workingFolder);
    library.showModal();
    const QString cached = modExtLib::AddBackslash(workingFolder) + QStringLiteral("Cache/") + library.CacheName;
    // Any one of these ends in an empty reference, which the callers take as no choice. The empty
    // name is tested first, because the path would then be that of the Cache folder itself.
    if (library.CacheName.isEmpty() || !modExtLib::FileExists(cached) || library.PublishName.isEmpty() || !library.OK
        || library.PublishLocation.isEmpty())
        return QString();
    return modTemplatePictures::WebAddress(library.PublishLocation, library.PublishName);
}

}

void ctlTemplate::cmdSelectLogo_Click()
{
    ErrorTrap trap(QStringLiteral("ctlTemplate_cmdSelectLogo_Click"));
    QString reference;
    trap.run([&] { reference = choosePicture(window(), m_sWorkingFolder); });
    if (trap.hasLeft() || reference.isEmpty())
        return;
    // The box gets the reference first and the setting is read back from it. Both then hold the
    // same text, and the next loss of focus finds nothing to do.
    trap.steps({
        [&] { cboImages->setCurrentText(reference); },
        [&] { previewSettings().BVNLogo = cboImages->currentText(); },
        [&] { previewSettings().SaveTemplate(); },
        [&] { BuildTemplate(); },
        [&] { ShowHTMLTemplate(); },
    });
}

void ctlTemplate::cmdBackground_Click()
{
    ErrorTrap trap(QStringLiteral("ctlTemplate_cmdBackground_Click"));
    QString reference;
    trap.run([&] { reference = choosePicture(window(), m_sWorkingFolder); });
    if (trap.hasLeft() || reference.isEmpty())
        return;
    // Setting the text from code does not emit activated, so the whole chain is run here instead
    // of being left to cboBackground_Click.
    trap.steps({
        [&] { cboBackground->setCurrentText(reference); },
        [&] { previewSettings().BVNBackground = cboBackground->currentText(); },
        [&] { previewSettings().SaveTemplate(); },
        [&] { BuildTemplate(); },
        [&] { ShowHTMLTemplate(); },
    });
}

void ctlTemplate::cmdLink_Click()
{
    ErrorTrap trap(QStringLiteral("ctlTemplate_cmdLink_Click"));
    // Both results are copied out of the lambda, since the dialog is gone when it ends.
    bool ok = false;
    QString link;
    // The logo's link is the one the loaded template stores; the generator reads it there.
    trap.run([&] {
        frmHyperlink dialog(window());
        dialog.Hyperlink = previewSettings().BVNLogoLink;
        dialog.showModal();
        ok = dialog.OK;
        link = dialog.Hyperlink;
    });
    // The OK flag decides, not the text, so an empty link confirmed with OK replaces the stored
    // one.
    if (trap.hasLeft() || !ok)
        return;
    trap.steps({
        [&] { previewSettings().BVNLogoLink = link; },
        [&] { previewSettings().SaveTemplate(); },
        [&] { BuildTemplate(); },
        [&] { ShowHTMLTemplate(); },
    });
}

// ---- Preview switches and body commands --------------------------------------------------------

void ctlTemplate::cboHTMLPreview_Click()
{
    // Another view changes only what is displayed; nothing is saved or rebuilt. With no path in
    // the file box the preview is left alone.
    ErrorTrap::call(QStringLiteral("ctlTemplate_cboHTMLPreview_Click"), [&] {
        if (!txtHTMLFile->text().isEmpty())
            ShowHTMLTemplate();
    });
}

void ctlTemplate::chkHTMLSample_Click()
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_chkHTMLSample_Click"), [&] { ShowHTMLTemplate(); });
}

void ctlTemplate::cmdRefresh_Click()
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_cmdRefresh_Click"), [&] { ShowHTMLTemplate(); });
}

void ctlTemplate::chkTextSample_Click()
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_chkTextSample_Click"), [&] { ShowTextTemplate(); });
}

void ctlTemplate::cmdContent_Click()
{
    // The menu opens directly under the button, not at the mouse pointer.
    ErrorTrap::call(QStringLiteral("ctlTemplate_cmdContent_Click"), [&] {
        // popup() expects screen coordinates, hence the mapping. For a button 25 pixels high the
        // menu opens 26 pixels below its top edge.
        mnuPopupEditMenu->popup(cmdContent->mapToGlobal(QPoint(0, cmdContent->height() + 1)));
    });
}
