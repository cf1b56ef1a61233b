/*
 * Moves values between stored settings and the controls of a dialog: database rows and
 * TAB-separated folder texts become combo box entries, and the chosen entry goes back as an id or
 * a format text. FillList builds its list through AddEntry, so the row id sits in the item data
 * that SelectEntryByID and ChosenEntryID read. The web file name box is held to its rules by
 * FilteredWebFileName, run on each text change. AddWebSite alone writes to the database, tying the
 * new row to a settings file named after its id.
 */
#include "main/publish/modSettingsFrame.h"

#include "main/publish/frmFTPSettings.h"
#include "main/publish/modFtpSites.h"

#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSqlQuery>

#include <algorithm>

namespace modSettingsFrame {

void AddEntry(QComboBox *list, const QString &name, qint32 id)
{
    // The scan counts on the list being in this order already; entries put in by other means could
    // send a new one to the wrong place.
    int at = 0;
    while (at < list->count() && list->itemText(at).compare(name, Qt::CaseInsensitive) <= 0)
        ++at;
    // Qt chooses the first entry put into an empty combo box by itself. Signals stay blocked until
    // the old choice is back, so listeners see neither change.
    const QSignalBlocker quiet(list);
    const int chosen = list->currentIndex();
    list->insertItem(at, name, id);
    // With entry 2 chosen, an insertion at 1 makes it entry 3, while one at 3 leaves it at 2.
    list->setCurrentIndex(chosen < 0 ? -1 : (chosen >= at ? chosen + 1 : chosen));
}

void FillList(QComboBox *list, const QString &sql, const QString &nullName)
{
    list->clear();
    QSqlQuery q = modBrevant::m_oMainDatabase.exec(sql);
    while (q.next())
        AddEntry(list, modExtLib::ValueOrDefault(q.value(1), nullName).toString(), q.value(0).toInt());
    list->setCurrentIndex(-1);
}

void SelectEntryByID(QComboBox *list, qint32 id)
{
    const int at = list->findData(id);
    if (at >= 0)
        list->setCurrentIndex(at);
}

void ChosenEntryID(const QComboBox *list, qint32 &field)
{
    if (list->currentIndex() >= 0)
        field = list->currentData().toInt();
}

QStringList SiteFolders(const QString &folders)
{
    // Splitting gives at least one piece even for an empty text, so last() is valid; that one
    // empty piece is then removed. "A<TAB>B<TAB>" gives A and B.
    QStringList pieces = folders.split(QLatin1Char('\t'));
    if (pieces.last().isEmpty())
        pieces.removeLast();
    // Stable, so names that differ only in letter case keep their stored order.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return pieces;
}

void FillFolders(QComboBox *folders, const QString &workingFolder, qint32 siteId)
{
    folders->clear();
    // A settings object of its own, so that the publication's values loaded stay as they are.
    clsSettings site;
    // The working folder and the id together name the site's file, so both are set before
    // m_sFolders is read.
    site.setWorkingFolder(workingFolder);
    site.setFTPID(siteId);
    folders->addItems(SiteFolders(site.m_sFolders));
    folders->setCurrentIndex(folders->count() > 0 ? 0 : -1);
}

void SelectFolder(QComboBox *folders, const QString &folder)
{
    for (int i = 0; i < folders->count(); ++i) {
        if (folders->itemText(i) == folder) {
            folders->setCurrentIndex(i);
            return;
        }
    }
}

QStringList DateFormatEntries(const QDate &today)
{
    // Plain numbers without leading zeros: 5 March 2024 gives "m/d/yyyy (3/5/2024)" and "d.m.yyyy
    // (5.3.2024)".
    const QString day = QString::number(today.day()), month = QString::number(today.month()),
                  year = QString::number(today.year());
    const QString shortMonth = VB::FormatDate(today, QStringLiteral("mmm")), longMonth = VB::FormatDate(today, QStringLiteral("mmmm"));
    const QString first = shortMonth + QLatin1Char(' ') + day + QStringLiteral(", ") + year;
    const QString second = longMonth + QLatin1Char(' ') + day + QStringLiteral(", ") + year;
    return {QStringLiteral("mmm d, yyyy (") + first + QLatin1Char(')'),
            QStringLiteral("mmmm d, yyyy (") + second + QLatin1Char(')'),
            QStringLiteral("MMM d, yyyy (") + first.toUpper() + QLatin1Char(')'),
            QStringLiteral("MMMM d, yyyy (") + second.toUpper() + QLatin1Char(')'),
            QStringLiteral("m/d/yyyy (") + month + QLatin1Char('/') + day + QLatin1Char('/') + year + QLatin1Char(')'),
            QStringLiteral("d mmm yyyy (") + day + QLatin1Char(' ') + shortMonth + QLatin1Char(' ') + year + QLatin1Char(')'),
            QStringLiteral("d.m.yyyy (") + day + QLatin1Char('.') + month + QLatin1Char('.') + year + QLatin1Char(')')};
}

QString ShownDateFormat(const QString &format, const QDate &today)
{
    QString sample = VB::FormatDate(today, format);
    // The test regards letter case, so "mmm" keeps its sample as it is, while "MMMM" matches as
    // well.
    if (format.contains(QLatin1String("MMM")))
        sample = sample.toUpper();
    return format + QStringLiteral(" (") + sample + QLatin1Char(')');
}

QString ChosenDateFormat(const QString &text)
{
    const int open = text.indexOf(QLatin1Char('('));
    // "m/d/yyyy (3/5/2024)" gives "m/d/yyyy"; a text without a bracket is taken whole.
    return (open < 0 ? text : text.left(open)).trimmed();
}

QString FilteredWebFileName(const QString &text)
{
    QString kept;
    // Only ASCII letters count, so accented ones are dropped: "My Pagé.HTM" becomes "mypag.htm".
    // Filtering a result again changes nothing, which KeepWebFileName relies on.
    for (QChar c : text) {
        if (c >= u'A' && c <= u'Z')
            c = c.toLower();
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.')
            kept += c;
    }
    return kept;
}

QHBoxLayout *ButtonRow(QWidget *dialog, QPushButton *&ok, QPushButton *&cancel, QPushButton *&help)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("cmdOK"));
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    help = new QPushButton(QStringLiteral("&Help <F1>"), dialog);
    help->setObjectName(QStringLiteral("cmdHelp"));
    for (QPushButton *b : {ok, cancel, help}) {
        b->setMinimumSize(Twips::toPixelsX(1290), Twips::toPixelsY(390));
        // In a QDialog an auto-default button with the focus would take over Enter from OK.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    ok->setDefault(true);
    return buttons;
}

