/*
 * Runs one update as a chain of signals: a click checks the program folder and the address and
 * requests the archive, the client's done signal leads to a second request for the signature, and
 * a verified archive is unpacked before a short timer closes the dialog. Both requests share one
 * client and one done handler, told apart by m_bFetchingSignature. The archive goes to a file at
 * downloadPath(), while the signature is read from memory. Close is disabled at the click, and the
 * handlers turn it on again when they report a failure. done() and the destructor both drop the
 * client and the downloaded file.
 */
#include "main/settings/frmUpdate.h"

#include "main/settings/modUpdateDownload.h"
#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Network.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Milliseconds, shared by all dialogs of this class; cmdUpdate_Click casts it to an unsigned type,
// so it must not be negative.
int g_checkPause = 1000;

const QString NotOnTheWeb = QStringLiteral("The update information cannot be found on the web.");
const QString ContactSupport = QStringLiteral("Please contact support about this.");

// The characters an update code is made of; a pasted code keeps only these.
bool codeCharacter(QChar c)
{
    // Capitals are dropped, not lowered, and so are spaces and letters outside a to z: "Ab 1_c"
    // keeps "b1_c".
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
}

}

void frmUpdate::setCheckPause(int milliseconds)
{
    g_checkPause = milliseconds;
}

frmUpdate::frmUpdate(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("Get Product Update"));
    auto *outer = new QVBoxLayout(this);
    auto *label1 = new QLabel(QStringLiteral("To update, be sure that you're connected to the Internet, then enter the "
                                             "update code, and click Update."),
                              this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setWordWrap(true);
    outer->addWidget(label1);

    auto *codeRow = new QHBoxLayout;
    auto *label2 = new QLabel(QStringLiteral("&Update Code"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    m_txtUpdateCode = new QLineEdit(this);
    m_txtUpdateCode->setObjectName(QStringLiteral("txtUpdateCode"));
    m_txtUpdateCode->setMinimumSize(Twips::toPixelsX(1740), Twips::toPixelsY(315));
    label2->setBuddy(m_txtUpdateCode);
    modExtLib::InstallKeyFilter(m_txtUpdateCode, modExtLib::FilterLowerName);
    m_cmdUpdate = new QPushButton(QStringLiteral("Update"), this);
    m_cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    m_cmdUpdate->setMinimumSize(Twips::toPixelsX(1290), Twips::toPixelsY(390));
    m_cmdUpdate->setEnabled(false);
    codeRow->addWidget(label2);
    codeRow->addWidget(m_txtUpdateCode);
    codeRow->addWidget(m_cmdUpdate);
    codeRow->addStretch();
    outer->addLayout(codeRow);

    m_text1 = new QPlainTextEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setReadOnly(true);
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text1->setMinimumSize(Twips::toPixelsX(7890), Twips::toPixelsY(4290));
    outer->addWidget(m_text1);

    auto *bottom = new QHBoxLayout;
    m_progressBar1 = new QProgressBar(this);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setRange(0, 100);
    m_progressBar1->setValue(0);
    m_progressBar1->setMinimumSize(Twips::toPixelsX(5940), Twips::toPixelsY(315));
    // The bar keeps its room while hidden; otherwise the fixed-size layout would change the
    // dialog's size when cmdUpdate_Click shows it.
    QSizePolicy keep = m_progressBar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_progressBar1->setSizePolicy(keep);
    m_progressBar1->hide();
    m_cmdClose = new QPushButton(QStringLiteral("Close"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdClose->setMinimumSize(Twips::toPixelsX(1290), Twips::toPixelsY(390));
    bottom->addWidget(m_progressBar1);
    bottom->addStretch();
    bottom->addWidget(m_cmdClose);
    outer->addLayout(bottom);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // With autoDefault off, a button does not become the default by taking the focus, so Enter
    // stays with Update, set just below.
    for (QPushButton *b : {m_cmdUpdate, m_cmdClose})
        b->setAutoDefault(false);
    m_cmdUpdate->setDefault(true);
    setTabOrder(m_txtUpdateCode, m_cmdUpdate);
    setTabOrder(m_cmdUpdate, m_cmdClose);
    setTabOrder(m_cmdClose, m_text1);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(500);

    connect(m_txtUpdateCode, &QLineEdit::textChanged, this, &frmUpdate::txtUpdateCode_Change);
    connect(m_cmdUpdate, &QPushButton::clicked, this, &frmUpdate::cmdUpdate_Click);
    // QDialog::reject has to be named here: the class's own reject(bool, QString) hides it and
    // does something else, reporting a failed update without closing.
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_timer1, &QTimer::timeout, this, &frmUpdate::Timer1_Timer);
    Form_Load();
    m_txtUpdateCode->setFocus();
}

frmUpdate::~frmUpdate()
{
    // The request goes with the dialog; what it wrote must not stay behind.
    m_oHTTPVersion.reset();
    QFile::remove(downloadPath());
}

QString frmUpdate::downloadPath() const
{
    return Folders::programFolder() + QStringLiteral("bv_update.zip.download");
}

void frmUpdate::Form_Load()
{
    ErrorTrap(QStringLiteral("frmUpdate_Form_Load")).steps({
        [&] {
            adjustSize();
            modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
        },
        [&] {
            // The dialog owns the client, and this is the one place that creates it; the signals
            // are connected before a request can be made.
            m_oHTTPVersion = modBrevant::NewHttpClient();
            HttpClient *http = m_oHTTPVersion.get();
            connect(http, &HttpClient::stateChanged, this, &frmUpdate::m_oHTTPVersion_StateChanged);
            connect(http, &HttpClient::progress, this, &frmUpdate::m_oHTTPVersion_Progress);
            connect(http, &HttpClient::done, this, &frmUpdate::m_oHTTPVersion_Done);
        },
    });
}

void frmUpdate::appendLine(const QString &text)
{
    // Setting the whole text anew puts the cursor back at the start; moving it to the end scrolls
    // the newest line into view.
    m_text1->setPlainText(m_text1->toPlainText() + QStringLiteral("\r\n") + text);
    m_text1->moveCursor(QTextCursor::End);
}

void frmUpdate::txtUpdateCode_Change()
{
    ErrorTrap::call(QStringLiteral("frmUpdate_txtUpdateCode_Change"), [&] {
        // A pasted code passes the same rule as typed characters.
        const QString text = m_txtUpdateCode->text();
        QString kept;
        for (const QChar c : text)
            if (codeCharacter(c))
                kept += c;
        // setText fires textChanged again, so this method runs a second time inside the call, now
        // with clean text, and that inner run sets the button. Returning here keeps the outer run
        // from deciding by the old text: a pasted "!!" becomes empty and leaves Update disabled.
        if (kept != text) {
            m_txtUpdateCode->setText(kept);
            return;
        }
        m_cmdUpdate->setEnabled(!text.isEmpty());
    });
}

// Starts the first of the two requests; the rest happens in the client's signal handlers. The
// folder and address checks come before the buttons are disabled, so after either refusal the user
// can press Update again.
void frmUpdate::cmdUpdate_Click()
{
    ErrorTrap::call(QStringLiteral("frmUpdate_cmdUpdate_Click"), [&] {
        try {
            const QString program = Folders::programFolder();
            // Refused before anything is fetched: a folder the user may not change wholly.
            const QString refusal = modUpdateDownload::RefusalFor(program);
            if (!refusal.isEmpty()) {
                appendLine(refusal);
                return;
            }
            const QString address = modUpdateDownload::FileAddress(m_txtUpdateCode->text(), QStringLiteral("bv_update.zip"));
            if (address.isEmpty())
                throw BvnError(BvnErr::PermissionDenied,
                               QStringLiteral("The update site is not a secure (https) address: ") + modUpdateDownload::SiteRoot());
            m_progressBar1->show();
            const QString archive = downloadPath();
            // A leftover download that cannot be removed stops the update, since the new answer is
            // to be written to the same path. The result of removing bv_update.zip below is
            // ignored.
            if (QFile::exists(archive) && !QFile::remove(archive))
                throw BvnError(BvnErr::PermissionDenied, QStringLiteral("Permission denied: ") + archive);
            QFile::remove(program + QStringLiteral("bv_update.zip"));
            m_cmdUpdate->setEnabled(false);
            m_cmdClose->setEnabled(false);
            appendLine(QStringLiteral("Checking for update..."));
            // The sleep below blocks the window's own thread, so the new line and the disabled
            // buttons must be painted first.
            QApplication::processEvents();
            QThread::msleep(ulong(g_checkPause));
            // done() resets the client, so a click handled after the dialog was closed would find
            // it null.
            if (!m_oHTTPVersion)
                throw BvnError(91, QStringLiteral("Object variable or With block variable not set"));
            // The box stays editable during the download; the code is kept so that the signature
            // is fetched for the same code as the archive.
            m_sCode = m_txtUpdateCode->text();
            m_bFetchingSignature = false;
            m_bAnswerBegan = false;
            m_oHTTPVersion->setResponseFile(archive);
            m_oHTTPVersion->get(address);
        } catch (const std::exception &error) {
            appendLine(ErrorTrap::describe(error).description);
            appendLine(ContactSupport);
        }
    });
}

void frmUpdate::m_oHTTPVersion_StateChanged(int state)
{
    // m_bAnswerBegan lets m_oHTTPVersion_Done tell a download that broke off from a connection
    // that never gave an answer. The signature's answer adds no line.
    if (state == HttpClient::Receiving && !m_bFetchingSignature) {
        m_bAnswerBegan = true;
        appendLine(QStringLiteral("Downloading update..."));
    }
}

void frmUpdate::m_oHTTPVersion_Progress(int, qint64 position, qint64 total)
{
    if (m_bFetchingSignature)
        return;
    // The client reports before it knows the answer's size; those reports show nothing.
    if (total <= 0)
        return;
    // Rounded down, so 100 appears only when the whole size has arrived: 999 of 1000 bytes gives
    // 99. A position past the announced total, such as 1100 of 1000, gives 110 and adds the
    // support line instead of moving the bar.
    const double percent = std::floor(double(position) / double(total) * 100.0);
    if (percent < 0 || percent > 100) {
        appendLine(ContactSupport);
        return;
    }
    m_progressBar1->setValue(int(percent));
}

// The signature is requested only after the archive has passed the tests for error code, presence,
// status, size and first two bytes. The failure exits turn Close on again but not Update, which
// comes back when the text of the code changes.
void frmUpdate::m_oHTTPVersion_Done(int method, int errorCode, const QString &errorText)
{
    if (m_bFetchingSignature) {
        signatureDone(errorCode);
        return;
    }
    ErrorTrap::call(QStringLiteral("frmUpdate_m_oHTTPVersion_Done"), [&] {
        // An error code of 21404 shows the client's own text. A code of 12 shows that text if no
        // answer had begun, and NotOnTheWeb if one had.
        if (errorCode != 0) {
            // An answer that broke off is no archive, whatever broke the connection; the site's
            // own refusals (21000 and up: its status) and failures before any answer say theirs.
            if (errorCode > 21000 || (errorCode < 21000 && !m_bAnswerBegan))
                appendLine(errorText);
            else if (errorCode < 21000)
                appendLine(NotOnTheWeb);
            QFile::remove(downloadPath());
            m_cmdClose->setEnabled(true);
            return;
        }
        if (method != HttpClient::Get)
            return;
        // Takes the archive's path away from the client before the second request, whose answer
        // signatureDone reads from body().
        m_oHTTPVersion->setResponseFile(QString());
        if (!QFile::exists(downloadPath())) {
            m_cmdClose->setEnabled(true);
            return;
        }
        // Only a whole answer of the archive itself counts; a page the server sent instead
        // fails the checks below as well.
        QFile archive(downloadPath());
        if (m_oHTTPVersion->statusCode() != 200 || archive.size() < 2 || archive.size() > modUpdateDownload::MaxArchiveBytes) {
            reject(true, NotOnTheWeb);
            return;
        }
        // Stays empty when the file cannot be opened, so the comparison below turns that case down
        // too.
        QByteArray start;
        if (archive.open(QIODevice::ReadOnly))
            start = archive.read(2);
        archive.close();
        if (start.toLower() != "pk") {
            reject(true, NotOnTheWeb);
            return;
        }
        // The signature next, into memory; nothing is unpacked before it verified.
        m_bFetchingSignature = true;
        m_oHTTPVersion->get(modUpdateDownload::FileAddress(m_sCode, QStringLiteral("bv_update.zip.sig")));
    });
}

void frmUpdate::signatureDone(int errorCode)
{
    // Cleared before anything can fail, so that the next done signal is again treated as an
    // archive's.
    m_bFetchingSignature = false;
    ErrorTrap::call(QStringLiteral("frmUpdate_m_oHTTPVersion_Done"), [&] {
        const QByteArray signature = m_oHTTPVersion->body();
        // The tests run left to right, so IsAuthentic reads the archive only after an answer with
        // status 200 and at most 4096 bytes.
        if (errorCode != 0 || m_oHTTPVersion->statusCode() != 200 || signature.size() > 4096
            || !modUpdateDownload::IsAuthentic(downloadPath(), signature)) {
            reject(true, NotOnTheWeb);
            return;
        }
        install();
    });
}

void frmUpdate::reject(bool deleteArchive, const QString &line)
{
    if (deleteArchive)
        QFile::remove(downloadPath());
    appendLine(line);
    m_cmdClose->setEnabled(true);
}

// Called once signatureDone has verified the archive. Unpack comes first because ReplaceSender
// takes Brevsend from the folder it fills. On both failure paths the timer is not started, so
// ShutDown stays false.
void frmUpdate::install()
{
    const QString program = Folders::programFolder();
    try {
        // Every entry is checked before the update folder is touched; an archive refused here,
        // signed or not, is no update the user can have.
        modUpdateDownload::Unpack(downloadPath(), program);
    } catch (const std::exception &) {
        reject(true, NotOnTheWeb);
        return;
    }
    appendLine(QStringLiteral("Download of update file complete."));
    try {
        QFile::remove(downloadPath());
        // A false result, meaning that no Brevsend was found in the update folder, is not a
        // failure here: the present one stays and the update goes on.
        modUpdateDownload::ReplaceSender(program);
    } catch (const std::exception &error) {
        // Nothing is handed to Brevsend: the main program carries on.
        reject(true, ErrorTrap::describe(error).description);
        return;
    }
    appendLine(QStringLiteral("Shutting down Brevant for update..."));
    // The timer's half second leaves the last line on screen for a moment before the dialog
    // closes.
    m_timer1->start();
}

void frmUpdate::Timer1_Timer()
{
    m_timer1->stop();
    // Set before accept(), which ends the dialog, so that the flag is in place when the caller
    // goes on.
    ShutDown = true;
    accept();
}

void frmUpdate::keyPressEvent(QKeyEvent *event)
{
    // QDialog turns Esc into a reject, which would end the dialog in the middle of a download, so
    // the key is swallowed here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !m_cmdClose->isEnabled()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// accept() and reject() both come through here. The position is saved while the window is still
// up, and the client goes before its file is removed, so that it cannot write there afterwards.
void frmUpdate::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmUpdate_Form_Unload"), [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    m_oHTTPVersion.reset();
    QFile::remove(downloadPath());
    QDialog::done(result);
}
