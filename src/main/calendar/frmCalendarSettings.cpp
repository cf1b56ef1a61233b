#include "main/calendar/frmCalendarSettings.h"

#include "main/templates/modNewTemplate.h"

#include "main/issues/clsContent.h"
#include "platform/MessageBox.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

const QStringList kDateFormats = {QStringLiteral("mmm d, yyyy"), QStringLiteral("mmmm d, yyyy"), QStringLiteral("d mmm yyyy"),
                                  QStringLiteral("dddd, mmmm d, yyyy"), QStringLiteral("yyyy/mm/dd")};

const struct { qint32 value; const char *text; } kRanges[] = {
    {2, "This month and next"},      {4, "This month and the next 3"},  {6, "This month and the next 5"},
    {12, "This month and the next 11"}, {40, "3 months back, 2 ahead"}, {120, "6 months back, 5 ahead"},
    {-2, "Last month and this"},     {-4, "The last 3 months and this"}, {-6, "The last 5 months and this"},
    {-12, "The last 11 months and this"},
};

}

frmCalendarSettings::frmCalendarSettings(QWidget *parent)
    : SimpleForm(QStringLiteral("frmCalendarSettings"), QStringLiteral("Calendar Settings"),
                 QStringLiteral("The name of your calendar, its template, where it is uploaded and how its pages read."), parent,
                 true)
{
    auto *form = new QFormLayout;
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    cboTemplate = new QComboBox(this);
    cboTemplate->setObjectName(QStringLiteral("cboTemplate"));
    cboFTP = new QComboBox(this);
    cboFTP->setObjectName(QStringLiteral("cboFTP"));
    cboFolder = new QComboBox(this);
    cboFolder->setObjectName(QStringLiteral("cboFolder"));
    cboDateFormat = new QComboBox(this);
    cboDateFormat->setObjectName(QStringLiteral("cboDateFormat"));
    cboCalendarMonths = new QComboBox(this);
    cboCalendarMonths->setObjectName(QStringLiteral("cboCalendarMonths"));
    txtWebFileName = new QLineEdit(this);
    txtWebFileName->setObjectName(QStringLiteral("txtWebFileName"));
    form->addRow(tr("&Name"), txtName);
    form->addRow(tr("&Template"), cboTemplate);
    form->addRow(tr("&Web Site"), cboFTP);
    form->addRow(tr("&Folder"), cboFolder);
    form->addRow(tr("&Date Format"), cboDateFormat);
    form->addRow(tr("&Calendar Range"), cboCalendarMonths);
    form->addRow(tr("File &Name"), txtWebFileName);
    static_cast<QVBoxLayout *>(layout())->insertLayout(1, form);
    modNewTemplate::AddNewTemplateButton(cboTemplate, modNewTemplate::Member::CalendarSettings, true);
    connect(cboFTP, &QComboBox::currentIndexChanged, this, [this] {
        cboFolder->clear();
        clsSettings site;
        site.setWorkingFolder(m_sWorkingFolder);
        if (cboFTP->currentData().toInt() > 0) {
            site.setFTPID(cboFTP->currentData().toInt());
            cboFolder->addItems(site.m_sFolders.split(u'\t', Qt::SkipEmptyParts));
        }
    });
}

int frmCalendarSettings::exec()
{
    const Db &db = modBrevant::m_oMainDatabase;
    if (db.isOpen()) {
        for (const QSqlRecord &r : db.rows(QStringLiteral("SELECT TemplateID, TemplateName FROM Template ORDER BY TemplateName")))
            cboTemplate->addItem(r.value(1).isNull() ? tr("New Template") : r.value(1).toString(), r.value(0).toInt());
        for (const QSqlRecord &r : db.rows(QStringLiteral("SELECT FTPID, FTPName FROM FTP ORDER BY FTPName")))
            cboFTP->addItem(r.value(1).toString(), r.value(0).toInt());
    }
    const QDate today = QDate::currentDate();
    for (const QString &f : kDateFormats)
        cboDateFormat->addItem(f + QStringLiteral(" (") + VB::FormatDate(today, f) + u')');
    for (const auto &r : kRanges)
        cboCalendarMonths->addItem(tr(r.text), r.value);

    clsSettings settings;
    settings.setWorkingFolder(m_sWorkingFolder);
    if (m_lPublicationID != 0) {
        settings.setPublicationID(m_lPublicationID);
    } else {
        setWindowTitle(tr("New Calendar"));
        settings.m_sDateFormat = QStringLiteral("mmm d, yyyy");
        settings.m_lCalendarMonths = 2;
        settings.m_sWebFileName = QStringLiteral("calendar.htm");
    }
    txtName->setText(PublicationName.isEmpty() ? tr("New Calendar") : PublicationName);
    cboTemplate->setCurrentIndex(qMax(0, cboTemplate->findData(settings.m_lDefaultTemplate)));
    cboFTP->setCurrentIndex(qMax(0, cboFTP->findData(settings.m_lDefaultFTP)));
    cboFolder->setCurrentIndex(qMax(0, cboFolder->findText(settings.m_sDefaultFTPFolder)));
    const int format = kDateFormats.indexOf(settings.m_sDateFormat);
    if (format >= 0) {
        cboDateFormat->setCurrentIndex(format);
    } else {
        cboDateFormat->addItem(settings.m_sDateFormat + QStringLiteral(" (") + VB::FormatDate(today, settings.m_sDateFormat) + u')');
        cboDateFormat->setCurrentIndex(cboDateFormat->count() - 1);
    }
    m_lCalendarMonths = settings.m_lCalendarMonths;
    cboCalendarMonths->setCurrentIndex(cboCalendarMonths->findData(settings.m_lCalendarMonths));
    txtWebFileName->setText(settings.m_sWebFileName);
    adjustSize();
    const int result = SimpleForm::exec();
    OKToSave = result == QDialog::Accepted;
    return result;
}

void frmCalendarSettings::accept()
{
    // The pages are written into Preview under this name and uploaded by it: a plain file name.
    const QString file = txtWebFileName->text().trimmed();
    if (!file.isEmpty() && !modTemplateTags::IsPlainFileName(file)) {
        MessageBox::show(tr("The file name must be a plain file name, without folders."), MessageBox::Exclamation | MessageBox::OKOnly,
                         tr("Calendar Settings"), this);
        txtWebFileName->setFocus();
        return;
    }
    PublicationName = txtName->text();
    m_lDefaultTemplate = cboTemplate->currentData().toInt();
    m_lDefaultFTP = cboFTP->currentData().toInt();
    m_sDefaultFTPFolder = cboFolder->currentText();
    m_sWebFileName = file;
    const QString format = cboDateFormat->currentText();
    m_sDateFormat = format.left(format.indexOf(u'(') < 0 ? format.size() : format.indexOf(u'(')).trimmed();
    if (cboCalendarMonths->currentIndex() >= 0)
        m_lCalendarMonths = cboCalendarMonths->currentData().toInt();
    SimpleForm::accept();
}
