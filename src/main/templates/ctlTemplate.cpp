/*
 * Builds and lays out the pane in which a template is edited: a name box above an outer tab strip
 * with HTML, Text, RSS and merge-default frames, the HTML frame holding a preview over a second
 * strip of four look tabs. The constructor creates the controls, connects them, fills their lists
 * and then puts an event filter on each. The template's data live in m_oSettings, which
 * setWorkingFolder creates and ShutDown drops, so code that reads it has to allow for null. Init
 * opens the merge-default table and ShutDown closes it. Each resize recomputes the whole layout
 * from the pane's current size.
 */
#include "main/templates/ctlTemplate.h"

#include "main/render/PreviewBrowser.h"
#include "main/ground/MyTab.h"
#include "platform/Folders.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsContentArea.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Colors.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The three colour cells of the content-area list are painted in each area's colours, read
// afresh from the template's settings for every cell.
class ContentAreaColors : public QStyledItemDelegate
{
public:
    // Takes a function instead of a pointer, since the pane creates its settings after this
    // delegate and may drop them while the list still exists; a stored pointer would go stale.
    // Being a child of the list, the delegate is deleted with it.
    ContentAreaColors(QTreeWidget *list, std::function<clsSettings *()> settings)
        : QStyledItemDelegate(list), m_list(list), m_settings(std::move(settings))
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int column = index.column();
        clsSettings *settings = m_settings();
        // Column 0 and a pane without settings fall through to ordinary painting, as does a row
        // whose name is no longer a content area. Columns 4 to 6 come in here too, but keep the
        // list's base colour.
        if (column >= 1 && column <= 6 && settings) {
            clsContentAreas &areas = settings->ContentAreas();
            const QString name = index.sibling(index.row(), 0).data().toString();
            if (areas.IsContentArea(name)) {
                const auto area = areas.Item(name);
                const QPalette palette = m_list->palette();
                QColor back = palette.color(QPalette::Base);
                const auto colour = [](qint32 rgb) { return modExtLib::ColorToQColor(rgb); };
                // A stored colour of -1 means none is set. A background then stays the list's base
                // colour and a text colour falls back to the palette's. A link colour goes from
                // the area to the template's own and finally to blue: with the area at -1 and the
                // template's link colour set, the cell shows the template's.
                if (column == 1 && area && area->BackgroundColor != -1)
                    back = colour(area->BackgroundColor);
                else if (column == 2)
                    back = area && area->TextColor != -1 ? colour(area->TextColor) : palette.color(QPalette::Text);
                else if (column == 3)
                    back = area && area->LinkColor != -1 ? colour(area->LinkColor)
                           : settings->m_lLinkColor != -1 ? colour(settings->m_lLinkColor)
                                                          : QColor(0, 0, 255);
                // The fill has to come before the base class paints, because that draws the cell's
                // text on top of it.
                painter->fillRect(option.rect, back);
                // The cell shows its colour on the selected row too; the name cell shows the selection.
                QStyleOptionViewItem plain(option);
                // Work is done on a copy, as the option arrives const; with the selected state
                // left in, the highlight would cover the colour.
                plain.state &= ~QStyle::State_Selected;
                plain.backgroundBrush = back;
                QStyledItemDelegate::paint(painter, plain, index);
                return;
            }
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    QTreeWidget *m_list;
    std::function<clsSettings *()> m_settings;
};

// The cell editor of the "Default Value" column: at most the 255 characters a stored default
// holds, and in whole-number or decimal fields only what such a number may hold.
class MergeCellEditor : public QStyledItemDelegate
{
public:
    MergeCellEditor(QTreeWidget *list, ctlTemplate *pane) : QStyledItemDelegate(list), m_pane(pane) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Returning no editor makes the field name column read-only.
        if (index.column() != 1)
            return nullptr;
        auto *box = new QLineEdit(parent);
        box->setObjectName(QStringLiteral("txtMerge"));
        box->setFrame(false);
        box->setMaxLength(255);
        // The field's type number is kept in the name cell's UserRole data. Type 4 admits whole
        // numbers, type 7 decimals, and other types take any text up to the length limit.
        const int type = index.sibling(index.row(), 0).data(Qt::UserRole).toInt();
        if (type == 4)
            modExtLib::InstallKeyFilter(box, modExtLib::FilterWhole);
        else if (type == 7)
            modExtLib::InstallKeyFilter(box, modExtLib::FilterDecimal);
        // The view adds this delegate as a filter after createEditor returns, and Qt asks the
        // filter installed last first. The delegate's eventFilter answers false, which lets the
        // event travel on to the pane's filter set here.
        box->installEventFilter(m_pane);
        return box;
    }

    // The pane handles the editor's keys and focus itself (Tab and Enter move to the next row,
    // Escape keeps the text, leaving stores it), so the delegate's own handling stays out.
    bool eventFilter(QObject *, QEvent *) override { return false; }

private:
    ctlTemplate *m_pane;
};

int twX(int twips)
{
    return Twips::toPixelsX(twips);
}

int twY(int twips)
{
    return Twips::toPixelsY(twips);
}

