/*
 * Previews the records of a file, lets the user map its columns to member fields, and hands the
 * result over for the import. showModal() first runs Form_Load, which reads FileName into m_sRows,
 * makes an entry in m_columns for each value position and lets Recognize propose the mapping. A
 * click picks the column m_lColumn; RefreshListView shows its mapping in the field box, and
 * cboField_Click writes the choice back and keeps m_lEmailColumn in step. The preview model reads
 * the form's rows and columns in place, so it has to be told of changes to them. cmdOK_Click
 * checks the mapping, writes the hand-over file and only then sets Fields and IgnoreFirstRow.
 */
#include "main/members/frmImport.h"

#include "main/members/frmGroup.h"
#include "main/members/frmNewField.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>

#include <optional>

using namespace modMemberImport;

namespace {

const QString HelpTopic = QStringLiteral("v2/importing_members.htm");
const QString NoData = QStringLiteral("[no data]");

// The fields a column may be mapped to besides the form's own: the member's further fields, not
// the program's own ("_...") nor those the form names itself.
bool offered(const QString &name)
{
    static const QStringList own = {QStringLiteral("MailingListID"), QStringLiteral("FullName"), QStringLiteral("DateOfBirth"),
                                    QStringLiteral("FirstName"),     QStringLiteral("LastName"), QStringLiteral("MemberID"),
                                    QStringLiteral("Email")};
    // The names are compared with their letter case. "_Status" and "Email" are left out, "City" is
    // offered.
    return !name.startsWith(QLatin1Char('_')) && !own.contains(name);
}

// Paints the cells of the selected column on the button face, so that the column whose mapping
// the field box shows stands out.
class SelectedColumnDelegate : public QStyledItemDelegate
{
public:
    SelectedColumnDelegate(const int &column, QObject *parent) : QStyledItemDelegate(parent), m_column(column) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Cells of the selected row keep their selection colours, so the row stays readable where
        // it crosses the column.
        if (index.column() == m_column && !(option->state & QStyle::State_Selected)) {
            option->backgroundBrush = option->palette.button();
            option->palette.setColor(QPalette::Text, option->palette.color(QPalette::WindowText));
        }
    }

private:
    // A reference, not a copy: it is bound to the form's m_lColumn, so a repaint is enough to move
    // the marking to another column. The number referred to must outlive the delegate.
    const int &m_column;
};

}

// The rows of the file as the preview shows them: a row per record (without the first while it
// holds the field names), a column per value position, the mapping in the header.
class clsImportModel : public QAbstractTableModel
{
public:
    explicit clsImportModel(frmImport *form) : QAbstractTableModel(form), m_form(form) {}

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // chkFirstRow_Click leaves the skip alone while there are no records, so ticking the box
        // on an empty file does not bring the count to -1.
        return parent.isValid() ? 0 : int(m_form->m_sRows.size()) - m_skip;
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_form->m_columns.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // A record is kept as one joined string and split anew for each cell. The skip shifts the
        // rows: with 1, preview row 0 is the record at index 1.
        const QStringList values = m_form->m_sRows.at(index.row() + m_skip).split(ValueSeparator);
        // A record may have fewer values than the widest one. With two values in a file of five
        // columns, columns 2 to 4 stay blank, whereas a value that is there but empty reads "[no
        // data]".
        if (index.column() >= values.size())
            return QString();
        const QString &v = values.at(index.column());
        return v.isEmpty() ? NoData : v;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_form->m_columns.size())
            return m_form->m_columns.at(section).caption;
        if (orientation == Qt::Vertical && role == Qt::DisplayRole)
            return section + 1;
        return {};
    }

    // A full reset, because skipping a record changes the row count and what each row shows.
    void setSkip(int skip)
    {
        beginResetModel();
        m_skip = skip;
        endResetModel();
    }
    // For use after the form has replaced its rows or columns, which the model holds no copy of.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Only the header is announced as changed; a reset would also lose the current row.
    void captionChanged(int column) { Q_EMIT headerDataChanged(Qt::Horizontal, column, column); }

