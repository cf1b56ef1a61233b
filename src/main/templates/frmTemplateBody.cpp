/*
 * Runs a modal editor for one rich-text body, from the caller's RTF to cleaned HTML. The
 * constructor builds the controls only; the first show event calls Form_Load, which reads the
 * fields the caller has set by then, fills the editing control and offers the tags that suit the
 * body type. Menu items, toolbar buttons and keys all act on that one control, and the keys arrive
 * by two ways: the control's own key signals and an application-wide event filter. Nothing flows
 * back to the public fields until cmdOK_Click has converted the whole body, so Cancel or a failed
 * conversion leaves them as they were.
 */
#include "main/templates/frmTemplateBody.h"

#include "main/ground/frmHyperlink.h"
#include "main/editor/modBrevant_CleanEditorHTML.h"
#include "main/editor/modEditorFormat.h"
#include "main/editor/modEditorLinks.h"
#include "main/editor/modEditorTables.h"
#include "main/templates/modTemplateTags.h"
#include "platform/Codec1252.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/VbInput.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/TemplateDefaults.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Red sits in the lowest byte of such a colour, so full blue is 255 * 65536. HighlightHyperlinks
// paints links with this value and cmdOK_Click passes the same one to CleanEditorHTML.
constexpr qint32 LinkBlue = 16711680; // RGB(0, 0, 255)

// Control sizes are given in twips, 1440 to the inch. At 96 dots per inch 15 twips make a pixel,
// so 1740 by 315 comes to 116 by 21.
QSize twips(int width, int height)
{
    return QSize(Twips::toPixelsX(width), Twips::toPixelsY(height));
}


}

