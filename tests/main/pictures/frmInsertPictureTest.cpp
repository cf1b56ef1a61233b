/*
 * Works the picture library dialog as a user would, against a prepared data folder, a real main
 * database and image files in its Cache folder. A test fills the library with picture(), queues
 * answers with expect(), and calls run(), which opens the dialog modally. That opening arrives as
 * a request at answer(), which hands the shown dialog to the test's steps; other boxes and child
 * dialogs arrive at the same place and use up the queued answers in order. An answer must
 * therefore be queued before the action that brings its box. Checks read the dialog's widgets and
 * model, the rows of Cache, and the files on disk.
 */
#include "main/ground/frmHyperlink.h"
#include "main/pictures/frmFindInternetPicture.h"
#include "main/pictures/frmInsertPicture.h"
#include "main/pictures/frmPicture.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/HelpViewer.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// A data folder with a picture library: rows of Cache and their files.
class PictureLibrary : public ::testing::Test
{
protected:
    // The order matters: the folder is prepared first, then its path is read, and the database in
    // it is opened last.
    void SetUp() override
    {
        modSetup::PrepareDataFolder();
        data = modBrevant::GetFolder(modBrevant::DataFolder);
        // Paths are built below by plain joining, as in data + "fetched.png", so the folder must
        // end in a slash.
        if (!data.endsWith(QLatin1Char('/')))
            data += QLatin1Char('/');
        // QImage::save does not create folders, so Cache has to exist before picture() writes into
        // it.
        QDir(data).mkpath(QStringLiteral("Cache"));
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("pictures.main"));
        // The answerer holds a pointer to this fixture, which is why TearDown takes it out again
        // before the fixture goes.
        MessageBox::setAnswerer([this](const MessageBox::Request &r) { return answer(r); });
    }
    void TearDown() override
    {
        MessageBox::setAnswerer({});
        modBrevant::m_oMainDatabase.close();
        // A box that was expected but did not come leaves its answer in the queue, and the test
        // fails here even if its other checks passed.
        EXPECT_TRUE(answers.empty()) << "fewer boxes came than were answered";
    }

    // Adds one picture to the library, as a file in Cache and a row that names it, and returns
    // what the insert gives back, which the tests use as the CacheID. An invalid size, as QSize()
    // is, writes the row alone, so that a test can supply a file of its own. The image is written
    // as PNG whatever cacheName ends in.
    qint64 picture(const QString &publishName, const QString &cacheName, const QString &dateAdded, QSize size = {40, 30},
                   const QString &link = QString())
    {
        if (size.isValid()) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            EXPECT_TRUE(image.save(data + QStringLiteral("Cache/") + cacheName, "PNG"));
        }
        Db::Values values{{QStringLiteral("CacheName"), cacheName},
                          {QStringLiteral("CacheType"), 1},
                          {QStringLiteral("PublishName"), publishName},
                          {QStringLiteral("PublishLocation"), QStringLiteral("http://example.org/pics")},
                          {QStringLiteral("SourceName"), QStringLiteral("src-") + publishName},
                          {QStringLiteral("SourceLocation"), QStringLiteral("/home/me/Pictures")},
                          {QStringLiteral("DateAdded"), dateAdded}};
        // A null link leaves the column out of the insert, so it stays Null. The test is for null,
        // not empty: an empty string that is not null would be stored as text.
        if (!link.isNull())
            values.append({QStringLiteral("Link"), link});
        return modBrevant::m_oMainDatabase.add(QStringLiteral("Cache"), values);
    }

    // Reads the displayed text of one column from the model, top to bottom, so the result also
    // shows the order in which the dialog has sorted its rows.
    QStringList column(const frmInsertPicture &d, int c) const
    {
        QStringList out;
        for (int row = 0; row < d.m_model->rowCount(); ++row)
            out << d.m_model->index(row, c).data().toString();
        return out;
    }
    // Gives the published name of the selected row, or a null string if nothing is selected.
    QString selected(const frmInsertPicture &d) const
    {
        const QModelIndexList rows = d.lvwImages->selectionModel()->selectedRows(0);
        return rows.isEmpty() ? QString() : rows.first().data().toString();
    }
    // Counts rows in the database, not in the list, so rows that the dialog does not show count
    // too. The default condition holds for all rows.
    int rowCount(const QString &where = QStringLiteral("1 = 1")) const
    {
        return modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT COUNT(*) FROM Cache WHERE ") + where).toInt();
    }
    // The id must belong to an existing row, because the result of find is dereferenced at once.
    // Rows that should be gone are checked with rowCount() instead.
    QSqlRecord row(qint64 id) const
    {
        return *modBrevant::m_oMainDatabase.find(QStringLiteral("Cache"), {QStringLiteral("CacheID")}, {id});
    }

    // Opens the library and works it while it is shown.
    void run(frmInsertPicture &d, const std::function<void(frmInsertPicture &)> &user)
    {
        // The steps are not called from here: showModal() raises a request with the form name
        // frmInsertPicture, and answer() calls them while the dialog is shown. Afterwards they are
        // dropped, since they refer to locals of the test.
        libraryUser = user;
        d.setWorkingFolder(data);
        d.showModal();
        libraryUser = nullptr;
    }

    // Receives the requests of the library window as well as those of the boxes and dialogs opened
    // from it. The library is recognised by its form name and uses no queued answer; anything else
    // takes the next one.
    QVariant answer(const MessageBox::Request &r)
    {
        if (r.formName == QLatin1String("frmInsertPicture")) {
            auto *d = qobject_cast<frmInsertPicture *>(r.extra.value<QObject *>());
            if (libraryUser && d)
                libraryUser(*d);
            return {};
        }
        // Records a dialog by its form name and a plain box by its title. The library returns
        // above and is not recorded, so an empty list means that nothing was asked.
        seen.push_back(r.formName.isEmpty() ? r.title : r.formName);
        // An unexpected box fails the test but is still answered with Cancel, so the run goes on
        // instead of stopping at an empty queue.
        if (answers.empty()) {
            ADD_FAILURE() << "Unexpected box \"" << r.title.toStdString() << "\" " << r.formName.toStdString() << ": "
                          << r.text.toStdString();
            return int(MessageBox::Cancel);
        }
        // The answer is copied and taken off the queue before it is called, because it may bring
        // up a further box itself. In the hyperlink case the answer for frmPicture leads to a
        // nested call, which must find the answer for frmHyperlink at the front.
        auto a = answers.front();
        answers.pop_front();
        return a(r);
    }
    // Answers are used first in, first out, so they are queued in the order in which the boxes
    // appear: popup menu, then file dialog, then crop dialog.
    void expect(std::function<QVariant(const MessageBox::Request &)> a) { answers.push_back(std::move(a)); }

    // The data folder, with a slash at its end.
    QString data;
    std::function<void(frmInsertPicture &)> libraryUser;
    // One function for each box still to come; it may check the request before it returns the
    // answer.
    std::deque<std::function<QVariant(const MessageBox::Request &)>> answers;
    QStringList seen;
};

