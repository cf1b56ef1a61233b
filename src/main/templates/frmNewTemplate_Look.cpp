// The look choices of the New Template wizard: the look read from a web site, the colours,
// the pictures from the library, the picture's link and the custom-made file.
#include "main/templates/frmNewTemplate.h"

#include "main/editor/frmColorSelection.h"
#include "main/ground/frmHyperlink.h"
#include "main/pictures/clsImages.h"
#include "main/pictures/frmInsertPicture.h"
#include "main/render/PreviewBrowser.h"
#include "platform/MessageBox.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modCustomRoutines_FileDialogs.h"
#include "shared/util/modExtLib_Colors.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

namespace {

constexpr qint32 White = 0xFFFFFF;
constexpr qint32 Blue = 0xFF0000;
constexpr qint32 Black = 0;

void normalPointer()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// "http://", "https://" and any other scheme written are kept; a bare address is a web address.
bool hasScheme(const QString &address)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(address).hasMatch();
}

}

void frmNewTemplate::connectScanner()
{
    connect(m_oImages.get(), &clsImages::ListReady, this, &frmNewTemplate::m_oImages_ListReady);
    connect(m_oImages.get(), &clsImages::NoContent, this, &frmNewTemplate::m_oImages_NoContent);
}

void frmNewTemplate::setSwatch(int index, qint32 color)
{
    m_lColors.at(size_t(index)) = color;
    QLabel *swatch = picColor.at(size_t(index));
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, modExtLib::ColorToQColor(color));
    swatch->setPalette(p);
}

// ---- Acquire ------------------------------------------------------------------------------

void frmNewTemplate::cmdAcquire_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewTemplate_cmdAcquire_Click"), [&] {
        QString address = cboAcquire->currentText();
        if (address.isEmpty())
            return;
        cboImages->setEditText(QString());
        cboBackground->setEditText(QString());
        setSwatch(0, White);
        setSwatch(1, Blue);
        setSwatch(2, Black);
        setSwatch(3, Blue);
        if (!hasScheme(address)) {
            address = QStringLiteral("http://") + address;
            cboAcquire->setEditText(address);
        }
        // A chain of linked pages starts with the address the user asked for.
        if (!m_bFollowing)
            m_aFollowed.clear();
        m_aFollowed << address;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_oImages->GetImageList(address);
    });
}

void frmNewTemplate::m_oImages_ListReady()
{
    ErrorTrap::call(QStringLiteral("frmNewTemplate_m_oImages_ListReady"), [&] {
        clsImages &found = *m_oImages;
        if (found.PageCount() > 0) {
            // The page leads on: its own look is not taken; the first page it leads to is read
            // in half a second, unless the chain has come round to a page read already or has
            // grown long, where it stops with the pages offered in the list.
            cboAcquire->clear();
            for (qint32 i = 1; i <= found.PageCount(); ++i)
                cboAcquire->addItem(found.PageItem(i)->ImageAddress);
            cboAcquire->setCurrentIndex(0);
            const QString first = found.PageItem(1)->ImageAddress;
            if (m_aFollowed.contains(first, Qt::CaseInsensitive) || m_aFollowed.size() >= MaxLinkedPages)
                return;
            m_sPendingAddress = first;
            Timer1->start();
            return;
        }

        const struct {
            QString value;
            int swatch;
        } colors[] = {{found.BackgroundColor, 0}, {found.AccentColor, 1}, {found.LinkColor, 3}, {found.TextColor, 2}};
        for (const auto &c : colors) {
            if (modExtLib::IsHexColor(c.value))
                setSwatch(c.swatch, modExtLib::HexToColor(c.value));
        }

        if (!found.FontName.isEmpty()) {
            for (int i = 0; i < cboFont->count(); ++i) {
                if (cboFont->itemText(i).compare(found.FontName, Qt::CaseInsensitive) == 0) {
                    cboFont->setCurrentIndex(i);
                    break;
                }
            }
        }

        cboBackground->clear();
        if (!found.BackgroundPicture.isEmpty())
            cboBackground->setEditText(found.BackgroundPicture);

        // The theme picture is the first whose address names a logo, else the first of all.
        cboImages->clear();
        int choice = -1;
        for (qint32 i = 1; i <= found.Count(); ++i) {
            const QString address = found.Item(i)->ImageAddress;
            cboImages->addItem(address);
            if (choice < 0 && address.contains(QLatin1String("logo"), Qt::CaseInsensitive))
                choice = i - 1;
        }
        if (cboImages->count() > 0) {
            cboImages->setCurrentIndex(choice < 0 ? 0 : choice);
            ShowHTMLTemplate();
        } else {
            cboImages->setEditText(QString());
        }
    });
}

