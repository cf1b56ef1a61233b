/*
 * Turns RTF bytes into the content of a QTextDocument in two passes. Parser walks the bytes once,
 * keeps the formatting of nested groups on a stack and gathers characters into runs, paragraphs,
 * cells, rows and blocks. Emitter then writes those blocks through a text cursor and only there
 * resolves font, colour and link numbers, using the tables the parser collected. Damaged input is
 * still read as far as possible and merely reported as incomplete. The entry points are read,
 * which replaces a whole document, and insert, which writes at a cursor.
 */
#include "platform/richtext/RtfReader.h"

#include "platform/Codec1252.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextDoc.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImageReader>
#include <QList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>

namespace RtfReader {

namespace {

// Shared by all parsers in the process, so that pictures without a name of their own get different
// resource names across documents. It is atomic because parsers may run on several threads.
QAtomicInt g_lastPicture;

// Character format as the input states it: font and colours stay table numbers, and 24 half points
// mean 12 points.
struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = 0;      // colour table index, 0 = automatic
    int background = 0; // colour table index, 0 = none
    // Run boundaries depend on this comparison. A new member must be added here too, or runs that
    // differ only in that member would be merged.
    bool operator==(const CharState &o) const
    {
        return font == o.font && halfPoints == o.halfPoints && bold == o.bold && italic == o.italic &&
               underline == o.underline && strike == o.strike && color == o.color && background == o.background;
    }
    bool operator!=(const CharState &o) const { return !(*this == o); }
};

// Holds either text or one picture, told apart by the picture flag. Both kinds carry a format and
// a link.
struct Run {
    QString text;
    CharState chr;
    int link = -1; // index into the links
    bool picture = false;
    QString pictureName;
    QByteArray pictureData;
    double widthPx = 0;
    double heightPx = 0;
};

struct Para {
    int align = 0; // 0 left, 1 right, 2 centre, 3 justified
    QList<Run> runs;
};

// The right edge is measured in twips from the same origin as the row's left edge, so a column's
// width is the difference of two neighbouring edges.
struct CellDef {
    int right = 0;
    int background = -1; // colour table index, -1 none
    std::array<int, 4> borders{0, 0, 0, 0}; // left, top, right, bottom in twips
};

struct Cell {
    QList<Para> paras;
};

// Cells come from the text and defs from the row definition. The two lists are filled separately
// and can differ in length, so check the index before using defs.
struct Row {
    QList<Cell> cells;
    QList<CellDef> defs;
    int left = 0;
};

// Either one paragraph or a table. The rows of a table block all have the same number of cells,
// because endRow starts a new block when the number changes.
struct Block {
    bool table = false;
    Para para;
    QList<Row> rows;
};

struct Link {
    QString href;
    int kind = 1;
};

// Decides what becomes of the characters in the current group. Field drops text until a result or
// a picture group switches back to Text.
enum class Dest { Text, Skip, FontTable, ColorTable, FieldInst, Field, Pict };

// Everything that a closing brace undoes. A property kept outside this struct would outlive its
// group.
struct State {
    Dest dest = Dest::Text;
    CharState chr;
    int align = 0;
    bool inTable = false;
    int uc = 1;
    int link = -1;
    int field = -1; // the field whose group this is in (index into the field stack)
};

// One open field. The depth is the group stack's size when the field began and tells closeGroup
// when to drop it.
struct FieldCtx {
    int depth = 0;
    QString inst;
    bool resultSeen = false;
    int link = -1;
    QString picturePath;
};

// A width of -1 means that none was given; \cellx then uses 10 twips if the border is on.
struct BorderDraft {
    bool on = false;
    int width = -1;
};

class Parser
{
public:
    explicit Parser(const QByteArray &in) : m_in(in) {}

    Result run();
    QList<Block> blocks;
    QHash<int, QString> fonts;
    QList<QColor> colors;
    QList<Link> links;
    int defaultFont = 0;

private:
    void controlWord(const QByteArray &word, bool hasParam, int param);
    void text(QChar c);
    void flushRun();
    void endParagraph();
    void endCell();
    void addCell();
    void endRow();
    void closeTable();
    void openGroup();
    void closeGroup();
    void startFieldResult();
    void finishPicture();
    void pictureByte(char c);
    CharState plainChar() const
    {
        CharState c;
        c.font = defaultFont;
        return c;
    }

    // Only a reference is held, so the byte array must outlive the parser.
    const QByteArray &m_in;
    qsizetype m_pos = 0;
    QList<State> m_stack;
    State m_state;
    // Number of open groups beyond MaxDepth. They are counted but not pushed, and while this is
    // above zero their content is passed over.
    int m_overflow = 0;
    int m_ucSkip = 0;
    // Set when something was malformed, cut short or nested too deep, and not cleared again; run
    // reports its opposite as complete.
    bool m_cut = false;
    Result m_result;

    // The run being gathered and the paragraph it belongs to.
    QString m_runText;
    // The format is copied when the run starts, so a run can be flushed correctly after m_state
    // has moved on.
    CharState m_runChr;
    int m_runLink = -1;
    bool m_haveRun = false;
    Para m_para;

    // Tables.
    QList<CellDef> m_rowDefs;
    CellDef m_cellDraft;
    std::array<BorderDraft, 4> m_borderDraft;
    int m_borderSide = -1; // 0..3 while a cell border is being described, -1 otherwise
    int m_rowLeft = 0;
    Row m_row;
    Cell m_cell;
    // True while the next row may still join the table in the last block.
    bool m_tableOpen = false;

    // Font and colour tables.
    int m_fontNumber = 0;
    QString m_fontName;
    int m_red = -1, m_green = -1, m_blue = -1;