// Answers the removal question with Yes and checks its wording on the way. DefaultButton2 of a
// Yes/No box is No, so pressing Enter without thinking removes nothing.
QVariant yes(const MessageBox::Request &r)
{
    EXPECT_EQ(r.title, QStringLiteral("Remove Picture?"));
    EXPECT_EQ(r.style, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2);
    return int(MessageBox::Yes);
}
QVariant no(const MessageBox::Request &) { return int(MessageBox::No); }

}

TEST_F(PictureLibrary, InsertModeListsPicturesByNameAndHandsTheFirstBack)
{
    // The later name is added first and has the earlier date, so the expected order a, b can come
    // neither from the order of adding nor from ascending dates.
    picture(QStringLiteral("b.png"), QStringLiteral("bb1.png"), QStringLiteral("2026-03-04 10:20:30"), {400, 300},
            QStringLiteral("http://example.org/b"));
    picture(QStringLiteral("a.png"), QStringLiteral("aa1.png"), QStringLiteral("2026-03-05 08:00:00"), {300, 400});
    // A row of CacheType 2, where picture() writes 1. Its name would sort ahead of a.png, so it
    // would show up at the top if the type were not filtered.
    modBrevant::m_oMainDatabase.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), QStringLiteral("t.htm")},
                                                              {QStringLiteral("CacheType"), 2},
                                                              {QStringLiteral("PublishName"), QStringLiteral("0-template")}});
    frmInsertPicture d;
    // This flag, set before the dialog opens, selects insert mode; left alone, the dialog opens
    // for managing pictures only.
    d.WithinContent = true;
    run(d, [&](frmInsertPicture &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Insert Picture"));
        EXPECT_EQ(column(d, 0), (QStringList{"a.png", "b.png"})) << "pictures only, by published name";
        EXPECT_EQ(column(d, 1), (QStringList{"http://example.org/pics", "http://example.org/pics"}));
        EXPECT_EQ(column(d, 2), (QStringList{"src-a.png", "src-b.png"}));
        EXPECT_EQ(column(d, 4).first(), QStringLiteral("03/05/2026"));
        EXPECT_EQ(selected(d), QStringLiteral("a.png"));
        EXPECT_TRUE(d.cmdOK->isEnabled());
        EXPECT_TRUE(d.cmdProperties->isEnabled());
        EXPECT_FALSE(d.Image1->pixmap().isNull());
        // At 15 twips to the pixel, 1590 gives 106 high and 1192.5 gives 79.5, rounded to 80 wide.
        // The wide picture below comes to 2040 / 15 = 136 by 1530 / 15 = 102, so both keep their
        // proportions.
        EXPECT_EQ(d.Image1->size(), QSize(80, 106)) << "300 by 400: 1590 high, 1192.5 wide (twips)";
        d.lvwImages->setCurrentIndex(d.m_model->index(1, 0));
        EXPECT_EQ(d.Image1->size(), QSize(136, 102)) << "400 by 300: 2040 wide, 1530 high (twips)";
        // Return inserts the row that is current at that moment, here the second, so the values
        // checked after the dialog has closed are those of b.png.
        QTest::keyClick(d.lvwImages, Qt::Key_Return);
    });
    EXPECT_TRUE(d.OK);
    EXPECT_EQ(d.PublishName, QStringLiteral("b.png"));
    EXPECT_EQ(d.PublishLocation, QStringLiteral("http://example.org/pics"));
    EXPECT_EQ(d.SourceName, QStringLiteral("src-b.png"));
    EXPECT_EQ(d.SourceLocation, QStringLiteral("/home/me/Pictures"));
    EXPECT_EQ(d.CacheName, QStringLiteral("bb1.png"));
    EXPECT_EQ(d.Link, QStringLiteral("http://example.org/b"));
}

