/*
 * Builds a member filter from lines of readable text and turns them into one condition for a
 * query. Form_Load reads the Member fields and their types, cmdAdd_Click writes lines such as
 * "Look for smith in Email", and cmdOK_Click takes each line apart again and has LineCondition
 * check and translate it by the field's type. The list's text is thus the only record of the
 * criteria, and ItemCriteria carries it to the next showing. Callers set MailingListID and
 * GroupID, call showModal() and then read Criteria; a GroupID of -10 leaves out the choice of a
 * group view.
 */
#include "main/members/frmSelectMember.h"

#include "platform/MessageBox.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Registry.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// cmdAdd_Click joins lines from these pieces and cmdOK_Click splits them at the same ones, so both
// depend on the exact text and blanks. Lines kept in ItemCriteria hold them too.
const QString LinePrefix = QStringLiteral("Look for ");
const QString LineMiddle = QStringLiteral(" in ");
const QString Joiner = QStringLiteral(", and");
const QString SettingsKey = QStringLiteral("Software\\BVN\\2.0\\Settings");
const QString LastSearchField = QStringLiteral("Last Search Field");

// Decides only what the combo box shows. Fields left out here still have their type in m_types.
bool fieldOffered(const QString &name)
{
    return !name.startsWith(QLatin1Char('_')) && name != QLatin1String("MailingListID") && name != QLatin1String("MemberID") &&
           name != QLatin1String("DateOfBirth");
}

// A field name as the member conditions take it: bare when it is a plain word, else in brackets.
QString fieldRef(const QString &field)
{
    // Static, so the pattern is compiled once. Email becomes Member.Email, while Last Name becomes
    // Member.[Last Name].
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return QStringLiteral("Member.") + (plain.match(field).hasMatch() ? field : QLatin1Char('[') + field + QLatin1Char(']'));
}

// Puts ", and" after each line that has a successor. With lastToo the last line gets it as well,
// which is right just before another is added; without it the last line loses it, as needed after
// a removal. The endsWith tests make repeated calls harmless.
void endLines(QListWidget *list, bool lastToo)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        const bool last = i == list->count() - 1;
        if (last && !lastToo) {
            if (item->text().endsWith(Joiner))
                item->setText(item->text().left(item->text().size() - Joiner.size()));
        } else if (!item->text().endsWith(Joiner)) {
            item->setText(item->text() + Joiner);
        }
    }
}

}

// Creates the controls in code and fills none of them; that is left to Form_Load. The order of
// creation is also the Tab order, so moving a block changes it.
frmSelectMember::frmSelectMember(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectMember"));
    setWindowTitle(QStringLiteral("Filter Members"));
    auto *layout = new QGridLayout(this);
    auto *lookFor = new QLabel(QStringLiteral("&Look for"), this);
    lookFor->setObjectName(QStringLiteral("Label1"));
    m_txtValue = new QLineEdit(this);
    m_txtValue->setObjectName(QStringLiteral("txtValue"));
    lookFor->setBuddy(m_txtValue);
    auto *in = new QLabel(QStringLiteral("i&n"), this);
    in->setObjectName(QStringLiteral("Label2"));
    m_cboFields = new QComboBox(this);
    m_cboFields->setObjectName(QStringLiteral("cboFields"));
    in->setBuddy(m_cboFields);
    m_cmdAdd = new QPushButton(QStringLiteral("Add to &Criteria"), this);
    m_cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    // Enter adds the typed text as a line instead of closing the window. The other buttons give up
    // autoDefault, or they would take over Enter whenever they had the focus.
    m_cmdAdd->setDefault(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_cmdRemove = new QPushButton(QStringLiteral("&Remove Criteria"), this);
    m_cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    m_cmdRemove->setAutoDefault(false);
    m_cmdClear = new QPushButton(QStringLiteral("Cl&ear All Criteria"), this);
    m_cmdClear->setObjectName(QStringLiteral("cmdClear"));
    m_cmdClear->setAutoDefault(false);
    m_labView = new QLabel(QStringLiteral("&View"), this);
    m_labView->setObjectName(QStringLiteral("labView"));
    m_cboGroupView = new QComboBox(this);
    m_cboGroupView->setObjectName(QStringLiteral("cboGroupView"));
    m_cboGroupView->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_labView->setBuddy(m_cboGroupView);
    m_cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    auto *help = new QPushButton(QStringLiteral("&Help <F1>"), this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setAutoDefault(false);
    for (QPushButton *b : {m_cmdAdd, m_cmdOK, m_cmdRemove, m_cmdClear})
        b->setEnabled(false);

    auto *side = new QVBoxLayout;
    side->addWidget(m_cmdRemove);
    side->addWidget(m_cmdClear);
    side->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_labView);
    bottom->addWidget(m_cboGroupView);
    bottom->addStretch(1);
    bottom->addWidget(m_cmdOK);
    bottom->addWidget(cancel);
    bottom->addWidget(help);
    layout->addWidget(lookFor, 0, 0);
    layout->addWidget(m_txtValue, 0, 1);
    layout->addWidget(in, 0, 2);
    layout->addWidget(m_cboFields, 0, 3);
    layout->addWidget(m_cmdAdd, 0, 4);
    layout->addWidget(m_list, 1, 0, 1, 4);
    layout->addLayout(side, 1, 4);
    layout->addLayout(bottom, 2, 0, 1, 5);
    layout->setColumnStretch(1, 1);

    connect(m_txtValue, &QLineEdit::textChanged, this, &frmSelectMember::txtValue_Change);
    connect(m_cboFields, &QComboBox::currentIndexChanged, this, &frmSelectMember::cboFields_Click);
    connect(m_cmdAdd, &QPushButton::clicked, this, &frmSelectMember::cmdAdd_Click);
    // Row -1 is reported when the list loses its current row, as on clearing; ignoring it keeps
    // the buttons from being switched on for an empty list.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            List1_Click();
    });
    connect(m_cmdRemove, &QPushButton::clicked, this, &frmSelectMember::cmdRemove_Click);
    connect(m_cmdClear, &QPushButton::clicked, this, &frmSelectMember::cmdClear_Click);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmSelectMember::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &frmSelectMember::cmdHelp_Click);
    // The dialog filters its own events as well as those of its children, so F1 works wherever the
    // focus is without separate key handlers.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// The steps build on each other: the fields must be in the combo box before the remembered one can
