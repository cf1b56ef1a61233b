/*
 * Runs a modal wizard that collects a template's name and either the path of a ready file or the
 * settings of a look put together page by page. The constructor binds the designer's widgets,
 * sizes the window and connects the signals; exec() then loads fonts and start choices. The page
 * on show is the wizard's state: Next and Back read it together with the source and wizard option
 * buttons to pick the next page, then let SetMyFocus() place the focus and the default button.
 * Changes to the look go through ShowHTMLTemplate(), which serves the preview. Finish copies the
 * controls into the result fields before it accepts, so the caller reads them once the dialog has
 * closed.
 */
#include "main/templates/frmNewTemplate.h"
#include "ui_frmNewTemplate.h"

#include "main/pictures/clsImages.h"
#include "main/render/PreviewBrowser.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Window.h"

#include <QKeyEvent>
#include <QStyle>
#include <QTimer>

namespace {

// The hook lives in a function-local static, so it is made on first use and shared by all wizards
// of the process. It stays empty until setHelpHook() fills it, and help() tests for that.
std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Sets a floor, not a fixed size, so a larger font can still push a control wider. A twip is
// 1/1440 inch: at 96 dots per inch the 1290 by 390 of the bottom buttons comes to 86 by 26 pixels.
// Width and height are converted apart because the two resolutions may differ.
void minimumTwips(QWidget *w, int width, int height)
{
    w->setMinimumSize(Twips::toPixelsX(width), Twips::toPixelsY(height));
}

// The start colours of the swatches: background white, accent blue, text black, link blue.
constexpr qint32 White = 0xFFFFFF;
// Blue sits in the high byte and red in the low one, the reverse of the RRGGBB order of HTML, so a
// value must be turned round before it goes into markup.
constexpr qint32 Blue = 0xFF0000;
constexpr qint32 Black = 0;
// The order is a contract: cmdFinish_Click() reads the colours back by the same positions, 0
// background, 1 accent, 2 text, 3 link, and the swatch and button arrays share the index.
constexpr std::array<qint32, 4> StartColors = {White, Blue, Black, Blue};

}

frmNewTemplate::frmNewTemplate(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::frmNewTemplate>())
{
    // CustomizeWindowHint drops the platform's default title bar buttons, so just the title and
    // the close box named here remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildWindow();

    // Only prepared here, not started. It is not single-shot, so once started it fires every half
    // second until something stops it; done() does so on closing.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &frmNewTemplate::Timer1_Timer);

    for (int i = 0; i < 4; ++i)
        setSwatch(i, StartColors.at(size_t(i)));

    connect(cmdBack, &QPushButton::clicked, this, &frmNewTemplate::cmdBack_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmNewTemplate::cmdNext_Click);
    connect(cmdFinish, &QPushButton::clicked, this, &frmNewTemplate::cmdFinish_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmNewTemplate::cmdCancel_Click);
    connect(cmdLearnMoreCustom, &QPushButton::clicked, this, &frmNewTemplate::cmdLearnMoreCustom_Click);
    connect(cmdFile, &QPushButton::clicked, this, &frmNewTemplate::cmdFile_Click);
    // editingFinished comes on Enter as well as on loss of focus, so the handler can run while the
    // box still has the focus. The destructor cuts this connection.
    connect(txtLocation, &QLineEdit::editingFinished, this, &frmNewTemplate::txtLocation_LostFocus);
    connect(cmdAcquire, &QPushButton::clicked, this, &frmNewTemplate::cmdAcquire_Click);
    connect(cboAcquire, &QComboBox::editTextChanged, this,
            [this](const QString &text) { cmdAcquire->setEnabled(!text.isEmpty()); });
    for (int i = 0; i < 4; ++i)
        connect(cmdColor.at(size_t(i)), &QPushButton::clicked, this, [this, i] { cmdColor_Click(i); });
    connect(cmdSelectLogo, &QPushButton::clicked, this, &frmNewTemplate::cmdSelectLogo_Click);
    connect(cmdBackground, &QPushButton::clicked, this, &frmNewTemplate::cmdBackground_Click);
    connect(cmdLink, &QPushButton::clicked, this, &frmNewTemplate::cmdLink_Click);
    // A list entry chosen, by the user or by the wizard, shows the look with it.
    for (QComboBox *list : {cboFont, cboStyle, cboAlignment})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { ShowHTMLTemplate(); });
    // activated comes only from a choice the user makes, unlike currentIndexChanged above, so code
    // may fill or set these two boxes without a redraw. A typed address reaches the preview
    // through pictureBox_LostFocus() instead.
    for (QComboBox *box : {cboImages, cboBackground})
        connect(box, &QComboBox::activated, this, [this] { ShowHTMLTemplate(); });

    // connectScanner() has to follow whenever a new clsImages is made; done() repeats this pair
    // when it replaces the object.
    m_oImages = std::make_unique<clsImages>();
    connectScanner();

    // buildWindow() leaves the stack on the layout page, where it measured the window, so the
    // first page has to be chosen here.
    showPage(WelcomePage);
    // The wizard sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