// Places a control at its form place (twips); labels and check boxes grow to their text.
void formPlace(QWidget *w, int left, int top, int width, int height)
{
    int pw = twX(width);
    int ph = twY(height);
    // The hint is read once, so a control needs its text and font before it is placed. A longer
    // translation widens it beyond the form's width, and neighbours that must not be overlapped
    // are placed from its real right edge.
    if (qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QPushButton *>(w)) {
        pw = qMax(pw, w->sizeHint().width());
        ph = qMax(ph, w->sizeHint().height());
    }
    w->setGeometry(twX(left), twY(top), pw, ph);
}

}

ctlTemplate::ctlTemplate(QWidget *parent)
    : QWidget(parent)
{
    // The order matters: setUp fills controls that buildControls has made, and the filter loop
    // below reaches just the widgets that exist by then.
    buildControls();
    setUp();
    // The pane as a whole loses the focus when it moves from one of its controls to a control
    // outside it; a window merely losing activation is no such move, nor is the content area
    // dialog the pane opens taking the focus while it is up (its Cancel writes nothing).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Both ends of the move must be known, since a null widget means that focus came from or
        // went to nowhere in this application. Going from the name box to the style list stays
        // inside the pane and is silent; going from the name box to a control of another pane
        // emits LostFocus.
        if (old && now && !m_bDialogOpen && (old == this || isAncestorOf(old)) && now != this && !isAncestorOf(now))
            Q_EMIT LostFocus();
    });
    // findChildren goes through all levels, so the line edits inside the editable combo boxes are
    // covered too. A widget that already has this filter doesn't get it twice: Qt moves the
    // existing one to the front.
    for (QWidget *w : findChildren<QWidget *>()) {
        w->installEventFilter(this);
        m_keyPreviewed.insert(w);
    }
    watchTabKeys();
}

bool ctlTemplate::TakesF5(const QWidget *focus) const
{
    // The set is filled at construction, so a default-value editor opened later isn't in it, and
    // neither is the pane itself. The pointers are merely compared, not followed, and a null focus
    // gives false.
    return focus && m_keyPreviewed.contains(focus);
}

// Defined here, where clsSettings is a complete type, as the unique_ptr that owns the settings
// needs in order to delete them.
ctlTemplate::~ctlTemplate() = default;

