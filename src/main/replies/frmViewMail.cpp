/*
 * Shows one stored reply and lets its reader recategorise it, answer it or step to its neighbours.
 * The opener sets EmailID first; exec or showModeless then runs Form_Load, which fills the
 * category list once and calls DisplayMail to read the Activity row. Next and Previous move the
 * New Mail cursor, take the EmailID found there and call DisplayMail again. The flag m_bLoading is
 * shared by these methods: while it is set, changes the code makes to the category list are not
 * taken for a choice of the user and are not written back.
 */
#include "main/replies/frmViewMail.h"

#include "main/replies/DataControl.h"
#include "main/replies/ReplyGrid.h"
#include "platform/ShellOpen.h"
#include "platform/Twips.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <new>

namespace {

// Put after the first 32000 characters of a body when the whole text cannot be allocated.
const QString LowMemoryNotice =
    QStringLiteral("Your system is low on memory.  This message has been truncated to compensate.");

// Turns a size in twips into pixels, each axis by its own conversion, so width and height must not
// be swapped.
QSize twips(int width, int height)
{
    return QSize(Twips::toPixelsX(width), Twips::toPixelsY(height));
}

}

// Builds and connects the controls but reads no data, because EmailID is set only after
// construction. Reading waits for Form_Load.
frmViewMail::frmViewMail(QWidget *parent, const MailViews &views)
    : QDialog(parent)
    , m_views(views)
{
    setObjectName(QStringLiteral("frmViewMail"));
    setWindowTitle(QStringLiteral("View Mail"));
    // With CustomizeWindowHint the default title bar buttons are dropped, leaving the title and
    // the close button named here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);

    // The buddy makes the letter marked with & in the label move the focus to its control, so the
    // control has to exist before its label is made.
    const auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    const auto textBox = [this](const char *name, QSize minimum) {
        auto *box = new QPlainTextEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setReadOnly(true);
        // Plain text as stored, lines as they came: both scroll bars, no wrapping.
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves on to the next control instead of staying in the text, which the tab order set
        // below depends on.
        box->setTabChangesFocus(true);
        box->setMinimumSize(minimum);
        return box;
    };

    m_txtHeaders = textBox("txtHeaders", twips(8415, 2115));
    m_cmdReply = new QToolButton(this);
    m_cmdReply->setObjectName(QStringLiteral("cmdReply"));
    m_cmdReply->setToolTip(QStringLiteral("Reply"));
    m_cmdReply->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_cmdReply->setFixedSize(twips(390, 390));
    // Stays off until DisplayMail has found a usable sender address.
    m_cmdReply->setEnabled(false);
    layout->addWidget(label(QStringLiteral("Mail &Headers"), m_txtHeaders));
    auto *headers = new QHBoxLayout;
    headers->addWidget(m_txtHeaders, 1);
    headers->addWidget(m_cmdReply, 0, Qt::AlignTop);
    layout->addLayout(headers, 1);

    m_txtBody = textBox("txtBody", twips(8865, 2715));
    layout->addWidget(label(QStringLiteral("Mail &Body"), m_txtBody));
    layout->addWidget(m_txtBody, 2);

    m_cmdCopy = new QPushButton(QStringLiteral("Copy to &Web Address"), this);
    m_cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    m_cmdCopy->setMinimumSize(twips(1965, 390));
    layout->addWidget(m_cmdCopy, 0, Qt::AlignLeft);

    auto *rows = new QGridLayout;
    m_txtWebAddress = new QLineEdit(this);
    m_txtWebAddress->setObjectName(QStringLiteral("txtWebAddress"));
    m_txtWebAddress->setMinimumWidth(Twips::toPixelsX(7065));
    m_picGo = new QToolButton(this);
    m_picGo->setObjectName(QStringLiteral("picGo"));
    m_picGo->setAutoRaise(true);
    m_picGo->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    m_picGo->setToolTip(QStringLiteral("Go"));
    auto *go = new QLabel(QStringLiteral("Go"), this);
    auto *goRow = new QHBoxLayout;
    goRow->addWidget(m_txtWebAddress, 1);
    goRow->addWidget(m_picGo);
    goRow->addWidget(go);
    rows->addWidget(label(QStringLiteral("Web &Address"), m_txtWebAddress), 0, 0);
    rows->addLayout(goRow, 0, 1);

    m_cboCategory = new QComboBox(this);
    m_cboCategory->setObjectName(QStringLiteral("cboCategory"));
    m_cboCategory->setMinimumWidth(Twips::toPixelsX(3165));
    // DisplayMail shows the category as a background colour through the palette; this lets the
    // widget fill its whole area with it.
    m_cboCategory->setAutoFillBackground(true);
    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(twips(1290, 390));
        // Enter belongs to the web address box; no button is pressed by it.
        b->setAutoDefault(false);
        return b;
    };
    m_cmdPrevious = button("cmdPrevious", QStringLiteral("&Previous"));
    m_cmdNext = button("cmdNext", QStringLiteral("&Next"));
    m_cmdCancel = button("cmdCancel", QStringLiteral("&Close"));
    // This button is not made by the helper above, so it needs the same setting by itself. Push
    // buttons in a dialog are auto-default otherwise, and Enter in the address box could click it.
    m_cmdCopy->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_cboCategory);
    bottom->addStretch(1);
    bottom->addWidget(m_cmdPrevious);
    bottom->addWidget(m_cmdNext);
    bottom->addSpacing(Twips::toPixelsX(435));
    bottom->addWidget(m_cmdCancel);
    rows->addWidget(label(QStringLiteral("Cat&egory"), m_cboCategory), 1, 0);
    rows->addLayout(bottom, 1, 1);
    rows->setColumnStretch(1, 1);
    layout->addLayout(rows);

    // Each call links one pair, so the chain has to run in this order; a control inserted later
    // needs both of its neighbouring links changed.
    setTabOrder(m_txtHeaders, m_cmdReply);
    setTabOrder(m_cmdReply, m_txtBody);
    setTabOrder(m_txtBody, m_cmdCopy);
    setTabOrder(m_cmdCopy, m_txtWebAddress);
    setTabOrder(m_txtWebAddress, m_picGo);
    setTabOrder(m_picGo, m_cboCategory);
    setTabOrder(m_cboCategory, m_cmdPrevious);
    setTabOrder(m_cmdPrevious, m_cmdNext);
    setTabOrder(m_cmdNext, m_cmdCancel);

    connect(m_cmdNext, &QPushButton::clicked, this, &frmViewMail::cmdNext_Click);
    connect(m_cmdPrevious, &QPushButton::clicked, this, &frmViewMail::cmdPrevious_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdCopy, &QPushButton::clicked, this, &frmViewMail::cmdCopy_Click);
    connect(m_picGo, &QToolButton::clicked, this, &frmViewMail::picGo_Click);
    connect(m_cmdReply, &QToolButton::clicked, this, &frmViewMail::cmdReply_Click);
    connect(m_txtWebAddress, &QLineEdit::returnPressed, this, &frmViewMail::picGo_Click);
    // This signal also fires when the code changes the index, not just on a user's choice, which
    // is why the handler tests m_bLoading.
    connect(m_cboCategory, &QComboBox::currentIndexChanged, this, &frmViewMail::cboCategory_Click);
}

