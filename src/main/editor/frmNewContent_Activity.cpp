// The fields above the text: the title box of every mode and, for an activity, the calendar
// of its dates, the location box and the start and end time boxes; and Insert > Calendar
// Activities, which writes a calendar's activities of a day or a week into the text.
#include "main/editor/frmNewContent.h"

#include "main/editor/frmDateRange.h"
#include "main/editor/modActivityText.h"
#include "main/ground/Calendar.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_Window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include <functional>

namespace {

// Hands a control's events to the window's handlers; answers true when one is dropped.
class EventHook : public QObject
{
public:
    EventHook(QObject *parent, std::function<bool(QEvent *)> handler) : QObject(parent), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override { return m_handler(event); }

private:
    std::function<bool(QEvent *)> m_handler;
};

void hook(QObject *owner, QWidget *control, std::function<bool(QEvent *)> handler)
{
    control->installEventFilter(new EventHook(owner, std::move(handler)));
}

// The focus moved between controls of the window: not to or from a popup (the time list),
// nor away with the whole window or back with it.
bool movedWithinTheWindow(QEvent *event)
{
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

// A character typed into a box, as opposed to an editing key (Backspace, Delete, arrows) or a
// shortcut (Ctrl+V and the like).
bool isTypedCharacter(const QKeyEvent *key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).category() != QChar::Other_Control;
}

bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

constexpr int TimeLimit = 50;

}

void frmNewContent::CreateActivityControls()
{
    QWidget *central = centralWidget();
    Calendar1 = new Calendar(central);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setFixedSize(Twips::toPixelsX(2415), Twips::toPixelsY(2415));

    const auto label = [central](const char *name, const char *caption) {
        auto *l = new QLabel(QString::fromLatin1(caption), central);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Label1_1 = label("Label1_1", "&Location");
    Label1_2 = label("Label1_2", "Starting &Time");
    Label1_3 = label("Label1_3", "&Ending Time");
    Label1_4 = label("Label1_4", "<< You can click multiple dates to enter a repeating activity");
    Label1_4->setTextFormat(Qt::PlainText);
    Label1_4->setWordWrap(true);
    Label1_4->setMinimumWidth(Twips::toPixelsX(2220));
    Label1_5 = label("Label1_5", "If necessary, enter more details about this activity in space provided below");

    txtLocation = new QLineEdit(central);
    txtLocation->setObjectName(QStringLiteral("txtLocation"));
    txtLocation->setMaxLength(50);
    txtLocation->setMinimumWidth(Twips::toPixelsX(3165));
    Label1_1->setBuddy(txtLocation);

    const QStringList times = modActivityText::TimeList();
    const auto timeBox = [&](const char *name, QLabel *caption) {
        auto *box = new QComboBox(central);
        box->setObjectName(QLatin1String(name));
        box->setEditable(true);
        // A typed time is the box's text only: Enter does not add it to the list.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(times);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
        box->setMinimumWidth(Twips::toPixelsX(1815));
        caption->setBuddy(box);
        return box;
    };
    cboStartsAt = timeBox("cboStartsAt", Label1_2);
    cboEndsAt = timeBox("cboEndsAt", Label1_3);

    // In the grid of the title's row: the calendar at the left of the title, under the title
    // the location, the times and the two notes. Hidden, they take no room.
    QGridLayout *upper = m_upperArea;
    upper->addWidget(Calendar1, 0, 0, 6, 1, Qt::AlignTop);
    upper->addWidget(Label1_1, 1, 1);
    upper->addWidget(txtLocation, 1, 2, 1, 2);
    upper->addWidget(Label1_2, 2, 1);
    upper->addWidget(cboStartsAt, 2, 2);
    upper->addWidget(Label1_3, 3, 1);
    upper->addWidget(cboEndsAt, 3, 2);
    upper->addWidget(Label1_4, 4, 1, 1, 2);
    upper->addWidget(Label1_5, 5, 1, 1, 3);

    for (QWidget *w : ActivityControls())
        w->setVisible(false);

    setTabOrder(txtTitle, txtLocation);
    setTabOrder(txtLocation, cboStartsAt);
    setTabOrder(cboStartsAt, cboEndsAt);
    setTabOrder(cboEndsAt, Calendar1);
    setTabOrder(Calendar1, TXTextControl1->editor());

    // The title and location boxes share their handlers.
    const auto textBox = [this](QLineEdit *box, void (frmNewContent::*gotFocus)(),
                                void (frmNewContent::*mouseDown)(), void (frmNewContent::*lostFocus)()) {
        hook(m_activityHooks.get(), box, [this, box, gotFocus, mouseDown, lostFocus](QEvent *event) {
            switch (event->type()) {
            case QEvent::FocusIn:
                if (movedWithinTheWindow(event))
                    (this->*gotFocus)();
                break;
            case QEvent::FocusOut:
                if (movedWithinTheWindow(event))
                    (this->*lostFocus)();
                break;
            case QEvent::MouseButtonPress:
                (this->*mouseDown)();
                break;
            case QEvent::KeyPress: {
                auto *key = static_cast<QKeyEvent *>(event);
                return isEnter(key) && TextBox_KeyPress(box, 13);
            }
            default:
                break;
            }
            return false;
        });
    };
    textBox(txtTitle, &frmNewContent::txtTitle_GotFocus, &frmNewContent::txtTitle_MouseDown,
            &frmNewContent::txtTitle_LostFocus);
    textBox(txtLocation, &frmNewContent::txtLocation_GotFocus, &frmNewContent::txtLocation_MouseDown,
            &frmNewContent::txtLocation_LostFocus);
    connect(txtTitle, &QLineEdit::textChanged, this, &frmNewContent::txtTitle_Change);
    connect(txtLocation, &QLineEdit::textChanged, this, &frmNewContent::ActivityField_Change);

    const auto timeHandlers = [this](QComboBox *box, void (frmNewContent::*lostFocus)()) {
        const auto keys = [this, box](QEvent *event) {
            if (event->type() != QEvent::KeyPress)
                return false;
            auto *key = static_cast<QKeyEvent *>(event);
            return isTypedCharacter(key) && TimeBox_KeyPress(box, key->text());
        };
        // Keys reach the box itself and from it its line edit.
        hook(m_activityHooks.get(), box->lineEdit(), keys);
        hook(m_activityHooks.get(), box, [this, box, keys, lostFocus](QEvent *event) {
            if (event->type() == QEvent::FocusOut && movedWithinTheWindow(event)) {
                // The box's own time list is no other control.
                QWidget *now = QApplication::focusWidget();
                if (!(now && (now == box || box->isAncestorOf(now) || now == box->view()
                              || box->view()->isAncestorOf(now))))
                    (this->*lostFocus)();
                return false;
            }
            return keys(event);
        });
        // A time typed or picked is a change of the content, as the title is.
        connect(box, &QComboBox::editTextChanged, this, &frmNewContent::ActivityField_Change);
    };
    timeHandlers(cboStartsAt, &frmNewContent::cboStartsAt_LostFocus);
    timeHandlers(cboEndsAt, &frmNewContent::cboEndsAt_LostFocus);
}

QList<QWidget *> frmNewContent::ActivityControls() const
{
    return {Calendar1, Label1_1, Label1_2, Label1_3, Label1_4, Label1_5, txtLocation, cboStartsAt, cboEndsAt};
}

// ---- Title and location boxes ---------------------------------------------------------------

void frmNewContent::txtTitle_GotFocus()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_txtTitle_GotFocus"), [&] { modExtLib::SelectAllText(txtTitle, false); });
}