// Creates the controls with their object names and parents, and connects the handlers at the very
// end. Initial states such as the checked sample boxes are therefore set without running a
// handler. Qt's parent ownership deletes the controls, so the pane keeps plain pointers.
void ctlTemplate::buildControls()
{
    const auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    const auto label = [&](const QString &text, QWidget *parent, const char *name) {
        auto *l = new QLabel(text, parent);
        named(l, name);
        return l;
    };
    const auto box = [&](QWidget *parent, const char *name) {
        auto *b = new QLineEdit(parent);
        named(b, name);
        return b;
    };
    const auto pictureButton = [&](QWidget *parent, const char *name, const QString &tip) {
        auto *b = new QToolButton(parent);
        named(b, name);
        b->setToolTip(tip);
        b->setText(QStringLiteral("..."));
        return b;
    };
    const auto frame = [&](QWidget *parent, const char *name) {
        auto *f = new QFrame(parent);
        named(f, name);
        return f;
    };
    const auto check = [&](const QString &text, QWidget *parent, const char *name) {
        auto *c = new QCheckBox(text, parent);
        named(c, name);
        return c;
    };
    const auto dropDown = [&](QWidget *parent, const char *name, const QStringList &items = {}) {
        auto *c = new QComboBox(parent);
        named(c, name);
        c->addItems(items);
        return c;
    };

    Label2 = label(tr("&Name"), this, "Label2");
    txtTemplateName = box(this, "txtTemplateName");
    // The letter after "&" in a label works as a shortcut only through the buddy, which receives
    // the focus. The same holds for the other captions paired with a control below.
    Label2->setBuddy(txtTemplateName);
    tabTemplate = new MyTab(this);
    named(tabTemplate, "tabTemplate");
    // A click on a tab strip leaves the focus on it, in the pane, where the pane's keys reach.
    tabTemplate->setFocusPolicy(Qt::ClickFocus);
    mnuPopupMenu = new QMenu(this);
    named(mnuPopupMenu, "mnuPopupMenu");
    mnuPopupMenu->addAction(tr("Content Subtemplates"));
    mnuPopupMenu->addSeparator();
    for (const QString &entry : {tr("Background Color"), tr("Text Color"), tr("Link Color")})
        mnuPopupMenu->addAction(entry);
    for (const QString &entry : {tr("Show Titles"), tr("Show Back to Top Links")})
        mnuPopupMenu->addAction(entry)->setCheckable(true);
    mnuPopupEditMenu = new QMenu(this);
    named(mnuPopupEditMenu, "mnuPopupEditMenu");
    for (const QString &entry : {tr("Edit I&ssue Body..."), tr("Edit &Archive Body..."), tr("Edit &Calendar Body"),
                                 tr("Edit &Greeting Card Body")})
        mnuPopupEditMenu->addAction(entry);

    // The four frames are children of the pane, not of the tab strip, so they are siblings lying
    // over it. That is why layoutControls raises them after placing them. Only the HTML frame
    // starts out shown.
    fraHTMLTemplate = frame(this, "fraHTMLTemplate");
    fraTextTemplate = frame(this, "fraTextTemplate");
    fraRSSTemplate = frame(this, "fraRSSTemplate");
    fraMerge = frame(this, "fraMerge");
    fraTextTemplate->hide();
    fraRSSTemplate->hide();
    fraMerge->hide();

    // HTML tab: the preview above, the look tabs below.
    QFrame *h = fraHTMLTemplate;
    cmdRefresh = pictureButton(h, "cmdRefresh", tr("Refresh template"));
    formPlace(cmdRefresh, 0, 0, 390, 390);
    labAdvanced[1] = label(tr("&View as"), h, "labAdvanced_1");
    formPlace(labAdvanced[1], 510, 90, 630, 195);
    cboHTMLPreview = dropDown(h, "cboHTMLPreview");
    cboHTMLPreview->hide();
    labAdvanced[1]->setBuddy(cboHTMLPreview);
    chkHTMLSample = check(tr("Show Sample &Data"), h, "chkHTMLSample");
    chkHTMLSample->setChecked(true);
    chkHTMLSample->hide();
    WebBrowser1 = new PreviewBrowser(h);
    named(WebBrowser1, "WebBrowser1");
    tabHTML = new MyTab(h);
    named(tabHTML, "tabHTML");
    tabHTML->setFocusPolicy(Qt::ClickFocus);
    fraColors = frame(h, "fraColors");
    fraPictures = frame(h, "fraPictures");
    fraContentAreas = frame(h, "fraContentAreas");
    fraOptions = frame(h, "fraOptions");
    for (QFrame *f : {fraColors, fraPictures, fraContentAreas, fraOptions})
        f->hide();
    {
        // Measured from the label as it came out, not from the form, because the label may have
        // grown with its text; the check box follows the combo box in the same way.
        const int x = labAdvanced[1]->geometry().right() + twX(75);
        cboHTMLPreview->setGeometry(x, twY(30), twX(1500), qMax(twY(315), cboHTMLPreview->sizeHint().height()));
        chkHTMLSample->setGeometry(cboHTMLPreview->geometry().right() + twX(150), twY(60),
                                   chkHTMLSample->sizeHint().width(), chkHTMLSample->sizeHint().height());
    }

    // The look tabs are layouts that grow to their texts at any font; the form's twips are the
    // least each control gets.
    const auto least = [](QWidget *w, int width, int height) {
        // The hint is read at the time of the call, so a drop-down given its items beforehand is
        // measured with them. For a colour swatch, which has no text, the form's size is what
        // counts.
        w->setMinimumSize(qMax(twX(width), w->minimumSizeHint().width()), qMax(twY(height), w->minimumSizeHint().height()));
    };
    const auto lookGrid = [](QFrame *f) {
        auto *grid = new QGridLayout(f);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(twX(75));
        grid->setVerticalSpacing(twY(30));
        return grid;
    };

    // Borders and Colors
    auto *label9_0 = label(tr("&Border Style"), fraColors, "Label9_0");
    cboStyle = dropDown(fraColors, "cboStyle",
                        {tr("Plain"), tr("Left Bar"), tr("Right Bar"), tr("Left and Right Bars"), tr("Box")});
    label9_0->setBuddy(cboStyle);
    least(cboStyle, 2200, 315);
    QGridLayout *colours = lookGrid(fraColors);
    colours->addWidget(label9_0, 0, 0);
    colours->addWidget(cboStyle, 1, 0);
    // Column 1 stays empty and sets the style box apart from the colours. The grid's own spacing
    // of 75 twips is taken off the 200 wanted.
    colours->setColumnMinimumWidth(1, twX(200) - twX(75));
    // The index is the same for caption, swatch and button: 0 background, 1 accent, 2 text, 3
    // link. The label names run in a different order, so their digits must not be used as that
    // index.
    const QStringList colourCaptions{tr("Bac&kground Color"), tr("&Accent Color"), tr("Te&xt Color"), tr("Li&nk Color")};
    const char *colourLabels[] = {"Label3_3", "Label3_0", "Label3_1", "Label3_2"};
    for (int i = 0; i < 4; ++i) {
        auto *l = label(colourCaptions.at(i), fraColors, colourLabels[i]);
        // The buffer behind qPrintable lasts until the end of the statement, which is enough
        // because the object name is stored as a QString of its own.
        picColor[i] = label(QString(), fraColors, qPrintable(QStringLiteral("picColor_%1").arg(i)));
        // A plain label doesn't paint its palette background, so without this the swatch would
        // show the frame behind it.
        picColor[i]->setAutoFillBackground(true);
        picColor[i]->setFrameShape(QFrame::Box);
        least(picColor[i], 600, 315);
        cmdColor[i] = pictureButton(fraColors, qPrintable(QStringLiteral("cmdColor_%1").arg(i)), QString());
        least(cmdColor[i], 390, 390);
        l->setBuddy(cmdColor[i]);
        // Each colour: its caption over its swatch and button, a gap to the next.
        const int column = 2 + 3 * i;
        // Every colour takes three columns: the first has its swatch in 2, its button in 3 and a
        // gap in 4, and the fourth uses 11, 12 and 13.
        colours->addWidget(l, 0, column, 1, 2);
        colours->addWidget(picColor[i], 1, column);
        colours->addWidget(cmdColor[i], 1, column + 1);
        colours->setColumnMinimumWidth(column + 2, twX(75));
    }
    // columnCount() is the index just past the last column in use; giving that one the stretch
    // sends spare width there and keeps the colours together at the left.
    colours->setColumnStretch(colours->columnCount(), 1);
    colours->setRowStretch(2, 1);

    // Pictures
    chkLogo = check(tr("Logo/Theme &Picture"), fraPictures, "chkLogo");
    cboImages = dropDown(fraPictures, "cboImages");
    cboImages->setEditable(true);
    least(cboImages, 3500, 315);
    cmdSelectLogo = pictureButton(fraPictures, "cmdSelectLogo", tr("Select a logo or theme picture"));
    least(cmdSelectLogo, 390, 390);
    cmdLink = pictureButton(fraPictures, "cmdLink", tr("Hyperlink the picture"));
    cmdLink->setEnabled(false);
    least(cmdLink, 390, 390);
    Label6 = label(tr("Picture &Position"), fraPictures, "Label6");
    cboAlignment = dropDown(fraPictures, "cboAlignment", {tr("Left-aligned"), tr("Center-aligned"), tr("Right-aligned")});
    Label6->setBuddy(cboAlignment);
    least(cboAlignment, 1800, 315);
    chkBackground = check(tr("&Background Picture"), fraPictures, "chkBackground");
    cboBackground = dropDown(fraPictures, "cboBackground");
    cboBackground->setEditable(true);
    least(cboBackground, 3500, 315);
    cmdBackground = pictureButton(fraPictures, "cmdBackground",
                                  tr("Select a tiled background picture from your computer or from the Internet"));
    least(cmdBackground, 390, 390);
    QGridLayout *pictures = lookGrid(fraPictures);
    // Row 2 and column 3 hold no controls: the row parts the logo controls from the background
    // ones, the column parts the picture buttons from the position list.
    pictures->addWidget(chkLogo, 0, 0, 1, 3);
    pictures->addWidget(cboImages, 1, 0);
    pictures->addWidget(cmdSelectLogo, 1, 1);
    pictures->addWidget(cmdLink, 1, 2);
    pictures->setColumnMinimumWidth(3, twX(60));
    pictures->addWidget(Label6, 0, 4);
    pictures->addWidget(cboAlignment, 1, 4);
    pictures->setRowMinimumHeight(2, twY(90));
    pictures->addWidget(chkBackground, 3, 0, 1, 3);
    pictures->addWidget(cboBackground, 4, 0);
    pictures->addWidget(cmdBackground, 4, 1);
    pictures->setColumnStretch(5, 1);
    pictures->setRowStretch(5, 1);

    // Content Area Styles
    lvwContentAreas = new QTreeWidget(fraContentAreas);
    named(lvwContentAreas, "lvwContentAreas");
    lvwContentAreas->setRootIsDecorated(false);
    lvwContentAreas->setUniformRowHeights(true);
    lvwContentAreas->setItemDelegate(new ContentAreaColors(lvwContentAreas, [this] { return m_oSettings.get(); }));
    lvwContentAreas->setMinimumSize(twX(3000), twY(1200));
    cmdHTMLContentArea = pictureButton(fraContentAreas, "cmdHTMLContentArea", tr("Content Area Properties"));
    least(cmdHTMLContentArea, 390, 390);
    auto *label9_1 = label(tr("F&ont Name"), fraContentAreas, "Label9_1");
    cboFontName = dropDown(fraContentAreas, "cboFontName");
    label9_1->setBuddy(cboFontName);
    least(cboFontName, 2500, 315);
    auto *label9_2 = label(tr("Font Si&ze"), fraContentAreas, "Label9_2");
    cboFontSize = dropDown(fraContentAreas, "cboFontSize");
    label9_2->setBuddy(cboFontSize);
    least(cboFontSize, 900, 315);
    QGridLayout *areas = lookGrid(fraContentAreas);
    // The list spans columns 0 to 5, of which the last takes the spare width, so the list widens
    // with the pane while the font controls beneath it keep their size.
    areas->addWidget(lvwContentAreas, 0, 0, 1, 6);
    areas->addWidget(cmdHTMLContentArea, 0, 6, Qt::AlignTop);
    areas->addWidget(label9_1, 1, 0);
    areas->addWidget(cboFontName, 1, 1);
    areas->setColumnMinimumWidth(2, twX(150));
    areas->addWidget(label9_2, 1, 3);
    areas->addWidget(cboFontSize, 1, 4);
    areas->setColumnStretch(5, 1);
    areas->setRowStretch(2, 1);

    // Advanced Options: the template file and its editor for a template of the user's own, the
    // body and link for one made here. The two sets never show together.
    labAdvanced[0] = label(tr("Te&mplate File"), fraOptions, "labAdvanced_0");
    txtHTMLFile = box(fraOptions, "txtHTMLFile");
    txtHTMLFile->setReadOnly(true);
    txtHTMLFile->setBackgroundRole(QPalette::Button);
    labAdvanced[0]->setBuddy(txtHTMLFile);
    least(txtHTMLFile, 4500, 315);
    cmdOpenHTMLFile = pictureButton(fraOptions, "cmdOpenHTMLFile", tr("Change the location of this template"));
    least(cmdOpenHTMLFile, 390, 390);
    labAdvanced[2] = label(tr("Open &with"), fraOptions, "labAdvanced_2");
    cboEditors = dropDown(fraOptions, "cboEditors");
    labAdvanced[2]->setBuddy(cboEditors);
    least(cboEditors, 2790, 315);
    cmdOpenEditor = new QPushButton(tr("&Open"), fraOptions);
    named(cmdOpenEditor, "cmdOpenEditor");
    least(cmdOpenEditor, 1290, 390);
    // The file and editor controls start hidden, which leaves the body controls as the set on
    // view. The casts give the braced list the single element type it needs.
    for (QWidget *w : {static_cast<QWidget *>(labAdvanced[0]), static_cast<QWidget *>(txtHTMLFile),
                       static_cast<QWidget *>(cmdOpenHTMLFile), static_cast<QWidget *>(labAdvanced[2]),
                       static_cast<QWidget *>(cboEditors), static_cast<QWidget *>(cmdOpenEditor)})
        w->hide();
    Label4 = label(tr("To customize the wording of this template, click Edit Body."), fraOptions, "Label4");
    // Wrapping makes the height of this tab depend on its width, which is why layoutControls asks
    // such a layout for its height at a given width. The minimum width keeps the text from being
    // squeezed into a tall, narrow column.
    Label4->setWordWrap(true);
    Label4->setMinimumWidth(twX(3200));
    cmdContent = new QPushButton(tr("Edit &Body..."), fraOptions);
    named(cmdContent, "cmdContent");
    least(cmdContent, 1500, 390);
    chkIncludeLink = check(tr("Include 'Published with Brevant' lin&k"), fraOptions, "chkIncludeLink");
    QGridLayout *options = lookGrid(fraOptions);
    // Rows 0 to 3 belong to the file set and rows 4 to 6 to the body set. Hidden widgets take no
    // room in a grid layout, so whichever set shows moves up to the top.
    options->addWidget(labAdvanced[0], 0, 0, 1, 3);
    options->addWidget(txtHTMLFile, 1, 0, 1, 2);
    options->addWidget(cmdOpenHTMLFile, 1, 2);
    options->addWidget(labAdvanced[2], 2, 0, 1, 3);
    options->addWidget(cboEditors, 3, 0);
    options->addWidget(cmdOpenEditor, 3, 1, Qt::AlignLeft);
    options->addWidget(Label4, 4, 0, 1, 3);
    options->addWidget(cmdContent, 5, 0, Qt::AlignLeft);
    options->addWidget(chkIncludeLink, 6, 0, 1, 3);
    options->setColumnStretch(1, 1);
    options->setRowStretch(7, 1);

    // Text tab
    QFrame *t = fraTextTemplate;
    // The Text, RSS and merge tabs use fixed form positions instead of layouts. What is set here
    // gives their starting places, and layoutControls later stretches them to the pane's width
    // while keeping most of their tops.
    auto *label1_3 = label(tr("&Template Location"), t, "Label1_3");
    formPlace(label1_3, 0, 0, 1320, 195);
    txtTextFile = box(t, "txtTextFile");
    label1_3->setBuddy(txtTextFile);
    formPlace(txtTextFile, 0, 300, 6090, 315);
    cmdTextFindTemplate = pictureButton(t, "cmdTextFindTemplate", tr("Open text file"));
    formPlace(cmdTextFindTemplate, 6150, 300, 390, 390);
    cmdTextNewTemplate = pictureButton(t, "cmdTextNewTemplate", tr("Edit"));
    formPlace(cmdTextNewTemplate, 6600, 300, 390, 390);
    chkWrap = check(tr("&Wrap characters in text email"), t, "chkWrap");
    formPlace(chkWrap, 0, 825, 2415, 240);
    labTextWidth = label(tr("&Number of characters per line in a text email"), t, "labTextWidth");
    // The width label and its box start disabled, in step with the wrap box, which starts
    // unchecked.
    labTextWidth->setEnabled(false);
    formPlace(labTextWidth, 300, 1200, 3150, 195);
    txtTextWidth = box(t, "txtTextWidth");
    txtTextWidth->setAlignment(Qt::AlignRight);
    txtTextWidth->setEnabled(false);
    labTextWidth->setBuddy(txtTextWidth);
    // The box stands at 3525 twips or 75 twips past the label, whichever is further right, so a
    // long translation pushes it along instead of running under it.
    txtTextWidth->setGeometry(qMax(twX(3525), labTextWidth->geometry().right() + twX(75)), twY(1125), twX(465), twY(315));
    chkTextSample = check(tr("Show Sample Data"), t, "chkTextSample");
    chkTextSample->setChecked(true);
    formPlace(chkTextSample, 5400, 1425, 1665, 315);
    labTextPreview = label(tr("Preview"), t, "labTextPreview");
    formPlace(labTextPreview, 0, 1575, 600, 195);
    txtTextPreview = new QPlainTextEdit(t);
    named(txtTextPreview, "txtTextPreview");
    txtTextPreview->setReadOnly(true);
    QFont courier(QStringLiteral("Courier"));
    // The hint makes Qt choose another typewriter font where Courier isn't installed. Text mail is
    // wrapped by counting characters, and lines show their true relative length only in such a
    // font.
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSizeF(9.75);
    txtTextPreview->setFont(courier);
    formPlace(txtTextPreview, 0, 1800, 7365, 2265);

    // RSS tab
    QFrame *r = fraRSSTemplate;
    auto *label1_0 = label(tr("Template &Location"), r, "Label1_0");
    formPlace(label1_0, 0, 0, 1320, 195);
    txtRSSTemplate = box(r, "txtRSSTemplate");
    txtRSSTemplate->setReadOnly(true);
    label1_0->setBuddy(txtRSSTemplate);
    formPlace(txtRSSTemplate, 0, 225, 6090, 315);
    cmdRSSFindTemplate = pictureButton(r, "cmdRSSFindTemplate", tr("Open text file"));
    formPlace(cmdRSSFindTemplate, 6150, 225, 390, 390);
    auto *label1_1 = label(tr("Ite&m Template"), r, "Label1_1");
    formPlace(label1_1, 0, 675, 1005, 195);
    txtItemTemplate = box(r, "txtItemTemplate");
    txtItemTemplate->setReadOnly(true);
    label1_1->setBuddy(txtItemTemplate);
    formPlace(txtItemTemplate, 0, 900, 6090, 315);
    cmdItemTemplate = pictureButton(r, "cmdItemTemplate", tr("Open text file"));
    formPlace(cmdItemTemplate, 6150, 900, 390, 390);

    // Merge Data Defaults tab
    Label7 = label(QString(), fraMerge, "Label7");
    Label7->setWordWrap(true);
    Label7->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    formPlace(Label7, 0, 0, 7365, 1050);
    lvwMerge = new QTreeWidget(fraMerge);
    named(lvwMerge, "lvwMerge");
    lvwMerge->setRootIsDecorated(false);
    lvwMerge->setUniformRowHeights(true);
    // With no triggers of its own, the list opens an editor only when asked by code, which the
    // click and double-click connections below do through EditMergeDefault.
    lvwMerge->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwMerge->setItemDelegate(new MergeCellEditor(lvwMerge, this));
    formPlace(lvwMerge, 0, 1125, 7365, 4500);

    // The handlers.
    connect(tabTemplate, &MyTab::AfterTabChange, this, &ctlTemplate::tabTemplate_AfterTabChange);
    connect(tabHTML, &MyTab::AfterTabChange, this, &ctlTemplate::tabHTML_AfterTabChange);
    connect(cmdOpenHTMLFile, &QToolButton::clicked, this, &ctlTemplate::cmdOpenHTMLFile_Click);
    connect(cmdOpenEditor, &QPushButton::clicked, this, &ctlTemplate::cmdOpenEditor_Click);
    connect(cmdRSSFindTemplate, &QToolButton::clicked, this, &ctlTemplate::cmdRSSFindTemplate_Click);
    connect(cmdItemTemplate, &QToolButton::clicked, this, &ctlTemplate::cmdItemTemplate_Click);
    connect(cmdTextFindTemplate, &QToolButton::clicked, this, &ctlTemplate::cmdTextFindTemplate_Click);
    connect(cmdTextNewTemplate, &QToolButton::clicked, this, &ctlTemplate::cmdTextNewTemplate_Click);
    // The wrap box uses toggled, which also fires when code changes the state; the two picture
    // boxes use clicked, which answers only to the user. Swapping them would run the picture
    // handlers whenever a template is loaded into the boxes.
    connect(chkWrap, &QCheckBox::toggled, this, &ctlTemplate::chkWrap_Click);
    connect(chkBackground, &QCheckBox::clicked, this, &ctlTemplate::chkBackground_Click);
    connect(chkLogo, &QCheckBox::clicked, this, &ctlTemplate::chkLogo_Click);
    // textChanged fires for text set by code as well, so a program that fills this box also leaves
    // it marked with "c".
    connect(txtTextFile, &QLineEdit::textChanged, this, [this] { txtTextFile->setProperty("Tag", QStringLiteral("c")); });
    connect(lvwMerge, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *, int column) {
        // The click signal comes on release, when the released button no longer counts; the test
        // leaves out a click made while another mouse button is still held down.
        if (column == 1 && QApplication::mouseButtons() == Qt::NoButton)
            EditMergeDefault();
    });
    // A double click opens the default for editing from either column, while a single click does
    // so only in the value column.
    connect(lvwMerge, &QTreeWidget::itemDoubleClicked, this, [this] { EditMergeDefault(); });
    lvwMerge->installEventFilter(this);
    connectLook();
}

