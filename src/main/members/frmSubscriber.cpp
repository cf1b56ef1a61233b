/*
 * Runs the dialog in which one member is entered or edited. Its fields are filled before the first
 * show, Form_Load copies them into the boxes and lists, and OK writes the boxes back into the same
 * fields once NamesFit and CheckMember both agree. Cancel closes without that copy. An event
 * filter set on the child widgets turns keys and focus changes into the handler of the box
 * concerned, so leaving a box can check it or fill others from it. Queries here only read history
 * and groups; the edited member leaves the dialog through its fields.
 */
#include "main/members/frmSubscriber.h"
#include "ui_frmSubscriber.h"

#include "main/members/frmSelectGroups.h"
#include "main/members/modMembers.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/settings/modMemberFields.h"
#include "shared/util/clsName.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {

// Fields holds entries split by character 2, each made of caption, value and type split by
// character 0. A caption "Age", a value "41" and a type "4" make one entry. LoadFields reads this
// layout and cmdOK_Click writes it, so the two must change together.
const QChar EntrySeparator(2);
const QChar PartSeparator(0);
// LoadFields places the rows at this pitch and VScroll1_Change moves the frame by it, so one step
// of the bar is exactly one row.
constexpr int RowPitchTwips = 390;
constexpr int RowsInView = 7;

// One hook is shared by all dialogs of this class, not kept per dialog. As a static inside the
// function it is built on first use, so it can be set before a dialog exists.
frmSubscriber::HelpHook &helpHook()
{
    static frmSubscriber::HelpHook hook;
    return hook;
}

QString trapName(const char *handler)
{
    return QStringLiteral("frmSubscriber_") + QLatin1String(handler);
}

// A name put into its box whole, however long: a box holds as much as the member's field, and a
// longer name (stored so by an earlier import, or made from a long full name) is told at OK,
// never cut here and saved cut.
void showWhole(QLineEdit *box, const QString &name)
{
    // The limit is raised before the text is set, because QLineEdit cuts text to its current
    // limit. It is never lowered: a box of 50 given a name of 60 takes 60 from then on, and
    // NamesFit does the real length check.
    box->setMaxLength(qMax(box->maxLength(), int(name.size())));
    box->setText(name);
}

// A number typed into a birthday box; nothing when the text is no number.
std::optional<double> typedNumber(const QString &text)
{
    // The text is tested before it is converted, so an empty box or a word gives no value and the
    // birthday checks pass over it.
    if (!VB::IsNumeric(text))
        return std::nullopt;
    return VB::CDbl(text);
}

// Takes the month as typed, so it need not be whole or in range. 4 gives 30 and 2 gives 29, while
// 2.5 is first turned into 0 and, like 0 itself, falls to the default of 29.
int lastDayOfMonth(double month)
{
    switch (int(month == int(month) ? month : 0)) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    default: return 29; // no birth year: the 29th of February stands
    }
}

}

const QString frmSubscriber::HelpTopic = QStringLiteral("v2/member_data_entry.htm");

// Only builds and wires the window; no member data is read here, because the fields are still to
// be set. Filling waits for the first show.
frmSubscriber::frmSubscriber(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmSubscriber>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    // Entry 0 of the three lists is the template from the form, which gives position and size
    // only. Real rows start at 1 and the lists grow together, so one index means the same row in
    // each of them.
    m_txtExtra << m_ui->txtExtra_0;
    m_labExtra << m_ui->labExtra_0;
    m_extraType << QString();
    m_ui->cmdEmail->raise();

    Ui::frmSubscriber &ui = *m_ui;
    connect(ui.cmdOK, &QPushButton::clicked, this, &frmSubscriber::cmdOK_Click);
    connect(ui.cmdCancel, &QPushButton::clicked, this, &frmSubscriber::cmdCancel_Click);
    connect(ui.cmdAddToGroup, &QPushButton::clicked, this, &frmSubscriber::cmdAddToGroup_Click);
    connect(ui.cmdRemove, &QPushButton::clicked, this, &frmSubscriber::cmdRemove_Click);
    connect(ui.cmdEmail, &QPushButton::clicked, this, &frmSubscriber::cmdEmail_Click);
    connect(ui.cmdUnsubscribe, &QPushButton::clicked, this, &frmSubscriber::cmdUnsubscribe_Click);
    connect(ui.cmdReSubscribe, &QPushButton::clicked, this, &frmSubscriber::cmdReSubscribe_Click);
    connect(ui.cmdHelp, &QPushButton::clicked, this, &frmSubscriber::cmdHelp_Click);
    connect(ui.tabMain, &MyTab::AfterTabChange, this, &frmSubscriber::tabMain_AfterTabChange);
    connect(ui.picInfo, &PictureBox::Paint, this, &frmSubscriber::picInfo_Paint);
    connect(ui.txtEmail, &QLineEdit::textChanged, this, &frmSubscriber::txtEmail_Change);
    connect(ui.VScroll1, &QScrollBar::valueChanged, this, &frmSubscriber::VScroll1_Change);
    modExtLib::InstallKeyFilter(ui.cboMonth, modExtLib::FilterWhole);
    modExtLib::InstallKeyFilter(ui.cboDay, modExtLib::FilterWhole);
    // This reaches only the widgets that exist now. The boxes LoadFields makes later have to be
    // passed to watch one by one, or they would get no select-all and no scrolling into view.
    for (QWidget *control : findChildren<QWidget *>())
        watch(control);
}

