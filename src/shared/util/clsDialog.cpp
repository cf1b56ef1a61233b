/*
 * Shows the file, colour, font and printer dialogs through Qt, or puts the same question to an
 * installed answerer, and turns the reply into properties of the instance. The two routes meet
 * before a result is stored, so trimming, size limits and the printer update apply to both.
 * Opening and saving share one routine, which remembers the last filter and suffix in the
 * instance, so a later call can depend on an earlier one. The printer dialog instead changes a
 * single QPrinter shared by the whole program.
 */
#include "shared/util/clsDialog.h"

#include "shared/util/modExtLib_Colors.h"

#include "platform/MessageBox.h"
#include "platform/VBCompat.h"

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace {

constexpr int kCustomColours = 16;
constexpr int kColourFileSize = 64;
constexpr qint32 kSaveFlags = 0x280006; // prompt before overwriting, no read-only box, long names
constexpr int kMinFontPoints = 10;
constexpr int kMaxFontPoints = 72;

// Print dialog flags the callers may pass.
constexpr qint32 kPdNoSelection = 0x4;
constexpr qint32 kPdNoPageNums = 0x8;
constexpr qint32 kPdDisablePrintToFile = 0x80000;
constexpr qint32 kPdHidePrintToFile = 0x100000;

// The text up to the first NUL, without surrounding blanks.
QString trimNull(const QString &text)
{
    // Everything after the first NUL is dropped before trimming, so blanks that stood in front of
    // the NUL go too: "  a.txt " NUL "x" gives b = 2, e = 7 and "a.txt". Only the space character
    // counts as blank; a tab stays.
    QString t = text.section(QChar(0), 0, 0);
    qsizetype b = 0;
    qsizetype e = t.size();
    while (b < e && t[b] == u' ')
        ++b;
    while (e > b && t[e - 1] == u' ')
        --e;
    return t.mid(b, e - b);
}

// "Web Pages (*.htm;*.html)" NUL "*.htm;*.html" NUL ... as Qt's name filters
// ("Web Pages (*.htm *.html)"); the description's own pattern list gives way to the real one.
QStringList qtFilters(const QString &filter)
{
    // Anchored at the end, so just the last bracketed group goes: "Web (old) (*.htm)" becomes "Web
    // (old)".
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QChar(0));
    QStringList out;
    // Requiring i + 1 to exist drops the empty piece that split leaves after a closing NUL. With a
    // second closing NUL an empty pair remains, and the check for empty patterns skips it. Filter
    // indexes elsewhere count the entries of this output list, not the pairs of the input.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ').trimmed();
        if (patterns.isEmpty())
            continue;
        QString label = parts[i];
        label.remove(trailingPatterns);
        label = label.trimmed();
        // A pair without a description is labelled by its patterns, as in "*.txt (*.txt)".
        out << (label.isEmpty() ? patterns : label) + QStringLiteral(" (") + patterns + u')';
    }
    return out;
}

// Returns false for an answer that is not a map and leaves *answer untouched. The callers check
// hasAnswerer() first, so false can be taken as Cancel and never falls through to a real dialog.
bool answeredByTest(const QString &method, const QString &title, const QVariantMap &extra, QVariantMap *answer)
{
    MessageBox::Request r;
    r.kind = MessageBox::Request::Custom;
    r.formName = QStringLiteral("clsDialog");
    r.text = method;
    r.title = title;
    r.extra = extra;
    const QVariant a = MessageBox::askAnswerer(r);
    if (a.typeId() != QMetaType::QVariantMap)
        return false;
    *answer = a.toMap();
    return true;
}

// Reads entry i as four bytes, lowest first: FF 80 00 00 gives 0x000080FF, or 33023. The cast
// through quint8 keeps bytes above 127 from being sign-extended into the others. The block must
// hold at least 4 * i + 4 bytes, which ShowColor ensures by padding to 64.
qint32 colourAt(const QByteArray &block, int i)
{
    const auto b = [&block](int k) { return qint32(quint8(block[k])); };
    return b(4 * i) | b(4 * i + 1) << 8 | b(4 * i + 2) << 16 | b(4 * i + 3) << 24;
}

// The fourth byte is written as 0 whatever the colour held there, so 0x12345678 is stored as 78 56
// 34 00.
void setColourAt(QByteArray &block, int i, qint32 colour)
{
    block[4 * i] = char(colour & 0xFF);
    block[4 * i + 1] = char((colour >> 8) & 0xFF);
    block[4 * i + 2] = char((colour >> 16) & 0xFF);
    block[4 * i + 3] = 0;
}

// The colour as an RGB number, system colours included; 0 when it cannot be translated.
qint32 translateColor(qint32 colour)
{
    // A result of 0 is also plain black, so callers cannot tell a failed translation from that
    // colour.
    bool ok = false;
    const qint32 rgb = modExtLib::ResolveSystemColor(colour, &ok);
    return ok ? rgb : 0;
}

}

