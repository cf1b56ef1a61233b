#include "main/accounts/Email.h"

#include "platform/Twips.h"
#include "shared/util/modExtLib_Address.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

Email::Email(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_cboEmail = new QComboBox(this);
    m_cboEmail->setObjectName(QStringLiteral("cboEmail"));
    m_cboEmail->setEditable(true);
    m_cboEmail->setInsertPolicy(QComboBox::NoInsert);
    // Typing never completes from the list: what the user types is the address.
    m_cboEmail->setCompleter(nullptr);
    layout->addWidget(m_cboEmail);
    setFocusProxy(m_cboEmail);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_cboEmail, &QComboBox::editTextChanged, this, &Email::textChanged);
    connect(m_cboEmail, &QComboBox::activated, this, &Email::picked);
    fill();
    keepLeastSize();
}

// A layout keeps the control at its least size by itself; placed outside one, the control's
// own minimum keeps any resize from making it smaller.
void Email::keepLeastSize()
{
    setMinimumSize(minimumSizeHint());
}

void Email::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        keepLeastSize();
}

void Email::fill()
{
    m_accounts.ListAccounts();
    for (qint32 i = 1; i <= m_accounts.Count(); ++i) {
        const QString address = m_accounts.Item(i)->Email;
        if (!modExtLib::IsValidEmail(address))
            continue;
        // Sorted without regard to case; an address found twice stands twice.
        int at = m_cboEmail->count();
        for (int j = 0; j < m_cboEmail->count(); ++j) {
            if (QString::compare(address, m_cboEmail->itemText(j), Qt::CaseInsensitive) < 0) {
                at = j;
                break;
            }
        }
        m_cboEmail->insertItem(at, address);
    }
    if (m_cboEmail->count() > 0) {
        m_cboEmail->setCurrentIndex(0);
        m_cboEmail->setEditText(m_cboEmail->itemText(0));
    } else {
        m_cboEmail->setEditText(QString());
    }
    m_bInitialised = true;
}

void Email::textChanged()
{
    if (!m_bTextJustChanged) {
        m_bTextJustChanged = true;
        QTimer::singleShot(0, this, [this] { m_bTextJustChanged = false; });
    }
    if (m_bInitialised)
        Q_EMIT Change();
}

void Email::picked()
{
    // A pick of the entry the box already shows changes no text, and is heard here.
    if (!m_bTextJustChanged && m_bInitialised)
        Q_EMIT Change();
}

qint32 Email::SelStart() const
{
    const QLineEdit *edit = m_cboEmail->lineEdit();
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void Email::setSelStart(qint32 start)
{
    m_cboEmail->lineEdit()->setCursorPosition(qBound(0, start, int(Text().size())));
}

qint32 Email::SelLength() const
{
    return qint32(m_cboEmail->lineEdit()->selectedText().size());
}

void Email::setSelLength(qint32 length)
{
    QLineEdit *edit = m_cboEmail->lineEdit();
    const int start = SelStart();
    edit->setSelection(start, qBound(0, length, int(Text().size()) - start));
}

QString Email::Text() const
{
    return m_cboEmail->currentText();
}

void Email::setText(const QString &text)
{
    m_cboEmail->setEditText(text);
}

clsEmailAccounts::Account Email::EmailAccount() const
{
    return m_accounts.ItemByEmail(Text());
}

QString Email::EmailAddress() const
{
    const QString text = Text();
    return modExtLib::IsValidEmail(text) ? text : QString();
}

void Email::setEmailAddress(const QString &address)
{
    if (modExtLib::IsValidEmail(address))
        setText(address);
}

void Email::setEnabled(bool enabled)
{
    m_cboEmail->setEnabled(enabled);
    QWidget::setEnabled(enabled);
    m_bEnabled = enabled;
}

QSize Email::minimumSizeHint() const
{
    const QSize box = m_cboEmail->minimumSizeHint();
    return QSize(qMax(Twips::toPixelsX(2415), box.width()), qMax(Twips::toPixelsY(315), box.height()));
}

QSize Email::sizeHint() const
{
    return minimumSizeHint().expandedTo(m_cboEmail->sizeHint());
}

void Email::showEvent(QShowEvent *event)
{
    keepLeastSize();
    QWidget::showEvent(event);
    m_cboEmail->lineEdit()->deselect();
}