    // Fields and pictures.
    QList<FieldCtx> m_fields;
    // Stack size at the \pict word, or -1 for none. Groups nested inside the picture have a
    // greater depth and so do not finish it.
    int m_pictDepth = -1;
    QByteArray m_pict;
    // First hex digit of a byte whose second digit has not come yet, or -1.
    int m_nibble = -1;
    bool m_pictBad = false;
    QString m_pictType;
    int m_picw = 0, m_pich = 0, m_picwGoal = 0, m_pichGoal = 0, m_scaleX = 100, m_scaleY = 100;
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Destinations whose text is never shown.
bool isSkippedDestination(const QByteArray &w)
{
    // The match is exact and case-sensitive. "nonshppict" is in the list because "shppict" is
    // read, so a picture that is written in both forms appears once.
    static const QList<QByteArray> skipped = {
        "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
        "footerf", "footnote", "annotation", "pntext", "pntxta", "pntxtb", "filetbl", "listtable",
        "listoverridetable", "revtbl", "rsidtbl", "xmlnstbl", "themedata", "colorschememapping",
        "datastore", "latentstyles", "generator", "objdata", "nonshppict", "template", "docvar",
        "bkmkstart", "bkmkend", "xe", "tc", "txe", "private", "userprops", "pgdsctbl", "listpicture",
        "fldtype", "datafield", "formfield", "mmathPr", "author", "operator", "title", "subject",
        "keywords", "comment", "doccomm", "company", "category", "buptim", "creatim", "printim",
        "revtim"};
    return skipped.contains(w);
}

// Splits the input into braces, control words, control symbols and plain characters and hands each
// on. Afterwards it closes whatever the input left open, so that cut-off input keeps its text.
Result Parser::run()
{
    const qsizetype n = m_in.size();
    m_state.chr = plainChar();
    while (m_pos < n) {
        const char ch = m_in.at(m_pos);
        if (ch == '{') {
            ++m_pos;
            // A brace ends the fallback skipping, so the count cannot run on into another group.
            m_ucSkip = 0;
            // Once one group is too deep, each brace inside it must be counted as well. With two
            // groups too many the count is 2, and two closing braces bring it back to 0 before
            // closeGroup runs again.
            if (m_overflow > 0 || m_stack.size() >= MaxDepth) {
                ++m_overflow;
                m_cut = true;
                continue;
            }
            openGroup();
        } else if (ch == '}') {
            ++m_pos;
            m_ucSkip = 0;
            if (m_overflow > 0) {
                --m_overflow;
                continue;
            }
            if (m_stack.isEmpty()) {
                m_cut = true; // a closing brace with no group to close
                continue;
            }
            closeGroup();
            if (m_stack.isEmpty()) {
                // The document's group is closed: what follows is not part of it.
                break;
            }
        } else if (ch == '\\') {
            ++m_pos;
            if (m_pos >= n) {
                m_cut = true;
                break;
            }
            const char c = m_in.at(m_pos);
            if (isLetter(c)) {
                const qsizetype start = m_pos;
                while (m_pos < n && isLetter(m_in.at(m_pos)) && m_pos - start < 32)
                    ++m_pos;
                const QByteArray word = m_in.mid(start, m_pos - start);
                while (m_pos < n && isLetter(m_in.at(m_pos)))
                    ++m_pos; // an over-long word is cut, not read as two
                bool hasParam = false;
                bool negative = false;
                qint64 param = 0;
                // A minus belongs to the word only when a digit follows; otherwise it stays in the
                // input as text.
                if (m_pos < n && m_in.at(m_pos) == '-' && m_pos + 1 < n && isDigit(m_in.at(m_pos + 1))) {
                    negative = true;
                    ++m_pos;
                }
                int digits = 0;
                while (m_pos < n && isDigit(m_in.at(m_pos))) {
                    // Ten digits keep the value well inside 64 bits. Further digits are consumed
                    // but ignored, so 99999999999 is read as 9999999999 and then clamped to
                    // 2147483647.
                    if (digits < 10)
                        param = param * 10 + (m_in.at(m_pos) - '0');
                    ++digits;
                    ++m_pos;
                    hasParam = true;
                }
                param = std::clamp<qint64>(negative ? -param : param, -2147483647LL, 2147483647LL);
                // One space after a word is its delimiter and not text; a second space would be
                // shown.
                if (m_pos < n && m_in.at(m_pos) == ' ')
                    ++m_pos;
                if (m_overflow > 0) {
                    // Even in a group that is passed over, raw bytes must be jumped, since they
                    // may contain braces that would upset the count.
                    if (word == "bin" && hasParam) {
                        if (param < 0 || param > n - m_pos) {
                            m_cut = true;
                            m_pos = n;
                        } else {
                            m_pos += param;
                        }
                    }
                    continue;
                }
                // A whole control word counts as one fallback character. \bin is exempt because
                // controlWord has to step over its data.
                if (m_ucSkip > 0 && word != "bin") {
                    --m_ucSkip;
                    continue;
                }
                controlWord(word, hasParam, int(param));
            } else {
                ++m_pos;
                if (m_overflow > 0)
                    continue;
                if (c == '\'') {
                    int value = -1;
                    if (m_pos + 1 < n) {
                        const int hi = hexValue(m_in.at(m_pos));
                        const int lo = hexValue(m_in.at(m_pos + 1));
                        if (hi >= 0 && lo >= 0)
                            value = hi * 16 + lo;
                    }
                    // The position stays just behind the apostrophe, so the characters that follow
                    // are read as ordinary input.
                    if (value < 0) {
                        m_cut = true; // a bad \'xx escape stands for nothing
                        continue;
                    }
                    // The two digits are consumed before the skip test, so a dropped escape leaves
                    // no digits behind as text.
                    m_pos += 2;
                    if (m_ucSkip > 0) {
                        --m_ucSkip;
                        continue;
                    }
                    // The byte is decoded as code page 1252; a byte that yields nothing becomes
                    // the replacement character.
                    const QString s = Codec1252::toUnicode(QByteArray(1, char(value)));
                    text(s.isEmpty() ? QChar(0xFFFD) : s.at(0));
                } else if (c == '*') {
                    // An ignorable destination: the next word decides.
                    qsizetype p = m_pos;
                    // Only looks ahead: m_pos does not move, so the main loop reads the word
                    // itself next.
                    while (p < n && (m_in.at(p) == ' ' || m_in.at(p) == '\r' || m_in.at(p) == '\n'))
                        ++p;
                    if (p + 1 < n && m_in.at(p) == '\\' && isLetter(m_in.at(p + 1))) {
                        qsizetype q = p + 1;
                        while (q < n && isLetter(m_in.at(q)) && q - p <= 32)
                            ++q;
                        const QByteArray word = m_in.mid(p + 1, q - p - 1);
                        // Of the starred destinations only these two are read. For the others Skip
                        // holds until the group closes, because controlWord changes no state under
                        // Skip.
                        if (word != "fldinst" && word != "shppict")
                            m_state.dest = Dest::Skip;
                    } else {
                        m_state.dest = Dest::Skip;
                    }
                } else if (c == '\\' || c == '{' || c == '}') {
                    if (m_ucSkip > 0) {
                        --m_ucSkip;
                        continue;
                    }
                    text(QLatin1Char(c));
                } else if (c == '~') {
                    text(QChar(0x00A0));
                } else if (c == '_') {
                    text(QLatin1Char('-'));
                } else if (c == '\n' || c == '\r') {
                    // A backslash before a line break means the same as \par.
                    controlWord("par", false, 0);
                }
                // \- (optional hyphen), \| , \: and the rest carry nothing to show.
            }
        } else if (ch == '\r' || ch == '\n') {
            // Bare line breaks only lay out the file. They are no text, and they do not use up the
            // fallback count either.
            ++m_pos;
        } else {
            ++m_pos;
            if (m_overflow > 0)
                continue;
            if (m_ucSkip > 0) {
                --m_ucSkip;
                continue;
            }
            // Picture data has to be caught before the character handling below, since its hex
            // digits are not text.
            if (m_state.dest == Dest::Pict) {
                pictureByte(ch);
                continue;
            }
            if (uchar(ch) < 0x80) {
                // Apart from the tab, control characters below 0x20 are dropped.
                if (ch == '\t')
                    text(QLatin1Char('\t'));
                else if (uchar(ch) >= 0x20)
                    text(QLatin1Char(ch));
            } else {
                const QString s = Codec1252::toUnicode(QByteArray(1, ch));
                text(s.isEmpty() ? QChar(0xFFFD) : s.at(0));
            }
        }
    }
    if (!m_stack.isEmpty() || m_overflow > 0)
        m_cut = true;
    // Closing the open groups in the normal way still stores a last font name and finishes a
    // picture that was under way.
    while (!m_stack.isEmpty())
        closeGroup();
    flushRun();
    // The last paragraph often has no \par of its own, so what has been gathered is stored here.
    if (!m_para.runs.isEmpty() || m_state.inTable)
        endParagraph();
    // A row without its \row word is stored as well, so the text of a cut-off table is kept.
    if (!m_row.cells.isEmpty() || !m_cell.paras.isEmpty()) {
        if (!m_cell.paras.isEmpty())
            endCell();
        endRow();
    }
    closeTable();
    m_result.complete = !m_cut;
    return m_result;
}

void Parser::openGroup()
{
    // The current state is copied, not reset, so the new group inherits all formatting.
    m_stack.append(m_state);
}

void Parser::closeGroup()
{
    const Dest leaving = m_state.dest;
    const int depth = int(m_stack.size());
    // Stores a font entry that its group ends without a semicolon.
    if (leaving == Dest::FontTable && !m_fontName.trimmed().isEmpty()) {
        fonts.insert(m_fontNumber, m_fontName.trimmed());
        m_fontName.clear();
    }
    // This must come before the state is restored and before the field is dropped: finishPicture
    // takes the format and link from the inner state and the name from the field.
    if (leaving == Dest::Pict && depth == m_pictDepth)
        finishPicture();
    const State restored = m_stack.takeLast();
    // Leaving the field's own group ends the field.
    while (!m_fields.isEmpty() && m_fields.last().depth >= depth)
        m_fields.removeLast();
    // Without a change the run goes on across the brace, so "a{b}c" stays one run.
    if (m_state.chr != restored.chr || m_state.link != restored.link)
        flushRun();
    m_state = restored;
    // While still in the font table the name is kept, so a nested group in the middle of an entry
    // does not lose what was read so far.
    if (m_state.dest != Dest::FontTable)
        m_fontName.clear();
}

// Every character to be kept passes through here, whether it came plain, as an escape or from a
// control word, and the destination decides where it goes.
void Parser::text(QChar c)
{
    switch (m_state.dest) {
    case Dest::Text:
        // Format words only change m_state. The old run is closed here, when a character with
        // another format or link really arrives.
        if (m_haveRun && (m_runChr != m_state.chr || m_runLink != m_state.link))
            flushRun();
        if (!m_haveRun) {
            m_haveRun = true;
            m_runChr = m_state.chr;
            m_runLink = m_state.link;
        }
        m_runText.append(c);
        return;
    case Dest::FontTable:
        if (c == QLatin1Char(';')) {
            if (!m_fontName.trimmed().isEmpty())
                fonts.insert(m_fontNumber, m_fontName.trimmed());
            m_fontName.clear();
        } else if (m_fontName.size() < 256) {
            // The limit keeps a table without semicolons from gathering the whole input as one
            // name.
            m_fontName.append(c);
        }
        return;
    case Dest::ColorTable:
        if (c == QLatin1Char(';')) {
            // An entry without components still takes a place, as an invalid colour, so that later
            // numbers stay right. For ";\red255;" entry 0 is invalid and entry 1 is pure red, its
            // missing parts being clamped from -1 to 0.
            if (m_red < 0 && m_green < 0 && m_blue < 0)
                colors.append(QColor());
            else
                colors.append(QColor(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255), std::clamp(m_blue, 0, 255)));
            m_red = m_green = m_blue = -1;
        }
        return;
    case Dest::FieldInst:
        if (!m_fields.isEmpty() && m_fields.last().inst.size() < 65536)
            m_fields.last().inst.append(c);
        return;
    case Dest::Pict:
    case Dest::Skip:
    case Dest::Field:
        return;
    }
}

// Moves the gathered text into the paragraph. Text equal in format and link to the run before is
// joined to it: in "a{\b}b" the closing brace flushes "a", yet the result is the single run "ab".
// Nothing is joined to a picture.
void Parser::flushRun()
{
    if (m_haveRun && !m_runText.isEmpty()) {
        if (!m_para.runs.isEmpty()) {
            Run &last = m_para.runs.last();
            if (!last.picture && last.chr == m_runChr && last.link == m_runLink) {
                last.text += m_runText;
                m_runText.clear();
                m_haveRun = false;
                return;
            }
        }
        Run r;
        r.text = m_runText;
        r.chr = m_runChr;
        r.link = m_runLink;
        m_para.runs.append(r);
    }
    m_runText.clear();
    m_haveRun = false;
}

// The alignment is the one in force at the paragraph's end, so a word such as \qc works anywhere
// before the \par. In a table the paragraph goes to the open cell, otherwise it becomes a block.
void Parser::endParagraph()
{
    flushRun();
    m_para.align = m_state.align;
    if (m_state.inTable) {
        m_cell.paras.append(m_para);
    } else {
        if (!m_row.cells.isEmpty())
            endRow();
        closeTable();
        Block b;
        b.para = m_para;
        blocks.append(b);
    }
    m_para = Para();
}

// Used where a row ends without \cell. It adds an empty paragraph to a cell that has none, as
// Emitter expects at least one place to write to in its cells.
void Parser::endCell()
{
    flushRun();
    if (!m_para.runs.isEmpty() || m_cell.paras.isEmpty() || m_state.inTable) {
        m_para.align = m_state.align;
        m_cell.paras.append(m_para);
        m_para = Para();
    }
    addCell();
}

// A row holds at most MaxColumns cells, as word processors allow; what further cells hold
// joins the last one, so that no text is lost.
void Parser::addCell()
{
    if (m_row.cells.size() < MaxColumns)
        m_row.cells.append(m_cell);
    else
        m_row.cells.last().paras += m_cell.paras;
    // The cell must start empty again, or the next one would repeat these paragraphs.
    m_cell = Cell();
}

// Stores the gathered row. Rows with 3, 3 and 2 cells give two table blocks, the first with two
// rows and the second with one.
void Parser::endRow()
{
    // Text that still stands behind the last cell becomes a cell of its own.
    if (!m_para.runs.isEmpty())
        endCell();
    if (m_row.cells.isEmpty())
        return;
    // The definitions are copied and not cleared, since the next row may rely on them.
    m_row.defs = m_rowDefs;
    m_row.left = m_rowLeft;
    // A row joins the open table when it has as many cells; otherwise it starts a new one.
    if (m_tableOpen && !blocks.isEmpty() && blocks.last().table &&
        blocks.last().rows.last().cells.size() == m_row.cells.size()) {
        blocks.last().rows.append(m_row);
    } else {
        Block b;
        b.table = true;
        b.rows.append(m_row);
        blocks.append(b);
        m_tableOpen = true;
    }
    m_row = Row();
}

void Parser::closeTable()
{
    m_tableOpen = false;
}

// Reads the field's instruction, then lets the result group's text through. It must run after the
// instruction has been gathered, which \fldrslt following \fldinst ensures.
void Parser::startFieldResult()
{
    if (m_fields.isEmpty())
        return;
    FieldCtx &f = m_fields.last();
    // The instruction is read once per field. A second result group reuses the link found first
    // and adds no new one.
    if (!f.resultSeen) {
        f.resultSeen = true;
        // The instruction: a keyword, then arguments; a quoted argument keeps \" and \\.
        const QString inst = f.inst.trimmed();
        QStringList args;
        QString cur;
        bool quoted = false, any = false;
        // Splits at white space outside quotes. HYPERLINK "a b" \l "c" gives four arguments:
        // HYPERLINK, a b, \l and c. The address is then "a b" and the place "c", so the link
        // becomes "a b#c".
        for (int i = 0; i < inst.size(); ++i) {
            const QChar c = inst.at(i);
            if (quoted) {
                if (c == QLatin1Char('\\') && i + 1 < inst.size() &&
                    (inst.at(i + 1) == QLatin1Char('"') || inst.at(i + 1) == QLatin1Char('\\'))) {
                    cur += inst.at(++i);
                } else if (c == QLatin1Char('"')) {
                    quoted = false;
                } else {
                    cur += c;
                }
            } else if (c == QLatin1Char('"')) {
                quoted = true;
                // Remembers that an argument was begun, so that an empty pair of quotes still
                // counts as one.
                any = true;
            } else if (c.isSpace()) {
                if (any || !cur.isEmpty())
                    args << cur;
                cur.clear();
                any = false;
            } else {
                cur += c;
                any = true;
            }
        }
        if (any || !cur.isEmpty())
            args << cur;
        const QString keyword = args.isEmpty() ? QString() : args.takeFirst().toUpper();
        if (keyword == QLatin1String("HYPERLINK")) {
            Link link;
            bool anchor = false;
            QString address, place;
            for (int i = 0; i < args.size(); ++i) {
                const QString &a = args.at(i);
                if (a.compare(QLatin1String("\\l"), Qt::CaseInsensitive) == 0 && i + 1 < args.size()) {
                    place = args.at(++i);
                    anchor = true;
                } else if (a.startsWith(QLatin1Char('\\'))) {
                    // These three switches stand alone, so the word after them may be the address.
                    // Any other switch takes the next word with it unless that is a switch too,
                    // which keeps a tip from being taken for the address.
                    if (i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1Char('\\')) &&
                        a.compare(QLatin1String("\\m"), Qt::CaseInsensitive) != 0 &&
                        a.compare(QLatin1String("\\n"), Qt::CaseInsensitive) != 0 &&
                        a.compare(QLatin1String("\\h"), Qt::CaseInsensitive) != 0)
                        ++i; // a switch with an argument (\o "tip", \t "frame")
                } else if (address.isEmpty()) {
                    // The first free argument is the address; later ones are ignored.
                    address = a;
                }
            }
            if (anchor && address.isEmpty())
                link.href = QLatin1Char('#') + place;
            else if (anchor)
                link.href = address + QLatin1Char('#') + place;
            else
                link.href = address;
            link.kind = RichTextDoc::linkKindOf(link.href);
            // Without a target no link is made and the result stays ordinary text.
            if (!link.href.isEmpty()) {
                links.append(link);
                f.link = int(links.size()) - 1;
            }
        } else if (keyword == QLatin1String("INCLUDEPICTURE")) {
            for (const QString &a : args)
                if (!a.startsWith(QLatin1Char('\\'))) {
                    // The path does not load anything here; finishPicture uses it as the name of
                    // the picture found in the result.
                    f.picturePath = a;
                    break;
                }
        }
    }
    // This applies to unknown fields too, so their last computed result is shown. Destination and
    // link both end with the result group.
    m_state.dest = Dest::Text;
    if (f.link >= 0)
        m_state.link = f.link;
}

