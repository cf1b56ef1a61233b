/*
 * Edits one content area of a template: its font, colours, two switches and the list of
 * subtemplates that may fill it. The caller sets the public fields, exec() loads them into the
 * widgets, and OK copies the widgets back. Each subtemplate is a row whose first column shows the
 * file's path and carries a tag "background,text,default" under Qt::UserRole; the colour delegate,
 * the popup menu and the saving all work from that tag. Adding a subtemplate also copies its file
 * into the Cache folder and records it in the Cache table. Clicking a row puts the subtemplate's
 * HTML into the template prepared at load time and shows the page in the browser.
 */
#include "main/templates/frmContentArea.h"

#include "main/editor/frmColorSelection.h"
#include "main/render/clsContent.h"
#include "main/render/PreviewBrowser.h"
#include "main/ground/MyTab.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modCustomRoutines_FileDialogs.h"
#include "shared/util/modExtLib_Html.h"
#include "shared/util/modExtLib_System.h"
#include "shared/util/modExtLib_Colors.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Holds one hook for all dialogs of this class. The reference lets setHelpHook replace it, and an
// empty hook makes cmdHelp_Click fall back to the normal help.
std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Stands between the records of m_sSubtemplates, as in
// "C:/a.htm,255,0,-1$Subtemplate$C:/b.htm,-1,-1,". Form_Load splits on it and cmdOK_Click joins
// with it, so both must use the same text.
const QString kSeparator = QStringLiteral("$Subtemplate$");

// Red sits in the lowest byte: 255 is pure red, 65280 green and 16711680 blue. rgbOf goes the
// other way.
QColor toQColor(qint32 color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Cuts every section of a kind out, from its first start marker through the first end
// marker after it; an end marker standing before every start ends the cutting.
void cutSections(QString &text, const QString &kind)
{
    // The start marker is left open at its end, so that it also matches a comment that carries
    // more text after the kind.
    const QString start = QStringLiteral("<!-- bvn_start") + kind;
    const QString end = QStringLiteral("bvn_end") + kind + QStringLiteral(" -->");
    for (;;) {
        const int from = text.indexOf(start, 0, Qt::CaseInsensitive);
        if (from < 0)
            return;
        // The end is looked for from the start marker onward. A start without an end stops the
        // loop and leaves the rest of the text uncut.
        const int to = text.indexOf(end, from, Qt::CaseInsensitive);
        if (to < 0)
            return;
        // The end marker goes too. For "card" it has 15 characters, so with from 10 and to 40 the
        // call removes 45 characters, positions 10 to 54. Each pass takes out at least one start
        // marker, so the loop comes to an end.
        text.remove(from, to + end.size() - from);
    }
}

}

// Works out how a cell is painted from the row's tag. For "255,0,-1" column 0 is a sample with
// black text on red, column 1 is filled red and column 2 is filled black, the text colour. An
// empty tag returns invalid colours, which leave the cell as the style draws it.
SubtemplateColorDelegate::Cell SubtemplateColorDelegate::CellColors(const QString &tag, int column, const QPalette &palette)
{
    if (tag.isEmpty() || column < 0 || column > 2)
        return {};
    const QStringList fields = tag.split(QLatin1Char(','));
    const auto field = [&](int i, const QColor &fallback) {
        bool ok = false;
        // A missing field, one that is no number and a negative one all end in the palette's
        // colour, so "-1,-1," looks like an ordinary row.
        const qint32 v = i < fields.size() ? fields[i].trimmed().toInt(&ok) : -1;
        return ok && v >= 0 ? toQColor(v) : fallback;
    };
    const QColor background = field(0, palette.color(QPalette::Base));
    const QColor text = field(1, palette.color(QPalette::Text));
    switch (column) {
    case 0:
        return {background, text};
    case 1:
        return {background, {}};
    default:
        return {text, {}};
    }
}

void SubtemplateColorDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call fills the option from the model and has to come first, or it could overwrite
    // the colours set below.
    QStyledItemDelegate::initStyleOption(option, index);
    // The tag is stored on column 0 alone, so the other columns have to look it up there.
    const QString tag = index.siblingAtColumn(0).data(Qt::UserRole).toString();
    const Cell cell = CellColors(tag, index.column(), option->palette);
    if (cell.background.isValid())
        option->backgroundBrush = cell.background;
    if (cell.text.isValid())
        option->palette.setColor(QPalette::Text, cell.text);
}