frmSubscriber::~frmSubscriber() = default;

void frmSubscriber::setHelpHook(HelpHook hook)
{
    helpHook() = std::move(hook);
}

void frmSubscriber::watch(QWidget *control)
{
    control->installEventFilter(this);
}

// Tells the one-line boxes that select their text on entry. The search must give more than 0,
// since 0 is the template box and -1 means the control is no extra box. The Notes box is not among
// them and is handled by name in eventFilter.
bool frmSubscriber::isTextBox(QWidget *control) const
{
    const Ui::frmSubscriber &ui = *m_ui;
    return control == ui.txtFullName || control == ui.txtFirstName || control == ui.txtLastName
        || control == ui.txtEmail || control == ui.txtGreeting || m_txtExtra.indexOf(qobject_cast<QLineEdit *>(control)) > 0;
}

// ---- Loading and unloading ------------------------------------------------------------------

void frmSubscriber::showEvent(QShowEvent *event)
{
    // A dialog can be shown more than once, and loading again would overwrite what was typed and
    // add the extra rows twice. The flag is set only after Form_Load, as tabMain_AfterTabChange
    // uses it to leave the focus alone while loading.
    if (!m_bLoaded) {
        Form_Load();
        m_bLoaded = true;
    }
    QDialog::showEvent(event);
}

// Fills the dialog step by step, and the order matters: title, history, buttons and boxes all read
// EmailAddress or the names, which the last step empties. A return inside a step ends that step
// only, not the loading.
void frmSubscriber::Form_Load()
{
    Ui::frmSubscriber &ui = *m_ui;
    ErrorTrap trap(trapName("Form_Load"));
    trap.steps({
        [&] {
            const bool blank = FirstName.isEmpty() && LastName.isEmpty() && EmailAddress.isEmpty();
            setWindowTitle(blank ? QStringLiteral("New Member") : QStringLiteral("Edit Member"));
        },
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { ui.txtNotes->setPlainText(Notes); },
        [&] {
            ui.cboBouncebackCount->clear();
            ui.cboBouncebackCount->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
            // A count the list has no entry for keeps an entry of its own, so that confirming
            // the member does not change it.
            if (BouncebackCount > 2)
                ui.cboBouncebackCount->addItem(QString::number(BouncebackCount));
        },
        [&] {
            ui.tabMain->setNumberOfTabs(3);
            ui.tabMain->setCaption(0, QStringLiteral("Subscription Info"));
            ui.tabMain->setCaption(1, QStringLiteral("Notes"));
        },
        [&] {
            // A stored member gets four tabs and Groups is number 3; a new one has no history, so
            // it gets three and Groups is number 2. Other code must therefore find a tab by its
            // caption, not by its number.
            if (MemberID > 0) {
                ui.tabMain->setNumberOfTabs(4);
                ui.tabMain->setCaption(2, QStringLiteral("Publications Received"));
                ui.tabMain->setCaption(3, QStringLiteral("Groups"));
                return;
            }
            ui.tabMain->setCaption(2, QStringLiteral("Groups"));
            // A new member can arrive with a group already chosen, GroupID as its key and Groups
            // as its name. It becomes a selected row of the list, and Groups is emptied because on
            // OK the same field carries group keys instead.
            if (GroupID > 0) {
                ui.tabMain->setActiveTab(2);
                auto *item = new QTreeWidgetItem(ui.lvwGroup);
                item->setText(0, Groups);
                item->setData(0, Qt::UserRole, GroupID);
                ui.lvwGroup->setCurrentItem(item);
                item->setSelected(true);
                Groups.clear();
            }
        },
        [&] {
            // A count of 0 hides the box and its label, but the entry is still selected, so OK
            // reads 0 back. With a count of 5 the list is 0, 1, 2, 5 and the entry found is number
            // 3.
            const bool shown = BouncebackCount != 0;
            ui.Label1_6->setVisible(shown);
            ui.cboBouncebackCount->setVisible(shown);
            const int entry = ui.cboBouncebackCount->findText(QString::number(BouncebackCount));
            ui.cboBouncebackCount->setCurrentIndex(entry);
        },
        [&] {
            if (Fields.isEmpty())
                return;
            // The tab count before growing is also the number of the new last tab: 4 tabs become 5
            // and the caption goes to number 4. A member without extra fields gets no such tab.
            const int tab = ui.tabMain->NumberOfTabs();
            ui.tabMain->setNumberOfTabs(tab + 1);
            ui.tabMain->setCaption(tab, QStringLiteral("Other Data"));
            LoadFields();
        },
        [&] { loadHistory(); },
        [&] { loadGroups(); },
        [&] {
            ui.cmdReSubscribe->setVisible(!EmailAddress.isEmpty() && !Subscribed);
            ui.cmdUnsubscribe->setVisible(Subscribed);
            ui.cmdEmail->setVisible(modExtLib::IsValidEmail(EmailAddress));
        },
        [&] {
            ui.cboMonth->clear();
            ui.cboDay->clear();
            for (int m = 1; m <= 12; ++m)
                ui.cboMonth->addItem(QString::number(m));
            for (int d = 1; d <= 31; ++d)
                ui.cboDay->addItem(QString::number(d));
            // Zero stands for no birthday and shows as an empty box, which cmdOK_Click turns back
            // into 0.
            ui.cboMonth->setEditText(BirthMonth > 0 ? QString::number(BirthMonth) : QString());
            ui.cboDay->setEditText(BirthDay > 0 ? QString::number(BirthDay) : QString());
        },
        [&] {
            // A name stored longer than its field (as earlier imports kept one) is shown whole,
            // never cut by its box: OK tells it until it is shortened.
            showWhole(ui.txtFullName, FullName);
            showWhole(ui.txtFirstName, FirstName);
            showWhole(ui.txtLastName, LastName);
            showWhole(ui.txtGreeting, Greeting);
            ui.txtEmail->setText(EmailAddress);
            txtEmail_Change(); // also for an empty address, which sets no text
            // The address as loaded is kept apart, since EmailAddress is emptied below.
            // CheckMember goes back to it after a duplicate and looks it up in the Excluded list.
            m_sEmail = EmailAddress;
            ui.chkTextOnly->setChecked(TextOnly == 1);
        },
        [&] {
            // From here on the boxes hold the data and these fields stay empty until OK fills them
            // again. After Cancel they are still empty, so they do not show the member as it was.
            // This step must stay last.
            FirstName.clear();
            LastName.clear();
            EmailAddress.clear();
            Greeting.clear();
            TextOnly = 0;
        },
    });
}

