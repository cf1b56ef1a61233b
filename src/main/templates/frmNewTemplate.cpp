#include "main/templates/frmNewTemplate.h"

#include "main/pictures/clsImages.h"
#include "main/render/PreviewBrowser.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void minimumTwips(QWidget *w, int width, int height)
{
    w->setMinimumSize(Twips::toPixelsX(width), Twips::toPixelsY(height));
}

QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QPushButton *pictureButton(const QString &name, QStyle::StandardPixmap icon, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    minimumTwips(button, 375, 315);
    return button;
}

// The start colours of the swatches: background white, accent blue, text black, link blue.
constexpr qint32 White = 0xFFFFFF;
constexpr qint32 Blue = 0xFF0000;
constexpr qint32 Black = 0;
constexpr std::array<qint32, 4> StartColors = {White, Blue, Black, Blue};

}

frmNewTemplate::frmNewTemplate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewTemplate"));
    setWindowTitle(QStringLiteral("New Template"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildWindow();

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
    for (QComboBox *box : {cboImages, cboBackground})
        connect(box, &QComboBox::activated, this, [this] { ShowHTMLTemplate(); });

    m_oImages = std::make_unique<clsImages>();
    connectScanner();

    showPage(WelcomePage);
    // The wizard sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

frmNewTemplate::~frmNewTemplate() = default;

void frmNewTemplate::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

// ---- Window -------------------------------------------------------------------------------

QWidget *frmNewTemplate::buildTaskPage(int index, const QString &header, const QString &description, QWidget *content)
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("fraTask_%1").arg(index));
    auto *title = new QLabel(header, page);
    title->setObjectName(QStringLiteral("labHeader_%1").arg(index));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(title);
    QLabel *text = wrapped(description, page);
    text->setContentsMargins(Twips::toPixelsX(240), 0, 0, 0);
    layout->addWidget(text);
    layout->addWidget(separator(page));
    content->setParent(page);
    content->layout()->setContentsMargins(Twips::toPixelsX(480), 0, 0, 0);
    layout->addWidget(content);
    layout->addStretch(1);
    return page;
}