// Written by runFileDialog just when it returns true; after a cancel the path is still empty.
struct clsDialog::FileChoice {
    QString path;
};

clsDialog::clsDialog() = default;
clsDialog::~clsDialog() = default;

// The object is never deleted, so no QPrinter destructor runs during static teardown, when the
// application object may already be gone. Callers share one reference and see each other's
// changes.
QPrinter &clsDialog::CurrentPrinter()
{
    // Made once and kept for the life of the program, as a program's current printer is.
    static QPrinter *printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

bool clsDialog::runFileDialog(QWidget *owner, bool save, const QString &initialFileName, FileChoice &choice)
{
    const QStringList filters = qtFilters(m_filter);
    // The remembered index may come from a longer filter list, since setFilter does not reset it:
    // index 5 with two filters falls back to 0. With no filters the result is also 0, and the
    // dialog code below then avoids indexing the list.
    const int filterIndex = m_lastFilterIndex >= 0 && m_lastFilterIndex < filters.size() ? m_lastFilterIndex : 0;
    // The save dialog passes its default extension, and it stays with the instance.
    if (save)
        m_lastDialogDefaultExt = m_defaultExt;
    // An open dialog gets the suffix left by the last save on this instance, or none if there was
    // no save. ShowOpen still completes the returned name with m_defaultExt, which may differ.
    const QString dialogDefaultExt = m_lastDialogDefaultExt;

    if (MessageBox::hasAnswerer()) {
        const QVariantMap extra{{QStringLiteral("Filters"), filters},
                                {QStringLiteral("FilterIndex"), filterIndex},
                                {QStringLiteral("InitDir"), m_initDir},
                                {QStringLiteral("FileName"), initialFileName},
                                {QStringLiteral("DefaultExt"), dialogDefaultExt},
                                {QStringLiteral("Flags"), save ? kSaveFlags : m_flags}};
        QVariantMap answer;
        if (!answeredByTest(save ? QStringLiteral("ShowSave") : QStringLiteral("ShowOpen"), m_dialogTitle, extra,
                            &answer))
            return false;
        choice.path = answer.value(QStringLiteral("FileName")).toString();
        // Stored as given, without a range check; the next call checks it against its own filter
        // list. Without this key the earlier index stays.
        if (answer.contains(QStringLiteral("FilterIndex")))
            m_lastFilterIndex = answer.value(QStringLiteral("FilterIndex")).toInt();
        return true;
    }

    QFileDialog dialog(owner, m_dialogTitle, m_initDir);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The open dialog takes a typed name that does not exist; the caller tells the user.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters[filterIndex]);
    }
    if (!dialogDefaultExt.isEmpty())
        dialog.setDefaultSuffix(dialogDefaultExt);
    if (save && !initialFileName.isEmpty())
        dialog.selectFile(initialFileName);
    // Accepting with nothing selected counts as a cancel, which also protects constFirst() below
    // from an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // indexOf gives -1 when there are no filters or the text is not found, and qMax turns that
    // into 0. Of two identical filters the first is remembered.
    m_lastFilterIndex = qMax(0, int(filters.indexOf(dialog.selectedNameFilter())));
    choice.path = dialog.selectedFiles().constFirst();
    return true;
}

// With an empty m_defaultExt the path comes back unchanged, because every string contains the
// empty string; no stray full stop is added.
QString clsDialog::withDefaultExt(const QString &chosen) const
{
    // A path that holds the extension anywhere keeps its name as chosen.
    if (chosen.contains(m_defaultExt, Qt::CaseInsensitive))
        return chosen;
    return chosen + u'.' + m_defaultExt;
}

// A cancel empties m_fileName, so a name from an earlier call cannot pass for a new choice.
bool clsDialog::ShowOpen(QWidget *owner)
{
    FileChoice choice;
    if (!runFileDialog(owner, false, QString(), choice)) {
        m_fileName.clear();
        return false;
    }
    // Trimming comes first so that the extension joins the bare path: "notes " becomes
    // "notes.txt", not "notes .txt".
    m_fileName = withDefaultExt(trimNull(choice.path));
    return true;
}

// The starting name comes from the parameter; an m_fileName set beforehand is not offered and is
// overwritten either way.
bool clsDialog::ShowSave(QWidget *owner, const QString &initialFileName)
{
    FileChoice choice;
    if (!runFileDialog(owner, true, initialFileName, choice)) {
        m_fileName.clear();
        return false;
    }
    m_fileName = withDefaultExt(trimNull(choice.path));
    return true;
}

