// What a paste into the content editor inserts: rich text by the paste choice, clipboard
// pictures through the picture dialog into the Cache folder and table, tab-separated lines as
// a table, other text as it stands; and Paste HTML, which inserts HTML source rendered.
#include "main/editor/frmNewContent.h"

#include "main/pictures/frmCrop.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QMimeData>
#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace {

// Splits pasted text into its lines: at CR LF, or at LF where the text has no CR LF (the line
// end of the programs on this system).
QStringList linesOf(const QString &text)
{
    // One CR LF anywhere decides for the whole text, so a bare LF then stays inside its line:
    // "a\r\nb\nc" gives the two lines "a" and "b\nc".
    if (text.contains(QLatin1String("\r\n")))
        return text.split(QStringLiteral("\r\n"));
    return text.split(QLatin1Char('\n'));
}

bool hasLineBreak(const QString &text)
{
    // A bare CR does not count as a line break here, which matches the split in linesOf.
    return text.contains(QLatin1String("\r\n")) || text.contains(QLatin1Char('\n'));
}

// A link or source address that would run a script when the article is opened.
bool isScriptAddress(QString value)
{
    // The closing semicolon is optional, so "&#106;" and "&#106" both decode to "j", as does the
    // hexadecimal "&#x6A;".
    static const QRegularExpression numericEntity(QStringLiteral("&#(x?)([0-9a-fA-F]+);?"));
    QString decoded;
    qsizetype last = 0;
    for (auto it = numericEntity.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        decoded += value.mid(last, m.capturedStart() - last);
        bool ok = false;
        // The first group holds the "x" of a hexadecimal entity; when it is empty the digits are
        // read as decimal.
        const uint code = m.captured(2).toUInt(&ok, m.captured(1).isEmpty() ? 10 : 16);
        // Unicode ends at 0x10FFFF, so a larger number, or one that does not fit a uint, adds no
        // character.
        if (ok && code < 0x110000)
            decoded += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        last = m.capturedEnd();
    }
    decoded += value.mid(last);
    decoded.replace(QLatin1String("&colon;"), QLatin1String(":"), Qt::CaseInsensitive);
    // Blanks and control characters are dropped before the comparison, so "java", a tab and
    // "script:" still compare as "javascript:".
    QString squeezed;
    for (const QChar ch : decoded)
        if (ch.unicode() > 0x20)
            squeezed += ch;
    return squeezed.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive) ||
           squeezed.startsWith(QLatin1String("vbscript:"), Qt::CaseInsensitive);
}

// HTML from the clipboard as the article may keep it: no scripts, frames or embedded objects,
// no event attributes, no script addresses.
QString cleanPastedHtml(QString html)
{
    // Takes an element together with what stands between its tags. The back-reference \1 ties the
    // closing tag to the name that opened it, and the dot also matches line ends, so an element
    // spread over several lines goes as one.
    static const QRegularExpression withContent(
        QStringLiteral(R"(<(script|iframe|frameset|object|embed|applet|noframes)\b.*?</\1\s*>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression lone(
        QStringLiteral(R"(</?(script|iframe|frameset|frame|object|embed|applet|noframes|param|base|meta)\b[^>]*>)"),
        QRegularExpression::CaseInsensitiveOption);
    // Pairs go before single tags. The other way round, the tags of a script element would be gone
    // first and its source would stay behind as article text.
    html.remove(withContent);
    html.remove(lone);

    // Matches opening tags only; closing tags and comments pass through the loop below with the
    // text between matches.
    static const QRegularExpression tag(QStringLiteral(R"(<[A-Za-z][^>]*>)"));
    // Group 1 is the attribute's name and group 2 its value, quoted or bare, or empty for an
    // attribute without one. The white space in front belongs to the match, so a dropped attribute
    // leaves no gap: <a href="x" onclick="y"> becomes <a href="x">.
    static const QRegularExpression attribute(
        QStringLiteral(R"re(\s+([A-Za-z_:][-A-Za-z0-9_:.]*)(?:\s*=\s*("[^"]*"|'[^']*'|[^\s"'>]+))?)re"));
    QString out;
    qsizetype last = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += html.mid(last, m.capturedStart() - last);
        QString t = m.captured();
        QString kept;
        qsizetype at = 0;
        for (auto a = attribute.globalMatch(t); a.hasNext();) {
            const QRegularExpressionMatch am = a.next();
            // What lies between two attributes is copied first and the position moved past the
            // current one, so the continue below is enough to leave that attribute out.
            kept += t.mid(at, am.capturedStart() - at);
            at = am.capturedEnd();
            const QString name = am.captured(1);
            QString value = am.captured(2);
            // The quotes come off for the test only; a kept attribute is written back exactly as
            // it was matched.
            if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
                value = value.mid(1, value.size() - 2);
            // The value is tested whatever the attribute's name, so a script address is dropped
            // from any attribute, not only from href or src.
            if (name.startsWith(QLatin1String("on"), Qt::CaseInsensitive) || isScriptAddress(value))
                continue;
            kept += am.captured();
        }
        kept += t.mid(at);
        out += kept;
        last = m.capturedEnd();
    }
    out += html.mid(last);
    return out;
}

}