private:
    frmImport *m_form;
    int m_skip = 0;
};

frmImport::frmImport(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import Members"));
    auto *layout = new QGridLayout(this);
    auto *label1 = new QLabel(QStringLiteral("&List of fields"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_model = new clsImportModel(this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    m_list->verticalHeader()->setVisible(false);
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->horizontalHeader()->setDefaultSectionSize(m_list->fontMetrics().horizontalAdvance(QStringLiteral("  XXXXXXXXXXXXXX  ")));
    // The delegate gets m_lColumn itself, by reference, and so follows each change of it.
    m_list->setItemDelegate(new SelectedColumnDelegate(m_lColumn, m_list));
    m_list->setMinimumSize(Twips::toPixelsX(7000), Twips::toPixelsY(3000));
    // A table's mouse events go to its viewport, so eventFilter has to watch that widget to see
    // the clicks.
    m_list->viewport()->installEventFilter(this);
    label1->setBuddy(m_list);

    m_chkFirstRow = new QCheckBox(QStringLiteral("&First row contains field names"), this);
    m_chkFirstRow->setObjectName(QStringLiteral("chkFirstRow"));
    m_label3 = new QLabel(QStringLiteral("0 records"), this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_label5 = new QLabel(QStringLiteral("Email identified as:"), this);
    m_label5->setObjectName(QStringLiteral("Label5"));
    auto *label2 = new QLabel(QStringLiteral("I&mport Field As..."), this);
    label2->setObjectName(QStringLiteral("Label2"));
    m_cboField = new QComboBox(this);
    m_cboField->setObjectName(QStringLiteral("cboField"));
    label2->setBuddy(m_cboField);
    // Ignore must stay the first entry: setField(0) and the fallback in RefreshListView rely on
    // index 0. The data of -1 marks a target that already exists; a new field's entry carries its
    // type there.
    for (const QString &entry : {Ignore, NewField, Email, FullName, FirstName, LastName, Birthdate})
        m_cboField->addItem(entry, -1);

    m_chkAddToGroup = new QCheckBox(QStringLiteral("Add new &members to this group"), this);
    m_chkAddToGroup->setObjectName(QStringLiteral("chkAddToGroup"));
    m_cboGroupView = new QComboBox(this);
    m_cboGroupView->setObjectName(QStringLiteral("cboGroupView"));
    m_cboGroupView->setEnabled(false);
    m_cboGroupView->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cboGroupView->setMinimumWidth(Twips::toPixelsX(2400));
    m_cmdNewGroup = new QPushButton(QStringLiteral("&New Group"), this);
    m_cmdNewGroup->setObjectName(QStringLiteral("cmdNewGroup"));
    m_cmdNewGroup->setEnabled(false);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *help = new QPushButton(QStringLiteral("&Help <F1>"), this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setAutoDefault(false);

    auto *mapping = new QHBoxLayout;
    mapping->addWidget(label2);
    mapping->addWidget(m_cboField, 1);
    auto *group = new QHBoxLayout;
    group->addWidget(m_chkAddToGroup);
    group->addWidget(m_cboGroupView, 1);
    group->addWidget(m_cmdNewGroup);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    layout->addWidget(label1, 0, 0, 1, 2);
    layout->addWidget(m_list, 1, 0, 1, 2);
    layout->addWidget(m_chkFirstRow, 2, 0);
    layout->addWidget(m_label3, 2, 1, Qt::AlignRight);
    layout->addWidget(m_label5, 3, 0, 1, 2);
    layout->addLayout(mapping, 4, 0, 1, 2);
    layout->addLayout(group, 5, 0, 1, 2);
    layout->addLayout(buttons, 6, 0, 1, 2);
    layout->setRowStretch(1, 1);

    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmImport::ListView1_ColumnClick);
    // Connected after setModel(), which gives the view a new selection model; a connection made
    // earlier would belong to the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    ListView1_ItemClick(current.row());
            });
    connect(m_chkFirstRow, &QCheckBox::toggled, this, &frmImport::chkFirstRow_Click);
    // Silent while setField moves the box, because setField calls the handler itself.
    connect(m_cboField, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_inMapping)
            cboField_Click();
    });
    connect(m_chkAddToGroup, &QCheckBox::toggled, this, &frmImport::chkAddToGroup_Click);
    connect(m_cboGroupView, &QComboBox::currentIndexChanged, this, &frmImport::cboGroupView_Click);
    connect(m_cmdNewGroup, &QPushButton::clicked, this, &frmImport::cmdNewGroup_Click);
    connect(ok, &QPushButton::clicked, this, &frmImport::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &frmImport::cmdHelp_Click);
    installEventFilter(this);
    // Covers the controls that exist at this point, so it has to come after all of them are made.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

frmImport::~frmImport() = default;

// The progress bar is optional: without one, the form works the same and shows no progress.
void frmImport::setProgress(int value)
{
    if (!ProgressBar)
        return;
    ProgressBar->setValue(value);
}

void frmImport::Form_Load()
{
    const modExtLib::Hourglass hourglass;
    m_lEmailColumn = -1;
    ErrorTrap trap(QStringLiteral("frmImport_Form_Load"));
    // Each step builds on those before it: the field box needs its entries before RefreshListView
    // looks a caption up in it, and ShowData needs the rows and one entry per column.
    trap.steps({
        [&] {
            for (const Db::Field &f : modBrevant::m_oMainDatabase.fields(QStringLiteral("Member"))) {
                // Takes all the names, also those not offered, because the check of a new field's
                // name has to know them too.
                m_memberFields << f.name;
                if (offered(f.name))
                    m_cboField->addItem(f.name, -1);
            }
        },
        [&] {
            QFile file(FileName);
            if (!file.open(QIODevice::ReadOnly))
                throw BvnError(53, QStringLiteral("File not found"));
            const QString text = modExtLib::DecodeText(file.readAll());
            if (ProgressBar) {
                ProgressBar->setRange(0, 100);
                ProgressBar->setValue(0);
                ProgressBar->setVisible(true);
            }
            m_sRows = ReadRows(text, [this](int q) {
                setProgress(q);
                QCoreApplication::processEvents();
            });
            updateCount();
            m_columns.clear();
            // CalculateColumns runs once, in the loop's first part. Each column starts out ignored
            // and with type -1, until ShowData puts in the recognized caption.
            for (int i = 0, n = CalculateColumns(m_sRows); i < n; ++i)
                m_columns << Column{Ignore, -1};
            m_model->reset();
        },
        [&] { ShowData(); },
        [&] { LoadGroups(); },
        [&] { RefreshListView(); },
    });
}

void frmImport::showModal()
{
    // Loaded first, so that the window takes the size of its filled lists.
    Form_Load();
    // Placed after loading, and saved again once exec() returns, whether the dialog was accepted
    // or cancelled.
    modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
    exec();
    modExtLib::SaveFormPosition(this, modExtLib::MetricsKey);
}

void frmImport::updateCount()
{
    // With 120 records and the first one holding names, 119 are counted. An empty file with the
    // box ticked comes to -1, which is shown as 0.
    const int n = int(m_sRows.size()) - (m_chkFirstRow->isChecked() ? 1 : 0);
    m_label3->setText(QString::number(qMax(n, 0)) + QLatin1Char(' ') + modExtLib::Pluralize(qMax(n, 0), QStringLiteral("record")));
}

void frmImport::ShowData()
{
    // Also keeps r from being 0, by which the progress is divided further down.
    if (m_sRows.isEmpty())
        return;
    const int r = int(m_sRows.size());
    setProgress(80);
    const Recognition found = Recognize(m_sRows, int(m_columns.size()));
    for (int c = 0; c < m_columns.size(); ++c)
        m_columns[c].caption = found.captions.at(c);
    m_lEmailColumn = found.emailColumn;
    m_model->reset();
    // Whole-number division: one record gives 80, a hundred give 80 + 1980 / 100 = 99.
    setProgress(80 + 20 * (r - 1) / r);
    // Ticking the box runs chkFirstRow_Click, which skips the record in the preview and corrects
    // the count.
    if (found.headerRow)
        m_chkFirstRow->setChecked(true);
    // A file that holds nothing but its header row leaves no preview row to select.
    if (m_model->rowCount() > 0) {
        m_list->setCurrentIndex(m_model->index(0, 0));
        // Called directly as well, so that the email label is filled even when the current row did
        // not change and no signal came.
        ListView1_ItemClick(0);
    }
    if (ProgressBar) {
        ProgressBar->setVisible(false);
        ProgressBar->setRange(0, 100);
        ProgressBar->setValue(0);
    }
}

void frmImport::chkFirstRow_Click()
{
    ErrorTrap::call(QStringLiteral("frmImport_chkFirstRow_Click"), [&] {
        if (m_sRows.isEmpty())
            return;
        // Only the preview leaves the record out. It stays in m_sRows and goes into the hand-over;
        // IgnoreFirstRow is what tells the import about it.
        m_model->setSkip(m_chkFirstRow->isChecked() ? 1 : 0);
        updateCount();
    });
}

void frmImport::ListView1_ColumnClick(int column)
{
    m_lColumn = column;
    RefreshListView();
}

void frmImport::ListView1_ItemClick(int row)
{
    // row counts preview rows, and the model adds the skipped record itself. With no email column
    // the index falls back to column 0, but its value is not used then.
    const QModelIndex cell = m_model->index(row, qMax(m_lEmailColumn, 0));
    if (m_lEmailColumn < 0)
        m_label5->setText(QStringLiteral("Email not identified"));
    else
        m_label5->setText(QStringLiteral("Email identified as: '") + m_model->data(cell, Qt::DisplayRole).toString() + QLatin1Char('\''));
}

// Runs cboField_Click exactly once. The box signals only a real change of index, so going from one
// ignored column to another would bring no signal, while a change would run the handler twice if
// the signal were not muted.
void frmImport::setField(int index)
{
    m_inMapping = true;
    m_cboField->setCurrentIndex(index);
    m_inMapping = false;
    cboField_Click();
}

void frmImport::RefreshListView()
{
    ErrorTrap::call(QStringLiteral("frmImport_RefreshListView"), [&] {
        if (m_lColumn < 0 || m_lColumn >= m_columns.size())
            return;
        // The search disregards letter case. A caption the box does not have gives -1 and so
        // selects Ignore, and since setField runs cboField_Click, the column's mapping then
        // becomes Ignore as well.
        const int at = m_cboField->findText(m_columns.at(m_lColumn).caption, Qt::MatchFixedString);
        setField(qMax(at, 0));
        m_list->viewport()->update();
    });
}

// Caption and type change together: cmdOK_Click takes a type of 0 or more as a new field and a
// negative one as an existing target.
void frmImport::setCaption(int column, const QString &caption, int type)
{
    m_columns[column] = Column{caption, type};
    m_model->captionChanged(column);
}

void frmImport::cboField_Click()
{
    ErrorTrap::call(QStringLiteral("frmImport_cboField_Click"), [&] {
        if (m_lColumn < 0 || m_lColumn >= m_columns.size())
            return;
        const QString t = m_cboField->currentText();
        const int c = m_cboField->currentData().toInt();
        // "New field" is a command, not a mapping, and is not stored. mnuNew_Click ends by
        // selecting another entry, which comes back through this method.
        if (t == NewField) {
            mnuNew_Click();
            return;
        }
        // A target belongs to one column at a time; only Ignore may repeat. If column 1 is mapped
        // to Email and column 3 is now given it, column 1 goes back to Ignore and m_lEmailColumn
        // becomes 3.
        for (int i = 0; i < m_columns.size(); ++i)
            if (i != m_lColumn && m_columns.at(i).caption.compare(t, Qt::CaseInsensitive) == 0 && t != Ignore)
                setCaption(i, Ignore, -1);
        setCaption(m_lColumn, t, c);
        // The address column is the one that reads "Email": mapping a column to it identifies
        // that column, mapping it to anything else leaves no column identified.
        if (t == Email)
            m_lEmailColumn = m_lColumn;
        else if (m_lColumn == m_lEmailColumn)
            m_lEmailColumn = -1;
        m_list->viewport()->update();
    });
}

void frmImport::mnuNew_Click()
{
    frmNewField dialog(this);
    dialog.showModal();
    const QString name = dialog.FieldName;
    // Cancelled: the column goes back to Ignore, so that the box does not stay on the "new field"
    // entry.
    if (name.isEmpty()) {
        setField(0);
        return;
    }
    QStringList taken = m_memberFields;
    // The entries of the box include new fields made earlier in this dialog, which the Member
    // table does not have yet.
    for (int i = 0; i < m_cboField->count(); ++i)
        taken << m_cboField->itemText(i);
    if (FieldNameConflicts(name, taken)) {
        MessageBox::show(QStringLiteral("The field name that you've chosen conflicts with another field that already exists in the database."),
                         MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Name Conflict"), this);
        setField(0);
        return;
    }
    setCaption(m_lColumn, name, dialog.FieldType);
    // The type is stored with the entry because cboField_Click reads it from there each time the
    // entry is selected, also when RefreshListView merely shows the column again.
    m_cboField->addItem(name, dialog.FieldType);
    setField(m_cboField->count() - 1);
}

void frmImport::LoadGroups()
{
    // The first entry added to an empty box becomes current at once. Unblocked, that would run
    // cboGroupView_Click and overwrite GroupID before it is looked up below.
    const bool was = m_cboGroupView->blockSignals(true);
    m_cboGroupView->clear();
    for (const QSqlRecord &g : modBrevant::m_oMainDatabase.rows(
             QStringLiteral("SELECT GroupID, GroupName FROM [Group] WHERE MailingListID = ? ORDER BY GroupName"), {MailingListID}))
        m_cboGroupView->addItem(modExtLib::ValueOrDefault(g.value(1), QString()).toString(), g.value(0).toInt());
    // With no entry selected, the selection made below is a real change, even to entry 0, and does
    // raise the signal.
    m_cboGroupView->setCurrentIndex(-1);
    m_cboGroupView->blockSignals(was);
    // Looks for the group the form was given; if the list does not have it, the first group is
    // taken.
    int at = m_cboGroupView->findData(GroupID);
    if (at < 0 && m_cboGroupView->count() > 0)
        at = 0;
    if (at >= 0)
        m_cboGroupView->setCurrentIndex(at);
}

void frmImport::cboGroupView_Click()
{
    if (m_cboGroupView->currentIndex() < 0)
        return;
    // With group 12 selected, a ticked box gives 1 * 12 = 12 and an unticked one 0, which means no
    // group.
    GroupID = (m_chkAddToGroup->isChecked() ? 1 : 0) * m_cboGroupView->currentData().toInt();
}

void frmImport::chkAddToGroup_Click()
{
    // GroupID depends on the tick, so it is worked out again here: directly when a group is
    // selected, otherwise through the signal that selecting the first one raises.
    if (m_cboGroupView->count() > 0) {
        if (m_cboGroupView->currentIndex() >= 0)
            cboGroupView_Click();
        else
            m_cboGroupView->setCurrentIndex(0);
    }
    m_cboGroupView->setEnabled(m_chkAddToGroup->isChecked());
    m_cmdNewGroup->setEnabled(m_chkAddToGroup->isChecked());
}

void frmImport::cmdNewGroup_Click()
{
    ErrorTrap::call(QStringLiteral("frmImport_cmdNewGroup_Click"), [&] {
        const frmGroup::Made made = frmGroup::NewGroup(this, MailingListID);
        if (made.GroupID == 0)
            return;
        m_cboGroupView->addItem(made.GroupName, made.GroupID);
        // Selecting the new group sets GroupID by way of cboGroupView_Click. The entry stands at
        // the end of the box, not in name order.
        m_cboGroupView->setCurrentIndex(m_cboGroupView->count() - 1);
    });
}

void frmImport::cmdOK_Click()
{
    bool emailColumn = false;
    for (const Column &c : m_columns)
        emailColumn = emailColumn || c.caption == Email;
    // Both have to agree: a column must be identified as the address column and a caption must
    // read Email.
    if (m_lEmailColumn < 0 || !emailColumn) {
        MessageBox::show(QStringLiteral("You need to identify the field that contains the email address of your subscriber before you can "
                                        "continue."),
                         MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Email Address Not Identified"), this);
        return;
    }
    // A new field's name goes into the table's definition: cleaned once more, and never one that
    // Member or another column already has.
    QStringList taken = m_memberFields;
    for (const QString &target : {Ignore, NewField, Email, FullName, FirstName, LastName, Birthdate})
        taken << target;
    for (Column &c : m_columns) {
        // A negative type is an existing target or Ignore, whose caption is no new name to check.
        if (c.type < 0)
            continue;
        // Names that differ as typed may be equal once cleaned. Since each accepted name joins the
        // taken ones, the second of two such columns is refused, and the dialog stays open for
        // another choice.
        c.caption = CleanFieldName(c.caption);
        if (c.caption.isEmpty() || FieldNameConflicts(c.caption, taken)) {
            MessageBox::show(QStringLiteral("The field name that you've chosen conflicts with another field that already exists in the database."),
                             MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Name Conflict"), this);
            return;
        }
        taken << c.caption;
    }
    ErrorTrap trap(QStringLiteral("frmImport_cmdOK_Click"));
    // Carries a full-disk error out of the trapped block, so that it is reported below in its own
    // box; other errors are thrown on to the trap.
    std::optional<BvnError> full;
    trap.run([&] {
        if (ProgressBar) {
            ProgressBar->setRange(0, 100);
            ProgressBar->setValue(0);
            ProgressBar->setVisible(true);
        }
        const modExtLib::Hourglass hourglass;
        const QString fields = FieldsOf(m_columns);
        setProgress(25);
        try {
            WriteHandOver(HandOverText(m_sRows, m_columns));
        } catch (const BvnError &e) {
            if (e.number() != BvnErr::DiskFull)
                throw;
            full = e;
            // Leaves only the block, before Fields, IgnoreFirstRow and accept() are reached.
            return;
        }
        // The mapping is handed over only once its file is written, so that a failed write
        // never makes the command import an older file.
        Fields = fields;
        IgnoreFirstRow = m_chkFirstRow->isChecked() ? 1 : 0;
        accept();
    });
    // Empty after a successful hand-over and also after any other error, which the trap has dealt
    // with by then.
    if (!full)
        return;
    // No room for the hand-over: the import ends before its first record, told in one box as an
    // import that a full disk cuts off later is.
    if (ProgressBar)
        ProgressBar->setVisible(false);
    ErrorTrap::call(QStringLiteral("frmImport_cmdOK_Click"), [&] {
        CutImport cut;
        cut.listName = modBrevant::m_oMainDatabase
                           .scalar(QStringLiteral("SELECT [MailingListName] FROM [MailingList] WHERE [MailingListID] = ?"),
                                   {MailingListID})
                           .toString();
        cut.fileName = FileName;
        cut.started = VB::IsoDateTime(Clock::now());
        // Counted as updateCount does: the header row is taken off, and the result does not go
        // below 0.
        cut.records = qMax(0, int(m_sRows.size()) - (m_chkFirstRow->isChecked() ? 1 : 0));
        MessageBox::show(FullDiskMessage(*full, cut), MessageBox::OKOnly | MessageBox::Critical, QStringLiteral("Import Members"),
                         this);
    });
    // Closes the dialog as if it had been cancelled, with Fields and IgnoreFirstRow left as they
    // were.
    reject();
}

void frmImport::cmdHelp_Click()
{
    modBrevant::ShowHelp(HelpTopic);
}

bool frmImport::eventFilter(QObject *watched, QEvent *event)
{
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // Any button picks the column under the pointer; there is no menu.
        m_lColumn = m_list->columnAt(static_cast<QMouseEvent *>(event)->position().toPoint().x());
        RefreshListView();
    }
    return QDialog::eventFilter(watched, event);
}
