#include "main/templates/frmTemplateTextBody.h"

#include "main/templates/modTemplateTags.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/VbInput.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Window.h"

#include <QAction>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

QSize twips(int width, int height)
{
    return QSize(Twips::toPixelsX(width), Twips::toPixelsY(height));
}

QString tagOf(const QMenu *menu, int index)
{
    const QList<QAction *> items = menu->actions();
    return index >= 0 && index < items.size() ? items.at(index)->data().toString() : QString();
}

}

frmTemplateTextBody::frmTemplateTextBody(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTemplateTextBody"));
    setWindowTitle(QStringLiteral("Text Body Content"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Twips::toPixelsX(75), Twips::toPixelsY(75), Twips::toPixelsX(75), Twips::toPixelsY(75));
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

    TXTextControl1 = new QPlainTextEdit(this);
    TXTextControl1->setObjectName(QStringLiteral("TXTextControl1"));
    TXTextControl1->setMinimumSize(twips(8220, 6465));
    // The text e-mail is read in a fixed-pitch font; without Courier New the system's own.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({QStringLiteral("Courier New"), font.family()});
    TXTextControl1->setFont(font);
    layout->addWidget(TXTextControl1, 1);

    const modTemplateTags::EditorButtons buttons = modTemplateTags::AddEditorButtons(this, layout);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    cmdHelp = buttons.help;
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &frmTemplateTextBody::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, &frmTemplateTextBody::cmdHelp_Click);

    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

frmTemplateTextBody::~frmTemplateTextBody() = default;

QString frmTemplateTextBody::DefaultTextBody()
{
    return QStringList{QStringLiteral("[bvn_publicationname]"),
                       QStringLiteral("[bvn_issuename]"),
                       QStringLiteral("[bvn_issuedate]"),
                       QString(),
                       QStringLiteral("Hi [bvn_data_Greeting]!"),
                       QString(),
                       QStringLiteral("In this issue, you'll read:"),
                       QStringLiteral("[bvn_contentarealist]"),
                       QString(),
                       QStringLiteral("[bvn_contentarea]"),
                       QString(),
                       QStringLiteral("To remove yourself from this mailing list, send mail to: [bvn_responseemail]")}
        .join(QStringLiteral("\r\n"));
}

void frmTemplateTextBody::showModal()
{
    MessageBox::execOrAnswer(this);
}

// ---- Loading and handing the text back ------------------------------------------------------

void frmTemplateTextBody::showEvent(QShowEvent *event)
{
    if (!m_bLoaded) {
        m_bLoaded = true;
        Form_Load();
        adjustSize();
        if (QScreen *s = screen()) {
            const QRect area = s->availableGeometry();
            move(area.center() - rect().center());
        }
    }
    QDialog::showEvent(event);
}

void frmTemplateTextBody::Form_Load()
{
    ErrorTrap trap(QStringLiteral("frmTemplateTextBody_Form_Load"));
    const bool goOn = trap.steps({
        [&] {
            QPalette p = TXTextControl1->palette();
            p.setColor(QPalette::Text, Qt::black);
            TXTextControl1->setPalette(p);
        },
        [&] {
            // Every line end a file may bring becomes the editor's one.
            QString text = TextBody.isEmpty() ? DefaultTextBody() : TextBody;
            text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            TXTextControl1->setPlainText(text);
        },
        [&] {
            const QList<modTemplateTags::Item> header = modTemplateTags::HeaderTags();
            for (const auto &t : header)
                addItem(mnuIssueTags, "mnuIssueTag", t.caption, t.tag, &frmTemplateTextBody::mnuIssueTag_Click);
            for (const auto &t : modTemplateTags::ContentAreaTags())
                addItem(mnuContentAreaTags, "mnuContentArea", t.caption, t.tag,
                        &frmTemplateTextBody::mnuContentArea_Click);
            for (const auto &t : modTemplateTags::SubscriptionTags())
                addItem(mnuOtherTags, "mnuMisc", t.caption, t.tag, &frmTemplateTextBody::mnuMisc_Click);
            const modTemplateTags::Item greeting = modTemplateTags::GreetingTag();
            addItem(mnuMemberDataTags, "mnuMerge", greeting.caption, greeting.tag, &frmTemplateTextBody::mnuMerge_Click);
        },
        [&] {
            for (const QString &column : modTemplateTags::MergeColumns(modBrevant::m_oMainDatabase)) {
                // A column name holding "&" is shown as it stands, not as an access key.
                QString caption = column;
                caption.replace(QLatin1Char('&'), QLatin1String("&&"));
                addItem(mnuMemberDataTags, "mnuMerge", caption, modTemplateTags::MergeTag(column),
                        &frmTemplateTextBody::mnuMerge_Click);
            }
        },
    });
    Q_UNUSED(goOn);
    // A text passed in comes back only when the user saves.
    TextBody.clear();
    TXTextControl1->setFocus();
}

void frmTemplateTextBody::addItem(QMenu *menu, const char *name, const QString &caption, const QString &tag,
                                  void (frmTemplateTextBody::*command)(int))
{
    const int index = int(menu->actions().size());
    QAction *item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, command, index] { (this->*command)(index); });
}

