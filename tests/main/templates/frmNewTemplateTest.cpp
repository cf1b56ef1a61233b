/*
 * Drives the new template wizard by its buttons, boxes and keys and checks its pages, the choices
 * it hands back, its preview file and the looks it reads from web pages. Most tests open the
 * wizard themselves through the fixture; the last ones let CreateNewTemplate open it and then look
 * at the stored template. Dialogs the wizard asks for go to the handler a test has put in
 * `dialogs` under the form's name, and other boxes must have been announced with expect(). Tests
 * that acquire a look use a second fixture with a local web server. Pages load in the background,
 * so those tests wait for a visible sign of the result before they check it.
 */
#include "main/pictures/clsImages.h"
#include "main/pictures/frmInsertPicture.h"
#include "main/templates/frmNewTemplate.h"
#include "main/templates/modNewTemplate.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "shared/util/modExtLib_Window.h"
#include "support/ExpectedBoxes.h"
#include "support/ModalDialogs.h"
#include "support/Servers.h"
#include "support/TestEnvironment.h"
#include "support/TryCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr qint32 White = 0xFFFFFF;
// Red sits in the lowest byte, so 0xFF0000 is blue; white and black read the same either way.
constexpr qint32 Blue = 0xFF0000;
constexpr qint32 Black = 0;

// A data folder made by the set-up step with its main database open, the wizard's dialogs
// answered by the handlers a test installs (by form name) and every other box as expected.
class NewTemplateWizard : public ::testing::Test, protected ExpectedBoxes
{
protected:
    // The folder comes first, because the database is opened from it and both paths are built on
    // it.
    void SetUp() override
    {
        modSetup::PrepareDataFolder();
        data = modBrevant::GetFolder(modBrevant::DataFolder);
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("wizard.main"));
        MessageBox::setAnswerer([this](const MessageBox::Request &r) {
            if (r.kind == MessageBox::Request::Custom) {
                // A form without a handler is not swallowed: it goes on to answer() like a plain
                // message box. `asked` therefore lists only the forms that a handler answered.
                const auto handler = dialogs.find(r.formName);
                if (handler != dialogs.end()) {
                    asked << r.formName;
                    return handler->second(r);
                }
            }
            return answer(r);
        });
        // A fixed day makes the dates in the sample issue predictable; the preview test counts
        // back from 20 March 2026.
        clock.current = QDateTime(QDate(2026, 3, 20), QTime(10, 0));
        Clock::install(&clock);
        frmNewTemplate::setHelpHook([this](const QString &topic) { topics << topic; });
        preview = modBrevant::GetFolder(modBrevant::HandOverFolder) + QStringLiteral("~preview.htm");
    }

    // The wizard goes first, while the hooks, the clock and the database it was given are still
    // there. The hooks capture this fixture and the clock is a member of it, so both are taken out
    // before the fixture dies. The check that every expected box was shown comes last.
    void TearDown() override
    {
        wizard.reset();
        frmNewTemplate::setHelpHook({});
        Clock::install(nullptr);
        MessageBox::setAnswerer({});
        modBrevant::m_oMainDatabase.close();
        checkAllShown();
    }

    // Calling it again replaces the wizard of an earlier round. The new one is built and assigned
    // before Form_Load runs, so the old one is gone by then. The wait for an active window
    // matters, since focus checks and key presses mean little in a window without the keyboard.
    frmNewTemplate *open()
    {
        wizard = std::make_unique<frmNewTemplate>();
        wizard->Form_Load();
        wizard->show();
        wizard->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
        return wizard.get();
    }

    // Finds a control by its object name at any depth; a wrong name or type is reported with the
    // name asked for.
    template <typename T = QWidget>
    T *in(const char *name) const
    {
        T *found = wizard->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QPushButton *button(const char *name) const { return in<QPushButton>(name); }
    QComboBox *combo(const char *name) const { return in<QComboBox>(name); }

    // Empty when no button is the default.
    QString defaultButton() const
    {
        for (QPushButton *b : wizard->findChildren<QPushButton *>())
            if (b->isDefault())
                return b->objectName();
        return QString();
    }
    // The keyboard may sit in an inner widget that has no name, so the search climbs to the
    // nearest parent that has one. Empty when nothing in the program has the focus.
    static QString focused()
    {
        QWidget *w = QApplication::focusWidget();
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    }

    // Goes from the welcome page to the page of the look, with or without an own web site.
    void toLook(bool ownSite)
    {
        wizard->cmdNext_Click();
        wizard->cmdNext_Click();
        wizard->cmdNext_Click();
        // Three steps lead from the welcome page over the name and source pages to the page with
        // this choice. The option must be set before the next click, which goes to the Acquire
        // page with an own site and straight to the colours without one.
        in<QRadioButton>(ownSite ? "optWizard_1" : "optWizard_0")->setChecked(true);
        wizard->cmdNext_Click();
    }

    // A file that cannot be opened reads as empty text, so a check for some content then fails by
    // itself.
    static QString readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }

    QString data;
    QString preview;
    // Clock keeps the address of this member, so it has to outlive the wizard and be uninstalled
    // in TearDown.
    Clock::TestClock clock;
    QStringList topics;
    QStringList asked;
    // Many handlers capture local variables of their test by reference, so no such dialog may be
    // opened once the test body has ended.
    std::map<QString, std::function<QVariant(const MessageBox::Request &)>> dialogs;
    std::unique_ptr<frmNewTemplate> wizard;
};

// ---- Pages --------------------------------------------------------------------------------

