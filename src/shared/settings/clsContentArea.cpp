#include "shared/settings/clsContentArea.h"

#include "platform/VBCompat.h"
#include "shared/util/modExtLib_Text.h"

using modExtLib::TextAfter;
using modExtLib::TextBefore;

const QString &clsContentArea::SubtemplateSeparator()
{
    static const QString separator = QStringLiteral("$Subtemplate$");
    return separator;
}

std::shared_ptr<clsSubtemplate> clsContentArea::DefaultSubtemplate() const
{
    for (const auto &s : subTemplates)
        if (s->DefaultSubtemplate)
            return s;
    return nullptr;
}

bool clsContentArea::FontNameStandsIn() const
{
    return ShortFontField.has_value() && FontName == QLatin1String("Arial");
}

QString clsContentArea::Settings() const
{
    const QChar q = QLatin1Char('"');
    const QString font = FontNameStandsIn() ? *ShortFontField : FontName;
    QString out = ContentAreaName + q + QString::number(BackgroundColor) + q + QString::number(TextColor) + q +
                  QString::number(LinkColor) + q + QString::number(ShowTitles) + q + QString::number(BackToTop) + q +
                  QString::number(MaxWidth) + q + font + q + QString::number(FontSize);
    for (const auto &s : subTemplates)
        out += SubtemplateSeparator() + s->Settings();
    return out;
}

void clsContentArea::setSettings(const QString &record)
{
    const QString &sep = SubtemplateSeparator();
    const bool hasList = record.contains(sep, Qt::CaseInsensitive);
    QString rest = hasList ? TextBefore(record, sep) : record;
    QString list = hasList ? TextAfter(record, sep) : QString();

    const QString quote = QStringLiteral("\"");
    auto next = [&rest, &quote]() {
        const QString field = TextBefore(rest, quote);
        rest = TextAfter(rest, quote);
        return field;
    };
    // A field that is no number, or not one the field allows, takes its fallback.
    auto nextNumber = [&next](qint32 fallback, auto allowed) {
        const std::optional<qint32> n = VB::TryCLng(next());
        return n && allowed(*n) ? *n : fallback;
    };
    const auto any = [](qint32) { return true; };
    ContentAreaName = next();
    BackgroundColor = nextNumber(-1, any);
    TextColor = nextNumber(-1, any);
    LinkColor = nextNumber(-1, any);
    // A stored flag comes back as it was saved: only 1 shows titles or the link, so a 2 that
    // the list shows as "No" stays "No" when the template is opened again.
    ShowTitles = nextNumber(1, any);
    BackToTop = nextNumber(1, any);
    MaxWidth = nextNumber(0, [](qint32 n) { return n > 50; });
    // A font name of three characters is a name, as the template's area list takes it.
    const QString font = next();
    FontName = font.size() > 2 ? font : QStringLiteral("Arial");
    ShortFontField = font.size() > 2 ? std::nullopt : std::optional<QString>(font);
    FontSize = nextNumber(10, [](qint32 n) { return n > 6; });

    subTemplates.Clear();
    while (!list.isEmpty()) {
        subTemplates.AddBySettings(TextBefore(list, sep));
        list = TextAfter(list, sep);
    }
}