void frmNewContent::txtTitle_MouseDown()
{
    txtTitle->setProperty("Tag", QStringLiteral("m"));
}

void frmNewContent::txtTitle_LostFocus()
{
    txtTitle->setProperty("Tag", QString());
}

void frmNewContent::txtTitle_Change()
{
    // Filling the title while the window loads is no change of the user's.
    if (isVisible())
        m_bChanged = true;
}

void frmNewContent::txtLocation_GotFocus()
{
    ErrorTrap::call(QStringLiteral("frmNewContent_txtLocation_GotFocus"),
                    [&] { modExtLib::SelectAllText(txtLocation, false); });
}

void frmNewContent::txtLocation_MouseDown()
{
    txtLocation->setProperty("Tag", QStringLiteral("m"));
}

void frmNewContent::txtLocation_LostFocus()
{
    txtLocation->setProperty("Tag", QString());
}

void frmNewContent::ActivityField_Change()
{
    // The location and the times go back to the caller with the text: closing asks about them.
    if (isVisible())
        m_bChanged = true;
}

bool frmNewContent::TextBox_KeyPress(QLineEdit *, int keyAscii)
{
    if (keyAscii != 13)
        return false;
    modExtLib::MoveOnAsTab(this);
    return true;
}

// ---- Time boxes -----------------------------------------------------------------------------

bool frmNewContent::TimeBox_KeyPress(QComboBox *box, const QString &)
{
    // Editing keys still work at the limit; only what would lengthen the text is dropped.
    return box->currentText().size() >= TimeLimit;
}

void frmNewContent::cboStartsAt_LostFocus()
{
    TimeBox_LostFocus(cboStartsAt, QStringLiteral("starting"));
}

void frmNewContent::cboEndsAt_LostFocus()
{
    TimeBox_LostFocus(cboEndsAt, QStringLiteral("ending"));
}

