/*
 * Loads a picture, writes a working copy of it, then keeps two things in step: the picture on show
 * and the numbers that rebuild it from that copy, a rectangle in the copy's pixels and a scale per
 * axis. Form_Load sets both up and has to succeed before the window appears. A crop narrows the
 * rectangle and cuts the shown picture directly, a resize changes the scale and rebuilds the shown
 * picture from the copy, and a reset puts both back. OK writes what is shown to a new file and
 * passes its name to the upload dialog.
 */
#include "main/pictures/frmCrop.h"

#include "main/pictures/PictureSelect.h"
#include "main/pictures/frmResize.h"
#include "main/pictures/frmUploadPicture.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Added to the label only where OK is enabled from the start: for a local file and for Pasting ==
// 1.
const QString KeepSentence = QStringLiteral(" Or, you can click OK if you don't wish to modify the picture.");

// Halves go to the even neighbour, as the mapping of a selection asks.
qint32 roundEven(double value)
{
    // nearbyint follows the current rounding mode, which by default is to nearest with ties to
    // even: 2.5 gives 2 and 3.5 gives 4.
    return qint32(std::nearbyint(value));
}

}

frmCrop::frmCrop(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCrop"));
    // A starting title; Form_Load replaces it for a local file and for a paste.
    setWindowTitle(QStringLiteral("Crop Picture"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *layout = new QVBoxLayout(this);
    m_label1 = new QLabel(QStringLiteral("You can adjust the picture - make a selection to crop, or resize it."), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setWordWrap(true);
    layout->addWidget(m_label1);

    auto *row = new QHBoxLayout;
    m_cmdCrop = new QPushButton(QStringLiteral("&Crop"), this);
    m_cmdCrop->setObjectName(QStringLiteral("cmdCrop"));
    m_cmdResize = new QPushButton(QStringLiteral("&Resize..."), this);
    m_cmdResize->setObjectName(QStringLiteral("cmdResize"));
    m_labDimensions = new QLabel(QStringLiteral("H: 0 / W: 0"), this);
    m_labDimensions->setObjectName(QStringLiteral("labDimensions"));
    m_cmdTryAgain = new QPushButton(QStringLiteral("&Reset Original"), this);
    m_cmdTryAgain->setObjectName(QStringLiteral("cmdTryAgain"));
    // Enabled means that the shown picture has been cropped or resized since it was loaded or
    // reset; cmdOK_Click and the Ctrl+Z handling read the button's state for that.
    m_cmdTryAgain->setEnabled(false);
    row->addWidget(m_cmdCrop);
    row->addWidget(m_cmdResize);
    row->addWidget(m_labDimensions);
    row->addStretch(1);
    row->addWidget(m_cmdTryAgain);
    layout->addLayout(row);

    // 9015 x 5715 twips at 15 twips a pixel.
    auto *area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("picArea"));
    area->setMinimumSize(601, 381);
    area->setAlignment(Qt::AlignCenter);
    m_wpdCrop = new PictureSelect(area);
    // The scroll area takes ownership of the picture widget here and deletes it with itself.
    area->setWidget(m_wpdCrop);
    layout->addWidget(area, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    // Stays disabled until Form_Load allows an unmodified picture or a crop or resize has been
    // made.
    m_cmdOK->setEnabled(false);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdHelp = new QPushButton(QStringLiteral("&Help <F1>"), this);
    m_cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    // Qt turns a focused auto-default button into the dialog's default. With that switched off for
    // the other buttons, Enter goes to OK wherever the focus is, and does nothing while OK is
    // disabled.
    m_cmdHelp->setAutoDefault(false);
    m_cmdCrop->setAutoDefault(false);
    m_cmdResize->setAutoDefault(false);
    m_cmdTryAgain->setAutoDefault(false);
    m_cmdCancel->setAutoDefault(false);
    bottom->addWidget(m_cmdOK);
    bottom->addWidget(m_cmdCancel);
    bottom->addWidget(m_cmdHelp);
    layout->addLayout(bottom);

    connect(m_cmdCrop, &QPushButton::clicked, this, &frmCrop::cmdCrop_Click);
    connect(m_cmdResize, &QPushButton::clicked, this, &frmCrop::cmdResize_Click);
    connect(m_cmdTryAgain, &QPushButton::clicked, this, &frmCrop::cmdTryAgain_Click);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmCrop::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdHelp, &QPushButton::clicked, this, &frmCrop::cmdHelp_Click);
    connect(m_wpdCrop, &PictureSelect::EMouseDown, this, [this] { m_wpdCrop->RemoveSelection(); });
    connect(m_wpdCrop, &PictureSelect::eSelectionEnd, this, [this] { m_cmdCrop->setEnabled(true); });
}

// Names both the working copy and the file that OK writes. It throws when no name can be made, so
// it is called inside ErrorTrap::call.
QString frmCrop::newTempFile() const
{
    const QString temp = modExtLib::AddSlash(modBrevant::GetFolder(modBrevant::AppDataFolder)) + QStringLiteral("Temp");
    // The Temp folder may not exist yet; mkpath creates it with any missing parents and does
    // nothing when it is there.
    QDir().mkpath(temp);
    const QString path = modExtLib::MakeUniqueFileName(temp, QStringLiteral("~"), QStringLiteral("jpg")).toString();
    if (path.isEmpty())
        throw BvnError(76, QStringLiteral("Path not found"));
    return path;
}

// Returns true only when the whole set-up ran: loaded is set by the last step, so an exception or
// the early return for an empty clipboard leaves it false and showModal shows no window.
bool frmCrop::Form_Load()
{
    modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
    // Results of an earlier showing must not reach the caller as if they came from this one.
    PublishName.clear();
    PublishLocation.clear();
    OK = false;
    bool loaded = false;
    ErrorTrap::call(QStringLiteral("frmCrop_Form_Load"), [&] {
        if (Pasting != 0) {
            // A picture handed over by the caller wins; the clipboard is read only when there is
            // none.
            QImage picture = Picture;
            if (picture.isNull()) {
                const QMimeData *clip = QApplication::clipboard()->mimeData();
                if (clip && clip->hasImage())
                    picture = qvariant_cast<QImage>(clip->imageData());
            }
            // A paste without a picture has nothing to crop: say so rather than show an empty box.
            if (picture.isNull()) {
                MessageBox::show(QStringLiteral("There is no picture on the clipboard to paste."),
                                 MessageBox::OKOnly | MessageBox::Information, QStringLiteral("Pasting Picture from Clipboard"),
                                 this);
                return;
            }
            if (!m_wpdCrop->SetPicture(picture))
                throw BvnError(7, QStringLiteral("Out of memory: the picture is too large"));
        } else if (!m_wpdCrop->LoadFile(TempName)) {
            throw BvnError(481, QStringLiteral("Invalid picture: %1").arg(TempName));
        }
        // The copy is written before any change can be made, because resize and reset both load it
        // again. The full size taken below is therefore also the size of the copy, and the limit
        // for every later rectangle.
        m_workingCopy = newTempFile();
        if (!m_wpdCrop->SaveJpeg(m_workingCopy, 75))
            throw BvnError(75, QStringLiteral("Path/File access error: %1").arg(m_workingCopy));
        m_scaleX = m_scaleY = 1.0f;
        m_fullWidth = m_wpdCrop->PictureWidth();
        m_fullHeight = m_wpdCrop->PictureHeight();
        // With the whole copy as rectangle and a scale of 1 the numbers describe the picture
        // exactly as loaded.
        m_crop = CropRect{0, 0, m_fullWidth, m_fullHeight};
        showDimensions();
        if (LocalFile) {
            m_label1->setText(m_label1->text() + KeepSentence);
            setWindowTitle(QStringLiteral("Insert Picture"));
            m_cmdOK->setEnabled(true);
        }
        if (Pasting == 1) {
            m_label1->setText(m_label1->text() + KeepSentence);
            setWindowTitle(QStringLiteral("Pasting Picture from Clipboard"));
            m_cmdOK->setEnabled(true);
        }
        modExtLib::FitCaption(this);
        loaded = true;
    });
    return loaded;
}

void frmCrop::showDimensions()
{
    m_labDimensions->setText(QStringLiteral("H: %1 / W: %2").arg(m_wpdCrop->PictureHeight()).arg(m_wpdCrop->PictureWidth()));
}

// Maps the selection, given in pixels of the shown picture, back to the working copy: divide by
// the scale, then add the old near edge of the rectangle.
void frmCrop::cmdCrop_Click()
{
    if (!m_wpdCrop->HasSelection()) {
        MessageBox::show(
            QStringLiteral("To crop the picture, use the mouse to make a selection (click and drag) and then click Crop."),
            MessageBox::OKOnly | MessageBox::Information, QStringLiteral("Selection First"), this);
        return;
    }
    // The far edge is mapped with the old near edge, before that edge is replaced.
    m_crop.bottom = roundEven(m_wpdCrop->SelBottom() / double(m_scaleY) + m_crop.top);
    // With a vertical scale of 0.5 and an old top of 100, a selection from 50 to 150 gives bottom
    // 150 / 0.5 + 100 = 400 and top 50 / 0.5 + 100 = 200.
    m_crop.top = roundEven(m_wpdCrop->SelTop() / double(m_scaleY) + m_crop.top);
    m_crop.right = roundEven(m_wpdCrop->SelRight() / double(m_scaleX) + m_crop.left);
    m_crop.left = roundEven(m_wpdCrop->SelLeft() / double(m_scaleX) + m_crop.left);
    // Rounding never carries the rectangle outside the working copy.
    m_crop.left = std::clamp(m_crop.left, 0, m_fullWidth);
    // The near edge is clamped first because it is the lower bound here; std::clamp needs a lower
    // bound no greater than the upper one, and left is at most m_fullWidth by now.
    m_crop.right = std::clamp(m_crop.right, m_crop.left, m_fullWidth);
    m_crop.top = std::clamp(m_crop.top, 0, m_fullHeight);
    m_crop.bottom = std::clamp(m_crop.bottom, m_crop.top, m_fullHeight);
    // Comes after the mapping, which still needs the selection's edges.
    m_wpdCrop->CropToSelection();
    m_cmdOK->setEnabled(true);
    showDimensions();
    m_cmdTryAgain->setEnabled(true);
}

void frmCrop::cmdResize_Click()
{
    frmResize resize(this);
    // The original size is that of the rectangle in the working copy, not of the shown picture, so
    // a ratio chosen in the dialog counts from the unscaled crop.
    resize.MyOriginalHeight = m_crop.bottom - m_crop.top;
    resize.MyOriginalWidth = m_crop.right - m_crop.left;
    resize.Load();
    if (m_scaleX == m_scaleY) {
        // Equal scales can be shown as one percentage, cut to a whole number: 0.755 appears as 75.
        // Unequal scales have no such number, so the other branch gives height and width with the
        // ratio lock off.
        resize.cboSize->setCurrentText(QString::number(qint32(m_scaleX * 100)));
    } else {
        resize.chkPreserveRatio->setChecked(false);
        resize.txtHeight->setText(QString::number(m_wpdCrop->PictureHeight()));
        resize.txtWidth->setText(QString::number(m_wpdCrop->PictureWidth()));
    }
    resize.showModal();
    // A size that is not positive means nothing was chosen; picture and scales stay as they are.
    if (resize.MyHeight <= 0 || resize.MyWidth <= 0)
        return;
    ErrorTrap::call(QStringLiteral("frmCrop_cmdResize_Click"), [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor when an exception leaves the block too.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        if (resize.MyRatio > 0) {
            // The ratio replaces the old scale instead of multiplying it, since it already refers
            // to the unscaled crop.
            m_scaleX = m_scaleY = resize.MyRatio;
        } else {
            // Here the new size is compared with the shown picture, so the old scale is multiplied
            // in: 200 pixels wide at scale 0.5, resized to 300, gives 300 / 200 * 0.5 = 0.75. This
            // has to precede LoadFile, after which PictureWidth is the width of the full copy.
            m_scaleX = float(double(resize.MyWidth) / m_wpdCrop->PictureWidth() * m_scaleX);
            m_scaleY = float(double(resize.MyHeight) / m_wpdCrop->PictureHeight() * m_scaleY);
        }
        m_wpdCrop->RemoveSelection();
        if (!m_wpdCrop->LoadFile(m_workingCopy))
            throw BvnError(481, QStringLiteral("Invalid picture: %1").arg(m_workingCopy));
        // The freshly loaded copy is unscaled, so the rectangle can be used as a selection without
        // conversion.
        m_wpdCrop->Select(m_crop.left, m_crop.top, m_crop.right, m_crop.bottom);
        m_wpdCrop->CropToSelection();
        if (!m_wpdCrop->Resize(resize.MyWidth, resize.MyHeight))
            throw BvnError(7, QStringLiteral("Out of memory: the picture is too large"));
        m_cmdOK->setEnabled(true);
        showDimensions();
        m_cmdTryAgain->setEnabled(true);
    });
}

void frmCrop::cmdTryAgain_Click()
{
    ErrorTrap::call(QStringLiteral("frmCrop_cmdTryAgain_Click"), [&] {
        if (!m_wpdCrop->LoadFile(m_workingCopy))
            throw BvnError(481, QStringLiteral("Invalid picture: %1").arg(m_workingCopy));
        m_crop = CropRect{0, 0, m_fullWidth, m_fullHeight};
        m_scaleX = m_scaleY = 1.0f;
        showDimensions();
        m_cmdTryAgain->setEnabled(false);
        // Same rule as in Form_Load: a picture from elsewhere needs a change before OK is offered.
        m_cmdOK->setEnabled(LocalFile || Pasting == 1);
    });
}

void frmCrop::cmdOK_Click()
{
    bool anySite = false;
    ErrorTrap::call(QStringLiteral("frmCrop_cmdOK_Click"), [&] {
        // Only changes the wording below; if the query throws, anySite stays false and the longer
        // text is used.
        anySite = modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT COUNT(*) FROM FTP")).toLongLong() > 0;
    });
    QString text = QStringLiteral("To insert a picture into your content, you'll need to upload the picture to your web site.");
    if (!anySite)
        text += QStringLiteral("\r\n\r\nIf you know your web site (FTP) settings, you can continue and create the settings on "
                               "the next window, or you can cancel.");
    // Any answer but 0 cancels the dialog before a file is written or removed, so TempName still
    // names the input.
    if (modBrevant::ShowMessage(QStringLiteral("UploadPicture"), QStringLiteral("OK\tCancel"), QStringLiteral("Upload Picture"),
                                text, 1, 0, false, 0)
        != 0) {
        reject();
        return;
    }
    ErrorTrap::call(QStringLiteral("frmCrop_cmdOK_Click"), [&] {
        m_wpdCrop->RemoveSelection();
        OK = true;
        // Removes the input file that a changed picture replaces, unless it is the user's own.
        // This must come before the next assignment, which makes TempName the name of the output.
        if (m_cmdTryAgain->isEnabled() && !LocalFile && modExtLib::FileExists(TempName))
            QFile::remove(TempName);
        TempName = newTempFile();
        if (!m_wpdCrop->SaveJpeg(TempName, 75))
            throw BvnError(75, QStringLiteral("Path/File access error: %1").arg(TempName));
        frmUploadPicture upload(this);
        upload.PublicationID = PublicationID;
        upload.SuggestedName = SuggestedName;
        upload.TempName = TempName;
        upload.showModal();
        // Both parts are needed to count as published; otherwise the two fields stay empty as
        // Form_Load left them.
        if (!upload.PublishName.isEmpty() && !upload.PublishLocation.isEmpty()) {
            PublishName = upload.PublishName;
            PublishLocation = upload.PublishLocation;
        }
    });
    accept();
}

void frmCrop::cmdHelp_Click()
{
    modBrevant::ShowHelp(QStringLiteral("v2/pictures.htm"));
}

void frmCrop::keyReleaseEvent(QKeyEvent *event)
{
    // A held key sends repeated release events; skipping them makes help or reset run once, at the
    // real release.
    if (event->isAutoRepeat()) {
        QDialog::keyReleaseEvent(event);
        return;
    }
    if (event->key() == Qt::Key_F1) {
        cmdHelp_Click();
        return;
    }
    if (event->key() == Qt::Key_Z && event->modifiers() == Qt::ControlModifier) {
        // The direct call bypasses the button, so its disabled state has to be checked here.
        if (m_cmdTryAgain->isEnabled())
            cmdTryAgain_Click();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

// Accept, reject and closing the window all end here, so the position is stored on each of these
// ways out, while the window is still open.
void frmCrop::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmCrop_Form_Unload"), [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

void frmCrop::showModal()
{
    // A failed load has been dealt with inside Form_Load, so there is nothing to show.
    if (!Form_Load())
        return;
    if (!MessageBox::hasAnswerer()) {
        exec();
        return;
    }
    setModal(true);
    show();
    MessageBox::Request request;
    request.kind = MessageBox::Request::Custom;
    request.formName = QStringLiteral("frmCrop");
    request.title = windowTitle();
    request.extra = QVariant::fromValue<QObject *>(this);
    // The answerer may work the buttons and so close the dialog during this call; the isVisible
    // tests below keep it from being finished a second time.
    const QVariant answer = MessageBox::askAnswerer(request);
    // An answer standing for the whole dialog: the picture as shown is written and counts as
    // uploaded where the answer says.
    if (isVisible() && answer.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = answer.toMap();
        ErrorTrap::call(QStringLiteral("frmCrop_cmdOK_Click"), [&] {
            m_wpdCrop->RemoveSelection();
            OK = true;
            TempName = newTempFile();
            if (!m_wpdCrop->SaveJpeg(TempName, 75))
                throw BvnError(75, QStringLiteral("Path/File access error: %1").arg(TempName));
            PublishName = m.value(QStringLiteral("PublishName")).toString();
            PublishLocation = m.value(QStringLiteral("PublishLocation")).toString();
        });
        accept();
    }
    // Still open here means that neither the controls nor a map answer ended the dialog, which
    // counts as cancel.
    if (isVisible())
        reject();
}
