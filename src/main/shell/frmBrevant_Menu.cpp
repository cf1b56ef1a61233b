// The main window's menu bar, its keys, and the still picture of the tree under its dialogs.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/calendar/ctlActivities.h"
#include "main/issues/ctlIssue.h"
#include "main/replies/ReplyGrid.h"
#include "main/settings/frmProgram.h"
#include "main/settings/frmSupport.h"
#include "main/settings/frmUpdate.h"
#include "main/ground/MyTab.h"
#include "main/shell/frmAbout.h"
#include "main/ground/modWorkingFolder.h"
#include "main/templates/ctlTemplate.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/Ipc.h"
#include "platform/MessageBox.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modCustomRoutines_FileDialogs.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Registry.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The hook is a function-local static, so it is built on first use and one hook serves the whole
// program. Until setHelpHook fills it, it is empty and tests false in mnuHelpContents_Click.
frmBrevant::HelpHook &helpHook()
{
    static frmBrevant::HelpHook hook;
    return hook;
}

// Windows key codes of the keys the window answers.
constexpr int KeyTab = 9;
constexpr int KeyPageUp = 33;
constexpr int KeyPageDown = 34;
constexpr int KeyA = 65;
constexpr int KeyF = 70;
constexpr int KeyF1 = 112;
constexpr int KeyF3 = 114;
constexpr int KeyF5 = 116;
// The result of shiftState for Ctrl alone. The key handlers compare with == and not bit by bit, so
// Ctrl+Shift+A, which gives 3, is not taken for Ctrl+A.
constexpr int ShiftCtrl = 2;

// Translates Qt's key numbers into the codes above, relying on Qt numbering the letters and the
// function keys without gaps: F3 lies 2 after F1 and gives 112 + 2 = 114. Any other key, such as a
// digit, gives 0, and handleKey then leaves it alone.
int windowsKeyCode(const QKeyEvent *event)
{
    const int key = event->key();
    // Qt reports Shift+Tab as a key of its own, Key_Backtab. Both become KeyTab here, and the
    // difference survives only in the shift state.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return KeyTab;
    if (key == Qt::Key_PageUp)
        return KeyPageUp;
    if (key == Qt::Key_PageDown)
        return KeyPageDown;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return KeyA + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return KeyF1 + (key - Qt::Key_F1);
    return 0;
}

// Packs the modifiers into one number: 1 for Shift, 2 for Ctrl, 4 for Alt, added together.
// Ctrl+Alt gives 6; other modifiers, such as the keypad flag, are dropped.
int shiftState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
           | (modifiers & Qt::AltModifier ? 4 : 0);
}

// Sees every event of the program first and hands the key events to the window.
class KeyPreview : public QObject
{
public:
    // The window becomes the parent and so owns the filter: nobody else may delete it, and Qt
    // takes a destroyed filter out of the application by itself.
    KeyPreview(frmBrevant *window, std::function<bool(QObject *, QEvent *)> handler)
        : QObject(window)
        , m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The handler's answer goes straight back to Qt: true ends the delivery of the key, false
        // lets it go on to its receiver.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            return m_handler(watched, event);
        return false;
    }

private:
    std::function<bool(QObject *, QEvent *)> m_handler;
};

// The next tab of a strip: after the last, the first.
void nextTab(MyTab *strip)
{
    // Tabs count from 0. With three tabs, 1 leads to 2 and 2 leads back to 0; a single tab leads
    // to itself.
    const int active = strip->ActiveTab();
    strip->setActiveTab(active == strip->NumberOfTabs() - 1 ? 0 : active + 1);
}

}

// Replaces the hook for the whole program, not for one window. Handing in an empty one brings back
// modBrevant::ShowHelp.
void frmBrevant::setHelpHook(HelpHook hook)
{
    helpHook() = std::move(hook);
}