// F1, wherever the focus is, and the Help button open the pictures topic; the library stays open.
TEST_F(PictureLibrary, F1AndHelpOpenThePicturesTopic)
{
    picture(QStringLiteral("a.png"), QStringLiteral("aa1.png"), QStringLiteral("2026-03-05 08:00:00"), {300, 400});
    // Finds the help window among the top-level widgets, or gives null. A hidden viewer does not
    // count, so hiding it is enough to start the next check afresh.
    const auto viewer = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *v = qobject_cast<HelpViewer *>(w); v && v->isVisible())
                return v;
        return static_cast<HelpViewer *>(nullptr);
    };
    // A viewer still visible from earlier would make the first check pass without F1 having done
    // anything.
    if (HelpViewer *v = viewer())
        v->hide();
    // The same dialog object is opened twice, once for the key and once for the button, so it also
    // has to work after having been closed.
    frmInsertPicture d;
    for (const char *how : {"F1", "button"}) {
        SCOPED_TRACE(how);
        run(d, [&](frmInsertPicture &d) {
            if (QByteArray(how) == "F1")
                QTest::keyClick(d.lvwImages, Qt::Key_F1);
            else
                d.cmdHelp->click();
            HelpViewer *v = viewer();
            ASSERT_NE(v, nullptr);
            EXPECT_TRUE(v->topic().toString().endsWith(QStringLiteral("/v2/pictures.htm"))) << v->topic().toString().toStdString();
            // Hidden again so that the second round cannot take this window for its own.
            v->hide();
            EXPECT_TRUE(d.isVisible());
            QTest::keyClick(d.lvwImages, Qt::Key_Escape);
        });
        EXPECT_FALSE(d.OK);
    }
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<HelpViewer *>(w))
            delete w; // its web page goes before the program's web engine does
}

