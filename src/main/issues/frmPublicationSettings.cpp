#include "main/issues/frmPublicationSettings.h"
#include "ui_frmPublicationSettings.h"

#include "main/publish/modSettingsFrame.h"
#include "main/templates/modNewTemplate.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QKeyEvent>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QStyle>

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

}

frmPublicationSettings::frmPublicationSettings(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::frmPublicationSettings>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Ui::frmPublicationSettings &ui = *m_ui;
    // The boxes and buttons in twips; the layout grows past them to fit the font.
    for (QWidget *box : {static_cast<QWidget *>(ui.txtPublicationName), static_cast<QWidget *>(ui.cboMailingList),
                         static_cast<QWidget *>(ui.cboTemplate)})
        minimumTwips(box, 5865, 315);
    minimumTwips(ui.cboExtension, 915, 315);
    modNewTemplate::AddNewTemplateButton(ui.cboTemplate, modNewTemplate::Member::PublicationSettings, true);
    minimumTwips(ui.cboDateFormat, 3465, 315);
    minimumTwips(ui.cboFTP, 5265, 315);
    minimumTwips(ui.cboFTPFolder, 5265, 315);
    auto *cmdNew = new QToolButton(ui.fraWebsite);
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    cmdNew->setToolTip(QStringLiteral("Add Web Site"));
    cmdNew->setAccessibleName(QStringLiteral("Add Web Site"));
    cmdNew->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    cmdNew->setMinimumSize(Twips::toPixelsX(390), Twips::toPixelsY(390));
    ui.layWebsite->addWidget(cmdNew, 0, 2);
    setTabOrder(ui.cboFTP, cmdNew);
    setTabOrder(cmdNew, ui.cboFTPFolder);
    connect(cmdNew, &QToolButton::clicked, this, &frmPublicationSettings::cmdNew_Click);
    for (QWidget *b : {ui.cmdOK, ui.cmdCancel, ui.cmdHelp})
        minimumTwips(b, 1290, 390);
    ui.cboExtension->setEditText(QStringLiteral("htm"));

    connect(ui.cmdOK, &QPushButton::clicked, this, &frmPublicationSettings::cmdOK_Click);
    connect(ui.cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui.cmdHelp, &QPushButton::clicked, this, &frmPublicationSettings::cmdHelp_Click);
    connect(ui.cboFTP, &QComboBox::activated, this, &frmPublicationSettings::cboFTP_Click);
    // The window sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

frmPublicationSettings::~frmPublicationSettings() = default;

void frmPublicationSettings::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

void frmPublicationSettings::setWorkingFolder(const QString &folder)
{
    m_sWorkingFolder = folder;
    if (!m_oSettings)
        m_oSettings = std::make_unique<clsSettings>();
    m_oSettings->setWorkingFolder(folder);
}

int frmPublicationSettings::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmPublicationSettings::Form_Load()
{
    Ui::frmPublicationSettings &ui = *m_ui;
    adjustSize();
    ErrorTrap(QStringLiteral("frmPublicationSettings_Form_Load")).steps({
        [&] { FillDateFormatList(); },
        [&] {
            if (PublicationName.isEmpty())
                setWindowTitle(QStringLiteral("New Publication"));
            ui.txtPublicationName->setText(PublicationName.isEmpty() ? QStringLiteral("New Publication") : PublicationName);
        },
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] {
            modSettingsFrame::FillList(ui.cboTemplate, QStringLiteral("SELECT TemplateID, TemplateName FROM Template ORDER BY TemplateName"),
                                       QStringLiteral("New Template"));
        },
        [&] { LoadFTPs(); },
        [&] {
            modSettingsFrame::FillList(ui.cboMailingList,
                                       QStringLiteral("SELECT MailingListID, MailingListName FROM MailingList ORDER BY MailingListName"),
                                       QStringLiteral("New MailingList"));
        },
        [&] {
            if (m_lPublicationID != 0) {
                ShowPublication(m_lPublicationID);
                return;
            }
            for (QComboBox *box : {ui.cboMailingList, ui.cboTemplate, ui.cboFTP})
                if (box->count() > 0)
                    box->setCurrentIndex(0);
            cboFTP_Click();
            ui.cboDateFormat->setEditText(ui.cboDateFormat->itemText(0));
        },
        [&] { PublicationName.clear(); },
    });
}

void frmPublicationSettings::ShowPublication(qint32 id)
{
    Ui::frmPublicationSettings &ui = *m_ui;
    if (!m_oSettings)
        setWorkingFolder(m_sWorkingFolder);
    m_lPublicationID = id;
    m_oSettings->setPublicationID(id);
    m_lDefaultFTP = m_oSettings->m_lDefaultFTP;
    modSettingsFrame::SelectEntryByID(ui.cboFTP, m_lDefaultFTP);
    cboFTP_Click();
    m_lDefaultMailingList = m_oSettings->m_lDefaultMailingList;
    modSettingsFrame::SelectEntryByID(ui.cboMailingList, m_lDefaultMailingList);
    m_lDefaultTemplate = m_oSettings->m_lDefaultTemplate;
    modSettingsFrame::SelectEntryByID(ui.cboTemplate, m_lDefaultTemplate);
    m_sDefaultFTPFolder = m_oSettings->m_sDefaultFTPFolder;
    modSettingsFrame::SelectFolder(ui.cboFTPFolder, m_sDefaultFTPFolder);
    m_sWebFileName = m_oSettings->m_sWebFileName;
    m_lArticleEntry = m_oSettings->m_lArticleEntry;
    (m_lArticleEntry == 1 ? ui.optArticleEntry_1 : ui.optArticleEntry_0)->setChecked(true);
    m_sExtension = m_oSettings->m_sExtension;
    ui.cboExtension->setEditText(m_sExtension);
    m_sDateFormat = m_oSettings->m_sDateFormat;
    ShowDateFormat(m_sDateFormat);
}

