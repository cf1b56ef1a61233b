#include "main/templates/frmTemplateBody.h"

#include "main/editor/frmHyperlink.h"
#include "main/editor/modEditorFormat.h"
#include "main/editor/modEditorTables.h"
#include "platform/MessageBox.h"
#include "platform/VbInput.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Window.h"

#include <QAction>
#include <QApplication>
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

constexpr qint32 LinkBlue = 16711680; // RGB(0, 0, 255)

int linkKind(const QString &link)
{
    return link.startsWith(QLatin1Char('#')) ? 2 : 1;
}

}

frmTemplateBody::frmTemplateBody(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTemplateBody"));
    setWindowTitle(QStringLiteral("Body Content"));

    auto *layout = new QVBoxLayout(this);
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    layout->setMenuBar(menuBar);
    mnuInsert = menuBar->addMenu(QStringLiteral("I&nsert"));
    mnuInsert->setObjectName(QStringLiteral("mnuInsert"));
    mnuHeaderTags = mnuInsert->addMenu(QStringLiteral("&Header Tags"));
    mnuHeaderTags->setObjectName(QStringLiteral("mnuHeaderTags"));
    mnuContentAreaTags = mnuInsert->addMenu(QStringLiteral("&Content Area Tags"));
    mnuContentAreaTags->setObjectName(QStringLiteral("mnuContentAreaTags"));
    mnuSubscriptionTags = mnuInsert->addMenu(QStringLiteral("&Subscription Tags"));
    mnuSubscriptionTags->setObjectName(QStringLiteral("mnuSubscriptionTags"));
    mnuMergeTags = mnuInsert->addMenu(QStringLiteral("&Merge Data Tags"));
    mnuMergeTags->setObjectName(QStringLiteral("mnuMergeTags"));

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
    layout->addWidget(TXTextControl1, 1);

    fraContentOptions = new QGroupBox(QStringLiteral("Content Options"), this);
    fraContentOptions->setObjectName(QStringLiteral("fraContentOptions"));
    fraContentOptions->setVisible(false);
    layout->addWidget(fraContentOptions);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    cmdOK = new QPushButton(QStringLiteral("&Save and Close"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    row->addWidget(cmdOK);
    row->addWidget(cmdCancel);
    layout->addLayout(row);
    setMinimumSize(600, 400);

    connect(cmdOK, &QPushButton::clicked, this, &frmTemplateBody::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(TXTextControl1, &RichTextControl::KeyDown, this, &frmTemplateBody::TXTextControl1_KeyDown,
            Qt::DirectConnection);
    connect(TXTextControl1, &RichTextControl::KeyUp, this, &frmTemplateBody::TXTextControl1_KeyUp,
            Qt::DirectConnection);
    connect(TXTextControl1, &RichTextControl::FieldSetCursor, this, &frmTemplateBody::TXTextControl1_FieldSetCursor,
            Qt::DirectConnection);
    connect(TXTextControl1, &RichTextControl::PosChange, this, &frmTemplateBody::TXTextControl1_PosChange);
}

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

void frmTemplateBody::showEvent(QShowEvent *event)
{
    if (!m_bLoaded) {
        m_bLoaded = true;
        Form_Load();
        if (QScreen *s = screen()) {
            const QRect area = s->availableGeometry();
            resize(std::min(900, area.width()), std::min(650, area.height()));
            move(area.center() - rect().center());
        }
    }
    QDialog::showEvent(event);
}

void frmTemplateBody::Form_Load()
{
    ErrorTrap trap(QStringLiteral("frmTemplateBody_Form_Load"));
    if (!MyCaption.isEmpty())
        setWindowTitle(MyCaption);
    if (!trap.run([&] { TXTextControl1->setRtf(RTF.toLatin1()); }))
        return;
    addTag(mnuContentAreaTags, "mnuContentArea", QStringLiteral("&Content Area"), QStringLiteral("[bvn_contentarea]"),
           &frmTemplateBody::mnuContentArea_Click);
    if (BodyType == 0) {
        const struct {
            const char *caption;
            const char *tag;
        } issueTags[] = {{"Issue &Name", "[bvn_issuename]"},       {"Issue &Date", "[bvn_issuedate]"},
                         {"Issue &Subtitle", "[bvn_issuesubtitle]"}, {"&Today's Date", "[bvn_today]"},
                         {"&Publication Name", "[bvn_publicationname]"}};
        for (const auto &t : issueTags)
            addTag(mnuHeaderTags, "mnuIssueTag", QLatin1String(t.caption), QLatin1String(t.tag),
                   &frmTemplateBody::mnuIssueTag_Click);
        addTag(mnuContentAreaTags, "mnuContentArea", QStringLiteral("Content &List"),
               QStringLiteral("[bvn_contentarealist]"), &frmTemplateBody::mnuContentArea_Click);
        addTag(mnuSubscriptionTags, "mnuMisc", QStringLiteral("Subscription &Action"),
               QStringLiteral("[bvn_responseaction]"), &frmTemplateBody::mnuMisc_Click);
        addTag(mnuSubscriptionTags, "mnuMisc", QStringLiteral("Subscription &Email"),
               QStringLiteral("[bvn_responseemail]"), &frmTemplateBody::mnuMisc_Click);
        trap.run([&] { fillMergeTags(); });
    } else {
        mnuSubscriptionTags->menuAction()->setVisible(false);
        mnuMergeTags->menuAction()->setVisible(false);
        if (BodyType == 2)
            addTag(mnuHeaderTags, "mnuIssueTag", QStringLiteral("&Page Title"), QStringLiteral("[bvn_title]"),
                   &frmTemplateBody::mnuIssueTag_Click);
        if (BodyType == 1 || BodyType == 3) {
            mnuHeaderTags->menuAction()->setVisible(false);
            fraContentOptions->setVisible(true);
        }
    }
    TXTextControl1_PosChange();
}

void frmTemplateBody::addTag(QMenu *menu, const char *name, const QString &caption, const QString &tag,
                             void (frmTemplateBody::*command)(int))
{
    const int index = int(menu->actions().size());
    QAction *item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, command, index] { (this->*command)(index); });
}

void frmTemplateBody::fillMergeTags()
{
    addTag(mnuMergeTags, "mnuMerge", QStringLiteral("Greeting"), QStringLiteral("[bvn_data_Greeting]"),
           &frmTemplateBody::mnuMerge_Click);
    const Db db = modBrevant::m_oMainDatabase;
    if (!db.isOpen())
        return;
    for (const Db::Field &f : db.fields(QStringLiteral("Member"))) {
        const QString name = f.name;
        const auto is = [&name](const char *other) {
            return name.compare(QLatin1String(other), Qt::CaseInsensitive) == 0;
        };
        if (name.startsWith(QLatin1Char('_')) || is("DateOfBirth") || is("Greeting") || is("MemberID") ||
            is("MailingListID"))
            continue;
        // A field name holding "&" is shown as it stands, not as a mnemonic.
        QString caption = name;
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        addTag(mnuMergeTags, "mnuMerge", caption, QStringLiteral("[bvn_data_%1]").arg(name),
               &frmTemplateBody::mnuMerge_Click);
    }
}

void frmTemplateBody::cmdOK_Click()
{
    ErrorTrap trap(QStringLiteral("frmTemplateBody_cmdOK_Click"));
    if (!trap.run([&] {
            RTF = QString::fromLatin1(TXTextControl1->rtf());
            HTML = QString::fromUtf8(TXTextControl1->html());
        }))
        return;
    accept();
}

// ---- Tags ---------------------------------------------------------------------------------

namespace {

QString tagOf(const QMenu *menu, int index)
{
    const QList<QAction *> items = menu->actions();
    return index >= 0 && index < items.size() ? items.at(index)->data().toString() : QString();
}

}

void frmTemplateBody::mnuContentArea_Click(int index) { InsertText(tagOf(mnuContentAreaTags, index)); }
void frmTemplateBody::mnuIssueTag_Click(int index) { InsertText(tagOf(mnuHeaderTags, index)); }
void frmTemplateBody::mnuMerge_Click(int index) { InsertText(tagOf(mnuMergeTags, index)); }
void frmTemplateBody::mnuMisc_Click(int index) { InsertText(tagOf(mnuSubscriptionTags, index)); }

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
            for (QTextCursor at = doc->find(tag, 0); !at.isNull(); at = doc->find(tag, at))
                found << at.selectionStart();
        }))
        return;
    int start = 0;
    if (!trap.run([&] { start = TXTextControl1->selStart(); }))
        return;
    if (!found.isEmpty()) {
        // The first occurrence counted from 1 against the start counted from 0: one that ends
        // at or before the caret moves it back by one tag.
        if (!trap.run([&] {
                if (found.first() + 1 < TXTextControl1->selStart())
                    start -= int(tag.size());
            }))
            return;
        if (!trap.run([&] {
                for (auto it = found.crbegin(); it != found.crend(); ++it) {
                    TXTextControl1->setSelStart(*it);
                    TXTextControl1->setSelLength(int(tag.size()));
                    TXTextControl1->setSelText(QString());
                }
            }))
            return;
    }
    // The caret inside an earlier occurrence can put the start before the text.
    start = std::max(0, start);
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

