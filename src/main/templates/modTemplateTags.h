#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Db;
class QBoxLayout;
class QPushButton;
class QWidget;

// The tags that the template body editors put into a body: what their "I&nsert" menus offer and
// how a chosen tag is placed so that it stands once in the body. Both editors, the text body's
// and the rich-text sections', offer the same items by the same rule.
namespace modTemplateTags {

struct Item {
    QString caption;
    QString tag;
};

QList<Item> HeaderTags();       // issue name, date, subtitle, today's date, publication name
QList<Item> ContentAreaTags();  // the articles and the list of articles
QList<Item> SubscriptionTags(); // the response action and address
Item GreetingTag();             // always the first merge item
Item PageTitleTag();            // the calendar body's one header tag

// The Member columns a body may merge, in the table's order and spelt as the table spells
// them: not the key, the list, the birth date, the greeting (offered first on its own) nor the
// program's own "_" columns. A column that users added is offered under its own name.
QStringList MergeColumns(const Db &db);
QString MergeTag(const QString &column); // [bvn_data_<column>]

// Where every occurrence of a tag starts (found without regard to letter case, left to right,
// never overlapping).
QList<int> Occurrences(const QString &text, const QString &tag);

// The caret's place once the occurrences are cut out: it keeps its place in the surrounding
// text, however many occurrences stood before it; a caret inside an occurrence goes to where
// that occurrence began.
int CaretAfterRemoval(const QList<int> &starts, int tagLength, int caret);

// The text without the occurrences.
QString WithoutOccurrences(const QString &text, const QList<int> &starts, int tagLength);

// The row both body editors end in: "&Save and Close", "Cancel" and "&Help <F1>" at the right,
// none of them a default button, since Enter belongs to the text being written.
struct EditorButtons {
    QPushButton *ok;
    QPushButton *cancel;
    QPushButton *help;
};
EditorButtons AddEditorButtons(QWidget *editor, QBoxLayout *layout);

}
