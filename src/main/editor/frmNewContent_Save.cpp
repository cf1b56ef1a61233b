// Saving the editor's text: the title made sure of, the first spell check of the window, the
// activity's fields handed back, the text exported as plain text, RTF and cleaned HTML (all in
// memory), and the content stored with its placement through a content record. Closing the
// window by any road ends here too.

#include "main/editor/frmNewContent.h"

#include "main/editor/modBrevant_CleanEditorHTML.h"
#include "main/render/clsContent.h"
#include "main/ground/Calendar.h"
#include "platform/Codec1252.h"
#include "platform/MessageBox.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

namespace {

const QString TitlePrompt = QStringLiteral(
    "You haven't yet titled this content. If you'd like to do so now, please enter your content title in the space "
    "provided below.");

}

void frmNewContent::cmdOK_Click()
{
    // A second press while the save runs (its spell check is modal) does nothing.
    if (m_bSaving)
        return;
    if (!SaveContent())
        return;
    OK = true;
    close();
}

void frmNewContent::mnuSave_Click()
{
    cmdOK_Click();
}

void frmNewContent::cmdCancel_Click()
{
    // Cancel (and Esc) throws nothing away unasked: typed work gets the close box's question.
    if (!OfferToSave())
        return;
    m_bChanged = false;
    close();
}

bool frmNewContent::OfferToSave()
{
    // A save that cannot be done (no title given, or a failed write) keeps the window open
    // with its text. Yes is the default, so Enter keeps the work: a text thrown away cannot be
    // had back; Cancel, Esc and the box's own close box leave the window as it was.
    if (!m_bChanged)
        return true;
    const int answer = MessageBox::show(
        QStringLiteral("You entered content into this window. Did you want to save your changes?"),
        MessageBox::YesNoCancel | MessageBox::Question | MessageBox::DefaultButton1, QStringLiteral("Save Changes"),
        this);
    if (answer == MessageBox::Yes) {
        if (!SaveContent())
            return false;
        OK = true;
        return true;
    }
    if (answer == MessageBox::No) {
        m_bChanged = false;
        return true;
    }
    return false;
}

void frmNewContent::mnuClose_Click()
{
    cmdCancel_Click();
}

bool frmNewContent::SaveContent()
{
    const bool wasChanged = m_bChanged;
    m_bSaving = true;
    m_bChanged = false;
    // The text stays in the window, and counts as unsaved as before, whenever the save stops.
    const auto keepText = [&] {
        m_bSaving = false;
        m_bChanged = wasChanged;
        return false;
    };

    ErrorTrap trap(QStringLiteral("frmNewContent_SaveContent"));
    if (txtTitle->text().trimmed().isEmpty()) {
        const QString answer = MessageBox::input(TitlePrompt, QStringLiteral("Content Title Missing"), QString(), nullptr, this);
        txtTitle->setText(answer);
        m_bChanged = false;
        // An answer of spaces is a title; no answer sends the user back to the text.
        if (txtTitle->text().isEmpty()) {
            txtTitle->setFocus(Qt::OtherFocusReason);
            return keepText();
        }
    }

    qint32 linkColor = -1;
    QString html;
    const bool done = trap.steps({
        [&] {
            // The editing area's colour goes with the article only when the user changed it.
            const qint32 back = TXTextControl1->backColor();
            if (back != m_lLoadedBackColor)
                MyBackColor = back;
        },
        [&] {
            if (!m_bSpellCheckDone) {
                runCommand("SpellCheck", 0);
                m_bSpellCheckDone = true;
            }
        },
        [&] {
            if (CalendarOn)
                storeActivityFields();
        },
        [&] {
            // Paragraphs end with CR LF, as the text bodies are made of them; a text of one
            // character is an empty one.
            PlainText = TXTextControl1->text().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            if (PlainText.size() == 1)
                PlainText.clear();
        },
        [&] { html = QString::fromUtf8(TXTextControl1->html()); },
        [&] {
            // Links take the area's colour where it differs from the template's.
            clsContentAreas &areas = m_oSettings()->ContentAreas();
            if (areas.Count() > 0) {
                const clsContentAreas::Item_t area = areas.Item(ContentArea);
                if (area && area->LinkColor != m_oSettings()->m_lLinkColor && area->LinkColor != -1)
                    linkColor = area->LinkColor;
            }
        },
        [&] { HTML = modBrevant::CleanEditorHTML(html, PlainText, UseWidths != 0, false, 0xFF0000, linkColor); },
        [&] { RTF = Codec1252::toUnicode(TXTextControl1->rtf()); },
    });
    if (!done)
        return keepText();
    ContentName = txtTitle->text();

    bool stored = false;
    trap.run([&] {
        clsContent content;
        if (CalendarOn) {
            if (ContentEmpty) {
                stored = true;
                return;
            }
            content.setContentID(ContentID);
            content.Content_ContentName = ContentName;
            content.Content_RTF = RTF;
            content.Content_Text = PlainText;
            content.Content_HTML = HTML;
            content.Content_UseWidths = mnuUseWidths->isChecked();
            content.Content_KeepFont = mnuPreserveFont->isChecked();
            stored = content.SaveActivityContent();
            if (stored)
                ContentID = content.ContentID();
            return;
        }
        content.IssueContent_IssueID = IssueID;
        content.setContentID(ContentID);
        content.IssueContentID = IssueContentID;
        content.Content_ContentName = txtTitle->text();
        content.IssueContent_Title = txtTitle->text();
        content.IssueContent_ContentType = ContentType;
        content.Content_RTF = RTF;
        content.Content_Text = PlainText;
        content.Content_HTML = HTML;
        content.IssueContent_Order = ArticleEntry;
        content.Content_UseWidths = mnuUseWidths->isChecked();
        content.Content_KeepFont = mnuPreserveFont->isChecked();
        content.Content_AuthorID = AuthorID;
        content.IssueContent_HTMLSubtemplate = HTMLTemplate;
        content.IssueContent_DisplayInHTMLContentAreaList = mnuDisplayInHTMLContentAreaList->isChecked();
        content.IssueContent_DisplayInTextContentAreaList = mnuDisplayInTextContentAreaList->isChecked();
        content.IssueContent_BackToTop = mnuBackToTopLink->isChecked();
        content.IssueContent_ShowTitle = mnuShowTitle->isChecked();
        content.IssueContent_BackColor = MyBackColor;
        content.IssueContent_TextColor = MyForeColor;
        content.IssueContent_ContentArea = ContentArea;
        stored = content.Save();
        if (stored) {
            IssueContentID = content.IssueContentID;
            ContentID = content.ContentID();
        }
    });
    if (!stored)
        return keepText();
    // What the window holds is what was stored, the spell check's corrections included.
    m_bSaving = false;
    m_bChanged = false;
    return true;
}

void frmNewContent::storeActivityFields()
{
    // Always "yyyy/mm/dd" lines, earliest first, one date as much as several.
    Dates = Calendar1->MultiSelect() ? Calendar1->HighlightedDates() : QString();
    if (Dates.isEmpty())
        Dates = modExtLib::FormatSortDate(Calendar::ToDate(Calendar1->Value()));
    Location = txtLocation->text();
    StartTime = cboStartsAt->currentText().left(50);
    EndTime = cboEndsAt->currentText().left(50);
}

void frmNewContent::Form_Unload()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    m_settings.reset();
}