frmNewTemplate::~frmNewTemplate()
{
    // Hiding the window as it closes takes the focus from the file box, whose end of editing
    // must not reach a window that is going.
    txtLocation->disconnect(this);
}

// The hook takes the place of the normal help display for wizards open now and later. Passing an
// empty function brings the normal display back.
void frmNewTemplate::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

// ---- Window -------------------------------------------------------------------------------

void frmNewTemplate::buildWindow()
{
    // Must come first: it creates the widgets whose pointers are copied below. They belong to the
    // window through Qt's parent chain, so the copies are never deleted here.
    m_ui->setupUi(this);
    Ui::frmNewTemplate &ui = *m_ui;
    m_pages = ui.stkPages;
    fraPreview = ui.fraPreview;
    cmdBack = ui.cmdBack;
    cmdNext = ui.cmdNext;
    cmdFinish = ui.cmdFinish;
    cmdCancel = ui.cmdCancel;
    txtName = ui.txtName;
    // Button 0 means a template file that already exists and leads to the location page; button 1
    // means the wizard's own pages. Next, Back and Finish all branch on this pair.
    optSource = {ui.optSource_0, ui.optSource_1};
    cmdLearnMoreCustom = ui.cmdLearnMoreCustom;
    txtLocation = ui.txtLocation;
    cmdFile = ui.cmdFile;
    // Button 0 goes straight to the colours; button 1 goes by way of the acquire page first.
    optWizard = {ui.optWizard_0, ui.optWizard_1};
    cboAcquire = ui.cboAcquire;
    cmdAcquire = ui.cmdAcquire;
    cmdColor = {ui.cmdColor_0, ui.cmdColor_1, ui.cmdColor_2, ui.cmdColor_3};
    picColor = {ui.picColor_0, ui.picColor_1, ui.picColor_2, ui.picColor_3};
    cboImages = ui.cboImages;
    cmdSelectLogo = ui.cmdSelectLogo;
    txtHyperlink = ui.txtHyperlink;
    cmdLink = ui.cmdLink;
    cboBackground = ui.cboBackground;
    cmdBackground = ui.cmdBackground;
    cboFont = ui.cboFont;
    cboStyle = ui.cboStyle;
    cboAlignment = ui.cboAlignment;

    // Headers bold, titles of the welcome and closing pages large.
    QFont bold = font();
    // Changes a copy of the window's font, so the headers keep its family and size and differ only
    // in weight.
    bold.setBold(true);
    for (QLabel *header : {ui.labHeader_0, ui.labHeader_1, ui.labHeader_2, ui.labHeader_3, ui.labHeader_4,
                           ui.labHeader_5, ui.labHeader_6, ui.labHeader_7, ui.labHeader_8})
        header->setFont(bold);
    QFont big(QStringLiteral("Arial"), 12);
    big.setBold(true);
    ui.labWelcome->setFont(big);
    ui.labCompleted->setFont(big);
    for (QLabel *picture : {ui.Picture1, ui.Picture2}) {
        picture->setBackgroundRole(QPalette::Highlight);
        minimumTwips(picture, 2310, 4200);
        picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    ui.lay_fraWelcome->setContentsMargins(0, 0, 0, 0);
    ui.lay_fraCompleted->setContentsMargins(0, 0, 0, 0);
    ui.layText_fraWelcome->insertSpacing(1, Twips::toPixelsY(240));
    ui.layText_fraCompleted->insertSpacing(1, Twips::toPixelsY(240));

    // Each task page: its description under the header, its task and controls further in.
    for (QLabel *description : {ui.labDescription_0, ui.labDescription_1, ui.labDescription_2, ui.labDescription_3,
                                ui.labDescription_4, ui.labDescription_5, ui.labDescription_6, ui.labDescription_7,
                                ui.labDescription_8})
        description->setContentsMargins(Twips::toPixelsX(240), 0, 0, 0);
    for (QLayout *task : std::initializer_list<QLayout *>{ui.layTask_0, ui.layTask_1, ui.layTask_2, ui.layTask_3, ui.layTask_4,
                                                          ui.layTask_5, ui.layTask_6, ui.layTask_7, ui.layTask_8})
        task->setContentsMargins(Twips::toPixelsX(480), 0, 0, 0);
    ui.layNote_0->setContentsMargins(Twips::toPixelsX(300), 0, 0, 0);
    ui.layNote_1->setContentsMargins(Twips::toPixelsX(300), 0, 0, 0);
    ui.layNote_0->setAlignment(cmdLearnMoreCustom, Qt::AlignTop);
    ui.layNote_0->setStretch(0, 1);

    // The page area, the boxes and the buttons in twips; the layout grows past them to fit the font.
    minimumTwips(m_pages, 7740, 2900);
    txtName->setMinimumWidth(Twips::toPixelsX(4200));
    ui.layName->setStretch(1, 1);
    cboAcquire->setMinimumWidth(Twips::toPixelsX(4200));
    // Set before the constructor connects editTextChanged, so this start text does not run the
    // handler that switches cmdAcquire on and off.
    cboAcquire->setEditText(QStringLiteral("http://www.example.com"));
    for (QHBoxLayout *row : {ui.layLocation, ui.layAcquire, ui.layImages, ui.layHyperlink, ui.layBackground})
        row->setStretch(0, 1);
    cboImages->setMinimumWidth(Twips::toPixelsX(4800));
    cboBackground->setMinimumWidth(Twips::toPixelsX(4800));
    for (QComboBox *list : {cboFont, cboStyle, cboAlignment})
        list->setMinimumWidth(Twips::toPixelsX(3000));
    ui.layLayout->setColumnStretch(1, 1);
    for (int i = 0; i < 4; ++i) {
        minimumTwips(picColor.at(size_t(i)), 900, 315);
        ui.layColors->setColumnStretch(i, 1);
    }
    const struct {
        QPushButton *button;
        QStyle::StandardPixmap icon;
    } pictures[] = {{cmdFile, QStyle::SP_DialogOpenButton},     {cmdColor[0], QStyle::SP_DialogResetButton},
                    {cmdColor[1], QStyle::SP_DialogResetButton}, {cmdColor[2], QStyle::SP_DialogResetButton},
                    {cmdColor[3], QStyle::SP_DialogResetButton}, {cmdSelectLogo, QStyle::SP_DirOpenIcon},
                    {cmdLink, QStyle::SP_ArrowRight},            {cmdBackground, QStyle::SP_DirOpenIcon}};
    for (const auto &p : pictures) {
        p.button->setIcon(style()->standardIcon(p.icon));
        minimumTwips(p.button, 375, 315);
    }
    for (QPushButton *b : {cmdBack, cmdNext, cmdFinish, cmdCancel})
        minimumTwips(b, 1290, 390);
    // Inserting at the index of cmdFinish puts the gap directly before that button, wherever the
    // designer has placed it in the row.
    ui.layButtons->insertSpacing(ui.layButtons->indexOf(cmdFinish), Twips::toPixelsX(120));
    // The welcome page has nothing before it, and Finish waits until cmdNext_Click() reaches a
    // page from which the wizard can end.
    cmdBack->setEnabled(false);
    cmdFinish->setEnabled(false);
    cmdNext->setDefault(true);

    // The preview stands under the task pages, where their controls leave room.
    ui.layPreview->setContentsMargins(Twips::toPixelsX(300), 0, Twips::toPixelsX(300), 0);
    WebBrowser1 = new PreviewBrowser(PreviewBrowser::WebPictures, fraPreview);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    minimumTwips(WebBrowser1, 7440, 2640);
    ui.layPreview->addWidget(WebBrowser1, 1);

    // The window keeps one size on every page: that of a look page with its preview.
    fraPreview->setVisible(true);
    // A layout leaves hidden widgets out of its size hint, so the preview has to be visible while
    // the size is taken. It is hidden again before the size is fixed.
    m_pages->setCurrentIndex(LayoutPage);
    // The larger value wins in each direction. At 96 dots per inch the floor is 7950 by 6470
    // twips, or 530 by about 431 pixels; a hint of 560 by 420 would therefore give 560 by about
    // 431.
    const QSize withPreview = sizeHint().expandedTo(QSize(Twips::toPixelsX(8070 - 120), Twips::toPixelsY(6870 - 400)));
    fraPreview->setVisible(false);
    setFixedSize(withPreview);
}

// ---- Load and unload ----------------------------------------------------------------------

int frmNewTemplate::exec()
{
    // Loading happens on each call, so a wizard shown a second time gets its start choices again,
    // while the page and the typed texts are not reset here.
    Form_Load();
    return QDialog::exec();
}

void frmNewTemplate::showModal()
{
    // Without a test's answerer the wizard's own exec() loads it.
    if (MessageBox::hasAnswerer())
        Form_Load();
    MessageBox::execOrAnswer(this);
}

// The order counts: the font list must be filled before Arial is looked up in it. Changing the
// font, style or alignment index calls ShowHTMLTemplate(), and the blank page is loaded after
// those calls.
void frmNewTemplate::Form_Load()
{
    ErrorTrap(QStringLiteral("frmNewTemplate_Form_Load"))
        .steps({
            [&] { modExtLib::LoadFontNames(cboFont); },
            [&] {
                // Zero is also the fallback: without an Arial, compared regardless of case, the
                // first font is taken. An empty list is left without a selection.
                int arial = 0;
                for (int i = 0; i < cboFont->count(); ++i) {
                    if (cboFont->itemText(i).compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0) {
                        arial = i;
                        break;
                    }
                }
                if (cboFont->count() > 0)
                    cboFont->setCurrentIndex(arial);
            },
            [&] {
                // Indexes count from 0, so this is the fourth style; if left alone,
                // cmdFinish_Click() hands it over as BVNSelection 4.
                cboStyle->setCurrentIndex(3);
                cboAlignment->setCurrentIndex(1);
            },
            [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
            [&] { WebBrowser1->Navigate(PreviewBrowser::BlankPage()); },
            [&] { optSource[1]->setChecked(true); },
        });
}

// accept(), reject() and the close box of a visible dialog all end here, so the clearing up covers
// every normal way of closing.
void frmNewTemplate::done(int result)
{
    ErrorTrap(QStringLiteral("frmNewTemplate_Form_Unload"))
        .steps({
            // A linked page waiting for its turn is not read once the wizard has closed.
            [&] {
                Timer1->stop();
                m_sPendingAddress.clear();
            },
            // A fresh scanner drops the old one with any page it is still fetching.
            [&] {
                m_oImages = std::make_unique<clsImages>();
                connectScanner();
            },
            [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); },
        });
    // Comes last because it hides the window and ends exec(); the position above is saved while
    // the window is still up.
    QDialog::done(result);
}

// ---- Pages --------------------------------------------------------------------------------

frmNewTemplate::Page frmNewTemplate::page() const
{
    // No separate page number is kept: the stack's index is the state. The enum's values must
    // therefore match the order of the pages in the stack.
    return Page(m_pages->currentIndex());
}

bool frmNewTemplate::previewShown() const
{
    // Asks whether the preview would show if the wizard did, so the answer also holds before the
    // window opens, when isVisible() would be false.
    return fraPreview->isVisibleTo(this);
}

// Changes the page and nothing else; preview, buttons and focus are up to the caller.
void frmNewTemplate::showPage(Page page)
{
    m_pages->setCurrentIndex(page);
}

void frmNewTemplate::setPreviewShown(bool shown)
{
    fraPreview->setVisible(shown);
}

// Follows one of two routes after the source page: location and completed for a ready file, or
// started, perhaps acquire, then colours, theme, background and layout. Each case also decides
// whether the preview shows. The focus is set in the last step because it depends on the page just
// reached.
void frmNewTemplate::cmdNext_Click()
{
    ErrorTrap(QStringLiteral("frmNewTemplate_cmdNext_Click"))
        .steps({
            [&] { cmdBack->setEnabled(true); },
            [&] {
                switch (page()) {
                case WelcomePage:
                    showPage(NamePage);
                    setPreviewShown(false);
                    break;
                case NamePage:
                    showPage(SourcePage);
                    setPreviewShown(false);
                    break;
                case SourcePage:
                    // The option button is read at the moment of the click, so going back and
                    // choosing the other source changes the route.
                    if (optSource[0]->isChecked()) {
                        showPage(LocationPage);
                        setPreviewShown(true);
                    } else {
                        showPage(StartedPage);
                        setPreviewShown(false);
                    }
                    break;
                case LocationPage:
                    showPage(CompletedPage);
                    setPreviewShown(false);
                    // Nothing follows the completed page, so Next goes off and Enter passes to
                    // Finish.
                    cmdNext->setEnabled(false);
                    cmdFinish->setEnabled(true);
                    cmdFinish->setDefault(true);
                    break;
                case StartedPage:
                    // Finish becomes available from here on, so the user may skip the remaining
                    // pages and keep their present choices. page() is read again after the move:
                    // the direct way to the colours draws the look at once, the way through the
                    // acquire page does not draw it here.
                    showPage(optWizard[0]->isChecked() ? ColorsPage : AcquirePage);
                    setPreviewShown(true);
                    cmdNext->setEnabled(true);
                    cmdNext->setDefault(true);
                    cmdFinish->setEnabled(true);
                    if (page() == ColorsPage)
                        ShowHTMLTemplate();
                    break;
                case AcquirePage:
                case ColorsPage:
                case ThemePage:
                case BackgroundPage:
                    // Stepping by one relies on acquire, colours, theme, background and layout
                    // having consecutive values in that order; a page put between them changes
                    // this route and the matching one in cmdBack_Click().
                    showPage(Page(page() + 1));
                    cmdFinish->setEnabled(true);
                    // page() already gives the new page here. From background the move lands on
                    // layout, the last page of this route, so Finish takes over as the default
                    // button.
                    if (page() == LayoutPage) {
                        cmdFinish->setDefault(true);
                        cmdNext->setEnabled(false);
                    } else {
                        cmdNext->setEnabled(true);
                        cmdNext->setDefault(true);
                    }
                    break;
                default:
                    // Layout and Completed are left by Finish or Back.
                    break;
                }
            },
            [&] { SetMyFocus(); },
        });
}

// Retraces the route from the option buttons, since no history of visited pages is kept.
void frmNewTemplate::cmdBack_Click()
{
    ErrorTrap(QStringLiteral("frmNewTemplate_cmdBack_Click"))
        .steps({
            [&] {
                // Next is off on the layout and completed pages, so it is switched on before any
                // move away from them.
                cmdNext->setEnabled(true);
                cmdNext->setDefault(true);
            },
            [&] {
                switch (page()) {
                case NamePage:
                    showPage(WelcomePage);
                    setPreviewShown(false);
                    cmdBack->setEnabled(false);
                    break;
                case SourcePage:
                    showPage(NamePage);
                    setPreviewShown(false);
                    break;
                case LocationPage:
                case StartedPage:
                    showPage(SourcePage);
                    setPreviewShown(false);
                    break;
                case AcquirePage:
                    showPage(StartedPage);
                    setPreviewShown(false);
                    break;
                case ColorsPage:
                    // The colours page has two ways in, and the wizard option tells which one was
                    // taken.
                    if (optWizard[0]->isChecked()) {
                        showPage(StartedPage);
                        setPreviewShown(false);
                    } else {
                        showPage(AcquirePage);
                        setPreviewShown(true);
                    }
                    break;
                case ThemePage:
                case BackgroundPage:
                case LayoutPage:
                    // The reverse of the step in cmdNext_Click(): layout goes to background,
                    // background to theme, theme to colours.
                    showPage(Page(page() - 1));
                    setPreviewShown(true);
                    break;
                case CompletedPage:
                    showPage(optSource[0]->isChecked() ? LocationPage : LayoutPage);
                    setPreviewShown(true);
                    break;
                default:
                    break;
                }
            },
            [&] { SetMyFocus(); },
        });
}

// Runs after each move and has the last word on the default button, as a dialog has only one: a
// setDefault() here overrides the one made just before by Next or Back. The welcome page has no
// case and keeps things as they are.
void frmNewTemplate::SetMyFocus()
{
    switch (page()) {
    case NamePage:
        txtName->setFocus(Qt::TabFocusReason);
        break;
    case SourcePage:
        (optSource[0]->isChecked() ? optSource[0] : optSource[1])->setFocus(Qt::TabFocusReason);
        cmdNext->setDefault(true);
        break;
    case LocationPage:
        txtLocation->setFocus(Qt::TabFocusReason);
        break;
    case StartedPage:
        (optWizard[0]->isChecked() ? optWizard[0] : optWizard[1])->setFocus(Qt::TabFocusReason);
        break;
    case AcquirePage:
        cboAcquire->setFocus(Qt::TabFocusReason);
        // Enter now acquires the address typed instead of leaving the page, although Next was made
        // the default on the way here.
        cmdAcquire->setDefault(true);
        break;
    case ColorsPage:
    case ThemePage:
    case BackgroundPage:
        cmdNext->setFocus(Qt::TabFocusReason);
        cmdNext->setDefault(true);
        break;
    case LayoutPage:
        cboFont->setFocus(Qt::TabFocusReason);
        cmdFinish->setDefault(true);
        break;
    case CompletedPage:
        // Enabled before the focus is set, because a disabled button cannot take it.
        cmdFinish->setEnabled(true);
        cmdFinish->setFocus(Qt::TabFocusReason);
        break;
    default:
        break;
    }
}

// ---- Finish and Cancel --------------------------------------------------------------------

void frmNewTemplate::cmdFinish_Click()
{
    // Fills the public result fields first and accepts in a second step, since accepting closes
    // the dialog and lets the caller go on. For a ready file only the name and path are written;
    // the look fields keep their earlier values.
    ErrorTrap(QStringLiteral("frmNewTemplate_cmdFinish_Click"))
        .steps({
            [&] {
                if (optSource[1]->isChecked()) {
                    MyFontName = cboFont->currentText();
                    // The wizard offers no choice of size, so a look always leaves with 10.
                    MyFontSize = 10;
                    BVNBackColor = m_lColors[0];
                    BVNAccentColor = m_lColors[1];
                    BVNTextColor = m_lColors[2];
                    BVNLinkColor = m_lColors[3];
                    BVNBackground = cboBackground->currentText();
                    BVNLogo = cboImages->currentText();
                    BVNLogoLink = txtHyperlink->text();
                    // BVNSelection counts from 1 and BVNLogoAlignment from 0: style index 3
                    // becomes 4, while alignment index 1 stays 1. With no style selected the index
                    // is -1 and the result 0.
                    BVNSelection = cboStyle->currentIndex() + 1;
                    BVNLogoAlignment = cboAlignment->currentIndex();
                    TemplateName = txtName->text();
                    // TemplateInfo is a file path on both routes: here ~preview.htm in the
                    // hand-over folder, below the path typed by the user.
                    TemplateInfo = modBrevant::GetFolder(modBrevant::HandOverFolder) + QStringLiteral("~preview.htm");
                } else {
                    TemplateName = txtName->text();
                    TemplateInfo = txtLocation->text();
                }
            },
            [&] { accept(); },
        });
}

// Goes through done() like Finish but writes none of the result fields.
void frmNewTemplate::cmdCancel_Click()
{
    reject();
}

// ---- Help and keys ------------------------------------------------------------------------

void frmNewTemplate::help(const QString &topic)
{
    // An installed hook replaces the help display rather than adding to it.
    if (helpHook())
        helpHook()(topic);
    else
        modBrevant::ShowHelp(topic);
}

void frmNewTemplate::cmdLearnMoreCustom_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewTemplate_cmdLearnMoreCustom_Click"),
                    [&] { help(QStringLiteral("v2/brevant_tags.htm")); });
}