TEST_F(NewTemplateWizard, BothPathsWalkTheirPagesWithTheirButtonsAndFocus)
{
    // Choose marks an option and then goes forward like Next, so one row covers both the choice
    // and the page it leads to.
    enum Action { Next, Back, Choose };
    struct Step {
        Action action;
        const char *choose; // the option chosen first
        frmNewTemplate::Page page;
        // The state expected after the move. Finish is off on the way in and turns on at the first
        // look page or at the completed page. From then on it stays on, even back at pages where
        // it was off before: StartedPage has it false going forward and true coming back.
        bool preview, backOn, nextOn, finishOn;
        const char *defaultButton;
        const char *focus; // nullptr: not checked
    };
    using P = frmNewTemplate;
    // The rows also fix the keyboard's path. On the Acquire page Enter means cmdAcquire, on the
    // last page of a path cmdFinish, and elsewhere cmdNext. Coming back to a page of options puts
    // the focus on the one chosen, so optSource_0 has it after a custom-made choice.
    const struct {
        const char *path;
        QList<Step> steps;
    } paths[] = {
        {"tools with an own web site",
         {
             {Next, nullptr, P::NamePage, false, true, true, false, "cmdNext", "txtName"},
             {Next, nullptr, P::SourcePage, false, true, true, false, "cmdNext", "optSource_1"},
             {Next, nullptr, P::StartedPage, false, true, true, false, "cmdNext", "optWizard_0"},
             {Choose, "optWizard_1", P::AcquirePage, true, true, true, true, "cmdAcquire", "cboAcquire"},
             {Next, nullptr, P::ColorsPage, true, true, true, true, "cmdNext", "cmdNext"},
             {Next, nullptr, P::ThemePage, true, true, true, true, "cmdNext", "cmdNext"},
             {Next, nullptr, P::BackgroundPage, true, true, true, true, "cmdNext", "cmdNext"},
             {Next, nullptr, P::LayoutPage, true, true, false, true, "cmdFinish", "cboFont"},
             {Back, nullptr, P::BackgroundPage, true, true, true, true, "cmdNext", "cmdNext"},
             {Back, nullptr, P::ThemePage, true, true, true, true, "cmdNext", "cmdNext"},
             {Back, nullptr, P::ColorsPage, true, true, true, true, "cmdNext", "cmdNext"},
             {Back, nullptr, P::AcquirePage, true, true, true, true, "cmdAcquire", "cboAcquire"},
             {Back, nullptr, P::StartedPage, false, true, true, true, "cmdNext", "optWizard_1"},
             {Back, nullptr, P::SourcePage, false, true, true, true, "cmdNext", "optSource_1"},
             {Back, nullptr, P::NamePage, false, true, true, true, "cmdNext", "txtName"},
             {Back, nullptr, P::WelcomePage, false, false, true, true, "cmdNext", nullptr},
         }},
        {"tools without a web site",
         {
             {Next, nullptr, P::NamePage, false, true, true, false, "cmdNext", "txtName"},
             {Next, nullptr, P::SourcePage, false, true, true, false, "cmdNext", "optSource_1"},
             {Next, nullptr, P::StartedPage, false, true, true, false, "cmdNext", "optWizard_0"},
             {Next, nullptr, P::ColorsPage, true, true, true, true, "cmdNext", "cmdNext"},
             {Back, nullptr, P::StartedPage, false, true, true, true, "cmdNext", "optWizard_0"},
         }},
        {"custom-made",
         {
             {Next, nullptr, P::NamePage, false, true, true, false, "cmdNext", "txtName"},
             {Next, nullptr, P::SourcePage, false, true, true, false, "cmdNext", "optSource_1"},
             {Choose, "optSource_0", P::LocationPage, true, true, true, false, "cmdNext", "txtLocation"},
             {Next, nullptr, P::CompletedPage, false, true, false, true, "cmdFinish", "cmdFinish"},
             {Back, nullptr, P::LocationPage, true, true, true, true, "cmdNext", "txtLocation"},
             {Back, nullptr, P::SourcePage, false, true, true, true, "cmdNext", "optSource_0"},
         }},
    };
    for (const auto &path : paths) {
        SCOPED_TRACE(path.path);
        // Each path needs a new wizard, because an enabled Finish or a chosen option would carry
        // over.
        open();
        EXPECT_EQ(wizard->page(), P::WelcomePage);
        EXPECT_FALSE(wizard->previewShown());
        EXPECT_FALSE(button("cmdBack")->isEnabled());
        EXPECT_FALSE(button("cmdFinish")->isEnabled());
        EXPECT_EQ(defaultButton(), QStringLiteral("cmdNext"));
        int n = 0;
        for (const Step &s : path.steps) {
            // Counts from 1 within a path, so a failure names the row of the table.
            SCOPED_TRACE(++n);
            if (s.action == Choose)
                in<QRadioButton>(s.choose)->setChecked(true);
            (s.action == Back ? button("cmdBack") : button("cmdNext"))->click();
            EXPECT_EQ(wizard->page(), s.page);
            EXPECT_EQ(wizard->previewShown(), s.preview);
            EXPECT_EQ(button("cmdBack")->isEnabled(), s.backOn);
            EXPECT_EQ(button("cmdNext")->isEnabled(), s.nextOn);
            EXPECT_EQ(button("cmdFinish")->isEnabled(), s.finishOn);
            EXPECT_EQ(defaultButton(), QLatin1String(s.defaultButton));
            // Only the return to the welcome page leaves the focus open.
            if (s.focus) {
                EXPECT_EQ(focused(), QLatin1String(s.focus));
            }
        }
        wizard->cmdCancel_Click();
    }
    // Nothing was ever acquired on the way.
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(NewTemplateWizard, ArrivingInTheNameBoxSelectsItsTextAndEnterGoesOn)
{
    open();
    // One size on every page, within a 1366 x 768 screen.
    EXPECT_LE(wizard->frameGeometry().width(), 1366);
    // Leaves 28 of the 768 pixels of the screen's height free.
    EXPECT_LE(wizard->frameGeometry().height(), 740);
    // The start choices: the fourth style and the second alignment, which the result test sees
    // again as 4 and 1.
    EXPECT_EQ(combo("cboStyle")->currentText(), QStringLiteral("Left and Right Bars"));
    EXPECT_EQ(combo("cboAlignment")->currentText(), QStringLiteral("Center-aligned"));
    EXPECT_TRUE(in<QRadioButton>("optSource_1")->isChecked());
    // Enter works through the default button, which is Next on the welcome page.
    QTest::keyClick(wizard.get(), Qt::Key_Return);
    EXPECT_EQ(wizard->page(), frmNewTemplate::NamePage);
    EXPECT_EQ(in<QLineEdit>("txtName")->selectedText(), QStringLiteral("My New Template"));
    // A click leaves the caret where it went; the keyboard selects the whole text again.
    auto *name = in<QLineEdit>("txtName");
    // The focus is taken away first, so that the click really arrives from outside the box.
    button("cmdCancel")->setFocus();
    QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(5, name->height() / 2));
    EXPECT_EQ(name->selectedText(), QString());
    button("cmdCancel")->setFocus();
    // The reason tells the box that the keyboard brought the focus, which makes it select its text
    // where a click does not.
    name->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(name->selectedText(), QStringLiteral("My New Template"));
}

