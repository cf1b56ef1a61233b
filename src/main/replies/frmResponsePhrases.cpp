/*
 * Shows one mailing list's phrase rows in an editable grid and writes each change straight to the
 * database. The window loads the categories into a data control, then the phrases into a table
 * model; the delegate turns category ids into a drop-down of names and hands a finished edit to
 * the model's setData, which updates or inserts the row. The model works by column position: 0 is
 * the list id, 1 the category, 2 the phrase, and 3 onwards the check boxes. MailingListID and the
 * working folder must be set before exec(), which loads the data the first time it is called.
 * Closing by any route goes through done(), which first writes an edit still open.
 */
#include "main/replies/frmResponsePhrases.h"

#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/settings/modSchema.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Window.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// One hook serves all windows of this class. It is returned by reference so that setHelpHook can
// assign to it, and being a local static it exists by the first call.
std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

const QString PhraseTable = QStringLiteral("Phrase");
constexpr int CategoryColumn = 1;
constexpr int FirstPlaceColumn = 3; // the four places to look, check boxes

}

// The list's Phrase rows, each with the row number the database keeps for it, and an empty
// line at the end for a new row. A changed cell is written at once, with the list's id put
// into the row as it is written.
class PhraseModel : public QAbstractTableModel
{
public:
    PhraseModel(DataControl *categories, QObject *parent)
        : QAbstractTableModel(parent)
        , m_categories(categories)
    {
    }

    void open(const QString &path, const QString &connection) { m_db = Db::open(path, connection); }
    void close()
    {
        if (m_db.isOpen())
            m_db.close();
    }