// Joins hex digits in pairs: '4' and then '1' store 4 * 16 + 1 = 65. Once the picture is spoilt
// the rest is ignored.
void Parser::pictureByte(char c)
{
    if (m_pictBad)
        return;
    const int v = hexValue(c);
    if (v < 0) {
        // Only blanks and tabs get this far as harmless filler, because run already drops the line
        // breaks.
        if (c != ' ' && c != '\t')
            m_pictBad = true; // what is not hex spoils the picture
        return;
    }
    if (m_nibble < 0) {
        m_nibble = v;
    } else {
        // The limit is tested when a pair is complete, before the byte is added.
        if (m_pict.size() >= MaxPictureBytes) {
            m_pictBad = true;
            return;
        }
        m_pict.append(char(m_nibble * 16 + v));
        m_nibble = -1;
    }
}

// Checks the collected data and adds it to the paragraph as a run of its own. Data that fails a
// test is left out, while the text around it stays.
void Parser::finishPicture()
{
    m_pictDepth = -1;
    const QByteArray data = m_pict;
    m_pict.clear();
    m_nibble = -1;
    // Only these two types are kept; metafiles and bitmaps were marked "other" or left without a
    // type.
    if (m_pictBad || data.isEmpty() || (m_pictType != QLatin1String("png") && m_pictType != QLatin1String("jpg")))
        return;
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is asked for without decoding the pixels, so an oversized picture is refused
    // cheaply.
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.width() > 20000 || size.height() > 20000)
        return;
    Run r;
    r.picture = true;
    r.pictureData = data;
    // The innermost field's path serves as the name. Otherwise a number is drawn from the shared
    // counter, the first being 1.
    if (!m_fields.isEmpty() && !m_fields.last().picturePath.isEmpty())
        r.pictureName = m_fields.last().picturePath;
    else
        r.pictureName = QStringLiteral("bvnpict:%1.%2").arg(g_lastPicture.fetchAndAddOrdered(1) + 1).arg(m_pictType);
    const double perPixelX = Twips::perPixelX();
    const double perPixelY = Twips::perPixelY();
    // The wanted size in twips goes before the picture's own pixels. At 15 twips per pixel a goal
    // of 1440 gives 96 pixels, and a scale of 50 per cent then makes it 48.
    double w = m_picwGoal > 0 ? m_picwGoal / perPixelX : size.width();
    double h = m_pichGoal > 0 ? m_pichGoal / perPixelY : size.height();
    w = w * std::clamp(m_scaleX, 1, 1000) / 100.0;
    h = h * std::clamp(m_scaleY, 1, 1000) / 100.0;
    r.widthPx = w;
    r.heightPx = h;
    r.chr = m_state.chr;
    r.link = m_state.link;
    // Text gathered so far must be stored first, or it would end up behind the picture.
    flushRun();
    m_para.runs.append(r);
}

