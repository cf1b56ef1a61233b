#include "main/editor/frmNewContent.h"

#include "main/ground/Calendar.h"
#include "platform/Codec1252.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextControl.h"
#include "platform/richtext/RichTextDoc.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSqlRecord>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

frmNewContent::frmNewContent(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmNewContent"));
    setWindowTitle(QStringLiteral("Article Content"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The window's two layouts share one grid: in the ordinary layout the title's row is all
    // of the upper area; for an activity the calendar stands at the left of the title, the
    // location, the times and two notes. Hidden rows and columns take no room, so the mode
    // only shows or hides controls (layoutForMode). The twips of the design are minimums.
    const auto tx = [](double twips) { return Twips::toPixelsX(twips); };
    const auto ty = [](double twips) { return Twips::toPixelsY(twips); };
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(tx(75), 0, tx(75), ty(75));
    layout->setSpacing(ty(75));

    auto *barRow = new QHBoxLayout;
    TXButtonBar1 = new QToolBar(central);
    TXButtonBar1->setObjectName(QStringLiteral("TXButtonBar1"));
    Toolbar1 = new QToolBar(central);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    barRow->addWidget(TXButtonBar1);
    barRow->addWidget(Toolbar1);
    barRow->addStretch(1);
    layout->addLayout(barRow);

    auto *upper = m_upperArea = new QGridLayout;
    upper->setHorizontalSpacing(tx(75));
    upper->setVerticalSpacing(ty(60));
    // The title's label; the activity's controls beside and under it are made with their
    // handlers by CreateActivityControls, once the window's frame stands.
    Label1 << new QLabel(QStringLiteral("Content Title"), central);
    Label1[0]->setObjectName(QStringLiteral("Label1_0"));
    Label1[0]->setTextFormat(Qt::PlainText);
    txtTitle = new QLineEdit(central);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    txtTitle->setMaxLength(100);
    Label1[0]->setBuddy(txtTitle);
    // The title box starts 1275 twips from the left in the ordinary layout.
    Label1[0]->setMinimumWidth(tx(1275 - 75 - 75));
    upper->addWidget(Label1[0], 0, 1);
    upper->addWidget(txtTitle, 0, 2, 1, 2);
    upper->setColumnStretch(3, 1);
    layout->addLayout(upper);

    TXTextControl1 = new RichTextControl(central);
    TXTextControl1->setObjectName(QStringLiteral("TXTextControl1"));
    layout->addWidget(TXTextControl1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(tx(150));
    buttons->addStretch(1);
    cmdOK = new QPushButton(QStringLiteral("&Save and Close"), central);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), central);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {cmdOK, cmdCancel}) {
        b->setMinimumSize(tx(1365), ty(390));
        b->setAutoDefault(false);
    }
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    setCentralWidget(central);
    // The calendar, the location and time boxes with their labels, in the grid beside the
    // title (they set the tab order from the title to the text).
    CreateActivityControls();
    Label1 << Label1_1 << Label1_2 << Label1_3 << Label1_4 << Label1_5;
    setTabOrder(TXTextControl1->editor(), cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    layoutForMode();

    // The window's size limits: never smaller than 700 x 450 pixels, never larger than the
    // screen (set again when the window is shown on its screen).
    setMinimumSize(700, 450);

    buildMenus();
    buildToolbar();

    connect(cmdCancel, &QPushButton::clicked, this, [this] { runCommand("cmdCancel_Click"); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { runCommand("cmdOK_Click"); });
    // Cancel is the window's cancel button: Esc presses it wherever the focus is.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, cmdCancel, &QPushButton::click);
    // A date chosen in the calendar is a change as the location and the times are: the dates
    // go back to the caller with the save.
    connect(Calendar1, &Calendar::Changed, this, &frmNewContent::ActivityField_Change);
    connect(Calendar1, &Calendar::DayChanged, this, &frmNewContent::ActivityField_Change);

    TXTextControl1->setPasteHook([this](RichTextControl &) { return SubClass1_Paste(); });
    TXTextControl1->editor()->viewport()->installEventFilter(this);
    connect(TXTextControl1, &RichTextControl::Change, this, &frmNewContent::TXTextControl1_Change);
    connect(TXTextControl1, &RichTextControl::Error, this, &frmNewContent::TXTextControl1_Error, Qt::DirectConnection);
    connect(TXTextControl1, &RichTextControl::FieldSetCursor, this, &frmNewContent::TXTextControl1_FieldSetCursor,
            Qt::DirectConnection);
    connect(TXTextControl1, &RichTextControl::KeyDown, this, &frmNewContent::TXTextControl1_KeyDown,
            Qt::DirectConnection);
    connect(TXTextControl1, &RichTextControl::KeyUp, this, &frmNewContent::TXTextControl1_KeyUp, Qt::DirectConnection);
    connect(TXTextControl1, &RichTextControl::MouseDown, this, &frmNewContent::TXTextControl1_MouseDown);
    connect(TXTextControl1, &RichTextControl::PosChange, this, &frmNewContent::TXTextControl1_PosChange);
}

frmNewContent::~frmNewContent()
{
    if (m_bHookOn)
        qApp->removeEventFilter(this);
}

clsSettings *frmNewContent::m_oSettings()
{
    if (!m_settings)
        m_settings = std::make_unique<clsSettings>();
    return m_settings.get();
}

void frmNewContent::setWorkingFolder(const QString &folder)
{
    m_sWorkingFolder = modExtLib::AddSlash(QDir::fromNativeSeparators(folder));
    // A settings file that cannot be read is reported; the window goes on with what loaded.
    ErrorTrap::call(QStringLiteral("frmNewContent_WorkingFolder"),
                    [&] { m_oSettings()->setWorkingFolder(m_sWorkingFolder); });
}

void frmNewContent::setPublicationID(qint32 id)
{
    ErrorTrap::call(QStringLiteral("frmNewContent_PublicationID"), [&] { m_oSettings()->setPublicationID(id); });
}

void frmNewContent::setTemplateID(qint32 id)
{
    ErrorTrap::call(QStringLiteral("frmNewContent_TemplateID"), [&] { m_oSettings()->setTemplateID(id); });
}

QAction *frmNewContent::addItem(QMenu *menu, const char *name, const QString &caption, const char *command)
{
    auto *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (command)
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
    return action;
}

bool frmNewContent::runCommand(const char *name)
{
    const QByteArray signature = QByteArray(name) + "()";
    const int index = metaObject()->indexOfMethod(signature.constData());
    if (index < 0)
        return false;
    return metaObject()->method(index).invoke(this, Qt::DirectConnection);
}

bool frmNewContent::runCommand(const char *name, int argument)
{
    int index = metaObject()->indexOfMethod((QByteArray(name) + "(int)").constData());
    if (index < 0)
        index = metaObject()->indexOfMethod((QByteArray(name) + "(qint32)").constData());
    if (index < 0)
        return false;
    return metaObject()->method(index).invoke(this, Qt::DirectConnection, Q_ARG(int, argument));
}

void frmNewContent::buildMenus()
{
    QMenuBar *bar = menuBar();

    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuOpenTemplate = addItem(mnuFile, "mnuOpenTemplate", QStringLiteral("&Open Layout"), "mnuOpenTemplate_Click");
    mnuSaveTemplate = addItem(mnuFile, "mnuSaveTemplate", QStringLiteral("Save as &Layout"), "mnuSaveTemplate_Click");
    mnuFile->addSeparator();
    QAction *save = addItem(mnuFile, "mnuSave", QStringLiteral("&Save and Close"), "mnuSave_Click");
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    addItem(mnuFile, "mnuClose", QStringLiteral("Cancel"), "mnuClose_Click");

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditUndo = addItem(mnuEdit, "mnuEditUndo", QStringLiteral("&Undo"));
    mnuEditUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuEditRedo = addItem(mnuEdit, "mnuEditRedo", QStringLiteral("&Redo"));
    mnuEdit->addSeparator();
    mnuEditHyperlink = addItem(mnuEdit, "mnuEditHyperlink", QStringLiteral("Hyperlin&k..."), "mnuEditHyperlink_Click");
    mnuEdit->addSeparator();
    mnuEditCut = addItem(mnuEdit, "mnuEditCut", QStringLiteral("Cu&t"));
    mnuEditCopy = addItem(mnuEdit, "mnuEditCopy", QStringLiteral("&Copy"));
    mnuEditPaste = addItem(mnuEdit, "mnuEditPaste", QStringLiteral("&Paste"));
    mnuInsertHTML = addItem(mnuEdit, "mnuInsertHTML", QStringLiteral("Paste &HTML"));
    mnuEdit->addSeparator();
    mnuEditFind = addItem(mnuEdit, "mnuEditFind", QStringLiteral("&Find..."));
    mnuEditFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuEditReplace = addItem(mnuEdit, "mnuEditReplace", QStringLiteral("Replace..."));
    mnuEditReplace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    mnuEdit->addSeparator();
    mnuEditSelectAll = addItem(mnuEdit, "mnuEditSelectAll", QStringLiteral("Select &All"));
    mnuEditSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmNewContent::mnuEdit_Click);
    connect(mnuEditUndo, &QAction::triggered, this, &frmNewContent::mnuEditUndo_Click);
    connect(mnuEditRedo, &QAction::triggered, this, &frmNewContent::mnuEditRedo_Click);
    connect(mnuEditCut, &QAction::triggered, this, &frmNewContent::mnuEditCut_Click);
    connect(mnuEditCopy, &QAction::triggered, this, &frmNewContent::mnuEditCopy_Click);
    connect(mnuEditPaste, &QAction::triggered, this, &frmNewContent::mnuEditPaste_Click);
    connect(mnuInsertHTML, &QAction::triggered, this, &frmNewContent::mnuInsertHTML_Click);
    connect(mnuEditFind, &QAction::triggered, this, &frmNewContent::mnuEditFind_Click);
    connect(mnuEditReplace, &QAction::triggered, this, &frmNewContent::mnuEditReplace_Click);
    connect(mnuEditSelectAll, &QAction::triggered, this, &frmNewContent::mnuEditSelectAll_Click);

    mnuInsert = bar->addMenu(QStringLiteral("&Insert"));
    mnuInsert->setObjectName(QStringLiteral("mnuInsert"));
    mnuInsertImage = addItem(mnuInsert, "mnuInsertImage", QStringLiteral("&Picture..."), "mnuInsertImage_Click");
    mnuInsert->addSeparator();
    mnuInsertHyperlink =
        addItem(mnuInsert, "mnuInsertHyperlink", QStringLiteral("&Hyperlink..."), "mnuInsertHyperlink_Click");
    mnuInsertHyperlink->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    mnuInsertCalendar =
        addItem(mnuInsert, "mnuInsertCalendar", QStringLiteral("&Calendar Activities"), "mnuInsertCalendar_Click");
    mnuInsert->addSeparator();
    mnuInsertBrevantTags = mnuInsert->addMenu(QStringLiteral("&Brevant Tags"));
    mnuInsertBrevantTags->setObjectName(QStringLiteral("mnuInsertBrevantTags"));
    mnuMemberDataTags = mnuInsert->addMenu(QStringLiteral("Merge &Data (from Member info)"));
    mnuMemberDataTags->setObjectName(QStringLiteral("mnuMemberDataTags"));
    connect(mnuInsert, &QMenu::aboutToShow, this, &frmNewContent::mnuInsert_Click);

    mnuFormat = bar->addMenu(QStringLiteral("F&ormat"));
    mnuFormat->setObjectName(QStringLiteral("mnuFormat"));
    mnuFormatCharacter =
        addItem(mnuFormat, "mnuFormatCharacter", QStringLiteral("&Font..."), "mnuFormatCharacter_Click");
    mnuFormatTColor = addItem(mnuFormat, "mnuFormatTColor", QStringLiteral("&Text Color..."), "mnuFormatTColor_Click");
    // The article options; which of them show, their entries and their marks come with the
    // content the window edits (Form_Load).
    mnuFormatDash1 = mnuFormat->addSeparator();
    mnuContentArea = mnuFormat->addMenu(QStringLiteral("Content Area"));
    mnuContentArea->setObjectName(QStringLiteral("mnuContentArea"));
    mnuContentAreaList << addItem(mnuContentArea, "mnuContentAreaList", QStringLiteral("(default)"));
    mnuContentAreaList[0]->setCheckable(true);
    mnuContentAreaList[0]->setChecked(true);
    mnuContentAreaList[0]->setData(QStringLiteral("(default)"));
    connect(mnuContentAreaList[0], &QAction::triggered, this, [this] { runCommand("mnuContentAreaList_Click", 0); });
    mnuTemplates = mnuFormat->addMenu(QStringLiteral("Subte&mplate"));
    mnuTemplates->setObjectName(QStringLiteral("mnuTemplates"));
    mnuHTMLNoTemplate =
        addItem(mnuTemplates, "mnuHTMLNoTemplate", QStringLiteral("No subtemplate"), "mnuHTMLNoTemplate_Click");
    mnuHTMLNoTemplate->setCheckable(true);
    mnuHTMLNoTemplate->setChecked(true);
    mnuTemplates->addSeparator();
    mnuArticleTemplate << addItem(mnuTemplates, "mnuArticleTemplate", QStringLiteral("ArticleTemplate"));
    mnuArticleTemplate[0]->setCheckable(true);
    connect(mnuArticleTemplate[0], &QAction::triggered, this, [this] { runCommand("mnuArticleTemplate_Click", 0); });
    mnuDisplayInHTMLContentAreaList = addItem(mnuFormat, "mnuDisplayInHTMLContentAreaList",
                                              QStringLiteral("Include in &HTML content area list"),
                                              "mnuDisplayInHTMLContentAreaList_Click");
    mnuDisplayInTextContentAreaList = addItem(mnuFormat, "mnuDisplayInTextContentAreaList",
                                              QStringLiteral("&Include in Text content area list"),
                                              "mnuDisplayInTextContentAreaList_Click");
    mnuFormatDash5 = mnuFormat->addSeparator();
    mnuShowTitle = addItem(mnuFormat, "mnuShowTitle", QStringLiteral("&Show Title"), "mnuShowTitle_Click");
    mnuBackToTopLink =
        addItem(mnuFormat, "mnuBackToTopLink", QStringLiteral("&Back to Top link"), "mnuBackToTopLink_Click");
    mnuPreserveFont = addItem(mnuFormat, "mnuPreserveFont", QStringLiteral("&Preserve Font"), "mnuPreserveFont_Click");
    mnuFormatDash4 = mnuFormat->addSeparator();
    mnuAuthor = mnuFormat->addMenu(QStringLiteral("&Author"));
    mnuAuthor->setObjectName(QStringLiteral("mnuAuthor"));
    mnuAuthorName << addItem(mnuAuthor, "mnuAuthorName", QStringLiteral("AuthorName"));
    mnuAuthorName[0]->setCheckable(true);
    connect(mnuAuthorName[0], &QAction::triggered, this, [this] { runCommand("mnuAuthorName_Click", 0); });
    // The marks are the handlers' to set: a click changes nothing by itself.
    for (QAction *a : {mnuDisplayInHTMLContentAreaList, mnuDisplayInTextContentAreaList, mnuShowTitle,
                       mnuBackToTopLink, mnuPreserveFont})
        a->setCheckable(true);
    // Hidden until the content shows that they apply.
    for (QAction *a : {mnuContentArea->menuAction(), mnuTemplates->menuAction(), mnuFormatDash4, mnuAuthor->menuAction()})
        a->setVisible(false);
    connect(mnuFormat, &QMenu::aboutToShow, this, &frmNewContent::mnuFormat_Click);

    mnuTables = bar->addMenu(QStringLiteral("&Tables"));
    mnuTables->setObjectName(QStringLiteral("mnuTables"));
    mnuTable = mnuTables->addMenu(QStringLiteral("&Table"));
    mnuTable->setObjectName(QStringLiteral("mnuTable"));
    mnuTableInsertTable =
        addItem(mnuTable, "mnuTableInsertTable", QStringLiteral("&Insert..."), "mnuTableInsertTable_Click");
    mnuTableProperties =
        addItem(mnuTable, "mnuTableProperties", QStringLiteral("Show &Borders"), "mnuTableProperties_Click");
    mnuWidenToPage =
        addItem(mnuTable, "mnuWidenToPage", QStringLiteral("&Widen Table to Width of Page"), "mnuWidenToPage_Click");
    mnuUseWidths = addItem(mnuTable, "mnuUseWidths", QStringLiteral("&Use Exact Table Widths (measured in pixels)"),
                           "mnuUseWidths_Click");
    mnuUseWidths->setCheckable(true);
    mnuTable->addSeparator();
    mnuTableDeleteTable =
        addItem(mnuTable, "mnuTableDeleteTable", QStringLiteral("&Delete Table"), "mnuTableDeleteTable_Click");
    mnuRow = mnuTables->addMenu(QStringLiteral("&Row"));
    mnuRow->setObjectName(QStringLiteral("mnuRow"));
    mnuTableInsertTableRowAbove = addItem(mnuRow, "mnuTableInsertTableRowAbove", QStringLiteral("Insert Row &Above"),
                                          "mnuTableInsertTableRowAbove_Click");
    mnuTableInsertTableRowBelow = addItem(mnuRow, "mnuTableInsertTableRowBelow", QStringLiteral("Insert Row &Below"),
                                          "mnuTableInsertTableRowBelow_Click");
    mnuRow->addSeparator();
    mnuTableDeleteRows =
        addItem(mnuRow, "mnuTableDeleteRows", QStringLiteral("Delete Row"), "mnuTableDeleteRows_Click");
    mnuColumn = mnuTables->addMenu(QStringLiteral("&Column"));
    mnuColumn->setObjectName(QStringLiteral("mnuColumn"));
    mnuTableInsertTableColumnToTheLeft =
        addItem(mnuColumn, "mnuTableInsertTableColumnToTheLeft", QStringLiteral("Insert Column to the &Left"),
                "mnuTableInsertTableColumnToTheLeft_Click");
    mnuTableInsertTableColumnToTheRight =
        addItem(mnuColumn, "mnuTableInsertTableColumnToTheRight", QStringLiteral("Insert Column to the &Right"),
                "mnuTableInsertTableColumnToTheRight_Click");
    mnuSpreadColumns =
        addItem(mnuColumn, "mnuSpreadColumns", QStringLiteral("Spread Columns &Evenly"), "mnuSpreadColumns_Click");
    mnuColumn->addSeparator();
    mnuTableDeleteColumn =
        addItem(mnuColumn, "mnuTableDeleteColumn", QStringLiteral("Delete Column"), "mnuTableDeleteColumn_Click");
    mnuFormatBColor = addItem(mnuTables, "mnuFormatBColor", QStringLiteral("Cell &Background Color..."),
                              "mnuFormatBColor_Click");
    connect(mnuTables, &QMenu::aboutToShow, this, &frmNewContent::mnuTables_Click);

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuContents = addItem(mnuHelp, "mnuContents", QStringLiteral("Using the Brevant Editor"), "mnuContents_Click");

    // The two popups are never in the menu bar.
    mnuMyEditPopUp = new QMenu(this);
    mnuMyEditPopUp->setObjectName(QStringLiteral("mnuMyEditPopUp"));
    mnuEditPopUpCut = addItem(mnuMyEditPopUp, "mnuEditPopUpCut", QStringLiteral("Cut"));
    mnuEditPopUpCopy = addItem(mnuMyEditPopUp, "mnuEditPopUpCopy", QStringLiteral("Copy"));
    mnuEditPopUpPaste = addItem(mnuMyEditPopUp, "mnuEditPopUpPaste", QStringLiteral("Paste"));
    connect(mnuEditPopUpCut, &QAction::triggered, this, &frmNewContent::mnuEditPopUpCut_Click);
    connect(mnuEditPopUpCopy, &QAction::triggered, this, &frmNewContent::mnuEditPopUpCopy_Click);
    connect(mnuEditPopUpPaste, &QAction::triggered, this, &frmNewContent::mnuEditPopUpPaste_Click);
    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    mnuGoToLink = addItem(mnuPopup, "mnuGoToLink", QStringLiteral("Go to Hyperlink"), "mnuGoToLink_Click");
    mnuPopupEditHyperlink = addItem(mnuPopup, "mnuPopupEditHyperlink", QStringLiteral("Edit Hyperlink"),
                                    "mnuPopupEditHyperlink_Click");
    mnuPopup->addSeparator();
    mnuRemoveHyperlink =
        addItem(mnuPopup, "mnuRemoveHyperlink", QStringLiteral("Remove Hyperlink"), "mnuRemoveHyperlink_Click");
}

void frmNewContent::buildToolbar()
{
    const struct {
        const char *key;
        const char *tip;
    } buttons[] = {
        {"ImageFile", "Insert a picture"}, {"Link", "Insert a Hyperlink"},  {"Cut", "Cut"},
        {"Copy", "Copy"},                  {"Paste", "Paste"},              {"SpellCheck", "Check Spelling"},
        {"FontColor", "Select Text Color"}, {"BackColor", "Background Color"},
    };
    const struct {
        const char *key;
        const char *text;
    } texts[] = {{"ImageFile", "Picture"}, {"Link", "Link"},          {"Cut", "Cut"},         {"Copy", "Copy"},
                 {"Paste", "Paste"},       {"SpellCheck", "Spelling"}, {"FontColor", "Color"}, {"BackColor", "Background"}};
    for (int i = 0; i < 8; ++i) {
        QAction *button = Toolbar1->addAction(QLatin1String(texts[i].text));
        button->setObjectName(QStringLiteral("Toolbar1_%1").arg(QLatin1String(buttons[i].key)));
        button->setData(QLatin1String(buttons[i].key));
        button->setToolTip(QLatin1String(buttons[i].tip));
        const QString key = QLatin1String(buttons[i].key);
        connect(button, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
}

QAction *frmNewContent::toolbarButton(const QString &key) const
{
    for (QAction *a : Toolbar1->actions())
        if (a->data().toString() == key)
            return a;
    return nullptr;
}

namespace {

// A menu caption that shows a name as it is: '&' would otherwise mark the next letter.
QString menuCaption(const QString &name)
{
    return QString(name).replace(QLatin1Char('&'), QLatin1String("&&"));
}

const QString DefaultArea = QStringLiteral("(default)");

}

QAction *frmNewContent::subtemplateEntry(qint32 k, const QString &fileName)
{
    QAction *entry = nullptr;
    if (k == 0) {
        entry = mnuArticleTemplate[0];
    } else {
        entry = mnuTemplates->addAction(QString());
        entry->setObjectName(QStringLiteral("mnuArticleTemplate"));
        entry->setCheckable(true);
        const int index = int(mnuArticleTemplate.size());
        connect(entry, &QAction::triggered, this, [this, index] { runCommand("mnuArticleTemplate_Click", index); });
        mnuArticleTemplate << entry;
    }
    entry->setText(menuCaption(fileName));
    entry->setData(fileName);
    return entry;
}

void frmNewContent::Form_Load()
{
    // Each step is trapped on its own; an answer to leave ends the loading where it stands
    // and the window shows with what was done.
    ErrorTrap trap(QStringLiteral("frmNewContent_Form_Load"));
    trap.steps({
        [&] {
            // Without a stored place the window opens as large as the work area comfortably
            // allows, centred in it.
            if (QScreen *s = screen()) {
                const QRect area = s->availableGeometry();
                resize(QSize(std::max(minimumWidth(), std::min(960, area.width() - 40)),
                             std::max(minimumHeight(), std::min(680, area.height() - 60))));
            }
            modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 0);
        },
        [&] {
            layoutForMode();
            setWindowTitle(MyCaption.isEmpty() ? QStringLiteral("Article Content") : MyCaption);
            Label1[0]->setText(modExtLib::TextAfter(MyCaption, QStringLiteral(" ")) + QStringLiteral(" Title"));
            m_lInitialBackColor = MyBackColor;
        },
        [&] { loadAuthors(); },
        [&] {
            fillMemberDataTags();
            runCommand("LoadTagMenus");
        },
        [&] {
            if (ContentArea.isEmpty())
                ContentArea = DefaultArea;
            loadContentAreas();
        },
        [&] {
            m_sColorArray = m_oSettings()->ColorArray();
            if (MyBackColor >= 0)
                runCommand("AddColor", MyBackColor);
            if (MyForeColor >= 0)
                runCommand("AddColor", MyForeColor);
        },
        [&] {
            txtTitle->setText(ContentName);
            mnuDisplayInHTMLContentAreaList->setChecked(DisplayInHTMLContentAreaList != 0);
            mnuDisplayInTextContentAreaList->setChecked(DisplayInTextContentAreaList != 0);
            mnuShowTitle->setChecked(ShowTitle != 0);
            mnuPreserveFont->setChecked(PreserveFont != 0);
            mnuBackToTopLink->setChecked(BackToTop != 0);
            // Outside an issue there is no list to be in, no title shown and no top to go back to.
            for (QAction *a : {mnuDisplayInHTMLContentAreaList, mnuDisplayInTextContentAreaList, mnuFormatDash5,
                               mnuShowTitle, mnuBackToTopLink})
                a->setVisible(!ContentBank);
            mnuUseWidths->setChecked(UseWidths != 0);
        },
        [&] {
            // The stored text goes into the control in memory, never through a file.
            if (!RTF.isEmpty())
                TXTextControl1->setRtf(Codec1252::fromUnicode(RTF));
        },
        [&] {
            if (!HTML.isEmpty()) {
                QString html = HTML;
                for (const QString &c : modExtLib::ListHtmlColors(html).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    runCommand("AddColor", c.toInt());
            }
            HTML.clear();
        },
        [&] {
            if (CalendarOn)
                loadActivityFields();
        },
    });
    // Whatever happened above, the title now lives in the title box until the save puts it
    // back, and nothing the loading did counts as a change of the user's.
    ContentName.clear();
    HTML.clear();
    m_lLoadedBackColor = TXTextControl1->backColor();
    m_bChanged = false;
}

void frmNewContent::layoutForMode()
{
    // The activity's calendar and fields show for an activity only; the calendar's insertion
    // is offered everywhere else.
    for (QWidget *w : ActivityControls())
        w->setVisible(CalendarOn);
    if (mnuInsertCalendar)
        mnuInsertCalendar->setVisible(!CalendarOn);
    // The rows left empty must not keep their spacing in the ordinary layout.
    m_upperArea->setVerticalSpacing(CalendarOn ? Twips::toPixelsY(60) : 0);
}

void frmNewContent::loadAuthors()
{
    const Db db = modBrevant::m_oMainDatabase;
    if (!db.isOpen())
        return;
    const QList<QSqlRecord> rows =
        db.rows(QStringLiteral("SELECT AuthorID, AuthorName FROM Author ORDER BY AuthorName"));
    mnuAuthor->menuAction()->setVisible(!rows.isEmpty());
    mnuFormatDash4->setVisible(!rows.isEmpty());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qint32 id = rows[i].value(QStringLiteral("AuthorID")).toInt();
        const QString name = modExtLib::ValueOrDefault(rows[i].value(QStringLiteral("AuthorName")), QString()).toString();
        QAction *entry = nullptr;
        if (i == 0) {
            entry = mnuAuthorName[0];
        } else {
            entry = mnuAuthor->addAction(QString());
            entry->setObjectName(QStringLiteral("mnuAuthorName"));
            entry->setCheckable(true);
            const int index = int(mnuAuthorName.size());
            connect(entry, &QAction::triggered, this, [this, index] { runCommand("mnuAuthorName_Click", index); });
            mnuAuthorName << entry;
        }
        entry->setText(menuCaption(name));
        entry->setData(id);
        if (i == 0 && AuthorID == 0) {
            // Content without an author takes the first one, though no entry shows it.
            AuthorID = id;
            entry->setChecked(false);
        } else {
            entry->setChecked(id == AuthorID);
        }
    }
}

void frmNewContent::loadContentAreas()
{
    clsSettings *settings = m_oSettings();
    clsContentAreas &areas = settings->ContentAreas();
    if (areas.Count() == 0) {
        // No template, or one without content areas: the caller's colours, the template's
        // link colour, and the control's own font.
        MyLinkColor = settings->m_lLinkColor >= 0 && settings->TemplateID() > 0 ? settings->m_lLinkColor : -1;
        if (MyBackColor >= 0)
            TXTextControl1->setBackColor(MyBackColor);
        if (MyForeColor >= 0)
            setTextColor(MyForeColor);
        else if (settings->TemplateID() > 0 && settings->m_lFontColor >= 0)
            setTextColor(settings->m_lFontColor);
        if (MyLinkColor >= 0)
            setLinkColor(MyLinkColor);
        return;
    }

    const clsContentAreas::Item_t area = areas.Item(ContentArea);
    MyLinkColor = area ? area->LinkColor : -1;
    mnuContentArea->menuAction()->setVisible(areas.Count() > 1);
    mnuTemplates->menuAction()->setVisible(areas.Count() > 1);

    for (const clsContentAreas::Item_t &a : areas) {
        if (a->ContentAreaName.compare(DefaultArea, Qt::CaseInsensitive) == 0)
            continue;
        QAction *entry = mnuContentArea->addAction(menuCaption(a->ContentAreaName));
        entry->setObjectName(QStringLiteral("mnuContentAreaList"));
        entry->setData(a->ContentAreaName);
        entry->setCheckable(true);
        const int index = int(mnuContentAreaList.size());
        connect(entry, &QAction::triggered, this, [this, index] { runCommand("mnuContentAreaList_Click", index); });
        mnuContentAreaList << entry;
        const bool chosen = ContentArea.compare(a->ContentAreaName, Qt::CaseInsensitive) == 0;
        entry->setChecked(chosen);
        if (chosen)
            mnuContentAreaList[0]->setChecked(false);
    }

    if (!area) {
        // The window names an area the template no longer has: no subtemplates to offer,
        // and the template's own look.
        mnuTemplates->menuAction()->setVisible(false);
        if (settings->m_lFontColor >= 0)
            setTextColor(settings->m_lFontColor);
        return;
    }

    // The subtemplates of the area, marked as the window's subtemplate says. An area with a
    // default but none matching shows no mark at all.
    mnuTemplates->menuAction()->setVisible(area->subTemplates.Count() >= 1);
    mnuHTMLNoTemplate->setChecked(true);
    qint32 k = 0;
    for (const clsSubtemplates::Item_t &sub : area->subTemplates) {
        QAction *entry = subtemplateEntry(k, sub->FileName);
        ++k;
        if (sub->DefaultSubtemplate)
            mnuHTMLNoTemplate->setChecked(false);
        const bool chosen = sub->FileName.compare(HTMLTemplate, Qt::CaseInsensitive) == 0;
        entry->setChecked(chosen);
        if (chosen)
            mnuHTMLNoTemplate->setChecked(false);
    }

    // The template's font colour is the text's colour wherever nothing else says one.
    if (settings->m_lFontColor >= 0)
        setTextColor(settings->m_lFontColor);
    if (MyForeColor == -1 || MyBackColor == -1) {
        // The look of the area applies: its default subtemplate's, else its own.
        const auto def = area->DefaultSubtemplate();
        const qint32 back = def ? def->BackgroundColor : area->BackgroundColor;
        const qint32 text = def ? def->TextColor : area->TextColor;
        if (back >= 0)
            TXTextControl1->setBackColor(back);
        if (text >= 0)
            setTextColor(text);
    } else {
        if (MyBackColor >= 0)
            TXTextControl1->setBackColor(MyBackColor);
        if (MyForeColor >= 0)
            setTextColor(MyForeColor);
    }
    // Links without a colour of their own show in the area's link colour, else the template's.
    if (area->LinkColor >= 0)
        setLinkColor(area->LinkColor);
    else if (settings->m_lLinkColor >= 0)
        setLinkColor(settings->m_lLinkColor);
    TXTextControl1->document()->setDefaultFont(QFont(area->FontName, area->FontSize > 0 ? area->FontSize : 10));
}

void frmNewContent::loadActivityFields()
{
    txtLocation->setText(Location);
    cboStartsAt->setEditText(StartTime);
    cboEndsAt->setEditText(EndTime);
    // The callers hand one date as "yyyy/mm/dd".
    const QDate date = QDate::fromString(Dates.section(QStringLiteral("\r\n"), 0, 0).trimmed(), QStringLiteral("yyyy/MM/dd"));
    if (date.isValid())
        Calendar1->setValue(Calendar::DateValue(date));
    if (!ContentName.isEmpty()) {
        // An activity that exists keeps its one date here; its repeats are the caller's.
        Calendar1->setMultiSelect(false);
    } else {
        Calendar1->setMultiSelect(true);
        Calendar1->HighlightDate(Calendar1->Value());
    }
}

void frmNewContent::setTextColor(qint32 color)
{
    QPalette p = TXTextControl1->editor()->palette();
    p.setColor(QPalette::Text, RichTextDoc::colorFromNumber(color));
    TXTextControl1->editor()->setPalette(p);
}

void frmNewContent::setLinkColor(qint32 color)
{
    QPalette p = TXTextControl1->editor()->palette();
    p.setColor(QPalette::Link, RichTextDoc::colorFromNumber(color));
    TXTextControl1->editor()->setPalette(p);
}

void frmNewContent::fillMemberDataTags()
{
    mnuMemberDataTags->clear();
    const Db db = modBrevant::m_oMainDatabase;
    if (!db.isOpen())
        return;
    for (const Db::Field &f : db.fields(QStringLiteral("Member"))) {
        const QString name = f.name;
        if (name.startsWith(QLatin1Char('_')) || name.compare(QLatin1String("DateOfBirth"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("MemberID"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("MailingListID"), Qt::CaseInsensitive) == 0)
            continue;
        QAction *item = mnuMemberDataTags->addAction(name);
        item->setObjectName(QStringLiteral("mnuTagMemberData"));
        item->setData(QStringLiteral("[bvn_data_%1]").arg(name));
        const int index = int(mnuMemberDataTags->actions().size()) - 1;
        connect(item, &QAction::triggered, this, [this, index] { runCommand("mnuTagMemberData_Click", index); });
    }
}

void frmNewContent::showEvent(QShowEvent *event)
{
    if (QScreen *s = screen())
        setMaximumSize(s->size());
    if (!m_bLoaded) {
        m_bLoaded = true;
        Form_Load();
    }
    QMainWindow::showEvent(event);
}

void frmNewContent::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The page follows the width of the editor after every re-layout.
    if (!isMinimized())
        runCommand("SetPageWidth");
}

void frmNewContent::changeEvent(QEvent *event)
{
    // The key hook listens only while this window is the active one.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            Form_Activate();
        modExtLib::KeyHookFollowsActivation(this, m_bHookOn);
    }
    QMainWindow::changeEvent(event);
}

void frmNewContent::closeEvent(QCloseEvent *event)
{
    // Whatever closes the window: a changed text is offered for saving first.
    if (!OfferToSave()) {
        event->ignore();
        return;
    }
    Form_Unload();
    QMainWindow::closeEvent(event);
    if (m_modalLoop)
        m_modalLoop->quit();
}