// Needs m_ui to be built, and must run once per window: connect adds a further connection each
// time, so after a second call one click would run its handler twice.
void frmBrevant::setupMenus()
{
    Ui::frmBrevant &ui = *m_ui;
    setupMailingListCommands();
    connect(ui.mnuChangeWorkingFolder, &QAction::triggered, this, &frmBrevant::mnuChangeWorkingFolder_Click);
    connect(ui.mnuFTPSettings, &QAction::triggered, this, &frmBrevant::mnuFTPSettings_Click);
    connect(ui.mnuMailingListSettings, &QAction::triggered, this, &frmBrevant::mnuMailingListSettings_Click);
    connect(ui.mnuAuthors, &QAction::triggered, this, &frmBrevant::mnuAuthors_Click);
    connect(ui.cmdAddIssue, &QToolButton::clicked, this, &frmBrevant::cmdAddIssue_Click);
    connect(ui.cmdAddTemplate, &QToolButton::clicked, this, &frmBrevant::cmdAddTemplate_Click);
    connect(ui.mnuProgramSettings, &QAction::triggered, this, &frmBrevant::mnuProgramSettings_Click);
    connect(ui.mnuGetProductUpdate, &QAction::triggered, this, &frmBrevant::mnuGetProductUpdate_Click);
    connect(ui.mnuHelpContents, &QAction::triggered, this, &frmBrevant::mnuHelpContents_Click);
    connect(ui.mnuTechSupport, &QAction::triggered, this, &frmBrevant::mnuTechSupport_Click);
    connect(ui.mnuAbout, &QAction::triggered, this, &frmBrevant::mnuAbout_Click);
    connect(ui.cmdEmailSetup, &QPushButton::clicked, this, &frmBrevant::cmdEmailSetup_Click);
    connect(ui.cmdFTP, &QPushButton::clicked, this, &frmBrevant::cmdFTP_Click);
    connect(ui.cmdCopyHTML, &QPushButton::clicked, this, &frmBrevant::cmdCopyHTML_Click);
    connect(ui.cmdCopyText, &QPushButton::clicked, this, &frmBrevant::cmdCopyText_Click);
    connect(ui.cmdPreviewUploadIssue, &QPushButton::clicked, this, &frmBrevant::cmdPreviewUploadIssue_Click);
    connect(ui.cmdPreviewUploadArchive, &QPushButton::clicked, this, &frmBrevant::cmdPreviewUploadArchive_Click);
    connect(ui.cmdMailingListSettings, &QPushButton::clicked, this, &frmBrevant::cmdMailingListSettings_Click);
    connect(ui.cmdFind, &QToolButton::clicked, this, &frmBrevant::cmdFind_Click);
}

// ---- Tree snapshot -------------------------------------------------------------------------------

void frmBrevant::TakeSnapshot()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_TakeSnapshot"));
    QPixmap picture;
    trap.steps({
        [&] {
            // geometry() is measured from the tree's parent, while the capture counts from client.
            // The picture therefore matches only as long as the tree lies directly in client.
            const QRect tree = TreeView1()->geometry();
            picture = modExtLib::CaptureClientArea(m_ui->client, tree.left(), tree.top(), tree.width(), tree.height());
        },
        [&] { m_ui->picSnapshot->setPicture(picture); },
        [&] {
            // The picture is already set when the label appears, so no old or empty one flashes
            // up. raise() puts it over its sibling widgets, the tree among them if both share a
            // parent.
            m_ui->picSnapshot->setVisible(true);
            m_ui->picSnapshot->raise();
        },
    });
}

void frmBrevant::HideSnapshotAfterDialog()
{
    // The order matters: what gathers during the pause, the repaints of the uncovered window above
    // all, is worked off by processEvents while the picture still hides the tree. processEvents
    // also runs any other waiting event, so callers must not count on the window's state being
    // unchanged afterwards.
    Clock::sleepMs(100);
    QCoreApplication::processEvents();
    m_ui->picSnapshot->setVisible(false);
}

