#include "main/templates/ctlTemplate.h"

#include "main/render/PreviewBrowser.h"
#include "main/render/modStripTags.h"
#include "main/ground/MyTab.h"
#include "main/ground/MainWindowHost.h"
#include "main/templates/frmTemplateTextBody.h"
#include "main/templates/modHtmlEditors.h"
#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsContentArea.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modCustomRoutines_FileDialogs.h"
#include "shared/util/modExtLib_Colors.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Registry.h"
#include "shared/util/modExtLib_System.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

namespace {

const QString SettingsKey = QStringLiteral("Software\\BVN\\2.0\\Settings");

// The three colour cells of the content-area list are painted in each area's colours, read
// afresh from the template's settings for every cell.
class ContentAreaColors : public QStyledItemDelegate
{
public:
    ContentAreaColors(QTreeWidget *list, std::function<clsSettings *()> settings)
        : QStyledItemDelegate(list), m_list(list), m_settings(std::move(settings))
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int column = index.column();
        clsSettings *settings = m_settings();
        if (column >= 1 && column <= 6 && settings) {
            clsContentAreas &areas = settings->ContentAreas();
            const QString name = index.sibling(index.row(), 0).data().toString();
            if (areas.IsContentArea(name)) {
                const auto area = areas.Item(name);
                const QPalette palette = m_list->palette();
                QColor back = palette.color(QPalette::Base);
                const auto colour = [](qint32 rgb) { return modExtLib::ColorToQColor(rgb); };
                if (column == 1 && area && area->BackgroundColor != -1)
                    back = colour(area->BackgroundColor);
                else if (column == 2)
                    back = area && area->TextColor != -1 ? colour(area->TextColor) : palette.color(QPalette::Text);
                else if (column == 3)
                    back = area && area->LinkColor != -1 ? colour(area->LinkColor)
                           : settings->m_lLinkColor != -1 ? colour(settings->m_lLinkColor)
                                                          : QColor(0, 0, 255);
                painter->fillRect(option.rect, back);
                // The cell shows its colour on the selected row too; the name cell shows the selection.
                QStyleOptionViewItem plain(option);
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
        if (index.column() != 1)
            return nullptr;
        auto *box = new QLineEdit(parent);
        box->setObjectName(QStringLiteral("txtMerge"));
        box->setFrame(false);
        box->setMaxLength(255);
        const int type = index.sibling(index.row(), 0).data(Qt::UserRole).toInt();
        if (type == 4)
            modExtLib::InstallKeyFilter(box, modExtLib::FilterWhole);
        else if (type == 7)
            modExtLib::InstallKeyFilter(box, modExtLib::FilterDecimal);
        box->installEventFilter(m_pane);
        return box;
    }

    // The pane handles the editor's keys and focus itself (Tab and Enter move to the next row,
    // Escape keeps the text, leaving stores it), so the delegate's own handling stays out.
    bool eventFilter(QObject *, QEvent *) override { return false; }

private:
    ctlTemplate *m_pane;
};

QString afterLastSlash(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString beforeLastSlash(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

// Writes the text whole through a temporary file renamed over the old one, so that a failed
// write leaves the old text as it was.
void writeTextFile(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw BvnError(75, QStringLiteral("Path/File access error: ") + path);
}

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
    buildControls();
    setUp();
    // The pane as a whole loses the focus when it moves from one of its controls to a control
    // outside it; a window merely losing activation is no such move.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old && now && (old == this || isAncestorOf(old)) && now != this && !isAncestorOf(now))
            Q_EMIT LostFocus();
    });
    for (QWidget *w : findChildren<QWidget *>()) {
        w->installEventFilter(this);
        m_keyPreviewed.insert(w);
    }
}

bool ctlTemplate::TakesF5(const QWidget *focus) const
{
    return focus && m_keyPreviewed.contains(focus);
}

ctlTemplate::~ctlTemplate() = default;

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
    Label2->setBuddy(txtTemplateName);
    tabTemplate = new MyTab(this);
    named(tabTemplate, "tabTemplate");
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
    fraColors = frame(h, "fraColors");
    fraPictures = frame(h, "fraPictures");
    fraContentAreas = frame(h, "fraContentAreas");
    fraOptions = frame(h, "fraOptions");
    for (QFrame *f : {fraColors, fraPictures, fraContentAreas, fraOptions})
        f->hide();
    {
        const int x = labAdvanced[1]->geometry().right() + twX(75);
        cboHTMLPreview->setGeometry(x, twY(30), twX(1500), qMax(twY(315), cboHTMLPreview->sizeHint().height()));
        chkHTMLSample->setGeometry(cboHTMLPreview->geometry().right() + twX(150), twY(60),
                                   chkHTMLSample->sizeHint().width(), chkHTMLSample->sizeHint().height());
    }