// Returns false when the control is to carry out the paste by itself, and true when pasteFrom has
// dealt with it.
bool frmNewContent::SubClass1_Paste()
{
    return pasteFrom(QApplication::clipboard()->mimeData(), true);
}

void frmNewContent::insertPlainText(const QString &text)
{
    // Only the text goes in; the user's clipboard keeps what it holds.
    QMimeData plain;
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.setText(t);
    TXTextControl1->insertMime(&plain, false);
}

// Tries the formats in a fixed order: rich text, picture, tab-separated table, plain text. The
// result starts as true and turns false in one case only, rich text from the clipboard with a
// nonzero paste choice; a null or unusable source therefore also counts as handled.
bool frmNewContent::pasteFrom(const QMimeData *source, bool fromClipboard)
{
    bool handled = true;
    ErrorTrap::call(QStringLiteral("frmNewContent_SubClass1_WndMessage"), [&] {
        if (!source)
            return;
        const QByteArray rtf = RichTextControl::rtfOf(source);
        if (!rtf.isEmpty()) {
            const bool ours = rtf.contains(RichTextControl::TxRtfMime) ||
                              QString::fromLatin1(rtf).contains(QLatin1String("TX_RTF"), Qt::CaseInsensitive);
            // A paste choice of 0 reduces rich text to its plain text, with two exceptions: RTF
            // that carries the control's own marker, and RTF that comes with no text to fall back
            // on. Both keep their formatting and go in through insertMime.
            if (m_oSettings()->m_lPasteChoice != 0 || ours || !source->hasText()) {
                if (fromClipboard && m_oSettings()->m_lPasteChoice != 0)
                    handled = false; // the control pastes by itself
                else
                    TXTextControl1->insertMime(source, fromClipboard);
                return;
            }
            insertPlainText(source->text());
            return;
        }
        // Comes before the text test, so a source offering both a picture and text is treated as a
        // picture.
        if (source->hasImage()) {
            pastePicture(source);
            return;
        }
        if (!source->hasText())
            return;
        const QString text = source->text();
        // A single line with tabs is not tried as a table. When pasteTableFromText returns false,
        // the same text goes in as plain text below.
        if (hasLineBreak(text) && text.contains(QLatin1Char('\t')) && pasteTableFromText(text))
            return;
        insertPlainText(text);
    });
    return handled;
}