void frmPublicationSettings::LoadFTPs()
{
    ErrorTrap::call(QStringLiteral("frmPublicationSettings_LoadFTPs"), [&] {
        modSettingsFrame::FillList(m_ui->cboFTP, QStringLiteral("SELECT FTPID, FTPName FROM FTP ORDER BY FTPName"), QStringLiteral("New FTP"));
    });
}

void frmPublicationSettings::cboFTP_Click()
{
    ErrorTrap::call(QStringLiteral("frmPublicationSettings_cboFTP_Click"), [&] {
        if (m_ui->cboFTP->currentIndex() < 0)
            return;
        modSettingsFrame::FillFolders(m_ui->cboFTPFolder, m_sWorkingFolder, m_ui->cboFTP->currentData().toInt());
    });
}

void frmPublicationSettings::cmdNew_Click()
{
    ErrorTrap::call(QStringLiteral("frmPublicationSettings_cmdNew_Click"), [&] {
        const qint32 id = modSettingsFrame::AddWebSite(this, m_sWorkingFolder);
        if (id == 0)
            return;
        LoadFTPs();
        modSettingsFrame::SelectEntryByID(m_ui->cboFTP, id);
        cboFTP_Click();
    });
}

void frmPublicationSettings::FillDateFormatList()
{
    QComboBox *box = m_ui->cboDateFormat;
    box->clear();
    box->addItems(modSettingsFrame::DateFormatEntries(Clock::now().date()));
    box->setCurrentIndex(-1);
}

void frmPublicationSettings::ShowDateFormat(const QString &format)
{
    m_ui->cboDateFormat->setEditText(modSettingsFrame::ShownDateFormat(format, Clock::now().date()));
}

QString frmPublicationSettings::ChosenDateFormat() const
{
    return modSettingsFrame::ChosenDateFormat(m_ui->cboDateFormat->currentText());
}

void frmPublicationSettings::cmdOK_Click()
{
    Ui::frmPublicationSettings &ui = *m_ui;
    // The extension names the issue pages in Preview and on the web site: letters and digits.
    if (!modSettingsFrame::IsPageExtension(ui.cboExtension->currentText())) {
        MessageBox::show(QStringLiteral("The default extension may hold only letters and digits, without the dot."),
                         MessageBox::Exclamation | MessageBox::OKOnly, QStringLiteral("Publication Settings"), this);
        ui.cboExtension->setFocus();
        return;
    }
    ErrorTrap::call(QStringLiteral("frmPublicationSettings_cmdOK_Click"), [&] {
        OKToSave = true;
        PublicationName = ui.txtPublicationName->text();
        modSettingsFrame::ChosenEntryID(ui.cboFTP, m_lDefaultFTP);
        modSettingsFrame::ChosenEntryID(ui.cboMailingList, m_lDefaultMailingList);
        modSettingsFrame::ChosenEntryID(ui.cboTemplate, m_lDefaultTemplate);
        m_sDefaultFTPFolder = ui.cboFTPFolder->currentIndex() >= 0 ? ui.cboFTPFolder->currentText() : QString();
        m_sExtension = ui.cboExtension->currentText();
        m_lArticleEntry = ui.optArticleEntry_1->isChecked() ? 1 : 0;
        m_sDateFormat = ChosenDateFormat();
    });
    accept();
}

void frmPublicationSettings::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmPublicationSettings_cmdHelp_Click"), [&] {
        if (helpHook())
            helpHook()(QLatin1String(HelpTopic));
        else
            modBrevant::ShowHelp(QLatin1String(HelpTopic));
    });
}

void frmPublicationSettings::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmPublicationSettings_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    m_oSettings.reset();
    QDialog::done(result);
}

bool frmPublicationSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    if (modSettingsFrame::SelectAllOnCtrlA(watched, event))
        return true;
    if (watched == m_ui->txtPublicationName) {
        // A press keeps the caret where it went; focus by keyboard selects the whole name.
        if (event->type() == QEvent::MouseButtonPress)
            m_ui->txtPublicationName->setProperty("Tag", QStringLiteral("m"));
        else if (event->type() == QEvent::FocusIn)
            // After the box has taken the focus, so that the selection is not undone by it.
            QTimer::singleShot(0, this, [this] { modExtLib::SelectAllText(m_ui->txtPublicationName, false); });
        else if (event->type() == QEvent::FocusOut)
            m_ui->txtPublicationName->setProperty("Tag", QString());
    }
    return QDialog::eventFilter(watched, event);
}