// Covers the two ways to end without a picture: the dialog opened for managing, where
// WithinContent stays unset, and insert mode with no rows to choose from.
TEST_F(PictureLibrary, ManageModeAndAnEmptyLibraryInsertNothing)
{
    {
        picture(QStringLiteral("a.png"), QStringLiteral("aa1.png"), QStringLiteral("2026-03-05 08:00:00"));
        frmInsertPicture d;
        run(d, [&](frmInsertPicture &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Manage Pictures"));
            EXPECT_EQ(d.cmdCancel->text(), QStringLiteral("Close"));
            EXPECT_FALSE(d.cmdOK->isVisible());
            const QRect item = d.lvwImages->visualRect(d.m_model->index(0, 0));
            // In insert mode a double click and Return both hand the picture back and close the
            // dialog. Here the dialog has to stay open after both.
            QTest::mouseDClick(d.lvwImages->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
            QTest::keyClick(d.lvwImages, Qt::Key_Return);
            EXPECT_TRUE(d.isVisible());
            QTest::keyClick(d.lvwImages, Qt::Key_Escape);
        });
        EXPECT_FALSE(d.OK);
        EXPECT_TRUE(d.CacheName.isEmpty());
    }
    // The rows are deleted behind the dialog's back, but between two openings, so the next dialog
    // finds an empty table.
    modBrevant::m_oMainDatabase.exec(QStringLiteral("DELETE FROM Cache"));
    frmInsertPicture d;
    d.WithinContent = true;
    run(d, [&](frmInsertPicture &d) {
        EXPECT_FALSE(d.cmdOK->isEnabled());
        EXPECT_FALSE(d.cmdProperties->isEnabled()) << "no picture selected";
        EXPECT_TRUE(d.Image1->pixmap().isNull());
        // Right click, the Menu key and Delete all act on the selected picture. With none selected
        // they must raise no request; one that came would also fail in answer(), as nothing is
        // queued.
        QTest::mouseClick(d.lvwImages->viewport(), Qt::RightButton);
        QTest::keyClick(d.lvwImages, Qt::Key_Menu);
        QTest::keyClick(d.lvwImages, Qt::Key_Delete);
        EXPECT_TRUE(seen.isEmpty()) << "no popup and no question without a selection";
        QTest::keyClick(d.lvwImages, Qt::Key_Escape);
    });
    EXPECT_FALSE(d.OK);
}

// The dates are chosen so that sorting them as displayed text would give another order. As
// month/day/year they read 01/10/2026 for c, 12/05/2025 for a and 06/30/2025 for b, which as text
// sorts c, b, a; by date the order is b, a, c.
TEST_F(PictureLibrary, DateAcquiredSortsByDateAndEveryColumnAscending)
{
    picture(QStringLiteral("c.png"), QStringLiteral("cc1.png"), QStringLiteral("2026-01-10 09:00:00"));
    picture(QStringLiteral("a.png"), QStringLiteral("aa1.png"), QStringLiteral("2025-12-05 09:00:00"));
    picture(QStringLiteral("b.png"), QStringLiteral("bb1.png"), QStringLiteral("2025-06-30 09:00:00"));
    frmInsertPicture d;
    run(d, [&](frmInsertPicture &d) {
        // The second pass clicks the same header again: the order must stay ascending and not turn
        // round.
        for (int click = 0; click < 2; ++click) {
            // Emits the header's signal directly, which reaches the dialog as a click on that
            // column would, without needing the header's position on screen.
            d.lvwImages->header()->sectionClicked(frmInsertPicture::ColDateAcquired);
            EXPECT_EQ(column(d, 0), (QStringList{"b.png", "a.png", "c.png"})) << "December before the next January";
        }
        EXPECT_EQ(selected(d), QStringLiteral("a.png")) << "the selection stays on its picture";
        d.lvwImages->header()->sectionClicked(frmInsertPicture::ColPublishName);
        EXPECT_EQ(column(d, 0), (QStringList{"a.png", "b.png", "c.png"}));
        d.lvwImages->header()->sectionClicked(frmInsertPicture::ColDateAcquired);
        // Removing selects the first item of the list as sorted.
        expect(yes);
        // The selected a.png is in row 1 of b, a, c. After the removal c.png moves up into that
        // row, yet the selection must go to b.png at the top.
        d.cmdRemovePicture->click();
        EXPECT_EQ(column(d, 0), (QStringList{"b.png", "c.png"}));
        EXPECT_EQ(selected(d), QStringLiteral("b.png"));
    });
}

TEST_F(PictureLibrary, RemovalAsksDeletesTheRowAndKeepsTheFile)
{
    const qint64 a = picture(QStringLiteral("a.png"), QStringLiteral("aa1.png"), QStringLiteral("2026-03-05 08:00:00"));
    const qint64 b = picture(QStringLiteral("b.png"), QStringLiteral("bb1.png"), QStringLiteral("2026-03-05 08:00:00"));
    frmInsertPicture d;
    run(d, [&](frmInsertPicture &d) {
        // The first round answers No, and neither the table nor the list may change.
        expect(no);
        QTest::keyClick(d.lvwImages, Qt::Key_Delete);
        EXPECT_EQ(rowCount(), 2) << "answered No";
        EXPECT_EQ(column(d, 0).size(), 2);

        bool offered = false;
        // Stands in for the popup menu of the list: it checks that removal is the one entry
        // offered and chooses it by returning its name.
        expect([&](const MessageBox::Request &r) {
            EXPECT_EQ(r.formName, QStringLiteral("mnuPopUpMenu"));
            EXPECT_EQ(r.buttons, QStringList{"mnuDeletePicture"});
            offered = true;
            return QVariant(QStringLiteral("mnuDeletePicture"));
        });
        // The question follows from the menu choice within the same click, so its answer has to be
        // queued before the mouse event is sent.
        expect(yes);
        QTest::mouseClick(d.lvwImages->viewport(), Qt::RightButton, Qt::NoModifier,
                          d.lvwImages->visualRect(d.m_model->index(0, 0)).center());
        EXPECT_TRUE(offered);
        EXPECT_EQ(rowCount(QStringLiteral("CacheID = %1").arg(a)), 0);
        EXPECT_TRUE(QFile::exists(data + QStringLiteral("Cache/aa1.png"))) << "the file stays";
        EXPECT_EQ(column(d, 0), QStringList{"b.png"});
        EXPECT_EQ(selected(d), QStringLiteral("b.png"));

        expect(yes);
        // With the last picture gone the list, the preview and the Properties button must all show
        // that there is no selection.
        d.cmdRemovePicture->click();
        EXPECT_EQ(rowCount(QStringLiteral("CacheID = %1").arg(b)), 0);
        EXPECT_EQ(d.m_model->rowCount(), 0);
        EXPECT_TRUE(d.Image1->pixmap().isNull());
        EXPECT_FALSE(d.cmdProperties->isEnabled());
        EXPECT_TRUE(QFile::exists(data + QStringLiteral("Cache/bb1.png")));
        d.reject();
    });
}

TEST_F(PictureLibrary, PropertiesShowTheRowAndWriteOnlyAConfirmedLink)
{
    // One visit to the properties dialog: the link stored beforehand, what the user does there,
    // and the link expected in the row afterwards.
    struct Case {
        const char *why;
        QString storedLink; // null: the column is Null
        std::function<void(frmPicture &)> user;
        QString linkAfter;  // null: Null
    };
    const QString old = QStringLiteral("http://old.example.org/");
    const Case cases[] = {
        {"Cancel after editing", old,
         [](frmPicture &p) {
             p.txtHyperlink->setText(QStringLiteral("http://new.example.org/"));
             p.cmdCancel->click();
         },
         old},
        {"OK with the box emptied keeps the link", old,
         [](frmPicture &p) {
             // An emptied box does not clear the stored link; OK writes only a link that has text.
             p.txtHyperlink->clear();
             p.cmdOK->click();
         },
         old},
        {"OK with a new link writes it", old,
         [](frmPicture &p) {
             p.txtHyperlink->setText(QStringLiteral("http://new.example.org/"));
             p.cmdOK->click();
         },
         QStringLiteral("http://new.example.org/")},
        {"a Null link opens empty and OK writes nothing", QString(),
         [](frmPicture &p) {
             EXPECT_TRUE(p.txtHyperlink->text().isEmpty());
             p.cmdOK->click();
         },
         QString()},
        {"the hyperlink dialog fills the box", old, [](frmPicture &p) { p.cmdHyperlink->click(); p.cmdOK->click(); },
         QStringLiteral("mailto:news@example.org")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Starts each case with a single row, so that the picture selected on opening is the one
        // just added.
        modBrevant::m_oMainDatabase.exec(QStringLiteral("DELETE FROM Cache"));
        const qint64 id = picture(QStringLiteral("a.png"), QStringLiteral("aa1.png"), QStringLiteral("2026-03-05 14:07:09"),
                                  {40, 30}, c.storedLink);
        expect([&](const MessageBox::Request &r) {
            EXPECT_EQ(r.formName, QStringLiteral("frmPicture"));
            auto *p = qobject_cast<frmPicture *>(r.extra.value<QObject *>());
            EXPECT_EQ(p->windowTitle(), QStringLiteral("Picture Properties"));
            EXPECT_EQ(p->txtPublishName->text(), QStringLiteral("a.png"));
            EXPECT_EQ(p->txtPublishedFolder->text(), QStringLiteral("http://example.org/pics"));
            EXPECT_EQ(p->txtSourceName->text(), QStringLiteral("src-a.png"));
            EXPECT_EQ(p->txtSourceFolder->text(), QStringLiteral("/home/me/Pictures"));
            // The expected text comes from the same function as the displayed one, so this check
            // holds in any locale; the format itself is tested separately below.
            EXPECT_EQ(p->txtDateEntered->text(), frmPicture::GeneralDate(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))));
            EXPECT_TRUE(p->txtPublishName->isReadOnly());
            // For the Null case this compares a null string with the text of an empty box, which
            // QString treats as equal.
            EXPECT_EQ(p->txtHyperlink->text(), c.storedLink);
            EXPECT_TRUE(p->Hyperlink.isEmpty()) << "emptied by Load";
            if (QLatin1String(c.why).startsWith(QLatin1String("the hyperlink"))) {
                // Queued only for the case that presses the hyperlink button. In the others the
                // answer would stay in the queue, be given to the next box, or fail TearDown.
                expect([&](const MessageBox::Request &h) {
                    EXPECT_EQ(h.formName, QStringLiteral("frmHyperlink"));
                    return QVariant(QStringLiteral("mailto:news@example.org"));
                });
            }
            // Runs while the properties dialog is up; the function ends by pressing OK or Cancel,
            // and the library then goes on after its click on Properties.
            c.user(*p);
            return QVariant();
        });
        frmInsertPicture d;
        run(d, [&](frmInsertPicture &d) {
            d.cmdProperties->click();
            EXPECT_EQ(selected(d), QStringLiteral("a.png"));
            d.reject();
        });
        const QVariant link = row(id).value(QStringLiteral("Link"));
        // Null is compared separately because a Null value and an empty string both read as empty
        // text in the next check.
        EXPECT_EQ(link.isNull(), c.linkAfter.isNull());
        EXPECT_EQ(link.toString(), c.linkAfter);
    }
}