TEST_F(NewTemplateWizard, F1AndLearnMoreOpenTheirTopics)
{
    open();
    wizard->cmdNext_Click();
    // The key goes to the name box and still reaches the wizard's help. The hook from SetUp
    // collects the topics, in the order in which they were asked for.
    QTest::keyClick(in<QLineEdit>("txtName"), Qt::Key_F1);
    button("cmdLearnMoreCustom")->click();
    EXPECT_EQ(topics, QStringList({QStringLiteral("v2/creating_template.htm"), QStringLiteral("v2/brevant_tags.htm")}));
}

// ---- Results ------------------------------------------------------------------------------

TEST_F(NewTemplateWizard, FinishHandsBackTheChoicesAsTheyStand)
{
    // The tools untouched: the start look.
    open();
    toLook(false);
    button("cmdFinish")->click();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(wizard->TemplateName, QStringLiteral("My New Template"));
    // With the wizard's tools the template is the preview file itself, so its path is handed back.
    EXPECT_EQ(wizard->TemplateInfo, preview);
    EXPECT_EQ(wizard->MyFontName, combo("cboFont")->currentText());
    EXPECT_FALSE(wizard->MyFontName.isEmpty());
    EXPECT_EQ(wizard->MyFontSize, 10);
    // The start look: white behind, black text, and blue for both the accent and the links.
    EXPECT_EQ(wizard->BVNBackColor, White);
    EXPECT_EQ(wizard->BVNAccentColor, Blue);
    EXPECT_EQ(wizard->BVNTextColor, Black);
    EXPECT_EQ(wizard->BVNLinkColor, Blue);
    EXPECT_EQ(wizard->BVNLogo, QString());
    EXPECT_EQ(wizard->BVNBackground, QString());
    EXPECT_EQ(wizard->BVNLogoLink, QString());
    // The style is handed back as its index plus one: "Left and Right Bars" stands at index 3 and
    // gives 4. The alignment is the index itself, so "Center-aligned" gives 1.
    EXPECT_EQ(wizard->BVNSelection, 4);
    EXPECT_EQ(wizard->BVNLogoAlignment, 1);

    // Finish stays enabled going back; there it takes the choices as they stand.
    open();
    toLook(false);
    // These controls belong to pages not visited yet. Finish reads all controls wherever the
    // wizard stands, so the choices count all the same.
    combo("cboStyle")->setCurrentIndex(4);
    combo("cboAlignment")->setCurrentIndex(0);
    combo("cboImages")->setEditText(QStringLiteral("http://www.example.com/logo.gif"));
    // Back from the colours over the started and source pages to the name page.
    for (int i = 0; i < 3; ++i)
        wizard->cmdBack_Click();
    EXPECT_EQ(wizard->page(), frmNewTemplate::NamePage);
    in<QLineEdit>("txtName")->setText(QString());
    button("cmdFinish")->click();
    // An emptied name is handed back empty; the start name does not come back.
    EXPECT_EQ(wizard->TemplateName, QString());
    // Index 4 becomes 5, while index 0 of the alignment stays 0.
    EXPECT_EQ(wizard->BVNSelection, 5);
    EXPECT_EQ(wizard->BVNLogoAlignment, 0);
    EXPECT_EQ(wizard->BVNLogo, QStringLiteral("http://www.example.com/logo.gif"));

    // Custom-made without a file: the name, an empty file and no look.
    open();
    wizard->cmdNext_Click();
    wizard->cmdNext_Click();
    in<QRadioButton>("optSource_0")->setChecked(true);
    wizard->cmdNext_Click();
    // Goes on with an empty location box, which the wizard allows.
    wizard->cmdNext_Click();
    button("cmdFinish")->click();
    EXPECT_EQ(wizard->TemplateName, QStringLiteral("My New Template"));
    EXPECT_EQ(wizard->TemplateInfo, QString());
    EXPECT_EQ(wizard->MyFontName, QString());
    EXPECT_EQ(wizard->MyFontSize, 0);
    // On this path the look fields keep their start values. A 0 here means that no colour was
    // handed over, although it is also the number for black.
    EXPECT_EQ(wizard->BVNBackColor, 0);
    EXPECT_EQ(wizard->BVNSelection, 0);
}

TEST_F(NewTemplateWizard, CancelEscapeAndTheCloseBoxHandBackNothingAndKeepThePlace)
{
    // The wizard's window place is kept in the registry under its form name.
    const QString key = modExtLib::MetricsKey + QStringLiteral("\\frmNewTemplate");
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        open();
        // Goes as far as a look page first, so there are choices that could be handed back by
        // mistake.
        toLook(false);
        if (way == 0)
            button("cmdCancel")->click();
        else if (way == 1)
            QTest::keyClick(wizard.get(), Qt::Key_Escape);
        else
            wizard->close();
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_EQ(wizard->TemplateName, QString());
        EXPECT_EQ(wizard->TemplateInfo, QString());
        EXPECT_EQ(wizard->MyFontSize, 0);
        // The place is stored whichever way the wizard is left, not just by Cancel.
        EXPECT_TRUE(Registry::read(Registry::Root::CurrentUser, key, QStringLiteral("Left")).isValid());
    }

    // Opened again, the wizard stands where it was closed, at its own size.
    open();
    const QSize size = wizard->size();
    wizard->move(40, 30);
    // Read back after the move, since the window system may not put the window exactly at 40, 30.
    const QPoint place = wizard->pos();
    wizard->cmdCancel_Click();
    open();
    EXPECT_EQ(wizard->pos(), place);
    EXPECT_EQ(wizard->size(), size);
}

// showModal() passes the wizard itself along in the request, so the handler can work its controls
// as a user would. The handler's return value carries nothing; the outcome is read from the
// wizard's own fields.
TEST_F(NewTemplateWizard, ShownByItsCallerThroughTheAnswerer)
{
    dialogs[QStringLiteral("frmNewTemplate")] = [](const MessageBox::Request &r) {
        auto *w = qobject_cast<frmNewTemplate *>(r.extra.value<QObject *>());
        EXPECT_NE(w, nullptr);
        if (w) {
            w->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("Spring"));
            // Finish collects the controls at this moment, so the name has to be typed before it.
            w->cmdFinish_Click();
        }
        return QVariant();
    };
    frmNewTemplate w;
    w.showModal();
    EXPECT_EQ(w.TemplateName, QStringLiteral("Spring"));
    // The test never calls Form_Load itself; a 4 here shows that showModal() brought the start
    // choices in.
    EXPECT_EQ(w.BVNSelection, 4);
}

// ---- Colours and pictures -----------------------------------------------------------------