    // The look tabs are layouts that grow to their texts at any font; the form's twips are the
    // least each control gets.
    const auto least = [](QWidget *w, int width, int height) {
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
    colours->setColumnMinimumWidth(1, twX(200) - twX(75));
    const QStringList colourCaptions{tr("Bac&kground Color"), tr("&Accent Color"), tr("Te&xt Color"), tr("Li&nk Color")};
    const char *colourLabels[] = {"Label3_3", "Label3_0", "Label3_1", "Label3_2"};
    for (int i = 0; i < 4; ++i) {
        auto *l = label(colourCaptions.at(i), fraColors, colourLabels[i]);
        picColor[i] = label(QString(), fraColors, qPrintable(QStringLiteral("picColor_%1").arg(i)));
        picColor[i]->setAutoFillBackground(true);
        picColor[i]->setFrameShape(QFrame::Box);
        least(picColor[i], 600, 315);
        cmdColor[i] = pictureButton(fraColors, qPrintable(QStringLiteral("cmdColor_%1").arg(i)), QString());
        least(cmdColor[i], 390, 390);
        l->setBuddy(cmdColor[i]);
        // Each colour: its caption over its swatch and button, a gap to the next.
        const int column = 2 + 3 * i;
        colours->addWidget(l, 0, column, 1, 2);
        colours->addWidget(picColor[i], 1, column);
        colours->addWidget(cmdColor[i], 1, column + 1);
        colours->setColumnMinimumWidth(column + 2, twX(75));
    }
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
    for (QWidget *w : {static_cast<QWidget *>(labAdvanced[0]), static_cast<QWidget *>(txtHTMLFile),
                       static_cast<QWidget *>(cmdOpenHTMLFile), static_cast<QWidget *>(labAdvanced[2]),
                       static_cast<QWidget *>(cboEditors), static_cast<QWidget *>(cmdOpenEditor)})
        w->hide();
    Label4 = label(tr("To customize the wording of this template, click Edit Body."), fraOptions, "Label4");
    Label4->setWordWrap(true);
    Label4->setMinimumWidth(twX(3200));
    cmdContent = new QPushButton(tr("Edit &Body..."), fraOptions);
    named(cmdContent, "cmdContent");
    least(cmdContent, 1500, 390);
    chkIncludeLink = check(tr("Include 'Published with Brevant' lin&k"), fraOptions, "chkIncludeLink");
    QGridLayout *options = lookGrid(fraOptions);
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
    labTextWidth->setEnabled(false);
    formPlace(labTextWidth, 300, 1200, 3150, 195);
    txtTextWidth = box(t, "txtTextWidth");
    txtTextWidth->setAlignment(Qt::AlignRight);
    txtTextWidth->setEnabled(false);
    labTextWidth->setBuddy(txtTextWidth);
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
    connect(chkWrap, &QCheckBox::toggled, this, &ctlTemplate::chkWrap_Click);
    connect(chkBackground, &QCheckBox::clicked, this, &ctlTemplate::chkBackground_Click);
    connect(chkLogo, &QCheckBox::clicked, this, &ctlTemplate::chkLogo_Click);
    connect(txtTextFile, &QLineEdit::textChanged, this, [this] { txtTextFile->setProperty("Tag", QStringLiteral("c")); });
    connect(lvwMerge, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *, int column) {
        if (column == 1 && QApplication::mouseButtons() == Qt::NoButton)
            EditMergeDefault();
    });
    connect(lvwMerge, &QTreeWidget::itemDoubleClicked, this, [this] { EditMergeDefault(); });
    lvwMerge->installEventFilter(this);
    connectLook();
}

