#include "main/members/modMemberImport.h"
#include "main/members/modMemberImport_Private.h"

#include "platform/BvnError.h"
#include "platform/StopPoint.h"
#include "platform/WholeFile.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Text.h"

#include <QFile>

namespace modMemberImport {

// The values of a row or record, as views into it, as splitting it at character 2 gives them;
// the list is emptied first and keeps its room.
void cutValues(QStringView row, QList<QStringView> &values)
{
    values.clear();
    for (qsizetype from = 0;;) {
        const qsizetype at = row.indexOf(ValueSeparator, from);
        values.append(row.sliced(from, (at < 0 ? row.size() : at) - from));
        if (at < 0)
            return;
        from = at + 1;
    }
}

namespace {

bool isSeparator(QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('\t'); }
bool isLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// Characters 1 and 2 carry the hand-over's structure; in a value they become blanks. The value is
// the end of `row` from `from` on.
void cleanValue(QString &row, qsizetype from)
{
    bool nul = false;
    for (qsizetype i = from; i < row.size(); ++i) {
        const QChar c = row.at(i);
        if (c == RecordSeparator || c == ValueSeparator)
            row[i] = QLatin1Char(' ');
        else if (c.isNull())
            nul = true;
    }
    if (nul)
        row.replace(from, row.size() - from, QStringView(row).sliced(from).toString().remove(QChar(0)));
}

}

QStringList ReadRows(const QString &text, const std::function<void(int)> &progress)
{
    QStringList rows;
    const qsizetype n = text.size();
    const QChar *chars = text.constData();
    qsizetype p = 0;
    int shown = 0;
    // Each row is written into one text as it is read, its values joined by character 2: a value
    // of its own and a list per row cost more than the reading itself.
    QString row;
    while (p < n) {
        row.resize(0);
        bool ended = false;
        bool first = true;
        while (!ended && p < n) {
            if (!first)
                row += ValueSeparator;
            first = false;
            const qsizetype from = row.size();
            // A value in quotes ends at a quote followed by the separator, the line end or the
            // end of the text (blanks between them dropped); two quotes inside stand for one. A
            // quote that closes nothing before the separator or the line end ("Bud" Jones) is
            // part of a value read as it stands, as is an opening quote that never closes: either
            // would otherwise take the following lines, and their members, into one value.
            bool quoted = false;
            if (chars[p] == QLatin1Char('"')) {
                // A stray quote (one that closes nothing) and a separator or line end inside the
                // same quotes make them no quoted value: the line's next values, or the next
                // line, would go into it.
                qsizetype close = -1, resume = -1;
                bool stray = false, crossed = false;
                for (qsizetype i = p + 1; i < n; ++i) {
                    const QChar c = chars[i];
                    if (c != QLatin1Char('"')) {
                        if (isSeparator(c) || isLineEnd(c)) {
                            if (stray)
                                break;
                            crossed = true;
                        }
                        continue;
                    }
                    if (i + 1 < n && chars[i + 1] == QLatin1Char('"')) {
                        ++i;
                        continue;
                    }
                    qsizetype after = i + 1;
                    while (after < n && chars[after] == QLatin1Char(' '))
                        ++after;
                    if (after == n || isSeparator(chars[after]) || isLineEnd(chars[after])) {
                        close = i;
                        resume = after;
                        break;
                    }
                    if (crossed)
                        break;
                    stray = true;
                }
                if (close >= 0) {
                    quoted = true;
                    // A doubled quote inside stands for one.
                    for (qsizetype i = p + 1; i < close; ++i) {
                        row += chars[i];
                        if (chars[i] == QLatin1Char('"') && i + 1 < close && chars[i + 1] == QLatin1Char('"'))
                            ++i;
                    }
                    p = resume;
                }
            }
            if (!quoted) {
                qsizetype e = p;
                while (e < n && !isSeparator(chars[e]) && !isLineEnd(chars[e]))
                    ++e;
                row.append(chars + p, e - p);
                p = e;
            }
            cleanValue(row, from);
            if (p >= n) {
                ended = true;
            } else if (isSeparator(chars[p])) {
                ++p;
                if (p >= n)
                    row += ValueSeparator; // an empty value after the last separator
            } else if (isLineEnd(chars[p])) {
                p += (chars[p] == QLatin1Char('\r') && p + 1 < n && chars[p + 1] == QLatin1Char('\n')) ? 2 : 1;
                ended = true;
            }
        }
        if (!row.isEmpty())
            rows << QString(row.constData(), row.size()); // a copy of its own size; `row` keeps its room
        if (progress) {
            const int q = int(double(p) / double(n) * 80);
            if (q != shown) {
                shown = q;
                progress(q);
            }
        }
    }
    return rows;
}

int CalculateColumns(const QStringList &rows)
{
    int columns = 0;
    for (const QString &row : rows)
        columns = qMax(columns, int(row.count(ValueSeparator)) + 1);
    return columns;
}

Recognition Recognize(const QStringList &rows, int columns)
{
    Recognition out;
    out.captions = QStringList(columns, Ignore);
    const int r = int(rows.size());
    const bool several = r >= 2;
    int e = -1, f = -1, l = -1, nm = -1;
    bool h = false;
    const auto contains = [](const QString &t, const char *what) { return t.contains(QLatin1String(what), Qt::CaseInsensitive); };
    const auto equals = [](const QString &t, const char *what) { return t.compare(QLatin1String(what), Qt::CaseInsensitive) == 0; };
    const QStringList second = several ? rows.at(1).split(ValueSeparator) : QStringList();
    for (int i = 0; i < r; ++i) {
        // Past the first row only the address column is looked for.
        if (i > 0 && e != -1)
            break;
        const QStringList values = rows.at(i).split(ValueSeparator);
        for (int c = 0; c < values.size(); ++c) {
            const QString &t = values.at(c);
            if (e == -1) {
                if (i == 0 && (contains(t, "email") || contains(t, "e-mail")) && several && c < second.size() &&
                    modExtLib::IsValidEmail(second.at(c))) {
                    e = c;
                    out.captions[c] = Email;
                    h = true;
                }
                if (e == -1 && modExtLib::IsValidEmail(t)) {
                    e = c;
                    out.captions[c] = Email;
                }
            }
            if (i != 0 || !several)
                continue;
            if (f == -1 && nm == -1 && (contains(t, "first name") || contains(t, "firstname") || equals(t, "first"))) {
                f = c;
                out.captions[c] = FirstName;
            }
            if (l == -1 && nm == -1 && (contains(t, "last name") || contains(t, "lastname") || equals(t, "last"))) {
                l = c;
                out.captions[c] = LastName;
            }
            if (l == -1 && f == -1 && nm == -1 &&
                (contains(t, "fullname") || contains(t, "full name") || contains(t, "contact") || equals(t, "name"))) {
                nm = c;
                out.captions[c] = FullName;
            }
        }
    }
    out.emailColumn = e;
    out.headerRow = h || nm >= 0 || f >= 0 || l >= 0;
    return out;
}

QString FieldsOf(const QList<Column> &columns)
{
    QStringList entries;
    for (const Column &c : columns) {
        if (c.caption.compare(Ignore, Qt::CaseInsensitive) == 0)
            continue;
        entries << (c.type > -1 ? c.caption + QLatin1Char('\t') + QString::number(c.type) : c.caption);
    }
    return entries.join(ValueSeparator);
}

QString HandOverText(const QStringList &rows, const QList<Column> &columns)
{
    QList<int> mapped;
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).caption.compare(Ignore, Qt::CaseInsensitive) != 0)
            mapped << i;
    qsizetype size = rows.size();
    for (const QString &row : rows)
        size += row.size();
    // Written into one text as it goes: a list per row and a join per record cost more than the
    // copying itself.
    QString text;
    text.reserve(size);
    QList<QStringView> values;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0)
            text += RecordSeparator;
        cutValues(rows.at(r), values);
        bool first = true;
        for (const int p : mapped) {
            if (p >= values.size())
                break; // the row ends before this column: no separators for what it lacks
            if (!first)
                text += ValueSeparator;
            first = false;
            text += values.at(p);
        }
    }
    return text;
}