void frmBrevant::HideSnapshot()
{
    // Unlike HideSnapshotAfterDialog this neither pauses nor runs queued events, so no other
    // handler can slip in.
    m_ui->picSnapshot->setVisible(false);
}

QWidget *frmBrevant::IssueDetails() const
{
    return m_ui->ctlIssue1;
}

// ---- Menu commands -------------------------------------------------------------------------------

void frmBrevant::mnuAbout_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_mnuAbout_Click"));
    trap.run([&] {
        // The picture goes before the error is reported.
        try {
            TakeSnapshot();
            frmAbout about(this);
            about.exec();
            HideSnapshotAfterDialog();
        } catch (...) {
            m_ui->picSnapshot->setVisible(false);
            // Thrown on so that trap.run still learns of the failure; caught for good here, it
            // would pass for success.
            throw;
        }
    });
}

void frmBrevant::mnuProgramSettings_Click()
{
    ErrorTrap(QStringLiteral("frmBrevant_mnuProgramSettings_Click")).steps({
        [&] { TakeSnapshot(); },
        [&] {
            // The dialog lives only inside this step, so it is destroyed before the next one
            // pauses and lets the window repaint.
            frmProgram settings(this);
            settings.exec();
        },
        [&] { HideSnapshotAfterDialog(); },
    });
}

void frmBrevant::mnuTechSupport_Click()
{
    ErrorTrap(QStringLiteral("frmBrevant_mnuTechSupport_Click")).steps({
        [&] { TakeSnapshot(); },
        [&] {
            frmSupport support(this);
            support.exec();
        },
        [&] { HideSnapshotAfterDialog(); },
    });
}

void frmBrevant::mnuGetProductUpdate_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_mnuGetProductUpdate_Click"));
    // Carries the dialog's answer out of the block, since the dialog is gone when it ends. It
    // stays false if an error cuts the block short, and the program then keeps running.
    bool shutDown = false;
    if (!trap.run([&] {
            frmUpdate update(this);
            update.exec();
            shutDown = update.ShutDown;
        })
        || !shutDown)
        return;
    // The sender installs the update from the program folder's update folder and starts us again.
    if (!trap.run([&] {
            // A false result is turned into an exception so that the trap handles it like any
            // other error and the return below is taken.
            if (!Ipc::startProgram(QStringLiteral("Brevsend")))
                throw BvnError(BvnErr::FileNotFound, QStringLiteral("File not found: Brevsend"));
        }))
        return;
    // Closing comes last, once the sender has been started; the other way round, a failed start
    // would leave the user without a running program.
    trap.run([&] { close(); });
}

QString frmBrevant::HelpTopic() const
{
    const Ui::frmBrevant &ui = *m_ui;
    const std::pair<const QWidget *, const char *> topics[] = {
        {ui.fraMailingList, "v2/member_data_entry.htm"}, {ui.ctlActivities1, "v2/calendars.htm"},
        {ui.fraIssue, "v2/article_entry.htm"},           {ui.fraGreetingCard, "v2/greeting_cards.htm"},
        {ui.ctlTemplate1, "v2/creating_template.htm"},
    };
    // The first pane in the table that is not hidden wins, so its order decides when several are
    // showing: with fraIssue and ctlTemplate1 both unhidden the topic is article_entry. isHidden()
    // reads the pane's own flag, which holds even while the window itself is not on screen.
    for (const auto &[pane, topic] : topics)
        if (!pane->isHidden())
            return QLatin1String(topic);
    return QStringLiteral("v2/contents.htm");
}

void frmBrevant::mnuHelpContents_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_mnuHelpContents_Click"), [&] {
        const QString topic = HelpTopic();
        if (helpHook())
            helpHook()(topic);
        else
            modBrevant::ShowHelp(topic);
    });
}