// BodyType and the other input fields still have their defaults here, so nothing may depend on
// them yet. The tag menus stay empty until Form_Load.
frmTemplateBody::frmTemplateBody(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTemplateBody"));
    setWindowTitle(QStringLiteral("Body Content"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *layout = new QVBoxLayout(this);
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    layout->setMenuBar(menuBar);
    mnuInsert = menuBar->addMenu(QStringLiteral("I&nsert"));
    mnuInsert->setObjectName(QStringLiteral("mnuInsert"));
    mnuIssueTags = mnuInsert->addMenu(QStringLiteral("&Header Tags"));
    mnuIssueTags->setObjectName(QStringLiteral("mnuIssueTags"));
    mnuContentAreaTags = mnuInsert->addMenu(QStringLiteral("&Content Area Tags"));
    mnuContentAreaTags->setObjectName(QStringLiteral("mnuContentAreaTags"));
    mnuOtherTags = mnuInsert->addMenu(QStringLiteral("&Subscription Tags"));
    mnuOtherTags->setObjectName(QStringLiteral("mnuOtherTags"));
    mnuMemberDataTags = mnuInsert->addMenu(QStringLiteral("&Merge Data Tags"));
    mnuMemberDataTags->setObjectName(QStringLiteral("mnuMemberDataTags"));

    auto *barRow = new QHBoxLayout;
    TXButtonBar1 = new QToolBar(this);
    TXButtonBar1->setObjectName(QStringLiteral("TXButtonBar1"));
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const struct {
        const char *key;
        const char *text;
        const char *tip;
    } buttons[] = {{"Link", "Link", "Insert a Hyperlink"}, {"FontColor", "Color", "Select Text Color"}};
    for (const auto &b : buttons) {
        QAction *button = Toolbar1->addAction(QLatin1String(b.text));
        const QString key = QLatin1String(b.key);
        button->setObjectName(QStringLiteral("Toolbar1_") + key);
        // toolbarButton finds a button by this data, not by its caption: the key "FontColor"
        // belongs to the button that reads "Color".
        button->setData(key);
        button->setToolTip(QLatin1String(b.tip));
        connect(button, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    barRow->addWidget(TXButtonBar1);
    barRow->addWidget(Toolbar1);
    barRow->addStretch(1);
    layout->addLayout(barRow);

    TXTextControl1 = new RichTextControl(this);
    TXTextControl1->setObjectName(QStringLiteral("TXTextControl1"));
    TXTextControl1->setMinimumSize(twips(8220, 4665));
    layout->addWidget(TXTextControl1, 1);

    // Hidden but for the archive body; then the editing area gives it the room below.
    fraBodyContent = new QGroupBox(QStringLiteral("Content Options"), this);
    fraBodyContent->setObjectName(QStringLiteral("fraBodyContent"));
    fraBodyContent->setMinimumWidth(Twips::toPixelsX(8115));
    auto *options = new QGridLayout(fraBodyContent);
    chkIssueName = new QCheckBox(QStringLiteral("Show Issue &Name"), fraBodyContent);
    chkIssueName->setObjectName(QStringLiteral("chkIssueName"));
    chkIssueDate = new QCheckBox(QStringLiteral("Show Issue &Date"), fraBodyContent);
    chkIssueDate->setObjectName(QStringLiteral("chkIssueDate"));
    chkArticleList = new QCheckBox(QStringLiteral("Show Article &List"), fraBodyContent);
    chkArticleList->setObjectName(QStringLiteral("chkArticleList"));
    cboListType = new QComboBox(fraBodyContent);
    cboListType->setObjectName(QStringLiteral("cboListType"));
    cboListType->addItems({QStringLiteral("Show List"), QStringLiteral("Show Hyperlinked List"),
                           QStringLiteral("Show Hyperlinked List with Article Preview")});
    // Matches the unticked article box; chkArticleList_Click switches the list on and off from
    // then on.
    cboListType->setEnabled(false);
    for (QCheckBox *box : {chkIssueName, chkIssueDate, chkArticleList})
        box->setMinimumSize(twips(1740, 315));
    cboListType->setMinimumSize(twips(3765, 315));
    options->addWidget(chkIssueName, 0, 0);
    options->addWidget(chkIssueDate, 1, 0);
    options->addWidget(chkArticleList, 0, 1, 1, 2);
    options->addItem(new QSpacerItem(Twips::toPixelsX(270), 0, QSizePolicy::Fixed), 1, 1);
    options->addWidget(cboListType, 1, 2);
    options->setColumnStretch(3, 1);
    // The hidden state is more than looks: cmdOK_Click takes a frame that is not hidden as the
    // sign that archive options are wanted.
    fraBodyContent->setVisible(false);
    layout->addWidget(fraBodyContent);

    const modTemplateTags::EditorButtons row = modTemplateTags::AddEditorButtons(this, layout);
    cmdOK = row.ok;
    cmdCancel = row.cancel;
    cmdHelp = row.help;

    connect(cmdOK, &QPushButton::clicked, this, &frmTemplateBody::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, &frmTemplateBody::cmdHelp_Click);
    // Only the user's clicks run the rules; what the loading sets runs none.
    connect(chkArticleList, &QCheckBox::clicked, this, &frmTemplateBody::chkArticleList_Click);
    connect(chkIssueName, &QCheckBox::clicked, this, &frmTemplateBody::chkIssueName_Click);
    connect(chkIssueDate, &QCheckBox::clicked, this, &frmTemplateBody::chkIssueDate_Click);
    // These handlers change an int of the sender through a reference. The direct connection makes
    // sure they have run by the time the control looks at the value again; PosChange passes
    // nothing back and needs no such care.
    connect(TXTextControl1, &RichTextControl::KeyDown, this, &frmTemplateBody::TXTextControl1_KeyDown,
            Qt::DirectConnection);
    connect(TXTextControl1, &RichTextControl::KeyUp, this, &frmTemplateBody::TXTextControl1_KeyUp,
            Qt::DirectConnection);
    connect(TXTextControl1, &RichTextControl::FieldSetCursor, this, &frmTemplateBody::TXTextControl1_FieldSetCursor,
            Qt::DirectConnection);
    connect(TXTextControl1, &RichTextControl::PosChange, this, &frmTemplateBody::TXTextControl1_PosChange);
}

// While m_bHookOn is set this window filters the events of the whole application, so it has to be
// taken off before its members go.
frmTemplateBody::~frmTemplateBody()
{
    if (m_bHookOn)
        qApp->removeEventFilter(this);
}

QAction *frmTemplateBody::toolbarButton(const QString &key) const
{
    for (QAction *a : Toolbar1->actions())
        if (a->data().toString() == key)
            return a;
    return nullptr;
}

// ---- Loading and handing the body back ------------------------------------------------------

void frmTemplateBody::showModal()
{
    MessageBox::execOrAnswer(this);
}

// Loading waits for the first show so that the caller can fill in the fields after construction.
// The flag is set before Form_Load runs, so another show event does not load again and overwrite
// what was typed.
void frmTemplateBody::showEvent(QShowEvent *event)
{
    if (!m_bLoaded) {
        m_bLoaded = true;
        Form_Load();
        if (QScreen *s = screen()) {
            const QRect area = s->availableGeometry();
            // Form_Load comes first because it may reveal the archive options, which changes the
            // size hint. The window gets at least 900 by 650, or more if the hint asks for it, but
            // never more than the free screen area. With a hint of 950 by 500 on an 800 by 600
            // area, the steps give 950 by 600 and then 800 by 600.
            resize(sizeHint().expandedTo(QSize(std::min(900, area.width()), std::min(650, area.height())))
                       .boundedTo(area.size()));
            move(area.center() - rect().center());
        }
    }
    QDialog::showEvent(event);
}

namespace {

// Type 0 and any unknown number fall to the newsletter body.
QString defaultBody(qint32 bodyType)
{
    switch (bodyType) {
    case 1: return TemplateDefaults::ArchiveBody();
    case 2: return TemplateDefaults::CalendarBody();
    case 3: return TemplateDefaults::CardBody();
    default: return TemplateDefaults::NewsletterBody();
    }
}

bool holds(const QString &comment, const char *word)
{
    return comment.contains(QLatin1String(word), Qt::CaseInsensitive);
}

}

// A body that cannot be loaded ends the setup at once, leaving the menus without tags. A failure
// in reading the merge columns costs only those entries, as its result is not looked at.
void frmTemplateBody::Form_Load()
{
    ErrorTrap trap(QStringLiteral("frmTemplateBody_Form_Load"));
    // The body: the caller's, or the section's default one; the boxes follow the comment only
    // for a body the template already had.
    if (!trap.run([&] {
            if (RTF.isEmpty()) {
                TXTextControl1->setRtf(Codec1252::fromUnicode(defaultBody(BodyType)));
            } else {
                // The RTF is held as a string but the control takes it as Windows-1252 bytes.
                // cmdOK_Click converts the other way with the same codec.
                TXTextControl1->setRtf(Codec1252::fromUnicode(RTF));
                loadArchiveOptions();
            }
        }))
        return;
    // The first content area tag is offered for every body type, the second only for the issue
    // body. ContentAreaTags must therefore hold at least two entries, in that order.
    const modTemplateTags::Item contentArea = modTemplateTags::ContentAreaTags().first();
    addTag(mnuContentAreaTags, "mnuContentArea", contentArea.caption, contentArea.tag,
           &frmTemplateBody::mnuContentArea_Click);
    if (BodyType == 0) {
        for (const auto &t : modTemplateTags::HeaderTags())
            addTag(mnuIssueTags, "mnuIssueTag", t.caption, t.tag, &frmTemplateBody::mnuIssueTag_Click);
        const modTemplateTags::Item list = modTemplateTags::ContentAreaTags().at(1);
        addTag(mnuContentAreaTags, "mnuContentArea", list.caption, list.tag, &frmTemplateBody::mnuContentArea_Click);
        for (const auto &t : modTemplateTags::SubscriptionTags())
            addTag(mnuOtherTags, "mnuMisc", t.caption, t.tag, &frmTemplateBody::mnuMisc_Click);
        const modTemplateTags::Item greeting = modTemplateTags::GreetingTag();
        addTag(mnuMemberDataTags, "mnuMerge", greeting.caption, greeting.tag, &frmTemplateBody::mnuMerge_Click);
        trap.run([&] { fillMergeTags(); });
    } else {
        // A submenu is hidden through its action in the parent menu.
        mnuOtherTags->menuAction()->setVisible(false);
        mnuMemberDataTags->menuAction()->setVisible(false);
        if (BodyType == 2) {
            const modTemplateTags::Item title = modTemplateTags::PageTitleTag();
            addTag(mnuIssueTags, "mnuIssueTag", title.caption, title.tag, &frmTemplateBody::mnuIssueTag_Click);
        } else {
            mnuIssueTags->menuAction()->setVisible(false);
        }
        if (BodyType == 1) {
            fraBodyContent->setVisible(true);
            // Covers a default body, for which no boxes were loaded, and a comment that names
            // neither field. cmdOK_Click would refuse the options otherwise.
            if (!chkIssueName->isChecked() && !chkIssueDate->isChecked())
                chkIssueDate->setChecked(true);
            // None of the three words is contained in another, so
            // "bvn_archive_contentpreviewlinks" reaches the last test and gives 2. A comment
            // without a list word gives 0, the plain list.
            int type = 0;
            if (holds(ArchiveOptions, "contentlist"))
                type = 0;
            else if (holds(ArchiveOptions, "contentlinks"))
                type = 1;
            else if (holds(ArchiveOptions, "contentpreviewlinks"))
                type = 2;
            cboListType->setCurrentIndex(type);
        }
    }
    if (!MyCaption.isEmpty())
        setWindowTitle(MyCaption);
    // Sets the toolbar for the caret's first position, without waiting for a move.
    TXTextControl1_PosChange();
}

// "links" matches both the contentlinks and the contentpreviewlinks word, so together with
// "contentlist" any list type ticks the box. setChecked does not emit clicked, which is why
// chkArticleList_Click is called by hand to enable the type list.
void frmTemplateBody::loadArchiveOptions()
{
    chkArticleList->setChecked(holds(ArchiveOptions, "contentlist") || holds(ArchiveOptions, "links"));
    chkArticleList_Click();
    chkIssueName->setChecked(holds(ArchiveOptions, "issuename"));
    chkIssueDate->setChecked(holds(ArchiveOptions, "issuedate"));
}

void frmTemplateBody::chkArticleList_Click()
{
    cboListType->setEnabled(chkArticleList->isChecked());
}

void frmTemplateBody::chkIssueName_Click()
{
    // The archive page shows each issue by its name, its date or both, never by nothing.
    if (!chkIssueName->isChecked() && !chkIssueDate->isChecked())
        chkIssueDate->setChecked(true);
}

// The partner of chkIssueName_Click: whoever unticks the last box sees the other one ticked, and
// the click itself stands. The two cannot set each other off, since setChecked emits no clicked
// signal.
void frmTemplateBody::chkIssueDate_Click()
{
    if (!chkIssueName->isChecked() && !chkIssueDate->isChecked())
        chkIssueName->setChecked(true);
}

// The index is the item's place in its menu, taken before the item is added, and tagOf later looks
// the tag up by that place. Items may only be appended; inserting, removing or sorting them
// afterwards would make a click insert another item's tag.
void frmTemplateBody::addTag(QMenu *menu, const char *name, const QString &caption, const QString &tag,
                             void (frmTemplateBody::*command)(int))
{
    const int index = int(menu->actions().size());
    QAction *item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, command, index] { (this->*command)(index); });
}

// The greeting tag is already in this menu at index 0, so the first column gets index 1. The
// doubled "&" is for the caption alone; the tag is made from the unchanged column name.
void frmTemplateBody::fillMergeTags()
{
    for (const QString &column : modTemplateTags::MergeColumns(modBrevant::m_oMainDatabase)) {
        // A column name holding "&" is shown as it stands, not as an access key.
        QString caption = column;
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        addTag(mnuMemberDataTags, "mnuMerge", caption, modTemplateTags::MergeTag(column),
               &frmTemplateBody::mnuMerge_Click);
    }
}

// Each word brings its own trailing space. Date ticked with the hyperlinked list gives "<!--
// bvn_archive_issuedate bvn_archive_contentlinks  -->". Form_Load and loadArchiveOptions look for
// parts of these words when the body is opened again, so the spellings must stay in step.
QString frmTemplateBody::archiveComment() const
{
    QString words;
    if (chkIssueDate->isChecked())
        words += QStringLiteral("bvn_archive_issuedate ");
    if (chkIssueName->isChecked())
        words += QStringLiteral("bvn_archive_issuename ");
    // Tested before the list word is added, because an article list alone does not make valid
    // options.
    if (words.isEmpty())
        return QString();
    if (chkArticleList->isChecked()) {
        static const char *const listWords[] = {"bvn_archive_contentlist ", "bvn_archive_contentlinks ",
                                                "bvn_archive_contentpreviewlinks "};
        const int type = cboListType->currentIndex();
        // A box without a selection gives -1 and adds no list word.
        if (type >= 0 && type < 3)
            words += QLatin1String(listWords[type]);
    }
    return QStringLiteral("<!-- ") + words + QStringLiteral(" -->");
}

// The results are gathered in local variables and handed to the public fields only when both
// conversions succeeded. On a failure the window stays open and the caller's values are untouched.
void frmTemplateBody::cmdOK_Click()
{
    QString comment;
    // isHidden reports the frame's own state, whether or not the window itself is on screen. For
    // the other body types the comment stays empty, and OK then clears ArchiveOptions.
    if (!fraBodyContent->isHidden()) {
        comment = archiveComment();
        if (comment.isEmpty()) {
            MessageBox::show(QStringLiteral("You must show either the Issue Name or the Issue Date."),
                             MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Archive Options Missing"),
                             this);
            return;
        }
    }
    ErrorTrap trap(QStringLiteral("frmTemplateBody_cmdOK_Click"));
    QString html;
    QString rtf;
    const bool done = trap.steps({
        [&] {
            // An area without text and without pictures gives the empty body: nothing changed.
            QString plain = TXTextControl1->text();
            // The trimmed copy only decides whether there is text at all. A body with words goes
            // on with its outer spaces.
            if (plain.trimmed().isEmpty())
                plain.clear();
            // The control's HTML is read as UTF-8, unlike its RTF, which is Windows-1252. Mixing
            // up the two would garble accented letters.
            html = modBrevant::CleanEditorHTML(QString::fromUtf8(TXTextControl1->html()), plain, false, false,
                                               LinkBlue, -1);
        },
        [&] { rtf = Codec1252::toUnicode(TXTextControl1->rtf()); },
    });
    if (!done)
        return;
    HTML = html;
    ArchiveOptions = comment;
    RTF = rtf;
    accept();
}

void frmTemplateBody::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmTemplateBody_cmdHelp_Click"),
                    [] { modBrevant::ShowHelp(QStringLiteral("v2/brevant_tags.htm")); });
}

