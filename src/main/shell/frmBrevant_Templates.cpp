// The main window's template, calendar and content-bank lists: their entries and tree nodes, the
// rows they keep, the template pane with the marks of the template's users, and the check that
// brings a template chosen in a dialog into the template list.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/calendar/ctlActivities.h"
#include "main/ground/PublicationLoader.h"
#include "main/issues/ctlIssueContent.h"
#include "main/ground/ImageList1.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/PaneListLoader.h"
#include "main/ground/VisibleListDelegate.h"
#include "main/ground/clsViews.h"
#include "main/templates/ctlTemplate.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "platform/VBCompat.h"
#include "platform/VbInput.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Text.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <optional>

namespace {

using PaneListLoader::Templates;

// Where a cursor's rows keep an item's id and name.
struct Fields {
    const char *id;
    const char *name;
};

const Fields TemplateFields{"TemplateID", "TemplateName"};
const Fields CalendarFields{"PublicationID", "PublicationName"};

// Fills a kind's nodes and list from the rows of a cursor, in the cursor's order: both are
// emptied first, so a second run shows every item once.
void fillList(NavigationTree &tree, const Dynaset &rows, const PaneListLoader::Kind &kind, const Fields &fields,
              const std::function<void(qint32, const QString &)> &each)
{
    PaneListLoader::Clear(tree, kind);
    for (const QSqlRecord &row : rows.rows()) {
        const qint32 id = row.value(QLatin1String(fields.id)).toInt();
        const QVariant name = row.value(QLatin1String(fields.name));
        PaneListLoader::Add(tree, kind, id, name);
        if (each)
            each(id, PaneListLoader::Text(kind, name));
    }
}

}

void frmBrevant::LoadTemplates()
{
    connectTemplatePanes();
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadTemplates"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        m_oTemplates.open(modBrevant::m_oMainDatabase, QStringLiteral("Template"), QStringLiteral("TemplateID"),
                          QStringLiteral("SELECT * FROM Template ORDER BY TemplateName"));
        // Every template, hidden or not, is offered in the issue content pane, each once; the
        // issue shown there keeps its template chosen.
        ctlIssueContent *pane = ui.ctlIssueContent1;
        pane->ClearTemplates();
        fillList(*TreeView1(), m_oTemplates, Templates, TemplateFields,
                 [&](qint32 id, const QString &name) { pane->AddTemplate(id, name); });
        if (QComboBox *choice = pane->findChild<QComboBox *>(QStringLiteral("cboTemplate"))) {
            const QSignalBlocker quiet(choice);
            choice->setCurrentIndex(choice->findData(pane->TemplateID()));
        }
        enableEntryCommands(ui.lvwTemplates, ui.cmdEditTemplate, ui.cmdDeleteTemplate);
    });
}

void frmBrevant::LoadCalendars()
{
    connectCalendarPanes();
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadCalendars"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        m_oCalendars.open(modBrevant::m_oMainDatabase, QStringLiteral("Publication"), QStringLiteral("PublicationID"),
                          QStringLiteral("SELECT * FROM Publication WHERE PublicationTypeID = 1 ORDER BY PublicationName"));
        fillList(*TreeView1(), m_oCalendars, PaneListLoader::Calendars, CalendarFields, {});
        QTreeWidget *list = ui.lvwCalendars;
        enableEntryCommands(list, ui.cmdEditCalendar, ui.cmdRemoveCalendar);
        if (list->topLevelItemCount() == 0)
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
        QTreeWidgetItem *entry = PaneListLoader::SelectedItem(m_ui->lvwTemplates);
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
        const QString name = PaneListLoader::Text(Templates, row->value(QLatin1String(TemplateFields.name)));
        QTreeWidget *list = m_ui->lvwTemplates;
        bool listed = false;
        for (int i = 0; i < list->topLevelItemCount() && !listed; ++i)
            listed = NavigationTree::tag(list->topLevelItem(i)).toInt() == p_lTemplateID;
        if (!listed) {
            NavigationTree::addListItem(list, PaneListLoader::Key(Templates, p_lTemplateID), p_lTemplateID, name,
                                        ImageList1::Template, QStringLiteral("0"));
            m_ui->cmdEditTemplate->setEnabled(true);
            m_ui->cmdDeleteTemplate->setEnabled(true);
        }
        m_ui->ctlIssueContent1->AddTemplate(p_lTemplateID, name);
    });
}

