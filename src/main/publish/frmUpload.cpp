/*
 * Lets the user choose a web site, one of its folders and a file name for an issue's page, and
 * holds the choice for the caller to read after OK. Choosing a site loads its settings, which
 * refill the folder list, and a change of folder or name rebuilds the URL line. The setters
 * therefore depend on their order: the sites must be listed before one is selected, and the site
 * selected before its folder. Results are copied into plain strings on OK, so they outlive the
 * settings object that is released on closing.
 */
#include "main/publish/frmUpload.h"

#include "main/publish/frmUploadProgress.h"
#include "main/publish/modSettingsFrame.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// The hook is a static inside the function, made on first use and shared by all windows of this
// type. It is returned by reference so that setHelpHook can replace it.
std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Sizes are in twips, 1440 to the inch, so 5040 is 3.5 inches. A width already larger is kept,
// while the height is set as given.
void minimumTwips(QWidget *w, int width, int height)
{
    w->setMinimumSize(std::max(w->minimumWidth(), Twips::toPixelsX(width)), Twips::toPixelsY(height));
}

}

frmUpload::frmUpload(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUpload"));
    setWindowTitle(QStringLiteral("Upload Issue Settings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout(this);
    const auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    QLabel *locationLabel = label(QStringLiteral("Web Site &Location"), "Label1_0");
    cboFTP = new QComboBox(this);
    cboFTP->setObjectName(QStringLiteral("cboFTP"));
    cboFTP->setEditable(false);
    minimumTwips(cboFTP, 5040, 315);
    locationLabel->setBuddy(cboFTP);
    cmdNew = new QToolButton(this);
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    cmdNew->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    cmdNew->setToolTip(QStringLiteral("Add Web Site"));
    cmdNew->setAccessibleName(QStringLiteral("Add Web Site"));
    minimumTwips(cmdNew, 390, 390);

    QLabel *folderLabel = label(QStringLiteral("&Web Site Folder"), "Label1_1");
    cboFTPFolder = new QComboBox(this);
    cboFTPFolder->setObjectName(QStringLiteral("cboFTPFolder"));
    cboFTPFolder->setEditable(false);
    minimumTwips(cboFTPFolder, 5040, 315);
    folderLabel->setBuddy(cboFTPFolder);

    QLabel *nameLabel = label(QStringLiteral("&File Name"), "Label1_2");
    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    txtFileName->setMaxLength(100);
    minimumTwips(txtFileName, 5490, 315);
    nameLabel->setBuddy(txtFileName);

    QLabel *urlLabel = label(QStringLiteral("URL"), "Label1_3");
    labURL = new QLabel(this);
    labURL->setObjectName(QStringLiteral("labURL"));
    // Folder and file name are shown literally, even where they contain something that looks like
    // markup.
    labURL->setTextFormat(Qt::PlainText);
    labURL->setTextInteractionFlags(Qt::TextSelectableByMouse);
    minimumTwips(labURL, 5490, 240);

    grid->addWidget(locationLabel, 0, 0);
    grid->addWidget(cboFTP, 0, 1);
    grid->addWidget(cmdNew, 0, 2);
    grid->addWidget(folderLabel, 1, 0);
    grid->addWidget(cboFTPFolder, 1, 1);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(txtFileName, 2, 1, 1, 2);
    grid->addWidget(urlLabel, 3, 0);
    grid->addWidget(labURL, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    // ButtonRow fills in the three button pointers, so it has to run before the tab order and the
    // connections below use them.
    QHBoxLayout *buttons = modSettingsFrame::ButtonRow(this, cmdOK, cmdCancel, cmdHelp);
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(cboFTP, cmdNew);
    setTabOrder(cmdNew, cboFTPFolder);
    setTabOrder(cboFTPFolder, txtFileName);
    setTabOrder(txtFileName, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdHelp);

    connect(cmdOK, &QPushButton::clicked, this, &frmUpload::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, &frmUpload::cmdHelp_Click);
    connect(cmdNew, &QToolButton::clicked, this, &frmUpload::cmdNew_Click);
    // The activated signal comes from the user's choice only, so filling or selecting in code
    // loads no settings by itself. The folder list uses currentIndexChanged instead, which also
    // fires for changes made in code and so keeps the URL line current.
    connect(cboFTP, &QComboBox::activated, this, &frmUpload::cboFTP_Click);
    connect(cboFTPFolder, &QComboBox::currentIndexChanged, this, [this] { ShowAddress(); });
    connect(txtFileName, &QLineEdit::textChanged, this, &frmUpload::txtFileName_Change);
    // The window sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

// Defined here, where clsSettings is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
frmUpload::~frmUpload() = default;

void frmUpload::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

// Makes the settings object on first use. As done releases it, a later call makes a new one, which
// gets the remembered working folder again.
clsSettings &frmUpload::Settings()
{
    if (!m_oSettings) {
        m_oSettings = std::make_unique<clsSettings>();
        if (!m_sWorkingFolder.isEmpty())
            m_oSettings->setWorkingFolder(m_sWorkingFolder);
    }
    return *m_oSettings;
}

void frmUpload::setWorkingFolder(const QString &folder)
{
    ErrorTrap::call(QStringLiteral("frmUpload_WorkingFolder"), [&] {
        m_sWorkingFolder = folder;
        Settings().setWorkingFolder(folder);
    });
}

void frmUpload::LoadFTPs()
{
    ErrorTrap::call(QStringLiteral("frmUpload_LoadFTPs"), [&] {
        QSqlQuery q = modBrevant::m_oMainDatabase.exec(QStringLiteral("SELECT FTPID, FTPName FROM FTP ORDER BY FTPName"));
        cboFTP->clear();
        while (q.next())
            cboFTP->addItem(modExtLib::ValueOrDefault(q.value(1), QStringLiteral("New FTP")).toString(), q.value(0).toInt());
        // A combo box selects its first entry when it is filled, so the selection is cleared: no
        // site counts as chosen until the user or setDefaultFTPID picks one.
        cboFTP->setCurrentIndex(-1);
    });
}

void frmUpload::setDefaultFTPID(qint32 id)
{
    ErrorTrap::call(QStringLiteral("frmUpload_DefaultFTPID"), [&] {
        const int index = cboFTP->findData(id);
        if (index < 0)
            return;
        cboFTP->setCurrentIndex(index);
        // Selecting in code does not raise activated, so the site's folders are loaded by this
        // explicit call.
        SelectLocation();
    });
}

// Searches the folders now in the list, so it has to follow setDefaultFTPID, which refills that
// list and selects its first entry.
void frmUpload::setFTPFolder(const QString &folder)
{
    ErrorTrap::call(QStringLiteral("frmUpload_FTPFolder"), [&] {
        m_sFTPFolder = folder;
        for (int i = 0; i < cboFTPFolder->count(); ++i) {
            if (cboFTPFolder->itemText(i).compare(folder, Qt::CaseInsensitive) == 0) {
                cboFTPFolder->setCurrentIndex(i);
                break;
            }
        }
    });
}

void frmUpload::setFolders(const QString &folders)
{
    ErrorTrap::call(QStringLiteral("frmUpload_Folders"), [&] {
        cboFTPFolder->clear();
        // The text "a", TAB, "b", TAB splits into "a", "b" and an empty entry, and the last is
        // dropped. An empty text splits into one empty entry, so removing it leaves the list
        // empty; an empty entry in the middle stays.
        QStringList entries = folders.split(QLatin1Char('\t'));
        // A trailing TAB ends the last entry and starts none (and an empty text holds none).
        if (entries.last().isEmpty())
            entries.removeLast();
        cboFTPFolder->addItems(entries);
        cboFTPFolder->setCurrentIndex(-1);
    });
}

void frmUpload::setFTPID(qint32 id)
{
    ErrorTrap::call(QStringLiteral("frmUpload_FTPID"), [&] {
        // The id must be set first, as m_sFolders is then read for that site. The first folder is
        // selected, if there is one, so that the URL line has a folder at once.
        Settings().setFTPID(id);
        setFolders(Settings().m_sFolders);
        if (cboFTPFolder->count() > 0)
            cboFTPFolder->setCurrentIndex(0);
    });
}

void frmUpload::setWebFileName(const QString &name)
{
    ErrorTrap::call(QStringLiteral("frmUpload_WebFileName"), [&] {
        m_sWebFileName = name;
        // Changing the text runs txtFileName_Change, so a name set by the caller is filtered like
        // a typed one. WebFileName keeps returning the name as given until OK stores the text of
        // the box.
        txtFileName->setText(name);
    });
}

void frmUpload::SelectLocation()
{
    if (cboFTP->currentIndex() < 0)
        return;
    setFTPID(cboFTP->currentData().toInt());
}

void frmUpload::cboFTP_Click()
{
    ErrorTrap::call(QStringLiteral("frmUpload_cboFTP_Click"), [&] { SelectLocation(); });
}

void frmUpload::ShowAddress()
{
    // No selected folder counts as an empty one.
    const QString folder = cboFTPFolder->currentIndex() >= 0 ? cboFTPFolder->currentText() : QString();
    labURL->setText(modExtLib::AddSlash(folder) + txtFileName->text());
}

void frmUpload::txtFileName_Change()
{
    ErrorTrap::call(QStringLiteral("frmUpload_txtFileName_Change"), [&] {
        // Typed and pasted text alike: what cannot stand in a plain file name goes.
        const QString text = txtFileName->text();
        const QString kept = modSettingsFrame::FilteredWebFileName(text);
        if (kept != text) {
            // Moves the caret back by the number of characters dropped: typing one refused
            // character that puts the caret at 2 brings it back to 1. The clamp keeps it inside
            // the shortened text. The nested call has already updated the URL line, hence the
            // return.
            const int cursor = txtFileName->cursorPosition() - int(text.size() - kept.size());
            txtFileName->setText(kept); // comes back here once more, then unchanged
            txtFileName->setCursorPosition(std::clamp(cursor, 0, int(kept.size())));
            return;
        }
        ShowAddress();
    });
}

int frmUpload::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmUpload::showEvent(QShowEvent *event)
{
    Form_Load();
    QDialog::showEvent(event);
}

void frmUpload::Form_Load()
{
    if (m_bLoaded)
        return;
    // Set first, as exec loads the form and the showing that follows calls this again.
    m_bLoaded = true;
    adjustSize();
    ErrorTrap::call(QStringLiteral("frmUpload_Form_Load"),
                    [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); });
}

void frmUpload::cmdOK_Click()
{
    // What the upload would refuse is refused here, in its words (an empty name means the
    // issue's date).
    const QString name = txtFileName->text();
    if (!name.isEmpty() && !frmUploadProgress::IsRemoteName(name)) {
        MessageBox::show(QStringLiteral("The file name \"%1\" cannot be kept: %2.")
                             .arg(name, frmUploadProgress::RemoteNameRefusal(name)),
                         MessageBox::Exclamation | MessageBox::OKOnly, windowTitle(), this);
        txtFileName->setFocus();
        return;
    }
    ErrorTrap::call(QStringLiteral("frmUpload_cmdOK_Click"), [&] {
        // The strings are taken before accept closes the window. Site 12 with folder "news" gives
        // "12 news"; with no folder selected it gives "12 " with the space kept, and with no site
        // the text is empty.
        m_sWebFileName = txtFileName->text();
        if (cboFTP->currentIndex() < 0)
            m_sLocationOnline.clear();
        else
            m_sLocationOnline = QString::number(cboFTP->currentData().toInt()) + QLatin1Char(' ')
                                + (cboFTPFolder->currentIndex() >= 0 ? cboFTPFolder->currentText() : QString());
        // Only this path sets OK, so it stays false when the window is cancelled or closed.
        OK = true;
        accept();
    });
}

void frmUpload::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmUpload_cmdHelp_Click"), [&] {
        // A hook that is set takes the place of the help call and gets the same topic.
        if (helpHook())
            helpHook()(QLatin1String(HelpTopic));
        else
            modBrevant::ShowHelp(QLatin1String(HelpTopic));
    });
}

void frmUpload::cmdNew_Click()
{
    ErrorTrap::call(QStringLiteral("frmUpload_cmdNew_Click"), [&] {
        const qint32 id = modSettingsFrame::AddWebSite(this, m_sWorkingFolder);
        // An id of 0 means that no site was added, and the lists stay as they are. Otherwise the
        // sites are read again, which puts the new one in its place by name, and it is selected
        // with its folders.
        if (id == 0)
            return;
        LoadFTPs();
        setDefaultFTPID(id);
    });
}

// Runs for OK, Cancel and the close button alike.
void frmUpload::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmUpload_Form_Unload"), [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    m_oSettings.reset();
    QDialog::done(result);
}

bool frmUpload::eventFilter(QObject *watched, QEvent *event)
{
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    if (watched == txtFileName) {
        // A press keeps the caret where it went; focus by keyboard selects the whole name.
        if (event->type() == QEvent::MouseButtonPress)
            txtFileName->setProperty("Tag", QStringLiteral("m"));
        else if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] { modExtLib::SelectAllText(txtFileName, false); });
        else if (event->type() == QEvent::FocusOut)
            txtFileName->setProperty("Tag", QString());
    }
    return QDialog::eventFilter(watched, event);
}