TEST_F(NewTemplateWizard, TheColourDialogOffersEverySwatchColourOnceInOrderOfAppearance)
{
    open();
    toLook(false);
    QList<QVariantMap> given;
    // The first dialog picks green, the next two are cancelled.
    QList<QVariant> answers = {qint32(0x00FF00), QVariant(), QVariant()};
    dialogs[QStringLiteral("frmColorSelection")] = [&](const MessageBox::Request &r) {
        given << r.extra.toMap();
        return answers.takeFirst();
    };
    // previewCount() only grows, so refreshes are measured against a value taken just before the
    // action.
    const int before = wizard->previewCount();
    wizard->cmdColor_Click(2);
    EXPECT_EQ(wizard->SwatchColor(2), 0x00FF00);
    EXPECT_EQ(wizard->previewCount(), before + 1);
    // A click on the swatch works as its button; a cancelled dialog changes nothing.
    QTest::mouseClick(in<QLabel>("picColor_0"), Qt::LeftButton);
    EXPECT_EQ(wizard->SwatchColor(0), White);
    EXPECT_EQ(wizard->previewCount(), before + 1);
    wizard->cmdColor_Click(0);
    ASSERT_EQ(given.size(), 3);
    // Four swatches give three colours: white, blue and black in that order, with the second blue
    // left out. The numbers are in decimal and parted by tabs.
    EXPECT_EQ(given[0].value(QStringLiteral("ColorArray")).toString(), QStringLiteral("16777215\t16711680\t0"));
    EXPECT_EQ(given[0].value(QStringLiteral("MyColor")).toInt(), Black);
    // Swatch 2 is green now, yet black is still offered and 65280 is added behind it. A colour
    // that once appeared stays on the list and keeps its place.
    EXPECT_EQ(given[1].value(QStringLiteral("ColorArray")).toString(), QStringLiteral("16777215\t16711680\t0\t65280"));
    EXPECT_EQ(given[1].value(QStringLiteral("MyColor")).toInt(), White);
    // The cancelled dialog in between adds nothing to the list.
    EXPECT_EQ(given[2].value(QStringLiteral("ColorArray")).toString(), given[1].value(QStringLiteral("ColorArray")).toString());
}

TEST_F(NewTemplateWizard, ALibraryPictureIsTakenOnlyWhenItIsPublishedAndCached)
{
    QDir().mkpath(data + QStringLiteral("Cache"));
    // The one copy that exists. Only rows naming it, with a place and a published name as well,
    // can put an address in the box.
    writeFile(data + QStringLiteral("Cache/pic123.jpg"), "jpeg");
    struct Case {
        const char *why;
        bool ok;
        QString cacheName, location, name;
        QString expected; // empty: the box keeps its text
    };
    const QList<Case> cases = {
        {"a web folder joins with a slash", true, QStringLiteral("pic123.jpg"), QStringLiteral("http://www.example.com/pics"),
         QStringLiteral("sun.jpg"), QStringLiteral("http://www.example.com/pics/sun.jpg")},
        {"a folder without slashes joins with a backslash", true, QStringLiteral("pic123.jpg"), QStringLiteral("C:\\pics"),
         QStringLiteral("sun.jpg"), QStringLiteral("C:\\pics\\sun.jpg")},
        {"cancelled", false, QStringLiteral("pic123.jpg"), QStringLiteral("http://x"), QStringLiteral("sun.jpg"), QString()},
        {"not published", true, QStringLiteral("pic123.jpg"), QString(), QStringLiteral("sun.jpg"), QString()},
        {"no published name", true, QStringLiteral("pic123.jpg"), QStringLiteral("http://x"), QString(), QString()},
        {"its copy is missing", true, QStringLiteral("gone.jpg"), QStringLiteral("http://x"), QStringLiteral("sun.jpg"), QString()},
        {"its copy lies outside the Cache folder", true, QStringLiteral("../bvn.mdb"), QStringLiteral("http://x"),
         QStringLiteral("sun.jpg"), QString()},
    };
    open();
    toLook(false);
    for (const Case &k : cases) {
        for (const char *box : {"cboImages", "cboBackground"}) {
            SCOPED_TRACE(std::string(k.why) + " " + box);
            // A known text shows whether the box was left alone; an empty box could not tell a
            // refusal from a blanked address.
            combo(box)->setEditText(QStringLiteral("before"));
            // Installed anew in each round, because it captures the current case. The dialog
            // arrives as an object in the request, and the handler fills it in as if a picture had
            // been picked.
            dialogs[QStringLiteral("frmInsertPicture")] = [&](const MessageBox::Request &r) {
                auto *d = qobject_cast<frmInsertPicture *>(r.extra.value<QObject *>());
                EXPECT_TRUE(d && d->WithinContent);
                // For the cancelled case the dialog is left as it came, although the row holds a
                // usable picture.
                if (d && k.ok) {
                    d->OK = true;
                    d->CacheName = k.cacheName;
                    d->PublishLocation = k.location;
                    d->PublishName = k.name;
                    d->accept();
                }
                return QVariant();
            };
            // Taken after the text is set, so whatever setEditText does to the preview is not
            // counted as the command's refresh.
            const int before = wizard->previewCount();
            if (QLatin1String(box) == QLatin1String("cboImages"))
                button("cmdSelectLogo")->click();
            else
                button("cmdBackground")->click();
            EXPECT_EQ(combo(box)->currentText(), k.expected.isEmpty() ? QStringLiteral("before") : k.expected);
            // A picture that is taken refreshes the preview once; a refused one does not touch it.
            EXPECT_EQ(wizard->previewCount(), before + (k.expected.isEmpty() ? 0 : 1));
        }
    }
}

TEST_F(NewTemplateWizard, ThePictureLinkComesFromTheHyperlinkDialog)
{
    open();
    toLook(false);
    in<QLineEdit>("txtHyperlink")->setText(QStringLiteral("http://old.example.com/"));
    // Cancelled the first time, a new address the second time.
    QList<QVariant> answers = {QVariant(), QStringLiteral("http://www.example.com/")};
    QStringList shown;
    dialogs[QStringLiteral("frmHyperlink")] = [&](const MessageBox::Request &r) {
        shown << r.extra.toMap().value(QStringLiteral("Hyperlink")).toString();
        return answers.takeFirst();
    };
    button("cmdLink")->click();
    EXPECT_EQ(in<QLineEdit>("txtHyperlink")->text(), QStringLiteral("http://old.example.com/"));
    button("cmdLink")->click();
    EXPECT_EQ(in<QLineEdit>("txtHyperlink")->text(), QStringLiteral("http://www.example.com/"));
    // The dialog is handed the link that stands in the box. It gets the old one twice, because the
    // cancelled round changed nothing.
    EXPECT_EQ(shown, QStringList({QStringLiteral("http://old.example.com/"), QStringLiteral("http://old.example.com/")}));
}

