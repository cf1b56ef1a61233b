/*
 * Answers the navigation tree's requests with fallback behaviour that a main window can override.
 * Showing a node turns its key prefix and numeric tag into a loader call on the tree, and the two
 * publication defaults are read from a settings object made for that call. The state queries
 * return fixed start values, and errors are handed on to the application's common reporter.
 */
#include "main/ground/NavigationCommands.h"

#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"

#include "main/ground/PublicationLoader.h"
#include "main/ground/MailingListLoader.h"
#include "main/ground/NavigationTree.h"
#include "platform/BvnError.h"

#include <QDebug>
#include <QTreeWidget>

NavigationCommands::~NavigationCommands() = default;

void NavigationCommands::ShowNodePane(QTreeWidgetItem *node)
{
    if (!m_tree || !node)
        return;
    const QString key = NavigationTree::key(node);
    const qint32 id = NavigationTree::tag(node).toInt();
    // The start of the key picks the loader and the tag supplies the number: "!issue12" with tag
    // 12 calls BoldForIssue with 12. A root such as "_cards" matches none of these prefixes, so
    // nothing is loaded.
    if (key.startsWith(QLatin1String("!publication")))
        PublicationLoader::LoadPublication(*m_tree, id);
    else if (key.startsWith(QLatin1String("!issue")))
        PublicationLoader::BoldForIssue(*m_tree, id);
    else if (key.startsWith(QLatin1String("!card")))
        PublicationLoader::BoldForCard(*m_tree, id);
    else if (key.startsWith(QLatin1String("!template")))
        PublicationLoader::BoldForTemplate(*m_tree, id);
}

void NavigationCommands::LoadMailingList()
{
    if (!m_tree)
        return;
    QTreeWidget *list = m_tree->listView(QStringLiteral("lvwMailingLists"));
    // Without the list or a current row nothing is marked.
    QTreeWidgetItem *item = list ? list->currentItem() : nullptr;
    if (item)
        MailingListLoader::BoldPublicationsOfList(*m_tree, NavigationTree::tag(item).toInt());
}

qint32 NavigationCommands::PublicationDefaultMailingList(qint32 publicationId)
{
    clsSettings settings;
    settings.setWorkingFolder(modBrevant::GetFolder(1));
    settings.setPublicationID(publicationId);
    return settings.m_lDefaultMailingList;
}

qint32 NavigationCommands::PublicationDefaultTemplate(qint32 publicationId)
{
    clsSettings settings;
    settings.setWorkingFolder(modBrevant::GetFolder(1));
    settings.setPublicationID(publicationId);
    return settings.m_lDefaultTemplate;
}

qint32 NavigationCommands::CalendarTemplateID()
{
    return 0;
}

int NavigationCommands::MailingListTabCount()
{
    // At 2 the popup menu leaves out Check for New Mail, which it offers at 4.
    return 2;
}

bool NavigationCommands::IsPaneVisible(const QString &)
{
    return false;
}

int NavigationCommands::IssueTab()
{
    // Differs from 1, so adding an article to an issue first asks for SetIssueTab(1).
    return 0;
}

void NavigationCommands::SetIssueTab(int)
{
}

void NavigationCommands::ReportError(const BvnError &error)
{
    modBrevant::ReportError(qint32(error.number()), error.description(), error.source(), QString());
}
