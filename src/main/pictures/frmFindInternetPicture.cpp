/*
 * Lets the user open a web page or a picture address, fetches the chosen picture into a temporary
 * file and hands the result over in public fields. Two browser views share one restricted profile:
 * one shows the page, the other previews the entry picked from the list that clsImages builds
 * after a page has loaded. OK and Crop go through startDownload, whose end is judged in
 * m_oHTTPGet_Done; capturing a page needs no fetch. Both ways start the same short timer, and its
 * handler opens the crop dialog or fills the fields. TempName, m_bCropRequested and m_oHTTPGet
 * carry the state between these steps.
 */
#include "main/pictures/frmFindInternetPicture.h"

#include "main/pictures/PictureSelect.h"
#include "main/pictures/clsImages.h"
#include "main/pictures/frmCrop.h"
#include "main/render/PreviewBrowser.h"
#include "main/ground/MyTab.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "platform/net/HttpClient.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/settings/modBrevant_Network.h"
#include "shared/util/modExtLib.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

// QUrl keeps the scheme in lower case, so "HTTP:" passes as well. An address typed without a
// scheme has an empty one and is refused.
bool isWeb(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// The request filter, the navigation check and the Back button all compare against this value by
// equality, so the page must also be loaded through it.
QUrl blankUrl()
{
    return QUrl::fromLocalFile(PreviewBrowser::BlankPage());
}

// What a page in the browser may load: the web over http and https, and the program's blank page.
class WebOnly : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    // Runs for the parts of a page too, such as its images and frames, which makes it wider than
    // the navigation check in BrowsingPage. A data: address passes because it carries its content
    // in itself.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (!isWeb(url) && url != blankUrl() && url.scheme() != QLatin1String("data"))
            info.block(true);
    }
};

// Off the record (nothing on disk), without scripts or plug-ins, and every download refused.
QWebEngineProfile *browsingProfile()
{
    // Made at the first use and then shared by both views. Nothing here deletes it, so it outlives
    // the pages built on it, as Qt requires of a profile.
    static QWebEngineProfile *profile = nullptr;
    if (!profile) {
        // Leaving out a storage name is what makes the profile off the record; a named one would
        // keep its data on disk.
        profile = new QWebEngineProfile();
        // The profile does not take ownership of its interceptor, so the interceptor gets the
        // profile as its parent to live and die with it.
        profile->setUrlRequestInterceptor(new WebOnly(profile));
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QWebEngineSettings *s = profile->settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        // Pages cannot save files through the browser; the picture is fetched separately by
        // startDownload with an HttpClient.
        QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                         [](QWebEngineDownloadRequest *download) { download->cancel(); });
    }
    return profile;
}

// Ties a page to the shared profile and decides where it may go. Both views need this class, since
// the profile's request filter alone sees requests but not windows being opened.
class BrowsingPage : public QWebEnginePage
{
public:
    explicit BrowsingPage(QObject *parent) : QWebEnginePage(browsingProfile(), parent) {}

protected:
    // The unnamed flag for the main frame is ignored, so frames inside a page follow the same
    // rule. Unlike the request filter this refuses data: addresses: an embedded data: image is
    // shown, but a data: page is not opened.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        return isWeb(url) || url == blankUrl();
    }
    // With no page returned, a link that asks for a new window opens nothing.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
};

// The page is a child of its view and goes with it. It is set before any address is loaded, so
// nothing is ever shown through Qt's default page and profile.
QWebEngineView *newBrowser(const QString &name, QWidget *parent)
{
    auto *view = new QWebEngineView(parent);
    view->setObjectName(name);
    view->setPage(new BrowsingPage(view));
    view->setContextMenuPolicy(Qt::NoContextMenu);
    return view;
}