TEST_F(NewTemplateWizard, TheCustomFileIsChosenAndShown)
{
    // The page asks the web for a picture, a style sheet and a frame: only the picture is fetched.
    const QStringList answer = {QStringLiteral("recvuntil "), QStringLiteral("send HTTP/1.1 404 Not Found"),
                                QStringLiteral("send Content-Length: 0"), QStringLiteral("send ")};
    // One server for each kind of request, so that what arrives at a port tells what the browser
    // asked for. The 404 answer is enough, since only the request counts.
    ScriptedServer picture, sheet, frame;
    for (ScriptedServer *server : {&picture, &sheet, &frame})
        ASSERT_TRUE(server->start(answer)) << server->errorString().toStdString();
    const QString file = TestEnvironment::home() + QStringLiteral("mine.htm");
    // The page is written after the servers have started, because their port numbers are known
    // only then.
    writeFile(file, QStringLiteral("<html><head><title>Mine</title><link rel=\"stylesheet\" href=\"http://127.0.0.1:%1/s.css\">"
                                   "</head><body>mine<img src=\"http://127.0.0.1:%2/logo.gif\">"
                                   "<iframe src=\"http://127.0.0.1:%3/f.htm\"></iframe></body></html>")
                        .arg(sheet.port())
                        .arg(picture.port())
                        .arg(frame.port())
                        .toUtf8());
    // A file for the first click, a cancelled dialog for the second.
    QList<QVariant> answers = {QVariantMap{{QStringLiteral("FileName"), file}}, QVariant()};
    QStringList titles;
    dialogs[QStringLiteral("clsDialog")] = [&](const MessageBox::Request &r) {
        titles << r.title;
        return answers.takeFirst();
    };
    open();
    wizard->cmdNext_Click();
    wizard->cmdNext_Click();
    in<QRadioButton>("optSource_0")->setChecked(true);
    wizard->cmdNext_Click();
    button("cmdFile")->click();
    EXPECT_EQ(in<QLineEdit>("txtLocation")->text(), file);
    auto *view = wizard->findChild<QWebEngineView *>();
    ASSERT_NE(view, nullptr);
    // The title arrives when the browser has read the page, some time after the click, hence the
    // long wait.
    TRY_ASSERT_EQ_WITH_TIMEOUT(view->title(), QStringLiteral("Mine"), 15000);
    // This request proves that the page did reach for its parts. Without it the two empty lists
    // below would also fit a page that loaded nothing.
    TRY_ASSERT_WITH_TIMEOUT(!picture.received().isEmpty(), 10000);
    EXPECT_TRUE(picture.received().first().startsWith(QLatin1String("GET /logo.gif")));
    // Gives a request for the style sheet or the frame time to arrive, as something that does not
    // happen cannot be waited for.
    QTest::qWait(300);
    EXPECT_EQ(sheet.received(), QStringList());
    EXPECT_EQ(frame.received(), QStringList());
    button("cmdFile")->click();
    // Cancelling the file dialog clears the path chosen before, unlike the picture and link
    // commands, which keep their text.
    EXPECT_EQ(in<QLineEdit>("txtLocation")->text(), QString());
    EXPECT_EQ(titles, QStringList({QStringLiteral("Locate File"), QStringLiteral("Locate File")}));
    // The folder is remembered without its closing slash, so the last character of home() is cut
    // off. The cancelled second dialog leaves the entry as it was.
    EXPECT_EQ(Registry::read(Registry::Root::CurrentUser, QStringLiteral("Software\\BVN\\2.0\\Settings"),
                             QStringLiteral("Last Template Directory"))
                  .toString(),
              TestEnvironment::home().chopped(1));
}

// ---- Preview ------------------------------------------------------------------------------

TEST_F(NewTemplateWizard, ThePreviewShowsTheLookFilledWithASampleIssue)
{
    // Nothing is written while the wizard loads.
    QFile::remove(preview);
    // Built without open(), which would also show the wizard; this part is about loading alone.
    wizard = std::make_unique<frmNewTemplate>();
    wizard->Form_Load();
    EXPECT_EQ(wizard->previewCount(), 0);
    EXPECT_FALSE(QFile::exists(preview));
    wizard.reset();

    open();
    toLook(false);
    // Arriving at the first page with a preview writes the file, exactly once.
    ASSERT_EQ(wizard->previewCount(), 1);
    const QString first = readFile(preview);
    EXPECT_TRUE(first.contains(QLatin1String("<!-- bvn_templatewizard -->")));
    // The start mark of the newsletter section is gone because that section is filled in, while
    // the card section is still there inside its comment.
    EXPECT_FALSE(first.contains(QLatin1String("<!-- bvn_startnewsletter:")));
    EXPECT_TRUE(first.contains(QLatin1String("<!-- bvn_startcard:")));
    // Each of the three sample articles appears in the list of links and again at its anchor, so
    // #content1 has to meet the name content1.
    for (const char *text : {"Your Newsletter", "Issue 1", "Hi Chris!", "mailto:remove@example.com",
                             "<a href=\"#content1\">Our Latest News</a><br><a href=\"#content2\">Sales Reach New Heights</a><br>"
                             "<a href=\"#content3\">Introducing Our Newest Team Member</a>",
                             "<a name=\"content1\"></a><b>Our Latest News</b>", "<a name=\"content3\"></a>"})
        EXPECT_TRUE(first.contains(QLatin1String(text))) << text;
    // The sample issue is dated a week before the fixed clock: 20 March less seven days is 13
    // March.
    EXPECT_TRUE(first.contains(VB::FormatDate(QDate(2026, 3, 13), QStringLiteral("Short Date"))));
    // What shows holds no tag; the other sections keep theirs inside their comments.
    QString shown = first;
    // Comments run over several lines, so the dot must match line ends too. The lazy match stops
    // at the first closing mark; a greedy one would run to the last comment and delete the visible
    // page between them.
    shown.remove(QRegularExpression(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption));
    EXPECT_FALSE(shown.contains(QLatin1String("[bvn_"))) << shown.toStdString();

    // Each refresh draws new filler under the same titles.
    combo("cboStyle")->setCurrentIndex(0);
    // Choosing a style refreshes by itself, without a further click.
    ASSERT_EQ(wizard->previewCount(), 2);
    const QString second = readFile(preview);
    EXPECT_NE(first, second);
    EXPECT_TRUE(second.contains(QLatin1String("Sales Reach New Heights")));

    // Enter in a picture box takes the address typed and is not typed into the box.
    auto *images = combo("cboImages");
    images->setFocus();
    images->setEditText(QStringLiteral("http://www.example.com/logo.gif"));
    QTest::keyClick(images, Qt::Key_Return);
    // Exactly one more than before: setting the text alone draws nothing, and Enter draws once.
    EXPECT_EQ(wizard->previewCount(), 3);
    // Enter must stay within the box and not set off anything that closes the wizard.
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_TRUE(readFile(preview).contains(QLatin1String("http://www.example.com/logo.gif")));

    // The browser shows the file, its sample title and all.
    auto *view = wizard->findChild<QWebEngineView *>();
    ASSERT_NE(view, nullptr);
    TRY_ASSERT_EQ_WITH_TIMEOUT(view->title(), QStringLiteral("Your Newsletter"), 15000);
    // The address is that of the file on disk, so the browser really reads what the checks above
    // have read.
    EXPECT_EQ(view->url(), QUrl::fromLocalFile(preview));
}