// be looked up.
void frmSelectMember::Form_Load()
{
    ErrorTrap trap(QStringLiteral("frmSelectMember_Form_Load"));
    trap.steps({
        [&] {
            m_types.clear();
            QStringList names;
            for (const Db::Field &f : modBrevant::m_oMainDatabase.fields(QStringLiteral("Member"))) {
                // Types are kept for all fields, offered or not, because a line taken from
                // ItemCriteria may name any of them.
                m_types.insert(f.name, f.type);
                if (fieldOffered(f.name))
                    names << f.name;
            }
            names.sort(Qt::CaseInsensitive);
            // Filling an empty combo box selects its first entry, and that would run
            // cboFields_Click and overwrite the remembered field before the step below reads it.
            // The blocker lasts to the end of this step.
            const QSignalBlocker quiet(m_cboFields);
            m_cboFields->clear();
            m_cboFields->addItems(names);
            m_cboFields->setCurrentIndex(-1);
        },
        [&] {
            m_list->clear();
            // Splitting an empty string gives one empty entry, so without this test a blank line
            // would appear. Selecting row 0 afterwards runs List1_Click, which enables OK and the
            // two removal buttons.
            if (!ItemCriteria.isEmpty())
                m_list->addItems(ItemCriteria.split(QLatin1Char('\t')));
            if (m_list->count() > 0)
                m_list->setCurrentRow(0);
        },
        [&] {
            QString last = modExtLib::ReadRegValue(SettingsKey, LastSearchField).toString();
            if (last.isEmpty())
                last = QStringLiteral("Email");
            // MatchFixedString compares without regard to case. If the remembered field is gone
            // the first one is taken, and with no fields at all the box stays at -1.
            const int at = m_cboFields->findText(last, Qt::MatchFixedString);
            m_cboFields->setCurrentIndex(at >= 0 ? at : (m_cboFields->count() > 0 ? 0 : -1));
        },
        [&] {
            if (GroupID == -10) {
                m_labView->setVisible(false);
                m_cboGroupView->setVisible(false);
            } else {
                LoadGroups();
            }
        },
    });
}

// Each entry carries the value GroupID takes when it is chosen: 0 for all members, -1 for those in
// no group, otherwise the group's id.
void frmSelectMember::LoadGroups()
{
    m_cboGroupView->clear();
    m_cboGroupView->addItem(QStringLiteral("All Members"), 0);
    m_cboGroupView->addItem(QStringLiteral("All Members not in any Group"), -1);
    for (const QSqlRecord &g : modBrevant::m_oMainDatabase.rows(
             QStringLiteral("SELECT GroupID, GroupName FROM [Group] WHERE MailingListID = ? ORDER BY GroupName"), {MailingListID}))
        m_cboGroupView->addItem(QStringLiteral("'%1' Group").arg(modExtLib::ValueOrDefault(g.value(1), QString()).toString()),
                                g.value(0).toInt());
    // An id that is not in the list gives index -1 and an empty box; cmdOK_Click then leaves
    // GroupID as it was.
    m_cboGroupView->setCurrentIndex(m_cboGroupView->findData(GroupID));
}

