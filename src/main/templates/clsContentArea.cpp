/*
 * Turns a content area into one text record and back. The record holds nine fields parted by
 * quotes, then the settings of each subtemplate, led by the separator. Settings writes the fields
 * in a fixed order, and setSettings reads them in the same order, putting a default where a value
 * fails its check.
 */
#include "main/templates/clsContentArea.h"

#include "shared/settings/SettingsText.h"

using SettingsText::readLong;
using SettingsText::textAfter;
using SettingsText::textBefore;

const QString &clsContentArea::SubtemplateSeparator()
{
    static const QString separator = QStringLiteral("$Subtemplate$");
    return separator;
}

// The first flagged subtemplate wins; nullptr comes back when none is flagged.
std::shared_ptr<clsSubtemplate> clsContentArea::DefaultSubtemplate() const
{
    for (const auto &s : subTemplates)
        if (s->DefaultSubtemplate)
            return s;
    return nullptr;
}

QString clsContentArea::Settings() const
{
    const QChar q = QLatin1Char('"');
    QString out = ContentAreaName + q + QString::number(BackgroundColor) + q + QString::number(TextColor) + q +
                  QString::number(LinkColor) + q + QString::number(ShowTitles) + q + QString::number(BackToTop) + q +
                  QString::number(MaxWidth) + q + FontName + q + QString::number(FontSize);
    for (const auto &s : subTemplates)
        out += SubtemplateSeparator() + s->Settings();
    return out;
}

void clsContentArea::setSettings(const QString &record)
{
    const QString &sep = SubtemplateSeparator();
    const bool hasList = record.contains(sep, Qt::CaseInsensitive);
    QString rest = hasList ? textBefore(record, sep) : record;
    QString list = hasList ? textAfter(record, sep) : QString();

    const QString quote = QStringLiteral("\"");
    // Takes one field off the front of rest, so the calls below must keep the order of Settings. A
    // rejected value still uses up its field.
    auto next = [&rest, &quote]() {
        const QString field = textBefore(rest, quote);
        rest = textAfter(rest, quote);
        return field;
    };
    qint32 n = 0;
    ContentAreaName = next();
    BackgroundColor = readLong(next(), n) ? n : -1;
    TextColor = readLong(next(), n) ? n : -1;
    LinkColor = readLong(next(), n) ? n : -1;
    ShowTitles = readLong(next(), n) && (n == 0 || n == 1) ? n : 1;
    BackToTop = readLong(next(), n) && (n == 0 || n == 1) ? n : 1;
    // A width of 50 becomes 0, while 51 is kept.
    MaxWidth = readLong(next(), n) && n > 50 ? n : 0;
    const QString font = next();
    FontName = font.size() >= 4 ? font : QStringLiteral("Arial");
    FontSize = readLong(next(), n) && n > 6 ? n : 10;

    // Emptied first, so a second record replaces the old subtemplates.
    subTemplates.Clear();
    while (!list.isEmpty()) {
        subTemplates.AddBySettings(textBefore(list, sep));
        list = textAfter(list, sep);
    }
}