// ---- Tags ---------------------------------------------------------------------------------

namespace {

// An index outside the menu gives an empty tag, which InsertText ignores.
QString tagOf(const QMenu *menu, int index)
{
    const QList<QAction *> items = menu->actions();
    return index >= 0 && index < items.size() ? items.at(index)->data().toString() : QString();
}

}

void frmTemplateBody::mnuContentArea_Click(int index) { InsertText(tagOf(mnuContentAreaTags, index)); }
void frmTemplateBody::mnuIssueTag_Click(int index) { InsertText(tagOf(mnuIssueTags, index)); }
void frmTemplateBody::mnuMerge_Click(int index) { InsertText(tagOf(mnuMemberDataTags, index)); }
void frmTemplateBody::mnuMisc_Click(int index) { InsertText(tagOf(mnuOtherTags, index)); }

// Moves a tag rather than adding a second one: every occurrence is located, the caret is worked
// out for the shortened text, the occurrences are cut, and the tag is put in at the caret. Each
// stage runs in the trap by itself, and a failed one stops those that follow.
void frmTemplateBody::InsertText(const QString &tag)
{
    if (tag.isEmpty())
        return;
    ErrorTrap trap(QStringLiteral("frmTemplateBody_InsertText"));
    // The occurrences are found in the document itself, so their positions are the control's,
    // and they are cut out one by one: the rest of the body keeps its formatting.
    QList<int> found;
    if (!trap.run([&] {
            QTextDocument *doc = TXTextControl1->document();
            // Each search resumes behind the previous match, so matches cannot overlap. The search
            // ignores case by Qt's default, so a tag typed in other capitals is cut as well.
            for (QTextCursor at = doc->find(tag, 0); !at.isNull(); at = doc->find(tag, at))
                found << at.selectionStart();
        }))
        return;
    int start = 0;
    if (!trap.run([&] { start = TXTextControl1->selStart(); }))
        return;
    if (!found.isEmpty()) {
        // This needs the caret from before the cuts. With "[bvn_contentarea]", 17 characters long,
        // standing twice ahead of position 60, the same spot lies at 26 once both are gone.
        start = modTemplateTags::CaretAfterRemoval(found, int(tag.size()), start);
        if (!trap.run([&] {
                // Cutting from the back keeps the remaining positions valid. With matches at 5 and
                // 40, cutting the 17 characters at 5 first would move the other match to 23.
                for (auto it = found.crbegin(); it != found.crend(); ++it) {
                    TXTextControl1->setSelStart(*it);
                    TXTextControl1->setSelLength(int(tag.size()));
                    TXTextControl1->setSelText(QString());
                }
            }))
            return;
    }
    if (!trap.run([&] { TXTextControl1->setSelStart(start); }))
        return;
    trap.run([&] { TXTextControl1->setSelText(tag); });
}