bool clsDialog::ShowColor(QWidget *owner, const QString &colorFile)
{
    // Reset before anything can fail, so m_apiReturn reads 0 after a cancel or an unreadable
    // colour file.
    m_action = 3;
    m_apiReturn = 0;
    m_extendedError = 0;

    // Zero-filled, so a missing file starts with sixteen black custom colours.
    QByteArray block(kColourFileSize, '\0');
    if (!colorFile.isEmpty() && QFileInfo::exists(colorFile)) {
        QFile file(colorFile);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        block = file.readAll().left(kColourFileSize);
        // readAll() cannot report a failure itself, so the error state is checked afterwards. A
        // failed read ends the call before a dialog appears, and the file is not rewritten from
        // partial data.
        if (file.error() != QFileDevice::NoError)
            return false;
        // A short file is padded to the full 64 bytes, so 10 bytes read get 54 zeros; colourAt and
        // setColourAt index the block without checks.
        block.append(QByteArray(kColourFileSize - block.size(), '\0'));
    }

    qint32 chosen = 0;
    if (MessageBox::hasAnswerer()) {
        QVariantList customs;
        for (int i = 0; i < kCustomColours; ++i)
            customs << colourAt(block, i);
        const QVariantMap extra{{QStringLiteral("Color"), translateColor(m_color)},
                                {QStringLiteral("CustomColors"), customs},
                                {QStringLiteral("Flags"), m_flags}};
        QVariantMap answer;
        if (!answeredByTest(QStringLiteral("ShowColor"), QString(), extra, &answer))
            return false;
        chosen = answer.value(QStringLiteral("Color")).toInt();
        const QVariantList back = answer.value(QStringLiteral("CustomColors")).toList();
        // A shorter list replaces just the first entries; the others keep the colours read from
        // the file.
        for (int i = 0; i < kCustomColours && i < back.size(); ++i)
            setColourAt(block, i, back[i].toInt());
    } else {
        // Qt keeps custom colours for the whole application, so they are loaded before the dialog
        // is made and read back after OK. The mask removes the fourth byte and leaves the three
        // colour bytes.
        for (int i = 0; i < kCustomColours && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, modExtLib::ColorToQColor(colourAt(block, i) & 0xFFFFFF));
        QColorDialog dialog(modExtLib::ColorToQColor(translateColor(m_color)), owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        chosen = modExtLib::ColorFromQColor(dialog.selectedColor());
        for (int i = 0; i < kCustomColours && i < QColorDialog::customCount(); ++i)
            setColourAt(block, i, modExtLib::ColorFromQColor(QColorDialog::customColor(i)));
    }
    // Set before the file is written: a false return with 1 here means that OK was given but the
    // file could not be replaced.
    m_apiReturn = 1;

    // The file is written afresh on every OK, changed or not.
    if (QFileInfo::exists(colorFile) && !QFile::remove(colorFile))
        return false;
    QFile file(colorFile);
    // The order matters: open, then write, then flush. QFile buffers, so a full write count does
    // not yet show that the data left the buffer; flush() brings out a late error. m_color changes
    // after all three succeed.
    if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size() || !file.flush())
        return false;
    file.close();
    m_color = translateColor(chosen);
    return true;
}