void frmSubscriber::loadHistory()
{
    QTreeWidget *list = m_ui->lvwHistory;
    list->clear();
    list->setColumnCount(3);
    list->setHeaderLabels({QStringLiteral("Publication"), QStringLiteral("Created"), QStringLiteral("Sent")});
    list->setColumnWidth(0, list->fontMetrics().horizontalAdvance(QStringLiteral("  ") + QString(26, QLatin1Char('X'))
                                                                  + QStringLiteral("  ")));
    // Sent issues are found by address and not by MemberID, so this has to run while EmailAddress
    // still holds the loaded value. The newest sending comes first.
    const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
        QStringLiteral("SELECT i.IssueName, i.IssueDate, im.[When] FROM IssueMember im "
                       "INNER JOIN Issue i ON im.IssueID = i.IssueID WHERE im.Email = ? ORDER BY im.[When] DESC"),
        {EmailAddress});
    // A missing or unreadable date gives an empty cell.
    auto shortDate = [](const QVariant &value) {
        const QDateTime when = VB::FromIsoDateTime(value.toString());
        return when.isValid() ? VB::FormatDate(when, QStringLiteral("Short Date")) : QString();
    };
    for (const QSqlRecord &r : rows) {
        auto *item = new QTreeWidgetItem(list);
        item->setText(0, modExtLib::ValueOrDefault(r.value(0), QString()).toString());
        item->setText(1, shortDate(r.value(1)));
        item->setText(2, shortDate(r.value(2)));
    }
}

// Adds the stored groups below whatever the list already holds. It does not clear the list,
// because Form_Load may have put the chosen group of a new member there just before.
void frmSubscriber::loadGroups()
{
    QTreeWidget *list = m_ui->lvwGroup;
    list->setColumnCount(1);
    list->setHeaderLabels({QStringLiteral("Group Name")});
    list->setColumnWidth(0, list->fontMetrics().horizontalAdvance(QStringLiteral("  Group Name ") + QString(18, QLatin1Char('X'))
                                                                  + QStringLiteral("  ")));
    const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
        QStringLiteral("SELECT g.GroupName, g.GroupID FROM [Group] g INNER JOIN GroupMember gm ON g.GroupID = gm.GroupID "
                       "WHERE gm.MemberID = ? ORDER BY g.GroupName"),
        {MemberID});
    for (const QSqlRecord &r : rows) {
        auto *item = new QTreeWidgetItem(list);
        item->setText(0, modExtLib::ValueOrDefault(r.value(0), QString()).toString());
        // The key travels with the row, hidden from the user; cmdOK_Click collects the keys from
        // here, not the names.
        item->setData(0, Qt::UserRole, r.value(1).toInt());
    }
}