// ---- Toolbar, links and colours --------------------------------------------------------------

void frmTemplateBody::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("Link"))
        InsertHyperlink();
    else if (key == QLatin1String("FontColor"))
        mnuFormatTColor_Click();
}

// The chosen colour comes back through the callback, and AddColor records it in m_sColorArray.
void frmTemplateBody::mnuFormatTColor_Click()
{
    modEditorFormat::TextColor(QStringLiteral("frmTemplateBody_Toolbar1_ButtonClick"), this, *TXTextControl1,
                               m_sColorArray, [this](qint32 color) { AddColor(color); });
}

void frmTemplateBody::AddColor(qint32 color)
{
    ErrorTrap::call(QStringLiteral("frmTemplateBody_AddColor"),
                    [&] { modEditorTables::AddColor(m_sColorArray, color); });
}

// Serves both the toolbar button and Ctrl+K. The links are repainted only if the call reports
// true.
void frmTemplateBody::InsertHyperlink()
{
    if (modEditorLinks::InsertOrEditHyperlink(TXTextControl1, this, QStringLiteral("frmTemplateBody_InsertHyperlink")))
        HighlightHyperlinks();
}

// Formatting works on the selection, so the walk has to move it from field to field. The caret is
// noted first and put back at the end; of an earlier selection only the start survives.
void frmTemplateBody::HighlightHyperlinks()
{
    ErrorTrap trap(QStringLiteral("frmTemplateBody_HighlightHyperlinks"));
    int caret = 0;
    if (!trap.run([&] { caret = TXTextControl1->selStart(); }))
        return;
    if (!trap.run([&] {
            // Starting from 0 gives the first field, and a result of 0 ends the walk.
            for (int field = TXTextControl1->fieldNext(0, 512); field != 0;
                 field = TXTextControl1->fieldNext(field, 512)) {
                TXTextControl1->setCurrentField(field);
                const int first = TXTextControl1->fieldStart(field);
                const int last = TXTextControl1->fieldEnd(field);
                // Field positions count from 1 and include the last character, while the selection
                // counts from 0. A field from 5 to 8 is selected with start 4 and length 4.
                TXTextControl1->setSelStart(first - 1);
                TXTextControl1->setSelLength(last - first + 1);
                TXTextControl1->setForeColor(LinkBlue);
                TXTextControl1->setFontUnderline(true);
            }
        }))
        return;
    trap.run([&] {
        TXTextControl1->setSelLength(0);
        TXTextControl1->setSelStart(caret);
    });
}