// ---- Acquiring a look ---------------------------------------------------------------------

class AcquireLook : public NewTemplateWizard
{
protected:
    // Leaves each test on the Acquire page with the server running and the address box holding the
    // keyboard.
    void SetUp() override
    {
        NewTemplateWizard::SetUp();
        ASSERT_TRUE(http.start()) << http.errorString().toStdString();
        open();
        toLook(true);
        // Arriving in the address box selects its whole text, so typing replaces it.
        EXPECT_EQ(combo("cboAcquire")->lineEdit()->selectedText(), QStringLiteral("http://www.example.com"));
    }

    // Enter stands for a click on Acquire, the default button of this page. The call returns
    // before the page has been read, so a test has to wait for a result before it checks anything.
    void acquire(const QString &address)
    {
        combo("cboAcquire")->setEditText(address);
        QTest::keyClick(combo("cboAcquire"), Qt::Key_Return);
    }

    // The returned address leads to the file just written. Using a name twice replaces the page
    // behind the same address.
    QString put(const QString &name, const QByteArray &html)
    {
        writeFile(http.root() + name, html);
        return http.url(name);
    }

    static QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    // TearDown deletes the wizard before this member is destroyed, so no wizard outlives the
    // server it reads from.
    HttpServer http;
};

TEST_F(AcquireLook, APageGivesItsColoursFontBackgroundAndLogo)
{
    auto *fonts = combo("cboFont");
    // At least two fonts are needed, otherwise no change of font could be seen.
    ASSERT_GT(fonts->count(), 1);
    const QString otherFont = fonts->itemText(fonts->currentIndex() == 0 ? 1 : 0);
    // The page puts its font in capitals and first in a list, so it has to be matched without
    // regard to case and with ", Arial" cut off. The colours come both with and without "#", and
    // the picture addresses are relative.
    const QString url = put(QStringLiteral("look.htm"),
                            "<html><body bgcolor=\"#336699\" link=\"CC0000\" text=\"navy\" background=\"tile.gif\">"
                            "<font face=\"" + otherFont.toUpper().toUtf8() + ", Arial\">Hello</font>"
                            "<img src=\"a.gif\"><img src=\"my_LOGO.gif\"><img src=\"c.gif\"><img src=\"logo2.gif\">"
                            "</body></html>");
    // A leftover address that the page's own picture has to push out.
    combo("cboImages")->setEditText(QStringLiteral("old.gif"));
    acquire(url);
    auto *images = combo("cboImages");
    // The list of pictures filling up is the sign that the page has been read.
    TRY_ASSERT_WITH_TIMEOUT(images->count() == 4, 10000);
    // Page colours are written red first, the swatches keep red in the lowest byte: #336699 turns
    // into 0x996633 and CC0000 into 0x0000CC. The link colour goes to swatch 1, the accent, as
    // well as to swatch 3.
    EXPECT_EQ(wizard->SwatchColor(0), 0x996633);
    EXPECT_EQ(wizard->SwatchColor(1), 0x0000CC);
    EXPECT_EQ(wizard->SwatchColor(3), 0x0000CC);
    // A colour name is no colour of the swatches: the text keeps the black Acquire set.
    EXPECT_EQ(wizard->SwatchColor(2), Black);
    EXPECT_EQ(fonts->currentText(), otherFont);
    // The relative tile.gif is completed with the address of the page. It goes in as text alone,
    // so the list of the background box stays empty.
    EXPECT_EQ(combo("cboBackground")->currentText(), http.url(QStringLiteral("tile.gif")));
    EXPECT_EQ(combo("cboBackground")->count(), 0);
    // The first picture whose address names a logo is the theme picture.
    EXPECT_EQ(images->currentText(), http.url(QStringLiteral("my_LOGO.gif")));
    // The list keeps the order of the page, although the picture chosen is the second one.
    EXPECT_EQ(items(images).first(), http.url(QStringLiteral("a.gif")));
    // The wait pointer is taken away again once the page is done.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(readFile(preview).contains(http.url(QStringLiteral("my_LOGO.gif"))));
}

TEST_F(AcquireLook, TheThemePictureIsTheFirstLogoElseTheFirstPicture)
{
    const struct {
        QByteArray html;
        const char *chosen;
    } cases[] = {
        {"<img src=\"logo1.gif\"><img src=\"b.gif\"><img src=\"logo3.gif\">", "logo1.gif"},
        {"<img src=\"a.gif\"><img src=\"b.gif\">", "a.gif"},
    };
    // Both rounds use the same page name with new content. The pictures chosen differ, so the wait
    // of the second round cannot be met by the result of the first.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.chosen);
        acquire(put(QStringLiteral("p.htm"), k.html));
        TRY_ASSERT_WITH_TIMEOUT(combo("cboImages")->currentText() == http.url(QLatin1String(k.chosen)), 10000);
    }
}