QString frmBrevant::BrowseForFolder(QWidget *owner, const QString &title)
{
    // When an answerer is set, it is asked in place of the folder dialog, and title serves as both
    // caption and text of the request.
    if (MessageBox::hasAnswerer()) {
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = QStringLiteral("BrowseForFolder");
        request.title = title;
        request.text = title;
        const QVariant answer = MessageBox::askAnswerer(request);
        // An invalid answer counts as a cancelled dialog. Both ways out of this method give an
        // empty string then, and callers test for just that.
        return answer.isValid() ? answer.toString() : QString();
    }
    return QFileDialog::getExistingDirectory(owner, title, modCustomRoutines::StartFolder(), QFileDialog::ShowDirsOnly);
}

void frmBrevant::mnuChangeWorkingFolder_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_mnuChangeWorkingFolder_Click"));
    if (!trap.run([&] { TakeSnapshot(); }))
        return;

    // Starts at -1, which is neither button. If the question fails and the trap still lets the
    // method go on, that is not taken for Yes.
    qint32 answer = -1;
    if (!trap.run([&] {
            const QString crlf2 = QStringLiteral("\r\n\r\n");
            const QString message =
                QStringLiteral("The Working Folder is the folder in which the main Brevant files reside. Changing this "
                               "folder will copy those files to a new folder.")
                + crlf2 + QStringLiteral("Your current working folder is") + crlf2
                + modBrevant::GetFolder(modBrevant::DataFolder) + crlf2
                + QStringLiteral("Are you sure that you want to change this folder now?");
            answer = modBrevant::ShowMessage(QString(), QStringLiteral("&Yes\t&No"), QStringLiteral("Change Working Folder"),
                                             message, 3, 1, true, 8000);
        }))
        return;

    QString folder;
    // The folder is asked for only after Yes, button 0 of the tab-separated captions. After No it
    // stays empty.
    if (answer == 0
        && !trap.run([&] { folder = modExtLib::TrimNull(BrowseForFolder(this, QStringLiteral("Select your working folder"))); }))
        return;
    // One way out for No, for a question that gave no answer and for a cancelled folder choice:
    // the picture goes and nothing has been changed.
    if (answer != 0 || folder.isEmpty()) {
        trap.run([&] { HideSnapshotAfterDialog(); });
        return;
    }

    // DatabaseFolder names the new folder only once both databases can be read there: a copy
    // that failed never leaves a program that cannot start. Without the change, whatever the
    // error was answered, the program has no reason to close.
    bool changed = false;
    if (!trap.run([&] {
            // The trailing separator lets file names be appended directly, as with Cache below.
            // The registry receives folder as it was chosen, without this addition.
            const QString target = modExtLib::AddBackslash(folder);
            // A folder that already holds a Cache file is taken as a working folder and used as it
            // is: nothing is copied over its files.
            if (!modExtLib::FileExists(target + QStringLiteral("Cache")))
                modWorkingFolder::CopyWorkingFolder(m_sWorkingFolder, target);
            // Has to stay ahead of WriteRegValue: an exception here skips the write, and the
            // setting goes on naming the old folder.
            modWorkingFolder::CheckDatabases(target);
            modExtLib::WriteRegValue(QStringLiteral("Software\\BVN\\2.0\\Settings"), QStringLiteral("DatabaseFolder"),
                                     folder, Registry::String);
            changed = true;
        }))
        return;
    // Reached when the trap lets the method go on although the change broke off. The window then
    // carries on with the old folder.
    if (!changed) {
        HideSnapshotAfterDialog();
        return;
    }
    trap.steps({
        [&] {
            // m_sWorkingFolder is not touched by the change and still names the old folder, so the
            // running program would go on working there until it is started again.
            MessageBox::show(QStringLiteral("Brevant will now close. You can then re-open Brevant to take advantage of the "
                                            "new settings."),
                             MessageBox::OKOnly | MessageBox::Information, QStringLiteral("Closing Brevant"), this);
        },
        [&] { close(); },
    });
}

// ---- Keys ----------------------------------------------------------------------------------------