void ctlTemplate::setUp()
{
    ErrorTrap trap(QStringLiteral("ctlTemplate_UserControl_Initialize"));
    // The handlers are already connected, and filling a list changes its current entry. The flag
    // is up for the whole of the filling, so that such changes can be told from the user's.
    m_bLoading = true;
    const QFontMetrics metrics(font());
    // Column widths follow the pane's font: the text's advance plus 8 pixels, with two blanks on
    // each side added by the callers.
    const auto sized = [&](const QString &text) { return metrics.horizontalAdvance(text) + 8; };
    const QString two = QStringLiteral("  ");
    trap.steps({
        [&] {
            const QStringList captions{tr("Content Area"), tr("Background Color"), tr("Text Color"), tr("Link Color"),
                                       tr("Font"),         tr("Show Titles"),      tr("Back To Top Link")};
            lvwContentAreas->setHeaderLabels(captions);
            // Column 4 is sized for ten wide letters instead of its short caption, as it has to
            // show font names.
            for (int i = 0; i < captions.size(); ++i)
                lvwContentAreas->setColumnWidth(
                    i, sized(i == 4 ? two + QString(10, QLatin1Char('X')) + two : two + captions.at(i) + two));
        },
        [&] {
            lvwMerge->setHeaderLabels({tr("Field"), tr("Default Value")});
            lvwMerge->setColumnWidth(0, sized(two + QString(20, QLatin1Char('X')) + two));
            lvwMerge->setColumnWidth(1, sized(two + QString(35, QLatin1Char('X')) + two));
        },
        [&] { WebBrowser1->Navigate(PreviewBrowser::BlankPage()); },
        [&] { cboHTMLPreview->addItems({tr("Issue"), tr("Archive"), tr("Calendar"), tr("Card")}); },
        [&] { LoadEditors(); },
        [&] { modExtLib::LoadFontNames(cboFontName); },
        [&] {
            // The list is cleared first, so running this step again leaves no size twice.
            cboFontSize->clear();
            for (int size : {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24})
                cboFontSize->addItem(QString::number(size));
        },
        [&] { cboHTMLPreview->setCurrentIndex(0); },
        [&] {
            // The number of tabs is set before the captions, which are addressed from 0. The
            // order, HTML, Text, RSS and merge data, is the order in which the frames are listed
            // elsewhere in this class.
            tabTemplate->setNumberOfTabs(4);
            const QStringList captions{tr("HTML"), tr("Text"), tr("RSS"), tr("Merge Data Defaults")};
            for (int i = 0; i < 4; ++i)
                tabTemplate->setCaption(i, captions.at(i));
        },
        [&] {
            tabHTML->setNumberOfTabs(4);
            const QStringList captions{tr("Borders and Colors"), tr("Pictures"), tr("Content Area Styles"),
                                       tr("Advanced Options")};
            for (int i = 0; i < 4; ++i)
                tabHTML->setCaption(i, captions.at(i));
        },
    });
    // The text-box family: selection on entry, the mouse mark, Enter moving on.
    for (QLineEdit *b : {txtTemplateName, txtHTMLFile, txtTextFile, txtTextWidth})
        watchFamily(b);
    m_bLoading = false;
}