void frmNewTemplate::m_oImages_NoContent(const QString &p_sResponse)
{
    ErrorTrap::call(QStringLiteral("frmNewTemplate_m_oImages_NoContent"), [&] {
        normalPointer();
        MessageBox::show(p_sResponse, MessageBox::Exclamation, QStringLiteral("Nothing Found"), this);
    });
}

void frmNewTemplate::Timer1_Timer()
{
    ErrorTrap::call(QStringLiteral("frmNewTemplate_Timer1_Timer"), [&] {
        Timer1->stop();
        if (m_sPendingAddress.isEmpty()) {
            ShowHTMLTemplate();
            return;
        }
        m_sPendingAddress.clear();
        m_bFollowing = true;
        cmdAcquire_Click();
        m_bFollowing = false;
    });
}

// ---- Colours ------------------------------------------------------------------------------

void frmNewTemplate::cmdColor_Click(int index)
{
    ErrorTrap::call(QStringLiteral("frmNewTemplate_cmdColor_Click"), [&] {
        // Every colour a swatch has shown in this wizard is offered, each once, in order of appearance.
        for (qint32 color : m_lColors)
            m_sColorArray = modExtLib::AddToList(m_sColorArray, QString::number(color), QStringLiteral("\t"), true);
        frmColorSelection dialog(this);
        dialog.ColorArray = m_sColorArray;
        dialog.MyColor = m_lColors.at(size_t(index));
        dialog.showModal();
        if (dialog.MyColor >= 0) {
            setSwatch(index, dialog.MyColor);
            ShowHTMLTemplate();
        }
    });
}

void frmNewTemplate::picColor_Click(int index)
{
    cmdColor_Click(index);
}

// ---- Pictures and link --------------------------------------------------------------------

bool frmNewTemplate::takeLibraryPicture(QComboBox *box)
{
    const QString data = modBrevant::GetFolder(modBrevant::DataFolder);
    frmInsertPicture dialog(this);
    dialog.WithinContent = true;
    dialog.setWorkingFolder(data);
    dialog.showModal();
    // The copy must be a plain file of the Cache folder, and the picture published somewhere.
    const QString cacheName = dialog.CacheName;
    const bool plainName = !cacheName.isEmpty() && !cacheName.contains(u'/') && !cacheName.contains(u'\\')
        && cacheName != QLatin1String(".") && cacheName != QLatin1String("..");
    if (!dialog.OK || dialog.PublishName.isEmpty() || dialog.PublishLocation.isEmpty() || !plainName
        || modExtLib::FileExists(data + QStringLiteral("Cache/") + cacheName) == 0)
        return false;
    const QString separator = dialog.PublishLocation.contains(u'/') ? QStringLiteral("/") : QStringLiteral("\\");
    box->setEditText(dialog.PublishLocation + separator + dialog.PublishName);
    ShowHTMLTemplate();
    return true;
}

void frmNewTemplate::cmdSelectLogo_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewTemplate_cmdSelectLogo_Click"), [&] { takeLibraryPicture(cboImages); });
}

void frmNewTemplate::cmdBackground_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewTemplate_cmdBackground_Click"), [&] { takeLibraryPicture(cboBackground); });
}

void frmNewTemplate::cmdLink_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewTemplate_cmdLink_Click"), [&] {
        frmHyperlink dialog(this);
        dialog.Hyperlink = txtHyperlink->text();
        dialog.showModal();
        if (!dialog.OK)
            return;
        txtHyperlink->setText(dialog.Hyperlink);
        ShowHTMLTemplate();
    });
}

void frmNewTemplate::cmdFile_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewTemplate_cmdFile_Click"), [&] {
        const QString filter = QStringLiteral("Web Pages (*.htm;*.html;*.asp)") + QChar(0) + QStringLiteral("*.htm;*.html;*.asp");
        const QString path = modCustomRoutines::GetOpenFileName(QStringLiteral("Locate File"), filter,
                                                                QStringLiteral("Last Template Directory"), QString(), this);
        txtLocation->setText(path);
        if (!path.isEmpty() && modExtLib::FileExists(path) != 0)
            WebBrowser1->Navigate(path);
    });
}

// A path typed or pasted into the box counts as one picked: it is taken without the blanks
// around it and shown when it names a file. A missing file is told when the template is made.
void frmNewTemplate::txtLocation_LostFocus()
{
    ErrorTrap::call(QStringLiteral("frmNewTemplate_txtLocation_LostFocus"), [&] {
        const QString path = txtLocation->text().trimmed();
        if (path != txtLocation->text())
            txtLocation->setText(path);
        if (QFileInfo(path).isFile())
            WebBrowser1->Navigate(path);
    });
}