void frmTemplateBody::InsertHyperlink()
{
    ErrorTrap trap(QStringLiteral("frmTemplateBody_InsertHyperlink"));
    QString selected;
    int field = 0;
    if (!trap.run([&] {
            selected = TXTextControl1->selText();
            field = TXTextControl1->fieldAtInputPosition();
        }))
        return;
    if (selected.trimmed().isEmpty() && field == 0) {
        MessageBox::show(
            QStringLiteral("Your hyperlink contains no text. Please enter the text to be shown as a hyperlink."),
            MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Hyperlink Text Missing"), this);
        return;
    }
    frmHyperlink dialog(this);
    if (field != 0 && !trap.run([&] { dialog.Hyperlink = TXTextControl1->fieldLinkText(field); }))
        return;
    dialog.showModal();
    // Whatever the dialog holds is applied: after Cancel on an edit that is the link unchanged.
    const QString link = dialog.Hyperlink;
    if (link.isEmpty())
        return;
    if (field != 0) {
        if (!trap.run([&] {
                TXTextControl1->setFieldLinkKind(field, linkKind(link));
                TXTextControl1->setFieldLinkText(field, link);
            }))
            return;
    } else {
        if (!trap.run([&] {
                // Trailing spaces stay plain text behind the link; leading ones go inside.
                QString text = TXTextControl1->selText();
                while (text.endsWith(QLatin1Char(' '))) {
                    TXTextControl1->setSelLength(TXTextControl1->selLength() - 1);
                    text = TXTextControl1->selText();
                }
                TXTextControl1->fieldInsert(text);
            }))
            return;
        if (!trap.run([&] {
                const int current = TXTextControl1->currentField();
                TXTextControl1->setFieldLinkKind(current, linkKind(link));
                TXTextControl1->setFieldLinkText(current, link);
            }))
            return;
    }
    HighlightHyperlinks();
}

void frmTemplateBody::HighlightHyperlinks()
{
    ErrorTrap trap(QStringLiteral("frmTemplateBody_HighlightHyperlinks"));
    int caret = 0;
    if (!trap.run([&] { caret = TXTextControl1->selStart(); }))
        return;
    if (!trap.run([&] {
            for (int field = TXTextControl1->fieldNext(0, 512); field != 0;
                 field = TXTextControl1->fieldNext(field, 512)) {
                TXTextControl1->setCurrentField(field);
                const int first = TXTextControl1->fieldStart(field);
                const int last = TXTextControl1->fieldEnd(field);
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

void frmTemplateBody::SelectAll()
{
    const int mode = TXTextControl1->selectionMode();
    TXTextControl1->setSelectionMode(11);
    TXTextControl1->setSelStart(0);
    TXTextControl1->setSelLength(-1);
    TXTextControl1->setSelectionMode(mode);
}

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

bool frmTemplateBody::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_bHookOn || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this || !widget->hasFocus())
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const int shift = VbInput::shift(key->modifiers());
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && (shift == 0 || shift == 1))
        return WinHook1_KeyDownHook(9, shift);
    if (key->key() == Qt::Key_I && shift == 2)
        return WinHook1_KeyDownHook(73, shift);
    return QDialog::eventFilter(watched, event);
}

// ---- Character and paragraph format -------------------------------------------------------

using modEditorFormat::Toggle;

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