    // Column names are read from the table itself, so the column order of the grid is the field
    // order of the database. New rows are gathered in locals first, and the model changes in one
    // reset, which also makes the window set its column widths.
    void load(qint32 listId)
    {
        m_listId = listId;
        QStringList fields;
        for (const Db::Field &f : m_db.fields(PhraseTable))
            fields << f.name;
        QStringList quoted;
        for (const QString &f : fields)
            quoted << Db::quoteName(f);
        QList<Row> rows;
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT rowid, %1 FROM Phrase WHERE MailingListID = ? ORDER BY EmailTypeID")
                                    .arg(quoted.join(QStringLiteral(", "))),
                                {listId});
        // The rowid is selected ahead of the fields, so field i is found at result column i + 1:
        // the phrase, field 2, comes from q.value(3).
        while (q.next()) {
            Row r;
            r.rowid = q.value(0).toLongLong();
            for (int i = 0; i < fields.size(); ++i)
                r.values << q.value(i + 1);
            rows << r;
        }
        beginResetModel();
        m_fields = fields;
        m_rows = rows;
        endResetModel();
    }

    // Counts the empty line too: five stored rows give 6, and row 5 is the empty line. Before
    // load() there are no fields, and the count is 0 so that no empty line shows without columns.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || m_fields.isEmpty() ? 0 : int(m_rows.size()) + 1;
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_fields.size());
    }
    QString fieldName(int column) const { return m_fields.value(column); }
    qint64 rowid(int row) const { return row < m_rows.size() ? m_rows.at(row).rowid : -1; }
    int storedRows() const { return int(m_rows.size()); }

    // Gives an invalid value for the empty line, which has no entry in m_rows. The other methods
    // rely on this instead of testing for that line themselves.
    QVariant stored(int row, int column) const
    {
        return row < m_rows.size() ? m_rows.at(row).values.value(column) : QVariant();
    }

    // An id that isn't among the loaded categories is shown as its number. The window loads them
    // without EmailTypeID 0, so a row stored with 0 shows "0".
    QString categoryName(const QVariant &id) const
    {
        if (id.isNull())
            return QString();
        const int key = m_categories->fieldIndex(QStringLiteral("EmailTypeID"));
        const int name = m_categories->fieldIndex(QStringLiteral("EmailType"));
        for (int r = 0; r < m_categories->RecordCount(); ++r)
            if (m_categories->value(r, key) == id)
                return m_categories->value(r, name).toString();
        return id.toString();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        const QVariant value = stored(index.row(), index.column());
        // Check columns answer just the check state; with no display or edit text, nothing is
        // drawn beside the box. Any stored value other than 0 counts as ticked, and the empty line
        // shows its boxes clear.
        if (index.column() >= FirstPlaceColumn) {
            if (role == Qt::CheckStateRole)
                return index.row() < m_rows.size() && value.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
            return QVariant();
        }
        if (role == Qt::EditRole)
            return value;
        if (role == Qt::DisplayRole)
            return index.column() == CategoryColumn ? categoryName(value) : value.toString();
        return QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        switch (section) {
        case 0: return QString();
        case 1: return QStringLiteral("Category");
        case 2: return m_fields.value(2);
        case 3: return QStringLiteral("Subject Line");
        case 4: return QStringLiteral("First Line");
        case 5: return QStringLiteral("Body");
        case 6: return QStringLiteral("Sender Name");
        default: return m_fields.value(section);
        }
    }

    // The list id can't be edited. Check columns are made checkable but not editable, so a click
    // toggles them through setData with CheckStateRole and no editor opens.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (!index.isValid() || index.column() == 0)
            return f;
        if (index.column() >= FirstPlaceColumn)
            return f | Qt::ItemIsUserCheckable;
        return f | Qt::ItemIsEditable;
    }

    // Every change the user makes in a cell arrives here, from the delegate's editors or from a
    // click on a check box. The role has to fit the kind of column, otherwise nothing is written.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || index.column() == 0)
            return false;
        QVariant toStore = value;
        if (index.column() >= FirstPlaceColumn) {
            if (role != Qt::CheckStateRole)
                return false;
            // Ticked is stored as -1 and clear as 0. Qt::Checked itself is 2, so the state can't
            // be stored as it comes.
            toStore = value.toInt() == Qt::Checked ? -1 : 0;
        } else if (role != Qt::EditRole) {
            return false;
        }
        return ErrorTrap::call(QStringLiteral("frmResponsePhrases_ssgTypes_Update"),
                               [&] { write(index.row(), index.column(), toStore); });
    }

    // BeforeUpdate: every row written belongs to the window's list.
    void write(int row, int column, const QVariant &value)
    {
        const QString field = Db::quoteName(m_fields.at(column));
        const QString list = Db::quoteName(m_fields.at(0));
        // A stored row: the database is written first and the copy in m_rows after it, so that the
        // grid shows what was sent. The bound values follow the order of the marks: list id, cell
        // value, rowid.
        if (row < m_rows.size()) {
            m_db.exec(QStringLiteral("UPDATE Phrase SET %1 = ?, %2 = ? WHERE rowid = ?").arg(list, field),
                      {m_listId, value, m_rows.at(row).rowid});
            m_rows[row].values[0] = m_listId;
            m_rows[row].values[column] = value;
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
            return;
        }
        // The empty line: the row is added, and a new empty line follows it.
        Row r;
        for (int i = 0; i < m_fields.size(); ++i)
            r.values << QVariant();
        r.values[0] = m_listId;
        QStringList names{list};
        QVariantList values{m_listId};
        // A new row gets 0 in every check column, so that none is left null. The category or
        // phrase is named in the INSERT only when it is the cell being written.
        for (int i = FirstPlaceColumn; i < m_fields.size(); ++i) {
            r.values[i] = 0;
            names << Db::quoteName(m_fields.at(i));
            values << 0;
        }
        if (column > 0 && column < FirstPlaceColumn) {
            names << field;
            values << value;
        }
        r.values[column] = value;
        // A check column is already among the names, so its 0 is replaced; adding it again would
        // name the column twice. Ticking column 4 finds it at position 2, after the list id and
        // column 3, and values[2] becomes -1.
        if (column >= FirstPlaceColumn)
            values[names.indexOf(field)] = value;
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery q = m_db.exec(
            QStringLiteral("INSERT INTO Phrase (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values);
        // The new row needs its rowid at once: the next change to any of its cells is an UPDATE
        // that finds the row by it.
        r.rowid = q.lastInsertId().toLongLong();
        // The line typed into stays where it is and becomes the stored row; what is announced as
        // new is the empty line below it. With five stored rows, row 5 turns into a stored row and
        // row 6 is inserted, which matches rowCount() going from 6 to 7.
        beginInsertRows(QModelIndex(), int(m_rows.size()) + 1, int(m_rows.size()) + 1);
        m_rows << r;
        endInsertRows();
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

    // Deletes the given rows in one transaction, and drops them from the model after the commit.
    // Duplicates are removed first, and numbers outside the stored rows, such as the empty line's,
    // are skipped in both passes.
    void remove(QList<int> rows)
    {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        {
            Db::Transaction transaction(m_db);
            for (int row : rows)
                if (row >= 0 && row < m_rows.size())
                    m_db.exec(QStringLiteral("DELETE FROM Phrase WHERE rowid = ?"), {m_rows.at(row).rowid});
            transaction.commit();
        }
        // Goes from the bottom up because each removal shifts the rows below it. With rows 1 and
        // 3, taking 1 out first would leave the old row 3 at position 2.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
            if (*it < 0 || *it >= m_rows.size())
                continue;
            beginRemoveRows(QModelIndex(), *it, *it);
            m_rows.removeAt(*it);
            endRemoveRows();
        }
    }

private:
    // The values stand in the order of m_fields, without the rowid, so a column number of the grid
    // is also the index here.
    struct Row {
        qint64 rowid = -1;
        QVariantList values;
    };
    // Shared with the delegate and owned by the window, not by the model.
    DataControl *m_categories;
    Db m_db;
    qint32 m_listId = 0;
    QStringList m_fields;
    QList<Row> m_rows;
};

// The Category cell edits in a list of the category names (the id column hidden).
class PhraseDelegate : public QStyledItemDelegate
{
public:
    PhraseDelegate(DataControl *categories, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_categories(categories)
    {
    }

    // An edit still open when the window closes is written, as leaving the row would.
    void commitOpenEditor()
    {
        if (!m_editor)
            return;
        QWidget *editor = m_editor;
        Q_EMIT commitData(editor);
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = nullptr;
        if (index.column() == CategoryColumn) {
            // Each entry shows the category's name and carries its id as item data; the id is what
            // setEditorData looks for and setModelData stores.
            auto *list = new QComboBox(parent);
            list->setObjectName(QStringLiteral("SSDBDropDown2"));
            const int key = m_categories->fieldIndex(QStringLiteral("EmailTypeID"));
            const int name = m_categories->fieldIndex(QStringLiteral("EmailType"));
            for (int r = 0; r < m_categories->RecordCount(); ++r)
                list->addItem(m_categories->value(r, name).toString(), m_categories->value(r, key));
            editor = list;
        } else {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
        }
        // The editor is remembered for commitOpenEditor. The cast is needed because Qt declares
        // this method const.
        const_cast<PhraseDelegate *>(this)->m_editor = editor;
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *list = qobject_cast<QComboBox *>(editor); list && index.column() == CategoryColumn) {
            // A null or unknown category isn't found, so the index becomes -1 and the list opens
            // with nothing chosen.
            list->setCurrentIndex(list->findData(index.data(Qt::EditRole)));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *list = qobject_cast<QComboBox *>(editor); list && index.column() == CategoryColumn) {
            // Writes only when something is chosen and it differs from the stored id. Opening the
            // drop-down on the empty line and leaving it without a choice therefore adds no row.
            if (list->currentIndex() >= 0 && list->currentData() != index.data(Qt::EditRole))
                model->setData(index, list->currentData(), Qt::EditRole);
            return;
        }
        // An unchanged text is not written again, and an empty line stays empty until something
        // is typed into it.
        const QVariant text = editor->property("text");
        if (text.isValid() && text.toString() == index.data(Qt::EditRole).toString())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // The comparison keeps the memory of a newer editor when an older one is destroyed after
        // it was opened.
        if (editor == m_editor)
            const_cast<PhraseDelegate *>(this)->m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

private:
    DataControl *m_categories;
    // A guarded pointer: it turns null by itself if the editor is deleted without passing through
    // destroyEditor.
    QPointer<QWidget> m_editor;
};

frmResponsePhrases::frmResponsePhrases(QWidget *parent)
    : QDialog(parent)
    , m_data1(new DataControl(QStringLiteral("Data1"), this))
{
    setObjectName(QStringLiteral("frmResponsePhrases"));
    setWindowTitle(QStringLiteral("Response Phrases"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_model = new PhraseModel(m_data1, this);
    m_delegate = new PhraseDelegate(m_data1, this);

    auto *layout = new QVBoxLayout(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("ssgTypes"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(m_delegate);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_grid->setMinimumSize(Twips::toPixelsX(7965), Twips::toPixelsY(6015));
    m_grid->installEventFilter(this);
    // Connected before any data is loaded, because the model has no columns until load() resets
    // it; hiding and sizing them here in the constructor would have nothing to act on.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // The columns as the grid sets them up once it has them: the list id hidden, widths by
        // the texts they must show.
        if (m_model->columnCount() < 7)
            return;
        const auto width = [this](const QString &words) {
            return m_grid->fontMetrics().horizontalAdvance(QStringLiteral("  ") + words + QStringLiteral("  "));
        };
        m_grid->setColumnHidden(0, true);
        m_grid->setColumnWidth(1, width(QStringLiteral("Out of Office Reply")));
        m_grid->setColumnWidth(2, width(QString(19, QLatin1Char('X'))));
        m_grid->setColumnWidth(3, width(QStringLiteral("Subject Line")));
        m_grid->setColumnWidth(4, width(QStringLiteral("First Line")));
        m_grid->setColumnWidth(5, width(QStringLiteral("Body")));
        m_grid->setColumnWidth(6, width(QStringLiteral("Sender Name")));
        // The grid grows to show every column whole at the desktop's font.
        int needed = 2 * m_grid->frameWidth() + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
        for (int c = 1; c < 7; ++c)
            needed += m_grid->columnWidth(c);
        // The width needed is both frame edges, a vertical scroll bar, 2 pixels and the six
        // visible columns. The minimum doesn't fall below the 7965 twips set at the start.
        m_grid->setMinimumWidth(qMax(Twips::toPixelsX(7965), needed));
    });
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdCancel"));
    auto *help = new QPushButton(QStringLiteral("&Help <F1>"), this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    for (QPushButton *b : {close, help}) {
        // In a dialog, Enter presses an auto-default button. With this off, Enter in the grid
        // can't close the window or open help.
        b->setAutoDefault(false);
        b->setMinimumSize(Twips::toPixelsX(1290), Twips::toPixelsY(390));
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // Despite its name, reject() discards nothing here: cells are already written, and done()
    // writes the one still open.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &frmResponsePhrases::cmdHelp_Click);
    // The window sees F1 before its controls do, whichever has the focus.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

// The connection is closed while the model still exists; as a child of the window it is deleted
// later, by the base class. If the window was never run, close() finds nothing open.
frmResponsePhrases::~frmResponsePhrases()
{
    m_model->close();
}

void frmResponsePhrases::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

void frmResponsePhrases::setWorkingFolder(const QString &folder)
{
    m_sWorkingFolder = modExtLib::AddBackslash(folder);
}

int frmResponsePhrases::exec()
{
    Form_Load();
    return QDialog::exec();
}

// Runs once per window, so a second exec() shows the model as it stands, without reading again or
// taking up a changed MailingListID.
void frmResponsePhrases::Form_Load()
{
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    const QString path = m_sWorkingFolder + modSchema::ReplyDatabaseName;
    ErrorTrap(QStringLiteral("frmResponsePhrases_Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] {
            m_data1->setDatabaseName(path);
            m_data1->setRecordSource(
                QStringLiteral("SELECT * FROM EmailType WHERE EmailTypeID <> 0 ORDER BY EmailType"));
            m_data1->Refresh();
        },
        [&] {
            // The window's address, in hexadecimal, is part of the connection name, so two windows
            // that exist at the same time don't share a connection.
            m_model->open(path, QStringLiteral("bvn_data_Data5_%1").arg(quintptr(this), 0, 16));
            m_model->load(MailingListID);
        },
    });
}

void frmResponsePhrases::cmdHelp_Click()
{
    const QString topic = QStringLiteral("v2/incoming_email_settings.htm#response_phrases");
    if (helpHook())
        helpHook()(topic);
    else
        modBrevant::ShowHelp(topic);
}

void frmResponsePhrases::DeleteSelected()
{
    ErrorTrap::call(QStringLiteral("frmResponsePhrases_ssgTypes_Delete"), [&] {
        QList<int> rows;
        // The grid selects cells, not rows, so a row can turn up several times: three cells
        // selected in row 2 give row 2 once. The empty line is left out, and if it alone is
        // selected, no question is asked.
        for (const QModelIndex &index : m_grid->selectionModel()->selectedIndexes())
            if (index.row() < m_model->storedRows() && !rows.contains(index.row()))
                rows << index.row();
        if (rows.isEmpty())
            return;
        const QString text = rows.size() == 1 ? QStringLiteral("Delete the selected phrase?")
                                              : QStringLiteral("Delete the %1 selected phrases?").arg(rows.size());
        // The second button, No, is the default, so pressing Enter straight away deletes nothing.
        if (MessageBox::show(text, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                             QStringLiteral("Response Phrases"), this)
            != MessageBox::Yes)
            return;
        m_model->remove(rows);
    });
}

bool frmResponsePhrases::eventFilter(QObject *watched, QEvent *event)
{
    // Help opens when F1 is released, and releases produced by holding the key down are passed
    // over. Returning true stops the event here, so that it doesn't go on to keyReleaseEvent and
    // open help twice.
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            cmdHelp_Click();
            return true;
        }
    }
    // Keys typed into an open cell go to its editor, not to the grid.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        // Only a press that reaches the grid itself deletes rows; in an open cell editor, Delete
        // goes on removing characters.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            DeleteSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The event filter sits on the window's controls, not on the window, so this handles F1 when the
// window itself has the focus.
void frmResponsePhrases::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && !event->isAutoRepeat()) {
        cmdHelp_Click();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

// QDialog brings accept, reject and the title bar's close button together here. The open edit is
// committed first, while the grid and the connection are still there to take it.
void frmResponsePhrases::done(int result)
{
    m_delegate->commitOpenEditor();
    ErrorTrap::call(QStringLiteral("frmResponsePhrases_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}
