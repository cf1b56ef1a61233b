#pragma once

#include "main/shell/BrevantFixture.h"

#include "main/members/frmMailingListSettings.h"
#include "platform/Clock.h"
#include "shared/settings/clsSettings.h"
#include "support/SettingsFileFixture.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSqlRecord>
#include <QTemporaryDir>

// No mail program of the machine running the tests may suggest anything to the account wizard.
class EmptyHome
{
public:
    EmptyHome() : m_saved(qgetenv("HOME")) { qputenv("HOME", QFile::encodeName(m_home.path())); }
    ~EmptyHome() { qputenv("HOME", m_saved); }

private:
    QTemporaryDir m_home;
    QByteArray m_saved;
};

// A started main window on a fresh data folder (its first run made the sample list, id 1), a
// clock that makes the pauses after dialogs free, and helpers to lay down lists, publications
// and phrases and to look into what the commands wrote.
class Lists : public BrevantTest
{
protected:
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
        clock.current = QDateTime(QDate(2025, 6, 1), QTime(9, 0));
        Clock::install(&clock);
        frmMailingListSettings::setHelpHook([this](const QString &topic) { topics << topic; });
    }

    void TearDown() override
    {
        frmMailingListSettings::setHelpHook({});
        Clock::install(nullptr);
        BrevantTest::TearDown();
    }

    static qint32 addList(const QVariant &name)
    {
        return qint32(db().add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), name}}));
    }

    // A publication of that kind whose settings file names the list as its default.
    qint32 addPublication(const QString &name, qint32 defaultList, int type = 0) const
    {
        const auto id = qint32(db().add(QStringLiteral("Publication"), {{QStringLiteral("PublicationName"), name},
                                                                      {QStringLiteral("PublicationTypeID"), type}}));
        clsSettings s;
        s.setWorkingFolder(w->m_sWorkingFolder);
        s.setPublicationID(id);
        s.m_lDefaultMailingList = defaultList;
        s.SavePublication();
        return id;
    }

    qint32 publicationDefaultList(qint32 publicationId) const
    {
        clsSettings s;
        s.setWorkingFolder(w->m_sWorkingFolder);
        s.setPublicationID(publicationId);
        return s.m_lDefaultMailingList;
    }

    static void addPhrase(qint32 listId, qint32 type, const QVariant &text, int subject = -1)
    {
        modBrevant::m_oResponseDatabase.add(QStringLiteral("Phrase"), {{QStringLiteral("MailingListID"), listId},
                                                                      {QStringLiteral("EmailTypeID"), type},
                                                                      {QStringLiteral("Phrase"), text},
                                                                      {QStringLiteral("InSubjectLine"), subject},
                                                                      {QStringLiteral("InBodyFirstLine"), 0},
                                                                      {QStringLiteral("InBody"), -1},
                                                                      {QStringLiteral("InSenderAddress"), 0}});
    }

    // The phrases a new data folder brings (and its first list copied), which a new list would
    // otherwise copy.
    static void dropDefaultPhrases() { modBrevant::m_oResponseDatabase.exec(QStringLiteral("DELETE FROM Phrase")); }

    static int count(const QString &sql, const QVariantList &values = {})
    {
        return db().scalar(sql, values).toInt();
    }
    static int phraseCount(qint32 listId)
    {
        return modBrevant::m_oResponseDatabase
            .scalar(QStringLiteral("SELECT COUNT(*) FROM Phrase WHERE MailingListID = ?"), {listId})
            .toInt();
    }

    std::unique_ptr<clsSettings> listSettings(qint32 id) const
    {
        auto s = std::make_unique<clsSettings>();
        s->setWorkingFolder(w->m_sWorkingFolder);
        s->setMailingListID(id);
        return s;
    }

    static QString listFile(qint32 id) { return QStringLiteral("m%1.bvl").arg(id); }
    static bool hasListFile(qint32 id) { return QFile::exists(SettingsFileFixture::settingsPath(listFile(id))); }

    // The forty keys of a list's settings file, in the order the file keeps them.
    static QStringList listKeys()
    {
        return {"PVNOrgName", "PVNEmail", "SendingSMTPServer", "PVN_ID", "SendingPOPServer", "SendingIMAP",
                "SendingSMTPPort", "SendingOrgName", "SendingEmail", "SendingLoginName", "SendingPassword",
                "SendingAuthenticationRequired", "SendingEmailPreview", "SendingSeconds", "SendingBatchNumber",
                "SendingBatchMinutes", "SendingBouncebackCheck", "SendingBouncebackCount", "SendingMode",
                "SubscriptionUseBVN", "AlwaysCleanServer", "OtherAccounts", "SubscriptionSubscribeSubjectLine",
                "SubscriptionRemoveSubjectLine", "SubscriptionSubscribeConfirmation", "SubscriptionRemoveConfirmation",
                "SubscriptionPOPServer", "SubscriptionIMAP", "SubscriptionSubscribeLogin",
                "SubscriptionSubscribePassword", "SubscriptionSubscribeEmail", "SubscriptionRemovePOPServer",
                "SubscriptionRemoveIMAP", "SubscriptionRemoveLogin", "SubscriptionRemovePassword",
                "SubscriptionRemoveEmail", "ResponseConfirmation", "ResponseNewsletter", "ResponseSaveOnServer",
                "ResponsePublication"};
    }

    // What a new list's file must hold: the proof address given, the pacing and texts of a new list.
    void expectNewListFile(qint32 id, const QString &proof) const
    {
        EXPECT_EQ(SettingsFileFixture::keysInFile(listFile(id)), listKeys());
        const auto s = listSettings(id);
        EXPECT_EQ(s->m_sSendingEmailPreview, proof);
        EXPECT_EQ(s->m_lSendingSMTPPort, 25);
        EXPECT_EQ(s->m_lSendingSeconds, 2);
        EXPECT_EQ(s->m_lSendingBatchNumber, 50);
        EXPECT_EQ(s->m_lSendingBatchMinutes, 10);
        EXPECT_EQ(s->m_lSendingBouncebackCount, 2);
        EXPECT_EQ(s->m_lAlwaysCleanServer, 1);
        EXPECT_EQ(s->m_lResponseConfirmation, 1);
        EXPECT_EQ(s->m_lResponseSaveOnServer, 1);
        EXPECT_EQ(s->m_lSendingMode, 0);
        EXPECT_EQ(s->m_lSubscriptionUseBVN, 0);
        EXPECT_EQ(s->m_sSendingSMTPServer, QString());
        EXPECT_EQ(s->m_sSubscriptionSubscribeSubjectLine, QStringLiteral("Subscription Confirmation"));
        EXPECT_EQ(s->m_sSubscriptionRemoveSubjectLine, QStringLiteral("Removal Confirmation"));
        EXPECT_EQ(s->m_sSubscriptionSubscribeConfirmation, QStringLiteral("You've been added to our mailing list."));
        EXPECT_EQ(s->m_sSubscriptionRemoveConfirmation, QStringLiteral("You've been removed from our mailing list."));
    }

    template <typename T = QWidget>
    static T *in(QWidget *dialog, const char *name)
    {
        return child<T>(dialog, name);
    }

    static void press(QWidget *dialog, const char *name)
    {
        auto *b = in<QAbstractButton>(dialog, name);
        ASSERT_NE(b, nullptr);
        b->click();
    }

    // Confirms the list settings dialog once it is up, after `change` has worked on it.
    void confirmSettings(std::function<void(frmMailingListSettings *)> change = {})
    {
        onNextModal([change](QDialog *dialog) {
            auto *settings = qobject_cast<frmMailingListSettings *>(dialog);
            ASSERT_NE(settings, nullptr);
            if (change)
                change(settings);
            press(settings, "cmdOK");
        });
    }

    Clock::TestClock clock;
    QStringList topics;
    frmBrevant *w = nullptr;
};