// The order of the tests matters: the current destination is dealt with first, so words inside
// tables and pictures never reach the formatting below. The parameter is 0 when none was given, so
// hasParam must be asked where that differs from a written 0.
void Parser::controlWord(const QByteArray &w, bool hasParam, int param)
{
    const Dest dest = m_state.dest;
    // \bin carries raw bytes wherever it stands.
    if (w == "bin") {
        const qint64 left = m_in.size() - m_pos;
        // With a missing or impossible length the end of the raw data is unknown, so reading stops
        // altogether.
        if (!hasParam || param < 0 || param > left) {
            m_cut = true;
            m_pos = m_in.size();
            return;
        }
        // Raw bytes go straight into the picture, without the hex reader. The position moves on
        // even when they are not kept.
        if (dest == Dest::Pict && !m_pictBad) {
            if (m_pict.size() + param > MaxPictureBytes)
                m_pictBad = true;
            else
                m_pict.append(m_in.constData() + m_pos, param);
        }
        m_pos += param;
        return;
    }
    // Nested destinations are ignored too, so nothing inside a skipped group can switch the text
    // on again.
    if (dest == Dest::Skip)
        return;

    if (w == "rtf" || w == "ansi") {
        return;
    }
    if (w == "fonttbl") { m_state.dest = Dest::FontTable; return; }
    if (w == "colortbl") { m_state.dest = Dest::ColorTable; m_red = m_green = m_blue = -1; return; }
    if (dest == Dest::FontTable) {
        if (w == "f") {
            // Inside the table \f starts an entry instead of choosing a font, and it also
            // completes an entry that lacked its semicolon.
            if (!m_fontName.trimmed().isEmpty())
                fonts.insert(m_fontNumber, m_fontName.trimmed());
            m_fontName.clear();
            m_fontNumber = param;
        } else if (isSkippedDestination(w) || w == "panose" || w == "falt") {
            m_state.dest = Dest::Skip;
        }
        return;
    }
    if (dest == Dest::ColorTable) {
        if (w == "red") m_red = param;
        else if (w == "green") m_green = param;
        else if (w == "blue") m_blue = param;
        return;
    }
    if (w == "pict") {
        m_state.dest = Dest::Pict;
        m_pictDepth = int(m_stack.size());
        // These members are not part of the group state, so the previous picture's values have to
        // be cleared by hand.
        m_pict.clear();
        m_nibble = -1;
        m_pictBad = false;
        m_pictType.clear();
        m_picw = m_pich = m_picwGoal = m_pichGoal = 0;
        m_scaleX = m_scaleY = 100;
        return;
    }
    if (dest == Dest::Pict) {
        if (w == "pngblip") m_pictType = QStringLiteral("png");
        else if (w == "jpegblip") m_pictType = QStringLiteral("jpg");
        else if (w == "emfblip" || w == "wmetafile" || w == "macpict" || w == "dibitmap" || w == "wbitmap" ||
                 w == "pmmetafile")
            m_pictType = QStringLiteral("other");
        else if (w == "picw") m_picw = param;
        else if (w == "pich") m_pich = param;
        else if (w == "picwgoal") m_picwGoal = std::max(0, param);
        else if (w == "pichgoal") m_pichGoal = std::max(0, param);
        else if (w == "picscalex") m_scaleX = param;
        else if (w == "picscaley") m_scaleY = param;
        else if (isSkippedDestination(w) || w == "blipuid" || w == "picprop")
            m_state.dest = Dest::Skip;
        return;
    }
    if (w == "field") {
        FieldCtx f;
        // Closing the group with this depth, or one further out, removes the field again.
        f.depth = int(m_stack.size());
        m_fields.append(f);
        m_state.dest = Dest::Field;
        return;
    }
    if (w == "fldinst") {
        // An instruction outside any field has nowhere to go and is skipped.
        m_state.dest = m_fields.isEmpty() ? Dest::Skip : Dest::FieldInst;
        return;
    }
    if (w == "fldrslt") {
        startFieldResult();
        return;
    }
    // An object is treated like a field without an instruction: only its result or a picture is
    // shown.
    if (w == "object") { m_state.dest = Dest::Field; return; }
    if (w == "result" || w == "shppict") { m_state.dest = Dest::Text; return; }
    if (isSkippedDestination(w)) {
        m_state.dest = Dest::Skip;
        return;
    }
    // Between the field's start and its result no other word counts, so formatting there has no
    // effect.
    if (dest == Dest::Field)
        return;

    // Document set-up.
    if (w == "deff") { defaultFont = param; m_state.chr.font = param; return; }
    if (w == "paperw") { m_result.paperWidth = param; return; }
    if (w == "margl") { m_result.marginLeft = param; return; }
    if (w == "margr") { m_result.marginRight = param; return; }
    if (w == "uc") { m_state.uc = std::clamp(param, 0, 10); return; }
    if (w == "u") {
        // The number is a signed 16-bit value, so -3913 stands for 61623. Each word gives one
        // UTF-16 unit; characters beyond 0xFFFF come as two words in a row.
        int code = param;
        if (code < 0)
            code += 65536;
        if (code >= 0 && code <= 0xFFFF)
            text(QChar(char16_t(code)));
        m_ucSkip = m_state.uc;
        return;
    }

    // Special characters.
    if (w == "par" || w == "sect" || w == "page" || w == "nestcell" || w == "nestrow") {
        // Besides Text only a field instruction gets this far, and a word inside it must not end
        // the paragraph around the field.
        if (dest == Dest::Text)
            endParagraph();
        return;
    }
    // The line separator breaks the line without starting a new block.
    if (w == "line") { text(QChar(0x2028)); return; }
    if (w == "tab") { text(QLatin1Char('\t')); return; }
    if (w == "emdash") { text(QChar(0x2014)); return; }
    if (w == "endash") { text(QChar(0x2013)); return; }
    if (w == "bullet") { text(QChar(0x2022)); return; }
    if (w == "lquote") { text(QChar(0x2018)); return; }
    if (w == "rquote") { text(QChar(0x2019)); return; }
    if (w == "ldblquote") { text(QChar(0x201C)); return; }
    if (w == "rdblquote") { text(QChar(0x201D)); return; }
    if (w == "emspace" || w == "enspace" || w == "qmspace") { text(QLatin1Char(' ')); return; }

    // A switch is on without a number or with one other than 0: \b and \b1 turn bold on, \b0 turns
    // it off.
    const bool on = !hasParam || param != 0;
    // Character format.
    if (w == "plain") { m_state.chr = plainChar(); return; }
    if (w == "b") { m_state.chr.bold = on; return; }
    if (w == "i") { m_state.chr.italic = on; return; }
    if (w == "strike") { m_state.chr.strike = on; return; }
    if (w == "ulnone") { m_state.chr.underline = false; return; }
    if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" || w == "ulwave") {
        m_state.chr.underline = on;
        return;
    }
    if (w == "f") { m_state.chr.font = param; return; }
    // The limits stand for 1 to 1638 points, and a missing number means 12 points.
    if (w == "fs") { m_state.chr.halfPoints = std::clamp(hasParam ? param : 24, 2, 3276); return; }
    // Negative numbers fall back to 0, the automatic colour.
    if (w == "cf") { m_state.chr.color = std::max(0, param); return; }
    if (w == "highlight" || w == "cb" || w == "chcbpat") { m_state.chr.background = std::max(0, param); return; }

    // Paragraph format.
    if (w == "pard") {
        // The paragraph also leaves the table, so \intbl has to be given again after each \pard.
        m_state.align = 0;
        m_state.inTable = false;
        return;
    }
    if (w == "ql") { m_state.align = 0; return; }
    if (w == "qr") { m_state.align = 1; return; }
    if (w == "qc") { m_state.align = 2; return; }
    if (w == "qj") { m_state.align = 3; return; }
    if (w == "intbl") { m_state.inTable = true; return; }

    // Tables.
    if (w == "trowd") {
        // A new definition starts from nothing; anything left from the row before would shift or
        // colour its columns.
        m_rowDefs.clear();
        m_cellDraft = CellDef();
        m_borderDraft = {};
        m_borderSide = -1;
        m_rowLeft = 0;
        return;
    }
    if (w == "trleft") { m_rowLeft = param; return; }
    if (w == "clcbpat") { m_cellDraft.background = param; return; }
    if (w == "clbrdrl") { m_borderSide = 0; return; }
    if (w == "clbrdrt") { m_borderSide = 1; return; }
    if (w == "clbrdrr") { m_borderSide = 2; return; }
    if (w == "clbrdrb") { m_borderSide = 3; return; }
    if (w == "trbrdrl" || w == "trbrdrt" || w == "trbrdrr" || w == "trbrdrb" || w == "trbrdrh" ||
        w == "trbrdrv" || w == "brdrt" || w == "brdrb" || w == "brdrl" || w == "brdrr" || w == "box") {
        // These borders are not kept. Without the reset the style words that follow would change
        // the cell side named last.
        m_borderSide = -1;
        return;
    }
    // Style words other than those listed turn the side on. Thus \clbrdrt\brdrs\brdrw15 leads to a
    // top border of 15 twips at the next \cellx.
    if (w.startsWith("brdr") && m_borderSide >= 0) {
        BorderDraft &b = m_borderDraft[size_t(m_borderSide)];
        if (w == "brdrnone" || w == "brdrnil" || w == "brdrtbl")
            b.on = false;
        else if (w == "brdrw")
            b.width = std::clamp(param, 0, 1440);
        else if (w != "brdrcf" && w != "brdrsp")
            b.on = true;
        return;
    }
    // Ends one column's definition: the shading and borders given before it belong to this column,
    // and the drafts are cleared for the next. A side that is on without a width gets 10 twips,
    // one that is off gets 0.
    if (w == "cellx") {
        m_cellDraft.right = param;
        for (size_t s = 0; s < 4; ++s)
            m_cellDraft.borders[s] = m_borderDraft[s].on ? (m_borderDraft[s].width >= 0 ? m_borderDraft[s].width : 10) : 0;
        if (m_rowDefs.size() < MaxColumns)
            m_rowDefs.append(m_cellDraft);
        m_cellDraft = CellDef();
        m_borderDraft = {};
        m_borderSide = -1;
        return;
    }
    if (w == "cell") {
        if (dest == Dest::Text) {
            // The paragraph is added even when empty, so that empty cells keep their place in the
            // row.
            flushRun();
            m_para.align = m_state.align;
            m_cell.paras.append(m_para);
            m_para = Para();
            addCell();
        }
        return;
    }
    if (w == "row") {
        if (dest == Dest::Text) {
            flushRun();
            // Text between the last \cell and \row would otherwise be lost; it forms one more
            // cell.
            if (!m_para.runs.isEmpty()) {
                m_cell.paras.append(m_para);
                m_para = Para();
            }
            if (!m_cell.paras.isEmpty())
                addCell();
            endRow();
        }
        return;
    }
    // Anything else changes nothing that this layer keeps.
}

