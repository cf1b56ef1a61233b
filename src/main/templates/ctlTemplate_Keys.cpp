#include "main/templates/ctlTemplate.h"

#include "main/ground/MyTab.h"
#include "main/members/PaneEventHook.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

// ---- Tabs and keys -----------------------------------------------------------------------------

namespace {

// Ctrl+Tab and Ctrl+Shift+Tab reach the pane from every control in it before that control sees
// them. The preview's page is one of those controls, though the browser engine adds its page
// widget only when it loads and takes that widget's keys itself, passing none up to the pane;
// so the keys are looked at on their way to any widget of the program.
bool paneTabKey(ctlTemplate *pane, QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget != pane && !pane->isAncestorOf(widget)))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers();
    if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) || !mods.testFlag(Qt::ControlModifier)
        || mods.testFlag(Qt::AltModifier))
        return false;
    // With Shift the key comes as the back-tab key.
    const bool back = key->key() == Qt::Key_Backtab || mods.testFlag(Qt::ShiftModifier);
    // Taken at its first stop, the key goes no further up: one press, one tab.
    if (!pane->WinHook1_KeyDownHook(back ? 3 : 2))
        return false;
    key->accept();
    return true;
}

}

void ctlTemplate::watchTabKeys()
{
    PaneEventHook::attach(this, qApp, [this](QObject *watched, QEvent *event) { return paneTabKey(this, watched, event); });
}

void ctlTemplate::tabTemplate_AfterTabChange(int index)
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_tabTemplate_AfterTabChange"), [&] {
        // A control of the tab being left that has the focus would hand it on when hidden, down
        // the window's tab order and out of the pane, where Ctrl+Tab no longer reaches the pane.
        // The focus stays in the pane: on the new tab's first control, else on the name box.
        QWidget *focus = QApplication::focusWidget();
        const QList<QFrame *> frames{fraHTMLTemplate, fraTextTemplate, fraRSSTemplate, fraMerge};
        QFrame *shown = index >= 0 && index < frames.size() ? frames.at(index) : nullptr;
        bool focusLeaves = false;
        for (QFrame *f : frames)
            focusLeaves = focusLeaves || (f != shown && focus && f->isAncestorOf(focus));
        if (index == 3) {
            Label7->setText(tr("If you use member data fields to personalize email, you can enter default text below "
                               "to provide text for those members who are missing data.")
                            + QStringLiteral("\n\n")
                            + tr("For example, if the Greeting text is missing for some members, you could enter "
                                 "'Valued Customer' as the default Greeting text to merge for those members."));
        }
        if (shown)
            shown->show();
        if (focusLeaves) {
            QWidget *next = shown ? firstKeyControl(shown) : nullptr;
            (next ? next : txtTemplateName)->setFocus(Qt::OtherFocusReason);
        }
        for (QFrame *f : frames)
            if (f != shown)
                f->hide();
    });
}