// Builds the widgets and connects them but loads no data. The public fields are read only when
// exec() calls Form_Load.
frmContentArea::frmContentArea(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmContentArea"));
    setWindowTitle(tr("Content Area"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    tabMain = new MyTab(this);
    tabMain->setObjectName(QStringLiteral("tabMain"));
    tabMain->setMinimumHeight(Twips::toPixelsY(375));

    fraContentArea = new QFrame(this);
    fraContentArea->setObjectName(QStringLiteral("fraContentArea"));
    auto *fraFont = new QGroupBox(tr("Font"), fraContentArea);
    fraFont->setObjectName(QStringLiteral("fraFont"));
    cboFontName = new QComboBox(fraFont);
    cboFontName->setObjectName(QStringLiteral("cboFontName"));
    cboFontName->setMinimumWidth(Twips::toPixelsX(3000));
    cboFontSize = new QComboBox(fraFont);
    cboFontSize->setObjectName(QStringLiteral("cboFontSize"));
    auto *fontForm = new QFormLayout(fraFont);
    auto *labFontName = new QLabel(tr("&Font Name"), fraFont);
    labFontName->setBuddy(cboFontName);
    auto *labFontSize = new QLabel(tr("Font Si&ze"), fraFont);
    labFontSize->setBuddy(cboFontSize);
    fontForm->addRow(labFontName, cboFontName);
    fontForm->addRow(labFontSize, cboFontSize);

    auto *fraColors = new QGroupBox(tr("Colors"), fraContentArea);
    fraColors->setObjectName(QStringLiteral("fraColors"));
    auto *colorGrid = new QGridLayout(fraColors);
    const QStringList colorCaptions = {tr("&Background Color"), tr("&Text Color"), tr("&Link Color")};
    // The index has one meaning throughout the class: 0 is the background, 1 the text and 2 the
    // link colour. The lambda captures it by value because the loop variable is gone when the
    // button is clicked.
    for (int i = 0; i < 3; ++i) {
        cmdColor[i] = new QPushButton(QStringLiteral("..."), fraColors);
        cmdColor[i]->setObjectName(QStringLiteral("cmdColor_%1").arg(i));
        cmdColor[i]->setAccessibleName(QString(colorCaptions[i]).remove(QLatin1Char('&')));
        picColor[i] = new QFrame(fraColors);
        picColor[i]->setObjectName(QStringLiteral("picColor_%1").arg(i));
        picColor[i]->setFrameShape(QFrame::Box);
        picColor[i]->setAutoFillBackground(true);
        picColor[i]->setMinimumSize(Twips::toPixelsX(495), Twips::toPixelsY(315));
        auto *label = new QLabel(colorCaptions[i], fraColors);
        label->setBuddy(cmdColor[i]);
        colorGrid->addWidget(cmdColor[i], i, 0);
        colorGrid->addWidget(picColor[i], i, 1);
        colorGrid->addWidget(label, i, 2);
        connect(cmdColor[i], &QPushButton::clicked, this, [this, i] { cmdColor_Click(i); });
    }

    auto *fraOther = new QGroupBox(tr("Other Attributes"), fraContentArea);
    fraOther->setObjectName(QStringLiteral("fraOther"));
    chkShowTitles = new QCheckBox(tr("&Show Content Titles"), fraOther);
    chkShowTitles->setObjectName(QStringLiteral("chkShowTitles"));
    chkBackToTop = new QCheckBox(tr("S&how Back to Top links"), fraOther);
    chkBackToTop->setObjectName(QStringLiteral("chkBackToTop"));
    auto *otherLayout = new QVBoxLayout(fraOther);
    otherLayout->addWidget(chkShowTitles);
    otherLayout->addWidget(chkBackToTop);

    auto *propertiesLayout = new QVBoxLayout(fraContentArea);
    auto *topRow = new QHBoxLayout;
    topRow->addWidget(fraFont);
    topRow->addWidget(fraColors);
    propertiesLayout->addLayout(topRow);
    propertiesLayout->addWidget(fraOther);

    fraSubtemplates = new QFrame(this);
    fraSubtemplates->setObjectName(QStringLiteral("fraSubtemplates"));
    lvwSubtemplates = new QTreeWidget(fraSubtemplates);
    lvwSubtemplates->setObjectName(QStringLiteral("lvwSubtemplates"));
    lvwSubtemplates->setRootIsDecorated(false);
    // A view does not take ownership of its delegate; the parent given here deletes it along with
    // the list.
    lvwSubtemplates->setItemDelegate(new SubtemplateColorDelegate(lvwSubtemplates));
    WebBrowser1 = new PreviewBrowser(fraSubtemplates);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setMinimumHeight(Twips::toPixelsY(1800));
    cmdAddSubtemplate = new QToolButton(fraSubtemplates);
    cmdAddSubtemplate->setObjectName(QStringLiteral("cmdAddSubtemplate"));
    cmdAddSubtemplate->setToolTip(tr("Add Subtemplate"));
    cmdAddSubtemplate->setAccessibleName(tr("Add Subtemplate"));
    cmdAddSubtemplate->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    cmdRemoveSubtemplate = new QToolButton(fraSubtemplates);
    cmdRemoveSubtemplate->setObjectName(QStringLiteral("cmdRemoveSubtemplate"));
    cmdRemoveSubtemplate->setToolTip(tr("Remove Subtemplate"));
    cmdRemoveSubtemplate->setAccessibleName(tr("Remove Subtemplate"));
    cmdRemoveSubtemplate->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    cmdRemoveSubtemplate->setVisible(false);
    mnuPopupMenu = new QMenu(this);
    mnuPopupMenu->setObjectName(QStringLiteral("mnuPopupMenu"));
    mnuBackgroundColor = mnuPopupMenu->addAction(tr("Background Color..."), this, &frmContentArea::mnuBackgroundColor_Click);
    mnuBackgroundColor->setObjectName(QStringLiteral("mnuBackgroundColor"));
    mnuTextColor = mnuPopupMenu->addAction(tr("Text Color..."), this, &frmContentArea::mnuTextColor_Click);
    mnuTextColor->setObjectName(QStringLiteral("mnuTextColor"));
    mnuPopupMenu->addSeparator();
    mnuSetDefault = mnuPopupMenu->addAction(tr("Set Default"), this, &frmContentArea::mnuSetDefault_Click);
    mnuSetDefault->setObjectName(QStringLiteral("mnuSetDefault"));
    mnuRemoveDefault = mnuPopupMenu->addAction(tr("Remove Default"), this, &frmContentArea::mnuRemoveDefault_Click);
    mnuRemoveDefault->setObjectName(QStringLiteral("mnuRemoveDefault"));
    mnuPopupMenu->addSeparator();
    mnuRemoveSubtemplate = mnuPopupMenu->addAction(tr("Remove Subtemplate"), this, &frmContentArea::cmdRemoveSubtemplate_Click);
    mnuRemoveSubtemplate->setObjectName(QStringLiteral("mnuRemoveSubtemplate"));
    connect(cmdAddSubtemplate, &QToolButton::clicked, this, &frmContentArea::cmdAddSubtemplate_Click);
    connect(cmdRemoveSubtemplate, &QToolButton::clicked, this, &frmContentArea::cmdRemoveSubtemplate_Click);
    connect(lvwSubtemplates, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { lvwSubtemplates_ItemClick(item); });
    lvwSubtemplates->viewport()->installEventFilter(this);

    auto *subLayout = new QVBoxLayout(fraSubtemplates);
    auto *listRow = new QHBoxLayout;
    auto *listButtons = new QVBoxLayout;
    listButtons->addWidget(cmdAddSubtemplate);
    listButtons->addWidget(cmdRemoveSubtemplate);
    listButtons->addStretch();
    listRow->addWidget(lvwSubtemplates, 1);
    listRow->addLayout(listButtons);
    subLayout->addLayout(listRow);
    subLayout->addWidget(WebBrowser1, 1);
    fraSubtemplates->setVisible(false);

    cmdOK = new QPushButton(tr("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(tr("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(tr("&Help <F1>"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    for (QPushButton *b : {cmdOK, cmdCancel, cmdHelp})
        b->setMinimumSize(Twips::toPixelsX(1140), Twips::toPixelsY(375));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);

    auto *main = new QVBoxLayout(this);
    // Keeps the dialog at its size hint, so that it follows the page that is visible when the tabs
    // change.
    main->setSizeConstraint(QLayout::SetFixedSize);
    main->addWidget(tabMain);
    main->addWidget(fraContentArea);
    main->addWidget(fraSubtemplates);
    main->addLayout(buttons);

    connect(tabMain, &MyTab::AfterTabChange, this, &frmContentArea::tabMain_AfterTabChange);
    connect(cmdOK, &QPushButton::clicked, this, &frmContentArea::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmContentArea::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmContentArea::cmdHelp_Click);
    // A filter on the application sees F1 whichever child has the focus. It also sees the events
    // of other windows, which eventFilter has to sort out.
    qApp->installEventFilter(this);
}

frmContentArea::~frmContentArea()
{
    qApp->removeEventFilter(this);
}

void frmContentArea::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

// Reloads the widgets on each call, so the caller must have set the public fields before and loses
// nothing but unsaved widget states by calling again.
int frmContentArea::exec()
{
    Form_Load();
    return QDialog::exec();
}

// Reduces a wizard template to its newsletter part, and returns a text without the wizard marker
// unchanged. The sections for the other kinds are cut with their content.
QString frmContentArea::PrepareTemplateHTML(const QString &text)
{
    if (!text.contains(QStringLiteral("<!-- bvn_templatewizard -->"), Qt::CaseInsensitive))
        return text;
    QString t = text;
    t.remove(QStringLiteral("<!-- bvn_templatewizard -->"));
    for (const QString &kind : {QStringLiteral("archive"), QStringLiteral("calendar"), QStringLiteral("card")})
        cutSections(t, kind);
    // Here only the markers go. They hold the newsletter part inside one HTML comment, so removing
    // "<!-- bvn_startnewsletter:" and ":bvn_endnewsletter -->" turns what lies between them into
    // live HTML.
    t.remove(QStringLiteral("<!-- bvn_startnewsletter:"));
    t.remove(QStringLiteral(":bvn_endnewsletter -->"));
    return t;
}

void frmContentArea::Form_Load()
{
    ErrorTrap trap(QStringLiteral("frmContentArea_Form_Load"));
    trap.steps({
        [&] {
            modExtLib::LoadFontNames(cboFontName);
            // Sorting comes before the selection below, which then works on the final order of the
            // rows.
            cboFontName->model()->sort(0);
            // The area's font stays its font, also where this machine lacks it: OK never changes
            // a font the user did not pick.
            modExtLib::SelectFontName(cboFontName, MyFontName.isEmpty() ? QStringLiteral("Arial") : MyFontName);
        },
        [&] {
            cboFontSize->clear();
            for (const char *size : {"6", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24"})
                cboFontSize->addItem(QLatin1String(size));
            // A size outside the list, such as 13, is not found and falls back to row 3, which
            // holds "10".
            const int at = cboFontSize->findText(QString::number(MyFontSize));
            cboFontSize->setCurrentIndex(at < 0 ? 3 : at);
        },
        [&] {
            tabMain->setNumberOfTabs(2);
            tabMain->setCaption(0, tr("Content Area Properties"));
            tabMain->setCaption(1, tr("Content Subtemplates"));
            tabMain->setActiveTab(0);
        },
        [&] {
            setSwatchColor(0, BackgroundColor);
            setSwatchColor(1, TextColor);
            setSwatchColor(2, LinkColor);
            // Only the value 1 ticks a box; any other number shows as off.
            chkShowTitles->setChecked(ShowTitles == 1);
            chkBackToTop->setChecked(BackToTop == 1);
        },
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { WebBrowser1->Navigate(PreviewBrowser::BlankPage()); },
        [&] {
            lvwSubtemplates->setHeaderLabels({tr("Subtemplate"), tr("Background Color"), tr("Text Color")});
            const int colourWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral("  Background Color  "));
            lvwSubtemplates->setColumnWidth(0, Twips::toPixelsX(5000));
            lvwSubtemplates->setColumnWidth(1, colourWidth);
            lvwSubtemplates->setColumnWidth(2, colourWidth);
            lvwSubtemplates->setMinimumWidth(Twips::toPixelsX(5000) + 2 * colourWidth + 8);
        },
        [&] {
            // The cached copy is a plain name inside Cache; anything else is no template of ours.
            QString text;
            if (!Template.isEmpty() && !Template.contains(QLatin1Char('/')) && !Template.contains(QLatin1Char('\\'))
                && !Template.contains(QStringLiteral(".."))) {
                QFile file(modExtLib::AddBackslash(m_sWorkingFolder) + QStringLiteral("Cache/") + Template);
                // A file that cannot be opened raises no error. The text stays empty, and so does
                // the page that the preview builds from it.
                if (file.open(QIODevice::ReadOnly))
                    text = modExtLib::DecodeText(file.readAll());
            }
            m_sTemplateHTML = PrepareTemplateHTML(text);
        },
        [&] {
            lvwSubtemplates->clear();
            // Splitting an empty list still yields one empty record, which is skipped so that no
            // blank row appears.
            for (const QString &record : m_sSubtemplates.split(kSeparator)) {
                if (record.isEmpty())
                    continue;
                // The first comma parts the path from the tag: "C:/a.htm,255,0,-1" gives a row
                // "C:/a.htm" with the tag "255,0,-1". Its last field is "-1", so the row is bold
                // as the default. A record without a comma gets an empty tag.
                auto *item = new QTreeWidgetItem(lvwSubtemplates, {record.section(QLatin1Char(','), 0, 0)});
                const int comma = record.indexOf(QLatin1Char(','));
                item->setData(0, Qt::UserRole, comma < 0 ? QString() : record.mid(comma + 1));
                QFont bold = item->font(0);
                bold.setBold(record.section(QLatin1Char(','), -1) == QLatin1String("-1"));
                item->setFont(0, bold);
            }
            cmdRemoveSubtemplate->setVisible(lvwSubtemplates->topLevelItemCount() > 0);
        },
    });
}

// Both pages are hidden first, so that at most one is ever shown; a tab other than 0 or 1 shows
// neither.
void frmContentArea::tabMain_AfterTabChange(int tab)
{
    fraContentArea->setVisible(false);
    fraSubtemplates->setVisible(false);
    if (tab == 0)
        fraContentArea->setVisible(true);
    else if (tab == 1)
        fraSubtemplates->setVisible(true);
}

// Reads the number kept as a property on the swatch, not the painted colour, so a negative value
// survives unchanged. A swatch that was never set gives 0.
qint32 frmContentArea::swatchColor(int index) const
{
    return picColor[index]->property("Color").toInt();
}

// The property is the value and the palette only its picture, so both have to change together. For
// -1 the masks yield 255 three times: the swatch looks white, yet swatchColor still returns -1.
void frmContentArea::setSwatchColor(int index, qint32 color)
{
    picColor[index]->setProperty("Color", color);
    QPalette p = picColor[index]->palette();
    p.setColor(QPalette::Window, toQColor(color));
    picColor[index]->setPalette(p);
}

// ColorArray is a text of decimal colour numbers with tabs between them, which the colour dialog
// receives as a whole.
void frmContentArea::AddColor(qint32 color)
{
    ErrorTrap::call(QStringLiteral("frmContentArea_AddColor"), [&] {
        ColorArray = modExtLib::AddToList(ColorArray, QString::number(color), QStringLiteral("\t"), true);
    });
}

void frmContentArea::cmdColor_Click(int index)
{
    ErrorTrap::call(QStringLiteral("frmContentArea_cmdColor_Click"), [&] {
        // The three colours in use are added before the dialog opens, so that the list it gets
        // includes them.
        for (int i = 0; i < 3; ++i)
            AddColor(swatchColor(i));
        frmColorSelection dialog(this);
        dialog.ColorArray = ColorArray;
        dialog.MyColor = swatchColor(index);
        dialog.showModal();
        // A negative colour means that nothing was chosen, and the swatch stays. A chosen one
        // changes just the swatch; the public field follows on OK.
        if (dialog.MyColor >= 0)
            setSwatchColor(index, dialog.MyColor);
    });
}

// Copies the widgets into the public fields, which until now held the values the caller set. That
// is why Cancel has no colours, font or list to restore.
void frmContentArea::cmdOK_Click()
{
    ErrorTrap::call(QStringLiteral("frmContentArea_cmdOK_Click"), [&] {
        BackgroundColor = swatchColor(0);
        TextColor = swatchColor(1);
        LinkColor = swatchColor(2);
        ShowTitles = chkShowTitles->isChecked() ? 1 : 0;
        BackToTop = chkBackToTop->isChecked() ? 1 : 0;
        MyFontName = cboFontName->currentText();
        MyFontSize = cboFontSize->currentText().toInt();
        QStringList records;
        for (int i = 0; i < lvwSubtemplates->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = lvwSubtemplates->topLevelItem(i);
            // Puts the record together the way Form_Load takes it apart: "C:/a.htm" and the tag
            // "255,0,-1" become "C:/a.htm,255,0,-1". The path must hold no comma, or it would be
            // cut at the first one on the next load.
            records << item->text(0) + QLatin1Char(',') + item->data(0, Qt::UserRole).toString();
        }
        m_sSubtemplates = records.join(kSeparator);
    });
    accept();
}

void frmContentArea::cmdCancel_Click()
{
    reject();
}

void frmContentArea::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmContentArea_cmdHelp_Click"), [&] {
        if (helpHook())
            helpHook()(QLatin1String(HelpTopic));
        else
            modBrevant::ShowHelp(QLatin1String(HelpTopic));
    });
}

// Handles two things: mouse releases over the list and F1 anywhere in this dialog. The release is
// not swallowed, so the list still gets it.
bool frmContentArea::eventFilter(QObject *watched, QEvent *event)
{
    // A scrolling view receives its mouse events on the viewport, so that is the object to compare
    // with, not the tree.
    if (watched == lvwSubtemplates->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        lvwSubtemplates_MouseUp(mouse->button(), mouse->globalPosition().toPoint());
    }
    auto *w = qobject_cast<QWidget *>(watched);
    // Comparing the window leaves F1 alone in other windows, among them a colour dialog opened
    // from here.
    if (isVisible() && w && w->window() == this && modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    return QDialog::eventFilter(watched, event);
}

// accept(), reject() and the close button all end here, so the position is saved whichever way the
// dialog closes. It is stored under the key that Form_Load restores from, before the base class
// hides the window.
void frmContentArea::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmContentArea_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

// ---- The subtemplates page ------------------------------------------------------------------

namespace {

// The CacheType value for subtemplates. The lookup and the insert in cmdAddSubtemplate_Click share
// it, so that a later lookup finds the row again.
constexpr qint32 CacheTypeSubtemplate = 3;

// The last field: "-1" for the default subtemplate, empty for "255,0,".
QString tagDefault(const QString &tag)
{
    return tag.section(QLatin1Char(','), -1);
}

// The tag with its default field emptied: its text before the last "," and ",".
QString withoutDefault(const QString &tag)
{
    // "255,0,-1" becomes "255,0,". A tag without a comma becomes ",", so the result always ends in
    // a comma, which mnuSetDefault_Click relies on.
    const int last = tag.lastIndexOf(QLatin1Char(','));
    return (last < 0 ? QString() : tag.left(last)) + QLatin1Char(',');
}

// Accepts hex colours with or without "#". Anything else, such as the colour name "red", gives -1,
// the sign for no colour of its own.
qint32 colourFrom(QString text, const QString &name)
{
    const QString value = modExtLib::GetAttribute(text, name).remove(QLatin1Char('#'));
    return modExtLib::IsHexColor(value) ? modExtLib::HexToColor(value) : -1;
}

// A bvn comment in the text takes precedence over the HTML. If it is there but its value is
// unusable, the result is -1 and the tags are not tried. Without it the colour comes from an
// attribute of a tag before "[bvn_article]".
qint32 colourOf(const QString &text, const QString &comment, const QString &name, const QString &tagText, const QString &attribute)
{
    if (text.contains(comment, Qt::CaseInsensitive))
        return colourFrom(text, name);
    QString copy = text;
    return colourFrom(modExtLib::FindTagBefore(copy, tagText, QStringLiteral("[bvn_article]")), attribute);
}

// The reverse of toQColor: red 255 alone gives 255, and blue 255 alone gives 65536 * 255 =
// 16711680.
qint32 rgbOf(const QColor &c)
{
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

}

// Returns the background first and the text colour second, each -1 if none is found. The space in
// " color" keeps that search text from occurring inside "bgcolor".
std::pair<qint32, qint32> frmContentArea::SubtemplateColors(const QString &text)
{
    return {colourOf(text, QStringLiteral("<!-- bvn_bgcolor"), QStringLiteral("bvn_bgcolor"), QStringLiteral("bgcolor"),
                     QStringLiteral("bgcolor")),
            colourOf(text, QStringLiteral("<!-- bvn_textcolor"), QStringLiteral("bvn_textcolor"), QStringLiteral(" color"),
                     QStringLiteral("color"))};
}

// Takes a file in as a subtemplate in a fixed order: refuse a path with a comma, skip one already
// listed, copy the bytes into Cache under a recorded name, and only then add the row. An error on
// the way therefore leaves the list without the new entry.
void frmContentArea::cmdAddSubtemplate_Click()
{
    ErrorTrap::call(QStringLiteral("frmContentArea_cmdAddSubtemplate_Click"), [&] {
        const QString path = modCustomRoutines::GetOpenFileName(
            QStringLiteral("Select Brevant Subtemplate"),
            QStringLiteral("Brevant Subtemplates (*.hbv;*htm;*.html;*.txt)") + QChar(0) + QStringLiteral("*.hbv;*.htm;*.html;*.txt"),
            QStringLiteral("Last Template Directory"), QString(), this);
        if (path.isEmpty())
            return;
        // The record keeps its fields apart with commas: such a path would not come back whole.
        if (path.contains(QLatin1Char(','))) {
            MessageBox::show(QStringLiteral("The subtemplate, ") + path
                                 + QStringLiteral(", cannot be used because its path contains a comma. Rename the file or "
                                                  "its folder and add it again."),
                             MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Add Subtemplate"), this);
            return;
        }
        bool listed = false;
        // Case is ignored here. A path that is already listed skips the whole block, so its cached
        // copy is not renewed either.
        for (int i = 0; i < lvwSubtemplates->topLevelItemCount() && !listed; ++i)
            listed = lvwSubtemplates->topLevelItem(i)->text(0).compare(path, Qt::CaseInsensitive) == 0;
        if (!listed) {
            const QFileInfo info(path);
            const QString folder = info.absolutePath();
            const QString name = info.fileName();
            const QString cache = modExtLib::AddBackslash(m_sWorkingFolder) + QStringLiteral("Cache/");
            if (!QDir().mkpath(cache))
                throw BvnError(BvnErr::PathNotFound, QStringLiteral("Path not found"));
            QFile source(path);
            if (!source.open(QIODevice::ReadOnly))
                throw BvnError(BvnErr::FileNotFound, QStringLiteral("The file, %1, cannot be found.").arg(path));
            const QByteArray bytes = source.readAll();
            const Db &db = modBrevant::m_oMainDatabase;
            // A file that was added before keeps its cached name, and its copy is overwritten.
            // Name and folder must match exactly, case included; of several rows the one with the
            // lowest CacheID counts.
            QSqlQuery row = db.exec(QStringLiteral("SELECT CacheID, CacheName FROM Cache WHERE CacheType = ? AND SourceName = ? "
                                                   "COLLATE BINARY AND SourceLocation = ? COLLATE BINARY ORDER BY CacheID"),
                                    {CacheTypeSubtemplate, name, folder});
            QString copyName = row.next() ? row.value(1).toString() : QString();
            // The stored name is joined to the Cache path below, so one that is empty or could
            // lead out of that folder is replaced by a new one.
            const bool plain = !copyName.isEmpty() && !copyName.contains(QLatin1Char('/')) && !copyName.contains(QStringLiteral(".."));
            // The query stands on a record only if next() found one. Otherwise the id is 0, which
            // selects the insert below instead of the update.
            const qint64 rowId = row.isValid() ? row.value(0).toLongLong() : 0;
            Db::Transaction transaction(db);
            if (!plain) {
                // A fresh name in Cache that no file and no Cache row holds.
                QString extension = info.suffix();
                if (extension.isEmpty() || extension.contains(QLatin1Char('/')))
                    extension = QStringLiteral("htm");
                do {
                    copyName = QFileInfo(modExtLib::MakeUniqueFileName(cache, QString(), extension).toString()).fileName();
                } while (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Cache WHERE CacheName = ?"), {copyName}).toInt() > 0);
                if (rowId > 0)
                    db.exec(QStringLiteral("UPDATE Cache SET CacheName = ? WHERE CacheID = ?"), {copyName, rowId});
                else
                    db.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), copyName},
                                                     {QStringLiteral("MachineName"), modExtLib::GetMachineName()},
                                                     {QStringLiteral("SourceLocation"), folder},
                                                     {QStringLiteral("SourceName"), name},
                                                     {QStringLiteral("PublishLocation"), QString()},
                                                     {QStringLiteral("PublishName"), QString()},
                                                     {QStringLiteral("CacheType"), CacheTypeSubtemplate}});
            }
            // The file is completed before the transaction is committed. If the copy fails, the
            // exception skips the commit, so the table does not gain a name whose file was never
            // written.
            QSaveFile copy(cache + copyName);
            if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit())
                throw BvnError(BvnErr::PathFileAccess, QStringLiteral("The file, %1, cannot be written.").arg(cache + copyName));
            transaction.commit();

            auto [background, text] = SubtemplateColors(modExtLib::DecodeText(bytes));
            // Equal colours would make the sample text invisible, so both are dropped: 255 and 255
            // become -1 and -1. Two colours that were not found are equal as well and stay -1.
            if (background == text)
                background = text = -1;
            auto *item = new QTreeWidgetItem(lvwSubtemplates, {path});
            // The closing comma leaves the third field empty, as in "16777215,0,", so a new
            // subtemplate never starts as the default.
            item->setData(0, Qt::UserRole, QStringLiteral("%1,%2,").arg(background).arg(text));
        }
        cmdRemoveSubtemplate->setVisible(true);
    });
}

// Builds the preview page: the template with the subtemplate in place of this area's placeholder.
// A subtemplate without HTML shows the blank page.
void frmContentArea::lvwSubtemplates_ItemClick(QTreeWidgetItem *item)
{
    ErrorTrap::call(QStringLiteral("frmContentArea_lvwSubtemplates_ItemClick"), [&] {
        if (!item)
            return;
        clsContent content;
        content.setSource(item->text(0), clsContent::CacheSubtemplate);
        const QString subtemplate = content.HTML();
        if (subtemplate.isEmpty()) {
            WebBrowser1->Navigate(PreviewBrowser::BlankPage());
            return;
        }
        // The area "(default)" has the placeholder "[bvn_contentarea]", while "News" has
        // "[bvn_contentarea_news]". If the template lacks it, the replacement does nothing and the
        // template shows as it is.
        const QString tag = ContentArea.compare(QStringLiteral("(default)"), Qt::CaseInsensitive) == 0
                                ? QStringLiteral("[bvn_contentarea]")
                                : QStringLiteral("[bvn_contentarea_") + ContentArea.toLower() + QLatin1Char(']');
        QString page = m_sTemplateHTML;
        page.replace(tag, subtemplate, Qt::CaseInsensitive);
        // The name is fixed, so each preview overwrites the last. The file has to be complete
        // before the browser is sent to it.
        const QString file = modBrevant::GetFolder(modBrevant::HandOverFolder) + QStringLiteral("~subtemplate.htm");
        QSaveFile out(file);
        const QByteArray bytes = page.toUtf8();
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error"));
        WebBrowser1->Navigate(file);
    });
}

void frmContentArea::lvwSubtemplates_MouseUp(Qt::MouseButton button, const QPoint &at)
{
    // An item can stay current after its selection is cleared, for instance by a click on empty
    // space, so being selected is tested as well.
    QTreeWidgetItem *item = lvwSubtemplates->currentItem();
    if (button != Qt::RightButton || !item || !item->isSelected())
        return;
    // Just one of the two default entries is shown, depending on the last field of the tag.
    const bool isDefault = tagDefault(item->data(0, Qt::UserRole).toString()) == QLatin1String("-1");
    mnuRemoveDefault->setVisible(isDefault);
    mnuSetDefault->setVisible(!isDefault);
    // popup() returns at once, so the handlers of the menu look up the current item again for
    // themselves.
    mnuPopupMenu->popup(at);
}

// At most one subtemplate is the default, so every row is cleared before the chosen one is marked.
// With "255,0,-1" as the old default and "16777215,0," as the choice, the tags end as "255,0," and
// "16777215,0,-1".
void frmContentArea::mnuSetDefault_Click()
{
    QTreeWidgetItem *chosen = lvwSubtemplates->currentItem();
    if (!chosen)
        return;
    for (int i = 0; i < lvwSubtemplates->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lvwSubtemplates->topLevelItem(i);
        QFont f = item->font(0);
        f.setBold(false);
        item->setFont(0, f);
        item->setData(0, Qt::UserRole, withoutDefault(item->data(0, Qt::UserRole).toString()));
    }
    QFont f = chosen->font(0);
    f.setBold(true);
    chosen->setFont(0, f);
    // Read only now, because the loop has just rewritten this row's tag too. It ends in a comma,
    // which the next line replaces by ",-1".
    const QString tag = chosen->data(0, Qt::UserRole).toString();
    chosen->setData(0, Qt::UserRole, tag.left(tag.lastIndexOf(QLatin1Char(','))) + QStringLiteral(",-1"));
}

// Clears the mark on every row, not just the current one, so that no default is left. Colours stay
// as they are.
void frmContentArea::mnuRemoveDefault_Click()
{
    if (!lvwSubtemplates->currentItem())
        return;
    for (int i = 0; i < lvwSubtemplates->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lvwSubtemplates->topLevelItem(i);
        QFont f = item->font(0);
        f.setBold(false);
        item->setFont(0, f);
        item->setData(0, Qt::UserRole, withoutDefault(item->data(0, Qt::UserRole).toString()));
    }
}

void frmContentArea::mnuBackgroundColor_Click()
{
    ErrorTrap::call(QStringLiteral("frmContentArea_mnuBackgroundColor_Click"), [&] {
        QTreeWidgetItem *item = lvwSubtemplates->currentItem();
        if (!item)
            return;
        const QString tag = item->data(0, Qt::UserRole).toString();
        const qint32 current = tag.section(QLatin1Char(','), 0, 0).toInt();
        frmColorSelection dialog(this);
        dialog.ColorArray = ColorArray;
        // A negative colour means the row uses the palette, so the dialog starts from the base
        // colour that the delegate paints for it.
        dialog.MyColor = current < 0 ? rgbOf(palette().color(QPalette::Base)) : current;
        dialog.showModal();
        if (dialog.MyColor < 0)
            return;
        const int comma = tag.indexOf(QLatin1Char(','));
        // Only the text before the first comma is replaced: choosing 255 for "-1,0,-1" gives
        // "255,0,-1", with text colour and default mark kept.
        item->setData(0, Qt::UserRole, QString::number(dialog.MyColor) + QLatin1Char(',') + (comma < 0 ? QString() : tag.mid(comma + 1)));
        // The tag belongs to column 0, but the cells beside it are painted from it too, so the
        // whole viewport is redrawn.
        lvwSubtemplates->viewport()->update();
    });
}

void frmContentArea::mnuTextColor_Click()
{
    ErrorTrap::call(QStringLiteral("frmContentArea_mnuTextColor_Click"), [&] {
        QTreeWidgetItem *item = lvwSubtemplates->currentItem();
        if (!item)
            return;
        const QString tag = item->data(0, Qt::UserRole).toString();
        const QStringList fields = tag.split(QLatin1Char(','));
        const qint32 current = fields.value(1).toInt();
        frmColorSelection dialog(this);
        // A missing or negative second field starts the dialog from the palette's text colour.
        dialog.MyColor = fields.size() < 2 || current < 0 ? rgbOf(palette().color(QPalette::Text)) : current;
        dialog.showModal();
        if (dialog.MyColor < 0)
            return;
        // The tag is put together anew around its middle field: "255,-1,-1" with 16711680 chosen
        // becomes "255,16711680,-1".
        item->setData(0, Qt::UserRole, fields.value(0) + QLatin1Char(',') + QString::number(dialog.MyColor) + QLatin1Char(',')
                                           + tagDefault(tag));
        lvwSubtemplates->viewport()->update();
    });
}

void frmContentArea::cmdRemoveSubtemplate_Click()
{
    QTreeWidgetItem *item = lvwSubtemplates->currentItem();
    if (!item)
        return;
    // The second button, No, is the default, so that pressing Enter by habit removes nothing.
    const int answer = MessageBox::show(QStringLiteral("Are you sure you want to remove ") + item->text(0)
                                            + QStringLiteral(" from the list of available subtemplates?"),
                                        MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                        QStringLiteral("Remove Subtemplate?"), this);
    if (answer == MessageBox::Yes)
        delete item;
}