void ctlTemplate::setUp()
{
    ErrorTrap trap(QStringLiteral("ctlTemplate_UserControl_Initialize"));
    m_bLoading = true;
    const QFontMetrics metrics(font());
    const auto sized = [&](const QString &text) { return metrics.horizontalAdvance(text) + 8; };
    const QString two = QStringLiteral("  ");
    trap.steps({
        [&] {
            const QStringList captions{tr("Content Area"), tr("Background Color"), tr("Text Color"), tr("Link Color"),
                                       tr("Font"),         tr("Show Titles"),      tr("Back To Top Link")};
            lvwContentAreas->setHeaderLabels(captions);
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
            cboFontSize->clear();
            for (int size : {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24})
                cboFontSize->addItem(QString::number(size));
        },
        [&] { cboHTMLPreview->setCurrentIndex(0); },
        [&] {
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
        if (!m_oSettings)
            m_oSettings = std::make_unique<clsSettings>();
        m_oSettings->setWorkingFolder(folder);
    });
}

void ctlTemplate::Init()
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_Init"), [&] {
        m_oMergeDefault.open(modBrevant::m_oMainDatabase, QStringLiteral("MergeDefault"),
                             QStringLiteral("TemplateIDMergeDefaultField"));
    });
}

QString ctlTemplate::TemplateName() const
{
    return txtTemplateName->text();
}

void ctlTemplate::setTemplateName(const QString &name)
{
    m_sTemplateName = name;
    const QSignalBlocker quiet(txtTemplateName);
    txtTemplateName->setText(name);
}

void ctlTemplate::ShutDown()
{
    ErrorTrap trap(QStringLiteral("ctlTemplate_ShutDown"));
    trap.steps({
        [&] {
            m_oMergeItem = nullptr;
            m_oSettings.reset();
        },
        [&] {
            if (m_oMergeDefault.isOpen())
                m_oMergeDefault.close();
        },
    });
}

// ---- Tabs and keys -----------------------------------------------------------------------------

void ctlTemplate::tabTemplate_AfterTabChange(int index)
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_tabTemplate_AfterTabChange"), [&] {
        for (QFrame *f : {fraTextTemplate, fraHTMLTemplate, fraRSSTemplate, fraMerge})
            f->hide();
        if (index == 0) {
            fraHTMLTemplate->show();
        } else if (index == 1) {
            fraTextTemplate->show();
        } else if (index == 2) {
            fraRSSTemplate->show();
        } else if (index == 3) {
            Label7->setText(tr("If you use member data fields to personalize email, you can enter default text below "
                               "to provide text for those members who are missing data.")
                            + QStringLiteral("\n\n")
                            + tr("For example, if the Greeting text is missing for some members, you could enter "
                                 "'Valued Customer' as the default Greeting text to merge for those members."));
            fraMerge->show();
        }
    });
}

void ctlTemplate::tabHTML_AfterTabChange(int index)
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_tabHTML_AfterTabChange"), [&] {
        for (QFrame *f : {fraOptions, fraContentAreas, fraColors, fraPictures})
            f->hide();
        // A custom template shows its Template File label and has two look tabs only.
        const QList<QFrame *> order = !labAdvanced[0]->isHidden()
                                          ? QList<QFrame *>{fraContentAreas, fraOptions}
                                          : QList<QFrame *>{fraColors, fraPictures, fraContentAreas, fraOptions};
        if (index >= 0 && index < order.size()) {
            order.at(index)->show();
            order.at(index)->raise();
        }
    });
}