QString HandOverPath()
{
    return modBrevant::GetFolder(modBrevant::HandOverFolder) + QStringLiteral("~import.txt");
}

void WriteHandOver(const QString &text)
{
    // Written whole or not at all: a failed write never leaves half a file, nor an older one.
    const QString source = QStringLiteral("frmImport_cmdOK_Click");
    QFile::remove(HandOverPath());
    WholeFile file(HandOverPath());
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
    StopPoint::reach("import-hand-over-writing"); // under its temporary name
    try {
        file.commit(source);
    } catch (const BvnError &e) {
        // A full disk is told as one, with the file.
        if (e.number() == BvnErr::DiskFull)
            throw;
        throw BvnError(75, QStringLiteral("Path/File access error"), source);
    }
}

QString ReadHandOver()
{
    QFile file(HandOverPath());
    if (!file.open(QIODevice::ReadOnly))
        throw BvnError(53, QStringLiteral("File not found"), QStringLiteral("frmBrevant_cmdImportMembers_Click"));
    return QString::fromUtf8(file.readAll());
}

namespace {

bool plainInFieldName(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
}

// The name as typing leaves it in the name box: what a field name may not hold never gets in.
QString typedFieldName(const QString &name)
{
    QString out;
    for (const QChar c : name)
        if (plainInFieldName(c))
            out += c;
    return out;
}

}

QString CleanFieldName(const QString &name)
{
    QString out = name;
    for (QChar &c : out) {
        if (!plainInFieldName(c))
            c = QLatin1Char('_');
    }
    return out;
}

bool FieldNameConflicts(const QString &name, const QStringList &taken)
{
    if (name.startsWith(QLatin1Char('_')))
        return true;
    for (const QString &t : taken)
        for (const QString &form : {t, CleanFieldName(t), typedFieldName(t)})
            if (!form.isEmpty() && name.compare(form, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void AddNewColumns(const Db &db, QStringList &mapping)
{
    for (QString &entry : mapping) {
        if (!entry.contains(QLatin1Char('\t')))
            continue;
        const QString name = modExtLib::TextBefore(entry, QStringLiteral("\t"));
        const QString code = modExtLib::TextAfter(entry, QStringLiteral("\t"));
        QString definition;
        if (code == QLatin1String("0"))
            definition = Db::columnDefinition(DbType::Text, 255);
        else if (code == QLatin1String("1"))
            definition = Db::columnDefinition(DbType::Long) + QStringLiteral(" DEFAULT 0");
        else if (code == QLatin1String("2"))
            definition = Db::columnDefinition(DbType::Double) + QStringLiteral(" DEFAULT 0");
        else if (code == QLatin1String("3"))
            definition = Db::columnDefinition(DbType::Date);
        if (!definition.isEmpty()) {
            if (name.startsWith(QLatin1Char('_')) || db.hasField(QStringLiteral("Member"), name))
                throw BvnError(3191, QStringLiteral("Cannot define field more than once."), QStringLiteral("frmBrevant_cmdImportMembers_Click"));
            db.exec(QStringLiteral("ALTER TABLE [Member] ADD COLUMN %1 %2").arg(Db::quoteName(name), definition));
        }
        entry = name;
    }
}

int ProgressOf(int i, int last)
{
    if (last <= 0)
        return 100;
    return int(double(i) / double(last) * 75) + 25;
}

}