QWidget *ctlTemplate::firstKeyControl(QWidget *frame) const
{
    // The frame's controls in the window's tab order; only those whose keys the pane sees, which
    // leaves out the preview, whose keys go to a page widget of its own.
    for (QWidget *w = frame->nextInFocusChain(); w && w != frame; w = w->nextInFocusChain()) {
        if (!frame->isAncestorOf(w) || w->focusProxy())
            continue;
        if (m_keyPreviewed.contains(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

void ctlTemplate::tabHTML_AfterTabChange(int index)
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_tabHTML_AfterTabChange"), [&] {
        for (QFrame *f : {fraOptions, fraContentAreas, fraColors, fraPictures})
            f->hide();
        // A custom template shows its Template File label and has two look tabs only.
        const QList<QFrame *> order = !labAdvanced[0]->isHidden()
                                          ? QList<QFrame *>{fraContentAreas, fraOptions}
                                          : QList<QFrame *>{fraColors, fraPictures, fraContentAreas, fraOptions};
        if (index >= 0 && index < order.size()) {
            order.at(index)->show();
            order.at(index)->raise();
        }
    });
}

bool ctlTemplate::WinHook1_KeyDownHook(int shift)
{
    bool swallow = false;
    ErrorTrap::call(QStringLiteral("ctlTemplate_WinHook1_KeyDownHook"), [&] {
        if (shift == 2 || shift == 3) {
            if (!Displayed || m_bDialogOpen)
                return;
            swallow = true;
            const int count = tabTemplate->NumberOfTabs();
            const int active = tabTemplate->ActiveTab();
            tabTemplate->setActiveTab(shift == 2 ? (active == count - 1 ? 0 : active + 1) : (active == 0 ? count - 1 : active - 1));
            // The focus goes into the tab now shown, from wherever in the pane it was.
            const QList<QFrame *> frames{fraHTMLTemplate, fraTextTemplate, fraRSSTemplate, fraMerge};
            QFrame *shown = frames.value(tabTemplate->ActiveTab());
            QWidget *focus = QApplication::focusWidget();
            if (shown && !(focus && shown->isAncestorOf(focus)))
                if (QWidget *first = firstKeyControl(shown))
                    first->setFocus(Qt::TabFocusReason);
        } else {
            if (!MergeEditing())
                return;
            swallow = true;
            editNextMergeDefault();
        }
    });
    return swallow;
}

bool ctlTemplate::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    const QEvent::Type type = event->type();
    if (widget && widget == m_txtMerge && type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key->key() == Qt::Key_Tab && mods == Qt::NoModifier)
            return WinHook1_KeyDownHook(0);
    }
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && widget
        && widget == QApplication::focusWidget()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (type == QEvent::KeyPress) {
            if (key->key() == Qt::Key_Tab && mods == Qt::NoModifier)
                return WinHook1_KeyDownHook(0);
            if (key->key() == Qt::Key_A && mods == Qt::ControlModifier) {
                if (qobject_cast<QLineEdit *>(widget) && !qobject_cast<QComboBox *>(widget->parentWidget())) {
                    modExtLib::SelectAllText(widget, true);
                    return true;
                }
                if (qobject_cast<QPlainTextEdit *>(widget)) {
                    modExtLib::SelectAllText(widget, true);
                    return true;
                }
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
                if (auto *box = qobject_cast<QLineEdit *>(widget); box && box->property("family").toBool()) {
                    textBoxKeyPress(box, key);
                    return true;
                }
                if (widget == m_txtMerge) {
                    // Enter stores the default and opens the next row's, shown in the list.
                    editNextMergeDefault();
                    return true;
                }
            }
        } else if (key->key() == Qt::Key_F5 && !key->isAutoRepeat()) {
            ShowHTMLTemplate();
            return true;
        }
        return false;
    }
    if (auto *box = qobject_cast<QLineEdit *>(watched); box && box->property("family").toBool()) {
        if (type == QEvent::FocusIn) {
            ErrorTrap::call(QStringLiteral("ctlTemplate_") + box->objectName() + QStringLiteral("_GotFocus"),
                            [&] { modExtLib::SelectAllText(box, false); });
        } else if (type == QEvent::MouseButtonPress) {
            box->setProperty("Tag", QStringLiteral("m"));
        } else if (type == QEvent::FocusOut) {
            textBoxFocusLost(box);
        }
    }
    if (watched == m_txtMerge && type == QEvent::FocusOut) {
        // Leaving the editor stores its text in the row being edited.
        commitMergeEdit();
    }
    return QWidget::eventFilter(watched, event);
}

void ctlTemplate::watchFamily(QLineEdit *box)
{
    box->setProperty("family", true);
}

void ctlTemplate::textBoxKeyPress(QLineEdit *box, QKeyEvent *)
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_") + box->objectName() + QStringLiteral("_KeyPress"), [&] {
        modExtLib::MoveOnAsTab(this);
        if (box == txtHTMLFile)
            ShowHTMLTemplate();
        else if (box == txtTextFile)
            ShowTextTemplate();
    });
}

void ctlTemplate::textBoxFocusLost(QLineEdit *box)
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_") + box->objectName() + QStringLiteral("_LostFocus"), [&] {
        box->setProperty("Tag", QString());
        if (box == txtTemplateName) {
            if (!box->text().isEmpty())
                Q_EMIT ChangeName(box->text());
            else
                box->setText(m_sTemplateName);
        } else if (box == txtHTMLFile) {
            ShowHTMLTemplate();
        }
    });
}
