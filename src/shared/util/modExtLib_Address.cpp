#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Text.h"

#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "platform/VBCompat.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

// The reserved words of the query language the member fields were first named under.
// Searched as one text, so a part of an entry (such as "ID" in "TableID") also counts.
const QString kReservedWords = QStringLiteral(
    "ADD,ALL,Alphanumeric,ALTER,And,ANY,AS,ASC,AUTOINCREMENT,Avg,Between,BINARY,BIT,BOOLEAN,BY,BYTE,CHAR,"
    "CHARACTER,COLUMN,CONSTRAINT,Count,COUNTER,CREATE,CURRENCY,DATABASE,DATE,DATETIME,DELETE,DESC,DISALLOW,"
    "DISTINCT,DISTINCTROW,DOUBLE,DROP,Eqv,EXISTS,FLOAT,FLOAT4,FLOAT8,FOREIGN,FROM,GENERAL,GROUP,HAVING,"
    "IEEEDOUBLE,IEEESINGLE,IGNORE,Imp,IN,INDEX,INNER,INSERT,INT,Long,INTEGER2,INTEGER4,INTO,Is,JOIN,KEY,Left,"
    "Level,Like,LOGICAL,LOGICAL1,LONG,LONGBINARY,LONGTEXT,Max,MEMO,Min,Mod,MONEY,Not,NULL,NUMBER,OLEOBJECT,"
    "ON,OPTION,Or,ORDER,Outer,OWNERACCESS,PARAMETERS,PERCENT,PIVOT,PRIMARY,PROCEDURE,REAL,REFERENCES,RIGHT,"
    "SELECT,SET,SHORT,SINGLE,SMALLINT,SOME,StDev,StDevP,STRING,Sum,TABLE,TableID,TEXT,TIME,TIMESTAMP,TOP,"
    "TRANSFORM,UNION,UNIQUE,UPDATE,VALUE,VALUES,Var,VARBINARY,VARCHAR,VarP,ginWhere,WITH,Xor,YESNO");

// SQLite's own keywords: a field of such a name must be quoted too.
bool isSqliteKeyword(const QString &name)
{
    static const QStringList keywords = QStringLiteral(
        "ABORT ACTION ADD AFTER ALL ALTER ALWAYS ANALYZE AND AS ASC ATTACH AUTOINCREMENT BEFORE BEGIN BETWEEN BY "
        "CASCADE CASE CAST CHECK COLLATE COLUMN COMMIT CONFLICT CONSTRAINT CREATE CROSS CURRENT CURRENT_DATE "
        "CURRENT_TIME CURRENT_TIMESTAMP DATABASE DEFAULT DEFERRABLE DEFERRED DELETE DESC DETACH DISTINCT DO DROP "
        "EACH ELSE END ESCAPE EXCEPT EXCLUDE EXCLUSIVE EXISTS EXPLAIN FAIL FILTER FIRST FOLLOWING FOR FOREIGN FROM "
        "FULL GENERATED GLOB GROUP GROUPS HAVING IF IGNORE IMMEDIATE IN INDEX INDEXED INITIALLY INNER INSERT "
        "INSTEAD INTERSECT INTO IS ISNULL JOIN KEY LAST LEFT LIKE LIMIT MATCH MATERIALIZED NATURAL NO NOT NOTHING "
        "NOTNULL NULL NULLS OF OFFSET ON OR ORDER OTHERS OUTER OVER PARTITION PLAN PRAGMA PRECEDING PRIMARY QUERY "
        "RAISE RANGE RECURSIVE REFERENCES REGEXP REINDEX RELEASE RENAME REPLACE RESTRICT RETURNING RIGHT ROLLBACK "
        "ROW ROWS SAVEPOINT SELECT SET TABLE TEMP TEMPORARY THEN TIES TO TRANSACTION TRIGGER UNBOUNDED UNION "
        "UNIQUE UPDATE USING VACUUM VALUES VIEW VIRTUAL WHEN WHERE WINDOW WITH WITHOUT")
                                           .split(u' ');
    return keywords.contains(name.toUpper());
}

// Public web-mail services: accounts there are not set up in a mail program.
const char *const kWebMailDomains[] = {"hotmail.com", "yahoo.com", "msn.com", "aol.com", "gmail.com"};

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool onlyLettersDigitsAnd(const QString &text, const QString &others, bool digits = true)
{
    for (const QChar c : text) {
        if (isAsciiLetter(c) || (digits && c >= u'0' && c <= u'9') || others.contains(c))
            continue;
        return false;
    }
    return true;
}