// Makes one box and one caption for each entry of Fields, in two passes: first every row at its
// height, then the common left edge, which is known only when the widest caption is.
void frmSubscriber::LoadFields()
{
    ErrorTrap::call(trapName("LoadFields"), [&] {
        QLineEdit *templateBox = m_txtExtra.first();
        QLabel *templateCaption = m_labExtra.first();
        QFrame *frame = m_ui->fraExtra;
        for (const QString &entry : Fields.split(EntrySeparator)) {
            const QStringList parts = entry.split(PartSeparator);
            // The template makes the first n equal to 1, so that row stands at height 0 and the
            // third, with n = 3, at 780 twips.
            const int n = int(m_txtExtra.size());
            auto *box = new QLineEdit(frame);
            box->setObjectName(QStringLiteral("txtExtra_%1").arg(n));
            box->setGeometry(templateBox->x(), Twips::toPixelsY((n - 1) * RowPitchTwips), templateBox->width(),
                             templateBox->height());
            box->setText(parts.value(1));
            // A widget added to a parent that is already visible stays hidden until it is shown,
            // and loading happens during the show.
            box->show();
            // value() gives an empty text for a part that is absent, so a short entry still makes
            // a row. Type 4 limits the keys to whole numbers and type 7 to decimals; the others
            // take any text. The type itself is kept unchanged for writing back.
            const QString type = parts.value(2);
            if (type == QLatin1String("4"))
                modExtLib::InstallKeyFilter(box, modExtLib::FilterWhole);
            else if (type == QLatin1String("7"))
                modExtLib::InstallKeyFilter(box, modExtLib::FilterDecimal);
            auto *caption = new QLabel(frame);
            caption->setObjectName(QStringLiteral("labExtra_%1").arg(n));
            caption->setText(parts.value(0));
            caption->setAttribute(Qt::WA_TranslucentBackground);
            caption->adjustSize();
            caption->move(templateCaption->x(), box->y() + Twips::toPixelsY(75));
            caption->show();
            m_txtExtra << box;
            m_labExtra << caption;
            m_extraType << type;
            watch(box);
            const int bottom = box->y() + box->height();
            // The frame is stretched to end at this box, so each later row overflows it again and
            // raises the maximum. Ten rows leave the maximum at 3, where rows 4 to 10 are in view.
            if (bottom > frame->height()) {
                frame->resize(frame->width(), bottom);
                m_ui->VScroll1->setMaximum(n - RowsInView);
                m_ui->VScroll1->setVisible(true);
            }
        }
        // The boxes stand in one column where the template's stands, or past the widest caption
        // when that is wider, keeping their right edge.
        int boxLeft = templateBox->x();
        for (int i = 1; i < m_labExtra.size(); ++i)
            boxLeft = qMax(boxLeft, m_labExtra[i]->x() + m_labExtra[i]->width() + Twips::toPixelsX(75));
        const int boxRight = templateBox->x() + templateBox->width();
        for (int i = 1; i < m_txtExtra.size(); ++i) {
            QLineEdit *box = m_txtExtra[i];
            // The right edge stays where the template's is, so a wider caption makes the boxes
            // narrower. They never get below 1500 twips, and only then does the right edge move
            // out.
            box->setGeometry(boxLeft, box->y(), qMax(Twips::toPixelsX(1500), boxRight - boxLeft), box->height());
        }
    });
}

// OK, Cancel, Escape and the close button all end here, so the position is saved in this one
// place. The flag limits that to one time and also stops eventFilter, so a box losing the focus
// during closing starts no more checks.
void frmSubscriber::done(int result)
{
    if (!m_bUnloaded) {
        m_bUnloaded = true;
        Form_Unload();
    }
    QDialog::done(result);
}

