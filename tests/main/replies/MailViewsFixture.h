#pragma once

#include "main/members/PanesFixture.h"
#include "main/replies/DataControl.h"
#include "main/replies/ReplyGrid.h"
#include "main/ground/MyTab.h"
#include "platform/ShellOpen.h"
#include "shared/settings/clsSettings.h"

#include <QComboBox>
#include <QHeaderView>
#include <QToolButton>
#include <QUrl>

// A main window with a list whose replies are monitored, opened in its pane, and the replies the
// test stores for it in response.mdb. What would open in the desktop is recorded instead.
class MailViewsTest : public PanesTest
{
protected:
    void SetUp() override
    {
        PanesTest::SetUp();
        ShellOpen::setOpener([this](const QUrl &url) {
            opened << url.toString(QUrl::FullyEncoded);
            return true;
        });
        openWindow();
        listId = addList(QStringLiteral("Readers"));
        clsSettings settings;
        settings.setWorkingFolder(w->m_sWorkingFolder);
        settings.setMailingListID(listId);
        settings.m_lSubscriptionUseBVN = 1;
        settings.SaveMailingList();
    }

    void TearDown() override
    {
        ShellOpen::setOpener({});
        PanesTest::TearDown();
    }

    static Db replies() { return modBrevant::m_oResponseDatabase; }

    // One reply of the list; `received` is the day of December 2026 it came on.
    qint32 addReply(const QVariant &type, bool processed, int received, const QVariant &from = QVariant(),
                    const QVariant &subject = QVariant(), const QVariant &recognized = QVariant(), qint32 list = 0)
    {
        return qint32(replies().add(QStringLiteral("Activity"),
                                    {{QStringLiteral("MailingListID"), list ? list : listId},
                                     {QStringLiteral("EmailTypeID"), type},
                                     {QStringLiteral("Processed"), processed},
                                     {QStringLiteral("Received"), QStringLiteral("2026-12-%1 10:00:00").arg(received, 2, 10, QLatin1Char('0'))},
                                     {QStringLiteral("From"), from},
                                     {QStringLiteral("Subject"), subject},
                                     {QStringLiteral("RecognizedEmail"), recognized},
                                     {QStringLiteral("Headers"), QStringLiteral("Subject: %1").arg(subject.toString())},
                                     {QStringLiteral("Body"), QStringLiteral("body %1").arg(received)}}));
    }

    // Opens the list's pane on a mail tab (2 New Mail, 3 Old Mail).
    void showTab(int tab)
    {
        openList(listId);
        MyTab *tabs = child<MyTab>(w, "tabMailingList");
        ASSERT_EQ(tabs->NumberOfTabs(), 4);
        tabs->setActiveTab(tab);
        QCoreApplication::processEvents();
    }

    ReplyGrid *newMail() const { return child<ReplyGrid>(w, "ssgNewMail"); }
    ReplyGrid *oldMail() const { return child<ReplyGrid>(w, "ssgOldMail"); }

    // The EmailIDs of a grid's rows, top to bottom.
    static QList<qint32> ids(ReplyGrid *grid)
    {
        QList<qint32> out;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            out << grid->model()->index(row, 0).data(Qt::EditRole).toInt();
        return out;
    }

    // The category as stored, a Null as Null (the rows the programs read give a Null id as 0).
    static QVariant typeOf(qint32 emailId)
    {
        QSqlQuery q = replies().exec(QStringLiteral("SELECT EmailTypeID FROM Activity WHERE EmailID = ?"), {emailId});
        return q.next() ? q.value(0) : QVariant();
    }

    // Chooses the filter entry of that text.
    void filter(const char *combo, const QString &text)
    {
        auto *c = child<QComboBox>(w, combo);
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
    }

    static void clickHeading(ReplyGrid *grid, int column)
    {
        QHeaderView *h = grid->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 4, h->height() / 2));
    }

    qint32 listId = 0;
    QStringList opened;
};
