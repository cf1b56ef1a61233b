/*
 * Turns a typed member condition into SQL text with a matching list of bound values. Translate
 * reads the field names of Member and hands them with the condition to a Parser, whose constructor
 * cuts the text into tokens and whose parse method walks them once by recursive descent. The
 * methods return pieces of SQL and append values to one shared list as they go, so the order of
 * the walk is the order of the '?' marks. Whatever does not fit ends in refuse, which throws.
 * LikeLiteral and QuotedText work the other way, preparing plain text for use inside a condition.
 */
#include "main/members/modMemberCriteria.h"

#include "platform/BvnError.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"

#include <QDateTime>
#include <QRegularExpression>

namespace modMemberCriteria {

namespace {

constexpr long SyntaxError = 3075; // the number Jet gave a condition it could not read

// Word is a bare identifier and may be a keyword; Name came in brackets and is not tested as one,
// so a field called Not or Like can be reached as [Not] or [Like].
enum class Tok { End, LParen, RParen, Op, Word, Name, Number, Text, Date };

// The text is stored without its brackets, quotes or # signs, so kind alone tells the word City
// from the text "City".
struct Token {
    Tok kind = Tok::End;
    QString text;
};

// Being noreturn, it lets field and operand end in a refusal without a return value.
[[noreturn]] void refuse(const QString &condition, const QString &why)
{
    throw BvnError(SyntaxError, QStringLiteral("Syntax error in the member condition '%1': %2").arg(condition, why),
                   QStringLiteral("modMemberCriteria_Translate"));
}

// Cuts the whole condition before any parsing, so an unknown character is refused wherever it
// stands. Each branch must leave i beyond what it took, or the loop would not end.
QList<Token> tokenize(const QString &s)
{
    QList<Token> out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            out.push_back({c == QLatin1Char('(') ? Tok::LParen : Tok::RParen, QString(c)});
            ++i;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
            QString op(c);
            // A second sign is taken at once, so that <= becomes one token and not < followed by
            // =. Only < can be followed by > in this way.
            if (i + 1 < n && (s.at(i + 1) == QLatin1Char('=') || (c == QLatin1Char('<') && s.at(i + 1) == QLatin1Char('>'))))
                op += s.at(++i);
            out.push_back({Tok::Op, op});
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int close = s.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                refuse(s, QStringLiteral("a [ without ]"));
            out.push_back({Tok::Name, s.mid(i + 1, close - i - 1)});
            i = close + 1;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            QString text;
            ++i;
            // A doubled quote stands for one quote and the text goes on; a single one ends it.
            // 'it''s' gives it's. The other kind of quote is an ordinary character inside the
            // text.
            for (;;) {
                if (i >= n)
                    refuse(s, QStringLiteral("a text without its closing quote"));
                if (s.at(i) == c) {
                    if (i + 1 < n && s.at(i + 1) == c) {
                        text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s.at(i++);
            }
            out.push_back({Tok::Text, text});
        } else if (c == QLatin1Char('#')) {
            const int close = s.indexOf(QLatin1Char('#'), i + 1);
            if (close < 0)
                refuse(s, QStringLiteral("a date without its closing #"));
            out.push_back({Tok::Date, s.mid(i + 1, close - i - 1)});
            // A minus or a point starts a number only with a digit right behind it: -5 and .5 are
            // numbers, while "- 5" is refused because the lone minus fits no branch.
            i = close + 1;
        } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i + 1 < n && s.at(i + 1).isDigit())) {
            int j = i + 1;
            while (j < n && (s.at(j).isDigit() || s.at(j) == QLatin1Char('.')))
                ++j;
            out.push_back({Tok::Number, s.mid(i, j - i)});
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i + 1;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')))
                ++j;
            out.push_back({Tok::Word, s.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('.')) {
            out.push_back({Tok::Op, QStringLiteral(".")});
            ++i;
        } else {
            refuse(s, QStringLiteral("the character '%1'").arg(c));
        }
    }
    // The closing End token lets the parser look ahead without testing for the end of the list. A
    // method that consumes End refuses at once, so m_pos is not read beyond it.
    out.push_back({Tok::End, QString()});
    return out;
}

// A Jet Like pattern as a SQLite one with '\' as its escape character.
QString likePattern(const QString &jet)
{
    // Wildcards are exchanged, and characters that only SQLite treats as special are escaped: a*_?
    // becomes a%\__, where the last underscore is the wildcard made from the question mark.
    QString out;
    for (int i = 0; i < jet.size(); ++i) {
        const QChar c = jet.at(i);
        if (c == QLatin1Char('*')) {
            out += QLatin1Char('%');
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('_');
        } else if (c == QLatin1Char('[') && i + 2 < jet.size() && jet.at(i + 2) == QLatin1Char(']')) {
            // [*] and the like: one character taken literally
            const QChar lit = jet.at(i + 1);
            // The character between the brackets may be special to SQLite although it is meant
            // literally: [%] becomes \%, while [*] becomes a plain *.
            if (lit == QLatin1Char('%') || lit == QLatin1Char('_') || lit == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += lit;
            i += 2;
        } else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

// One method stands for each level of precedence, from orExpr, the loosest, down to operand. An
// object serves one parse, since m_pos and m_values are not reset.
class Parser
{
public:
    Parser(const QString &condition, QStringList fields)
        : m_condition(condition), m_tokens(tokenize(condition)), m_fields(std::move(fields))
    {
    }

    SqlCondition parse()
    {
        SqlCondition out;
        out.sql = orExpr();
        // Tokens left over mean that the condition was only partly understood. In "City = 'A' Zip"
        // the comparison is complete at 'A', and Zip is refused here.
        if (peek().kind != Tok::End)
            refuse(m_condition, QStringLiteral("'%1' after the end").arg(peek().text));
        out.values = m_values;
        return out;
    }

private:
    const Token &peek() const { return m_tokens.at(m_pos); }
    Token next() { return m_tokens.at(m_pos++); }
    bool isWord(const char *word) const
    {
        return peek().kind == Tok::Word && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // No parentheses are added, because SQLite also binds AND tighter than OR, and those typed are
    // kept by primary. The result can therefore have an OR at its top level, and a caller that
    // joins it to another condition must enclose it.
    QString orExpr()
    {
        QString sql = andExpr();
        while (isWord("OR")) {
            next();
            sql += QStringLiteral(" OR ") + andExpr();
        }
        return sql;
    }

    QString andExpr()
    {
        QString sql = notExpr();
        while (isWord("AND")) {
            next();
            sql += QStringLiteral(" AND ") + notExpr();
        }
        return sql;
    }

    // Calls itself, so repeated NOTs are kept one by one. In SQLite NOT binds looser than a
    // comparison, so NOT before a field and its comparison negates the whole of it.
    QString notExpr()
    {
        if (isWord("NOT")) {
            next();
            return QStringLiteral("NOT ") + notExpr();
        }
        return primary();
    }

    // Reads a group in parentheses or one test. The left operand is read first, so its value, if
    // it has one, is bound ahead of that of the right side.
    QString primary()
    {
        if (peek().kind == Tok::LParen) {
            next();
            const QString inner = orExpr();
            if (next().kind != Tok::RParen)
                refuse(m_condition, QStringLiteral("a ( without )"));
            return QLatin1Char('(') + inner + QLatin1Char(')');
        }
        const QString left = operand();
        if (isWord("IS")) {
            next();
            bool negated = false;
            if (isWord("NOT")) {
                next();
                negated = true;
            }
            if (!isWord("NULL"))
                refuse(m_condition, QStringLiteral("Is without Null"));
            next();
            return left + (negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        }
        bool negated = false;
        if (isWord("NOT")) {
            next();
            negated = true;
        }
        if (isWord("LIKE")) {
            next();
            const Token pattern = next();
            if (pattern.kind != Tok::Text)
                refuse(m_condition, QStringLiteral("Like needs a quoted pattern"));
            m_values << likePattern(pattern.text);
            return left + (negated ? QStringLiteral(" NOT LIKE ? ESCAPE '\\'") : QStringLiteral(" LIKE ? ESCAPE '\\'"));
        }
        // After an operand NOT can only belong to LIKE; NOT before a whole comparison has been
        // taken by notExpr.
        if (negated)
            refuse(m_condition, QStringLiteral("Not before a comparison"));
        // The operator enters the SQL as typed. That works because tokenize makes an Op only of
        // comparison signs and of the dot, and the dot is turned away here.
        const Token op = next();
        if (op.kind != Tok::Op || op.text == QLatin1String("."))
            refuse(m_condition, QStringLiteral("a comparison was expected"));
        return left + QLatin1Char(' ') + op.text + QLatin1Char(' ') + operand();
    }

    // The typed name is only compared; the spelling put into the SQL is the table's own, so [city]
    // yields the quoted name City when the table has it so.
    QString field(const QString &name)
    {
        for (const QString &f : m_fields)
            if (f.compare(name, Qt::CaseInsensitive) == 0)
                return QStringLiteral("[Member].") + Db::quoteName(f);
        refuse(m_condition, QStringLiteral("'%1' is no field of the members").arg(name));
    }

    // Serves both sides of a comparison, so "12 = MemberID" and a comparison of two fields are
    // accepted as well.
    QString operand()
    {
        const Token t = next();
        switch (t.kind) {
        case Tok::Number:
            if (t.text.contains(QLatin1Char('.')))
                m_values << t.text.toDouble();
            else
                m_values << t.text.toLongLong();
            return QStringLiteral("?");
        case Tok::Text:
            m_values << t.text;
            return QStringLiteral("?");
        case Tok::Date: {
            bool ok = false;
            // Slashes are first turned into dashes, so 2024/03/05 is tried as 2024-03-05; only
            // when that fails is the text tried as typed.
            QDateTime when = VB::ParseDate(t.text.trimmed().replace(QLatin1Char('/'), QLatin1Char('-')), &ok);
            if (!ok)
                when = VB::ParseDate(t.text.trimmed(), &ok);
            if (!ok)
                refuse(m_condition, QStringLiteral("'%1' is no date").arg(t.text));
            m_values << VB::IsoDateTime(when);
            return QStringLiteral("?");
        }
        case Tok::Name:
        case Tok::Word: {
            // Only the bare words are truth values; [True] in brackets is looked up as a field.
            if (t.kind == Tok::Word && (t.text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                                        t.text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)) {
                m_values << (t.text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? VB::True : VB::False);
                return QStringLiteral("?");
            }
            QString name = t.text;
            // [Member].[City] arrives as three tokens: the table name is checked and dropped, and
            // City goes on to field, which puts [Member] in front of every field itself.
            if (peek().kind == Tok::Op && peek().text == QLatin1String(".")) {
                if (name.compare(QLatin1String("Member"), Qt::CaseInsensitive) != 0)
                    refuse(m_condition, QStringLiteral("'%1' is no table of the members").arg(name));
                next();
                const Token f = next();
                if (f.kind != Tok::Name && f.kind != Tok::Word)
                    refuse(m_condition, QStringLiteral("a field name was expected"));
                name = f.text;
            }
            return field(name);
        }
        default:
            refuse(m_condition, QStringLiteral("a field or value was expected"));
        }
    }

    QString m_condition;
    QList<Token> m_tokens;
    QStringList m_fields;
    QVariantList m_values;
    int m_pos = 0;
};

}

SqlCondition Translate(const Db &db, const QString &condition)
{
    // A blank condition gives an empty SqlCondition, for which isEmpty is true, and not a syntax
    // error.
    if (condition.trimmed().isEmpty())
        return {};
    QStringList fields;
    for (const Db::Field &f : db.fields(QStringLiteral("Member")))
        fields << f.name;
    return Parser(condition, fields).parse();
}

QString LikeLiteral(const QString &text)
{
    // Each special character is wrapped in brackets, which likePattern later undoes: 5*[ becomes
    // 5[*][[] and then 5*[ again. % and _ stay as they are, since likePattern escapes them.
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('['))
            out += QLatin1Char('[') + QString(c) + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

QString QuotedText(const QString &text)
{
    // Produces what tokenize reads back as one text. For a Like pattern LikeLiteral has to be
    // applied first, because the quotes added here are not part of the pattern.
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

}
