#include "main/issues/frmPublicationSettings.h"
#include "ui_frmPublicationSettings.h"

#include "main/templates/modNewTemplate.h"

#include "platform/Clock.h"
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

// A list of (name, id) from the main database, sorted by name without regard to case.
void fill(QComboBox *box, const QString &sql)
{
    box->clear();
    QList<std::pair<QString, qint32>> entries;
    QSqlQuery q = modBrevant::m_oMainDatabase.exec(sql);
    while (q.next())
        entries.append({modExtLib::ValueOrDefault(q.value(1), QString()).toString(), q.value(0).toInt()});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    for (const auto &[name, id] : entries)
        box->addItem(name, id);
    box->setCurrentIndex(-1);
}

void selectId(QComboBox *box, qint32 id)
{
    box->setCurrentIndex(box->findData(id));
}

// The id of the chosen entry; the field as it was when none is chosen.
void readId(const QComboBox *box, qint32 &field)
{
    if (box->currentIndex() >= 0)
        field = box->currentData().toInt();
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
        [&] { fill(ui.cboTemplate, QStringLiteral("SELECT TemplateID, TemplateName FROM Template")); },
        [&] { fill(ui.cboFTP, QStringLiteral("SELECT FTPID, FTPName FROM FTP")); },
        [&] { fill(ui.cboMailingList, QStringLiteral("SELECT MailingListID, MailingListName FROM MailingList")); },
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
    selectId(ui.cboFTP, m_lDefaultFTP);
    cboFTP_Click();
    m_lDefaultMailingList = m_oSettings->m_lDefaultMailingList;
    selectId(ui.cboMailingList, m_lDefaultMailingList);
    m_lDefaultTemplate = m_oSettings->m_lDefaultTemplate;
    selectId(ui.cboTemplate, m_lDefaultTemplate);
    m_sDefaultFTPFolder = m_oSettings->m_sDefaultFTPFolder;
    if (const int folder = ui.cboFTPFolder->findText(m_sDefaultFTPFolder, Qt::MatchExactly | Qt::MatchCaseSensitive); folder >= 0)
        ui.cboFTPFolder->setCurrentIndex(folder);
    m_sWebFileName = m_oSettings->m_sWebFileName;
    m_lArticleEntry = m_oSettings->m_lArticleEntry;
    (m_lArticleEntry == 1 ? ui.optArticleEntry_1 : ui.optArticleEntry_0)->setChecked(true);
    m_sExtension = m_oSettings->m_sExtension;
    ui.cboExtension->setEditText(m_sExtension);
    m_sDateFormat = m_oSettings->m_sDateFormat;
    ShowDateFormat(m_sDateFormat);
}

void frmPublicationSettings::cboFTP_Click()
{
    ErrorTrap::call(QStringLiteral("frmPublicationSettings_cboFTP_Click"), [&] {
        QComboBox *folders = m_ui->cboFTPFolder;
        folders->clear();
        if (m_ui->cboFTP->currentIndex() < 0)
            return;
        // A settings object of its own, so the publication's values loaded stay as they are.
        clsSettings site;
        site.setWorkingFolder(m_sWorkingFolder);
        site.setFTPID(m_ui->cboFTP->currentData().toInt());
        QStringList names = site.m_sFolders.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        folders->addItems(names);
        folders->setCurrentIndex(names.isEmpty() ? -1 : 0);
    });
}

void frmPublicationSettings::FillDateFormatList()
{
    const QDate today = Clock::now().date();
    const QString day = QString::number(today.day()), month = QString::number(today.month()),
                  year = QString::number(today.year());
    const QString shortMonth = VB::FormatDate(today, QStringLiteral("mmm")), longMonth = VB::FormatDate(today, QStringLiteral("mmmm"));
    const QString first = shortMonth + QLatin1Char(' ') + day + QStringLiteral(", ") + year;
    const QString second = longMonth + QLatin1Char(' ') + day + QStringLiteral(", ") + year;
    QComboBox *box = m_ui->cboDateFormat;
    box->clear();
    box->addItems({QStringLiteral("mmm d, yyyy (") + first + QLatin1Char(')'),
                   QStringLiteral("mmmm d, yyyy (") + second + QLatin1Char(')'),
                   QStringLiteral("MMM d, yyyy (") + first.toUpper() + QLatin1Char(')'),
                   QStringLiteral("MMMM d, yyyy (") + second.toUpper() + QLatin1Char(')'),
                   QStringLiteral("m/d/yyyy (") + month + QLatin1Char('/') + day + QLatin1Char('/') + year + QLatin1Char(')'),
                   QStringLiteral("d mmm yyyy (") + day + QLatin1Char(' ') + shortMonth + QLatin1Char(' ') + year + QLatin1Char(')'),
                   QStringLiteral("d.m.yyyy (") + day + QLatin1Char('.') + month + QLatin1Char('.') + year + QLatin1Char(')')});
    box->setCurrentIndex(-1);
}

void frmPublicationSettings::ShowDateFormat(const QString &format)
{
    QString sample = VB::FormatDate(Clock::now().date(), format);
    if (format.contains(QLatin1String("MMM")))
        sample = sample.toUpper();
    m_ui->cboDateFormat->setEditText(format + QStringLiteral(" (") + sample + QLatin1Char(')'));
}

QString frmPublicationSettings::ChosenDateFormat() const
{
    const QString text = m_ui->cboDateFormat->currentText();
    const int open = text.indexOf(QLatin1Char('('));
    return (open < 0 ? text : text.left(open)).trimmed();
}

void frmPublicationSettings::cmdOK_Click()
{
    Ui::frmPublicationSettings &ui = *m_ui;
    ErrorTrap::call(QStringLiteral("frmPublicationSettings_cmdOK_Click"), [&] {
        OKToSave = true;
        PublicationName = ui.txtPublicationName->text();
        readId(ui.cboFTP, m_lDefaultFTP);
        readId(ui.cboMailingList, m_lDefaultMailingList);
        readId(ui.cboTemplate, m_lDefaultTemplate);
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