// The way to open this dialog: exec() alone would show it without fields, lines or groups. No
// result is returned, so callers look at Criteria.
void frmSelectMember::showModal()
{
    // Loaded first, so that the window takes the size of its filled lists.
    Form_Load();
    modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
    exec();
    modExtLib::SaveFormPosition(this, modExtLib::MetricsKey);
}

void frmSelectMember::cboFields_Click()
{
    // Index -1 means no field and is not stored. The choice made by Form_Load passes through here
    // too and writes the field back.
    if (m_cboFields->currentIndex() >= 0)
        modExtLib::WriteRegValue(SettingsKey, LastSearchField, m_cboFields->currentText(), 1);
}

// Typed text alone is enough for OK, since cmdOK_Click turns it into a line when the list is
// empty. Emptying the box switches off only the add button: cmdAdd_Click clears the box right
// after adding a line, and OK has to stay available then.
void frmSelectMember::txtValue_Change()
{
    const bool any = !m_txtValue->text().isEmpty();
    m_cmdAdd->setEnabled(any);
    if (any)
        m_cmdOK->setEnabled(true);
}

void frmSelectMember::cmdAdd_Click()
{
    if (m_txtValue->text().isEmpty())
        return;
    // The present lines all get their ", and" first; the new line follows without one and is the
    // last.
    endLines(m_list, true);
    m_list->addItem(LinePrefix + m_txtValue->text() + LineMiddle + m_cboFields->currentText());
    m_txtValue->clear();
    m_txtValue->setFocus();
    m_cmdOK->setEnabled(true);
}

void frmSelectMember::List1_Click()
{
    for (QPushButton *b : {m_cmdOK, m_cmdRemove, m_cmdClear})
        b->setEnabled(true);
}

void frmSelectMember::cmdRemove_Click()
{
    QListWidgetItem *item = m_list->currentItem();
    // A row can be current without being selected, and only a selected one may be removed.
    if (!item || !item->isSelected())
        return;
    if (MessageBox::show(QStringLiteral("Are you sure that you want to remove this criteria?"), MessageBox::YesNo | MessageBox::Question,
                         QStringLiteral("Remove Criteria?"), this) != MessageBox::Yes)
        return;
    // Deleting a QListWidgetItem also takes it out of its list, which may make a neighbour
    // current. The two calls below undo that, so pressing Delete again does not remove a line
    // nobody picked.
    delete item;
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
    if (m_list->count() > 0) {
        // If the last line was removed, the one before it still ends in ", and" and has to lose
        // it.
        endLines(m_list, false);
    } else {
        for (QPushButton *b : {m_cmdOK, m_cmdRemove, m_cmdClear})
            b->setEnabled(false);
    }
}

void frmSelectMember::cmdClear_Click()
{
    if (MessageBox::show(QStringLiteral("Are you sure that you want to clear all criteria?"), MessageBox::YesNo | MessageBox::Question,
                         QStringLiteral("Clear Criteria?"), this) != MessageBox::Yes)
        return;
    m_list->clear();
    for (QPushButton *b : {m_cmdOK, m_cmdRemove, m_cmdClear})
        b->setEnabled(false);
}

// Translates one line into a condition on Member, in a form that suits the field's type. On a
// value that does not fit it returns an empty string and sets *failed; it never resets the flag,
// so the caller starts with false.
QString frmSelectMember::LineCondition(const QString &field, int dbType, const QString &value, bool *failed)
{
    const QString name = fieldRef(field);
    const auto fail = [&] {
        if (failed)
            *failed = true;
        return QString();
    };
    switch (dbType) {
    case DbType::YesNo: {
        // Case does not matter: "true" typed for a field F gives Member.F = TRUE.
        const QString v = value.toUpper();
        if (v != QLatin1String("TRUE") && v != QLatin1String("FALSE"))
            return fail();
        return name + QStringLiteral(" = ") + v;
    }
    case DbType::Byte:
    case DbType::Integer:
    case DbType::Long:
    case DbType::Currency:
    case DbType::Single:
    case DbType::Double:
        // The number goes into the condition without quotes, so nothing but what IsDigits accepts
        // may get through.
        if (!modExtLib::IsDigits(value))
            return fail();
        return name + QStringLiteral(" = ") + value;
    case DbType::Date: {
        bool ok = false;
        // The range includes its start and excludes its end: 2024/03/05 gives >= #2024/03/05# AND
        // < #2024/03/06#. addDays carries over the ends of months and years.
        const QDate day = VB::ParseDate(value.trimmed(), &ok).date();
        if (!ok)
            return fail();
        // The whole day: a stored time of day does not hide the member.
        return QStringLiteral("%1 >= #%2# AND %1 < #%3#")
            .arg(name, day.toString(QStringLiteral("yyyy/MM/dd")), day.addDays(1).toString(QStringLiteral("yyyy/MM/dd")));
    }
    default: {
        // Text and memo fields: the value anywhere in the field, typed * and ? as wildcards; the
        // literal's quotes doubled, so the value never leaves it.
        QString pattern = value;
        // In a LIKE pattern an opening bracket starts a character set, so it is written as a set
        // of itself: a[1 becomes a[[]1. Doubling the quotes turns O'Neil into LIKE '*O''Neil*'.
        pattern.replace(QLatin1Char('['), QStringLiteral("[[]"));
        pattern.replace(QLatin1Char('\''), QStringLiteral("''"));
        return name + QStringLiteral(" LIKE '*") + pattern + QStringLiteral("*'");
    }
    }
}

