#pragma once

#include "main/publish/frmFTPSettings.h"
#include "main/publish/frmFTPWizard.h"
#include "main/publish/frmListFTP.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "support/ExpectedBoxes.h"
#include "support/TestEnvironment.h"
#include "support/ModalDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

// A data folder made by the set-up step with the main database open as the program's shared
// connection; the boxes of the test answered in order (each expected box matched on a part of
// its text or caption, any other box fails the test); help topics recorded; modal windows
// worked as soon as they are up.
class SitesTest : public ::testing::Test, protected ExpectedBoxes
{
protected:
    void SetUp() override
    {
        modSetup::PrepareDataFolder();
        data = modBrevant::GetFolder(modBrevant::DataFolder);
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("sites.main"));
        MessageBox::setAnswerer([this](const MessageBox::Request &r) { return answer(r); });
        const auto record = [this](const QString &topic) { topics << topic; };
        frmListFTP::setHelpHook(record);
        frmFTPSettings::setHelpHook(record);
        frmFTPWizard::setHelpHook(record);
    }

    void TearDown() override
    {
        frmListFTP::setHelpHook({});
        frmFTPSettings::setHelpHook({});
        frmFTPWizard::setHelpHook({});
        MessageBox::setAnswerer({});
        modBrevant::m_oMainDatabase.close();
        checkAllShown();
    }

    QVariant answer(const MessageBox::Request &r)
    {
        seen.push_back(r);
        if (answerAllErrors && r.text.startsWith(QStringLiteral("An error in Brevant has occurred"))) {
            ++errorsSeen;
            return int(MessageBox::Abort);
        }
        return nextAnswer(r);
    }

    // Acts on the next modal window as soon as it is up (by default: closes it with Cancel),
    // recording its name, so that no test waits on a modal loop.
    void onNextModal(std::function<void(QDialog *)> act = {}, int tries = 1000)
    {
        OnNextModal(std::move(act), tries, &dialogs, true);
    }

    // Lets events run until the condition holds or the time is up; answers whether it held.
    // (QTest's QTRY_ macros report to QTest's log, not to the test.)
    static bool waitFor(const std::function<bool()> &condition, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!condition()) {
            if (t.elapsed() > ms)
                return false;
            QTest::qWait(20);
        }
        return true;
    }

    static Db db() { return modBrevant::m_oMainDatabase; }
    static int count(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values).toInt(); }

    template <typename T = QWidget>
    static T *child(const QWidget *w, const char *name)
    {
        T *found = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void press(QWidget *w, const char *name)
    {
        auto *b = child<QAbstractButton>(w, name);
        ASSERT_NE(b, nullptr);
        b->click();
    }

    // A publication whose settings file (and archive page's settings file) name a default
    // upload location and folder.
    qint32 addPublication(const QString &name, qint32 defaultSite, const QString &folder,
                          const QString &archiveFolder = QString()) const
    {
        const auto id = qint32(db().add(QStringLiteral("Publication"), {{QStringLiteral("PublicationName"), name},
                                                                      {QStringLiteral("PublicationTypeID"), 0}}));
        clsSettings s;
        s.setWorkingFolder(data);
        s.setPublicationID(id);
        s.m_lDefaultFTP = defaultSite;
        s.m_sDefaultFTPFolder = folder;
        s.SavePublication();
        if (!archiveFolder.isEmpty()) {
            s.setPublicationID(-id);
            s.m_sDefaultFTPFolder = archiveFolder;
            s.SavePublication();
        }
        return id;
    }
    // The stored defaults of a publication (or, with a negative id, of its archive page).
    std::pair<qint32, QString> publicationDefaults(qint32 id) const
    {
        clsSettings s;
        s.setWorkingFolder(data);
        s.setPublicationID(id);
        return {s.m_lDefaultFTP, s.m_sDefaultFTPFolder};
    }

    QString siteFile(qint32 id) const { return data + QStringLiteral("Settings/f%1.bvl").arg(id); }

    QString data;
    std::vector<QString> dialogs;
    QStringList topics;
    // Error reports answered Abort and counted instead of failing the test.
    bool answerAllErrors = false;
    int errorsSeen = 0;

};