frmViewMail::~frmViewMail() = default;

// Categories 1 and 5 share one grey; 0 and ids without a case of their own give white.
QColor frmViewMail::CategoryColor(int emailTypeId)
{
    switch (emailTypeId) {
    case 1:
    case 5: return QColor(240, 240, 240);
    case 2: return QColor(255, 192, 192);
    case 3: return QColor(192, 255, 192);
    case 4: return QColor(255, 255, 192);
    default: return QColor(255, 255, 255);
    }
}

// Loads before the modal loop starts. As Form_Load works once per window, EmailID has to be set
// before the first call.
int frmViewMail::exec()
{
    Form_Load();
    return QDialog::exec();
}

// Loads in the same way as exec but returns at once, with the window left open.
void frmViewMail::showModeless()
{
    Form_Load();
    show();
}

// Runs once per window: restores the position, fills the category list, then shows the reply. The
// list has to be filled before DisplayMail, which looks the reply's category up in it.
void frmViewMail::Form_Load()
{
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    ErrorTrap trap(QStringLiteral("frmViewMail_Form_Load"));
    trap.steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] {
            // Adding the first item to an empty combo box makes it current and fires the change
            // signal. Without the flag, cboCategory_Click would store category 0 for the reply
            // just by opening the window.
            m_bLoading = true;
            m_cboCategory->clear();
            // Added by hand so that it stands at index 0, the place DisplayMail falls back to; the
            // query leaves out id 0 so that it is not listed twice.
            m_cboCategory->addItem(QStringLiteral("Other"), 0);
            const QList<QSqlRecord> types = modBrevant::m_oResponseDatabase.rows(
                QStringLiteral("SELECT EmailTypeID, EmailType FROM EmailType WHERE EmailTypeID <> 0 ORDER BY EmailType"));
            for (const QSqlRecord &t : types)
                m_cboCategory->addItem(modExtLib::ValueOrDefault(t.value(1), QString()).toString(), t.value(0));
            m_bLoading = false;
        },
        [&] { DisplayMail(); },
    });
    // Clears the flag again in case the filling step broke off before its own reset; a flag left
    // set would make the category list ignore the user.
    m_bLoading = false;
}