bool clsDialog::ShowFont(QWidget *owner)
{
    m_action = 4;
    m_apiReturn = 0;
    m_extendedError = 0;

    // The name is cut to 31 characters, and a size of zero or less starts the dialog at 12 points.
    const QString startName = (m_fontName.isEmpty() ? QStringLiteral("MS Sans Serif") : m_fontName).left(31);
    const double startPoints = m_fontSize > 0 ? double(m_fontSize) : 12.0;
    const int startWeight = m_fontBold ? 700 : 400;

    QString name;
    double points = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    if (MessageBox::hasAnswerer()) {
        const QVariantMap extra{{QStringLiteral("FontName"), startName},
                                {QStringLiteral("FontSize"), startPoints},
                                {QStringLiteral("FontWeight"), startWeight},
                                {QStringLiteral("FontItalic"), m_fontItalic},
                                {QStringLiteral("FontUnderline"), m_fontUnderline},
                                {QStringLiteral("MinSize"), kMinFontPoints},
                                {QStringLiteral("MaxSize"), kMaxFontPoints}};
        QVariantMap answer;
        if (!answeredByTest(QStringLiteral("ShowFont"), QString(), extra, &answer))
            return false;
        name = answer.value(QStringLiteral("FontName")).toString();
        // A missing size reads as 0 and is raised to the 10-point minimum below.
        points = answer.value(QStringLiteral("FontSize")).toDouble();
        weight = answer.value(QStringLiteral("FontWeight"), 400).toInt();
        italic = answer.value(QStringLiteral("FontItalic")).toBool();
        underline = answer.value(QStringLiteral("FontUnderline")).toBool();
    } else {
        QFont start(startName);
        start.setPointSizeF(startPoints);
        start.setWeight(QFont::Weight(startWeight));
        start.setItalic(m_fontItalic);
        start.setUnderline(m_fontUnderline);
        start.setStrikeOut(false);
        QFontDialog dialog(start, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const QFont f = dialog.selectedFont();
        name = f.family();
        // pointSizeF() is -1 for a font sized in pixels, so the starting size stands in.
        points = f.pointSizeF() > 0 ? f.pointSizeF() : startPoints;
        weight = f.weight();
        italic = f.italic();
        underline = f.underline();
    }

    // The dialog offers 10 to 72 points and answers in tenths of a point.
    const qint64 tenths = qBound(qint64(kMinFontPoints * 10), qRound64(points * 10), qint64(kMaxFontPoints * 10));
    m_fontName = name.section(QChar(0), 0, 0);
    m_fontSize = qint32(VB::RoundHalfEven(double(tenths) / 10.0));
    // Weights below 700 count as not bold, so a demi-bold 600 gives false.
    m_fontBold = weight >= 700;
    m_fontItalic = italic;
    m_fontUnderline = underline;
    return true;
}

bool clsDialog::ShowPrinter(QWidget *owner, qint32 printFlags)
{
    QPrinter &current = CurrentPrinter();
    QVariantMap chosen;
    if (MessageBox::hasAnswerer()) {
        const QVariantMap extra{{QStringLiteral("PrinterName"), current.printerName()},
                                {QStringLiteral("Copies"), current.copyCount()},
                                {QStringLiteral("Flags"), printFlags}};
        if (!answeredByTest(QStringLiteral("ShowPrinter"), QString(), extra, &chosen))
            return false;
    } else {
        // The dialog works on a copy of the current printer's settings, so a cancel leaves the
        // shared printer as it was.
        QPrinter work(QPrinter::HighResolution);
        work.setPrinterName(current.printerName());
        work.setPageLayout(current.pageLayout());
        work.setDuplex(current.duplex());
        work.setCopyCount(current.copyCount());
        QPrintDialog dialog(&work, owner);
        // The flags are independent bits: 0x100004 turns off the selection and print-to-file
        // options and leaves the page range option alone.
        if (printFlags & kPdNoSelection)
            dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        if (printFlags & kPdNoPageNums)
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        if (printFlags & (kPdDisablePrintToFile | kPdHidePrintToFile))
            dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Uses the same keys as an answerer's map, so one block below applies either result.
        chosen = {{QStringLiteral("PrinterName"), work.printerName()},
                  {QStringLiteral("Copies"), work.copyCount()},
                  {QStringLiteral("Duplex"), int(work.duplex())},
                  {QStringLiteral("Orientation"), int(work.pageLayout().orientation())},
                  {QStringLiteral("PageSize"), int(work.pageLayout().pageSize().id())},
                  {QStringLiteral("Resolution"), work.resolution()},
                  {QStringLiteral("ColorMode"), int(work.colorMode())},
                  {QStringLiteral("PaperSource"), int(work.paperSource())}};
    }

    // A printer chosen by name becomes the current one when the system knows it.
    const QString device = chosen.value(QStringLiteral("PrinterName")).toString().section(QChar(0), 0, 0).toUpper();
    if (current.printerName() != device) {
        // If no installed printer matches, the current one stays and the remaining settings are
        // still applied to it. The check for an empty match matters because QPrinter switches to
        // PDF output when given an empty name.
        QString match;
        for (const QPrinterInfo &info : QPrinterInfo::availablePrinters()) {
            if (info.printerName().toUpper() == device)
                match = info.printerName(); // the last of several wins
        }
        if (!match.isEmpty())
            current.setPrinterName(match);
    }
    // A key that is absent leaves its setting alone, rather than setting it to the 0 that toInt()
    // would give. The printer name is handled before these, so the settings go to the chosen
    // device.
    const auto has = [&chosen](const char *key) { return chosen.contains(QLatin1String(key)); };
    const auto value = [&chosen](const char *key) { return chosen.value(QLatin1String(key)).toInt(); };
    if (has("Copies"))
        current.setCopyCount(value("Copies"));
    if (has("Duplex"))
        current.setDuplex(QPrinter::DuplexMode(value("Duplex")));
    if (has("Orientation"))
        current.setPageOrientation(QPageLayout::Orientation(value("Orientation")));
    if (has("PageSize"))
        current.setPageSize(QPageSize(QPageSize::PageSizeId(value("PageSize"))));
    if (has("Resolution") && value("Resolution") > 0)
        current.setResolution(value("Resolution"));
    if (has("ColorMode"))
        current.setColorMode(QPrinter::ColorMode(value("ColorMode")));
    if (has("PaperSource"))
        current.setPaperSource(QPrinter::PaperSource(value("PaperSource")));
    return true;
}