// Back-quotes, not double quotes: SQLite takes an unknown double-quoted name for a text
// value, where a back-quoted one is always a name.
QString quotedIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(u'`', QLatin1String("``"));
    return u'`' + inner + u'`';
}

// A blank, and what stands between the addresses of a list or around an address: brackets,
// quotes, slashes and the like. A comma parts the addresses of a list as a semicolon does.
bool partsWordsAsABlank(char16_t c)
{
    switch (c) {
    case u' ':
    case u'/':
    case u'\\':
    case u'>':
    case u'<':
    case u'(':
    case u')':
    case u']':
    case u'[':
    case u'&':
    case u';':
    case u',':
    case u'\t':
    case u'"':
        return true;
    default:
        return false;
    }
}

void reportInvalid(const QString &prompt, const QString &title, bool &cancel)
{
    MessageBox::show(prompt, MessageBox::OKOnly | MessageBox::Exclamation, title);
    cancel = true;
}

}

namespace modExtLib {

bool IsValidEmail(const QString &textIn)
{
    const QString text = modExtLib::TrimSpaces(textIn);
    if (text.isEmpty())
        return false;
    const qsizetype at = text.indexOf(u'@');
    const qsizetype dot = text.lastIndexOf(u'.');
    if (at < 0 || dot < 0 || at > dot)
        return false;
    const QString local = text.left(at);
    const QString domain = text.mid(at + 1, dot - at - 1);
    const QString top = text.mid(dot + 1);
    if (local.isEmpty() || domain.isEmpty() || top.isEmpty())
        return false;
    return onlyLettersDigitsAnd(local, QStringLiteral("&'()-._")) && onlyLettersDigitsAnd(domain, QStringLiteral("&-._"))
           && onlyLettersDigitsAnd(top, QString(), false);
}

QString ExtractEmailAddresses(QString textIn, const QString &separator)
{
    // One pass over the text, each character looked at once whatever the text's shape (a reply
    // of millions of short lines is millions of separators). A word ends at a blank and at each
    // character or sequence that parts words as a blank does; what it is parted by is decided
    // from the text as it stands:
    // - a full stop followed by a blank or by a line end parts words (the end of a sentence),
    //   and otherwise only when it ends "www." (the start of a web address, which then goes whole);
    // - a colon parts words, and "mailto:" goes whole;
    // - a line end parts words: CR LF, and an LF or a CR alone, as a part decoded from base64 or
    //   quoted-printable keeps the line ends its sender wrote;
    // - the characters of partsWordsAsABlank.
    const QStringView text(textIn);
    const qsizetype size = text.size();
    QStringList found;
    QSet<QString> seen; // what is found, in small letters
    qsizetype start = 0;
    const auto wordUntil = [&](qsizetype end) {
        if (end <= start)
            return;
        const QStringView word = text.sliced(start, end - start);
        // Only a word with an "@" can be an address.
        if (!word.contains(u'@'))
            return;
        const QString part = word.toString();
        if (!IsValidEmail(part))
            return;
        // Whole addresses compared: bob@x.com is not dropped because jimbob@x.com came first.
        // An address is plain ASCII, so small letters compare it as case-blind equality does.
        QString key = part.toLower();
        if (seen.contains(key))
            return;
        seen.insert(std::move(key));
        found << part;
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        qsizetype wordEnd = i;
        bool parts = false;
        switch (c) {
        case u'.':
            if (i + 1 < size && (text[i + 1] == u' ' || text[i + 1] == u'\r' || text[i + 1] == u'\n')) {
                parts = true;
            } else if (text.first(i).endsWith(u"www")) {
                parts = true;
                wordEnd = i - 3;
            }
            break;
        case u':':
            parts = true;
            if (text.first(i).endsWith(u"mailto"))
                wordEnd = i - 6;
            break;
        case u'\r':
        case u'\n':
            parts = true;
            break;
        default:
            parts = partsWordsAsABlank(c);
            break;
        }
        if (parts) {
            wordUntil(wordEnd);
            start = i + 1;
        }
    }
    wordUntil(size);
    return found.join(separator);
}

QString SplitAddress(const QString &text, QString &displayName)
{
    QString name = modExtLib::TextBefore(text, QStringLiteral("<"));
    name.remove(u'"');
    name = modExtLib::TrimSpaces(name);
    if (!name.contains(u'@'))
        displayName = name;
    QString address = modExtLib::TextAfterLast(text, QStringLiteral(" "));
    address.remove(u'<');
    address.remove(u'>');
    return modExtLib::TrimSpaces(address);
}

QString CleanAddress(const QString &text)
{
    QString out = text;
    for (qsizetype space = out.indexOf(u' '); space >= 0; space = out.indexOf(u' '))
        out = out.mid(space + 1);
    out.remove(u'<');
    out.remove(u'>');
    return modExtLib::TrimSpaces(out);
}

bool IsNotWebMail(const QString &server)
{
    for (const char *domain : kWebMailDomains) {
        if (server.contains(QLatin1String(domain), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool IsReservedWord(const QString &name)
{
    return kReservedWords.contains(name, Qt::CaseInsensitive);
}

QString BracketFieldName(const QString &name)
{
    if (name.isEmpty() || name.contains(QChar(0)))
        throw BvnError(BvnErr::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"),
                       QStringLiteral("modExtLib_BracketFieldName"));
    if (name.contains(u'[')) {
        const bool bracketedOnce = name.size() > 2 && name.startsWith(u'[') && name.endsWith(u']')
                                   && name.count(u'[') == 1 && name.count(u']') == 1;
        return bracketedOnce ? name : quotedIdentifier(name);
    }
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const bool needsQuotes = IsReservedWord(name) || !plain.match(name).hasMatch() || isSqliteKeyword(name);
    if (!needsQuotes)
        return name;
    return name.contains(u']') ? quotedIdentifier(name) : u'[' + name + u']';
}

QString LikePattern(const QString &typed)
{
    QString out;
    out.reserve(typed.size() + 2);
    for (const QChar c : typed) {
        if (c == u'*')
            out += u'%';
        else if (c == u'?')
            out += u'_';
        else if (c == u'%' || c == u'_' || c == u'\\')
            out += u'\\' + QString(c);
        else
            out += c;
    }
    return out;
}

SqlCondition BuildFieldCondition(const QString &fieldName, qint32 fieldType, const QString &value, bool &cancel,
                                 const QString &op)
{
    const QString field = BracketFieldName(fieldName);
    const QString upperOp = op.trimmed().toUpper();
    SqlCondition c;
    switch (fieldType) {
    case FieldType::YesNo:
        if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            c = {field + QLatin1String(" = ?"), {VB::True}};
        else if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            c = {field + QLatin1String(" = ?"), {VB::False}};
        else
            reportInvalid(QStringLiteral("Must be True or False"), QStringLiteral("Invalid Entry"), cancel);
        return c;

    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double: {
        if (!modExtLib::IsDigits(value)) {
            reportInvalid(QStringLiteral("Not a valid number"), QStringLiteral("Invlid Number"), cancel);
            return c;
        }
        bool fits = false;
        const qlonglong n = value.toLongLong(&fits);
        c = {field + QLatin1String(" = ?"), {fits ? QVariant(n) : QVariant(value.toDouble())}};
        return c;
    }

    case FieldType::DateTime: {
        bool ok = false;
        const QDate day = VB::ParseDate(value, &ok).date();
        if (!ok || !day.isValid()) {
            reportInvalid(QStringLiteral("Not a valid date"), QStringLiteral("Invalid Date"), cancel);
            return c;
        }
        const QString start = VB::IsoDateTime(QDateTime(day, QTime(0, 0)));
        if (upperOp == QLatin1String("BETWEEN") || upperOp == QLatin1String("LIKE")) {
            // Any time on that day matches.
            const QString next = VB::IsoDateTime(QDateTime(day.addDays(1), QTime(0, 0)));
            c = {field + QLatin1String(" BETWEEN ? AND ?"), {start, next}};
        } else {
            c = {field + QLatin1String(" = ?"), {start}};
        }
        return c;
    }

    case FieldType::Text: {
        static const QStringList comparisons = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                                QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">=")};
        const QString likeEscaped = QStringLiteral(" LIKE ? ESCAPE '\\'");
        if (upperOp == QLatin1String("BEGINNING"))
            c = {field + likeEscaped, {LikePattern(value) + u'%'}};
        else if (upperOp == QLatin1String("ANY"))
            c = {field + likeEscaped, {u'%' + LikePattern(value) + u'%'}};
        else if (upperOp == QLatin1String("LIKE"))
            c = {field + likeEscaped, {LikePattern(value)}};
        else if (comparisons.contains(upperOp))
            c = {field + u' ' + upperOp + QLatin1String(" ?"), {value}};
        else
            throw BvnError(BvnErr::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"),
                           QStringLiteral("modExtLib_BuildFieldCondition"));
        return c;
    }

    default:
        return c;
    }
}

}