TEST_F(AcquireLook, AddressesKeepTheirSchemeAndABareOneBecomesAWebAddress)
{
    auto *address = combo("cboAcquire");
    address->setEditText(QString());
    // An empty address switches the button off. The command is then called directly, and the
    // missing wait pointer shows that it started nothing.
    EXPECT_FALSE(button("cmdAcquire")->isEnabled());
    wizard->cmdAcquire_Click();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    put(QStringLiteral("nothing.htm"), "<img src=\"x.gif\">");
    acquire(QStringLiteral("127.0.0.1:%1/nothing.htm").arg(http.port()));
    EXPECT_EQ(address->currentText(), http.url(QStringLiteral("nothing.htm")));
    TRY_ASSERT_WITH_TIMEOUT(combo("cboImages")->count() == 1, 10000);
    // A scheme that is already there stays as typed, capitals included. The wait in each round
    // lets one fetch end before the next address is entered.
    for (const QString &kept : {QStringLiteral("HTTP://127.0.0.1:1/x.htm"), QStringLiteral("https://127.0.0.1:1/x.htm")}) {
        acquire(kept);
        EXPECT_EQ(address->currentText(), kept);
        TRY_ASSERT_WITH_TIMEOUT(QGuiApplication::overrideCursor() == nullptr, 10000);
    }
}

TEST_F(AcquireLook, AFramesetIsFollowedToItsFirstPage)
{
    const QString menu = put(QStringLiteral("menu.htm"), "<body bgcolor=\"00FF00\"><img src=\"menu_logo.gif\"></body>");
    put(QStringLiteral("main.htm"), "<img src=\"main.gif\">");
    // Two frames are pages and the third is a picture, so the address box should get two entries.
    // The frameset's red background and its picture must leave no trace in the look.
    acquire(put(QStringLiteral("frames.htm"), "<frameset bgcolor=\"#FF0000\"><frame src=\"menu.htm\"><frame src=\"main.htm\">"
                                              "<frame src=\"frame_logo.gif\"></frameset>"));
    auto *address = combo("cboAcquire");
    // Stops between two steps: the frameset has been read, while its first page is chosen but not
    // loaded yet. The checks up to the next wait hold only in this gap.
    TRY_ASSERT_WITH_TIMEOUT(address->count() == 2, 10000);
    EXPECT_EQ(items(address), QStringList({menu, http.url(QStringLiteral("main.htm"))}));
    EXPECT_EQ(address->currentText(), menu);
    // Holds the page to be read next, and is empty when nothing is left to follow.
    EXPECT_EQ(wizard->PendingAddress(), menu);
    // The frameset's own pictures never reach the picture box.
    EXPECT_EQ(combo("cboImages")->count(), 0);
    TRY_ASSERT_WITH_TIMEOUT(combo("cboImages")->currentText() == http.url(QStringLiteral("menu_logo.gif")), 10000);
    EXPECT_EQ(wizard->PendingAddress(), QString());
    // The colour of menu.htm. The frameset's red would have been 0x0000FF.
    EXPECT_EQ(wizard->SwatchColor(0), 0x00FF00);
}

TEST_F(AcquireLook, PagesThatLeadRoundOrOnAndOnAreFollowedOnlySoFar)
{
    // a -> b -> a: the chain stops where it comes round.
    put(QStringLiteral("b.htm"), "<meta http-equiv=\"refresh\" content=\"0; url=a.htm\">");
    const QString a = put(QStringLiteral("a.htm"), "<meta http-equiv=\"refresh\" content=\"0; url=b.htm\">");
    acquire(a);
    // The address alone would prove nothing, since it reads the same at the start. With nothing
    // pending and the normal pointer back, the chain has really ended.
    TRY_ASSERT_WITH_TIMEOUT(combo("cboAcquire")->currentText() == a && wizard->PendingAddress().isEmpty()
                                && QGuiApplication::overrideCursor() == nullptr,
                            10000);
    // Long enough for a further step to show itself if the chain were still running.
    QTest::qWait(1200);
    EXPECT_EQ(combo("cboAcquire")->currentText(), a);
    EXPECT_EQ(wizard->PendingAddress(), QString());

    // r1 -> r2 -> ... : five pages are read, then the next is only offered.
    for (int i = 1; i <= 8; ++i)
        put(QStringLiteral("r%1.htm").arg(i), QStringLiteral("<meta http-equiv=\"refresh\" content=\"0; url=r%1.htm\">")
                                                  .arg(i + 1)
                                                  .toUtf8());
    acquire(http.url(QStringLiteral("r1.htm")));
    // r1 to r5 are read, and r6 only stands in the box. The pages go on to r8, so the chain ends
    // by the limit and not for want of a page.
    TRY_ASSERT_WITH_TIMEOUT(combo("cboAcquire")->currentText() == http.url(QStringLiteral("r6.htm")), 15000);
    QTest::qWait(1500);
    EXPECT_EQ(combo("cboAcquire")->currentText(), http.url(QStringLiteral("r6.htm")));
    EXPECT_EQ(wizard->PendingAddress(), QString());
}

TEST_F(AcquireLook, NothingFoundIsToldAndAFailedFetchSaysNothing)
{
    // Announced before the page is asked for, because the box comes up while the test is waiting.
    expect(QStringLiteral("This page contains Flash animation. There are no pictures that can be found on it."), MessageBox::OK);
    acquire(put(QStringLiteral("flash.htm"), "<body bgcolor=\"#000000\"><object><param value=\"ShockWave.swf\"></object></body>"));
    TRY_ASSERT_WITH_TIMEOUT(seen.size() == 1, 10000);
    EXPECT_EQ(seen.back().title, QStringLiteral("Nothing Found"));
    // The style may carry other bits as well, so only those of the icon are compared.
    EXPECT_EQ(seen.back().style & MessageBox::Exclamation, int(MessageBox::Exclamation));
    // Nothing of the page is taken: the swatches keep the start colours Acquire set.
    EXPECT_EQ(wizard->SwatchColor(0), White);

    // A refused port: the look stays as Acquire reset it, nothing is told, the pointer is normal.
    const ClosedPort closedPort;
    const int closed = closedPort.port();
    // The picture and, below, the swatch get values that differ from the start look, so that a
    // reset can be told from a look never touched.
    combo("cboImages")->setEditText(QStringLiteral("mine.gif"));
    dialogs[QStringLiteral("frmColorSelection")] = [](const MessageBox::Request &) { return QVariant(qint32(0x123456)); };
    wizard->cmdColor_Click(0);
    ASSERT_EQ(wizard->SwatchColor(0), 0x123456);
    acquire(QStringLiteral("http://127.0.0.1:%1/").arg(closed));
    TRY_ASSERT_WITH_TIMEOUT(QGuiApplication::overrideCursor() == nullptr, 10000);
    QTest::qWait(200);
    // The failed fetch does not bring the earlier choices back: the colour is the start white and
    // the picture box is empty.
    EXPECT_EQ(wizard->SwatchColor(0), White);
    EXPECT_EQ(combo("cboImages")->currentText(), QString());
    // Still the one box of the Flash page; the failed fetch added none.
    EXPECT_EQ(seen.size(), 1u);
}

}

