/*
 * A gtest fixture that gives each test a fresh pair of mailing lists and scripted answers to the
 * boxes, then lets it check what was stored and what the widgets show. SetUp points the program's
 * global database handle at the test's data and installs two callbacks into the fixture; TearDown
 * undoes both. The add functions write rows straight to the tables, and the reading helpers query
 * the same connection, so stored results are checked without going through the dialog. The widget
 * helpers find controls by object name.
 */
#pragma once

#include "main/members/modGroups.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "support/ExpectedBoxes.h"
#include "support/ModalDialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>

// Declared in Qt's own namespace, so that gtest finds it by argument-dependent lookup and prints
// the text of a QString in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

// A data folder made by the set-up step with the main database open as the program's shared
// connection, two mailing lists of the test's own, the boxes and the group dialog answered in
// order (any other box fails the test), and the help topics asked for.
class GroupsTest : public ::testing::Test, protected ExpectedBoxes
{
protected:
    void SetUp() override
    {
        modSetup::PrepareDataFolder();
        // Needs the folder from the step above, and comes before addList, which writes through
        // this global.
        modBrevant::m_oMainDatabase = Db::open(modBrevant::GetFolder(modBrevant::DataFolder) + modSchema::MainDatabaseName,
                                               QStringLiteral("groups.main"));
        // This callback and the next capture the fixture itself, so they must not outlive it.
        MessageBox::setAnswerer([this](const MessageBox::Request &r) { return answer(r); });
        modGroups::setHelpHook([this](const QString &topic) { topics << topic; });
        listId = addList(QStringLiteral("Customers"));
        otherList = addList(QStringLiteral("Suppliers"));
    }

    void TearDown() override
    {
        // Emptied before the fixture is destroyed, since both callbacks point into it.
        modGroups::setHelpHook({});
        MessageBox::setAnswerer({});
        modBrevant::m_oMainDatabase.close();
        checkAllShown();
    }

    // The group dialog's answer: the name typed and the preview box (an invalid name: cancelled).
    void expectGroup(const QVariant &name, bool preview = false)
    {
        // Only an invalid QVariant cancels, and then preview is ignored. An empty string is still
        // valid and counts as a typed name.
        expect(QStringLiteral("Group"), name.isValid() ? QVariant(QVariantMap{{QStringLiteral("GroupName"), name},
                                                                            {QStringLiteral("Preview"), preview}})
                                                       : QVariant());
    }

    static Db db() { return modBrevant::m_oMainDatabase; }
    // toInt gives 0 for a null or non-numeric value too, so 0 does not prove that a row was found.
    static int count(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values).toInt(); }

    static qint32 addList(const QString &name)
    {
        return qint32(db().add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), name}}));
    }
    static qint32 addMember(qint32 list, const QVariant &first, const QVariant &last, const QVariant &email, int status = 0)
    {
        return qint32(db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), list},
                                                          {QStringLiteral("FirstName"), first},
                                                          {QStringLiteral("LastName"), last},
                                                          {QStringLiteral("Email"), email},
                                                          {QStringLiteral("_Status"), status}}));
    }
    static qint32 addGroup(qint32 list, const QVariant &name, const QList<qint32> &members = {}, bool preview = false)
    {
        // The group goes in first because each member row carries its id.
        const auto id = qint32(db().add(QStringLiteral("Group"), {{QStringLiteral("MailingListID"), list},
                                                                 {QStringLiteral("GroupName"), name},
                                                                 {QStringLiteral("PreviewGroup"), preview}}));
        for (const qint32 m : members)
            db().add(QStringLiteral("GroupMember"), {{QStringLiteral("GroupID"), id}, {QStringLiteral("MemberID"), m}});
        return id;
    }
    static QList<qint32> membersOf(qint32 groupId)
    {
        QList<qint32> out;
        // Sorted by id, not by order of insertion: members added as 7, 3 read back as 3, 7.
        for (const QSqlRecord &r :
             db().rows(QStringLiteral("SELECT MemberID FROM GroupMember WHERE GroupID = ? ORDER BY MemberID"), {groupId}))
            out << r.value(0).toInt();
        return out;
    }
    // The groups of a list as stored: name and preview flag, by name.
    static QStringList groupsOf(qint32 list)
    {
        QStringList out;
        // GROUP is an SQL keyword, hence the brackets. GroupID settles the order of groups with
        // equal names.
        for (const QSqlRecord &r : db().rows(
                 QStringLiteral("SELECT GroupName, PreviewGroup FROM [Group] WHERE MailingListID = ? ORDER BY GroupName, GroupID"),
                 {list}))
            out << r.value(0).toString() + (r.value(1).toInt() != 0 ? QStringLiteral(" (preview)") : QString());
        return out;
    }

    // The first column of a list's rows, top to bottom.
    static QStringList texts(const QAbstractItemView *view, int column = 0)
    {
        QStringList out;
        const QAbstractItemModel *m = view->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, column).data().toString();
        return out;
    }
    static QList<int> selectedRows(const QAbstractItemView *view)
    {
        QList<int> out;
        // Counts a row only when all its columns are selected; the order is not promised, hence
        // the sort.
        for (const QModelIndex &i : view->selectionModel()->selectedRows())
            out << i.row();
        std::sort(out.begin(), out.end());
        return out;
    }
    static void selectRows(QAbstractItemView *view, const QList<int> &rows)
    {
        // Select adds to what is selected, so the old selection is cleared first: rows 0 and 2
        // leave exactly those two. Working on the selection model bypasses the view's selection
        // mode.
        view->clearSelection();
        for (const int r : rows)
            view->selectionModel()->select(view->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    template <typename T = QWidget>
    static T *in(const QWidget *dialog, const char *name)
    {
        // Searches nested children too. ASSERT cannot be used in a function that returns a value,
        // so a missing widget is recorded as a failure and null is returned.
        T *found = dialog->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // click() does nothing on a disabled button.
    static void press(const QWidget *dialog, const char *name) { in<QAbstractButton>(dialog, name)->click(); }
    // Also false when a parent widget is disabled.
    static bool enabled(const QWidget *dialog, const char *name) { return in(dialog, name)->isEnabled(); }

    // Acts on the next modal dialog as soon as it is up (by default: closes it with Cancel).
    void onNextModal(std::function<void(QDialog *)> act = {}, int tries = 300) { OnNextModal(std::move(act), tries, &dialogs); }

    qint32 listId = 0;
    qint32 otherList = 0;
    // onNextModal hands out its address, so it must live as long as a dialog is awaited.
    std::vector<QString> dialogs;
    // Help topics in the order asked for, repeats included.
    QStringList topics;
};