// ---- Putting the read text into the document ----

class Emitter
{
public:
    // Keeps references only. The caller's cursor itself is moved and stands behind the written
    // content at the end.
    Emitter(Parser &p, QTextCursor &c) : m_p(p), m_c(c), m_doc(c.document()) {}

    void blocks(const QList<Block> &blocks, bool fresh);

private:
    QTextCharFormat charFormat(const CharState &s, int link);
    void paragraph(const Para &para, bool &fresh, bool setFormat);
    void table(const QList<Row> &rows);
    QColor color(int index) const
    {
        // Number 0 and numbers outside the table give an invalid colour, which callers take to
        // mean that nothing is set.
        return index > 0 && index < m_p.colors.size() ? m_p.colors.at(index) : QColor();
    }

    Parser &m_p;
    QTextCursor &m_c;
    QTextDocument *m_doc;
    // Runs of one link share an id, so a link whose formatting changes midway still counts as one
    // field.
    QHash<int, int> m_fieldIds; // link index -> field id
};

// Resolves the table numbers. A link of -1 gives a format without an anchor.
QTextCharFormat Emitter::charFormat(const CharState &s, int link)
{
    QTextCharFormat f;
    const QString family = m_p.fonts.value(s.font);
    // For an unknown font number no family is set, which leaves the document's default font in
    // force.
    if (!family.isEmpty())
        f.setFontFamilies({family});
    f.setFontPointSize(s.halfPoints / 2.0);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontStrikeOut(s.strike);
    const QColor fg = color(s.color);
    if (fg.isValid())
        f.setForeground(fg);
    const QColor bg = color(s.background);
    if (bg.isValid())
        f.setBackground(bg);
    if (link >= 0 && link < m_p.links.size()) {
        const Link &l = m_p.links.at(link);
        int &id = m_fieldIds[link];
        // A link not met before has the value 0 that the hash creates, and draws a new id now.
        if (id == 0)
            id = RichTextDoc::newFieldId();
        f.setAnchor(true);
        f.setAnchorHref(l.href);
        f.setProperty(RichTextDoc::FieldId, id);
        f.setProperty(RichTextDoc::LinkKind, l.kind);
    }
    return f;
}