// Sees the events of the child widgets that existed when the constructor ended; a widget created
// later needs its own installEventFilter(). F1, swatch clicks and Enter in a picture box are
// swallowed by returning true, and the rest goes on to the widget.
bool frmNewTemplate::eventFilter(QObject *watched, QEvent *event)
{
    if (modExtLib::HelpOnF1Release(event, [this] {
            ErrorTrap::call(QStringLiteral("frmNewTemplate_Form_KeyUp"), [&] { help(QStringLiteral("v2/creating_template.htm")); });
        }))
        return true;

    // Stays null unless the event belongs to one of the three plain text boxes; the cases below
    // test it.
    QWidget *textBox = nullptr;
    for (QLineEdit *box : {txtName, txtLocation, txtHyperlink}) {
        if (watched == box)
            textBox = box;
    }
    // An editable combo box holds a line edit of its own, so both are matched and Enter is caught
    // whichever of them receives the key.
    const bool pictureBox = watched == cboImages || watched == cboBackground
        || (cboImages && watched == cboImages->lineEdit()) || (cboBackground && watched == cboBackground->lineEdit());
    for (int i = 0; i < 4; ++i) {
        // The swatch acts on release, with whichever mouse button, and its index i is the one used
        // for the colour buttons.
        if (watched == picColor.at(size_t(i)) && event->type() == QEvent::MouseButtonRelease) {
            picColor_Click(i);
            return true;
        }
    }

    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter in a picture box takes the address typed, as leaving the box does, and types nothing.
        if (pictureBox && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Redraws before the key is swallowed. If Enter went on, it could reach the dialog's
            // default button and turn the page.
            pictureBox_LostFocus();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        if (textBox)
            modExtLib::SelectAllText(textBox);
        if (watched == cboAcquire)
            modExtLib::SelectAllText(cboAcquire);
        break;
    case QEvent::FocusOut:
        if (textBox)
            textBox->setProperty("Tag", QString());
        // Opening a drop-down takes the focus away with the popup reason. The user is still
        // choosing then, so the redraw waits for a real departure.
        if ((watched == cboImages || watched == cboBackground)
            && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            pictureBox_LostFocus();
        break;
    case QEvent::MouseButtonPress:
        // The mark set by a mouse press lasts until the box loses the focus, where it is cleared
        // above.
        if (textBox)
            textBox->setProperty("Tag", QStringLiteral("m"));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Serves both picture boxes, for leaving and for Enter. It does not check whether the text
// changed, so Enter followed by leaving the box redraws twice.
void frmNewTemplate::pictureBox_LostFocus()
{
    ShowHTMLTemplate();
}