// ---- Events of the control and keys -----------------------------------------------------------

void frmTemplateBody::TXTextControl1_PosChange()
{
    ErrorTrap::call(QStringLiteral("frmTemplateBody_TXTextControl1_PosChange"), [&] {
        QAction *link = toolbarButton(QStringLiteral("Link"));
        QAction *fontColor = toolbarButton(QStringLiteral("FontColor"));
        modEditorFormat::FollowLinkButtons(*TXTextControl1, link, fontColor);
    });
}

void frmTemplateBody::TXTextControl1_FieldSetCursor(int, int &pointer)
{
    pointer = 12;
}

// In shift, 1 is Shift, 2 Ctrl and 4 Alt. A value of 6 or 7 with a letter is swallowed by setting
// the key code to 0, exactly 2 goes on to the shortcuts, and Ctrl+Shift (3) is left to the
// control.
void frmTemplateBody::TXTextControl1_KeyDown(int &keyCode, int shift)
{
    // Ctrl+Alt with a letter is no shortcut here and must not type the letter either (the
    // text box takes Ctrl+Alt for the character key of other keyboards).
    if ((shift & 6) == 6 && keyCode >= 65 && keyCode <= 90) {
        keyCode = 0;
        return;
    }
    if (shift != 2)
        return;
    switch (keyCode) {
    case 65: // Ctrl+A: the window's own select-all runs once, on the release
        m_pendingKeyUp = 65;
        keyCode = 0;
        break;
    case 66: case 69: case 75: case 76: case 82: case 85:
        m_pendingKeyUp = keyCode;
        break;
    default:
        break;
    }
}

