/*
 * Runs the plain-text e-mail side of the template control: the path of the text file, the wrap
 * width, the preview box and the making or editing of the text itself. The path box is the shared
 * state: picking a file fills it, and the editing method reads it to decide between overwriting
 * that file and creating a new one. The text passes from a file, or from the HTML template
 * stripped of its tags, through a modal editor back to disk, then into the preview. The wrap width
 * lives in m_lWrapWidth as well as in its text box, where 0 means no wrapping.
 */
#include "main/templates/ctlTemplate.h"

#include "main/ground/MainWindowHost.h"
#include "main/render/modStripTags.h"
#include "main/templates/ctlTemplate_Private.h"
#include "main/templates/frmTemplateTextBody.h"
#include "platform/BvnError.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modCustomRoutines_FileDialogs.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Registry.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>

#include <cmath>

namespace {

// Writes the text whole through a temporary file renamed over the old one, so that a failed
// write leaves the old text as it was.
void writeTextFile(const QString &path, const QString &text)
{
    // An empty text writes 0 bytes and passes; only -1 counts as a failed write. After a failed
    // open or write, commit() is not reached and QSaveFile drops its temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw BvnError(75, QStringLiteral("Path/File access error: ") + path);
}

}

// ---- Text e-mail template ----------------------------------------------------------------------

QString ctlTemplate::TextFile() const
{
    return txtTextFile->text();
}

void ctlTemplate::setTextFile(const QString &path)
{
    txtTextFile->setText(path);
}

// Returns 0 when the box is clear or the text is no number. The result is assigned last, so that
// an early way out leaves it at 0.
qint32 ctlTemplate::TextWidth() const
{
    qint32 width = 0;
    ErrorTrap::call(QStringLiteral("ctlTemplate_TextWidth"), [&] {
        if (!chkWrap->isChecked())
            return;
        bool ok = false;
        const double value = txtTextWidth->text().trimmed().toDouble(&ok);
        if (!ok)
            return;
        const double rounded = std::nearbyint(value); // the default rounding sends a half to the even neighbour
        // The test comes before the cast because converting a double outside the range of qint32
        // is undefined. It looks at the rounded value: 2147483647.4 rounds down and still fits.
        if (rounded > 2147483647.0 || rounded < -2147483648.0)
            throw BvnError(6, QStringLiteral("Overflow"));
        width = qint32(rounded);
    });
    return width;
}

// The width is stored before the box is touched, because chkWrap_Click reads it. With the box
// already ticked, setTextWidth(72) calls chkWrap_Click directly, since setChecked() emits nothing
// when the state stays the same.
void ctlTemplate::setTextWidth(qint32 width)
{
    m_lWrapWidth = width;
    if (chkWrap->isChecked() == (width != 0))
        chkWrap_Click(); // the box keeps its state, the width shows all the same
    else
        chkWrap->setChecked(width != 0);
}

// Clearing the box blanks the text but leaves m_lWrapWidth alone, so ticking it again shows the
// stored width, or 65 when that is 0.
void ctlTemplate::chkWrap_Click()
{
    const bool on = chkWrap->isChecked();
    labTextWidth->setEnabled(on);
    txtTextWidth->setText(on ? QString::number(m_lWrapWidth != 0 ? m_lWrapWidth : 65) : QString());
    txtTextWidth->setEnabled(on);
}

// The steps share the chosen path, and an empty one (the user cancelled) leaves both boxes alone.
// The path is shown before the file is read.
void ctlTemplate::cmdTextFindTemplate_Click()
{
    ErrorTrap trap(QStringLiteral("ctlTemplate_cmdTextFindTemplate_Click"));
    QString chosen;
    trap.steps({
        [&] {
            chosen = modCustomRoutines::GetOpenFileName(tr("Text File"),
                                                        tr("Text Files (*.txt)") + QChar(0) + QStringLiteral("*.txt"),
                                                        QStringLiteral("Last Directory"), QString(), window());
        },
        [&] {
            if (!chosen.isEmpty())
                txtTextFile->setText(chosen);
        },
        [&] {
            if (!chosen.isEmpty())
                txtTextPreview->setPlainText(modExtLib::ReadTextFile(chosen));
        },
    });
}

