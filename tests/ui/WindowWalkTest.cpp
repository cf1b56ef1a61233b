// Every window the programs open, shown at 96 DPI in the default font: no label, button, check
// box or option button narrower than its text, no caption wider than its window, no "&" shown
// where a mnemonic was meant. The table names each window; a window class added to the sources
// without a row here fails the walk.

#include "main/shell/BrevantFixture.h"

#include "main/editor/frmColorSelection.h"
#include "main/editor/frmDateRange.h"
#include "main/ground/frmHyperlink.h"
#include "main/editor/frmPickColor.h"
#include "main/editor/frmNewContent.h"
#include "main/editor/frmScheduled.h"
#include "main/editor/frmTableDlg.h"
#include "main/issues/frmList.h"
#include "main/issues/frmNewIssue.h"
#include "main/issues/frmPublicationSettings.h"
#include "main/issues/frmSelectContent.h"
#include "main/members/MailingListFields.h"
#include "main/members/frmConfirmationText.h"
#include "main/accounts/frmAccountTest.h"
#include "main/accounts/frmViewLog.h"
#include "main/members/frmEmail.h"
#include "main/members/frmEmailWizard.h"
#include "main/members/frmFind.h"
#include "main/members/frmGroup.h"
#include "main/members/frmGroups.h"
#include "main/members/frmImport.h"
#include "main/members/frmNewField.h"
#include "main/members/frmMLList.h"
#include "main/members/frmMailingListSettings.h"
#include "main/members/frmQuick.h"
#include "main/members/frmSelect.h"
#include "main/members/frmSelectGroups.h"
#include "main/members/frmSelectMember.h"
#include "main/members/frmSubscriber.h"
#include "main/members/frmThroughput.h"
#include "main/pictures/frmCrop.h"
#include "main/pictures/frmFindInternetPicture.h"
#include "main/pictures/frmInsertPicture.h"
#include "main/pictures/frmPicture.h"
#include "main/pictures/frmResize.h"
#include "main/pictures/frmUploadPicture.h"
#include "main/calendar/ctlActivities.h"
#include "main/calendar/frmCalendarSettings.h"
#include "main/issues/frmCardSettings.h"
#include "main/issues/frmArchiveSettings.h"
#include "main/publish/frmFTPSettings.h"
#include "main/publish/frmFTPWizard.h"
#include "main/publish/frmListFTP.h"
#include "main/publish/frmResponse.h"
#include "main/publish/frmUpload.h"
#include "main/publish/frmUploadProgress.h"
#include "main/replies/frmResponsePhrases.h"
#include "main/members/frmResponseSettings.h"
#include "main/replies/frmViewMail.h"
#include "main/settings/frmFirewall.h"
#include "main/settings/frmProgram.h"
#include "main/settings/frmSupport.h"
#include "main/settings/frmUpdate.h"
#include "main/ground/MyTab.h"
#include "main/shell/frmAbout.h"
#include "platform/SpellChecker.h"
#include "main/templates/frmContentArea.h"
#include "main/templates/frmNewTemplate.h"
#include "main/templates/frmTemplateBody.h"
#include "main/templates/frmTemplateTextBody.h"
#include "sender/clsBrevsend.h"
#include "sender/frmBrevsend.h"
#include "monitor/clsResponseMonitor.h"
#include "monitor/frmResponseBlocking.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/frmDontShow.h"
#include "shared/settings/modHandOver.h"
#include "support/Servers.h"
#include "platform/net/FtpClient.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QElapsedTimer>
#include <QDir>

#include <functional>