void frmTemplateBody::TXTextControl1_KeyUp(int &keyCode, int shift)
{
    ErrorTrap::call(QStringLiteral("frmTemplateBody_TXTextControl1_KeyUp"), [&] {
        // Only Ctrl alone, and only a key whose press reached the control: each acts once.
        if (shift != 2 || m_pendingKeyUp == 0 || m_pendingKeyUp != keyCode)
            return;
        // Cleared before the action, so that a further key release, for instance while the
        // hyperlink window is open, cannot start it again.
        m_pendingKeyUp = 0;
        switch (keyCode) {
        case 65: SelectAll(); break;
        case 66: SetBold(); break;
        case 69: SetCenterJustify(); break;
        case 75: InsertHyperlink(); break;
        case 76: SetLeftJustify(); break;
        case 82: SetRightJustify(); break;
        case 85: SetUnderline(); break;
        default: break;
        }
    });
}

// The start is set before the length, and -1 extends the selection to the end. The previous
// selection mode is put back afterwards. Errors are caught by the trap in TXTextControl1_KeyUp, as
// there is none here.
void frmTemplateBody::SelectAll()
{
    const int mode = TXTextControl1->selectionMode();
    TXTextControl1->setSelectionMode(11);
    TXTextControl1->setSelStart(0);
    TXTextControl1->setSelLength(-1);
    TXTextControl1->setSelectionMode(mode);
}