void frmBrevant::setupKeys()
{
    // Every key meant for this window or one of its controls passes here first, whichever has
    // the focus; keys of other windows (the dialogs it opens) are left alone.
    qApp->installEventFilter(new KeyPreview(this, [this](QObject *watched, QEvent *event) { return handleKey(watched, event); }));
}

// Called for each object a key event is delivered to, so the same event can come by several times.
// True swallows it. A press goes through WinHook1_KeyDownHook and, unless discarded, Form_KeyDown;
// a release goes to Form_KeyUp.
bool frmBrevant::handleKey(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    // Qt also delivers keys to the native window object, which is no QWidget; the cast gives null
    // for it and the key passes on to the widgets.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this || m_bEnded)
        return false;
    // A key goes first to the focused control and then up its parents: act on its first stop.
    // A command that opens a modal box moves the focus while the key is still on its way up,
    // so the key acted on is also remembered until its delivery is over.
    if (event == m_pKeyActedOn && event->type() == m_keyActedOnType && m_pKeyActedAt
        && widget->isAncestorOf(m_pKeyActedAt))
        return false;
    // With no focused control, or with the focus in another window, this window itself counts as
    // the first stop.
    QWidget *first = QApplication::focusWidget();
    if (!first || first->window() != this)
        first = this;
    if (widget != first)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const int code = windowsKeyCode(key);
    if (code == 0)
        return false;
    const int shift = shiftState(key->modifiers());
    // The address alone would not identify a key, because a later event can lie at the same place
    // in memory. The type and the widget are therefore kept with it, and a second sight counts
    // only on a parent of that widget.
    m_pKeyActedOn = event;
    m_keyActedOnType = event->type();
    m_pKeyActedAt = widget;
    bool discard = false;
    if (event->type() == QEvent::KeyPress) {
        // The menu's F1 shortcut takes the press before any control sees it.
        if (code == KeyF1)
            m_bHelpKeyDown = true;
        // The hook comes first and may claim the press. Then neither Form_KeyDown nor the focused
        // control gets it, so a Tab that switches tabs does not also move the focus.
        WinHook1_KeyDownHook(code, discard);
        if (!discard)
            Form_KeyDown(code, shift);
    } else if (!key->isAutoRepeat()) {
        // A held key sends repeated releases, which are skipped, so F1 and F5 act once, when the
        // key is really let go. Repeated presses do count: holding Tab keeps switching tabs.
        Form_KeyUp(code, shift);
    }
    // Only now: a modal box opened above runs events of its own while the key waits.
    QTimer::singleShot(0, this, [this] { m_pKeyActedOn = nullptr; });
    // Only the hook can set this, and it runs only for presses, so a release always goes on to its
    // control.
    return discard;
}

void frmBrevant::WinHook1_KeyDownHook(int keyCode, bool &discard)
{
    ErrorTrap trap(QStringLiteral("frmBrevant_WinHook1_KeyDownHook"));
    Ui::frmBrevant &ui = *m_ui;
    const bool issue = !ui.fraIssue->isHidden();
    // isHidden() says nothing about parents, so fraPreview may count as unhidden while the issue
    // pane is not showing. Both have to be tested.
    const bool preview = issue && !ui.fraPreview->isHidden();
    trap.run([&] {
        // The shift state is not passed in, so Shift+Tab also moves forward. With m_bNoTab set,
        // Tab keeps its usual effect.
        if (keyCode == KeyTab && !m_bNoTab) {
            if (issue) {
                // Set before the tab changes, so the key stays claimed even if switching throws.
                discard = true;
                nextTab(ui.tabIssue);
            } else if (!ui.fraMailingList->isHidden()) {
                discard = true;
                nextTab(ui.tabMailingList);
            }
        } else if (keyCode == KeyPageDown && preview) {
            // Claimed even when there is no tab left to turn to: Page Down on tab 1 does nothing
            // and does not scroll the control either.
            discard = true;
            if (ui.tabPreview->ActiveTab() == 0)
                ui.tabPreview->setActiveTab(1);
        } else if (keyCode == KeyPageUp && preview) {
            discard = true;
            if (ui.tabPreview->ActiveTab() == 1)
                ui.tabPreview->setActiveTab(0);
        }
    });
}