// Returns false when no table was made, which sends the caller on to plain text. The shape of the
// text is checked in full before the editor is touched.
bool frmNewContent::pasteTableFromText(const QString &text)
{
    // A line end at the very end yields an empty last element, which would become an extra row:
    // "a\tb\r\nc\td\r\n" splits into three and is cut to two.
    QStringList lines = linesOf(text);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    // The first line sets the column count. Later empty lines are exempt from the comparison and
    // become blank rows; for the others the match also keeps the column index within the widths
    // vector below.
    const int tabs = modExtLib::CountOccurrences(lines.first(), QStringLiteral("\t"));
    // Lines of differing column counts are no table: they are pasted as the text they are.
    for (int i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty() && modExtLib::CountOccurrences(lines[i], QStringLiteral("\t")) != tabs)
            return false;
    // Columns are one more than tabs, so 62 tabs still make a table and 63 do not.
    if (lines.size() > 32767 || tabs + 1 > 63)
        return false;

    TXTextControl1->setFontBold(false);
    // The cells are measured in the editor's current font, at 10 points when the control reports
    // no positive size.
    QFont font(TXTextControl1->fontName());
    font.setPointSizeF(TXTextControl1->fontSize() > 0 ? TXTextControl1->fontSize() : 10);
    const QFontMetricsF metrics(font);
    const double twipsPerPixel = Twips::perPixelX();

    const int table = TXTextControl1->tableInsert(int(lines.size()), tabs + 1);
    if (table == 0)
        return false;
    // Holds the widest cell of each column, in twips.
    std::vector<qint32> widths(size_t(tabs + 1), 0);
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size(); ++j) {
            const double width = metrics.horizontalAdvance(cells[j]) * twipsPerPixel;
            if (width > widths[size_t(j)])
                widths[size_t(j)] = qint32(std::nearbyint(width));
            // The control counts rows and columns from 1, the lists from 0.
            TXTextControl1->setTableCellText(table, i + 1, j + 1, cells[j]);
        }
    }
    // Each column gets its widest text plus 300 twips (15 points): at 15 twips per pixel, a widest
    // cell of 60 pixels gives 900 + 300 = 1200.
    for (int k = 0; k <= tabs; ++k)
        TXTextControl1->setTableCellAttribute(table, 0, k + 1, 1, widths[size_t(k)] + 300);
    for (int attribute : {2, 5, 7, 6, 8})
        TXTextControl1->setTableCellAttribute(table, 0, 0, attribute, 10);
    return true;
}