// Key codes are 9 for Tab and 73 for I. The answer becomes eventFilter's own, so true ends the
// event there.
bool frmTemplateBody::WinHook1_KeyDownHook(int keyCode, int)
{
    if (keyCode != 73)
        return false; // Tab and Shift+Tab pass on to the focused control
    SetItalic();
    return true;
}

void frmTemplateBody::changeEvent(QEvent *event)
{
    // The key hook listens only while this window is the active one.
    if (event->type() == QEvent::ActivationChange)
        modExtLib::KeyHookFollowsActivation(this, m_bHookOn);
    QDialog::changeEvent(event);
}

// The filter sits on the application and sees the events of other windows too, so each test first
// ties the event to this window. Help on F1 is checked ahead of m_bHookOn and does not depend on
// it.
bool frmTemplateBody::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->window() == this &&
        modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    if (!m_bHookOn || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this || !widget->hasFocus())
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const int shift = VbInput::shift(key->modifiers());
    // Qt reports Shift+Tab as a key of its own, Key_Backtab.
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && (shift == 0 || shift == 1))
        return WinHook1_KeyDownHook(9, shift);
    if (key->key() == Qt::Key_I && shift == 2)
        return WinHook1_KeyDownHook(73, shift);
    return QDialog::eventFilter(watched, event);
}

// ---- Character and paragraph format -------------------------------------------------------

using modEditorFormat::Toggle;

// Toggle gets one callback that reads the state and one that writes it, which lets the same
// routine serve bold, italic and underline.
void frmTemplateBody::SetBold()
{
    Toggle(QStringLiteral("frmTemplateBody_SetBold"), [this] { return TXTextControl1->fontBold(); },
           [this](bool on) { TXTextControl1->setFontBold(on); });
}

void frmTemplateBody::SetItalic()
{
    Toggle(QStringLiteral("frmTemplateBody_SetItalic"), [this] { return TXTextControl1->fontItalic(); },
           [this](bool on) { TXTextControl1->setFontItalic(on); });
}

void frmTemplateBody::SetUnderline()
{
    Toggle(QStringLiteral("frmTemplateBody_SetUnderline"), [this] { return TXTextControl1->fontUnderline(); },
           [this](bool on) { TXTextControl1->setFontUnderline(on); });
}

// The control's alignment codes are 0 left, 1 right and 2 centred. They are set outright, so
// pressing the same shortcut again changes nothing.
void frmTemplateBody::SetLeftJustify()
{
    ErrorTrap::call(QStringLiteral("frmTemplateBody_SetLeftJustify"), [this] { TXTextControl1->setAlignment(0); });
}

void frmTemplateBody::SetRightJustify()
{
    ErrorTrap::call(QStringLiteral("frmTemplateBody_SetRightJustify"), [this] { TXTextControl1->setAlignment(1); });
}

void frmTemplateBody::SetCenterJustify()
{
    ErrorTrap::call(QStringLiteral("frmTemplateBody_SetCenterJustify"), [this] { TXTextControl1->setAlignment(2); });
}