Qt::Alignment alignmentOf(int align)
{
    switch (align) {
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    case 3: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
    }
}

// While fresh is true the paragraph is written into the block where the cursor stands, and the
// flag is then cleared so that the next one opens a new block. setFormat matters only in the first
// case.
void Emitter::paragraph(const Para &para, bool &fresh, bool setFormat)
{
    QTextBlockFormat bf;
    bf.setAlignment(alignmentOf(para.align));
    if (fresh) {
        if (setFormat)
            m_c.setBlockFormat(bf);
        fresh = false;
    } else {
        // The new block's own character format leaves out the link, so that later typing there
        // does not extend it.
        m_c.insertBlock(bf, para.runs.isEmpty() ? QTextCharFormat() : charFormat(para.runs.first().chr, -1));
    }
    for (const Run &r : para.runs) {
        if (r.picture) {
            // The image format carries only the name, so the data must be registered with the
            // document under that same name.
            m_doc->addResource(QTextDocument::ImageResource, QUrl(r.pictureName), r.pictureData);
            QTextImageFormat img;
            img.setName(r.pictureName);
            img.setWidth(r.widthPx);
            img.setHeight(r.heightPx);
            if (r.link >= 0) {
                // Taking the values from charFormat gives the picture the same field id as the
                // text of its link.
                const QTextCharFormat lf = charFormat(r.chr, r.link);
                img.setAnchor(true);
                img.setAnchorHref(lf.anchorHref());
                img.setProperty(RichTextDoc::FieldId, lf.property(RichTextDoc::FieldId));
                img.setProperty(RichTextDoc::LinkKind, lf.property(RichTextDoc::LinkKind));
            }
            m_c.insertImage(img);
        } else {
            m_c.insertText(r.text, charFormat(r.chr, r.link));
        }
    }
}