// Turns a template's name into a file name by replacing characters that cannot stand in one:
// "News/May: 1" becomes "News_May_ 1.txt", and "..a" becomes "__a.txt".
QString ctlTemplate::TextTemplateFileName(const QString &templateName)
{
    QString name = templateName;
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127
            || QStringLiteral(":*?\"<>|").contains(c))
            c = QLatin1Char('_');
    // A leading dot would hide the file, and ".." would name the folder above.
    for (int i = 0; i < name.size() && name.at(i) == QLatin1Char('.'); ++i)
        name[i] = QLatin1Char('_');
    return name + QStringLiteral(".txt");
}

void ctlTemplate::cmdTextNewTemplate_Click()
{
    QWidget *host = window();
    MainWindowHost *main = MainWindowHost::of(host);
    const auto hideSnapshot = [host] {
        if (auto *picture = host->findChild<QWidget *>(QStringLiteral("picSnapshot")))
            picture->hide();
    };
    // The tree's still picture goes before an error is reported, so that it never stays.
    ErrorTrap trap(QStringLiteral("ctlTemplate_cmdTextNewTemplate_Click"),
                   [hideSnapshot](qint32 number, const QString &description, const QString &procedure,
                                  const QString &extra) {
                       hideSnapshot();
                       return modBrevant::ReportError(number, description, procedure, extra);
                   });
    // These three outlive the steps that fill them, and the saving below reads them.
    QString start;
    QString edited;
    bool saved = false;
    trap.steps({
        [&] {
            if (main)
                main->TakeSnapshot();
        },
        [&] {
            // The editor starts from the existing text file, else from the HTML file without its
            // tags, else empty.
            const QString textFile = txtTextFile->text();
            if (modExtLib::FileExists(textFile) && QFileInfo(textFile).isFile())
                start = modExtLib::ReadTextFile(textFile);
            else if (modExtLib::FileExists(txtHTMLFile->text()) && QFileInfo(txtHTMLFile->text()).isFile())
                start = modStripTags::StripTags(modExtLib::ReadTextFile(txtHTMLFile->text()));
        },
        [&] {
            frmTemplateTextBody editor(host);
            editor.TextBody = start;
            // Cancel writes nothing: the text is taken only from "Save and Close".
            saved = editor.exec() == QDialog::Accepted;
            edited = editor.TextBody;
        },
    });
    // An emptied text is not written either, so the old file keeps its content.
    if (!trap.hasLeft() && saved && !edited.isEmpty()) {
        const QString textFile = txtTextFile->text();
        if (modExtLib::FileExists(textFile) && QFileInfo(textFile).isFile()) {
            trap.steps({
                [&] { writeTextFile(textFile, edited); },
                [&] { txtTextPreview->setPlainText(edited); },
            });
        } else {
            QString folder;
            QString path;
            trap.steps({
                [&] {
                    const QVariant last = modExtLib::ReadRegValue(SettingsKey, QStringLiteral("Last Template Directory"));
                    folder = last.toString();
                    // A remembered folder that is missing, empty or gone is replaced by the one
                    // under the application data, which is then remembered in its place.
                    if (!last.isValid() || folder.isEmpty() || !QFileInfo(folder).isDir()) {
                        folder = modExtLib::AddBackslash(modBrevant::GetFolder(modBrevant::AppDataFolder))
                                 + QStringLiteral("Brevant");
                        modExtLib::WriteRegValue(SettingsKey, QStringLiteral("Last Template Directory"),
                                                 modExtLib::RemoveBackslash(folder), 1);
                    }
                },
                [&] {
                    path = modExtLib::AddBackslash(folder) + TextTemplateFileName(txtTemplateName->text());
                    writeTextFile(path, edited);
                },
                [&] {
                    txtTextFile->setText(path);
                    txtTextPreview->setPlainText(edited);
                },
            });
        }
    }
    // This runs after every outcome, a cancelled editor included, in a trap of its own so that the
    // snapshot is taken down apart from the steps above.
    ErrorTrap::call(QStringLiteral("ctlTemplate_cmdTextNewTemplate_Click"), [&] {
        if (main)
            main->HideSnapshotAfterDialog();
        else
            hideSnapshot();
    });
}