void frmTemplateTextBody::cmdOK_Click()
{
    QString text;
    if (!ErrorTrap::call(QStringLiteral("frmTemplateTextBody_cmdOK_Click"), [&] {
            text = TXTextControl1->toPlainText();
            text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        }))
        return;
    TextBody = text;
    accept();
}

void frmTemplateTextBody::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmTemplateTextBody_cmdHelp_Click"),
                    [] { modBrevant::ShowHelp(QStringLiteral("v2/brevant_tags.htm")); });
}

// ---- Tags ---------------------------------------------------------------------------------

void frmTemplateTextBody::mnuIssueTag_Click(int index) { InsertText(tagOf(mnuIssueTags, index)); }
void frmTemplateTextBody::mnuContentArea_Click(int index) { InsertText(tagOf(mnuContentAreaTags, index)); }
void frmTemplateTextBody::mnuMisc_Click(int index) { InsertText(tagOf(mnuOtherTags, index)); }
void frmTemplateTextBody::mnuMerge_Click(int index) { InsertText(tagOf(mnuMemberDataTags, index)); }

void frmTemplateTextBody::InsertText(const QString &tag)
{
    if (tag.isEmpty())
        return;
    ErrorTrap::call(QStringLiteral("frmTemplateTextBody_InsertText"), [&] {
        QTextCursor cursor = TXTextControl1->textCursor();
        const QString text = TXTextControl1->toPlainText();
        int caret = cursor.position();
        const QList<int> found = modTemplateTags::Occurrences(text, tag);
        if (!found.isEmpty()) {
            caret = modTemplateTags::CaretAfterRemoval(found, int(tag.size()), caret);
            // One edit, so that a single undo brings the old text back.
            cursor.beginEditBlock();
            for (auto it = found.crbegin(); it != found.crend(); ++it) {
                cursor.setPosition(*it);
                cursor.setPosition(*it + int(tag.size()), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
            cursor.setPosition(caret);
            cursor.insertText(tag);
            cursor.endEditBlock();
        } else {
            cursor.setPosition(caret);
            cursor.insertText(tag);
        }
        TXTextControl1->setTextCursor(cursor);
    });
}

// ---- Keys ---------------------------------------------------------------------------------

void frmTemplateTextBody::TXTextControl1_KeyUp(int keyCode, int shift)
{
    if (keyCode != 65 || shift != 2)
        return;
    ErrorTrap::call(QStringLiteral("frmTemplateTextBody_TXTextControl1_KeyUp"), [&] {
        const QCursor pointer = TXTextControl1->viewport()->cursor();
        TXTextControl1->viewport()->setCursor(Qt::WaitCursor);
        TXTextControl1->selectAll();
        TXTextControl1->viewport()->setCursor(pointer);
    });
}

bool frmTemplateTextBody::eventFilter(QObject *watched, QEvent *event)
{
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    if (watched == TXTextControl1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int shift = VbInput::shift(key->modifiers());
        if (key->key() == Qt::Key_A && (shift & 2)) {
            // Ctrl+A selects the whole text once, on the release; the press does nothing more,
            // and Ctrl with Shift or Alt neither selects nor types the letter.
            if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat())
                TXTextControl1_KeyUp(65, shift);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