// ---- Lifecycle ---------------------------------------------------------------------------------

void ctlTemplate::setWorkingFolder(const QString &folder)
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_WorkingFolder"), [&] {
        m_sWorkingFolder = folder;
        // The settings are created on the first call; later calls keep the same object and change
        // only its folder. After ShutDown a new call starts again with fresh settings.
        if (!m_oSettings)
            m_oSettings = std::make_unique<clsSettings>();
        m_oSettings->setWorkingFolder(folder);
    });
}

void ctlTemplate::Init()
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_Init"), [&] {
        // The table is opened on the shared main database, which therefore has to be in place
        // before Init is called. ShutDown closes the table again.
        m_oMergeDefault.open(modBrevant::m_oMainDatabase, QStringLiteral("MergeDefault"),
                             QStringLiteral("TemplateIDMergeDefaultField"));
    });
}

QString ctlTemplate::TemplateName() const
{
    // Returns what the box shows now, including what the user has typed, whereas m_sTemplateName
    // keeps the name last given to setTemplateName. The two differ once the user edits the name.
    return txtTemplateName->text();
}

void ctlTemplate::setTemplateName(const QString &name)
{
    m_sTemplateName = name;
    // Signals are held back until the function ends, so that putting a name in by code isn't taken
    // for typing by anything listening to the box.
    const QSignalBlocker quiet(txtTemplateName);
    txtTemplateName->setText(name);
}

