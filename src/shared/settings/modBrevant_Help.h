#pragma once

#include <QString>
#include <QUrl>

// The program's help: HTML topic pages beside the program (resources/help), shown in one
// help window. Only the main program opens help.
namespace modBrevant {

// The help page of a topic such as "v2/contents.htm" (an anchor after '#' is kept); an empty
// URL when the topic would lead outside the help folder.
QUrl HelpTopicUrl(const QString &topic);

// Opens the help window at that topic. Whether the page exists is not tested first: a missing
// page shows the browser's own message.
void ShowHelp(const QString &topic);

}