bool ctlTemplate::WinHook1_KeyDownHook(int shift)
{
    bool swallow = false;
    ErrorTrap::call(QStringLiteral("ctlTemplate_WinHook1_KeyDownHook"), [&] {
        if (shift == 2) {
            if (!Displayed || m_bDialogOpen)
                return;
            swallow = true;
            const int next = tabTemplate->ActiveTab() == tabTemplate->NumberOfTabs() - 1 ? 0 : tabTemplate->ActiveTab() + 1;
            tabTemplate->setActiveTab(next);
        } else {
            if (!MergeEditing())
                return;
            swallow = true;
            commitMergeEdit();
            QTreeWidgetItem *current = lvwMerge->currentItem();
            const int row = current ? lvwMerge->indexOfTopLevelItem(current) : -1;
            const int next = row + 1 >= lvwMerge->topLevelItemCount() ? 0 : row + 1;
            if (QTreeWidgetItem *item = lvwMerge->topLevelItem(next)) {
                lvwMerge->setCurrentItem(item);
                EditMergeDefault();
            }
        }
    });
    return swallow;
}

bool ctlTemplate::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    const QEvent::Type type = event->type();
    if (widget && widget == m_txtMerge && type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key->key() == Qt::Key_Tab && mods == Qt::NoModifier)
            return WinHook1_KeyDownHook(0);
    }
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && widget
        && widget == QApplication::focusWidget()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (type == QEvent::KeyPress) {
            if (key->key() == Qt::Key_Tab && (mods == Qt::NoModifier || mods == Qt::ControlModifier))
                return WinHook1_KeyDownHook(mods == Qt::ControlModifier ? 2 : 0);
            if (key->key() == Qt::Key_A && mods == Qt::ControlModifier) {
                if (qobject_cast<QLineEdit *>(widget) && !qobject_cast<QComboBox *>(widget->parentWidget())) {
                    modExtLib::SelectAllText(widget, true);
                    return true;
                }
                if (qobject_cast<QPlainTextEdit *>(widget)) {
                    modExtLib::SelectAllText(widget, true);
                    return true;
                }
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
                if (auto *box = qobject_cast<QLineEdit *>(widget); box && box->property("family").toBool()) {
                    textBoxKeyPress(box, key);
                    return true;
                }
                if (widget == m_txtMerge) {
                    // Enter stores the default and opens the next row's, shown in the list.
                    commitMergeEdit();
                    QTreeWidgetItem *current = lvwMerge->currentItem();
                    const int row = current ? lvwMerge->indexOfTopLevelItem(current) : -1;
                    const int next = row + 1 >= lvwMerge->topLevelItemCount() ? 0 : row + 1;
                    if (QTreeWidgetItem *item = lvwMerge->topLevelItem(next)) {
                        lvwMerge->setCurrentItem(item);
                        lvwMerge->scrollToItem(item);
                        EditMergeDefault();
                    }
                    return true;
                }
            }
        } else if (key->key() == Qt::Key_F5 && !key->isAutoRepeat()) {
            ShowHTMLTemplate();
            return true;
        }
        return false;
    }
    if (auto *box = qobject_cast<QLineEdit *>(watched); box && box->property("family").toBool()) {
        if (type == QEvent::FocusIn) {
            ErrorTrap::call(QStringLiteral("ctlTemplate_") + box->objectName() + QStringLiteral("_GotFocus"),
                            [&] { modExtLib::SelectAllText(box, false); });
        } else if (type == QEvent::MouseButtonPress) {
            box->setProperty("Tag", QStringLiteral("m"));
        } else if (type == QEvent::FocusOut) {
            textBoxFocusLost(box);
        }
    }
    if (watched == m_txtMerge && type == QEvent::FocusOut) {
        // Leaving the editor stores its text in the row being edited.
        commitMergeEdit();
    }
    return QWidget::eventFilter(watched, event);
}

void ctlTemplate::watchFamily(QLineEdit *box)
{
    box->setProperty("family", true);
}

