// The main window's template, calendar and content-bank lists: their entries and tree nodes, the
// rows they keep, the template pane with the marks of the template's users, and the check that
// brings a template chosen in a dialog into the template list.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/calendar/ctlActivities.h"
#include "main/issues/PublicationLoader.h"
#include "main/issues/ctlIssueContent.h"
#include "main/shell/ImageList1.h"
#include "main/shell/NavigationTree.h"
#include "main/shell/clsViews.h"
#include "main/templates/ctlTemplate.h"
#include "platform/BvnError.h"
#include "platform/VBCompat.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Text.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <optional>

namespace {

struct ListKind {
    const char *root;
    const char *prefix;
    const char *idField;
    const char *nameField;
    const char *fallback;
    int icon;
    int hiddenIcon;
};

const ListKind Templates{"_templates", "!template", "TemplateID", "TemplateName", "New Template",
                         ImageList1::Template, ImageList1::TemplateHidden};
const ListKind Calendars{"_calendars", "!calendar", "PublicationID", "PublicationName", "New Calendar",
                         ImageList1::Calendar, ImageList1::CalendarHidden};

QString nameOf(const QSqlRecord &row, const ListKind &kind)
{
    return modExtLib::ValueOrDefault(row.value(QLatin1String(kind.nameField)), QLatin1String(kind.fallback)).toString();
}

// The list's selected entry, else the one with the caret.
QTreeWidgetItem *selectedEntry(QTreeWidget *list)
{
    QTreeWidgetItem *item = list->currentItem();
    if (item && item->isSelected())
        return item;
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? item : selected.first();
}

// Fills a root's nodes and its list from the rows of a cursor, in the cursor's order: a shown
// item gets its node and its entry, a hidden one its entry only. Both are emptied first, so a
// second run shows every item once.
void fillList(NavigationTree &tree, clsViews &views, QTreeWidget *list, const Dynaset &rows, const ListKind &kind,
              const std::function<void(qint32, const QString &)> &each)
{
    tree.removeChildNodes(QLatin1String(kind.root), true);
    list->clear();
    for (const QSqlRecord &row : rows.rows()) {
        const qint32 id = row.value(QLatin1String(kind.idField)).toInt();
        const QString key = QLatin1String(kind.prefix) + QString::number(id);
        const QString name = nameOf(row, kind);
        const bool hidden = views.Archived(key);
        if (!hidden)
            tree.addNode(QLatin1String(kind.root), key, name, kind.icon, id);
        NavigationTree::addListItem(list, key, id, name, hidden ? kind.hiddenIcon : kind.icon,
                                    hidden ? QStringLiteral("1") : QStringLiteral("0"));
        if (each)
            each(id, name);
    }
}

}

void frmBrevant::LoadTemplates()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadTemplates"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        m_oTemplates.open(modBrevant::m_oMainDatabase, QStringLiteral("Template"), QStringLiteral("TemplateID"),
                          QStringLiteral("SELECT * FROM Template ORDER BY TemplateName"));
        // Every template, hidden or not, is offered in the issue content pane, each once; the
        // issue shown there keeps its template chosen.
        ctlIssueContent *pane = ui.ctlIssueContent1;
        pane->ClearTemplates();
        fillList(*TreeView1(), *Views(), ui.lvwTemplates, m_oTemplates, Templates,
                 [&](qint32 id, const QString &name) { pane->AddTemplate(id, name); });
        if (QComboBox *choice = pane->findChild<QComboBox *>(QStringLiteral("cboTemplate"))) {
            const QSignalBlocker quiet(choice);
            choice->setCurrentIndex(choice->findData(pane->TemplateID()));
        }
        const bool any = ui.lvwTemplates->topLevelItemCount() > 0;
        ui.cmdEditTemplate->setEnabled(any);
        ui.cmdDeleteTemplate->setEnabled(any);
    });
}

void frmBrevant::LoadCalendars()
{
    connectCalendarPanes();
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadCalendars"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        m_oCalendars.open(modBrevant::m_oMainDatabase, QStringLiteral("Publication"), QStringLiteral("PublicationID"),
                          QStringLiteral("SELECT * FROM Publication WHERE PublicationTypeID = 1 ORDER BY PublicationName"));
        fillList(*TreeView1(), *Views(), ui.lvwCalendars, m_oCalendars, Calendars, {});
        QTreeWidget *list = ui.lvwCalendars;
        const bool any = list->topLevelItemCount() > 0;
        ui.cmdEditCalendar->setEnabled(any);
        ui.cmdRemoveCalendar->setEnabled(any);
        if (!any)
            return;
        // The calendar pane holds the first calendar by name, shown or hidden.
        QTreeWidgetItem *first = list->topLevelItem(0);
        list->setCurrentItem(first);
        first->setSelected(true);
        ui.ctlActivities1->setCalendarID(NavigationTree::tag(first).toInt());
    });
}