namespace {

// Room the title bar takes beside the caption: the window icon and the minimise, maximise and
// close buttons of a common window manager, with their margins.
constexpr int TitleBarAllowance = 130;

// A "&" that marks a mnemonic: one not doubled and followed by a character.
bool hasMnemonic(const QString &text)
{
    // The loop ends before the last character, so at(i + 1) exists and a trailing & marks nothing.
    // A doubled & is skipped as a pair: R&&D gives false, &Open gives true, and A&&&B gives true
    // because the third & stands before B.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

// How far the normal picture stands from the disabled one: the mean difference of the covered
// pixels' colour channels, 0 to 255.
int pictureDifference(const QIcon &icon, const QSize &size)
{
    // Both pictures are asked for at one size and brought to one format, so that their pixels can
    // be compared place by place. The loops stop at the smaller of the two in case the sizes still
    // differ.
    const QImage normal = icon.pixmap(size, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage disabled = icon.pixmap(size, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    qint64 sum = 0;
    qint64 count = 0;
    for (int y = 0; y < qMin(normal.height(), disabled.height()); ++y) {
        for (int x = 0; x < qMin(normal.width(), disabled.width()); ++x) {
            const QRgb a = normal.pixel(x, y);
            const QRgb b = disabled.pixel(x, y);
            // The normal picture decides which pixels count. Those less than half opaque are left
            // out, since a clear background is alike in both pictures and would pull the mean
            // towards 0.
            if (qAlpha(a) < 128)
                continue;
            sum += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            count += 3;
        }
    }
    // The mean is taken over channels, three for each pixel: one pixel of (200, 100, 50) against
    // (180, 180, 180) gives 20 + 80 + 130 = 230, and 230 / 3 = 76. A picture with no covered pixel
    // gives 0 instead of a division by zero, and is then reported as looking disabled.
    return count == 0 ? 0 : int(sum / count);
}

// The smallest mean that passes. The mean is truncated first, so 19.9 becomes 19 and is reported,
// while 20 is not.
constexpr int MinEnabledDifference = 20;

QString describe(const QWidget *w, const QString &text)
{
    // One arg() call with three values fills the places in a single pass, so a %1 in a control's
    // own text stays as it is.
    return QStringLiteral("%1 '%2' \"%3\"").arg(QLatin1String(w->metaObject()->className()), w->objectName(), text);
}

// What the window shows now that is cut or wrong, one line each.
QStringList faults(QWidget *window)
{
    // Faults are collected instead of asserted, so that one run lists them together. Only what is
    // visible now is judged; walk() brings up the other tab pages and calls this again.
    QStringList out;
    const QString title = window->windowTitle();
    if (!title.isEmpty()) {
        // An estimate, since the window manager and not Qt draws the title. A title 200 pixels
        // wide in bold needs 330 with the allowance, so a window 329 wide is reported.
        QFont captionFont = QApplication::font();
        captionFont.setBold(true);
        const int needed = QFontMetrics(captionFont).horizontalAdvance(title) + TitleBarAllowance;
        if (window->width() < needed)
            out << QStringLiteral("caption \"%1\" needs %2, window is %3 wide").arg(title).arg(needed).arg(window->width());
        // A separator first is a name left out before it.
        if (title.contains(QRegularExpression(QStringLiteral(R"(^\s*[-:|,;])"))))
            out << QStringLiteral("caption \"%1\" starts with a separator").arg(title);
    }
    // Controls with a text that cover each other hide part of it.
    const auto texted = [window](QWidget *w) {
        // isVisibleTo() leaves out controls on a hidden page. The comparison of window() leaves
        // out those of a separate window that is merely a child of this one and has a layout of
        // its own.
        if (!w->isVisibleTo(window) || w->window() != window)
            return false;
        if (auto *label = qobject_cast<QLabel *>(w))
            return !label->text().isEmpty();
        if (qobject_cast<QPushButton *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
            return !static_cast<QAbstractButton *>(w)->text().isEmpty();
        return false;
    };
    // Entry boxes are kept in a list of their own: they are tested against the texts they may
    // cover, but not against one another.
    const auto input = [window](QWidget *w) {
        return w->isVisibleTo(window) && w->window() == window
               && (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w));
    };
    QList<QWidget *> withText;
    QList<QWidget *> inputs;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (texted(w))
            withText << w;
        else if (input(w))
            inputs << w;
    }
    for (int i = 0; i < withText.size(); ++i) {
        // A control wholly under another is a designed cover (a note beneath the button that
        // replaces it); a partial overlap cuts a text.
        const auto covers = [&](QWidget *other) {
            // geometry() is in the parent's coordinates, so only siblings can be compared. In one
            // row, a from x 0 to 99 and b from x 90 to 139 are reported, while b from x 10 to 59
            // lies within a and is not. Equal rectangles contain each other and pass too.
            const QRect a = withText[i]->geometry();
            const QRect b = other->geometry();
            return withText[i]->parentWidget() == other->parentWidget() && a.intersects(b) && !a.contains(b)
                   && !b.contains(a);
        };
        for (int j = i + 1; j < withText.size(); ++j)
            if (covers(withText[j]))
                out << describe(withText[i], QString()) + QStringLiteral(" and ") + describe(withText[j], QString())
                           + QStringLiteral(" cover each other");
        for (QWidget *box : inputs)
            if (covers(box))
                out << describe(withText[i], QString()) + QStringLiteral(" and the box ") + describe(box, QString())
                           + QStringLiteral(" cover each other");
    }
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        // The navigation tree shows its items whole, without scrolling sideways.
        if (auto *tree = qobject_cast<QTreeView *>(w); tree && w->objectName() == QLatin1String("TreeView1")) {
            // The room an item needs is the x of its rectangle, which already includes the
            // indentation of its level, plus the width it asks for. An item at x 40 that asks for
            // 120 needs 160, so a viewport 150 wide is reported.
            int needed = 0;
            std::function<void(const QModelIndex &)> measure = [&](const QModelIndex &parent) {
                for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
                    const QModelIndex index = tree->model()->index(row, 0, parent);
                    needed = qMax(needed, tree->visualRect(index).x() + tree->sizeHintForIndex(index).width());
                    // Children of a collapsed item are not laid out and take no room, so they are
                    // not measured.
                    if (tree->isExpanded(index))
                        measure(index);
                }
            };
            measure(tree->rootIndex());
            if (tree->viewport()->width() < needed)
                out << QStringLiteral("the tree's items need %1, it shows %2").arg(needed).arg(tree->viewport()->width());
        }
        // An enabled picture button must not look like a disabled one: its picture differs
        // clearly from the greyed picture the style draws for the disabled state.
        if (auto *tool = qobject_cast<QToolButton *>(w); tool && tool->isEnabled() && !tool->icon().isNull()) {
            // Compared at the button's own icon size, as the user sees it. A picture that is grey
            // to begin with differs little from its greyed copy and falls below the limit.
            const int difference = pictureDifference(tool->icon(), tool->iconSize());
            if (difference < MinEnabledDifference)
                out << describe(tool, tool->toolTip())
                           + QStringLiteral(" looks disabled while enabled (difference %1)").arg(difference);
        }
        if (auto *label = qobject_cast<QLabel *>(w)) {
            const QString text = label->text();
            // A null pixmap has the cache key 0, so another key means the label shows a picture
            // and has no text to cut.
            if (text.isEmpty() || label->pixmap().cacheKey() != 0)
                continue;
            // In rich text an & begins an entity such as &amp;, so the mnemonic check must not
            // apply to it. For the automatic format the decision is left to the Qt function that
            // QLabel itself uses.
            const bool rich = label->textFormat() == Qt::RichText
                              || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
            // QLabel takes an & as a mnemonic only when it has a buddy; without one the character
            // is drawn.
            if (!rich && hasMnemonic(text) && !label->buddy())
                out << describe(label, text) + QStringLiteral(" shows its & without a buddy");
            // A wrapping label is judged by the height it needs at its present width. One that
            // does not wrap must be wide enough first, then tall enough for its lines: two line
            // breaks at a font height of 15 need 3 * 15 = 45. The branches exclude one another, so
            // a label gets at most one of these faults.
            if (label->wordWrap()) {
                const int needed = label->heightForWidth(label->width());
                if (label->height() < needed)
                    out << describe(label, text) + QStringLiteral(" height %1 < %2 for its width %3")
                                                       .arg(label->height()).arg(needed).arg(label->width());
            } else if (label->width() < label->sizeHint().width()) {
                out << describe(label, text)
                           + QStringLiteral(" width %1 < %2").arg(label->width()).arg(label->sizeHint().width());
            } else if (label->height() < label->fontMetrics().height() * (text.count(QLatin1Char('\n')) + 1)) {
                out << describe(label, text) + QStringLiteral(" height %1 < its lines' %2")
                                                   .arg(label->height())
                                                   .arg(label->fontMetrics().height() * (text.count(QLatin1Char('\n')) + 1));
            }
        } else if (qobject_cast<QPushButton *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            auto *button = static_cast<QAbstractButton *>(w);
            // The box's own OK and Cancel take the style's pictures on some desktops; the
            // program's buttons are plain text everywhere.
            if (auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget()))
                if (box->standardButton(button) != QDialogButtonBox::NoButton)
                    out << describe(button, button->text()) + QStringLiteral(" is a standard button of its box");
            if (button->text().isEmpty())
                continue;
            // The size hint covers the frame or the indicator as well as the text, so a button can
            // be reported although its letters alone would fit.
            if (button->width() < button->sizeHint().width())
                out << describe(button, button->text())
                           + QStringLiteral(" width %1 < %2").arg(button->width()).arg(button->sizeHint().width());
        }
    }
    return out;
}