void frmBrevant::offerTemplate(qint32 templateId)
{
    VerifyTemplate(templateId);
    if (templateId > 0)
        InsertTreeNode(QStringLiteral("Template"), templateId);
}

// ---- The template list pane and the template editor's reports ---------------------------------

void frmBrevant::connectTemplatePanes()
{
    if (m_bTemplatePanesConnected)
        return;
    m_bTemplatePanesConnected = true;
    Ui::frmBrevant &ui = *m_ui;
    ui.cmdAddTemplate->setToolTip(QStringLiteral("Add a new Template"));
    ui.cmdEditTemplate->setToolTip(QStringLiteral("Edit the selected Template"));
    ui.cmdDeleteTemplate->setToolTip(QStringLiteral("Delete the selected Template"));
    connect(ui.cmdEditTemplate, &QToolButton::clicked, this, &frmBrevant::cmdEditTemplate_Click);
    connect(ui.cmdDeleteTemplate, &QToolButton::clicked, this, &frmBrevant::cmdDeleteTemplate_Click);
    // The popup menu (right button, context-menu key) watches the list by itself.
    hookPaneList(ui.lvwTemplates, &frmBrevant::lvwTemplates_MouseDown, &frmBrevant::lvwTemplates_DblClick,
                 &frmBrevant::lvwTemplates_KeyPress, &frmBrevant::lvwTemplates_KeyUp);
    connect(ui.ctlTemplate1, &ctlTemplate::ChangeName, this, &frmBrevant::ctlTemplate1_ChangeName);
    connect(ui.ctlTemplate1, &ctlTemplate::LostFocus, this, &frmBrevant::ctlTemplate1_LostFocus);
}

void frmBrevant::cmdDeleteTemplate_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdDeleteTemplate_Click"));
    QTreeWidgetItem *entry = PaneListLoader::SelectedItem(ui.lvwTemplates);
    if (!entry || !entry->isSelected())
        return;
    const qint32 id = NavigationTree::tag(entry).toInt();
    const QString name = entry->text(0);
    const QString key = NavigationTree::key(entry);
    const bool shown = entry->text(1) == QLatin1String("0");
    const Db db = modBrevant::m_oMainDatabase;
    QList<qint32> publications;
    int issueUses = 0;
    bool deleted = false;
    trap.steps({
        [&] {
            // A publication names its default template in its own settings file.
            clsSettings settings;
            settings.setWorkingFolder(m_sWorkingFolder);
            for (const QSqlRecord &row : db.rows(QStringLiteral("SELECT PublicationID FROM Publication"))) {
                const qint32 publication = row.value(0).toInt();
                settings.setPublicationID(publication);
                if (settings.m_lDefaultTemplate == id)
                    publications << publication;
            }
            issueUses = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Issue WHERE TemplateID = ?"), {id}).toInt();
        },
        [&] {
            const bool inUse = !publications.isEmpty() || issueUses > 0;
            const QString question = (inUse ? QStringLiteral("This template is in use by Publications and Issues. Are you sure that you want to delete ")
                                            : QStringLiteral("Are you sure that you want to delete "))
                                     + name + QLatin1Char('?');
            if (MessageBox::show(question, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                 QStringLiteral("Delete Template?"), this)
                != MessageBox::Yes)
                return;
            // The issues let go of the template together with its row, or neither happens.
            Db::Transaction work(db);
            db.exec(QStringLiteral("UPDATE Issue SET TemplateID = 0 WHERE TemplateID = ?"), {id});
            db.remove(QStringLiteral("Template"), QStringLiteral("TemplateID"), id);
            work.commit();
            deleted = true;
        },
    });
    if (!deleted)
        return;
    trap.steps({
        [&] {
            clsSettings settings;
            settings.setWorkingFolder(m_sWorkingFolder);
            for (qint32 publication : publications) {
                settings.setPublicationID(publication);
                settings.m_lDefaultTemplate = 0;
                settings.SavePublication();
            }
        },
        [&] {
            if (m_oTemplates.isOpen())
                m_oTemplates.requery();
        },
        [&] {
            if (shown)
                TreeView1()->removeNode(key);
        },
        // By its id: a name that reads as a number would be taken for another template's id.
        [&] { ui.ctlIssueContent1->RemoveTemplate(QString::number(id)); },
        [&] {
            delete entry;
            ConfigureColumnWidth(QStringLiteral("templates"));
            enableEntryCommands(ui.lvwTemplates, ui.cmdEditTemplate, ui.cmdDeleteTemplate);
        },
    });
}