void frmBrevant::LoadContent()
{
    connectContentPane();
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadContent"), [&] {
        // The list shows names and dates only; the bodies stay in the table.
        m_oContentBank.open(modBrevant::m_oMainDatabase, QStringLiteral("Content"), QStringLiteral("ContentID"),
                            QStringLiteral("SELECT ContentID, ContentName, DateCreated FROM Content ORDER BY ContentName"));
        QTreeWidget *list = m_ui->lvwContent;
        list->clear();
        QList<QTreeWidgetItem *> entries;
        entries.reserve(m_oContentBank.RecordCount());
        // Many items share a day: each day is formatted once. Only the day is shown, so it is
        // read as a plain calendar day and needs no time zone. "SortedDate" is year first, so
        // that its text order is the date order.
        QHash<QString, QStringList> days;
        const QString newContent = QStringLiteral("New Content");
        for (const QSqlRecord &row : m_oContentBank.rows()) {
            const qint32 id = row.value(0).toInt();
            const QString stored = row.value(2).toString().left(10);
            auto day = days.constFind(stored);
            if (day == days.constEnd()) {
                const QDate date = QDate::fromString(stored, Qt::ISODate);
                const QDateTime created = date.isValid() ? QDateTime(date, QTime(0, 0), Qt::UTC) : QDateTime();
                day = days.insert(stored, created.isValid()
                                              ? QStringList{VB::FormatDate(created, QStringLiteral("Short Date")),
                                                            date.toString(QStringLiteral("yyyyMMdd"))}
                                              : QStringList{QString(), QString()});
            }
            const QVariant name = row.value(1);
            auto *entry = new QTreeWidgetItem(QStringList{name.isNull() ? newContent : name.toString(), day->at(0), day->at(1)});
            NavigationTree::setKey(entry, QStringLiteral("!Content") + QString::number(id));
            NavigationTree::setTag(entry, id);
            entries << entry;
        }
        list->addTopLevelItems(entries);
        // A sort chosen by a header click holds for every filling.
        if (m_lContentSortKey >= 0)
            list->sortItems(m_lContentSortKey, Qt::AscendingOrder);
        const bool any = !entries.isEmpty();
        m_ui->cmdEditContent->setEnabled(any);
        m_ui->cmdDeleteContent->setEnabled(any);
    });
}

void frmBrevant::LoadTemplate()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadTemplate"), [&] {
        QTreeWidgetItem *entry = selectedEntry(m_ui->lvwTemplates);
        if (!entry)
            throw BvnError(91, QStringLiteral("Object variable or With block variable not set"));
        const qint32 id = NavigationTree::tag(entry).toInt();
        m_oTemplates.FindFirst(QStringLiteral("TemplateID"), id);
        // The name first: setting the id loads the pane and shows that name.
        m_ui->ctlTemplate1->setTemplateName(entry->text(0));
        m_ui->ctlTemplate1->setTemplateID(id);
        // The issues and cards that use it, and the calendars whose default template it is.
        PublicationLoader::BoldForTemplate(*TreeView1(), id);
    });
}

void frmBrevant::VerifyTemplate(qint32 p_lTemplateID)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_VerifyTemplate"), [&] {
        const std::optional<QSqlRecord> row =
            modBrevant::m_oMainDatabase.find(QStringLiteral("Template"), {QStringLiteral("TemplateID")}, {p_lTemplateID});
        // No template chosen (0), or one deleted since: there is nothing to offer.
        if (!row)
            return;
        const QString name = nameOf(*row, Templates);
        QTreeWidget *list = m_ui->lvwTemplates;
        bool listed = false;
        for (int i = 0; i < list->topLevelItemCount() && !listed; ++i)
            listed = NavigationTree::tag(list->topLevelItem(i)).toInt() == p_lTemplateID;
        if (!listed) {
            NavigationTree::addListItem(list, QStringLiteral("!template") + QString::number(p_lTemplateID), p_lTemplateID,
                                        name, ImageList1::Template, QStringLiteral("0"));
            m_ui->cmdEditTemplate->setEnabled(true);
            m_ui->cmdDeleteTemplate->setEnabled(true);
        }
        m_ui->ctlIssueContent1->AddTemplate(p_lTemplateID, name);
    });
}