bool IsWebFileName(const QString &name)
{
    // At least one character must not be a dot: ".." has 2 dots in 2 characters and fails, "a.."
    // has 2 in 3 and passes.
    return name.isEmpty() || name.count(QLatin1Char('.')) < name.size();
}

bool IsPageExtension(const QString &extension)
{
    // An empty extension passes, as all_of is true for an empty range.
    return std::all_of(extension.begin(), extension.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

namespace {

// Copy, cut, undo and the like by their keys do nothing in the box; pasting and Ctrl+A (the
// dialog's) pass.
class WebFileNameKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Shift is not in the mask, so Ctrl+Shift+Z is stopped like Ctrl+Z. With Alt held too,
            // as AltGr may report itself, the key passes.
            const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (mods == Qt::ControlModifier && key->key() != Qt::Key_V && key->key() != Qt::Key_A && key->key() != Qt::Key_Control)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}

void KeepWebFileName(QLineEdit *box)
{
    box->setMaxLength(50);
    // The box owns the filter, which goes when the box does.
    box->installEventFilter(new WebFileNameKeys(box));
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString &text) {
        const QString kept = FilteredWebFileName(text);
        if (kept == text)
            return;
        // The caret stays after what was kept of the text before it.
        const int caret = FilteredWebFileName(text.left(box->cursorPosition())).size();
        // setText raises textChanged again; that inner call finds nothing to filter and returns.
        // It also moves the caret to the end, hence the position worked out beforehand: "ab!cd"
        // with the caret at 3 ends with it at 2.
        box->setText(kept);
        box->setCursorPosition(caret);
    });
}

bool SelectAllOnCtrlA(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    auto *box = qobject_cast<QLineEdit *>(watched);
    // The text box inside an editable combo box is that combo box's child, which tells it from a
    // plain one.
    if (key->key() != Qt::Key_A || mods != Qt::ControlModifier || !box || qobject_cast<QComboBox *>(box->parent()))
        return false;
    modExtLib::SelectAllText(box, true);
    return true;
}

qint32 AddWebSite(QWidget *parent, const QString &workingFolder)
{
    frmFTPSettings editor(parent);
    editor.m_sWorkingFolder = workingFolder;
    MessageBox::execOrAnswer(&editor);
    // The name left in the editor, not the dialog's result, decides whether a site is stored.
    if (editor.m_sSettingsName.isEmpty())
        return 0;
    const Db &db = modBrevant::m_oMainDatabase;
    clsSettings site;
    site.setWorkingFolder(workingFolder);
    QString file;
    // The row and its settings file are stored together or not at all.
    Db::Transaction transaction(db);
    try {
        // The row comes first because its id names the file: id 7 gives Settings/f7.bvl.
        const qint32 id = qint32(db.add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), editor.m_sSettingsName}}));
        file = QDir(workingFolder).filePath(QStringLiteral("Settings/f%1.bvl").arg(id));
        site.setFTPID(id);
        site.m_lFTP_PVN_ID = editor.m_lFTP_PVN_ID;
        modFtpSites::CopySiteFields(editor, site);
        // Saved before the commit, so an exception here leaves the row uncommitted.
        site.SaveFTP();
        transaction.commit();
        return id;
    } catch (...) {
        // The database transaction does not cover the file, so it is removed by hand. The path is
        // still empty when adding the row failed.
        if (!file.isEmpty())
            QFile::remove(file);
        throw;
    }
}

}