void frmNewContent::TimeBox_LostFocus(QComboBox *box, const QString &field)
{
    const QString procedure = box == cboStartsAt ? QStringLiteral("frmNewContent_cboStartsAt_LostFocus")
                                                 : QStringLiteral("frmNewContent_cboEndsAt_LostFocus");
    ErrorTrap::call(procedure, [&] {
        if (!modActivityText::IsDateText(box->currentText()))
            return;
        // The box is emptied at once, so that a Save and Close clicked straight from the box
        // saves no date as a time; the message follows once the focus has arrived where it goes.
        box->setEditText(QString());
        const QString message =
            QStringLiteral("You've entered a date into the %1 time field. This is intended for times only - not "
                           "dates. If you'd like to select the date for this activity, then use the calendar at "
                           "left. If you'd like to select a span of dates for this activity, then click on the "
                           "appropriate dates.")
                .arg(field);
        QMetaObject::invokeMethod(
            this,
            [this, message] {
                MessageBox::show(message, MessageBox::OKOnly | MessageBox::Information, QStringLiteral("Invalid Time"),
                                 isVisible() ? this : nullptr);
            },
            Qt::QueuedConnection);
    });
}

// ---- Insert > Calendar Activities -----------------------------------------------------------

void frmNewContent::mnuInsertCalendar_Click()
{
    double date1 = 0;
    qint32 range = 0;
    qint32 publication = 0;
    {
        frmDateRange dialog(this);
        dialog.showModal();
        date1 = dialog.Date1;
        range = dialog.SelectionRange;
        publication = dialog.PublicationID;
    }
    if (!(date1 > 0))
        return;
    if (range == 0)
        InsertDayList(publication, date1);
    else if (range == 1)
        InsertWeekTable(publication, date1);
}

void frmNewContent::InsertDayList(qint32 publicationId, double day)
{
    ErrorTrap trap(QStringLiteral("frmNewContent_mnuInsertCalendar_Click"));
    QString pattern;
    QList<modActivityText::Activity> activities;
    if (!trap.run([&] {
            // Without a publication (a content-bank item) the dates read as the publications'
            // own default writes them.
            pattern = m_oSettings()->m_sDateFormat;
            if (pattern.isEmpty())
                pattern = QStringLiteral("mmm d, yyyy");
        }))
        return;
    if (!trap.run([&] {
            activities = modActivityText::ActivitiesOn(modBrevant::m_oMainDatabase, publicationId,
                                                       Calendar::ToDate(day));
        }))
        return;
    trap.run([&] { TXTextControl1->setSelText(modActivityText::DayList(Calendar::ToDate(day), pattern, activities)); });
}

void frmNewContent::InsertWeekTable(qint32 publicationId, double sunday)
{
    ErrorTrap trap(QStringLiteral("frmNewContent_mnuInsertCalendar_Click"));
    int table = 0;
    if (!trap.run([&] { table = TXTextControl1->tableInsert(2, 7); }) || table <= 0)
        return;
    const QStringList weekdays = modActivityText::WeekdayNames();
    const QDate first = Calendar::ToDate(sunday);
    for (int k = 1; k <= 7; ++k) {
        if (!trap.run([&] { TXTextControl1->setTableCellText(table, 1, k, weekdays.at(k - 1)); }))
            return;
        // The week keeps to the calendar chosen, as the day list does.
        if (!trap.run([&] {
                const QDate day = first.addDays(k - 1);
                TXTextControl1->setTableCellText(
                    table, 2, k,
                    modActivityText::WeekColumn(day, modActivityText::ActivitiesOn(modBrevant::m_oMainDatabase,
                                                                                   publicationId, day)));
            }))
            return;
    }
    int start = 0;
    // The day names bold and centred.
    if (!trap.run([&] {
            const int columns = TXTextControl1->tableColumns(table);
            start = TXTextControl1->tableCellStart(table, 1, 1) - 1;
            TXTextControl1->setSelStart(start);
            TXTextControl1->setSelLength(TXTextControl1->tableCellStart(table, 1, columns)
                                         + TXTextControl1->tableCellLength(table, 1, columns) - start - 1);
            TXTextControl1->setFontBold(true);
            TXTextControl1->setAlignment(2);
        }))
        return;
    // The whole table small, in the font of the text's content area where the template has one.
    if (!trap.run([&] {
            const int rows = TXTextControl1->tableRows(table);
            const int columns = TXTextControl1->tableColumns(table);
            TXTextControl1->setSelStart(start);
            TXTextControl1->setSelLength(TXTextControl1->tableCellStart(table, rows, columns)
                                         + TXTextControl1->tableCellLength(table, rows, columns) - start);
            if (const auto area = m_oSettings()->ContentAreas().Item(ContentArea))
                TXTextControl1->setFontName(area->FontName);
            TXTextControl1->setFontSize(8);
        }))
        return;
    // The caret at the start of the first cell: the whole-table selection began before the
    // table, so the caret goes back to where the first cell starts.
    if (!trap.run([&] { TXTextControl1->setSelStart(start); }))
        return;
    mnuTableProperties_Click();
}
