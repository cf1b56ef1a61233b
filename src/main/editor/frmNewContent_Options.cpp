// The Format menu's article options: where the text goes in the issue (content area and
// subtemplate), whether it is listed, titled and followed by a back-to-top link, whether it
// keeps its font, and who wrote it. A choice changes the marks and the window's fields only;
// the save reads them.

#include "main/editor/frmNewContent.h"

#include "platform/richtext/RichTextControl.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>

namespace {

// A checkable entry chosen from the menu has had its mark flipped by the menu already; one
// run by code has not.
bool flip(QAction *entry, const QObject *sender)
{
    if (sender != entry)
        entry->setChecked(!entry->isChecked());
    return entry->isChecked();
}

void restorePointer()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

}

void frmNewContent::markOnly(const QList<QAction *> &group, QAction *marked)
{
    for (QAction *a : group)
        a->setChecked(a == marked);
}

void frmNewContent::mnuContentAreaList_Click(int Index)
{
    ErrorTrap trap(QStringLiteral("frmNewContent_mnuContentAreaList_Click"));
    const bool done = trap.run([&] {
        if (Index < 0 || Index >= mnuContentAreaList.size())
            return;
        // The subtemplate entries are built again for the area chosen.
        while (mnuArticleTemplate.size() > 1) {
            QAction *extra = mnuArticleTemplate.takeLast();
            mnuTemplates->removeAction(extra);
            delete extra;
        }
        QAction *chosen = mnuContentAreaList[Index];
        markOnly(mnuContentAreaList, chosen);
        const QString name = chosen->data().toString();
        const clsContentAreas::Item_t area = m_oSettings()->ContentAreas().Item(name);
        const qint32 count = area ? area->subTemplates.Count() : 0;
        mnuTemplates->menuAction()->setVisible(count >= 1);
        // An area without a default subtemplate places its articles without one, so the
        // marks and HTMLTemplate say "No subtemplate" until the user picks one.
        mnuHTMLNoTemplate->setChecked(true);
        mnuArticleTemplate[0]->setChecked(false);
        HTMLTemplate.clear();
        qint32 k = 0;
        if (area) {
            for (const clsSubtemplates::Item_t &sub : area->subTemplates) {
                QAction *entry = subtemplateEntry(k, sub->FileName);
                ++k;
                if (sub->DefaultSubtemplate) {
                    mnuHTMLNoTemplate->setChecked(false);
                    entry->setChecked(true);
                    HTMLTemplate = sub->FileName;
                } else {
                    entry->setChecked(false);
                }
                if (sub->BackgroundColor >= 0)
                    runCommand("AddColor", sub->BackgroundColor);
                if (sub->TextColor >= 0)
                    runCommand("AddColor", sub->TextColor);
            }
        }
        ContentArea = name;
    });
    if (!done)
        restorePointer();
}

void frmNewContent::mnuArticleTemplate_Click(int Index)
{
    if (Index < 0 || Index >= mnuArticleTemplate.size())
        return;
    markOnly(mnuArticleTemplate, mnuArticleTemplate[Index]);
    HTMLTemplate = mnuArticleTemplate[Index]->data().toString();
    mnuHTMLNoTemplate->setChecked(false);
}

void frmNewContent::mnuHTMLNoTemplate_Click()
{
    markOnly(mnuArticleTemplate, nullptr);
    HTMLTemplate.clear();
    mnuHTMLNoTemplate->setChecked(true);
}

void frmNewContent::mnuDisplayInHTMLContentAreaList_Click()
{
    DisplayInHTMLContentAreaList = flip(mnuDisplayInHTMLContentAreaList, sender()) ? 1 : 0;
}

void frmNewContent::mnuDisplayInTextContentAreaList_Click()
{
    DisplayInTextContentAreaList = flip(mnuDisplayInTextContentAreaList, sender()) ? 1 : 0;
}

void frmNewContent::mnuShowTitle_Click()
{
    ShowTitle = flip(mnuShowTitle, sender()) ? 1 : 0;
}

void frmNewContent::mnuBackToTopLink_Click()
{
    BackToTop = flip(mnuBackToTopLink, sender()) ? 1 : 0;
}

void frmNewContent::mnuPreserveFont_Click()
{
    PreserveFont = flip(mnuPreserveFont, sender()) ? 1 : 0;
}

void frmNewContent::mnuAuthorName_Click(int Index)
{
    if (Index < 0 || Index >= mnuAuthorName.size())
        return;
    QAction *chosen = mnuAuthorName[Index];
    for (QAction *a : mnuAuthorName)
        if (a != chosen)
            a->setChecked(false);
    // Choosing the marked author again leaves the text without one.
    AuthorID = flip(chosen, sender()) ? chosen->data().toInt() : 0;
}

void frmNewContent::HighlightHyperlinks()
{
    ErrorTrap trap(QStringLiteral("frmNewContent_HighlightHyperlinks"));
    int caret = 0;
    if (!trap.run([&] { caret = TXTextControl1->selStart(); }))
        return;
    const qint32 color = MyLinkColor == -1 ? 0xFF0000 : MyLinkColor; // blue: red in the low byte
    if (!trap.run([&] {
            for (int field = TXTextControl1->fieldNext(0, 512); field != 0; field = TXTextControl1->fieldNext(field, 512)) {
                TXTextControl1->setCurrentField(field);
                const int first = TXTextControl1->fieldStart(field);
                const int last = TXTextControl1->fieldEnd(field);
                TXTextControl1->setSelStart(first - 1);
                TXTextControl1->setSelLength(last - first + 1);
                TXTextControl1->setForeColor(color);
                TXTextControl1->setFontUnderline(true);
            }
        }))
        return;
    trap.run([&] {
        TXTextControl1->setSelLength(0);
        TXTextControl1->setSelStart(caret);
    });
}