// Needs at least one row with at least one cell, which blocks checks. Column count and widths come
// from the first row.
void Emitter::table(const QList<Row> &rows)
{
    const int nRows = int(rows.size());
    const int nCols = int(rows.first().cells.size());
    QTextTableFormat tf;
    RichTextDoc::prepareTableFormat(tf);
    QList<QTextLength> widths;
    const Row &first = rows.first();
    int left = first.left;
    for (int c = 0; c < nCols; ++c) {
        // A column without a definition is 1440 twips wide, one inch. With left edge 0 and right
        // edges 1440 and 4320 the widths are 1440 and 2880.
        int w = 1440;
        if (c < first.defs.size()) {
            w = first.defs.at(c).right - left;
            left = first.defs.at(c).right;
        }
        // Right edges may run backwards, so a negative width is raised to 0.
        widths.append(QTextLength(QTextLength::FixedLength, std::max(0, w) / Twips::perPixelX()));
    }
    tf.setColumnWidthConstraints(widths);
    QTextTable *table = m_c.insertTable(nRows, nCols, tf);
    for (int r = 0; r < nRows; ++r) {
        const Row &row = rows.at(r);
        for (int c = 0; c < nCols; ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            if (c < row.defs.size()) {
                const CellDef &d = row.defs.at(c);
                if (d.background >= 0) {
                    const QColor bg = color(d.background);
                    // Index 0 is the automatic colour: no shading.
                    if (bg.isValid())
                        RichTextDoc::setCellAttribute(table, cell, 4, RichTextDoc::colorNumber(bg));
                }
                // These attribute numbers follow the order of CellDef's borders: left, top, right,
                // bottom.
                const int sides[4] = {5, 6, 7, 8};
                for (int s = 0; s < 4; ++s)
                    if (d.borders[size_t(s)] > 0)
                        RichTextDoc::setCellAttribute(table, cell, sides[s], d.borders[size_t(s)]);
            }
            m_c = cell.firstCursorPosition();
            // A new cell already contains one block, so its first paragraph uses that and adds
            // none.
            bool fresh = true;
            const QList<Para> &paras = row.cells.at(c).paras;
            for (const Para &p : paras)
                paragraph(p, fresh, true);
        }
    }
    // One step from the last position in the table leads into the block behind it, which Qt keeps
    // after every table.
    m_c = table->lastCursorPosition();
    m_c.movePosition(QTextCursor::NextCharacter);
}