void ctlTemplate::ShutDown()
{
    ErrorTrap trap(QStringLiteral("ctlTemplate_ShutDown"));
    trap.steps({
        [&] {
            // The current merge item is forgotten before the settings go. From then on the list's
            // delegate gets null and paints its cells in the ordinary way.
            m_oMergeItem = nullptr;
            m_oSettings.reset();
        },
        [&] {
            // The test lets ShutDown run when Init was never called, or a second time.
            if (m_oMergeDefault.isOpen())
                m_oMergeDefault.close();
        },
    });
}

// ---- Layout ------------------------------------------------------------------------------------

void ctlTemplate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

// Computes every position anew from the pane's size. The outer parts are reckoned in twips; the
// look tabs are reckoned in pixels, because they depend on measured text. Steps that read a
// control's present top or height keep that value, so only the horizontal places and widths change
// there.
void ctlTemplate::layoutControls()
{
    ErrorTrap trap(QStringLiteral("ctlTemplate_UserControl_Resize"));
    const int W = Twips::fromPixelsX(width());
    const int H = Twips::fromPixelsY(height());
    // Frames keep 150 twips free at the left, the right and the bottom, and start 840 down: with a
    // height of 6990, FH is 6000, and the frame runs from 840 to 6840.
    const int FW = W - 300;
    const int FH = H - 990;
    // A pane made smaller than its controls (while the window is built, or squeezed by the user)
    // gives them no room rather than an error box for each resize.
    const auto put = [](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(twX(left), twY(top), twX(qMax(0, width)), twY(qMax(0, height)));
    };
    const auto leftOf = [](QWidget *w) { return Twips::fromPixelsX(w->x()); };
    const auto topOf = [](QWidget *w) { return Twips::fromPixelsY(w->y()); };
    const auto heightOf = [](QWidget *w) { return Twips::fromPixelsY(w->height()); };
    // The look tabs lie under the inner tab strip, as tall as the tallest of them needs at the
    // pane's width (pixels from here on).
    const int lookWidth = twX(qMax(0, FW - 300));
    // The tabs' content starts 60 twips below the strip as it really is, since a larger font makes
    // the strip taller; 150 is the least.
    const int lookTop = qMax(twY(150), tabHTML->tabStrip()->y() + tabHTML->tabStrip()->height() + twY(60));
    int lookHeight = twY(1665);
    for (QFrame *f : {fraColors, fraPictures, fraContentAreas, fraOptions}) {
        QLayout *l = f->layout();
        // All four tabs get the height of the neediest one, so changing tabs doesn't move the
        // preview. A layout with wrapped text is asked for its height at this width, since its
        // minimum size alone doesn't take the width into account.
        lookHeight = qMax(lookHeight, l->hasHeightForWidth() ? l->totalHeightForWidth(lookWidth) : l->totalMinimumSize().height());
    }
    const int tabHTMLHeight = qMax(twY(2115), lookTop + lookHeight + twY(150));
    // The inner tabs are anchored to the bottom, ending 75 twips above the frame's lower edge.
    // When they need more height their top moves up, and the preview, which fills the space from
    // 450 twips down to 75 above them, becomes shorter, down to nothing.
    const int tabHTMLTop = twY(FH - 75) - tabHTMLHeight;
    // The look frames are siblings of the inner strip within the HTML frame, so the strip's own
    // top is added. All four share one rectangle.
    const auto putLook = [&](QFrame *f) { f->setGeometry(twX(150), tabHTMLTop + lookTop, lookWidth, lookHeight); };
    // Buttons at the right edge leave 75 twips free, and the field beside them ends 75 before the
    // button. With FW at 7700 a button runs from 7235 to 7625 and the RSS field is 7160 wide; the
    // text file field leaves room for two buttons.
    trap.steps({
        [&] {
            Label2->adjustSize();
            Label2->move(0, twY(75));
            // The name box starts beside the label's measured width, which is why adjustSize has
            // to come first.
            txtTemplateName->setGeometry(Label2->width() + twX(75), 0, twX(4500), twY(315));
        },
        [&] { put(tabTemplate, 0, 390, W, H - 390); },
        [&] { put(fraHTMLTemplate, 150, 840, FW, FH); },
        [&] { tabHTML->setGeometry(0, tabHTMLTop, twX(FW), tabHTMLHeight); },
        [&] { putLook(fraOptions); },
        [&] { putLook(fraContentAreas); },
        [&] { putLook(fraColors); },
        [&] { putLook(fraPictures); },
        [&] { WebBrowser1->setGeometry(0, twY(450), twX(FW), qMax(0, tabHTMLTop - twY(450 + 75))); },
        [&] { put(fraRSSTemplate, 150, 840, FW, FH); },
        [&] { put(cmdRSSFindTemplate, FW - 75 - 390, topOf(cmdRSSFindTemplate), 390, 390); },
        [&] { put(txtRSSTemplate, 0, topOf(txtRSSTemplate), FW - 75 - 390 - 75, heightOf(txtRSSTemplate)); },
        [&] { put(cmdItemTemplate, FW - 75 - 390, topOf(cmdItemTemplate), 390, 390); },
        [&] { put(txtItemTemplate, 0, topOf(txtItemTemplate), FW - 75 - 390 - 75, heightOf(txtItemTemplate)); },
        [&] { put(fraTextTemplate, 150, 840, FW, FH); },
        [&] { put(cmdTextNewTemplate, FW - 75 - 390, topOf(cmdTextNewTemplate), 390, 390); },
        [&] { put(cmdTextFindTemplate, FW - 75 - 390 - 75 - 390, topOf(cmdTextFindTemplate), 390, 390); },
        [&] { put(txtTextFile, 0, topOf(txtTextFile), FW - 75 - 390 - 75 - 390 - 75, heightOf(txtTextFile)); },
        [&] {
            // Right-aligned over the preview, wider where its text needs more than the form gave it.
            const int width = qMax(1665, Twips::fromPixelsX(chkTextSample->sizeHint().width()));
            // The top is 1485, so with its height of 315 the box ends exactly where the preview
            // starts, at 1800.
            put(chkTextSample, FW - width, 1800 - 315, width, 315);
        },
        [&] { put(txtTextPreview, 0, 1800, FW, FH - 1800); },
        [&] { put(fraMerge, 150, 840, FW, FH); },
        [&] { put(Label7, leftOf(Label7), topOf(Label7), FW, heightOf(Label7)); },
        [&] { put(lvwMerge, 0, 1125, FW, FH - 1125); },
        [&] {
            // An open default edit ends, stored, with the focus on the list.
            if (MergeEditing()) {
                // The list takes the focus before the editor closes. Qt passes the focus of a
                // vanishing widget to the next one in the tab order, which could lie outside the
                // pane.
                lvwMerge->setFocus();
                commitMergeEdit();
            }
        },
    });
    // Raising puts the frames above the tab strip they overlap. It changes only the stacking and
    // doesn't show a hidden frame, so the tab in view stays the same.
    for (QFrame *f : {fraHTMLTemplate, fraTextTemplate, fraRSSTemplate, fraMerge})
        f->raise();
}