void frmNewTemplate::buildWindow()
{
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("stkPages"));
    minimumTwips(m_pages, 7740, 2900);

    // The welcome and closing pages: a picture strip down the left, a title and a line beside it.
    const auto endPage = [this](const char *name, const QString &title, const QString &text) {
        auto *page = new QWidget(m_pages);
        page->setObjectName(QLatin1String(name));
        auto *picture = new QLabel(page);
        picture->setAutoFillBackground(true);
        picture->setBackgroundRole(QPalette::Highlight);
        minimumTwips(picture, 2310, 4200);
        picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        auto *heading = wrapped(title, page);
        QFont big(QStringLiteral("Arial"), 12);
        big.setBold(true);
        heading->setFont(big);
        auto *column = new QVBoxLayout;
        column->addWidget(heading);
        column->addSpacing(Twips::toPixelsY(240));
        column->addWidget(wrapped(text, page));
        column->addStretch(1);
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(picture);
        row->addLayout(column, 1);
        return page;
    };
    m_pages->addWidget(endPage("fraWelcome", QStringLiteral("Welcome to the New Template Wizard"),
                               QStringLiteral("This wizard helps you to create a new HTML template for use with anything "
                                              "that you publish in Brevant.")));

    // Descriptive Name.
    {
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        auto *label = new QLabel(QStringLiteral("&Descriptive Name:"), content);
        txtName = new QLineEdit(QStringLiteral("My New Template"), content);
        txtName->setObjectName(QStringLiteral("txtName"));
        txtName->setMinimumWidth(Twips::toPixelsX(4200));
        label->setBuddy(txtName);
        row->addWidget(label);
        row->addWidget(txtName, 1);
        m_pages->addWidget(buildTaskPage(0, QStringLiteral("Descriptive Name"),
                                         QStringLiteral("The descriptive name will help you to reference this template "
                                                        "quickly and easily."),
                                         content));
    }
    // Template Source.
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addWidget(new QLabel(QStringLiteral("Choose the template source."), content));
        optSource[0] = new QRadioButton(QStringLiteral("&Custom-made Template"), content);
        optSource[1] = new QRadioButton(QStringLiteral("Brevant &Tools"), content);
        cmdLearnMoreCustom = new QPushButton(QStringLiteral("Learn &More..."), content);
        cmdLearnMoreCustom->setObjectName(QStringLiteral("cmdLearnMoreCustom"));
        const QString notes[2] = {
            QStringLiteral("Click 'Learn More...' to find out how you can build your own custom template or hire a "
                           "template specialist to get just the look that you need."),
            QStringLiteral("You can design your own look by choosing the colors, graphics, logo, font, and text of "
                           "your template.")};
        for (int i = 0; i < 2; ++i) {
            optSource.at(size_t(i))->setObjectName(QStringLiteral("optSource_%1").arg(i));
            column->addWidget(optSource.at(size_t(i)));
            auto *note = new QHBoxLayout;
            note->setContentsMargins(Twips::toPixelsX(300), 0, 0, 0);
            note->addWidget(wrapped(notes[i], content), 1);
            if (i == 0)
                note->addWidget(cmdLearnMoreCustom, 0, Qt::AlignTop);
            column->addLayout(note);
        }
        m_pages->addWidget(buildTaskPage(1, QStringLiteral("Template Source"),
                                         QStringLiteral("The template source specifies whether the template was "
                                                        "custom-made with an HTML editor or with the tools within "
                                                        "Brevant."),
                                         content));
    }
    // File Location.
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *task = new QLabel(QStringLiteral("&Choose the template file from My Computer."), content);
        txtLocation = new QLineEdit(content);
        txtLocation->setObjectName(QStringLiteral("txtLocation"));
        txtLocation->setReadOnly(true);
        task->setBuddy(txtLocation);
        cmdFile = pictureButton(QStringLiteral("cmdFile"), QStyle::SP_DialogOpenButton, QStringLiteral("Locate File"), content);
        auto *row = new QHBoxLayout;
        row->addWidget(txtLocation, 1);
        row->addWidget(cmdFile);
        column->addWidget(task);
        column->addLayout(row);
        m_pages->addWidget(buildTaskPage(2, QStringLiteral("File Location"),
                                         QStringLiteral("The file location tells Brevant where to find this template."),
                                         content));
    }
    // Getting Started.
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        optWizard[0] = new QRadioButton(QStringLiteral("I &don't own a &Web site"), content);
        optWizard[1] = new QRadioButton(QStringLiteral("I own a &Web site"), content);
        for (int i = 0; i < 2; ++i) {
            optWizard.at(size_t(i))->setObjectName(QStringLiteral("optWizard_%1").arg(i));
            column->addWidget(optWizard.at(size_t(i)));
        }
        optWizard[0]->setChecked(true);
        column->addSpacing(Twips::toPixelsY(120));
        column->addWidget(wrapped(QStringLiteral("After this step, you can customize your look by further adjusting "
                                                 "the colors, pictures, font, and borders of your template."),
                                  content));
        m_pages->addWidget(buildTaskPage(3, QStringLiteral("Getting Started"),
                                         QStringLiteral("Brevant can begin by acquiring the logo and colors of an existing "
                                                        "Web site, if you have one."),
                                         content));
    }
    // Acquire Look.
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *task = wrapped(QStringLiteral("Enter the address of the &Web site below, or click 'Next' to move forward "
                                            "and make your own choices."),
                             content);
        cboAcquire = new QComboBox(content);
        cboAcquire->setObjectName(QStringLiteral("cboAcquire"));
        cboAcquire->setEditable(true);
        cboAcquire->setInsertPolicy(QComboBox::NoInsert);
        cboAcquire->setEditText(QStringLiteral("http://www.example.com"));
        cboAcquire->setMinimumWidth(Twips::toPixelsX(4200));
        task->setBuddy(cboAcquire);
        cmdAcquire = new QPushButton(QStringLiteral("A&cquire"), content);
        cmdAcquire->setObjectName(QStringLiteral("cmdAcquire"));
        auto *row = new QHBoxLayout;
        row->addWidget(cboAcquire, 1);
        row->addWidget(cmdAcquire);
        column->addWidget(task);
        column->addLayout(row);
        m_pages->addWidget(buildTaskPage(4, QStringLiteral("Acquire Look"),
                                         QStringLiteral("You can begin your template by acquiring the colors and pictures "
                                                        "from your Web site, if you have one."),
                                         content));
    }
    // Colors.
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addWidget(new QLabel(QStringLiteral("Set the colors for your template."), content));
        auto *grid = new QGridLayout;
        const QString captions[4] = {QStringLiteral("Bac&kground Color"), QStringLiteral("&Accent Color"),
                                     QStringLiteral("Te&xt Color"), QStringLiteral("&Link Color")};
        const QString names[4] = {QStringLiteral("background colour"), QStringLiteral("accent colour"),
                                  QStringLiteral("text colour"), QStringLiteral("link colour")};
        for (int i = 0; i < 4; ++i) {
            auto *label = new QLabel(captions[i], content);
            QPushButton *button = pictureButton(QStringLiteral("cmdColor_%1").arg(i), QStyle::SP_DialogResetButton,
                                                QStringLiteral("Choose the ") + names[i], content);
            label->setBuddy(button);
            auto *swatch = new QLabel(content);
            swatch->setObjectName(QStringLiteral("picColor_%1").arg(i));
            swatch->setFrameShape(QFrame::Box);
            swatch->setAutoFillBackground(true);
            minimumTwips(swatch, 900, 315);
            cmdColor.at(size_t(i)) = button;
            picColor.at(size_t(i)) = swatch;
            auto *cell = new QHBoxLayout;
            cell->addWidget(button);
            cell->addWidget(swatch, 1);
            grid->addWidget(label, 0, i);
            grid->addLayout(cell, 1, i);
        }
        column->addLayout(grid);
        m_pages->addWidget(buildTaskPage(5, QStringLiteral("Colors"),
                                         QStringLiteral("You can choose colors for your template. Click 'Preview' at any "
                                                        "time to view your template."),
                                         content));
    }
    // Theme Picture.
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *task = new QLabel(QStringLiteral("&Choose a picture, or click 'Next' to move forward."), content);
        cboImages = new QComboBox(content);
        cboImages->setObjectName(QStringLiteral("cboImages"));
        cboImages->setEditable(true);
        cboImages->setInsertPolicy(QComboBox::NoInsert);
        cboImages->setMinimumWidth(Twips::toPixelsX(4800));
        task->setBuddy(cboImages);
        cmdSelectLogo = pictureButton(QStringLiteral("cmdSelectLogo"), QStyle::SP_DirOpenIcon,
                                      QStringLiteral("Select a logo or theme picture"), content);
        auto *linkLabel = new QLabel(QStringLiteral("Set a &hyperlink for the picture (optional)"), content);
        txtHyperlink = new QLineEdit(content);
        txtHyperlink->setObjectName(QStringLiteral("txtHyperlink"));
        linkLabel->setBuddy(txtHyperlink);
        cmdLink = pictureButton(QStringLiteral("cmdLink"), QStyle::SP_ArrowRight, QStringLiteral("Hyperlink the picture"),
                                content);
        auto *pictureRow = new QHBoxLayout;
        pictureRow->addWidget(cboImages, 1);
        pictureRow->addWidget(cmdSelectLogo);
        auto *linkRow = new QHBoxLayout;
        linkRow->addWidget(txtHyperlink, 1);
        linkRow->addWidget(cmdLink);
        column->addWidget(task);
        column->addLayout(pictureRow);
        column->addWidget(linkLabel);
        column->addLayout(linkRow);
        m_pages->addWidget(buildTaskPage(6, QStringLiteral("Theme Picture"),
                                         QStringLiteral("You can select a logo, or theme graphic, for your template."),
                                         content));
    }
    // Background Picture.
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *task = new QLabel(QStringLiteral("&Choose a picture, or click 'Next' to move forward."), content);
        cboBackground = new QComboBox(content);
        cboBackground->setObjectName(QStringLiteral("cboBackground"));
        cboBackground->setEditable(true);
        cboBackground->setInsertPolicy(QComboBox::NoInsert);
        cboBackground->setMinimumWidth(Twips::toPixelsX(4800));
        task->setBuddy(cboBackground);
        cmdBackground = pictureButton(QStringLiteral("cmdBackground"), QStyle::SP_DirOpenIcon,
                                      QStringLiteral("Select a logo or theme picture"), content);
        auto *row = new QHBoxLayout;
        row->addWidget(cboBackground, 1);
        row->addWidget(cmdBackground);
        column->addWidget(task);
        column->addLayout(row);
        m_pages->addWidget(buildTaskPage(7, QStringLiteral("Background Picture"),
                                         QStringLiteral("You can select tiled, background picture for your template."),
                                         content));
    }
    // Layout.
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addWidget(wrapped(QStringLiteral("Select the layout options best for the look that you wish to achieve."),
                                  content));
        auto *form = new QFormLayout;
        cboFont = new QComboBox(content);
        cboFont->setObjectName(QStringLiteral("cboFont"));
        cboStyle = new QComboBox(content);
        cboStyle->setObjectName(QStringLiteral("cboStyle"));
        cboStyle->addItems({QStringLiteral("Plain"), QStringLiteral("Left Bar"), QStringLiteral("Right Bar"),
                            QStringLiteral("Left and Right Bars"), QStringLiteral("Box")});
        cboAlignment = new QComboBox(content);
        cboAlignment->setObjectName(QStringLiteral("cboAlignment"));
        cboAlignment->addItems({QStringLiteral("Left-aligned"), QStringLiteral("Center-aligned"), QStringLiteral("Right-aligned")});
        for (QComboBox *list : {cboFont, cboStyle, cboAlignment})
            list->setMinimumWidth(Twips::toPixelsX(3000));
        form->addRow(QStringLiteral("F&ont:"), cboFont);
        form->addRow(QStringLiteral("Border &Style:"), cboStyle);
        form->addRow(QStringLiteral("Picture &Position:"), cboAlignment);
        column->addLayout(form);
        m_pages->addWidget(buildTaskPage(8, QStringLiteral("Layout"),
                                         QStringLiteral("The layout determines font and how the colors and theme picture "
                                                        "are positioned."),
                                         content));
    }
    m_pages->addWidget(endPage("fraCompleted", QStringLiteral("New Template Wizard Completed!"),
                               QStringLiteral("Click 'Finish' to accept these settings. You can adjust the settings later "
                                              "on the template itself.")));

    // The preview stands under the task pages, where their controls leave room.
    fraPreview = new QFrame(this);
    fraPreview->setObjectName(QStringLiteral("fraPreview"));
    auto *previewLayout = new QVBoxLayout(fraPreview);
    previewLayout->setContentsMargins(Twips::toPixelsX(300), 0, Twips::toPixelsX(300), 0);
    previewLayout->addWidget(new QLabel(QStringLiteral("Preview"), fraPreview));
    WebBrowser1 = new PreviewBrowser(PreviewBrowser::WebPictures, fraPreview);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    minimumTwips(WebBrowser1, 7440, 2640);
    previewLayout->addWidget(WebBrowser1, 1);

    cmdBack = new QPushButton(QStringLiteral("< &Back"), this);
    cmdBack->setObjectName(QStringLiteral("cmdBack"));
    cmdNext = new QPushButton(QStringLiteral("&Next >"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdFinish = new QPushButton(QStringLiteral("&Finish"), this);
    cmdFinish->setObjectName(QStringLiteral("cmdFinish"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {cmdBack, cmdNext, cmdFinish, cmdCancel})
        minimumTwips(b, 1290, 390);
    cmdBack->setEnabled(false);
    cmdFinish->setEnabled(false);
    cmdNext->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdNext);
    buttons->addSpacing(Twips::toPixelsX(120));
    buttons->addWidget(cmdFinish);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(fraPreview);
    layout->addWidget(separator(this));
    layout->addLayout(buttons);

    // The window keeps one size on every page: that of a look page with its preview.
    fraPreview->setVisible(true);
    m_pages->setCurrentIndex(LayoutPage);
    const QSize withPreview = sizeHint().expandedTo(QSize(Twips::toPixelsX(8070 - 120), Twips::toPixelsY(6870 - 400)));
    fraPreview->setVisible(false);
    setFixedSize(withPreview);
}

// ---- Load and unload ----------------------------------------------------------------------

void frmNewTemplate::showModal()
{
    Form_Load();
    MessageBox::execOrAnswer(this);
}

void frmNewTemplate::Form_Load()
{
    ErrorTrap(QStringLiteral("frmNewTemplate_Form_Load"))
        .steps({
            [&] { modExtLib::LoadFontNames(cboFont); },
            [&] {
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
                cboStyle->setCurrentIndex(3);
                cboAlignment->setCurrentIndex(1);
            },
            [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
            [&] { WebBrowser1->Navigate(PreviewBrowser::BlankPage()); },
            [&] { optSource[1]->setChecked(true); },
        });
}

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
    QDialog::done(result);
}

// ---- Pages --------------------------------------------------------------------------------

frmNewTemplate::Page frmNewTemplate::page() const
{
    return Page(m_pages->currentIndex());
}

bool frmNewTemplate::previewShown() const
{
    return fraPreview->isVisibleTo(this);
}

void frmNewTemplate::showPage(Page page)
{
    m_pages->setCurrentIndex(page);
}

void frmNewTemplate::setPreviewShown(bool shown)
{
    fraPreview->setVisible(shown);
}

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
                    cmdNext->setEnabled(false);
                    cmdFinish->setEnabled(true);
                    cmdFinish->setDefault(true);
                    break;
                case StartedPage:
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
                    showPage(Page(page() + 1));
                    cmdFinish->setEnabled(true);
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

void frmNewTemplate::cmdBack_Click()
{
    ErrorTrap(QStringLiteral("frmNewTemplate_cmdBack_Click"))
        .steps({
            [&] {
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
    ErrorTrap(QStringLiteral("frmNewTemplate_cmdFinish_Click"))
        .steps({
            [&] {
                if (optSource[1]->isChecked()) {
                    MyFontName = cboFont->currentText();
                    MyFontSize = 10;
                    BVNBackColor = m_lColors[0];
                    BVNAccentColor = m_lColors[1];
                    BVNTextColor = m_lColors[2];
                    BVNLinkColor = m_lColors[3];
                    BVNBackground = cboBackground->currentText();
                    BVNLogo = cboImages->currentText();
                    BVNLogoLink = txtHyperlink->text();
                    BVNSelection = cboStyle->currentIndex() + 1;
                    BVNLogoAlignment = cboAlignment->currentIndex();
                    TemplateName = txtName->text();
                    TemplateInfo = modBrevant::GetFolder(modBrevant::HandOverFolder) + QStringLiteral("~preview.htm");
                } else {
                    TemplateName = txtName->text();
                    TemplateInfo = txtLocation->text();
                }
            },
            [&] { accept(); },
        });
}

void frmNewTemplate::cmdCancel_Click()
{
    reject();
}

// ---- Help and keys ------------------------------------------------------------------------

void frmNewTemplate::help(const QString &topic)
{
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

bool frmNewTemplate::eventFilter(QObject *watched, QEvent *event)
{
    if (modExtLib::HelpOnF1Release(event, [this] {
            ErrorTrap::call(QStringLiteral("frmNewTemplate_Form_KeyUp"), [&] { help(QStringLiteral("v2/creating_template.htm")); });
        }))
        return true;

    QWidget *textBox = nullptr;
    for (QLineEdit *box : {txtName, txtLocation, txtHyperlink}) {
        if (watched == box)
            textBox = box;
    }
    const bool pictureBox = watched == cboImages || watched == cboBackground
        || (cboImages && watched == cboImages->lineEdit()) || (cboBackground && watched == cboBackground->lineEdit());
    for (int i = 0; i < 4; ++i) {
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
        if ((watched == cboImages || watched == cboBackground)
            && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            pictureBox_LostFocus();
        break;
    case QEvent::MouseButtonPress:
        if (textBox)
            textBox->setProperty("Tag", QStringLiteral("m"));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmNewTemplate::pictureBox_LostFocus()
{
    ShowHTMLTemplate();
}
