/*
 * Runs the publication settings dialog modally against a small set of lists, templates and web
 * folders, and checks what it displays and what it hands back on OK and on Cancel. Since exec()
 * blocks, each test queues its clicks and checks with a timer beforehand, and they run once the
 * dialog's event loop has started. The dialog reads stored settings by publication id; the caller
 * passes the name in and reads the results from public fields after exec() returns.
 */
#include "main/issues/IssuesFixture.h"

#include "main/issues/frmPublicationSettings.h"
#include "platform/Clock.h"
#include "shared/settings/clsSettings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// The dialog on a data folder with lists, templates and a web site with two folders of its own.
class PublicationSettings : public IssuesTest
{
protected:
    void SetUp() override
    {
        IssuesTest::SetUp();
        // The date format list shows today's date as a sample beside each format, so the expected
        // texts hold only for this day.
        clock.current = QDateTime(QDate(2002, 7, 7), QTime(9, 0));
        Clock::install(&clock);
        // Emptying the three tables leaves the rows added below as the only entries, so that the
        // first entry of each list is known.
        for (const char *table : {"MailingList", "Template", "FTP"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // "zebra" is added before "Alpha", so neither insertion order nor a sort that puts
        // capitals first is mistaken for the other: the test has to get Alpha by name.
        zebra = qint32(db().add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("zebra")}}));
        alpha = qint32(db().add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("Alpha")}}));
        plain = qint32(db().add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), QStringLiteral("Plain")}}));
        site = qint32(db().add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), QStringLiteral("Home")}}));
        clsSettings s;
        s.setWorkingFolder(data);
        s.setFTPID(site);
        // The folders are stored as one tab-separated text with "news" first. A new publication is
        // nevertheless offered "archive", the first one by name.
        s.m_sFolders = QStringLiteral("news\tarchive");
        s.SaveFTP();
        frmPublicationSettings::setHelpHook([this](const QString &topic) { topics << topic; });
    }
    void TearDown() override
    {
        // The hook captured this fixture and the clock is one of its members, so both are released
        // while the object still exists.
        frmPublicationSettings::setHelpHook({});
        Clock::install(nullptr);
        IssuesTest::TearDown();
    }

    // Finds a control by object name and type, for instance "cboFTPFolder" as a QComboBox, and
    // prints the name if there is none.
    template <typename T>
    static T *control(frmPublicationSettings &d, const char *name)
    {
        T *found = d.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    Clock::TestClock clock;
    QStringList topics;
    qint32 zebra = 0, alpha = 0, plain = 0, site = 0;
};

TEST_F(PublicationSettings, ANewPublicationGetsTheFirstOfEachListAndTheDefaults)
{
    frmPublicationSettings d;
    d.setWorkingFolder(data);
    // The timer has to be set before exec(), which does not return until the dialog closes. A zero
    // timeout fires as soon as the modal loop handles events.
    QTimer::singleShot(0, &d, [&] { control<QPushButton>(d, "cmdOK")->click(); });
    d.exec();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("New Publication"));
    EXPECT_TRUE(d.OKToSave);
    EXPECT_EQ(d.PublicationName, QStringLiteral("New Publication"));
    EXPECT_EQ(d.m_lDefaultMailingList, alpha); // sorted without regard to case
    EXPECT_EQ(d.m_lDefaultTemplate, plain);
    EXPECT_EQ(d.m_lDefaultFTP, site);
    EXPECT_EQ(d.m_sDefaultFTPFolder, QStringLiteral("archive"));
    EXPECT_EQ(d.m_sExtension, QStringLiteral("htm"));
    EXPECT_EQ(d.m_sDateFormat, QStringLiteral("mmm d, yyyy"));
    EXPECT_EQ(d.m_lArticleEntry, 0);
    EXPECT_EQ(d.m_sWebFileName, QString());
    EXPECT_EQ(control<QComboBox>(d, "cboDateFormat")->itemText(6), QStringLiteral("d.m.yyyy (7.7.2002)"));
}

TEST_F(PublicationSettings, AStoredPublicationShowsItsSettingsAndCancelHandsBackNothing)
{
    // These settings belong to publication 5 and deliberately leave out a default template. The
    // name is not among them and is set on the dialog itself.
    clsSettings s;
    s.setWorkingFolder(data);
    s.setPublicationID(5);
    s.m_lDefaultMailingList = zebra;
    s.m_lDefaultFTP = site;
    s.m_sDefaultFTPFolder = QStringLiteral("news");
    s.m_sWebFileName = QStringLiteral("index.htm");
    s.m_lArticleEntry = 1;
    s.m_sExtension = QStringLiteral("html");
    s.m_sDateFormat = QStringLiteral("MMM d, yyyy");
    s.SavePublication();

    // The same stored settings are opened twice, once for each button. Cancel clears OKToSave and
    // the name, whereas the other fields still hold what was loaded, so a caller has to test
    // OKToSave before using them.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        frmPublicationSettings d;
        d.setWorkingFolder(data);
        d.PublicationName = QStringLiteral("Gazette");
        d.m_lPublicationID = 5;
        QTimer::singleShot(0, &d, [&] {
            EXPECT_EQ(control<QLineEdit>(d, "txtPublicationName")->text(), QStringLiteral("Gazette"));
            EXPECT_EQ(control<QComboBox>(d, "cboMailingList")->currentText(), QStringLiteral("zebra"));
            EXPECT_EQ(control<QComboBox>(d, "cboTemplate")->currentIndex(), -1); // none stored
            EXPECT_EQ(control<QComboBox>(d, "cboFTPFolder")->currentText(), QStringLiteral("news"));
            // The case of the format counts: "MMM" gives the month in capitals, "JUL", and must
            // come back as stored, not as the default "mmm d, yyyy".
            EXPECT_EQ(control<QComboBox>(d, "cboDateFormat")->currentText(), QStringLiteral("MMM d, yyyy (JUL 7, 2002)"));
            EXPECT_TRUE(control<QRadioButton>(d, "optArticleEntry_1")->isChecked());
            QTest::keyClick(control<QComboBox>(d, "cboExtension"), Qt::Key_F1);
            control<QPushButton>(d, ok ? "cmdOK" : "cmdCancel")->click();
        });
        d.exec();
        EXPECT_EQ(d.OKToSave, ok);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Publication Settings"));
        EXPECT_EQ(d.PublicationName, ok ? QStringLiteral("Gazette") : QString());
        EXPECT_EQ(d.m_lDefaultMailingList, zebra);
        EXPECT_EQ(d.m_lDefaultTemplate, 0); // a list without a choice hands back what was loaded
        EXPECT_EQ(d.m_sWebFileName, QStringLiteral("index.htm"));
        EXPECT_EQ(d.m_sExtension, QStringLiteral("html"));
        EXPECT_EQ(d.m_sDateFormat, QStringLiteral("MMM d, yyyy"));
    }
    // One F1 press in each of the two rounds makes two topics. More would mean that the combo box
    // and the dialog had both acted on the key.
    EXPECT_EQ(topics, QStringList({"v2/publication_settings.htm", "v2/publication_settings.htm"})); // F1 acts once
}

}