void settle()
{
    // Each round runs the waiting layouts and then the other events, which may ask for a layout
    // again; the next round takes that up. The fixed count ends the wait even if the window keeps
    // a timer running.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    // A timer of the last round may have resized a control and asked for the layout again (a
    // combo box sizing itself to its entries does, a moment after they are loaded): the layout
    // runs before the check, which sees the window as it stays.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The faults of the window as it is, then of each page of every tab strip it shows.
QStringList walk(QWidget *window, const QString &where)
{
    // Sizes are right only after the pending layouts have run, so each call of faults() here
    // follows a settle().
    settle();
    QStringList out;
    for (const QString &f : faults(window))
        out << where + QStringLiteral(": ") + f;
    for (MyTab *tabs : window->findChildren<MyTab *>()) {
        // findChildren() also returns strips nested in the pages of others. One whose page is not
        // shown is passed over, since its controls stay hidden whichever of its tabs is active.
        if (!tabs->isVisibleTo(window))
            continue;
        const int was = tabs->ActiveTab();
        for (int i = 0; i < tabs->NumberOfTabs(); ++i) {
            // The active page was covered by the first pass, and a disabled tab is one the user
            // cannot open.
            if (i == was || !tabs->TabEnabled(i))
                continue;
            tabs->setActiveTab(i);
            settle();
            // The whole window is checked again, not the page alone, so a fault outside the strip
            // is listed once more for each page visited.
            for (const QString &f : faults(window))
                out << QStringLiteral("%1, tab \"%2\": %3").arg(where, tabs->Caption(i), f);
        }
        // The tab that was active comes back before the next strip is walked, so that each strip
        // is checked with the others as the window opened them.
        tabs->setActiveTab(was);
        settle();
    }
    return out;
}

// Declared ahead because Window names the fixture in a signature, while the fixture's base takes
// Window as its parameter type.
class WindowWalk;

// One row of the walk. Its function builds the window, sets it up and calls the check once for
// each state worth seeing, be it a page or a pane. The window need not outlive that function.
struct Window {
    // Also the name of the row's test, so it may hold only letters, digits and underscores, and no
    // two rows may share one. What stands before the first underscore must be the class.
    const char *name;
    // Opens the window as the program does and hands it to the check while it is up.
    std::function<void(WindowWalk &, const std::function<void(QWidget *)> &)> open;
};

// GoogleTest finds this through the argument's namespace and prints the name instead of the
// struct's bytes.
void PrintTo(const Window &w, std::ostream *os)
{
    *os << w.name;
}

// The fixture of the walk: it holds the main window and offers two ways to bring up a window for
// the check. The helpers are public because the table's functions, which are not members, call
// them.
class WindowWalk : public BrevantTest, public ::testing::WithParamInterface<Window>
{
protected:
    void SetUp() override
    {
        // The data is prepared before start() gives the main window, which the rows use as a
        // parent and as the source of the working folder.
        BrevantTest::SetUp();
        prepareData();
        main = start();
    }

public:
    using BrevantTest::onNextModal;
    using BrevantTest::answer;

    // Shows a window that the program shows without a modal loop.
    static void showAndCheck(QWidget *w, const std::function<void(QWidget *)> &check)
    {
        // Sizes are dependable once the window is exposed. A failed wait is recorded without
        // leaving the function, so the check still runs and the window is closed. The caller owns
        // the window, and it must survive close(): one row shows the same object twice.
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        check(w);
        w->close();
    }

    // Runs the dialog's own exec(), which loads it, and checks it once it is up.
    void execAndCheck(QDialog *d, const std::function<void(QWidget *)> &check)
    {
        // The handler has to be in place before exec(), which blocks until the dialog closes; the
        // reject() after the check is what lets it return.
        onNextModal([check](QDialog *up) {
            check(up);
            up->reject();
        });
        d->exec();
        ASSERT_FALSE(dialogs.empty()) << "the dialog never came up";
    }

    // The lowest ID is taken here and in the two below, so the rows need not know which numbers
    // the sample data was given.
    qint32 listId() const { return db().scalar(QStringLiteral("SELECT MIN(MailingListID) FROM MailingList")).toInt(); }
    qint32 publicationId() const { return db().scalar(QStringLiteral("SELECT MIN(PublicationID) FROM Publication")).toInt(); }
    qint32 memberId() const { return db().scalar(QStringLiteral("SELECT MIN(MemberID) FROM Member")).toInt(); }

    frmBrevant *main = nullptr;
};

// A dialog that asks the test's answerer in place of its modal loop: it is loaded, then shown
// and checked while the answerer is asked, and cancelled.
template <typename T>
Window answered(const char *name, std::function<void(T &, WindowWalk &)> prepare = {})
{
    return {name, [prepare](WindowWalk &t, const std::function<void(QWidget *)> &check) {
                T d(t.main);
                if (prepare)
                    prepare(d, t);
                bool asked = false;
                // The answerer refers to the dialog, the flag and the check, which are local to
                // this call, so it must be replaced before they go. Requests of another kind or
                // from another form are passed to the fixture's own answer.
                MessageBox::setAnswerer([&](const MessageBox::Request &r) {
                    if (r.kind == MessageBox::Request::Custom && r.formName == d.objectName()) {
                        asked = true;
                        WindowWalk::showAndCheck(&d, check);
                        return QVariant();
                    }
                    return t.answer(r);
                });
                d.showModal();
                // The fixture's answerer is put back while the dialog still exists, whether or not
                // the dialog asked. The flag then tells which it was.
                MessageBox::setAnswerer([&t](const MessageBox::Request &r) { return t.answer(r); });
                EXPECT_TRUE(asked) << "the dialog never came up";
            }};
}

// A dialog that runs its own modal loop. It is prepared before exec(), because loading happens in
// there and has to find the values set. A class that needs other constructor arguments, or is
// checked page by page, has its row written out in the table.
template <typename T>
Window dialog(const char *name, std::function<void(T &, WindowWalk &)> prepare = {})
{
    return {name, [prepare](WindowWalk &t, const std::function<void(QWidget *)> &check) {
                T d(t.main);
                if (prepare)
                    prepare(d, t);
                t.execAndCheck(&d, check);
            }};
}

// The rows hold functions and no windows, so the table can be built before there is a
// QApplication; a window is made when its test calls open(). A new row should set what its form
// reads on loading before the form is loaded or shown.
const Window windows[] = {
    {"frmBrevant",
     [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         // Every pane a fresh data folder has a node for.
         QList<QTreeWidgetItem *> nodes;
         // A std::function, because the lambda calls itself. A node is listed before its children,
         // and the list is complete before the first click changes the pane.
         std::function<void(QTreeWidgetItem *)> collect = [&](QTreeWidgetItem *n) {
             nodes << n;
             for (int i = 0; i < n->childCount(); ++i)
                 collect(n->child(i));
         };
         for (int i = 0; i < t.main->TreeView1()->topLevelItemCount(); ++i)
             collect(t.main->TreeView1()->topLevelItem(i));
         for (QTreeWidgetItem *n : nodes) {
             // Making an item current does not send a click, so the click handler is called as
             // well.
             t.main->TreeView1()->setCurrentItem(n);
             t.main->TreeView1_NodeClick(n);
             // The test reads this property during the check to say where a fault was found. Set
             // after the check, it would leave the previous node's name on the faults.
             t.main->setProperty("walkNode", n->text(0));
             check(t.main);
         }
     }},
    // The mailing-list pane of a list whose replies are monitored, with its two reply pages.
    {"frmBrevant_Replies",
     [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         // The settings are saved before the list's node is clicked, so that the pane can be
         // filled from them.
         clsSettings settings;
         settings.setWorkingFolder(t.main->m_sWorkingFolder);
         settings.setMailingListID(t.listId());
         settings.m_lSubscriptionUseBVN = 1;
         settings.SaveMailingList();
         QTreeWidgetItem *list = t.main->node(QStringLiteral("!mailinglist%1").arg(t.listId()));
         ASSERT_NE(list, nullptr);
         t.main->TreeView1()->setCurrentItem(list);
         t.main->TreeView1_NodeClick(list);
         // Four tabs show that the saved setting took effect. Without this the reply pages could
         // be absent and the walk would pass without having seen them.
         EXPECT_EQ(t.main->findChild<MyTab *>(QStringLiteral("tabMailingList"))->NumberOfTabs(), 4);
         check(t.main);
     }},
    {"frmAbout", [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         frmAbout d(t.main);
         t.execAndCheck(&d, check);
     }},
    {"frmDontShow",
     [](WindowWalk &, const std::function<void(QWidget *)> &check) {
         frmDontShow d;
         d.MyIcon = 5;
         d.MyCaption = QStringLiteral("Brevant");
         d.MyButtons = QStringLiteral("OK");
         d.MyMessage = QStringLiteral("The issue was sent.");
         d.load();
         WindowWalk::showAndCheck(&d, check);
     }},
    // The add-article question, with its longest button caption.
    {"frmDontShow_NewOrExisting",
     [](WindowWalk &, const std::function<void(QWidget *)> &check) {
         frmDontShow d;
         d.MyIcon = -1;
         d.MyCaption = QStringLiteral("New or Existing Content");
         // The captions for the three buttons are handed over as one string, parted by tabs.
         d.MyButtons = QStringLiteral("Enter New\tReuse Existing\tCancel");
         d.MyMessage = QStringLiteral("You can enter new content, or you can search for and reuse existing content.");
         d.DontShowHidden = true;
         d.load();
         WindowWalk::showAndCheck(&d, check);
     }},
    {"frmBrevsend",
     [](WindowWalk &, const std::function<void(QWidget *)> &check) {
         // Declared before the window and so destroyed after it, since the window is given a
         // pointer to it. The monitor's row keeps the same order.
         clsBrevsend run;
         frmBrevsend w(&run);
         WindowWalk::showAndCheck(&w, check);
     }},
    // The sender as Process Mail starts it: a job of response processing, which names no
    // publication (no lines to send, so the run says so in its one box, ends at once, and the
    // window is shown again).
    {"frmBrevsend_ProcessMail",
     [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         modHandOver::JobDescription job;
         job.mailingListID = t.listId();
         // Opening the file for writing leaves it empty, which makes the job one without lines. It
         // has to be in place before Form_Load() takes the job in.
         QFile lines(modHandOver::publishDatPath());
         ASSERT_TRUE(lines.open(QIODevice::WriteOnly));
         lines.close();
         modHandOver::writeDefaultPub(job);
         clsBrevsend run;
         frmBrevsend w(&run);
         int told = 0;
         // The return type is spelled out because the two returns differ in type. Only the
         // expected box is counted; another one goes to the fixture's answer and leaves the count
         // alone.
         MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
             if (!r.text.startsWith(QLatin1String("Nothing was sent")))
                 return t.answer(r);
             ++told;
             return MessageBox::OK;
         });
         // The run is over when this call returns, so the answerer that refers to the counter can
         // be replaced at once and the results checked after it.
         run.Form_Load();
         MessageBox::setAnswerer([&t](const MessageBox::Request &r) { return t.answer(r); });
         EXPECT_EQ(told, 1);
         ASSERT_TRUE(run.isUnloaded());
         EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath())) << "the job was taken in";
         WindowWalk::showAndCheck(&w, check);
     }},
    // Hidden all its life; shown here only for the check.
    {"frmResponseBlocking",
     [](WindowWalk &, const std::function<void(QWidget *)> &check) {
         clsResponseMonitor monitor;
         frmResponseBlocking w(&monitor);
         WindowWalk::showAndCheck(&w, check);
     }},
    dialog<frmConfirmationText>("frmConfirmationText"),
    dialog<frmEmail>("frmEmail"),
    // Every page of the account wizard, for the whole account and for a receiving mailbox.
    {"frmEmailWizard",
     [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         for (const bool incomingOnly : {false, true}) {
             frmEmailWizard d(t.main);
             d.IncomingOnly = incomingOnly;
             int pages = 0;
             t.onNextModal([check, &pages](QDialog *up) {
                 auto *wizard = qobject_cast<frmEmailWizard *>(up);
                 ASSERT_NE(wizard, nullptr);
                 // The loop ends at page 5 or after six steps. A page that refuses to go on
                 // therefore gives a count of 6 and fails the test, where a loop without the limit
                 // would never end.
                 for (int page = 0; page < 6 && wizard->currentPage() < 5; ++page) {
                     up->setProperty("walkNode", QStringLiteral("page %1").arg(wizard->currentPage()));
                     check(up);
                     ++pages;
                     wizard->cmdNext_Click();
                 }
                 up->setProperty("walkNode", QStringLiteral("page %1").arg(wizard->currentPage()));
                 check(up);
                 up->reject();
             });
             d.exec();
             // The last page is checked after the loop and not counted. Before it come five pages
             // for the whole account and four for a receiving mailbox, which passes over one.
             EXPECT_EQ(pages, incomingOnly ? 4 : 5);
         }
     }},
    // The account test with nothing to reach: its rows fill at once.
    dialog<frmAccountTest>("frmAccountTest"),
    dialog<frmViewLog>("frmViewLog", [](frmViewLog &d, WindowWalk &) {
        d.MyLog = QStringLiteral("--start of incoming mail server log--\r\n\r\n+OK Dovecot ready.\r\nUSER alice\r\n"
                                 "PASS (hidden)\r\n+OK Logged in.");
    }),
    dialog<frmViewLog>("frmViewLog_Email", [](frmViewLog &d, WindowWalk &) {
        d.ViewText = true;
        d.MyLog = QStringLiteral("Subject: Support request\r\n\r\nThe text of the request.");
    }),
    dialog<frmFind>("frmFind"),
    dialog<frmGroup>("frmGroup"),
    dialog<frmGroups>("frmGroups", [](frmGroups &d, WindowWalk &t) { d.MailingListID = t.listId(); }),
    dialog<frmImport>("frmImport",
                      [](frmImport &d, WindowWalk &t) {
                          d.MailingListID = t.listId();
                          // The build hands over the directory as a string literal, which the
                          // compiler joins with the rest of the path.
                          d.FileName = QStringLiteral(BVN_TEST_FIXTURES_DIR "/import/header.csv");
                          d.Form_Load();
                      }),
    dialog<frmNewField>("frmNewField"),
    dialog<frmMLList>("frmMLList", [](frmMLList &d, WindowWalk &t) { d.setWorkingFolder(t.main->m_sWorkingFolder); }),
    dialog<frmMailingListSettings>("frmMailingListSettings",
                                   [](frmMailingListSettings &d, WindowWalk &t) {
                                       d.MailingListName = QStringLiteral("New Mailing List");
                                       d.setWorkingFolder(t.main->m_sWorkingFolder);
                                       d.fields() = MailingListFields::NewList(QStringLiteral("proof@example.com"));
                                   }),
    {"frmQuick",
     [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         frmQuick d(t.main);
         // Shown without a modal loop, so the form is loaded by hand, and only after it knows its
         // list.
         d.MailingListID = t.listId();
         d.Form_Load();
         WindowWalk::showAndCheck(&d, check);
     }},
    dialog<frmResponseSettings>("frmResponseSettings"),
    // Both extra mailboxes in use, with their addresses.
    dialog<frmResponseSettings>("frmResponseSettings_OtherAccounts",
                                [](frmResponseSettings &d, WindowWalk &) {
                                    d.OtherAccounts = 1;
                                    d.SubscriptionSubscribeEmail = QStringLiteral("subscribe@example.com");
                                    d.SubscriptionRemoveEmail = QStringLiteral("remove@example.com");
                                }),
    dialog<frmResponsePhrases>("frmResponsePhrases",
                               [](frmResponsePhrases &d, WindowWalk &t) {
                                   d.setWorkingFolder(t.main->m_sWorkingFolder);
                                   d.MailingListID = t.listId();
                               }),
    // A stored reply with its headers, body and category.
    dialog<frmViewMail>("frmViewMail",
                        [](frmViewMail &d, WindowWalk &t) {
                            // The reply is stored first, and the dialog is given only the ID that
                            // add() returns. The headers and body it shows must therefore come
                            // from the database.
                            d.EmailID = qint32(modBrevant::m_oResponseDatabase.add(
                                QStringLiteral("Activity"),
                                {{QStringLiteral("MailingListID"), t.listId()},
                                 {QStringLiteral("From"), QStringLiteral("Ann Reader <ann@example.com>")},
                                 {QStringLiteral("Subject"), QStringLiteral("subscribe")},
                                 {QStringLiteral("Headers"), QStringLiteral("From: Ann Reader <ann@example.com>\r\nSubject: subscribe")},
                                 {QStringLiteral("Body"), QStringLiteral("Please add me.")},
                                 {QStringLiteral("EmailTypeID"), 3}}));
                        }),
    dialog<frmScheduled>("frmScheduled"),
    dialog<frmSelect>("frmSelect", [](frmSelect &d, WindowWalk &t) { d.MailingListID = t.listId(); }),
    dialog<frmSelectGroups>("frmSelectGroups", [](frmSelectGroups &d, WindowWalk &t) { d.MailingListID = t.listId(); }),
    {"frmSelectMember",
     [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         frmSelectMember d(t.main);
         d.MailingListID = t.listId();
         // showModal() comes back only once the dialog is closed, so the handler is set before it.
         // This form is met as a modal dialog and not through the answerer, unlike the answered
         // rows.
         t.onNextModal([check](QDialog *up) {
             check(up);
             up->reject();
         });
         d.showModal();
     }},
    dialog<frmSubscriber>("frmSubscriber", [](frmSubscriber &d, WindowWalk &t) { d.MailingListID = t.listId(); }),
    // A stored member with bounced mail and fields of the user's own.
    dialog<frmSubscriber>("frmSubscriber_Stored",
                          [](frmSubscriber &d, WindowWalk &t) {
                              d.MailingListID = t.listId();
                              d.MemberID = t.memberId();
                              d.EmailAddress = QStringLiteral("john.sample@brevant.example");
                              d.FirstName = QStringLiteral("Sample");
                              d.Subscribed = true;
                              d.BouncebackCount = 3;
                              // The character 0 parts the pieces of a field and the character 2
                              // parts the fields. The text below is two fields of three pieces:
                              // Membership Number, 1234, 4 and Favourite Garden Plant, Rose, 10.
                              const QChar part(0);
                              d.Fields = QStringLiteral("Membership Number") + part + QStringLiteral("1234") + part
                                         + QStringLiteral("4") + QChar(2) + QStringLiteral("Favourite Garden Plant")
                                         + part + QStringLiteral("Rose") + part + QStringLiteral("10");
                          }),
    dialog<frmThroughput>("frmThroughput"),
    {"frmList", [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         // Written out because the constructor takes a string before the parent, which dialog()
         // cannot pass.
         frmList d(QStringLiteral("Author"), t.main);
         t.execAndCheck(&d, check);
     }},
    // Every page of the wizard, with a publication that has a template to offer.
    {"frmNewIssue",
     [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         frmNewIssue d(t.main);
         d.PublicationID = t.publicationId();
         d.PublicationName = QStringLiteral("My Newsletter");
         int pages = 0;
         t.onNextModal([check, &pages](QDialog *up) {
             auto *wizard = qobject_cast<frmNewIssue *>(up);
             ASSERT_NE(wizard, nullptr);
             // Each page is named in the property, checked and counted before Next is clicked, so
             // a fault carries the page it was seen on. The count of six is compared after exec(),
             // which also shows that the handler ran.
             for (int page = 0; page < 6; ++page) {
                 up->setProperty("walkNode", QStringLiteral("page %1").arg(wizard->page()));
                 check(up);
                 ++pages;
                 wizard->cmdNext_Click();
             }
             up->reject();
         });
         d.exec();
         EXPECT_EQ(pages, 6);
     }},
    // Every page of the template wizard: the tools with an own web site, then the custom-made file.
    {"frmNewTemplate",
     [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         frmNewTemplate d(t.main);
         int pages = 0;
         // The whole tour takes place inside one request, while the dialog waits for its answer.
         // Other requests made on the way go to the fixture's answer.
         MessageBox::setAnswerer([&](const MessageBox::Request &r) {
             if (r.kind != MessageBox::Request::Custom || r.formName != d.objectName())
                 return t.answer(r);
             const auto look = [&] {
                 d.setProperty("walkNode", QStringLiteral("page %1").arg(int(d.page())));
                 check(&d);
                 ++pages;
             };
             EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
             d.findChild<QRadioButton *>(QStringLiteral("optWizard_1"))->setChecked(true);
             // Eight steps and the page they end on make nine checks. Six steps back leave the
             // wizard two steps from its start, where the other source is chosen, and two more
             // pages follow: 9 + 2 = 11, the count expected below.
             for (int i = 0; i < 8; ++i) {
                 look();
                 d.cmdNext_Click();
             }
             look();
             for (int i = 0; i < 6; ++i)
                 d.cmdBack_Click();
             d.findChild<QRadioButton *>(QStringLiteral("optSource_0"))->setChecked(true);
             d.cmdNext_Click();
             look();
             d.cmdNext_Click();
             look();
             d.reject();
             return QVariant();
         });
         d.showModal();
         MessageBox::setAnswerer([&t](const MessageBox::Request &r) { return t.answer(r); });
         EXPECT_EQ(pages, 11);
     }},
    answered<frmSelectContent>("frmSelectContent"),
    answered<frmTableDlg>("frmTableDlg"),
    answered<frmColorSelection>("frmColorSelection"),
    answered<frmPickColor>("frmPickColor"),
    answered<frmHyperlink>("frmHyperlink", [](frmHyperlink &d, WindowWalk &) {
        d.Hyperlink = QStringLiteral("http://www.example.com/news/");
    }),
    answered<frmCrop>("frmCrop", [](frmCrop &d, WindowWalk &) {
        d.Pasting = 1;
        d.Picture = QImage(320, 200, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so it is filled before the dialog draws it.
        d.Picture.fill(Qt::darkCyan);
    }),
    answered<frmInsertPicture>("frmInsertPicture",
                               [](frmInsertPicture &d, WindowWalk &t) { d.setWorkingFolder(t.main->m_sWorkingFolder); }),
    answered<frmResize>("frmResize", [](frmResize &d, WindowWalk &) {
        d.MyOriginalHeight = 480;
        d.MyOriginalWidth = 640;
    }),
    answered<frmPicture>("frmPicture", [](frmPicture &d, WindowWalk &) {
        d.PublishName = QStringLiteral("summer_party.jpg");
        d.PublishFolder = QStringLiteral("http://www.example.com/newsletter/pictures");
        d.SourceName = QStringLiteral("Summer Party.2004.JPG");
        d.SourceFolder = QStringLiteral("/home/me/Pictures");
        // A fixed date and time keeps the text equally wide on each run.
        d.DateEntered = QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15));
        d.Hyperlink = QStringLiteral("http://www.example.com/");
    }),
    answered<frmFindInternetPicture>("frmFindInternetPicture"),
    {"frmNewContent",
     [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         frmNewContent w;
         w.setWorkingFolder(t.main->m_sWorkingFolder);
         w.LoadTagMenus();
         WindowWalk::showAndCheck(&w, check);
     }},
    // An activity: the calendar, location and time boxes as loading shows them.
    {"frmNewContent_Activity",
     [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         frmNewContent w;
         w.setWorkingFolder(t.main->m_sWorkingFolder);
         // Set before the window is shown, since loading decides which boxes appear.
         w.CalendarOn = true;
         w.Dates = QStringLiteral("2004/03/09");
         w.MyCaption = QStringLiteral("New Activity");
         WindowWalk::showAndCheck(&w, check);
     }},
    answered<frmDateRange>("frmDateRange"),
    dialog<frmPublicationSettings>("frmPublicationSettings",
                                   [](frmPublicationSettings &d, WindowWalk &t) { d.setWorkingFolder(t.main->m_sWorkingFolder); }),
    // The sample newsletter with its stored settings.
    dialog<frmPublicationSettings>("frmPublicationSettings_Stored",
                                   [](frmPublicationSettings &d, WindowWalk &t) {
                                       d.setWorkingFolder(t.main->m_sWorkingFolder);
                                       d.PublicationName = QStringLiteral("My Newsletter");
                                       d.m_lPublicationID = t.publicationId();
                                   }),
    // A content area with a default subtemplate and one in the window's colours.
    dialog<frmContentArea>("frmContentArea",
                           [](frmContentArea &d, WindowWalk &t) {
                               d.setWorkingFolder(t.main->m_sWorkingFolder);
                               d.MyFontName = QStringLiteral("Arial");
                               // Two entries joined by $Subtemplate$, each a file name and three
                               // numbers parted by commas.
                               d.m_sSubtemplates = QStringLiteral("/home/user/Templates/a.hbv,16777215,0,-1$Subtemplate$b.hbv,-1,-1,0");
                           }),
    // The issue body shows every tag menu; the archive body the content options instead.
    {"frmTemplateBody",
     [](WindowWalk &, const std::function<void(QWidget *)> &check) {
         frmTemplateBody w;
         w.BodyType = 0;
         w.MyCaption = QStringLiteral("Issue Body");
         WindowWalk::showAndCheck(&w, check);
     }},
    {"frmTemplateBody_Archive",
     [](WindowWalk &, const std::function<void(QWidget *)> &check) {
         frmTemplateBody w;
         w.BodyType = 1;
         w.MyCaption = QStringLiteral("Archive Body");
         WindowWalk::showAndCheck(&w, check);
     }},
    // The text e-mail body with its default text and every tag menu.
    {"frmTemplateTextBody",
     [](WindowWalk &, const std::function<void(QWidget *)> &check) {
         frmTemplateTextBody w;
         WindowWalk::showAndCheck(&w, check);
     }},
    // The spell checker's dialog, with a word, its suggestions and Undo Last on offer.
    {"SpellCheckDialog",
     [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         SpellCheckDialog d(QStringLiteral("recieve"), {QStringLiteral("receive"), QStringLiteral("relieve")}, true,
                            t.main);
         WindowWalk::showAndCheck(&d, check);
     }},
    dialog<frmArchiveSettings>("frmArchiveSettings",
                               [](frmArchiveSettings &d, WindowWalk &t) {
                                   d.setWorkingFolder(t.main->m_sWorkingFolder);
                                   // The ID goes in negated: publication 1 is passed as -1.
                                   d.m_lPublicationID = -t.publicationId();
                               }),
    dialog<frmCardSettings>("frmCardSettings",
                            [](frmCardSettings &d, WindowWalk &t) { d.setWorkingFolder(t.main->m_sWorkingFolder); }),
    dialog<frmCalendarSettings>("frmCalendarSettings",
                                [](frmCalendarSettings &d, WindowWalk &t) { d.setWorkingFolder(t.main->m_sWorkingFolder); }),
    // The calendar pane on its own, with its Publish tab, as the main window holds it.
    {"ctlActivities",
     [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         ctlActivities w;
         w.setWorkingFolder(t.main->m_sWorkingFolder);
         // The smallest size the pane allows is where a text would be cut first.
         w.resize(w.minimumSize());
         WindowWalk::showAndCheck(&w, check);
         // The same pane is shown again, now opening with tab 2 active instead of reaching it by a
         // switch during the walk.
         w.findChild<MyTab *>(QStringLiteral("tabMain"))->setActiveTab(2);
         WindowWalk::showAndCheck(&w, check);
     }},
    dialog<frmFTPSettings>("frmFTPSettings", [](frmFTPSettings &d, WindowWalk &t) { d.m_sWorkingFolder = t.main->m_sWorkingFolder; }),
    // The folder browser connected to a site, its folders listed, the state in the status bar.
    {"frmFTPSettings_Connected",
     [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         // Declared before the dialog, so the server outlives the dialog's connection. The three
         // folders are made before the dialog lists them, one with a long name that widens the
         // tree, and the handler below waits for exactly three.
         FtpServer ftp;
         ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
         for (const char *folder : {"www/news", "www/Annual Reports of the Society", "www/images"})
             ASSERT_TRUE(QDir().mkpath(ftp.root() + QLatin1String(folder)));
         frmFTPSettings d(t.main);
         d.m_sWorkingFolder = t.main->m_sWorkingFolder;
         d.m_sSettingsName = QStringLiteral("Club site");
         d.m_sHost = QStringLiteral("127.0.0.1:%1").arg(ftp.port());
         d.m_sLogin = ftp.user();
         d.m_sPassword = ftp.password();
         d.m_sHomeDirectory = QStringLiteral("www");
         d.m_sHomePage = QStringLiteral("http://www.example.com/");
         d.m_sFolders = QStringLiteral("http://www.example.com\thttp://www.example.com/news");
         bool listed = false;
         // Capturing by reference holds here because the handler runs inside exec(), while the
         // dialog and the flag still exist.
         t.onNextModal([&](QDialog *up) {
             QElapsedTimer waited;
             waited.start();
             // qWait() keeps events running, which the connection needs to get on. The wait is
             // over when the one top item has its three folders and the client is connected and
             // idle. After ten seconds the check runs all the same, and the expectation after
             // exec() then fails.
             while (waited.elapsed() < 10000 && !listed) {
                 QTest::qWait(20);
                 listed = d.tree()->topLevelItemCount() == 1 && d.tree()->topLevelItem(0)->childCount() == 3
                          && d.ftp()->state() == FtpClient::Connected && !d.ftp()->isBusy();
             }
             check(up);
             up->reject();
         });
         d.exec();
         EXPECT_TRUE(listed);
     }},
    dialog<frmListFTP>("frmListFTP",
                       [](frmListFTP &d, WindowWalk &t) {
                           // The site is stored before the dialog loads, so that its list has an
                           // entry to show.
                           modBrevant::m_oMainDatabase.add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), QStringLiteral("Club site")}});
                           d.setWorkingFolder(t.main->m_sWorkingFolder);
                       }),
    // Every page of the wizard.
    {"frmFTPWizard",
     [](WindowWalk &t, const std::function<void(QWidget *)> &check) {
         frmFTPWizard d(t.main);
         int pages = 0;
         t.onNextModal([check, &pages](QDialog *up) {
             auto *wizard = qobject_cast<frmFTPWizard *>(up);
             ASSERT_NE(wizard, nullptr);
             for (int page = 0; page < 7; ++page) {
                 up->setProperty("walkNode", QStringLiteral("page %1").arg(int(wizard->page())));
                 check(up);
                 ++pages;
                 wizard->cmdNext_Click();
             }
             up->reject();
         });
         d.exec();
         EXPECT_EQ(pages, 7);
     }},
    dialog<frmResponse>("frmResponse"),
    // A long answer of the delivery service, markup and all.
    dialog<frmResponse>("frmResponse_Answer",
                        [](frmResponse &d, WindowWalk &) {
                            d.Response = QStringLiteral("Your mailing was accepted: <b>1,204</b> members will receive it within the "
                                                        "hour.\r\n").repeated(20);
                        }),
    dialog<frmUpload>("frmUpload"),
    // A web site with long folder addresses, chosen for an issue with a file name of its own.
    dialog<frmUpload>("frmUpload_Site",
                      [](frmUpload &d, WindowWalk &t) {
                          // A site is kept in two places: a row, whose new ID add() returns, and
                          // settings saved under that ID. Both are written before LoadFTPs() fills
                          // the list, and the default is chosen after that.
                          const qint32 site = qint32(modBrevant::m_oMainDatabase.add(
                              QStringLiteral("FTP"), {{QStringLiteral("FTPName"), QStringLiteral("Club web site")}}));
                          clsSettings s;
                          s.setWorkingFolder(t.main->m_sWorkingFolder);
                          s.setFTPID(site);
                          s.m_sFolders = QStringLiteral("http://www.example.org/newsletters/2004/spring/\thttp://www.example.org/");
                          s.SaveFTP();
                          d.setWorkingFolder(t.main->m_sWorkingFolder);
                          d.LoadFTPs();
                          d.setDefaultFTPID(site);
                          d.setWebFileName(QStringLiteral("spring_newsletter_issue_number_twelve.htm"));
                      }),
    dialog<frmUploadProgress>("frmUploadProgress"),
    dialog<frmUploadPicture>("frmUploadPicture"),
    // A web site with a long name and long folder addresses, a picture name proposed.
    dialog<frmUploadPicture>("frmUploadPicture_Site",
                             [](frmUploadPicture &d, WindowWalk &t) {
                                 // The site is stored in the same two steps as for the upload
                                 // dialog. The dialog itself is told only the suggested name, so
                                 // it must find the site when it loads.
                                 const qint32 site = qint32(modBrevant::m_oMainDatabase.add(
                                     QStringLiteral("FTP"), {{QStringLiteral("FTPName"), QStringLiteral("Garden club web site at the library")}}));
                                 clsSettings s;
                                 s.setWorkingFolder(t.main->m_sWorkingFolder);
                                 s.setFTPID(site);
                                 s.m_sFolders = QStringLiteral("http://www.example.org/newsletters/2004/spring/pictures/\thttp://www.example.org/");
                                 s.SaveFTP();
                                 d.SuggestedName = QStringLiteral("Spring.Garden.Party.Picture");
                             }),
    dialog<frmFirewall>("frmFirewall"),
    dialog<frmProgram>("frmProgram"),
    dialog<frmSupport>("frmSupport"),
    dialog<frmUpdate>("frmUpdate"),
};

}

