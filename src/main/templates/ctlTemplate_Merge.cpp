/*
 * Lists the fields of the Member table with their default values for the current template and lets
 * the user edit a value in its row. The open editor is held in m_txtMerge and its row in
 * m_oMergeItem; reloading the list or moving to another row first goes through commitMergeEdit,
 * which puts the typed text into the row.
 */
#include "main/templates/ctlTemplate.h"

#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"

#include <QLineEdit>
#include <QPointer>
#include <QSqlRecord>
#include <QTreeWidget>

// ---- Merge-data defaults -----------------------------------------------------------------------

void ctlTemplate::LoadMergeFields()
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_LoadMergeFields"), [&] {
        const Db db = modBrevant::m_oMainDatabase;
        const QList<Db::Field> fields = db.fields(QStringLiteral("Member"));
        // An open edit ends before its row goes.
        commitMergeEdit();
        // clear() deletes the rows, so the pointer to the edited one is dropped first and cannot
        // dangle.
        m_oMergeItem = nullptr;
        lvwMerge->clear();
        for (const Db::Field &field : fields) {
            if (field.name.startsWith(QLatin1Char('_')))
                continue;
            if (field.name.compare(QLatin1String("DateOfBirth"), Qt::CaseInsensitive) == 0
                || field.name.compare(QLatin1String("MemberID"), Qt::CaseInsensitive) == 0
                || field.name.compare(QLatin1String("MailingListID"), Qt::CaseInsensitive) == 0)
                continue;
            auto *row = new QTreeWidgetItem(lvwMerge);
            row->setText(0, field.name);
            row->setFlags(row->flags() | Qt::ItemIsEditable);
            // Stays empty when the defaults are not open or hold no record for this template and
            // field; the row is listed all the same.
            QString value;
            if (m_oMergeDefault.isOpen())
                if (const std::optional<QSqlRecord> stored = m_oMergeDefault.Seek({m_lTemplateID, field.name}))
                    value = stored->value(QStringLiteral("MergeDefaultValue")).toString();
            row->setText(1, value);
            row->setData(0, Qt::UserRole, field.type);
        }
    });
}

void ctlTemplate::EditMergeDefault()
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_lvwMerge_MouseUp"), [&] {
        QTreeWidgetItem *row = lvwMerge->currentItem();
        if (!row)
            return;
        if (MergeEditing())
            commitMergeEdit();
        const bool hadFocus = m_txtMerge && m_txtMerge->hasFocus();
        m_oMergeItem = row;
        lvwMerge->openPersistentEditor(row, 1);
        // The editor is found by its object name, so no closing editor may still bear that name.
        m_txtMerge = lvwMerge->findChild<QLineEdit *>(QStringLiteral("txtMerge"));
        if (!m_txtMerge)
            return;
        m_txtMerge->setText(row->text(1));
        m_txtMerge->setFocus();
        if (!hadFocus)
            m_txtMerge->selectAll();
    });
}

void ctlTemplate::commitMergeEdit()
{
    if (!m_txtMerge || !m_oMergeItem)
        return;
    QPointer<QLineEdit> box = m_txtMerge;
    // Cleared before the row changes and the editor closes, so that a nested call, such as one set
    // off by the loss of focus, returns at the test above.
    m_txtMerge = nullptr;
    m_oMergeItem->setText(1, box->text());
    // The closed editor goes later; until then it must not pass for the open one.
    box->setObjectName(QString());
    lvwMerge->closePersistentEditor(m_oMergeItem, 1);
}

void ctlTemplate::editNextMergeDefault()
{
    commitMergeEdit();
    QTreeWidgetItem *current = lvwMerge->currentItem();
    const int row = current ? lvwMerge->indexOfTopLevelItem(current) : -1;
    // Wraps round: in a list of 5, row 4 is followed by row 0. Without a current row, -1 + 1 gives
    // 0 too, and in an empty list topLevelItem(0) is null.
    const int next = row + 1 >= lvwMerge->topLevelItemCount() ? 0 : row + 1;
    if (QTreeWidgetItem *item = lvwMerge->topLevelItem(next)) {
        lvwMerge->setCurrentItem(item);
        lvwMerge->scrollToItem(item);
        EditMergeDefault();
    }
}