void Emitter::blocks(const QList<Block> &list, bool fresh)
{
    // Read into an empty document, the first paragraph takes the document's first block with
    // its format; inserted at a cursor, it joins the cursor's paragraph as it stands.
    bool useCurrent = true;
    bool setFormat = fresh;
    for (const Block &b : list) {
        if (b.table) {
            if (!b.rows.isEmpty() && !b.rows.first().cells.isEmpty())
                table(b.rows);
            // The block behind the table exists already. Using it for the next paragraph avoids an
            // empty line there.
            useCurrent = true;
            setFormat = true;
            continue;
        }
        paragraph(b.para, useCurrent, setFormat);
        setFormat = true;
    }
}

}

// Allows white space before the opening brace. Short input simply yields fewer bytes to compare
// and fails the test.
bool looksLikeRtf(const QByteArray &data)
{
    qsizetype i = 0;
    while (i < data.size() && (data.at(i) == ' ' || data.at(i) == '\r' || data.at(i) == '\n' || data.at(i) == '\t'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

namespace {

void emitAll(Parser &p, QTextCursor &c, bool fresh)
{
    Emitter e(p, c);
    e.blocks(p.blocks, fresh);
}

}

// Leaves the document untouched when the data does not begin like RTF. Otherwise the input is
// parsed in full before the old content is cleared.
Result read(const QByteArray &rtf, QTextDocument *doc)
{
    Result r;
    if (!looksLikeRtf(rtf))
        return r;
    Parser p(rtf);
    r = p.run();
    // Set after run, whose result replaces r. It says that the data was taken as RTF, while
    // complete tells whether all of it was sound.
    r.ok = true;
    // Switching undo off discards the old history and keeps the loading out of the new one, so the
    // user cannot undo back to an empty document.
    doc->setUndoRedoEnabled(false);
    doc->clear();
    QTextCursor c(doc);
    emitAll(p, c, true);
    doc->setUndoRedoEnabled(true);
    return r;
}

// Writes in place of the cursor's selection. The selection is left alone when the data does not
// begin like RTF.
Result insert(const QByteArray &rtf, QTextCursor &cursor)
{
    Result r;
    if (!looksLikeRtf(rtf))
        return r;
    Parser p(rtf);
    r = p.run();
    r.ok = true;
    // Removal and insertion share one edit block, so a single undo brings the replaced text back.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    emitAll(p, cursor, false);
    cursor.endEditBlock();
    return r;
}

}
