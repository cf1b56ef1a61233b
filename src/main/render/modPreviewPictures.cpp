/*
 * Swaps the web addresses of library pictures in a page for the file addresses of their local
 * copies. Copies reads the Cache rows into a hash keyed by compared address, and WithCopies scans
 * a page and looks its picture addresses up in that hash. Both sides go through ComparedForm, so a
 * change to it alters the stored keys and the lookups together. Nothing is kept between calls
 * except the two compiled patterns.
 */
#include "main/render/modPreviewPictures.h"

#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QUrl>

namespace modPreviewPictures {

namespace {

bool onTheWeb(const QString &address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// An attribute's value as the browser reads it: the entities an address can hold decoded.
QString attributeValue(const QString &raw)
{
    QString value = raw;
    value.replace(QLatin1String("&amp;"), QLatin1String("&"), Qt::CaseInsensitive);
    value.replace(QLatin1String("&#38;"), QLatin1String("&"));
    return value;
}

}

QString ComparedForm(const QString &address)
{
    QString form = address.trimmed().toLower();
    form.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype scheme = form.indexOf(QLatin1String("://"));
    const qsizetype from = scheme < 0 ? 0 : scheme + 3;
    QString rest = form.mid(from);
    // One pass turns four slashes into two, hence the loop.
    while (rest.contains(QLatin1String("//")))
        rest.replace(QLatin1String("//"), QLatin1String("/"));
    return form.left(from) + rest;
}

QHash<QString, QString> Copies(const Db &db)
{
    QHash<QString, QString> copies;
    if (!db.isOpen())
        return copies;
    const QString cache = QFileInfo(db.path()).absolutePath() + QStringLiteral("/Cache/");
    const QList<QSqlRecord> rows = db.rows(
        QStringLiteral("SELECT CacheName, PublishLocation, PublishName FROM Cache WHERE CacheType = ? ORDER BY CacheID"),
        {modSchema::CacheType::Picture});
    for (const QSqlRecord &row : rows) {
        const QString cacheName = row.value(0).toString();
        QString location = row.value(1).toString();
        const QString name = row.value(2).toString();
        location.replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (location.endsWith(QLatin1Char('/')))
            location.chop(1);
        const QString web = location + QLatin1Char('/') + name;
        // A name that would lead out of the Cache folder names no copy of the library.
        if (name.isEmpty() || !onTheWeb(location) || cacheName.isEmpty() || cacheName.contains(QLatin1Char('/')))
            continue;
        const QString file = cache + cacheName;
        // A row without its file is skipped before its key is taken, so a later row of the same
        // address can still supply a copy.
        if (!QFileInfo(file).isFile())
            continue;
        const QString key = ComparedForm(web);
        if (!copies.contains(key)) // the first row of an address wins, as the library lists it
            copies.insert(key, QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
    }
    return copies;
}

QByteArray WithCopies(const QByteArray &page, const QHash<QString, QString> &copies)
{
    if (copies.isEmpty() || page.isEmpty())
        return QByteArray();
    // Latin-1 maps each byte to one character and back, so the page's own encoding is kept.
    const QString text = QString::fromLatin1(page);
    // Each pattern has three groups for the value, of which one takes part in a match:
    // double-quoted, single-quoted or bare.
    static const QRegularExpression attribute(
        QStringLiteral("\\b(?:src|background)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression styleUrl(QStringLiteral("\\burl\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^)\\s\"']+))\\s*\\)"),
                                             QRegularExpression::CaseInsensitiveOption);
    struct Change {
        qsizetype start, length;
        QString with;
    };
    // The offsets refer to the unchanged text, so both patterns must finish before the first
    // replacement is made.
    QList<Change> changes;
    for (const QRegularExpression *pattern : {&attribute, &styleUrl}) {
        for (auto it = pattern->globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            for (int quote = 1; quote <= 3; ++quote) {
                if (m.capturedStart(quote) < 0)
                    continue;
                const auto copy = copies.constFind(ComparedForm(attributeValue(m.captured(quote))));
                if (copy == copies.constEnd())
                    break;
                QString with = copy.value();
                with.replace(QLatin1Char('&'), QLatin1String("&amp;"));
                // The captured range leaves out the quotes, so they stay around the new value; a
                // bare value gets a pair of its own.
                if (quote == 1)
                    with.replace(QLatin1Char('"'), QLatin1String("%22"));
                else if (quote == 2)
                    with.replace(QLatin1Char('\''), QLatin1String("%27"));
                else
                    with = QLatin1Char('"') + QString(with).replace(QLatin1Char('"'), QLatin1String("%22")) + QLatin1Char('"');
                changes.append({m.capturedStart(quote), m.capturedLength(quote), with});
                break;
            }
        }
    }
    if (changes.isEmpty())
        return QByteArray();
    // Changes are applied from the back to the front: with starts 50 and 10, a longer address put
    // in at 50 leaves offset 10 valid.
    std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.start > b.start; });
    QString shown = text;
    for (const Change &c : changes)
        shown.replace(c.start, c.length, c.with);
    // The inserted addresses are percent-encoded ASCII, so Latin-1 can hold them and the other
    // characters return to their original bytes.
    return shown.toLatin1();
}

}
