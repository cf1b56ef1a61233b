/*
 * Opens a main window over prepared data and gives pane tests short ways to write rows and read
 * them back. openWindow has to run first, because it sets w, which addList, openList and items go
 * through. Members are written straight to the database with no reload, so a test that adds one
 * after opening a list has to refresh the pane itself.
 */
#pragma once

#include "main/shell/BrevantFixture.h"

#include <QDate>
#include <QSqlRecord>
#include <QTreeWidget>

// A main window on a fresh data folder with a mailing list of the test's own opened in its pane.
class PanesTest : public BrevantTest
{
protected:
    frmBrevant *openWindow()
    {
        prepareData();
        w = start();
        return w;
    }

    // Reloads the window's lists after the insert, so that openList can click the new list's node.
    qint32 addList(const QVariant &name)
    {
        const qint32 id = qint32(db().add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), name}}));
        w->LoadMailingLists();
        return id;
    }

    void openList(qint32 id) { click(w, QStringLiteral("!mailinglist%1").arg(id)); }

    qint32 addMember(qint32 listId, const QString &email, const QVariant &dateRemoved = QVariant(), int status = 0)
    {
        return qint32(db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), listId},
                                                          {QStringLiteral("Email"), email},
                                                          {QStringLiteral("FirstName"), QStringLiteral("Ann")},
                                                          {QStringLiteral("_Status"), status},
                                                          {QStringLiteral("_DateRemoved"), dateRemoved}}));
    }

    // An id without a row gives an empty record, not an out-of-range access.
    QSqlRecord member(qint32 memberId)
    {
        return db().rows(QStringLiteral("SELECT * FROM Member WHERE MemberID = ?"), {memberId}).value(0);
    }

    // Ordering by RemovalID lets a test compare the addresses as a sequence.
    QStringList excluded(qint32 listId)
    {
        QStringList out;
        for (const QSqlRecord &r :
             db().rows(QStringLiteral("SELECT Email FROM Removal WHERE MailingListID = ? ORDER BY RemovalID"), {listId}))
            out << r.value(0).toString();
        return out;
    }

    QStringList items(const char *listName)
    {
        QStringList out;
        auto *list = child<QTreeWidget>(w, listName);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }

    static QString today() { return QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 00:00:00"); }

    frmBrevant *w = nullptr;
};