// Date Entered reads as the program's other dates: the user's short date and long time with no
// zone name (a stored time has none), the date alone at midnight, the time alone for the zero
// date. Chinese puts the zone before the time.
TEST_F(PictureLibrary, GeneralDateShowsNoZoneAndLeavesOutMidnightOrTheZeroDate)
{
    const QDateTime morning(QDate(2024, 3, 1), QTime(10, 0, 5));
    const QDateTime midnight(QDate(2024, 3, 1), QTime(0, 0));
    const struct {
        QLocale locale;
        const char *morning;
        const char *midnight;
        const char *zero;
    } cases[] = {
        {QLocale::c(), "1 Mar 2024 10:00:05", "1 Mar 2024", "00:00:00"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "3/1/24 10:00:05 AM", "3/1/24", "12:00:00 AM"},
        {QLocale(QLocale::Chinese, QLocale::China), "2024/3/1 10:00:05", "2024/3/1", "00:00:00"},
    };
    // Holds the default locale from before the loop. The default applies to the whole process, so
    // it is put back at the end for the tests that run later.
    const QLocale was;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        EXPECT_EQ(frmPicture::GeneralDate(morning), QString::fromUtf8(c.morning));
        EXPECT_EQ(frmPicture::GeneralDate(midnight), QString::fromUtf8(c.midnight));
        // An invalid QDateTime stands for the zero date and gives the time of midnight alone, for
        // example 12:00:00 AM in US English.
        EXPECT_EQ(frmPicture::GeneralDate(QDateTime()), QString::fromUtf8(c.zero));
    }
    QLocale::setDefault(was);
}