// Each call pushes another cursor onto Qt's stack, so pressing Go twice leaves two of them.
void busyPointer()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Empties the whole stack instead of popping one entry, so a single call is enough however often
// busyPointer ran, and a call with nothing pushed does no harm.
void normalPointer()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// The result is in lower case, which lets IsPictureAddress compare it with a plain list:
// "img/Cat.JPG" gives "jpg".
QString extensionOf(const QString &address)
{
    return modExtLib::TextAfterLast(address, QStringLiteral(".")).toLower();
}

// Returns a reference so that setHelpHook can assign to it. The static lives inside the function
// and is made at first use; while it is empty, cmdHelp_Click opens the real help.
std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

}

// Builds the widgets, connects them, installs the key filters and only then runs Form_Load, which
// loads addresses and sets up tabs and so needs all of the former in place.
frmFindInternetPicture::frmFindInternetPicture(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFindInternetPicture"));
    setWindowTitle(QStringLiteral("Find Picture on the Internet"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *outer = new QVBoxLayout(this);
    auto *address = new QHBoxLayout;
    auto *label1 = new QLabel(QStringLiteral("Picture location"), this);
    label1->setObjectName(QStringLiteral("Label1_1"));
    m_cboURL = new QComboBox(this);
    m_cboURL->setObjectName(QStringLiteral("cboURL"));
    m_cboURL->setEditable(true);
    // Typed text does not enter the drop-down by itself; what is remembered goes through the
    // history file in picGo_Click.
    m_cboURL->setInsertPolicy(QComboBox::NoInsert);
    m_cboURL->setEditText(QStringLiteral("http://"));
    label1->setBuddy(m_cboURL);
    auto *picGo = new QPushButton(QStringLiteral("Go"), this);
    picGo->setObjectName(QStringLiteral("picGo"));
    address->addWidget(label1);
    address->addWidget(m_cboURL, 1);
    address->addWidget(picGo);
    outer->addLayout(address);

    m_tabMain = new MyTab(this);
    m_tabMain->setObjectName(QStringLiteral("tabMain"));
    auto *pageArea = new QGridLayout(m_tabMain);
    // The top margin of one text line plus 16 pixels keeps the pages below the tab captions: a
    // font 16 pixels high gives 32.
    pageArea->setContentsMargins(8, fontMetrics().height() + 16, 8, 8);
    m_fraPage = new QWidget(m_tabMain);
    m_fraPage->setObjectName(QStringLiteral("fraPage"));
    auto *pageLayout = new QVBoxLayout(m_fraPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_webSelectPage = newBrowser(QStringLiteral("webSelectPage"), m_fraPage);
    m_webSelectPage->setMinimumSize(580, 360);
    pageLayout->addWidget(m_webSelectPage);
    m_fraPicture = new QWidget(m_tabMain);
    m_fraPicture->setObjectName(QStringLiteral("fraPicture"));
    auto *pictureLayout = new QVBoxLayout(m_fraPicture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    auto *label2 = new QLabel(QStringLiteral("Picture list"), m_fraPicture);
    label2->setObjectName(QStringLiteral("Label2"));
    m_lboPictures = new QListWidget(m_fraPicture);
    m_lboPictures->setObjectName(QStringLiteral("lboPictures"));
    // Room for about four entries: a font 15 pixels high gives 68 pixels.
    m_lboPictures->setFixedHeight(m_lboPictures->fontMetrics().height() * 4 + 8);
    label2->setBuddy(m_lboPictures);
    m_webPicture = newBrowser(QStringLiteral("webPicture"), m_fraPicture);
    pictureLayout->addWidget(label2);
    pictureLayout->addWidget(m_lboPictures);
    pictureLayout->addWidget(m_webPicture, 1);
    // Both frames sit in the same grid cell, so only one may be visible at a time. This matches
    // the first tab; tabMain_AfterTabChange swaps them later.
    m_fraPicture->hide();
    pageArea->addWidget(m_fraPage, 0, 0);
    pageArea->addWidget(m_fraPicture, 0, 0);
    outer->addWidget(m_tabMain, 1);

    auto *buttons = new QHBoxLayout;
    m_cmdBackSelectWebPage = new QPushButton(QStringLiteral("&Back"), this);
    m_cmdBackSelectWebPage->setObjectName(QStringLiteral("cmdBackSelectWebPage"));
    m_cmdBackSelectWebPage->setEnabled(false);
    m_cmdCropResize = new QPushButton(QStringLiteral("&Crop"), this);
    m_cmdCropResize->setObjectName(QStringLiteral("cmdCropResize"));
    m_cmdCropResize->setEnabled(false);
    // Room for the longest of its captions.
    m_cmdCropResize->setMinimumWidth(m_cmdCropResize->fontMetrics().horizontalAdvance(QStringLiteral("Crop/Resize")) + 24);
    m_progressBar1 = new QProgressBar(this);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The range fits the percentage that m_oHTTPGet_Progress works out.
    m_progressBar1->setRange(0, 100);
    m_progressBar1->hide();
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setEnabled(false);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdHelp = new QPushButton(QStringLiteral("&Help <F1>"), this);
    m_cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    // Enter presses the button that has the focus, and OK anywhere else (but in the address box).
    for (QPushButton *b : {picGo, m_cmdBackSelectWebPage, m_cmdCropResize, m_cmdOK, m_cmdCancel, m_cmdHelp})
        b->setAutoDefault(true);
    m_cmdOK->setDefault(true);
    buttons->addWidget(m_cmdBackSelectWebPage);
    buttons->addWidget(m_cmdCropResize);
    buttons->addWidget(m_progressBar1, 1);
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    buttons->addWidget(m_cmdHelp);
    outer->addLayout(buttons);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(250);
    // One start gives one call of Timer1_Timer, and starting it again while it waits merely begins
    // the wait anew.
    m_timer1->setSingleShot(true);

    connect(picGo, &QPushButton::clicked, this, &frmFindInternetPicture::picGo_Click);
    // The activated signal comes from the user's choice only, so filling the list or setting the
    // text in code opens no page.
    connect(m_cboURL, &QComboBox::activated, this, [this](int) { picGo_Click(); });
    connect(m_cmdOK, &QPushButton::clicked, this, &frmFindInternetPicture::cmdOK_Click);
    connect(m_cmdCropResize, &QPushButton::clicked, this, &frmFindInternetPicture::cmdCropResize_Click);
    connect(m_cmdBackSelectWebPage, &QPushButton::clicked, this, &frmFindInternetPicture::cmdBackSelectWebPage_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdHelp, &QPushButton::clicked, this, &frmFindInternetPicture::cmdHelp_Click);
    connect(m_tabMain, &MyTab::AfterTabChange, this, [this](int) { tabMain_AfterTabChange(); });
    // A click on the entry that is already current changes nothing in the selection, so this
    // connection is what loads its preview again.
    connect(m_lboPictures, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_webPicture->setUrl(QUrl(item->text()));
    });
    // Follows the arrow keys as well as the mouse. The item is null when the list is cleared, and
    // the preview then stays as it is.
    connect(m_lboPictures, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            m_webPicture->setUrl(QUrl(item->text()));
    });
    // Passes the address the view has arrived at, which after a redirect or a followed link
    // differs from the one typed.
    connect(m_webSelectPage, &QWebEngineView::loadFinished, this,
            [this](bool) { webSelectPage_DocumentComplete(m_webSelectPage->url().toString()); });
    connect(m_webPicture, &QWebEngineView::loadFinished, this,
            [this](bool ok) { webPicture_DocumentComplete(m_webPicture->url().toString(), ok); });
    connect(m_timer1, &QTimer::timeout, this, &frmFindInternetPicture::Timer1_Timer);
    // The box keeps the focus and the keys itself; its line edit only draws the text.
    m_cboURL->installEventFilter(this);
    // A browser takes the keys in a child widget of its own, which it may make anew.
    for (QWebEngineView *view : {m_webSelectPage, m_webPicture}) {
        // The children that exist now are hooked here; those the browser makes later are caught
        // through ChildPolished in eventFilter.
        view->installEventFilter(this);
        for (QWidget *child : view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->installEventFilter(this);
    }

    Form_Load();
}

frmFindInternetPicture::~frmFindInternetPicture()
{
    // A running fetch is cut off from this object before the members go. The destructor is defined
    // here because the header only forward-declares the types its unique_ptr members must delete.
    dropDownload();
}

// Creates the folder as a side effect, so the history can be written on the very first run.
QString frmFindInternetPicture::HistoryFile()
{
    const QString folder = modExtLib::AddSlash(modBrevant::GetFolder(modBrevant::AppDataFolder));
    QDir().mkpath(folder);
    return folder + QStringLiteral("history.ini");
}

void frmFindInternetPicture::Form_Load()
{
    ErrorTrap::call(QStringLiteral("frmFindInternetPicture_Form_Load"), [&] {
        // The entries come as one text joined by line breaks. An empty text is skipped because
        // splitting it would still give one empty entry.
        const QString history = modExtLib::GetHistory(HistoryFile());
        if (!history.isEmpty())
            m_cboURL->addItems(history.split(QStringLiteral("\r\n")));
        // Adding entries to an empty box makes the first one current and copies it into the edit
        // field, so the starting text is set once more.
        m_cboURL->setEditText(QStringLiteral("http://"));
        modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
        // The blank page also becomes the first entry of the page browser's history, which
        // cmdBackSelectWebPage_Click counts on.
        m_webPicture->setUrl(blankUrl());
        m_webSelectPage->setUrl(blankUrl());
        m_oImages = std::make_unique<clsImages>();
        // Connected before any list is asked for. Page loads end later, through the event loop, so
        // m_oImages exists by the time webSelectPage_DocumentComplete uses it.
        connect(m_oImages.get(), &clsImages::ListReady, this, &frmFindInternetPicture::m_oImages_ListReady);
        m_tabMain->setNumberOfTabs(2);
        m_tabMain->setCaption(0, QStringLiteral("Browse"));
        m_tabMain->setCaption(1, QStringLiteral("Picture List"));
    });
}

// Goes by the text after the last dot and fetches nothing: "a/b.PNG" counts, "a/b.html" does not.
// Whether the bytes really are a picture is settled in m_oHTTPGet_Done.
bool frmFindInternetPicture::IsPictureAddress(const QString &address)
{
    static const QStringList pictures{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"), QStringLiteral("png")};
    return pictures.contains(extensionOf(address));
}

// Takes what follows the last slash and then the last backslash, and drops the characters not
// allowed: "img/a:b.png" becomes "~ab.png" in the given folder. The same address gives the same
// file each time.
QString frmFindInternetPicture::DownloadFile(const QString &tempFolder, const QString &address)
{
    QString name = modExtLib::TextAfterLast(modExtLib::TextAfterLast(address, QStringLiteral("/")), QStringLiteral("\\"));
    // The name stays a name: nothing in it can point out of the Temp folder or upset a file system.
    QString safe;
    for (const QChar c : std::as_const(name))
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f && c != QLatin1Char(':') && c != QLatin1Char('/')
            && c != QLatin1Char('\\'))
            safe += c;
    return modExtLib::AddSlash(tempFolder) + QLatin1Char('~') + safe;
}

void frmFindInternetPicture::picGo_Click()
{
    ErrorTrap::call(QStringLiteral("frmFindInternetPicture_picGo_Click"), [&] {
        busyPointer();
        // The handler is called directly after the switch, so the frames, the captions and the OK
        // button are reset even when the first tab was active already.
        m_tabMain->setActiveTab(0);
        tabMain_AfterTabChange();
        m_lboPictures->clear();
        m_bCropRequested = false;
        const QString address = m_cboURL->currentText();
        // Only pages are remembered; the address of a single picture stays out of the history.
        if (!IsPictureAddress(address))
            modExtLib::AddToHistory(address, HistoryEntries, HistoryFile());
        const QUrl url(address);
        // Only web addresses are opened; anything else leaves the browser where it was.
        if (!isWeb(url)) {
            // No load follows, so no later handler would take the wait pointer off.
            normalPointer();
            return;
        }
        // The rest happens in webSelectPage_DocumentComplete once the page has loaded.
        m_webSelectPage->setUrl(url);
    });
}

void frmFindInternetPicture::webSelectPage_DocumentComplete(const QString &address)
{
    if (address.isEmpty() || address.contains(QLatin1String("about:blank"), Qt::CaseInsensitive)
        || address.contains(QLatin1String("blank.htm"), Qt::CaseInsensitive) || address.contains(QLatin1String("///")))
        return;
    ErrorTrap::call(QStringLiteral("frmFindInternetPicture_webSelectPage_DocumentComplete"), [&] {
        // The box follows the browser, since pictureAddress takes its text as the address to fetch
        // while the first tab is active.
        m_cboURL->setEditText(address);
        // A picture opened by itself can be fetched at once, so OK is enabled and the list tab,
        // which would have nothing to offer, is disabled.
        if (IsPictureAddress(address)) {
            m_cmdCropResize->setText(QStringLiteral("&Crop/Resize"));
            m_tabMain->setTabEnabled(1, false);
            m_cmdOK->setEnabled(true);
            normalPointer();
        } else {
            m_cmdCropResize->setText(QStringLiteral("&Crop Page"));
            m_tabMain->setTabEnabled(1, true);
            // Cleared before the new list is asked for, because m_oImages_ListReady only appends.
            m_lboPictures->clear();
            m_oImages->GetImageList(address);
        }
        m_cmdCropResize->setEnabled(true);
        m_cmdBackSelectWebPage->setEnabled(true);
    });
}

// Item and BackgroundItem count from 1, hence the loop bounds. The page's pictures come first, its
// backgrounds after them.
void frmFindInternetPicture::m_oImages_ListReady()
{
    for (qint32 i = 1; i <= m_oImages->Count(); ++i)
        m_lboPictures->addItem(m_oImages->Item(i)->ImageAddress);
    for (qint32 i = 1; i <= m_oImages->BackgroundCount(); ++i)
        m_lboPictures->addItem(m_oImages->BackgroundItem(i)->ImageAddress);
}

void frmFindInternetPicture::webPicture_DocumentComplete(const QString &address, bool loaded)
{
    // OK opens up only for a loaded preview of a selected entry while the list tab is active. The
    // blank page loaded by Form_Load ends up here too and must not count.
    if (loaded && m_tabMain->ActiveTab() == 1 && !address.contains(QLatin1String("blank.htm"), Qt::CaseInsensitive)
        && m_lboPictures->currentItem())
        m_cmdOK->setEnabled(true);
}

// On the first tab OK starts disabled, since a page cannot be fetched as a picture;
// webSelectPage_DocumentComplete enables it again for a picture address. On the list tab it
// depends on a selected entry.
void frmFindInternetPicture::tabMain_AfterTabChange()
{
    if (m_tabMain->ActiveTab() == 0) {
        m_cmdCropResize->setText(QStringLiteral("&Crop Page"));
        m_fraPicture->hide();
        m_fraPage->show();
        m_cmdOK->setEnabled(false);
    } else {
        m_cmdOK->setEnabled(m_lboPictures->currentItem() != nullptr);
        m_cmdCropResize->setText(QStringLiteral("&Crop/Resize"));
        m_fraPage->hide();
        m_fraPicture->show();
    }
}

void frmFindInternetPicture::cmdBackSelectWebPage_Click()
{
    QWebEngineHistory *history = m_webSelectPage->history();
    // The blank page from Form_Load lies at the bottom of the history. With blank, A and B
    // visited, the first Back shows A and leaves the button enabled; the second returns to the
    // blank page and disables it, and as that page is ignored on loading, it stays disabled.
    if (!history->canGoBack() || history->backItem().url() == blankUrl()) {
        if (history->canGoBack())
            m_webSelectPage->back();
        m_cmdBackSelectWebPage->setEnabled(false);
        return;
    }
    m_webSelectPage->back();
}

// An empty function brings the real help window back.
void frmFindInternetPicture::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

void frmFindInternetPicture::cmdHelp_Click()
{
    const QString topic = QStringLiteral("v2/pictures.htm");
    if (helpHook())
        helpHook()(topic);
    else
        modBrevant::ShowHelp(topic);
}

// ---- Fetch --------------------------------------------------------------------------------

QString frmFindInternetPicture::pictureAddress() const
{
    // The active tab decides: the selected entry or, with none, an empty text on the list tab,
    // otherwise the address box. The answer is used for the fetch and again in Timer1_Timer to
    // derive the names.
    if (m_tabMain->ActiveTab() == 1)
        return m_lboPictures->currentItem() ? m_lboPictures->currentItem()->text() : QString();
    return m_cboURL->currentText();
}

QString frmFindInternetPicture::tempFolder() const
{
    const QString folder = modExtLib::AddSlash(modBrevant::GetFolder(modBrevant::AppDataFolder)) + QStringLiteral("Temp/");
    QDir().mkpath(folder);
    return folder;
}

// True from startDownload until dropDownload, because the client is held for exactly that time.
bool frmFindInternetPicture::downloading() const
{
    return m_oHTTPGet != nullptr;
}

void frmFindInternetPicture::dropDownload()
{
    if (!m_oHTTPGet)
        return;
    // The running fetch goes quietly; its end is never taken as the picture.
    m_oHTTPGet->disconnect(this);
    // The client may be the very object whose signal is being handled, so it is not deleted on the
    // spot: ownership is released and deleteLater waits for the event loop. The member is null
    // from here on, which makes a second call return at once.
    HttpClient *old = m_oHTTPGet.release();
    old->cancel();
    old->deleteLater();
}

void frmFindInternetPicture::startDownload(const QString &address)
{
    ErrorTrap::call(QStringLiteral("frmFindInternetPicture_StartDownload"), [&] {
        // The old fetch is dropped before its file is removed, as it could still be writing to it.
        dropDownload();
        const QString previous = TempName;
        TempName = DownloadFile(tempFolder(), address);
        // The previous name can equal the new one when the same address is fetched twice; removing
        // the file makes the fetch start from nothing.
        if (!previous.isEmpty() && modExtLib::FileExists(previous))
            QFile::remove(previous);
        m_progressBar1->setValue(0);
        m_progressBar1->show();
        m_oHTTPGet = modBrevant::NewHttpClient();
        m_oHTTPGet->setResponseFile(TempName);
        // The signals are connected before get is called, so none it raises at once is missed.
        connect(m_oHTTPGet.get(), &HttpClient::progress, this,
                [this](int, qint64 position, qint64 total) { m_oHTTPGet_Progress(position, total); });
        connect(m_oHTTPGet.get(), &HttpClient::done, this, &frmFindInternetPicture::m_oHTTPGet_Done);
        try {
            m_oHTTPGet->get(address);
        } catch (const BvnError &e) {
            // An address the client cannot even start on fails like a fetch that failed.
            dropDownload();
            failed(e.description());
        }
    });
}

void frmFindInternetPicture::cmdOK_Click()
{
    // OK takes the picture as it is, even after a Crop whose fetch failed.
    m_bCropRequested = false;
    // The dialog does not close here. It does so from Timer1_Timer, after the picture has arrived
    // and passed the checks.
    startDownload(pictureAddress());
}

void frmFindInternetPicture::cmdCropResize_Click()
{
    m_bCropRequested = true;
    const QString address = pictureAddress();
    // An entry of the list or a picture address is fetched and then cropped; for a page on the
    // first tab, what the browser shows is captured instead.
    if (m_tabMain->ActiveTab() == 1 || IsPictureAddress(address))
        startDownload(address);
    else
        capturePage();
}

void frmFindInternetPicture::capturePage()
{
    ErrorTrap::call(QStringLiteral("frmFindInternetPicture_cmdCropResize_Click"), [&] {
        // Without this, a fetch still running would end later, replace TempName and start the
        // timer a second time.
        dropDownload();
        const QString path = modExtLib::MakeUniqueFileName(tempFolder(), QStringLiteral("~"), QStringLiteral("bmp")).toString();
        if (path.isEmpty())
            throw BvnError(76, QStringLiteral("Path not found"));
        // The page as shown, 2 pixels in from its left and top and without the scroll bars' strip.
        const int bars = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // With a view of 600 by 400 and scroll bars 16 wide, the area is 580 by 380 starting at 2,
        // 2.
        const QRect area(2, 2, m_webSelectPage->width() - bars - 4, m_webSelectPage->height() - bars - 4);
        const QPixmap shot = m_webSelectPage->grab(area);
        if (!shot.save(path, "BMP"))
            throw BvnError(75, QStringLiteral("Path/File access error: %1").arg(path));
        // Set only after the file has been saved, so a failure leaves the earlier name in place.
        TempName = path;
        m_bCropRequested = true;
        m_timer1->start();
    });
}

void frmFindInternetPicture::m_oHTTPGet_Progress(qint64 position, qint64 total)
{
    // A server that does not tell the size gives no usable total; the bar then stays where it is,
    // and a division by zero is avoided.
    if (total <= 0)
        return;
    // Divided as doubles, since whole numbers would give 0 until the end: 512 of 2048 bytes gives
    // 25.
    const int value = int(double(position) / double(total) * 100);
    if (value >= 0 && value <= 100)
        m_progressBar1->setValue(value);
}

// Callers drop the client first, so the file is no longer in use when it is removed. TempName
// keeps the name, so a reader of the fields has to check that the file exists.
void frmFindInternetPicture::failed(const QString &errorText)
{
    normalPointer();
    m_progressBar1->hide();
    // Nothing half-fetched or foreign is left behind under the picture's name.
    if (!TempName.isEmpty())
        QFile::remove(TempName);
    MessageBox::show(QStringLiteral("There was an error getting the picture.\r\n\r\n") + errorText,
                     MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Unable to Obtain Picture"), this);
}

void frmFindInternetPicture::m_oHTTPGet_Done(int method, int errorCode, const QString &errorText)
{
    HttpClient *client = m_oHTTPGet.get();
    if (!client)
        return;
    // Read before dropDownload, which gives the client away.
    const int status = client->statusCode();
    // Its work is done; the client goes once this signal has returned.
    dropDownload();
    if (errorCode != 0) {
        failed(errorText);
        return;
    }
    if (method != HttpClient::Get)
        return;
    // Only a picture counts: an error page or anything else the server sent is no picture.
    // Qt's readers refuse pictures beyond their allocation limit; the size is checked again here.
    QImage picture;
    QImageReader reader(TempName);
    // The product is taken in 64 bits: 50000 by 50000 is 2.5 billion pixels, more than a 32-bit
    // int holds.
    const bool readable = reader.read(&picture) && qint64(picture.width()) * picture.height() <= PictureSelect::MaxPixels;
    if (status < 200 || status > 299 || !readable) {
        failed(status < 200 || status > 299 ? QStringLiteral("The server answered %1.").arg(status)
                                            : QStringLiteral("What was fetched is not a picture."));
        return;
    }
    // A GIF is turned into a JPEG, which keeps only the one frame that was read and no
    // transparency. TempName moves to the new file after the write has succeeded, and the GIF is
    // removed last.
    if (TempName.right(4).compare(QLatin1String(".gif"), Qt::CaseInsensitive) == 0) {
        ErrorTrap::call(QStringLiteral("frmFindInternetPicture_m_oHTTPGet_Done"), [&] {
            const QString gif = TempName;
            const QString jpeg = modExtLib::MakeUniqueFileName(tempFolder(), QStringLiteral("~"), QStringLiteral("jpg")).toString();
            QImageWriter writer(jpeg, "jpg");
            writer.setQuality(75);
            if (!writer.write(picture.convertToFormat(QImage::Format_RGB32)))
                throw BvnError(75, QStringLiteral("Path/File access error: %1").arg(jpeg));
            TempName = jpeg;
            QFile::remove(gif);
        });
    }
    // Going through the timer lets the client's signal return before the crop dialog opens or this
    // dialog closes.
    m_timer1->start();
    normalPointer();
    m_progressBar1->hide();
}

void frmFindInternetPicture::Timer1_Timer()
{
    m_timer1->stop();
    const QString address = pictureAddress();
    if (m_bCropRequested) {
        frmCrop crop(this);
        crop.PublicationID = PublicationID;
        crop.TempName = TempName;
        // The part between the last slash and the next dot: "img/cat.large.png" suggests "cat".
        crop.SuggestedName = modExtLib::TextBefore(modExtLib::TextAfterLast(address, QStringLiteral("/")), QStringLiteral("."));
        crop.showModal();
        // Closing the crop dialog is not enough: the file must exist and both publish fields must
        // be filled before they are taken over.
        if (crop.OK && modExtLib::FileExists(crop.TempName) && !crop.PublishLocation.isEmpty() && !crop.PublishName.isEmpty()) {
            TempName = crop.TempName;
            PublishLocation = crop.PublishLocation;
            PublishName = crop.PublishName;
            accept();
        } else {
            // The dialog stays open after an abandoned crop, and the user can choose again.
            m_bCropRequested = false;
        }
        return;
    }
    // The address is cut at its last slash: "host/img/a.png" gives the location "host/img" and the
    // name "a.png". Without a crop, source and publish values are the same.
    PublishLocation = modExtLib::TextBeforeLast(address, QStringLiteral("/"));
    PublishName = modExtLib::TextAfterLast(address, QStringLiteral("/"));
    SourceLocation = PublishLocation;
    SourceName = PublishName;
    accept();
}

// ---- Keys and closing ---------------------------------------------------------------------

bool frmFindInternetPicture::eventFilter(QObject *watched, QEvent *event)
{
    // A browser adds its inner widget late; this event tells its view about it, and the new child
    // gets the filter as well.
    if ((watched == m_webSelectPage || watched == m_webPicture) && event->type() == QEvent::ChildPolished) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->installEventFilter(this);
        return QDialog::eventFilter(watched, event);
    }
    // F1 and Esc act in the address box and in the browsers' pages as anywhere in the dialog.
    const bool inBrowser = watched->parent() == m_webSelectPage || watched->parent() == m_webPicture;
    if (watched == m_cboURL || inBrowser) {
        if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
            return true;
    }
    // The page would otherwise take Esc for itself, and the key would never reach the dialog.
    if (inBrowser && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Enter is consumed here so that it does not go on to the dialog's default button. Selecting
    // the text waits for the event loop, so that the rest of the focus handling cannot undo it.
    if (watched == m_cboURL) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                picGo_Click();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // Enter in the box opens the address instead of pressing OK.
            QTimer::singleShot(0, m_cboURL->lineEdit(), [this] { m_cboURL->lineEdit()->selectAll(); });
            m_cmdOK->setDefault(false);
        } else if (event->type() == QEvent::FocusOut) {
            m_cmdOK->setDefault(true);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Covers F1 for the other widgets. Repeats from a held key are ignored, so help opens once, on the
// real release.
void frmFindInternetPicture::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && !event->isAutoRepeat()) {
        cmdHelp_Click();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

// Accept, reject and the window's close button all end here, so this one place does the cleaning
// up. The timer is stopped first, or a pending Timer1_Timer could act on a closed dialog.
void frmFindInternetPicture::done(int result)
{
    m_timer1->stop();
    ErrorTrap::call(QStringLiteral("frmFindInternetPicture_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    normalPointer();
    dropDownload();
    QDialog::done(result);
}

void frmFindInternetPicture::showModal()
{
    MessageBox::execOrAnswer(this);
}