// Reads the row of EmailID and spreads it over the controls in separate steps. A return inside a
// step leaves just that step, so each later one has to test the row again. If no row is found, the
// two text boxes are emptied and the remaining steps do nothing.
void frmViewMail::DisplayMail()
{
    // Selecting the reply's category below fires the change signal; without this the display would
    // write to the database.
    m_bLoading = true;
    ErrorTrap trap(QStringLiteral("frmViewMail_DisplayMail"));
    std::optional<QSqlRecord> row;
    trap.steps({
        [&] {
            row = modBrevant::m_oResponseDatabase.seek(QStringLiteral("Activity"), QStringLiteral("EmailID"), {EmailID});
            if (!row) {
                m_txtHeaders->clear();
                m_txtBody->clear();
            }
        },
        [&] {
            if (!row)
                return;
            m_txtHeaders->setPlainText(modExtLib::ValueOrDefault(row->value(QStringLiteral("Headers")), QString()).toString());
        },
        [&] {
            if (!row)
                return;
            const QString body = modExtLib::ValueOrDefault(row->value(QStringLiteral("Body")), QString()).toString();
            // A very large body may not fit in memory. The second try takes the first 32000
            // characters plus the notice, and if that fails too the error is dropped so that the
            // remaining steps can go on.
            try {
                m_txtBody->setPlainText(body);
            } catch (const std::bad_alloc &) {
                try {
                    m_txtBody->setPlainText(body.left(32000) + QStringLiteral("\r\n\r\n") + LowMemoryNotice);
                } catch (const std::bad_alloc &) {
                }
            }
        },
        [&] {
            if (!row)
                return;
            // Kept in the field because cmdReply_Click uses it later; the Reply button follows its
            // validity for each reply shown.
            Email = modExtLib::ExtractEmailAddresses(
                modExtLib::ValueOrDefault(row->value(QStringLiteral("From")), QString()).toString(), QStringLiteral(" "));
            m_cmdReply->setEnabled(modExtLib::IsValidEmail(Email));
        },
        [&] {
            if (!row)
                return;
            // The list is sorted by name, so an id is not an index. With the ids 0, 4, 1 in the
            // list, a stored 1 selects index 2; a null or an id not listed stays at index 0,
            // "Other".
            const QVariant type = row->value(QStringLiteral("EmailTypeID"));
            int item = 0;
            if (!type.isNull()) {
                for (int i = 0; i < m_cboCategory->count(); ++i) {
                    if (m_cboCategory->itemData(i).toInt() == type.toInt()) {
                        item = i;
                        break;
                    }
                }
            }
            m_cboCategory->setCurrentIndex(item);
            QPalette p = m_cboCategory->palette();
            // Taken from the selected item and not from the stored id, so an unlisted id gets the
            // white of "Other".
            const QColor back = CategoryColor(m_cboCategory->itemData(item).toInt());
            // Styles differ in the palette role they paint a combo box with, so all three get the
            // colour. The text is set to black because the backgrounds are light even when the
            // desktop theme is dark.
            for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
                p.setColor(role, back);
            p.setColor(QPalette::ButtonText, Qt::black);
            p.setColor(QPalette::Text, Qt::black);
            m_cboCategory->setPalette(p);
        },
    });
    m_bLoading = false;
}