TEST_F(PictureLibrary, AddingFromTheInternetCopiesIntoTheCacheAndFindsTheSameAddress)
{
    picture(QStringLiteral("m.png"), QStringLiteral("mm1.png"), QStringLiteral("2026-03-05 08:00:00"));
    const QString temp = data + QStringLiteral("fetched.png");
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(temp, "PNG"));
    // Queues the two answers that adding from the web needs: the popup entry, then a finder dialog
    // whose result fields are filled in as if a picture had been fetched. No network is involved.
    auto finder = [&](const QString &name, const QString &folder, const QString &source) {
        expect([=](const MessageBox::Request &r) {
            EXPECT_EQ(r.formName, QStringLiteral("mnuPopUpMenu"));
            EXPECT_EQ(r.buttons, (QStringList{"mnuInternet", "mnuComputer"}));
            return QVariant(QStringLiteral("mnuInternet"));
        });
        // Captures by value: this function runs only at the click on Add Picture, when the
        // parameters of finder no longer exist.
        expect([=](const MessageBox::Request &r) {
            EXPECT_EQ(r.formName, QStringLiteral("frmFindInternetPicture"));
            // What the finder hands back after a fetch and OK.
            if (auto *f = qobject_cast<frmFindInternetPicture *>(r.extra.value<QObject *>())) {
                f->TempName = temp;
                f->PublishName = name;
                f->PublishLocation = folder;
                f->SourceName = source;
                f->SourceLocation = folder;
            }
            return QVariant();
        });
    };
    // Apostrophes end a string literal in SQL, so this folder shows that the address is stored
    // unchanged and found again when it is looked up.
    const QString folder = QStringLiteral("http://example.org/Tom's & Jerry's");
    frmInsertPicture d;
    qint64 id = 0;
    run(d, [&](frmInsertPicture &d) {
        finder(QStringLiteral("Cat.GIF"), folder, QStringLiteral("Cat.GIF"));
        d.cmdAddPicture->click();
        ASSERT_EQ(rowCount(), 2);
        // The highest CacheID belongs to the row just added.
        id = modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT MAX(CacheID) FROM Cache")).toLongLong();
        const QSqlRecord r = row(id);
        const QString cacheName = r.value(QStringLiteral("CacheName")).toString();
        // The cached file gets a generated name of lower-case letters, digits and .jpg, and takes
        // nothing from the published name Cat.GIF.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z]+[0-9]+\\.jpg$")).match(cacheName).hasMatch()) << cacheName.toStdString();
        EXPECT_TRUE(QFile::exists(data + QStringLiteral("Cache/") + cacheName));
        EXPECT_TRUE(QFile::exists(temp)) << "the fetched file stays";
        EXPECT_EQ(r.value(QStringLiteral("CacheType")).toInt(), 1);
        EXPECT_EQ(r.value(QStringLiteral("PublishLocation")).toString(), folder);
        EXPECT_FALSE(r.value(QStringLiteral("MachineName")).toString().isEmpty());
        EXPECT_FALSE(r.value(QStringLiteral("DateAdded")).isNull());
        // The new picture goes to the end of the list and is not sorted in; by name Cat.GIF would
        // come before m.png.
        EXPECT_EQ(column(d, 0), (QStringList{"m.png", "Cat.GIF"}));
        EXPECT_EQ(column(d, 4).last(), QString()) << "the date shows from the next opening";
        EXPECT_EQ(selected(d), QStringLiteral("Cat.GIF"));
        EXPECT_FALSE(d.Image1->pixmap().isNull());

        // The same address in other letter case: the copy is replaced, the source too.
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(temp, "PNG"));
        // Selects the other picture first, so that finding Cat.GIF selected afterwards is the work
        // of the second adding.
        d.lvwImages->setCurrentIndex(d.m_model->index(0, 0));
        // Name and folder differ from the first adding in letter case alone and still have to
        // match its row. The source is empty this time, which shows that it is overwritten as
        // well.
        finder(QStringLiteral("cat.gif"), folder.toUpper(), QString());
        d.cmdAddPicture->click();
        EXPECT_EQ(rowCount(), 2) << "one row for one address";
        EXPECT_EQ(d.m_model->rowCount(), 2);
        EXPECT_EQ(selected(d), QStringLiteral("Cat.GIF"));
        const QSqlRecord again = row(id);
        EXPECT_EQ(again.value(QStringLiteral("CacheName")).toString(), cacheName);
        EXPECT_TRUE(again.value(QStringLiteral("SourceName")).toString().isEmpty());
        // The first copy was red, so a blue pixel under the same cache name proves that the file
        // was replaced.
        EXPECT_EQ(QImage(data + QStringLiteral("Cache/") + cacheName).pixelColor(0, 0), QColor(Qt::blue));
        d.reject();
    });
    EXPECT_FALSE(d.OK) << "adding inserts nothing";
}