void frmBrevant::cmdEditTemplate_Click()
{
    lvwTemplates_DblClick(m_lastListPress);
}

void frmBrevant::lvwTemplates_DblClick(const QPoint &at)
{
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwTemplates_DblClick"), [&] {
        QTreeWidget *list = ui.lvwTemplates;
        if (!list->itemAt(at)) {
            cmdAddTemplate_Click();
            return;
        }
        const int firstRight = list->header()->sectionViewportPosition(0) + list->header()->sectionSize(0);
        QTreeWidgetItem *entry = PaneListLoader::SelectedItem(list);
        if (at.x() >= firstRight || !entry || !entry->isSelected())
            return;
        showEntryInTree(entry, Templates); // a hidden template opened is shown again first
        if (!showNode(NavigationTree::key(entry), Unfold::Node))
            throw BvnError(35601, QStringLiteral("Element not found"));
    });
}

void frmBrevant::lvwTemplates_MouseDown(int button, const QPoint &at)
{
    Q_UNUSED(button)
    m_lastListPress = at;
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwTemplates_MouseDown"), [&] { toggleVisibleEntry(m_ui->lvwTemplates, at, Templates); });
}

void frmBrevant::lvwTemplates_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        lvwTemplates_DblClick(m_lastListPress);
}

void frmBrevant::lvwTemplates_KeyUp(int keyCode)
{
    if (keyCode == VbInput::KeyDelete)
        cmdDeleteTemplate_Click();
}

void frmBrevant::ctlTemplate1_ChangeName(const QString &)
{
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap::call(QStringLiteral("frmBrevant_ctlTemplate1_ChangeName"), [&] {
        const QString name = ui.ctlTemplate1->TemplateName();
        QTreeWidgetItem *n = TreeView1()->currentItem();
        if (!n || name.isEmpty() || n->text(0) == name
            || !NavigationTree::key(n).contains(QLatin1String("!template"), Qt::CaseInsensitive))
            return;
        QTreeWidgetItem *entry = PaneListLoader::SelectedItem(ui.lvwTemplates);
        if (!entry)
            throw BvnError(91, QStringLiteral("Object variable or With block variable not set"));
        const qint32 id = NavigationTree::tag(entry).toInt();
        // The row of the template in the editor.
        if (m_oTemplates.EOF_() || m_oTemplates.value(QStringLiteral("TemplateID")).toInt() != id)
            m_oTemplates.FindFirst(QStringLiteral("TemplateID"), id);
        m_oTemplates.Update({{QStringLiteral("TemplateName"), name}});
        n->setText(0, name);
        ui.labActive->setText(name);
        ui.labActive->adjustSize();
        entry->setText(0, name);
        ui.ctlIssueContent1->EditTemplate(name, id);
    });
}

void frmBrevant::ctlTemplate1_LostFocus()
{
    // While the window closes, its shut-down saves what is showing.
    if (m_bUnloading)
        return;
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap::call(QStringLiteral("frmBrevant_ctlTemplate1_LostFocus"), [&] {
        const qint32 id = ui.ctlTemplate1->SaveSettings();
        const QString name = ui.ctlTemplate1->TemplateName();
        const QString key = PaneListLoader::Key(Templates, id);
        QTreeWidgetItem *n = node(key);
        if (n && n->text(0) == name)
            return;
        if (name.isEmpty() || id == 0)
            return;
        if (m_oTemplates.EOF_() || m_oTemplates.value(QStringLiteral("TemplateID")).toInt() != id)
            m_oTemplates.FindFirst(QStringLiteral("TemplateID"), id);
        m_oTemplates.Update({{QStringLiteral("TemplateName"), name}});
        if (n)
            n->setText(0, name);
        ui.labActive->setText(name);
        ui.labActive->adjustSize();
        QTreeWidgetItem *entry = PaneListLoader::ListItem(ui.lvwTemplates, key);
        if (entry)
            entry->setText(0, name);
        ui.ctlIssueContent1->EditTemplate(name, entry ? NavigationTree::tag(entry).toInt() : id);
    });
}
