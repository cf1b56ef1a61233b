#include "main/editor/frmNewContent.h"

#include "platform/MessageBox.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

frmNewContent::frmNewContent(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmNewContent"));
    setWindowTitle(QStringLiteral("Article Content"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *titleRow = new QHBoxLayout;
    auto *titleLabel = new QLabel(QStringLiteral("&Title:"), central);
    txtTitle = new QLineEdit(central);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    txtTitle->setMaxLength(100);
    titleLabel->setBuddy(txtTitle);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(txtTitle, 1);
    layout->addLayout(titleRow);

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

    TXTextControl1 = new RichTextControl(central);
    TXTextControl1->setObjectName(QStringLiteral("TXTextControl1"));
    layout->addWidget(TXTextControl1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK = new QPushButton(QStringLiteral("&Save and Close"), central);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), central);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    setCentralWidget(central);
    setTabOrder(txtTitle, TXTextControl1->editor());
    setTabOrder(TXTextControl1->editor(), cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // The window's size limits: never smaller than 700 x 450 pixels, never larger than the
    // screen (set again when the window is shown on its screen).
    setMinimumSize(700, 450);

    buildMenus();
    buildToolbar();
    CreateActivityControls();

    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        m_bChanged = false;
        close();
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { runCommand("cmdOK_Click"); });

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
    m_oSettings()->setWorkingFolder(m_sWorkingFolder);
}

void frmNewContent::setPublicationID(qint32 id)
{
    m_oSettings()->setPublicationID(id);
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
    // The article's settings; which of them show, and their check marks, come with the
    // content the window edits.
    QAction *settingsSeparator = mnuFormat->addSeparator();
    mnuContentAreaList =
        addItem(mnuFormat, "mnuContentAreaList", QStringLiteral("Content Area"), "mnuContentAreaList_Click");
    mnuArticleTemplate =
        addItem(mnuFormat, "mnuArticleTemplate", QStringLiteral("Subte&mplate"), "mnuArticleTemplate_Click");
    mnuDisplayInHTMLContentAreaList = addItem(mnuFormat, "mnuDisplayInHTMLContentAreaList",
                                              QStringLiteral("Include in &HTML content area list"),
                                              "mnuDisplayInHTMLContentAreaList_Click");
    mnuDisplayInTextContentAreaList = addItem(mnuFormat, "mnuDisplayInTextContentAreaList",
                                              QStringLiteral("&Include in Text content area list"),
                                              "mnuDisplayInTextContentAreaList_Click");
    mnuShowTitle = addItem(mnuFormat, "mnuShowTitle", QStringLiteral("&Show Title"), "mnuShowTitle_Click");
    mnuBackToTopLink =
        addItem(mnuFormat, "mnuBackToTopLink", QStringLiteral("&Back to Top link"), "mnuBackToTopLink_Click");
    mnuPreserveFont = addItem(mnuFormat, "mnuPreserveFont", QStringLiteral("&Preserve Font"), "mnuPreserveFont_Click");
    mnuAuthorName = addItem(mnuFormat, "mnuAuthorName", QStringLiteral("&Author"), "mnuAuthorName_Click");
    for (QAction *a : {mnuDisplayInHTMLContentAreaList, mnuDisplayInTextContentAreaList, mnuShowTitle,
                       mnuBackToTopLink, mnuPreserveFont})
        a->setCheckable(true);
    for (QAction *a : {settingsSeparator, mnuContentAreaList, mnuArticleTemplate, mnuDisplayInHTMLContentAreaList,
                       mnuDisplayInTextContentAreaList, mnuShowTitle, mnuBackToTopLink, mnuPreserveFont, mnuAuthorName})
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
    mnuHelpContents = addItem(mnuHelp, "mnuHelpContents", QStringLiteral("&Contents"));
    connect(mnuHelpContents, &QAction::triggered, this,
            [] { modBrevant::ShowHelp(QStringLiteral("v2/article_content.htm")); });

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

void frmNewContent::Form_Load()
{
    ErrorTrap trap(QStringLiteral("frmNewContent_Form_Load"));
    if (!trap.run([&] {
            if (!HTML.isEmpty())
                TXTextControl1->setHtml(HTML, m_sWorkingFolder.isEmpty() ? QString() : m_sWorkingFolder + QStringLiteral("Cache"));
        }))
        return;
    mnuUseWidths->setChecked(UseWidths != 0);
    mnuInsertCalendar->setVisible(!CalendarOn);
    trap.run([&] {
        m_sColorArray = m_oSettings()->ColorArray();
        // The colours of the editing area and of the content's own HTML join the list.
        const auto add = [&](qint32 color) { runCommand("AddColor", color); };
        if (MyBackColor >= 0)
            add(MyBackColor);
        if (MyForeColor >= 0)
            add(MyForeColor);
        if (!HTML.isEmpty()) {
            QString html = HTML;
            for (const QString &c : modExtLib::ListHtmlColors(html).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                add(c.toInt());
        }
    });
    trap.run([&] {
        fillMemberDataTags();
        runCommand("LoadTagMenus");
    });
    m_bChanged = false;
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
        // The first showing: as large as the work area allows up to a comfortable size, and
        // centred in it.
        if (QScreen *s = screen()) {
            const QRect area = s->availableGeometry();
            resize(QSize(std::max(minimumWidth(), std::min(960, area.width() - 40)),
                         std::max(minimumHeight(), std::min(680, area.height() - 60))));
            move(area.center() - rect().center());
        }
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
    if (event->type() == QEvent::ActivationChange)
        modExtLib::KeyHookFollowsActivation(this, m_bHookOn);
    QMainWindow::changeEvent(event);
}

void frmNewContent::closeEvent(QCloseEvent *event)
{
    if (m_bChanged) {
        const int answer = MessageBox::show(
            QStringLiteral("You entered content into this window. Did you want to save your changes?"),
            MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2, QStringLiteral("Save Changes"), this);
        if (answer == MessageBox::Yes)
            runCommand("cmdOK_Click");
    }
    QMainWindow::closeEvent(event);
}