namespace {

// The wizard as the New Template buttons run it: walked by its controls inside the
// create-new-template routine, whose template then carries the look chosen.
TEST_F(NewTemplateWizard, ItsFinishedLookBecomesTheStoredTemplate)
{
    dialogs[QStringLiteral("frmColorSelection")] = [](const MessageBox::Request &) { return QVariant(qint32(0x3366CC)); };
    // Has to be set before CreateNewTemplate is called, which does not return until the wizard is
    // closed. The steps therefore run inside that call.
    OnNextModal([this](QDialog *up) {
        auto *w = qobject_cast<frmNewTemplate *>(up);
        ASSERT_NE(w, nullptr);
        w->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("Autumn"));
        // Name, source, started and colours: with the options left as they are, the fourth step
        // skips the Acquire page.
        for (int i = 0; i < 4; ++i)
            w->cmdNext_Click();
        ASSERT_EQ(w->page(), frmNewTemplate::ColorsPage);
        // The handler above answers with 0x3366CC, a colour that is not in the start look.
        w->cmdColor_Click(0);
        w->cmdNext_Click();
        // Typed on the theme page; the two steps after it pass the background page and reach the
        // layout page with the style.
        w->findChild<QComboBox *>(QStringLiteral("cboImages"))->setEditText(QStringLiteral("http://www.example.com/logo.gif"));
        w->cmdNext_Click();
        w->cmdNext_Click();
        w->findChild<QComboBox *>(QStringLiteral("cboStyle"))->setCurrentIndex(4);
        w->cmdFinish_Click();
    });
    const qint32 id = modNewTemplate::CreateNewTemplate(modNewTemplate::Member::CalendarSettings);
    // A template that was stored has an ID above 0.
    ASSERT_GT(id, 0);
    EXPECT_EQ(modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT TemplateName FROM Template WHERE TemplateID = ?"), {id})
                  .toString(),
              QStringLiteral("Autumn"));
    // Read from what was stored and not from the wizard, which is closed by now. The folder is set
    // before the ID.
    clsSettings s;
    s.setWorkingFolder(data);
    s.setTemplateID(id);
    EXPECT_EQ(s.BVNBackColor, 0x3366CC);
    // Style index 4, counted from one.
    EXPECT_EQ(s.BVNSelection, 5);
    EXPECT_EQ(s.BVNLogo, QStringLiteral("http://www.example.com/logo.gif"));
    // m_sHTMLFile is the bare name of the template's file within the Cache folder.
    const QString cached = readFile(data + QStringLiteral("Cache/") + s.m_sHTMLFile);
    EXPECT_TRUE(cached.contains(QLatin1String("<!-- bvn_templatewizard -->")));
    EXPECT_TRUE(cached.contains(QLatin1String("http://www.example.com/logo.gif")));
}

// A path typed into the file box counts as a picked one: an existing file is shown on leaving
// the box and becomes the template; a missing one is named in the routine's message.
TEST_F(NewTemplateWizard, ATypedFilePathIsTakenAsAPickedOne)
{
    const QString file = TestEnvironment::home() + QStringLiteral("typed.htm");
    writeFile(file, "<html><head><title>Typed</title></head><body>typed</body></html>");
    // Never written, so the path is well formed and leads to nothing.
    const QString missing = TestEnvironment::home() + QStringLiteral("missing.htm");
    const struct {
        const char *why;
        QString typed;
        QString path;
        bool exists;
    } cases[] = {
        {"a file, with the blanks a paste brings", QStringLiteral(" ") + file + QStringLiteral(" "), file, true},
        {"a missing file", missing, missing, false},
    };
    for (const auto &c : cases) {
        // The message has to be known before the routine runs, and it names the path as typed.
        if (!c.exists)
            expect(QStringLiteral("The file, %1, cannot be found.").arg(c.path), int(MessageBox::Abort));
        // Kept outside the handler, because the wizard cannot be asked any more once the routine
        // has returned.
        QString shown;
        OnNextModal([&](QDialog *up) {
            // The wizard closes whatever fails below, so that the routine returns.
            const std::unique_ptr<QDialog, void (*)(QDialog *)> closer(up, [](QDialog *d) {
                // A wizard that Finish has already closed is left alone, so its result is not
                // turned into a cancel.
                if (d->isVisible())
                    d->reject();
            });
            auto *w = qobject_cast<frmNewTemplate *>(up);
            ASSERT_NE(w, nullptr);
            w->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("Typed"));
            w->cmdNext_Click();
            w->cmdNext_Click();
            w->findChild<QRadioButton *>(QStringLiteral("optSource_0"))->setChecked(true);
            w->cmdNext_Click();
            // Key presses and the focus check below need the wizard to be the active window.
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            auto *box = w->findChild<QLineEdit *>(QStringLiteral("txtLocation"));
            ASSERT_TRUE(box->hasFocus());
            // Typed key by key, blanks included, as setting the text in one go would pass by what
            // the box does with real input.
            QTest::keyClicks(box, c.typed);
            // Leaving the box is what makes the path count: the blanks around it are dropped and
            // an existing file is loaded into the view.
            QTest::keyClick(box, Qt::Key_Tab);
            ASSERT_FALSE(box->hasFocus());
            if (c.exists) {
                auto *view = w->findChild<QWebEngineView *>();
                TRY_ASSERT_EQ_WITH_TIMEOUT(view->title(), QStringLiteral("Typed"), 15000);
            }
            shown = box->text();
            w->cmdNext_Click();
            w->cmdFinish_Click();
            // A missing file is handed back all the same. The wizard does not turn it down; the
            // routine that called it does, with the message expected above.
            EXPECT_EQ(w->TemplateInfo, c.path) << c.why;
        });
        const qint32 id = modNewTemplate::CreateNewTemplate(modNewTemplate::Member::CalendarSettings);
        EXPECT_EQ(shown, c.path) << c.why;
        if (!c.exists) {
            // No template is made for a missing file, and 0 stands for that.
            EXPECT_EQ(id, 0) << c.why;
            continue;
        }
        ASSERT_GT(id, 0) << c.why;
        clsSettings s;
        s.setWorkingFolder(data);
        s.setTemplateID(id);
        // The template's file in the Cache folder has the same text as the file typed in; the
        // wizard adds nothing to it.
        EXPECT_EQ(readFile(data + QStringLiteral("Cache/") + s.m_sHTMLFile), readFile(file)) << c.why;
    }
}

}