TEST_F(PictureLibrary, AddingCreatesAMissingCacheFolderAndAFailedCopyWritesNoRow)
{
    const QString temp = data + QStringLiteral("fetched.jpg");
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(temp, "JPG"));
    // SetUp has made the folder, so it is removed here to leave its creation to InsertPicture().
    QDir(data + QStringLiteral("Cache")).removeRecursively();
    frmInsertPicture d;
    run(d, [&](frmInsertPicture &d) {
        // Called directly, without the popup and finder, since only the copying and the new row
        // are of interest.
        d.InsertPicture(QStringLiteral("a.jpg"), QStringLiteral("http://example.org"), temp, QStringLiteral("a.jpg"),
                        QStringLiteral("http://example.org"));
        EXPECT_EQ(rowCount(), 1);
        EXPECT_EQ(QDir(data + QStringLiteral("Cache")).entryList(QDir::Files).size(), 1);

        // A missing picture file: the copy fails, the user is told, and no row is written.
        expect([](const MessageBox::Request &r) {
            // The low four bits of the style hold the set of buttons; the mask drops the bits for
            // icon and default button.
            EXPECT_EQ(r.style & 0xF, int(MessageBox::AbortRetryIgnore));
            EXPECT_TRUE(r.text.contains(QLatin1String("could not be copied"))) << r.text.toStdString();
            return int(MessageBox::Abort);
        });
        d.InsertPicture(QStringLiteral("b.jpg"), QStringLiteral("http://example.org"), data + QStringLiteral("gone.jpg"),
                        QString(), QString());
        // Still the one row from before: the row is written only once the copy has succeeded, so
        // no row is left pointing at a file that is not there.
        EXPECT_EQ(rowCount(), 1);
        EXPECT_EQ(d.m_model->rowCount(), 1);

        // A Cache folder that cannot be made (a file of that name): no row either.
        QDir(data + QStringLiteral("Cache")).removeRecursively();
        // A plain file takes the name Cache, and no folder can be made where a file of that name
        // stands.
        QFile blocker(data + QStringLiteral("Cache"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        expect([](const MessageBox::Request &) { return int(MessageBox::Abort); });
        d.InsertPicture(QStringLiteral("c.jpg"), QStringLiteral("http://example.org"), temp, QString(), QString());
        EXPECT_EQ(rowCount(), 1);
        d.reject();
    });
}

TEST_F(PictureLibrary, AddingFromThisComputerGoesThroughTheCropDialog)
{
    const QString folder = data + QStringLiteral("My Pictures");
    QDir().mkpath(folder);
    // Spaces, a second dot and a capital extension must survive in the source name, while the
    // published name comes from the crop dialog.
    const QString chosen = folder + QStringLiteral("/Summer Party.2004.JPG");
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    ASSERT_TRUE(image.save(chosen, "JPG"));
    // Queues the three answers for a picture from this computer: the popup entry, the file dialog
    // with the chosen path, and the crop dialog with the given result. An invalid QVariant means
    // that cropping was cancelled, a map that it was confirmed.
    auto add = [&](const QVariant &cropAnswer) {
        expect([](const MessageBox::Request &) { return QVariant(QStringLiteral("mnuComputer")); });
        expect([&](const MessageBox::Request &r) {
            EXPECT_EQ(r.formName, QStringLiteral("clsDialog"));
            EXPECT_EQ(r.title, QStringLiteral("Select Picture"));
            return QVariant(QVariantMap{{"FileName", chosen}});
        });
        expect([=](const MessageBox::Request &r) {
            EXPECT_EQ(r.formName, QStringLiteral("frmCrop"));
            return cropAnswer;
        });
    };
    frmInsertPicture d;
    d.WithinContent = true;
    run(d, [&](frmInsertPicture &d) {
        add(QVariant()); // the crop dialog cancelled
        d.cmdAddPicture->click();
        // A cancelled crop ends the adding after the file has been chosen, with neither a row nor
        // a list entry.
        EXPECT_EQ(rowCount(), 0);
        EXPECT_EQ(d.m_model->rowCount(), 0);

        add(QVariantMap{{"PublishName", "summer_party.jpg"}, {"PublishLocation", "http://example.org/pics"}});
        d.cmdAddPicture->click();
        ASSERT_EQ(rowCount(), 1);
        const QSqlRecord r = row(modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT CacheID FROM Cache")).toLongLong());
        EXPECT_EQ(r.value(QStringLiteral("SourceName")).toString(), QStringLiteral("Summer Party.2004.JPG"));
        EXPECT_EQ(r.value(QStringLiteral("SourceLocation")).toString(), folder);
        EXPECT_EQ(r.value(QStringLiteral("PublishName")).toString(), QStringLiteral("summer_party.jpg"));
        EXPECT_EQ(selected(d), QStringLiteral("summer_party.jpg"));
        EXPECT_FALSE(d.cmdOK->isEnabled()) << "Insert is set only when the dialog opens";
        // A tree view lays out new rows lazily; doing it now makes sure that the rectangle asked
        // for next is that of the new row.
        d.lvwImages->doItemsLayout();
        const QRect item = d.lvwImages->visualRect(d.m_model->index(0, 0));
        // Mouse events of an item view go to its viewport, and visualRect() gives its rectangle in
        // the viewport's coordinates.
        QTest::mouseClick(d.lvwImages->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
        QTest::mouseDClick(d.lvwImages->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    });
    EXPECT_TRUE(d.OK) << "a double click inserts the new picture";
    EXPECT_EQ(d.PublishName, QStringLiteral("summer_party.jpg"));
    EXPECT_EQ(d.SourceName, QStringLiteral("Summer Party.2004.JPG"));
}

// A picture of the library whose copy in Cache cannot be read is told once as the library
// opens, by its file; the library then opens on all its pictures, whatever the box is answered.
TEST_F(PictureLibrary, AnUnreadablePictureIsToldOnceByItsFileAndTheOthersStayListed)
{
    // Each case lists the answers in the order of the boxes, so the number of answers is also the
    // number of boxes expected: one for Abort or Ignore, two for Retry followed by Abort.
    const struct {
        const char *why;
        std::vector<int> answers;  // to the boxes, in order
        bool mendedBeforeRetry;    // the file is a picture again when Retry is answered
    } cases[] = {
        {"abort", {MessageBox::Abort}, false},
        {"ignore", {MessageBox::Ignore}, false},
        {"retry while the file is still unreadable, then abort", {MessageBox::Retry, MessageBox::Abort}, false},
        {"retry once the file is a picture again", {MessageBox::Retry}, true},
    };
    const QString broken = data + QStringLiteral("Cache/broken.jpg");
    // The invalid size adds the row without a file; the unreadable file is written for each case
    // in the loop. Its name sorts first, so the dialog selects this picture on opening.
    picture(QStringLiteral("a-broken.jpg"), QStringLiteral("broken.jpg"), QStringLiteral("2026-03-05 08:00:00"), QSize());
    picture(QStringLiteral("b.png"), QStringLiteral("bb1.png"), QStringLiteral("2026-03-04 08:00:00"), {400, 300});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        {
            // The block closes the file, and so flushes it, before the dialog reads it.
            QFile f(broken);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a picture at all");
        }
        seen.clear();
        std::vector<QString> texts;
        for (const int a : c.answers) {
            // The answer is captured by value because the loop variable is gone by the time the
            // box appears; the texts and the case outlive the dialog and are captured by
            // reference.
            expect([&, a](const MessageBox::Request &r) {
                EXPECT_EQ(r.title, QStringLiteral("Brevant Error"));
                EXPECT_EQ(r.style & 0xF, int(MessageBox::AbortRetryIgnore));
                texts.push_back(r.text);
                // The file is replaced before Retry is returned, so the next attempt already reads
                // a valid picture and no second box comes.
                if (a == MessageBox::Retry && c.mendedBeforeRetry) {
                    QImage image(30, 40, QImage::Format_RGB32);
                    image.fill(Qt::blue);
                    EXPECT_TRUE(image.save(broken, "JPG"));
                }
                return a;
            });
        }
        frmInsertPicture d;
        d.WithinContent = true;
        run(d, [&](frmInsertPicture &d) {
            EXPECT_EQ(seen.size(), c.answers.size()) << "one box before the window, and one more for each retry";
            EXPECT_EQ(column(d, 0), (QStringList{"a-broken.jpg", "b.png"}));
            EXPECT_EQ(selected(d), QStringLiteral("a-broken.jpg"));
            // The preview is empty unless the file was mended; an unreadable picture stays listed
            // and selected, and Insert stays enabled.
            EXPECT_EQ(d.Image1->pixmap().isNull(), !c.mendedBeforeRetry);
            EXPECT_TRUE(d.cmdOK->isEnabled());
            // The other picture shows, with no box.
            d.lvwImages->setCurrentIndex(d.m_model->index(1, 0));
            EXPECT_FALSE(d.Image1->pixmap().isNull());
            // The count has not moved, so showing the readable picture raised no further box.
            EXPECT_EQ(seen.size(), c.answers.size());
            d.reject();
        });
        ASSERT_EQ(texts.size(), c.answers.size());
        // The message must end in the full path of the file, after a retry too, so that the user
        // can tell which picture is meant.
        for (const QString &text : texts)
            EXPECT_TRUE(text.endsWith(QStringLiteral("Invalid picture: ") + broken)) << text.toStdString();
    }
}