// Lets the picture dialog produce a temporary file, copies that into the Cache folder, records it
// in the Cache table and inserts the copy. Failures are thrown, to be met by the trap in
// pasteFrom, so the picture is inserted only after both file and row are done.
void frmNewContent::pastePicture(const QMimeData *source)
{
    frmCrop dialog(this);
    dialog.Pasting = 1;
    dialog.PublicationID = m_oSettings()->PublicationID();
    // The dialog is handed a picture only when the source is not the clipboard's own data.
    if (source != QApplication::clipboard()->mimeData())
        dialog.Picture = qvariant_cast<QImage>(source->imageData());
    dialog.showModal();
    // Without a temporary file, a publish location and a publish name, nothing is stored or
    // inserted.
    if (dialog.TempName.isEmpty() || !modExtLib::FileExists(dialog.TempName) || dialog.PublishLocation.isEmpty() ||
        dialog.PublishName.isEmpty())
        return;

    const Db db = modBrevant::m_oMainDatabase;
    // The working folder must already end with a separator, as none is added here.
    const QString cacheFolder = m_sWorkingFolder + QStringLiteral("Cache/");
    QDir().mkpath(cacheFolder);
    // A picture with the same publish name and location, ignoring case, reuses its existing row
    // and file; among several matches the lowest CacheID is taken.
    const QList<QSqlRecord> found = db.rows(
        QStringLiteral("SELECT CacheID, CacheName FROM Cache WHERE PublishName = ? COLLATE NOCASE "
                       "AND PublishLocation = ? COLLATE NOCASE ORDER BY CacheID LIMIT 1"),
        {dialog.PublishName, dialog.PublishLocation});

    // The file is in place before its row is written: a row never names a file that is not
    // there, and a file that could not be copied leaves the table as it was.
    const auto copyOver = [](const QString &from, const QString &to) {
        // The copy is made beside the target first, so a failed copy leaves an existing target
        // untouched. QFile's copy and rename do not overwrite, which is why a leftover .part file
        // and the old target are removed beforehand.
        const QString partial = to + QStringLiteral(".part");
        QFile::remove(partial);
        if (!QFile::copy(from, partial))
            throw BvnError(75, QStringLiteral("Path/File access error: %1").arg(to));
        QFile::remove(to);
        if (!QFile::rename(partial, to)) {
            QFile::remove(partial);
            throw BvnError(75, QStringLiteral("Path/File access error: %1").arg(to));
        }
    };

    QString target;
    if (found.isEmpty()) {
        target = modExtLib::MakeUniqueFileName(cacheFolder, QString(), QStringLiteral("jpg")).toString();
        if (target.isEmpty())
            throw BvnError(76, QStringLiteral("Path not found: %1").arg(cacheFolder));
        copyOver(dialog.TempName, target);
        // CacheName holds the bare file name; the branch for an existing row joins it to the Cache
        // folder again.
        db.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), QFileInfo(target).fileName()},
                                         {QStringLiteral("MachineName"), modExtLib::GetMachineName()},
                                         {QStringLiteral("SourceLocation"), dialog.SourceLocation},
                                         {QStringLiteral("SourceName"), dialog.SourceName},
                                         {QStringLiteral("PublishLocation"), dialog.PublishLocation},
                                         {QStringLiteral("PublishName"), dialog.PublishName},
                                         {QStringLiteral("CacheType"), 1}});
    } else {
        const QString name = found.first().value(QStringLiteral("CacheName")).toString();
        // A row's name is a file of the Cache folder, never a path leading out of it.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
            name == QLatin1String("..") || name == QLatin1String("."))
            throw BvnError(75, QStringLiteral("Path/File access error: %1").arg(name));
        target = cacheFolder + name;
        copyOver(dialog.TempName, target);
        // Only the source columns change: the publish values are what the row was found by, and
        // the file keeps its name with new contents.
        db.update(QStringLiteral("Cache"), QStringLiteral("CacheID"), found.first().value(QStringLiteral("CacheID")),
                  {{QStringLiteral("SourceLocation"), dialog.SourceLocation},
                   {QStringLiteral("SourceName"), dialog.SourceName}});
    }
    TXTextControl1->insertPicture(target);
}

void frmNewContent::mnuInsertHTML_Click()
{
    ErrorTrap trap(QStringLiteral("frmNewContent_mnuInsertHTML_Click"));
    trap.run([&] {
        const QMimeData *clip = QApplication::clipboard()->mimeData();
        if (!clip || !clip->hasText())
            return;
        // The text is copied out before the question is shown, because the clipboard can change
        // while the box is open and its data object need not outlive that.
        const QString source = clip->text();
        if (MessageBox::show(
                QStringLiteral("You're about to paste HTML from the clipboard into your content. Do you wish to continue?"),
                MessageBox::YesNo | MessageBox::Question, QStringLiteral("Paste HTML?"), this) != MessageBox::Yes)
            return;
        // The HTML goes in at the selection only: the rest of the document keeps its
        // formatting, and a marker the user typed stays text.
        const int start = TXTextControl1->selStart();
        // The clipboard holds the HTML as plain text; setting it as the HTML format of a new
        // object is what gets it rendered instead of inserted as source.
        QMimeData html;
        html.setHtml(cleanPastedHtml(source));
        TXTextControl1->insertMime(&html, false);
        // Puts the caret back where the inserted content begins.
        TXTextControl1->setSelStart(start);
    });
}
