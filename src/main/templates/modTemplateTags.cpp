#include "main/templates/modTemplateTags.h"

#include "platform/Twips.h"
#include "shared/settings/Db.h"

#include <QBoxLayout>
#include <QPushButton>

#include <algorithm>

namespace modTemplateTags {

QList<Item> HeaderTags()
{
    return {{QStringLiteral("Issue &Name"), QStringLiteral("[bvn_issuename]")},
            {QStringLiteral("Issue &Date"), QStringLiteral("[bvn_issuedate]")},
            {QStringLiteral("Issue &Subtitle"), QStringLiteral("[bvn_issuesubtitle]")},
            {QStringLiteral("&Today's Date"), QStringLiteral("[bvn_today]")},
            {QStringLiteral("&Publication Name"), QStringLiteral("[bvn_publicationname]")}};
}

QList<Item> ContentAreaTags()
{
    return {{QStringLiteral("&Content Area"), QStringLiteral("[bvn_contentarea]")},
            {QStringLiteral("Content &List"), QStringLiteral("[bvn_contentarealist]")}};
}

QList<Item> SubscriptionTags()
{
    return {{QStringLiteral("Subscription &Action"), QStringLiteral("[bvn_responseaction]")},
            {QStringLiteral("Subscription &Email"), QStringLiteral("[bvn_responseemail]")}};
}

Item GreetingTag()
{
    return {QStringLiteral("Greeting"), QStringLiteral("[bvn_data_Greeting]")};
}

Item PageTitleTag()
{
    return {QStringLiteral("&Page Title"), QStringLiteral("[bvn_title]")};
}

QStringList MergeColumns(const Db &db)
{
    QStringList out;
    for (const Db::Field &f : db.fields(QStringLiteral("Member"))) {
        const QString &name = f.name;
        const auto is = [&name](const char *other) {
            return name.compare(QLatin1String(other), Qt::CaseInsensitive) == 0;
        };
        if (name.startsWith(QLatin1Char('_')) || is("DateOfBirth") || is("Greeting") || is("MemberID") ||
            is("MailingListID"))
            continue;
        out << name;
    }
    return out;
}

QString MergeTag(const QString &column)
{
    return QStringLiteral("[bvn_data_%1]").arg(column);
}

QList<int> Occurrences(const QString &text, const QString &tag)
{
    QList<int> starts;
    if (tag.isEmpty())
        return starts;
    for (qsizetype at = text.indexOf(tag, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(tag, at + tag.size(), Qt::CaseInsensitive))
        starts << int(at);
    return starts;
}

int CaretAfterRemoval(const QList<int> &starts, int tagLength, int caret)
{
    int removedBefore = 0;
    for (int start : starts) {
        if (start >= caret)
            break;
        removedBefore += std::min(tagLength, caret - start);
    }
    return std::max(0, caret - removedBefore);
}

QString WithoutOccurrences(const QString &text, const QList<int> &starts, int tagLength)
{
    QString out;
    out.reserve(text.size());
    int from = 0;
    for (int start : starts) {
        out += text.mid(from, start - from);
        from = start + tagLength;
    }
    out += text.mid(from);
    return out;
}

EditorButtons AddEditorButtons(QWidget *editor, QBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    const auto button = [&](const char *name, const QString &caption, int width) {
        auto *b = new QPushButton(caption, editor);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(Twips::toPixelsX(width), Twips::toPixelsY(390));
        b->setAutoDefault(false);
        b->setDefault(false);
        row->addWidget(b);
        return b;
    };
    EditorButtons buttons{button("cmdOK", QStringLiteral("&Save and Close"), 1365),
                          button("cmdCancel", QStringLiteral("Cancel"), 1365),
                          button("cmdHelp", QStringLiteral("&Help <F1>"), 1290)};
    layout->addLayout(row);
    return buttons;
}

}
