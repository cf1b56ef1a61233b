#include "main/issues/SettingsDialog.h"

#include "main/publish/frmUploadProgress.h"
#include "main/publish/modSettingsFrame.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Window.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void minimumTwips(QWidget *w, int width, int height)
{
    w->setMinimumSize(std::max(w->minimumWidth(), Twips::toPixelsX(width)), Twips::toPixelsY(height));
}

QLabel *label(QWidget *parent, const QString &name, const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
}

template <typename T>
T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Selects the whole text of a box entered from the keyboard, not of one clicked into.
void markOnMouse(QLineEdit *box, QEvent *event, QObject *context)
{
    if (event->type() == QEvent::MouseButtonPress)
        box->setProperty("Tag", QStringLiteral("m"));
    else if (event->type() == QEvent::FocusIn)
        // After the box has taken the focus, so that the selection is not undone by it.
        QTimer::singleShot(0, context, [box] { modExtLib::SelectAllText(box, false); });
    else if (event->type() == QEvent::FocusOut)
        box->setProperty("Tag", QString());
}

}

SettingsDialog::SettingsDialog(const QString &name, const QString &caption, QWidget *parent)
    : QDialog(parent)
    , m_sName(name)
    , m_grid(new QGridLayout(this))
{
    setObjectName(name);
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_grid->setSizeConstraint(QLayout::SetFixedSize);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

clsSettings &SettingsDialog::settings()
{
    if (!m_oSettings) {
        m_oSettings = std::make_unique<clsSettings>();
        if (!m_sWorkingFolder.isEmpty())
            m_oSettings->setWorkingFolder(m_sWorkingFolder);
    }
    return *m_oSettings;
}

void SettingsDialog::setWorkingFolder(const QString &folder)
{
    ErrorTrap::call(m_sName + QStringLiteral("_WorkingFolder"), [&] {
        m_sWorkingFolder = folder;
        settings().setWorkingFolder(folder);
    });
}

void SettingsDialog::addRow(const QString &labelName, const QString &text, QWidget *field)
{
    m_grid->addWidget(label(this, labelName, text, field), m_row, 0);
    m_grid->addWidget(field, m_row, 1, 1, 2);
    minimumTwips(field, 5865, 315);
    ++m_row;
}

void SettingsDialog::addNameRow()
{
    txtPublicationName = named<QLineEdit>(this, "txtPublicationName");
    txtPublicationName->setMaxLength(100);
    addRow(QStringLiteral("labPublicationName"), QStringLiteral("&Publication Name"), txtPublicationName);
}

void SettingsDialog::addTemplateRow(modNewTemplate::Member member)
{
    cboTemplate = named<QComboBox>(this, "cboTemplate");
    m_grid->addWidget(label(this, QStringLiteral("labTemplate"), QStringLiteral("&Template"), cboTemplate), m_row, 0);
    m_grid->addWidget(cboTemplate, m_row, 1, 1, 2);
    minimumTwips(cboTemplate, 5415, 315);
    // The button takes its place right beside the list.
    modNewTemplate::AddNewTemplateButton(cboTemplate, member, true);
    ++m_row;
}

void SettingsDialog::addDateFormatRow()
{
    cboDateFormat = named<QComboBox>(this, "cboDateFormat");
    cboDateFormat->setEditable(true);
    cboDateFormat->setInsertPolicy(QComboBox::NoInsert);
    cboDateFormat->addItems(modSettingsFrame::DateFormatEntries(Clock::now().date()));
    cboDateFormat->setCurrentIndex(-1);
    m_grid->addWidget(label(this, QStringLiteral("labDateFormat"), QStringLiteral("&Date Format"), cboDateFormat), m_row, 0);
    m_grid->addWidget(cboDateFormat, m_row, 1);
    minimumTwips(cboDateFormat, 3465, 315);
    ++m_row;
}

void SettingsDialog::addWebFrame()
{
    fraWebsite = named<QGroupBox>(this, "fraWebsite");
    fraWebsite->setTitle(QStringLiteral("Web Publication Settings"));
    auto *grid = new QGridLayout(fraWebsite);
    cboFTP = named<QComboBox>(fraWebsite, "cboFTP");
    cmdNew = named<QToolButton>(fraWebsite, "cmdNew");
    cmdNew->setToolTip(QStringLiteral("Add Web Site"));
    cmdNew->setAccessibleName(QStringLiteral("Add Web Site"));
    cmdNew->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    cmdNew->setMinimumSize(Twips::toPixelsX(390), Twips::toPixelsY(390));
    cboFTPFolder = named<QComboBox>(fraWebsite, "cboFTPFolder");
    txtWebFileName = named<QLineEdit>(fraWebsite, "txtWebFileName");
    modSettingsFrame::KeepWebFileName(txtWebFileName);
    for (QComboBox *box : {cboFTP, cboFTPFolder})
        minimumTwips(box, 5265, 315);
    minimumTwips(txtWebFileName, 5250, 315);
    grid->addWidget(label(fraWebsite, QStringLiteral("Label1_2"), QStringLiteral("&Web Site"), cboFTP), 0, 0);
    grid->addWidget(cboFTP, 0, 1);
    grid->addWidget(cmdNew, 0, 2);
    grid->addWidget(label(fraWebsite, QStringLiteral("Label1_1"), QStringLiteral("Web Site &Folder"), cboFTPFolder), 1, 0);
    grid->addWidget(cboFTPFolder, 1, 1);
    grid->addWidget(label(fraWebsite, QStringLiteral("labWebFileName"), QStringLiteral("W&eb File Name"), txtWebFileName), 2, 0);
    grid->addWidget(txtWebFileName, 2, 1);
    grid->setColumnStretch(1, 1);
    m_grid->addWidget(fraWebsite, m_row++, 0, 1, 3);
    connect(cboFTP, &QComboBox::activated, this, &SettingsDialog::cboFTP_Click);
    connect(cmdNew, &QToolButton::clicked, this, &SettingsDialog::cmdNew_Click);
}

void SettingsDialog::finish()
{
    QHBoxLayout *buttons = modSettingsFrame::ButtonRow(this, cmdOK, cmdCancel, cmdHelp);
    m_grid->addLayout(buttons, m_row++, 0, 1, 3);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, &SettingsDialog::cmdHelp_Click);
    // The window sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

void SettingsDialog::LoadTemplates()
{
    ErrorTrap::call(m_sName + QStringLiteral("_LoadTemplates"), [&] {
        modSettingsFrame::FillList(cboTemplate, QStringLiteral("SELECT TemplateID, TemplateName FROM Template ORDER BY TemplateName"),
                                   QStringLiteral("New Template"));
    });
}

void SettingsDialog::LoadFTPs()
{
    ErrorTrap::call(m_sName + QStringLiteral("_LoadFTPs"), [&] {
        modSettingsFrame::FillList(cboFTP, QStringLiteral("SELECT FTPID, FTPName FROM FTP ORDER BY FTPName"), QStringLiteral("New FTP"));
    });
}

void SettingsDialog::selectFirstEntries()
{
    if (cboTemplate->count() > 0)
        cboTemplate->setCurrentIndex(0);
    if (cboFTP->count() > 0) {
        cboFTP->setCurrentIndex(0);
        cboFTP_Click();
    }
}

void SettingsDialog::showStoredPlace(qint32 site, const QString &folder, qint32 templateId)
{
    // The site first: choosing it refills the folder list.
    modSettingsFrame::SelectEntryByID(cboFTP, site);
    cboFTP_Click();
    modSettingsFrame::SelectEntryByID(cboTemplate, templateId);
    modSettingsFrame::SelectFolder(cboFTPFolder, folder);
}

bool SettingsDialog::webFileNameIsValid()
{
    // "." and ".." would name the folder itself or the one above it on the web site.
    const QString name = txtWebFileName->text();
    QString refusal;
    if (!modSettingsFrame::IsWebFileName(name))
        refusal = QStringLiteral("The web file name must name a file: it cannot be made of dots only.");
    else if (!name.isEmpty() && !frmUploadProgress::IsRemoteName(name))
        // What the upload would refuse is refused here, in its words (an empty name means the default).
        refusal = QStringLiteral("The web file name \"%1\" cannot be kept: %2.")
                      .arg(name, frmUploadProgress::RemoteNameRefusal(name));
    if (refusal.isEmpty())
        return true;
    MessageBox::show(refusal, MessageBox::Exclamation | MessageBox::OKOnly, windowTitle(), this);
    txtWebFileName->setFocus();
    return false;
}

void SettingsDialog::cboFTP_Click()
{
    ErrorTrap::call(m_sName + QStringLiteral("_cboFTP_Click"), [&] {
        if (cboFTP->currentIndex() < 0)
            return;
        modSettingsFrame::FillFolders(cboFTPFolder, m_sWorkingFolder, cboFTP->currentData().toInt());
    });
}

void SettingsDialog::cmdNew_Click()
{
    ErrorTrap::call(m_sName + QStringLiteral("_cmdNew_Click"), [&] {
        const qint32 id = modSettingsFrame::AddWebSite(this, m_sWorkingFolder);
        if (id == 0)
            return;
        LoadFTPs();
        modSettingsFrame::SelectEntryByID(cboFTP, id);
        cboFTP_Click();
    });
}

void SettingsDialog::cmdHelp_Click()
{
    ErrorTrap::call(m_sName + QStringLiteral("_cmdHelp_Click"), [&] {
        if (helpHook())
            helpHook()(QLatin1String(HelpTopic));
        else
            modBrevant::ShowHelp(QLatin1String(HelpTopic));
    });
}

void SettingsDialog::done(int result)
{
    ErrorTrap::call(m_sName + QStringLiteral("_Form_Unload"), [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    m_oSettings.reset();
    QDialog::done(result);
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    if (modSettingsFrame::SelectAllOnCtrlA(watched, event))
        return true;
    if (txtPublicationName && watched == txtPublicationName)
        markOnMouse(txtPublicationName, event, this);
    else if (txtWebFileName && watched == txtWebFileName)
        markOnMouse(txtWebFileName, event, this);
    return QDialog::eventFilter(watched, event);
}