void frmBrevant::Form_KeyDown(int keyCode, int shift)
{
    ErrorTrap trap(QStringLiteral("frmBrevant_Form_KeyDown"));
    Ui::frmBrevant &ui = *m_ui;
    const bool ctrlA = keyCode == KeyA && shift == ShiftCtrl;
    QWidget *active = focusWidget();
    if (!trap.run([&] {
            // The edit field of an editable combo box is a QLineEdit whose parent is the
            // QComboBox; it is left out here.
            if (ctrlA && qobject_cast<QLineEdit *>(active) && !qobject_cast<QComboBox *>(active->parentWidget()))
                modExtLib::SelectAllText(active, true);
        }))
        return;
    // Everything below belongs to the mailing list pane. Its inner panes are tested in a fixed
    // order, and the first one not hidden gets the key.
    if (!active || ui.fraMailingList->isHidden())
        return;
    if (!ui.fraMembers->isHidden()) {
        trap.steps({
            [&] {
                // Takes effect only with the focus in a list. In a text field of this pane Ctrl+A
                // has already selected the field's text above and must not select the members too.
                if (ctrlA && qobject_cast<QAbstractItemView *>(active))
                    ui.lvwMembers->selectAll();
            },
            [&] {
                if (keyCode == KeyF && shift == ShiftCtrl)
                    cmdFind_Click();
            },
            [&] {
                if (keyCode == KeyF3 && shift == 0) {
                    // F3 searches again for the last text; while there is none, it does the same
                    // as Ctrl+F.
                    if (!m_sFindText.isEmpty())
                        FindMember();
                    else
                        cmdFind_Click();
                }
            },
        });
    } else if (!ui.fraNever->isHidden()) {
        trap.run([&] {
            if (ctrlA)
                ui.lvwNever->selectAll();
        });
    } else if (!ui.fraNewMail->isHidden() || !ui.fraOldMail->isHidden()) {
        // New mail wins if both panes are unhidden. The condition above ensures that at least one
        // is, so the other case really means old mail.
        ReplyGrid *grid = !ui.fraNewMail->isHidden() ? ui.ssgNewMail : ui.ssgOldMail;
        trap.run([&] {
            if (!ctrlA)
                return;
            // Hidden while the selection grows, so that the grid is drawn once at the end and not
            // along the way.
            grid->setVisible(false);
            grid->selectAll();
            grid->setVisible(true);
        });
    }
}

void frmBrevant::Form_KeyUp(int keyCode, int)
{
    ErrorTrap trap(QStringLiteral("frmBrevant_Form_KeyUp"));
    Ui::frmBrevant &ui = *m_ui;
    trap.steps({
        [&] {
            // Once a key, once the help: when the menu's F1 shortcut took the press, it has
            // opened the topic already.
            if (keyCode == KeyF1 && m_bHelpKeyDown) {
                // Cleared before the help opens, so that events handled in the meantime cannot
                // open it a second time for the same press.
                m_bHelpKeyDown = false;
                mnuHelpContents_Click();
            }
        },
        [&] {
            if (keyCode != KeyF5)
                return;
            // An issue without its preview falls through to the tests below, so F5 builds the
            // issue's HTML only while the preview is up.
            if (!ui.fraIssue->isHidden() && !ui.fraPreview->isHidden())
                CreateHTML(0);
            else if (!ui.fraGreetingCard->isHidden())
                CreateHTML(1);
            else if (!ui.ctlTemplate1->isHidden() && !ui.ctlTemplate1->TakesF5(QApplication::focusWidget()))
                ui.ctlTemplate1->ShowHTMLTemplate(); // inside the pane F5 is the pane's own key
        },
    });
}