// Stores the new category at once, then brings the open mail views into line with it.
void frmViewMail::cboCategory_Click()
{
    if (m_bLoading)
        return;
    ErrorTrap::call(QStringLiteral("frmViewMail_cboCategory_Click"), [&] {
        // The choice belongs to the reply shown, whichever row the New Mail view stands on.
        const QVariant id = m_cboCategory->currentData();
        // The database comes first: if the update throws, the views are not reached and keep the
        // old value.
        modBrevant::m_oResponseDatabase.update(QStringLiteral("Activity"), QStringLiteral("EmailID"), EmailID,
                                               {{QStringLiteral("EmailTypeID"), id}});
        if (m_views.newMail)
            m_views.newMail->showStoredValue(EmailID, QStringLiteral("EmailTypeID"), id);
        if (m_views.oldMail)
            m_views.oldMail->showStoredValue(EmailID, QStringLiteral("EmailTypeID"), id);
        // An item view paints its rows on the viewport, so that is the widget to repaint for the
        // new row colour.
        if (m_views.newMailGrid)
            m_views.newMailGrid->viewport()->update();
    });
}

// Moves to the next reply, then looks one row further to learn whether Next may stay enabled, and
// steps back. From row 2 of 3 it goes to row 3, then to the end, so Next is disabled, and
// MovePrevious returns to row 3. If the first move already reaches the end, the reply on show
// stays.
void frmViewMail::cmdNext_Click()
{
    ErrorTrap::call(QStringLiteral("frmViewMail_cmdNext_Click"), [&] {
        DataControl *data = m_views.newMail;
        if (!data)
            return;
        data->MoveNext();
        if (data->isEOF())
            return;
        data->MoveNext();
        // Has to be read before MovePrevious takes the cursor off the row looked ahead to.
        m_cmdNext->setEnabled(!data->isEOF());
        m_cmdPrevious->setEnabled(true);
        data->MovePrevious();
        EmailID = data->value(QStringLiteral("EmailID")).toInt();
        DisplayMail();
    });
}

// The mirror image of cmdNext_Click. From row 2 it goes to row 1, then before the beginning, so
// Previous is disabled, and MoveNext returns to row 1.
void frmViewMail::cmdPrevious_Click()
{
    ErrorTrap::call(QStringLiteral("frmViewMail_cmdPrevious_Click"), [&] {
        DataControl *data = m_views.newMail;
        if (!data)
            return;
        data->MovePrevious();
        if (data->isBOF())
            return;
        data->MovePrevious();
        m_cmdNext->setEnabled(true);
        // Read while the cursor is still on the extra row; after MoveNext it would no longer tell
        // whether a reply comes before.
        m_cmdPrevious->setEnabled(!data->isBOF());
        data->MoveNext();
        EmailID = data->value(QStringLiteral("EmailID")).toInt();
        DisplayMail();
    });
}

void frmViewMail::cmdCopy_Click()
{
    ErrorTrap::call(QStringLiteral("frmViewMail_cmdCopy_Click"),
                    [&] {
                        // Qt gives line breaks in a selection as the paragraph separator U+2029,
                        // which has no place in a one-line box. Each becomes a blank, so "one" and
                        // "two" on two lines give "one two". With nothing selected the address box
                        // is emptied.
                        QString selected = m_txtBody->textCursor().selectedText();
                        m_txtWebAddress->setText(selected.replace(QChar::ParagraphSeparator, QLatin1Char(' ')));
                    });
}

// Runs for the Go button and for Enter in the address box. Text that resolves to another scheme,
// such as file, is ignored without a message.
void frmViewMail::picGo_Click()
{
    ErrorTrap::call(QStringLiteral("frmViewMail_picGo_Click"), [&] {
        // A text from a received mail: only a web address is opened, nothing the desktop would run.
        const QString address = m_txtWebAddress->text();
        const QUrl url = ShellOpen::resolve(address);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            ShellOpen::open(address);
    });
}

void frmViewMail::cmdReply_Click()
{
    ErrorTrap::call(QStringLiteral("frmViewMail_cmdReply_Click"), [&] {
        // Tested again here because Email is a public field and may have changed since the button
        // was enabled.
        if (!modExtLib::IsValidEmail(Email))
            return;
        // Encoding keeps characters of the address from being read as parts of the mailto link: a
        // ? becomes %3F and cannot start a list of header fields. The @ is exempt so that the
        // address keeps its usual form.
        ShellOpen::open(QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(Email.trimmed(), "@")));
    });
}

// QDialog brings accept, reject and the closing of a visible window through here, so one place
// saves the position. It is saved before the base call hides the window.
void frmViewMail::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmViewMail_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}