void ctlTemplate::textBoxKeyPress(QLineEdit *box, QKeyEvent *)
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_") + box->objectName() + QStringLiteral("_KeyPress"), [&] {
        modExtLib::MoveOnAsTab(this);
        if (box == txtHTMLFile)
            ShowHTMLTemplate();
        else if (box == txtTextFile)
            ShowTextTemplate();
    });
}

void ctlTemplate::textBoxFocusLost(QLineEdit *box)
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_") + box->objectName() + QStringLiteral("_LostFocus"), [&] {
        box->setProperty("Tag", QString());
        if (box == txtTemplateName) {
            if (!box->text().isEmpty())
                Q_EMIT ChangeName(box->text());
            else
                box->setText(m_sTemplateName);
        } else if (box == txtHTMLFile) {
            ShowHTMLTemplate();
        }
    });
}

// ---- Layout ------------------------------------------------------------------------------------

void ctlTemplate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void ctlTemplate::layoutControls()
{
    ErrorTrap trap(QStringLiteral("ctlTemplate_UserControl_Resize"));
    const int W = Twips::fromPixelsX(width());
    const int H = Twips::fromPixelsY(height());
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
    const int lookTop = qMax(twY(150), tabHTML->tabStrip()->y() + tabHTML->tabStrip()->height() + twY(60));
    int lookHeight = twY(1665);
    for (QFrame *f : {fraColors, fraPictures, fraContentAreas, fraOptions}) {
        QLayout *l = f->layout();
        lookHeight = qMax(lookHeight, l->hasHeightForWidth() ? l->totalHeightForWidth(lookWidth) : l->totalMinimumSize().height());
    }
    const int tabHTMLHeight = qMax(twY(2115), lookTop + lookHeight + twY(150));
    const int tabHTMLTop = twY(FH - 75) - tabHTMLHeight;
    const auto putLook = [&](QFrame *f) { f->setGeometry(twX(150), tabHTMLTop + lookTop, lookWidth, lookHeight); };
    trap.steps({
        [&] {
            Label2->adjustSize();
            Label2->move(0, twY(75));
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
            put(chkTextSample, FW - width, 1800 - 315, width, 315);
        },
        [&] { put(txtTextPreview, 0, 1800, FW, FH - 1800); },
        [&] { put(fraMerge, 150, 840, FW, FH); },
        [&] { put(Label7, leftOf(Label7), topOf(Label7), FW, heightOf(Label7)); },
        [&] { put(lvwMerge, 0, 1125, FW, FH - 1125); },
        [&] {
            // An open default edit ends, stored, with the focus on the list.
            if (MergeEditing()) {
                lvwMerge->setFocus();
                commitMergeEdit();
            }
        },
    });
    for (QFrame *f : {fraHTMLTemplate, fraTextTemplate, fraRSSTemplate, fraMerge})
        f->raise();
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
            int found = -1;
            for (const QString &name : {m_sFontName, QStringLiteral("Arial")}) {
                for (int i = 0; i < cboFontName->count() && found < 0; ++i)
                    if (cboFontName->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
                        found = i;
                if (found >= 0)
                    break;
            }
            cboFontName->setCurrentIndex(found >= 0 ? found : (cboFontName->count() > 0 ? 0 : -1));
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
        row->setText(4, area->FontName.size() >= minimumFontNameLength ? area->FontName : m_oSettings->m_sFontName);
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
        [&] { WebBrowser1->Navigate(chosen); },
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

// ---- Text e-mail template ----------------------------------------------------------------------

QString ctlTemplate::TextFile() const
{
    return txtTextFile->text();
}

void ctlTemplate::setTextFile(const QString &path)
{
    txtTextFile->setText(path);
}

qint32 ctlTemplate::TextWidth() const
{
    qint32 width = 0;
    ErrorTrap::call(QStringLiteral("ctlTemplate_TextWidth"), [&] {
        if (!chkWrap->isChecked())
            return;
        bool ok = false;
        const double value = txtTextWidth->text().trimmed().toDouble(&ok);
        if (!ok)
            return;
        const double rounded = std::nearbyint(value); // the default rounding sends a half to the even neighbour
        if (rounded > 2147483647.0 || rounded < -2147483648.0)
            throw BvnError(6, QStringLiteral("Overflow"));
        width = qint32(rounded);
    });
    return width;
}

void ctlTemplate::setTextWidth(qint32 width)
{
    m_lWrapWidth = width;
    if (chkWrap->isChecked() == (width != 0))
        chkWrap_Click(); // the box keeps its state, the width shows all the same
    else
        chkWrap->setChecked(width != 0);
}

void ctlTemplate::chkWrap_Click()
{
    const bool on = chkWrap->isChecked();
    labTextWidth->setEnabled(on);
    txtTextWidth->setText(on ? QString::number(m_lWrapWidth != 0 ? m_lWrapWidth : 65) : QString());
    txtTextWidth->setEnabled(on);
}

void ctlTemplate::cmdTextFindTemplate_Click()
{
    ErrorTrap trap(QStringLiteral("ctlTemplate_cmdTextFindTemplate_Click"));
    QString chosen;
    trap.steps({
        [&] {
            chosen = modCustomRoutines::GetOpenFileName(tr("Text File"),
                                                        tr("Text Files (*.txt)") + QChar(0) + QStringLiteral("*.txt"),
                                                        QStringLiteral("Last Directory"), QString(), window());
        },
        [&] {
            if (!chosen.isEmpty())
                txtTextFile->setText(chosen);
        },
        [&] {
            if (!chosen.isEmpty())
                txtTextPreview->setPlainText(modExtLib::ReadTextFile(chosen));
        },
    });
}

QString ctlTemplate::TextTemplateFileName(const QString &templateName)
{
    QString name = templateName;
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127
            || QStringLiteral(":*?\"<>|").contains(c))
            c = QLatin1Char('_');
    // A leading dot would hide the file, and ".." would name the folder above.
    for (int i = 0; i < name.size() && name.at(i) == QLatin1Char('.'); ++i)
        name[i] = QLatin1Char('_');
    return name + QStringLiteral(".txt");
}

void ctlTemplate::cmdTextNewTemplate_Click()
{
    QWidget *host = window();
    MainWindowHost *main = MainWindowHost::of(host);
    const auto hideSnapshot = [host] {
        if (auto *picture = host->findChild<QWidget *>(QStringLiteral("picSnapshot")))
            picture->hide();
    };
    // The tree's still picture goes before an error is reported, so that it never stays.
    ErrorTrap trap(QStringLiteral("ctlTemplate_cmdTextNewTemplate_Click"),
                   [hideSnapshot](qint32 number, const QString &description, const QString &procedure,
                                  const QString &extra) {
                       hideSnapshot();
                       return modBrevant::ReportError(number, description, procedure, extra);
                   });
    QString start;
    QString edited;
    bool saved = false;
    trap.steps({
        [&] {
            if (main)
                main->TakeSnapshot();
        },
        [&] {
            const QString textFile = txtTextFile->text();
            if (modExtLib::FileExists(textFile) && QFileInfo(textFile).isFile())
                start = modExtLib::ReadTextFile(textFile);
            else if (modExtLib::FileExists(txtHTMLFile->text()) && QFileInfo(txtHTMLFile->text()).isFile())
                start = modStripTags::StripTags(modExtLib::ReadTextFile(txtHTMLFile->text()));
        },
        [&] {
            frmTemplateTextBody editor(host);
            editor.TextBody = start;
            // Cancel writes nothing: the text is taken only from "Save and Close".
            saved = editor.exec() == QDialog::Accepted;
            edited = editor.TextBody;
        },
    });
    if (!trap.hasLeft() && saved && !edited.isEmpty()) {
        const QString textFile = txtTextFile->text();
        if (modExtLib::FileExists(textFile) && QFileInfo(textFile).isFile()) {
            trap.steps({
                [&] { writeTextFile(textFile, edited); },
                [&] { txtTextPreview->setPlainText(edited); },
            });
        } else {
            QString folder;
            QString path;
            trap.steps({
                [&] {
                    const QVariant last = modExtLib::ReadRegValue(SettingsKey, QStringLiteral("Last Template Directory"));
                    folder = last.toString();
                    if (!last.isValid() || folder.isEmpty() || !QFileInfo(folder).isDir()) {
                        folder = modExtLib::AddBackslash(modBrevant::GetFolder(modBrevant::AppDataFolder))
                                 + QStringLiteral("Brevant");
                        modExtLib::WriteRegValue(SettingsKey, QStringLiteral("Last Template Directory"),
                                                 modExtLib::RemoveBackslash(folder), 1);
                    }
                },
                [&] {
                    path = modExtLib::AddBackslash(folder) + TextTemplateFileName(txtTemplateName->text());
                    writeTextFile(path, edited);
                },
                [&] {
                    txtTextFile->setText(path);
                    txtTextPreview->setPlainText(edited);
                },
            });
        }
    }
    ErrorTrap::call(QStringLiteral("ctlTemplate_cmdTextNewTemplate_Click"), [&] {
        if (main)
            main->HideSnapshotAfterDialog();
        else
            hideSnapshot();
    });
}

// ---- Merge-data defaults -----------------------------------------------------------------------

void ctlTemplate::LoadMergeFields()
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_LoadMergeFields"), [&] {
        const Db db = modBrevant::m_oMainDatabase;
        const QList<Db::Field> fields = db.fields(QStringLiteral("Member"));
        // An open edit ends before its row goes.
        commitMergeEdit();
        m_oMergeItem = nullptr;
        lvwMerge->clear();
        for (const Db::Field &field : fields) {
            if (field.name.startsWith(QLatin1Char('_')))
                continue;
            if (field.name.compare(QLatin1String("DateOfBirth"), Qt::CaseInsensitive) == 0
                || field.name.compare(QLatin1String("MemberID"), Qt::CaseInsensitive) == 0
                || field.name.compare(QLatin1String("MailingListID"), Qt::CaseInsensitive) == 0)
                continue;
            auto *row = new QTreeWidgetItem(lvwMerge);
            row->setText(0, field.name);
            row->setFlags(row->flags() | Qt::ItemIsEditable);
            QString value;
            if (m_oMergeDefault.isOpen())
                if (const std::optional<QSqlRecord> stored = m_oMergeDefault.Seek({m_lTemplateID, field.name}))
                    value = stored->value(QStringLiteral("MergeDefaultValue")).toString();
            row->setText(1, value);
            row->setData(0, Qt::UserRole, field.type);
        }
    });
}

void ctlTemplate::EditMergeDefault()
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_lvwMerge_MouseUp"), [&] {
        QTreeWidgetItem *row = lvwMerge->currentItem();
        if (!row)
            return;
        if (MergeEditing())
            commitMergeEdit();
        const bool hadFocus = m_txtMerge && m_txtMerge->hasFocus();
        m_oMergeItem = row;
        lvwMerge->openPersistentEditor(row, 1);
        m_txtMerge = lvwMerge->findChild<QLineEdit *>(QStringLiteral("txtMerge"));
        if (!m_txtMerge)
            return;
        m_txtMerge->setText(row->text(1));
        m_txtMerge->setFocus();
        if (!hadFocus)
            m_txtMerge->selectAll();
    });
}

void ctlTemplate::commitMergeEdit()
{
    if (!m_txtMerge || !m_oMergeItem)
        return;
    QPointer<QLineEdit> box = m_txtMerge;
    m_txtMerge = nullptr;
    m_oMergeItem->setText(1, box->text());
    // The closed editor goes later; until then it must not pass for the open one.
    box->setObjectName(QString());
    lvwMerge->closePersistentEditor(m_oMergeItem, 1);
}