void frmSubscriber::Form_Unload()
{
    ErrorTrap::call(trapName("Form_Unload"), [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
}

// ---- The address check, OK and Cancel --------------------------------------------------------

bool frmSubscriber::CheckMember()
{
    // Stays false unless the check runs to its end, so an error on the way counts as a refusal.
    bool accepted = false;
    ErrorTrap::call(trapName("CheckMember"), [&] {
        const Db &db = modBrevant::m_oMainDatabase;
        // Blanks around an address are no part of it: " a@b.com" is "a@b.com" here too.
        const QString typed = m_ui->txtEmail->text().trimmed();
        const std::optional<qint32> owner = modMembers::FindByEmail(db, MailingListID, typed);
        // The member's own stored address is no duplicate, hence the comparison with MemberID.
        // Text that is not a valid address is not reported here.
        if (owner && *owner != MemberID && modExtLib::IsValidEmail(typed)) {
            MessageBox::show(QStringLiteral("The email address that you've entered already belongs to another member of "
                                            "your mailing list. No duplicate email address is allowed in the mailing list."),
                             MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Duplicate Email Address"), this);
            // The box goes back to the address the dialog was opened with, not to the one typed
            // before the last.
            m_ui->txtEmail->setText(m_sEmail);
            m_ui->txtEmail->setFocus();
            return;
        }
        const QString start = m_sEmail.trimmed();
        if (typed == start) {
            // This check runs on leaving the address box and again at OK. Remembering the address
            // that got a Yes keeps the second run from asking again, while a different address
            // brings the question back. Returning to the starting address drops the answer, as
            // nothing is left to change.
            m_sExclusionTarget.clear();
        } else if (typed != m_sExclusionTarget && !start.isEmpty() && modExtLib::IsValidEmail(typed)
                   && modMembers::IsExcluded(db, MailingListID, start)) {
            // Carried over when the member is stored, never to an address that cannot be sent to.
            const int answer = MessageBox::show(
                QStringLiteral("The email address that you've changed is also referenced in the Excluded list. Would you "
                               "like to change the email address in the Excluded list to this new value now?"),
                MessageBox::YesNo | MessageBox::Question, QStringLiteral("Excluded Email Address"), this);
            if (answer == MessageBox::Yes)
                m_sExclusionTarget = typed;
            else
                m_sExclusionTarget.clear();
        }
        accepted = true;
    });
    return accepted;
}

// Checks the names in the order of the table and stops at the first that is too long, with the
// focus in its box. A name of exactly the permitted length passes. It is needed because showWhole
// may have raised a box above that length.
bool frmSubscriber::NamesFit()
{
    const struct {
        QLineEdit *box;
        int size;
        const char *field;
    } names[] = {{m_ui->txtFullName, modMemberFields::FullNameSize, "full name"},
                 {m_ui->txtFirstName, modMemberFields::FirstNameSize, "first name"},
                 {m_ui->txtLastName, modMemberFields::LastNameSize, "last name"},
                 {m_ui->txtGreeting, modMemberFields::GreetingSize, "greeting"}};
    for (const auto &n : names) {
        if (n.box->text().size() <= n.size)
            continue;
        MessageBox::show(QStringLiteral("The %1 is longer than the %2 characters a member's %1 may have. Please shorten it.")
                             .arg(QLatin1String(n.field), QString::number(n.size)),
                         MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Name Too Long"), this);
        n.box->setFocus();
        return false;
    }
    return true;
}

// Writes the boxes back into the fields and closes. Nothing is copied until both checks pass, so a
// refusal leaves the dialog open. Closing is the last step, because the fields must be complete
// when the dialog returns.
void frmSubscriber::cmdOK_Click()
{
    Ui::frmSubscriber &ui = *m_ui;
    ErrorTrap trap(trapName("cmdOK_Click"));
    bool checked = false;
    // The lengths come first, so a name that is too long is told before the database is searched
    // or the Excluded question is asked.
    if (!trap.run([&] { checked = NamesFit() && CheckMember(); }) || !checked)
        return;
    trap.steps({
        [&] { Notes = ui.txtNotes->toPlainText(); },
        [&] { BouncebackCount = VB::TryCLng(ui.cboBouncebackCount->currentText()).value_or(0); },
        [&] {
            FullName = ui.txtFullName->text();
            FirstName = ui.txtFirstName->text();
            LastName = ui.txtLastName->text();
            // Trimmed as in CheckMember, so the address stored is the one that was checked and the
            // comparison for ExcludedEmail below can match.
            EmailAddress = ui.txtEmail->text().trimmed();
            Greeting = ui.txtGreeting->text();
        },
        [&] { TextOnly = ui.chkTextOnly->isChecked() ? 1 : 0; },
        [&] {
            const QString month = ui.cboMonth->currentText();
            // A day counts only together with a month: an empty month and day 12 give 0 and 0,
            // while month 3 and an empty day give 3 and 0.
            if (VB::IsNumeric(month)) {
                BirthMonth = VB::TryCLng(month).value_or(0);
                BirthDay = VB::TryCLng(ui.cboDay->currentText()).value_or(0);
            } else {
                BirthMonth = 0;
                BirthDay = 0;
            }
        },
        [&] {
            QStringList ids;
            for (int i = 0; i < ui.lvwGroup->topLevelItemCount(); ++i)
                ids << QString::number(ui.lvwGroup->topLevelItem(i)->data(0, Qt::UserRole).toInt());
            // On the way out Groups holds the keys of all rows, one per line, such as 4 and 17 on
            // two lines. An empty list gives an empty text. GroupID is set to 0 next, as a group
            // chosen beforehand is by now one of these rows.
            Groups = ids.join(QStringLiteral("\r\n"));
        },
        [&] { GroupID = 0; },
        [&] {
            QStringList entries;
            // Starts at 1 to leave out the template. Captions and types go back as they came, so
            // only the value of an entry can differ.
            for (int n = 1; n < m_txtExtra.size(); ++n)
                entries << m_labExtra.at(n)->text() + PartSeparator + m_txtExtra.at(n)->text() + PartSeparator
                        + m_extraType.at(n);
            Fields = entries.join(EntrySeparator);
        },
        [&] { ExcludedEmail = (!m_sExclusionTarget.isEmpty() && m_sExclusionTarget == EmailAddress) ? EmailAddress : QString(); },
        [&] { done(QDialog::Accepted); },
    });
}

void frmSubscriber::cmdCancel_Click()
{
    ErrorTrap::call(trapName("cmdCancel_Click"), [&] { done(QDialog::Rejected); });
}

// ---- Tabs and the info panel -----------------------------------------------------------------

void frmSubscriber::tabMain_AfterTabChange(int tab)
{
    Ui::frmSubscriber &ui = *m_ui;
    ErrorTrap::call(trapName("tabMain_AfterTabChange"), [&] {
        // All panes are hidden first and one is shown by its caption, because the numbers differ
        // between a new and a stored member.
        for (QWidget *pane : {static_cast<QWidget *>(ui.picInfo), static_cast<QWidget *>(ui.fraHistory),
                              static_cast<QWidget *>(ui.fraGroup), ui.picExtra, static_cast<QWidget *>(ui.fraNotes)})
            pane->setVisible(false);
        const QString caption = ui.tabMain->Caption(tab);
        if (caption == QLatin1String("Subscription Info")) {
            ui.picInfo->setVisible(true);
        } else if (caption == QLatin1String("Notes")) {
            ui.fraNotes->setVisible(true);
            // While loading, the focus is left where it is.
            if (m_bLoaded)
                ui.txtNotes->setFocus();
        } else if (caption == QLatin1String("Publications Received")) {
            ui.fraHistory->setVisible(true);
        } else if (caption == QLatin1String("Groups")) {
            ui.fraGroup->setVisible(true);
        } else if (caption == QLatin1String("Other Data")) {
            ui.picExtra->setVisible(true);
        }
    });
}

QList<std::pair<QString, QString>> frmSubscriber::infoRows()
{
    // A missing entry date becomes today, and it stays in the EntryDate field rather than only in
    // the row shown.
    if (EntryDate.isNull())
        EntryDate = Clock::now().date();
    QString method;
    switch (Source) {
    case 0: method = QStringLiteral("Subscribed by sending a subscription email"); break;
    case 1: method = QStringLiteral("Entered manually"); break;
    case 2: method = QStringLiteral("Imported from a text file"); break;
    // An unknown source leaves the method empty, but its row is still shown.
    default: break;
    }
    QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("Entry Date:"), VB::FormatDate(EntryDate, QStringLiteral("Short Date"))},
        {QStringLiteral("Method of Entry:"), method},
    };
    // 30 December 1899 is the zero of Visual Basic dates, so a removal date on it counts as none
    // and gets no row.
    if (RemovalDate.isValid() && RemovalDate > QDate(1899, 12, 30))
        rows.push_back({QStringLiteral("Removal Date:"), VB::FormatDate(RemovalDate, QStringLiteral("Short Date"))});
    return rows;
}

void frmSubscriber::picInfo_Paint(QPainter *painter)
{
    ErrorTrap::call(trapName("picInfo_Paint"), [&] {
        painter->fillRect(m_ui->picInfo->rect(), palette().color(QPalette::Base));
        painter->setFont(font());
        painter->setPen(palette().color(QPalette::Text));
        const QFontMetrics metrics(font());
        const QList<std::pair<QString, QString>> rows = infoRows();
        // The values stand 1500 twips in, or a space past the widest label when that is wider.
        int valueLeft = Twips::toPixelsX(1500);
        for (const auto &row : rows)
            valueLeft = qMax(valueLeft, metrics.horizontalAdvance(row.first + QLatin1Char(' ')));
        int top = 0;
        for (const auto &[label, value] : rows) {
            // drawText takes the baseline and not the top of the line, so the ascent is added;
            // without it the first row would be cut off above the panel.
            painter->drawText(0, top + metrics.ascent(), label);
            painter->drawText(valueLeft, top + metrics.ascent(), value);
            top += metrics.height();
        }
    });
}

// ---- Birthday boxes --------------------------------------------------------------------------

void frmSubscriber::checkMonth()
{
    const std::optional<double> month = typedNumber(m_ui->cboMonth->currentText());
    if (!month)
        return;
    // 0 and 12 pass, 13 and -1 are refused and the box is emptied. The return leaves the day
    // unchecked, so a wrong month gives one message and not two.
    if (*month > 12 || *month < 0) {
        m_ui->cboMonth->setFocus();
        MessageBox::show(QStringLiteral("The value that you've entered is not a valid month."),
                         MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Invalid Month"), this);
        m_ui->cboMonth->setEditText(QString());
        return;
    }
    // A day typed before the month must still fit it: no 31st of February.
    checkDay();
}

void frmSubscriber::checkDay()
{
    const std::optional<double> day = typedNumber(m_ui->cboDay->currentText());
    const std::optional<double> month = typedNumber(m_ui->cboMonth->currentText());
    // Without a month the day cannot be judged yet; checkMonth calls this again once there is one.
    // Day 31 typed first is refused when month 4 follows, while day 29 with month 2 stays.
    if (!day || !month)
        return;
    if (*day > lastDayOfMonth(*month) || *day < 0) {
        m_ui->cboDay->setFocus();
        MessageBox::show(QStringLiteral("The value that you've entered is not a valid day."),
                         MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Invalid Day"), this);
        m_ui->cboDay->setEditText(QString());
    }
}

void frmSubscriber::cboMonth_LostFocus()
{
    ErrorTrap::call(trapName("cboMonth_LostFocus"), [&] { checkMonth(); });
}

void frmSubscriber::cboDay_LostFocus()
{
    ErrorTrap::call(trapName("cboDay_LostFocus"), [&] { checkDay(); });
}

// ---- Groups ----------------------------------------------------------------------------------

void frmSubscriber::cmdAddToGroup_Click()
{
    ErrorTrap::call(trapName("cmdAddToGroup_Click"), [&] {
        frmSelectGroups picker(this);
        picker.MailingListID = MailingListID;
        picker.exec();
        // No group chosen leaves the list as it is. A group already listed, compared by name, is
        // not added twice. The new row lives in the list only until OK writes its key into Groups.
        if (picker.GroupID <= 0)
            return;
        QTreeWidget *list = m_ui->lvwGroup;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == picker.GroupName)
                return;
        auto *item = new QTreeWidgetItem(list);
        item->setText(0, picker.GroupName);
        item->setData(0, Qt::UserRole, picker.GroupID);
    });
}

void frmSubscriber::cmdRemove_Click()
{
    ErrorTrap::call(trapName("cmdRemove_Click"), [&] {
        QTreeWidget *list = m_ui->lvwGroup;
        const QList<QTreeWidgetItem *> selected = list->selectedItems();
        if (selected.isEmpty())
            return;
        QTreeWidgetItem *item = selected.first();
        // The second button, No, is the default, so pressing Enter by habit removes nothing.
        const int answer = MessageBox::show(QStringLiteral("Are you certain that you want to remove ")
                                                + m_ui->txtFirstName->text() + QStringLiteral(" from the ") + item->text(0)
                                                + QStringLiteral(" group?"),
                                            MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                            QStringLiteral("Remove from Group?"), this);
        if (answer == MessageBox::Yes)
            delete item;
    });
}

// ---- Buttons ---------------------------------------------------------------------------------

void frmSubscriber::cmdEmail_Click()
{
    ErrorTrap::call(trapName("cmdEmail_Click"), [&] {
        const QString address = m_ui->txtEmail->text();
        if (modExtLib::IsValidEmail(address)) {
            // Without a mail program the desktop opens nothing; the user is told instead.
            if (!ShellOpen::open(QStringLiteral("mailto:") + address.trimmed()))
                MessageBox::show(QStringLiteral("No email program is set up on this computer to create the message."),
                                 MessageBox::OKOnly | MessageBox::Information, QStringLiteral("Create Email"), this);
            return;
        }
        MessageBox::show(QStringLiteral("The email address named doesn't appear valid."),
                         MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Invalid Email Address"), this);
    });
}

void frmSubscriber::cmdUnsubscribe_Click()
{
    ErrorTrap::call(trapName("cmdUnsubscribe_Click"), [&] {
        Subscribed = false;
        cmdOK_Click();
    });
}

void frmSubscriber::cmdReSubscribe_Click()
{
    ErrorTrap::call(trapName("cmdReSubscribe_Click"), [&] {
        ReSubscribed = true;
        Subscribed = true;
        cmdOK_Click();
    });
}

void frmSubscriber::cmdHelp_Click()
{
    ErrorTrap::call(trapName("cmdHelp_Click"), [&] {
        // A hook, when set, takes the place of the help window and gets the same topic.
        if (helpHook())
            helpHook()(HelpTopic);
        else
            modBrevant::ShowHelp(HelpTopic);
    });
}

// ---- Text boxes ------------------------------------------------------------------------------

void frmSubscriber::txtEmail_Change()
{
    ErrorTrap::call(trapName("txtEmail_Change"), [&] {
        const QString text = m_ui->txtEmail->text();
        const bool valid = modExtLib::IsValidEmail(text);
        m_ui->cmdEmail->setVisible(valid);
        // OK is open for a valid address or none at all, so a member without an address can be
        // saved, while a half-typed one such as "a@" disables the button.
        m_ui->cmdOK->setEnabled(valid || text.isEmpty());
    });
}

void frmSubscriber::txtEmail_LostFocus()
{
    ErrorTrap::call(trapName("txtEmail_LostFocus"), [&] {
        // After a refusal CheckMember has already put the old address and the focus back, so the
        // box is not touched again.
        if (!CheckMember())
            return;
        const QString trimmed = m_ui->txtEmail->text().trimmed();
        m_ui->txtEmail->setText(trimmed);
        m_ui->cmdEmail->setVisible(modExtLib::IsValidEmail(trimmed));
    });
}

void frmSubscriber::txtFullName_LostFocus()
{
    Ui::frmSubscriber &ui = *m_ui;
    ErrorTrap::call(trapName("txtFullName_LostFocus"), [&] {
        const QString full = ui.txtFullName->text();
        // An address typed into the name box is moved to the address box, and the focus returns
        // for the name itself.
        if (modExtLib::IsValidEmail(full)) {
            ui.txtEmail->setText(full);
            ui.txtFullName->clear();
            // The full name is split only while first and last name are both empty, so names
            // already entered or corrected are not overwritten. The greeting is replaced along
            // with them.
            ui.txtFullName->setFocus();
        } else if (ui.txtFirstName->text().isEmpty() && ui.txtLastName->text().isEmpty()) {
            clsName name;
            name.setMyName(full);
            showWhole(ui.txtFirstName, name.GivenName());
            showWhole(ui.txtGreeting, name.Greeting());
            showWhole(ui.txtLastName, name.Last());
        }
    });
}

void frmSubscriber::txtFirstName_LostFocus()
{
    Ui::frmSubscriber &ui = *m_ui;
    ErrorTrap::call(trapName("txtFirstName_LostFocus"), [&] {
        const QString first = ui.txtFirstName->text();
        // An address typed here is moved as well, and the first name is made anew from the full
        // name. Otherwise the name only supplies a greeting, and only when there is none yet.
        if (modExtLib::IsValidEmail(first)) {
            ui.txtEmail->setText(first);
            clsName name;
            name.setMyName(ui.txtFullName->text());
            showWhole(ui.txtFirstName, name.GivenName());
            ui.txtFirstName->setFocus();
        } else if (ui.txtGreeting->text().isEmpty()) {
            showWhole(ui.txtGreeting, clsName::GreetingFor(first));
        }
    });
}

// Scrolls a row into view when the focus reaches it. At bar value v the rows v + 1 to v + 7 are
// visible: with v = 4, row 3 sets the bar to 2 and becomes the top row, and with v = 0, row 9 sets
// it to 2 and becomes the bottom one.
void frmSubscriber::txtExtra_GotFocus(int row)
{
    ErrorTrap::call(trapName("txtExtra_GotFocus"), [&] {
        QScrollBar *bar = m_ui->VScroll1;
        if (bar->isHidden()) // all rows fit
            return;
        const int value = bar->value();
        if (row <= value)
            bar->setValue(row - 1);
        else if (row >= RowsInView)
            bar->setValue(row - RowsInView);
    });
}

void frmSubscriber::VScroll1_Change()
{
    ErrorTrap::call(trapName("VScroll1_Change"), [&] {
        // The frame moves up as the bar goes down, hence the minus. The place is worked out from
        // the bar value each time and not added to the last one, so rounding cannot pile up.
        m_ui->fraExtra->move(m_ui->fraExtra->x(), -Twips::toPixelsY(RowPitchTwips * m_ui->VScroll1->value()));
    });
}

// ---- Keys and focus --------------------------------------------------------------------------

bool frmSubscriber::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    if (!control || m_bUnloaded)
        return QDialog::eventFilter(watched, event);
    Ui::frmSubscriber &ui = *m_ui;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier
            && (isTextBox(control) || control == ui.txtNotes)) {
            modExtLib::SelectAllText(control, true);
            return true;
        }
        // Enter checks the birthday box in place. The key stops here, so it does not also press
        // the default button and close the dialog.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (control == ui.cboMonth || control == ui.cboDay)) {
            control == ui.cboMonth ? cboMonth_LostFocus() : cboDay_LostFocus();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
        // Help opens when F1 is let go, and repeats from a held key are ignored, so one press
        // opens it once.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1 && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
            cmdHelp_Click();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (isTextBox(control))
            control->setProperty("Tag", QStringLiteral("m"));
        break;
    case QEvent::FocusIn:
        if (isTextBox(control)) {
            modExtLib::SelectAllText(control);
            const int row = m_txtExtra.indexOf(qobject_cast<QLineEdit *>(control));
            if (row > 0)
                txtExtra_GotFocus(row);
        } else if (control == ui.txtNotes) {
            // While Notes has the focus, OK is not the default button, as Enter belongs to the
            // text there. Leaving the box makes it the default again.
            ui.cmdOK->setDefault(false);
        }
        break;
    case QEvent::FocusOut: {
        // Only the focus moving within the dialog counts as leaving a box, not the dialog
        // losing the focus to a message box or a drop-down list.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (isTextBox(control))
            control->setProperty("Tag", QString());
        if (control == ui.txtNotes)
            ui.cmdOK->setDefault(true);
        else if (control == ui.txtEmail)
            txtEmail_LostFocus();
        else if (control == ui.txtFullName)
            txtFullName_LostFocus();
        else if (control == ui.txtFirstName)
            txtFirstName_LostFocus();
        else if (control == ui.cboMonth)
            cboMonth_LostFocus();
        else if (control == ui.cboDay)
            cboDay_LostFocus();
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