// Checks and translates the lines in order and stops at the first that fails, with the dialog left
// open. Only when all pass are ItemCriteria, Search and GroupID updated and the dialog accepted.
void frmSelectMember::cmdOK_Click()
{
    // Text still in the box becomes a line only if there is none yet; beside existing lines it is
    // merely returned in Search.
    if (m_list->count() == 0)
        cmdAdd_Click();
    Criteria.clear();
    QStringList lines;
    bool failed = false;
    for (int i = 0; i < m_list->count() && !failed; ++i) {
        const QString line = m_list->item(i)->text();
        // Splitting at the last " in " lets the value contain those letters. "Look for made in
        // Rome in City, and" gives the field City, cut at the comma of the joiner, and the value
        // "made in Rome".
        const QString field = modExtLib::TextAfterLast(line, LineMiddle).section(QLatin1Char(','), 0, 0);
        const QString value = modExtLib::TextAfter(modExtLib::TextBeforeLast(line, LineMiddle), LinePrefix);
        // A field missing from m_types is treated as text and so ends up in a LIKE condition.
        const int type = m_types.value(field, DbType::Text);
        const QString condition = LineCondition(field, type, value, &failed);
        if (failed) {
            // Text conditions cannot fail, so what remains after the yes/no and date types is a
            // number.
            if (type == DbType::YesNo)
                MessageBox::show(QStringLiteral("Must be True or False"), MessageBox::OKOnly | MessageBox::Exclamation,
                                 QStringLiteral("Invalid Entry"), this);
            else if (type == DbType::Date)
                MessageBox::show(QStringLiteral("Not a valid date"), MessageBox::OKOnly | MessageBox::Exclamation,
                                 QStringLiteral("Invalid Date"), this);
            else
                MessageBox::show(QStringLiteral("Not a valid number"), MessageBox::OKOnly | MessageBox::Exclamation,
                                 QStringLiteral("Invlid Number"), this);
            break;
        }
        // Each condition gets its own parentheses, because a date condition contains an AND
        // itself. Two lines give (Member.City LIKE '*Rome*') AND (Member.F = TRUE).
        if (!Criteria.isEmpty())
            Criteria += QStringLiteral(" AND ");
        Criteria += QLatin1Char('(') + condition + QLatin1Char(')');
        lines << line;
    }
    // The conditions gathered before the failing line are thrown away, so a later Cancel leaves
    // Criteria empty and not half built.
    if (failed) {
        Criteria.clear();
        return;
    }
    // The lines are stored as displayed, with their ", and", and Form_Load can put them back
    // unchanged.
    ItemCriteria = lines.join(QLatin1Char('\t'));
    Search = m_txtValue->text();
    if (GroupID != -10 && m_cboGroupView->currentIndex() >= 0)
        GroupID = m_cboGroupView->currentData().toInt();
    accept();
}

void frmSelectMember::cmdHelp_Click()
{
    modBrevant::ShowHelp(QStringLiteral("v2/filter_members.htm"));
}

// Sees the events of the dialog and its controls; only F1 and Ctrl+A are consumed here, the rest
// goes on to its receiver.
bool frmSelectMember::eventFilter(QObject *watched, QEvent *event)
{
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_A &&
            (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier &&
            watched == m_txtValue) {
            modExtLib::SelectAllText(m_txtValue, true);
            return true;
        }
    }
    // Acts on the release, and cmdRemove_Click does the checking: without a selected line nothing
    // happens, otherwise it asks first.
    if (watched == m_list && event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
        cmdRemove_Click();
    if (watched == m_txtValue) {
        // Tag is "m" from a mouse press until the focus leaves. The selection on focus is queued
        // with a zero timer, so it runs after the focus event has been handled.
        if (event->type() == QEvent::MouseButtonPress)
            m_txtValue->setProperty("Tag", QStringLiteral("m"));
        else if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] { modExtLib::SelectAllText(m_txtValue, false); });
        else if (event->type() == QEvent::FocusOut)
            m_txtValue->setProperty("Tag", QString());
    }
    return QDialog::eventFilter(watched, event);
}
