/*
 * Finds and replaces text in a QTextEdit, with one dialog class for both jobs. The constructor
 * builds the fields and ties the buttons to findNext, replaceOne and replaceAll, which all search
 * through find. The editor's own text cursor is the only search position: a match becomes its
 * selection, and the next search goes on from there. The replace field is created in replace mode
 * only, so a null m_replace marks the find-only form.
 */
#include "platform/richtext/RichTextSearchDialog.h"

#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

RichTextSearchDialog::RichTextSearchDialog(QTextEdit *edit, bool replace, QWidget *parent)
    : QDialog(parent), m_edit(edit), m_find(new QLineEdit(this)), m_case(new QCheckBox(tr("Match &case"), this)),
      m_word(new QCheckBox(tr("Find &whole words only"), this))
{
    setObjectName(replace ? QStringLiteral("frmReplace") : QStringLiteral("frmFind"));
    setWindowTitle(replace ? tr("Replace") : tr("Find"));
    m_find->setObjectName(QStringLiteral("txtFind"));
    m_case->setObjectName(QStringLiteral("chkMatchCase"));
    m_word->setObjectName(QStringLiteral("chkWholeWord"));

    auto *form = new QFormLayout;
    form->addRow(tr("Fi&nd what:"), m_find);
    if (replace) {
        m_replace = new QLineEdit(this);
        m_replace->setObjectName(QStringLiteral("txtReplace"));
        form->addRow(tr("Re&place with:"), m_replace);
    }
    form->addRow(QString(), m_case);
    form->addRow(QString(), m_word);

    auto *buttons = new QDialogButtonBox(Qt::Vertical, this);
    // The action role neither accepts nor rejects the dialog, so it stays open while the user
    // steps from match to match.
    QPushButton *next = buttons->addButton(tr("&Find Next"), QDialogButtonBox::ActionRole);
    next->setObjectName(QStringLiteral("cmdFindNext"));
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    if (replace) {
        QPushButton *one = buttons->addButton(tr("&Replace"), QDialogButtonBox::ActionRole);
        one->setObjectName(QStringLiteral("cmdReplace"));
        connect(one, &QPushButton::clicked, this, [this] { replaceOne(); });
        QPushButton *all = buttons->addButton(tr("Replace &All"), QDialogButtonBox::ActionRole);
        all->setObjectName(QStringLiteral("cmdReplaceAll"));
        connect(all, &QPushButton::clicked, this, [this] { replaceAll(); });
    }
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addWidget(buttons);
    m_find->setMinimumWidth(fontMetrics().averageCharWidth() * 32);
}

bool RichTextSearchDialog::find(bool wrapped)
{
    QTextDocument::FindFlags flags;
    if (m_case->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (m_word->isChecked())
        flags |= QTextDocument::FindWholeWords;
    // A forward search starts at the end of the cursor's selection, so repeated calls move past
    // the current match. A wrapped search starts at the beginning of the document.
    const QTextCursor from = wrapped ? QTextCursor(m_edit->document()) : m_edit->textCursor();
    const QTextCursor found = m_edit->document()->find(m_find->text(), from, flags);
    if (found.isNull())
        return false;
    m_edit->setTextCursor(found);
    return true;
}

bool RichTextSearchDialog::findNext()
{
    if (m_find->text().isEmpty())
        return false;
    // The second search runs only when the first fails. It covers the whole document, so a sole
    // match can be selected again.
    if (find(false) || find(true))
        return true;
    MessageBox::show(tr("The text \"%1\" was not found.").arg(m_find->text()), MessageBox::Information, windowTitle(), this);
    return false;
}

bool RichTextSearchDialog::replaceOne()
{
    if (!m_replace || m_find->text().isEmpty())
        return false;
    QTextCursor c = m_edit->textCursor();
    const Qt::CaseSensitivity cs = m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Replaces only a selection that already equals the search text, as after Find Next; otherwise
    // the call just searches. The result tells whether a further match was found, not whether
    // something was replaced.
    if (c.hasSelection() && c.selectedText().compare(m_find->text(), cs) == 0) {
        c.insertText(m_replace->text());
        m_edit->setTextCursor(c);
    }
    return findNext();
}

int RichTextSearchDialog::replaceAll()
{
    if (!m_replace || m_find->text().isEmpty())
        return 0;
    QTextCursor start(m_edit->document());
    m_edit->setTextCursor(start);
    // This cursor only opens and closes the edit block. The block belongs to the document, so all
    // replacements become one undo step.
    QTextCursor edit(m_edit->document());
    edit.beginEditBlock();
    int count = 0;
    // Wrapping here would find replacements that contain the search text again and never end. Each
    // new search starts behind the inserted text: replacing "a" by "aa" in "aba" counts 2 and
    // gives "aabaa".
    while (find(false)) {
        QTextCursor c = m_edit->textCursor();
        c.insertText(m_replace->text());
        m_edit->setTextCursor(c);
        ++count;
    }
    edit.endEditBlock();
    MessageBox::show(tr("%1 replacement(s) made.").arg(count), MessageBox::Information, windowTitle(), this);
    return count;
}