TEST_P(WindowWalk, ShowsEveryTextWhole)
{
    QStringList found;
    // A row may call the check many times; the faults of all its calls gather in one list, which
    // outlives open().
    GetParam().open(*this, [&](QWidget *w) {
        QString where = QLatin1String(GetParam().name);
        // Only windows with several pages or nodes set the property. A fault then begins with
        // frmNewIssue at "page 2", while the others begin with the row's name alone.
        if (const QVariant node = w->property("walkNode"); node.isValid())
            where += QStringLiteral(" at \"%1\"").arg(node.toString());
        found << walk(w, where);
    });
    // One expectation for the whole row, with a line for each fault, so a single run shows them
    // together.
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// Each row becomes a test named after it, so one window can be run alone with the filter
// Windows/WindowWalk.ShowsEveryTextWhole/frmCrop.
INSTANTIATE_TEST_SUITE_P(Windows, WindowWalk, ::testing::ValuesIn(windows),
                         [](const ::testing::TestParamInfo<Window> &info) { return std::string(info.param.name); });

// The walk covers every window class of the programs' sources.
TEST(WindowWalkTable, NamesEveryWindowClass)
{
    QSet<QString> classes;
    // The colon at the end asks for a base class: class frmCrop : public QDialog is taken, the
    // forward declaration class frmCrop; is not. Names without the frm prefix are not looked for,
    // so rows such as ctlActivities are extra and not demanded by this test.
    const QRegularExpression declaration(QStringLiteral(R"(\bclass\s+(frm\w+)\s*(?:final\s*)?:)"));
    QDirIterator it(QStringLiteral(BVN_SOURCE_DIR), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = declaration.globalMatch(text); m.hasNext();)
            classes.insert(m.next().captured(1));
    }
    // With no classes found, the loop at the end would have nothing to compare and would pass.
    // This catches a scan of the wrong folder; 20 classes are still too few, 21 are enough.
    ASSERT_GT(classes.size(), 20) << "the source scan found too few windows: " << BVN_SOURCE_DIR;
    // Holds the part of each row's name before the first underscore, or the whole name if there is
    // none: frmUpload and frmUpload_Site both give frmUpload.
    QSet<QString> walked;
    // A row's name is its class, or the class and "_" and the case it shows.
    for (const Window &w : windows)
        walked.insert(QString::fromLatin1(w.name).section(QLatin1Char('_'), 0, 0));
    // The comparison runs from the sources to the table and not back. EXPECT goes on after a
    // failure, so one run names each missing class.
    for (const QString &c : classes)
        EXPECT_TRUE(walked.contains(c)) << c.toStdString() << " is missing from the window walk";
}
