/*
 * Lists the pictures recorded in the Cache table, previews the selected one and lets the user add,
 * remove, inspect or insert one. showModal fills the list through Form_Load on each run. Rows
 * carry their CacheID; lvwImages_ItemClick reads the record of the selected row and keeps its id
 * in m_currentId, on which inserting and the properties work. Pictures from the computer or the
 * internet dialog both end in InsertPicture, which copies the file into the Cache folder, writes
 * the record and selects the row. The working folder has to be set before showing, because the
 * paths of the cached files are built from it.
 */
#include "main/pictures/frmInsertPicture.h"

#include "main/pictures/frmCrop.h"
#include "main/pictures/frmFindInternetPicture.h"
#include "main/pictures/frmPicture.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modCustomRoutines_FileDialogs.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Registry.h"
#include "shared/util/modExtLib_System.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Kept on the first column only, so code that needs the id asks for an index in column 0.
constexpr int IdRole = Qt::UserRole;      // column 0: the CacheID
constexpr int SortRole = Qt::UserRole + 1; // what a column sorts by
// A twip is 1/1440 inch, so at 96 pixels to the inch one pixel is 15 twips.
constexpr int TwipsPerPixel = 15;
// The preview box's design size in twips; a picture is fitted to one of its sides.
constexpr double PreviewWidth = 2040;
// In pixels the box is 136 by 106.
constexpr double PreviewHeight = 1590;

// A field the record lacks gives an invalid value and ends as an empty text, so callers may pass
// an empty record when nothing was found.
QString text(const QSqlRecord &r, const char *field)
{
    return modExtLib::ValueOrDefault(r.value(QLatin1String(field)), QString()).toString();
}

// DateAdded as the database keeps it ("yyyy-MM-dd HH:mm:ss", or ISO with a "T").
QDateTime storedDate(const QVariant &value)
{
    // Null, and a text that fits neither format, gives an invalid date, which shownDate turns into
    // an empty cell.
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString s = value.toString();
    // The format with the space is tried first; the ISO format is the fallback.
    QDateTime d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid())
        d = QDateTime::fromString(s, Qt::ISODate);
    return d;
}

// "MM/DD/YYYY" with the system's date separator.
QString shownDate(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    // Only the separator comes from the system, the order stays month, day, year. It is the first
    // character of the short format that is no letter, space or quote: "dd.MM.yy" gives a dot, and
    // 5 March 2020 shows as 03.05.2020.
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    QString separator = QStringLiteral("/");
    for (const QChar c : format) {
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'')) {
            separator = c;
            break;
        }
    }
    return date.toString(QStringLiteral("MM%1dd%1yyyy").arg(separator));
}

}

// Builds the widgets, then the connections, then the event filters. The list stays empty until
// Form_Load, so the caller can set the public fields first.
frmInsertPicture::frmInsertPicture(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInsertPicture"));
    setWindowTitle(QStringLiteral("Insert Picture"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);

    auto *label = new QLabel(QStringLiteral("A&vailable pictures"), this);
    label->setObjectName(QStringLiteral("Label2"));
    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Publish Name"), QStringLiteral("Publish Folder"),
                                        QStringLiteral("Source Name"), QStringLiteral("Source Folder"),
                                        QStringLiteral("Date Acquired")});
    // Sorting uses the value stored under this role instead of the shown text, which matters for
    // the date column.
    m_model->setSortRole(SortRole);
    lvwImages = new QTreeView(this);
    lvwImages->setObjectName(QStringLiteral("lvwImages"));
    lvwImages->setModel(m_model);
    lvwImages->setRootIsDecorated(false);
    lvwImages->setItemsExpandable(false);
    lvwImages->setUniformRowHeights(true);
    lvwImages->setAllColumnsShowFocus(true);
    lvwImages->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwImages->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwImages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header of a tree view does not react to clicks unless sorting is switched on, and here
    // the dialog sorts by itself in lvwImages_ColumnClick.
    lvwImages->header()->setSectionsClickable(true);
    lvwImages->header()->setStretchLastSection(false);
    // 531 by 116 pixels.
    lvwImages->setMinimumSize(7965 / TwipsPerPixel, 1740 / TwipsPerPixel);
    label->setBuddy(lvwImages);
    const QFontMetrics fm(font());
    // A folder column is as wide as 26 capital X with two spaces on either side. These widths are
    // only a start; Form_Load replaces them with stored ones.
    const QString folderMeasure = QStringLiteral("  ") + QString(26, QLatin1Char('X')) + QStringLiteral("  ");
    const QString measures[ColumnCount] = {QStringLiteral("  Publish Name  "), folderMeasure, QStringLiteral("  Source Name  "),
                                           folderMeasure, QStringLiteral(" Date Acquired")};
    // The measuring text, or the header's caption with room for its margins when that is wider.
    for (int c = 0; c < ColumnCount; ++c)
        lvwImages->setColumnWidth(c, qMax(fm.horizontalAdvance(measures[c]),
                                          fm.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString()) + 16));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The label stretches the picture to its own size, so lvwImages_ItemClick keeps the
    // proportions by resizing the label.
    Image1->setScaledContents(true);
    Image1->setFixedSize(int(PreviewWidth) / TwipsPerPixel, int(PreviewHeight) / TwipsPerPixel);
    auto *previewArea = new QWidget(this);
    // The area is 136 pixels square although the box is only 106 high: a picture slightly wider
    // than high is fitted to the full width and becomes nearly 136 high. The fixed size also keeps
    // the layout still when the label changes.
    previewArea->setFixedSize(int(PreviewWidth) / TwipsPerPixel, int(PreviewWidth) / TwipsPerPixel);
    Image1->setParent(previewArea);
    Image1->move(0, 0);

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Otherwise a focused button would become the default one and take Enter away from Insert.
        b->setAutoDefault(false);
        return b;
    };
    cmdAddPicture = button("cmdAddPicture", QStringLiteral("&Add Picture..."));
    cmdRemovePicture = button("cmdRemovePicture", QStringLiteral("&Remove Picture"));
    cmdProperties = button("cmdProperties", QStringLiteral("&Properties..."));
    cmdOK = button("cmdOK", QStringLiteral("I&nsert"));
    cmdOK->setDefault(true);
    // Stays disabled until Form_Load finds at least one picture.
    cmdOK->setEnabled(false);
    cmdCancel = button("cmdCancel", QStringLiteral("Cancel"));
    cmdHelp = button("cmdHelp", QStringLiteral("&Help <F1>"));
    cmdProperties->setEnabled(false);

    // One menu serves two purposes: ShowPopup hides the entries that do not belong to the current
    // one.
    mnuPopUpMenu = new QMenu(QStringLiteral("MyPopUpMenu"), this);
    mnuPopUpMenu->setObjectName(QStringLiteral("mnuPopUpMenu"));
    mnuDeletePicture = mnuPopUpMenu->addAction(QStringLiteral("&Remove Picture"));
    mnuDeletePicture->setObjectName(QStringLiteral("mnuDeletePicture"));
    mnuInternet = mnuPopUpMenu->addAction(QStringLiteral("From the Inter&net..."));
    mnuInternet->setObjectName(QStringLiteral("mnuInternet"));
    mnuComputer = mnuPopUpMenu->addAction(QStringLiteral("From My &Computer..."));
    mnuComputer->setObjectName(QStringLiteral("mnuComputer"));

    auto *top = new QHBoxLayout;
    top->addWidget(lvwImages, 1);
    top->addWidget(previewArea, 0, Qt::AlignTop);
    auto *commands = new QHBoxLayout;
    commands->addWidget(cmdAddPicture);
    commands->addWidget(cmdRemovePicture);
    commands->addWidget(cmdProperties);
    commands->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(top, 1);
    layout->addLayout(commands);
    layout->addLayout(buttons);

    connect(lvwImages->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // A selection the dialog makes itself runs the selection procedure once, after it.
        if (!m_bSelecting)
            lvwImages_ItemClick();
        refreshProperties();
    });
    // Double-clicking inserts only when the dialog was opened from content; when managing pictures
    // it does nothing.
    connect(lvwImages, &QTreeView::doubleClicked, this, [this] {
        ErrorTrap::call(QStringLiteral("frmInsertPicture_lvwImages_DblClick"), [&] {
            if (WithinContent && selectedId() != 0)
                cmdOK_Click();
        });
    });
    connect(lvwImages->header(), &QHeaderView::sectionClicked, this, &frmInsertPicture::lvwImages_ColumnClick);
    connect(cmdOK, &QPushButton::clicked, this, &frmInsertPicture::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, &frmInsertPicture::cmdHelp_Click);
    connect(cmdAddPicture, &QPushButton::clicked, this, &frmInsertPicture::cmdAddPicture_Click);
    connect(cmdRemovePicture, &QPushButton::clicked, this, &frmInsertPicture::cmdRemovePicture_Click);
    connect(cmdProperties, &QPushButton::clicked, this, &frmInsertPicture::cmdProperties_Click);
    connect(mnuDeletePicture, &QAction::triggered, this, &frmInsertPicture::cmdRemovePicture_Click);
    connect(mnuInternet, &QAction::triggered, this, &frmInsertPicture::mnuInternet_Click);
    connect(mnuComputer, &QAction::triggered, this, &frmInsertPicture::mnuComputer_Click);

    // The dialog sees every key first (F1); the list's own keys open the popup and remove.
    installEventFilter(this);
    // Reaches the children that exist now, so it has to come after all widgets are made. The
    // list's viewport is among them, and eventFilter relies on that for the right mouse button.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// Stored with forward slashes and one at the end, so that "Cache/" can simply be appended:
// "C:\Data" leads to "C:/Data/Cache/".
void frmInsertPicture::setWorkingFolder(const QString &folder)
{
    m_sWorkingFolder = modExtLib::AddSlash(QDir::fromNativeSeparators(folder));
}

void frmInsertPicture::addItem(qint64 cacheId, const QString &publishName, const QString &publishLocation,
                               const QString &sourceName, const QString &sourceLocation, const QVariant &dateAdded)
{
    const QDateTime date = storedDate(dateAdded);
    QList<QStandardItem *> cells;
    // The order of this list must match the column numbers, since the cells are addressed by
    // column below.
    for (const QString &s : {publishName, publishLocation, sourceName, sourceLocation, shownDate(date)}) {
        auto *cell = new QStandardItem(s);
        cell->setData(s, SortRole);
        cells << cell;
    }
    // Date Acquired sorts by the date itself, so December comes before the next January.
    cells[ColDateAcquired]->setData(date, SortRole);
    // This id ties the row to its record; selectedId and selectPicture read it back from here.
    cells[ColPublishName]->setData(cacheId, IdRole);
    // The model takes over the cells. The row goes to the end, whatever order the list is in.
    m_model->appendRow(cells);
}

void frmInsertPicture::Form_Load()
{
    ErrorTrap trap(QStringLiteral("frmInsertPicture_Form_Load"));
    trap.steps({
        [&] {
            // Outside content there is nothing to insert into, so the dialog only manages the
            // pictures and its Cancel button just closes it.
            if (!WithinContent) {
                setWindowTitle(QStringLiteral("Manage Pictures"));
                cmdCancel->setText(QStringLiteral("Close"));
                cmdOK->setVisible(false);
            }
        },
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] {
            const QString key = QStringLiteral("Software\\BVN\\2.0\\Settings\\ColumnMetrics\\frmInsertPicture\\lvwImages");
            for (int n = 0; n < ColumnCount; ++n) {
                // Widths are stored in twips: 2250 becomes 150 pixels. A missing or unreadable
                // value gives 0 and leaves the measured width.
                const int twips = modExtLib::ReadRegValue(key, QString::number(n)).toInt();
                if (twips > 0)
                    lvwImages->setColumnWidth(n, twips / TwipsPerPixel);
            }
        },
        [&] {
            // The list is emptied first, so showing the same dialog again does not double the
            // rows.
            m_model->removeRows(0, m_model->rowCount());
            // Only records of type 1 are listed, the type InsertPicture writes.
            const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
                QStringLiteral("SELECT * FROM Cache WHERE CacheType = 1 ORDER BY PublishName"));
            for (const QSqlRecord &r : rows)
                addItem(r.value(QStringLiteral("CacheID")).toLongLong(), text(r, "PublishName"), text(r, "PublishLocation"),
                        text(r, "SourceName"), text(r, "SourceLocation"), r.value(QStringLiteral("DateAdded")));
        },
        [&] {
            if (m_model->rowCount() == 0)
                return;
            // selectPicture keeps the selection handler quiet, so the handler is called by hand to
            // load the preview and set m_currentId.
            selectPicture(m_model->index(0, 0).data(IdRole).toLongLong());
            lvwImages_ItemClick();
            cmdOK->setEnabled(true);
        },
    });
}

// Returns 0 when no row is selected, and callers treat 0 as "no picture".
qint64 frmInsertPicture::selectedId() const
{
    const QModelIndexList rows = lvwImages->selectionModel()->selectedRows(0);
    return rows.isEmpty() ? 0 : rows.first().data(IdRole).toLongLong();
}

// Searches the rows one by one and returns false, with the selection unchanged, when the id is not
// listed. Selecting does not load the preview: the caller has to run lvwImages_ItemClick
// afterwards.
bool frmInsertPicture::selectPicture(qint64 cacheId)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (index.data(IdRole).toLongLong() == cacheId) {
            // The two calls below can each report a changed selection. The flag holds the handler
            // back, and the rollback restores it on leaving the block, even through an exception.
            const QScopedValueRollback<bool> quiet(m_bSelecting, true);
            lvwImages->scrollTo(index);
            lvwImages->setCurrentIndex(index);
            lvwImages->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return true;
        }
    }
    return false;
}

// Follows the selected row itself, so the button is right even when the record behind it could not
// be read.
void frmInsertPicture::refreshProperties()
{
    cmdProperties->setEnabled(selectedId() != 0);
}

void frmInsertPicture::lvwImages_ItemClick()
{
    ErrorTrap::call(QStringLiteral("frmInsertPicture_lvwImages_ItemClick"), [&] {
        const qint64 id = selectedId();
        if (id == 0)
            return;
        // Reset before the record is read, so that a failure leaves no earlier picture current
        // under a newly selected row.
        m_currentId = 0;
        Image1->clear();
        // The type is checked again, because the record may have changed or gone since the list
        // was loaded.
        const std::optional<QSqlRecord> row = modBrevant::m_oMainDatabase.find(
            QStringLiteral("Cache"), {QStringLiteral("CacheID"), QStringLiteral("CacheType")}, {id, 1});
        if (!row)
            return;
        // Set before the file is looked at: a picture whose cached file is missing has no preview
        // but can still be inserted or have its properties opened.
        m_currentId = id;
        const QString name = text(*row, "CacheName");
        // Only a plain file name inside the Cache folder is shown.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..") ||
            name == QLatin1String("."))
            return;
        const QString path = m_sWorkingFolder + QStringLiteral("Cache/") + name;
        if (!QFileInfo::exists(path))
            return;
        QImageReader reader(path);
        const QImage picture = reader.read();
        // The file exists but cannot be decoded. The label has been cleared by now, so no other
        // picture's preview stays in view.
        if (picture.isNull())
            throw BvnError(481, QStringLiteral("Invalid picture: %1").arg(QDir::toNativeSeparators(path)));
        Image1->setPixmap(QPixmap::fromImage(picture));
        if (picture.width() < 1 || picture.height() < 1)
            return;
        const double ratio = double(picture.height()) / double(picture.width());
        double w, h;
        // A wide picture gets the full width: 800 by 600 shows as 136 by 102 pixels. A tall or
        // square one gets the full height: 500 by 1000 shows as 53 by 106, and a square as 106 by
        // 106.
        if (picture.width() > picture.height()) {
            w = PreviewWidth;
            h = PreviewWidth * ratio;
        } else {
            h = PreviewHeight;
            w = PreviewHeight / ratio;
        }
        Image1->setFixedSize(qRound(w / TwipsPerPixel), qRound(h / TwipsPerPixel));
    });
}

void frmInsertPicture::cmdOK_Click()
{
    ErrorTrap::call(QStringLiteral("frmInsertPicture_cmdOK_Click"), [&] {
        OK = true;
        std::optional<QSqlRecord> row;
        // The record is read afresh, so a link just changed in cmdProperties_Click is included.
        // With no current picture the record stays empty, and so do all the fields.
        if (m_currentId != 0)
            row = modBrevant::m_oMainDatabase.find(QStringLiteral("Cache"), {QStringLiteral("CacheID")}, {m_currentId});
        const QSqlRecord r = row.value_or(QSqlRecord());
        PublishLocation = text(r, "PublishLocation");
        PublishName = text(r, "PublishName");
        SourceLocation = text(r, "SourceLocation");
        SourceName = text(r, "SourceName");
        CacheName = text(r, "CacheName");
        Link = text(r, "Link");
        accept();
    });
}

void frmInsertPicture::lvwImages_ColumnClick(int column)
{
    ErrorTrap::call(QStringLiteral("frmInsertPicture_lvwImages_ColumnClick"), [&] {
        // Always ascending: a second click on the same column keeps the order.
        m_model->sort(column, Qt::AscendingOrder);
        lvwImages->header()->setSortIndicatorShown(false);
        // The selected row may have moved far away in the new order, so it is brought back into
        // view.
        const QModelIndexList rows = lvwImages->selectionModel()->selectedRows(0);
        if (!rows.isEmpty())
            lvwImages->scrollTo(rows.first());
    });
}

// With adding set, the menu offers the two sources of a new picture, otherwise only the removal.
// When an answerer is set, no menu opens: it is given the names of the visible entries, and the
// one it names is triggered; any other answer does nothing.
void frmInsertPicture::ShowPopup(bool adding, const QPoint &where)
{
    mnuDeletePicture->setVisible(!adding);
    mnuInternet->setVisible(adding);
    mnuComputer->setVisible(adding);
    if (MessageBox::hasAnswerer()) {
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = mnuPopUpMenu->objectName();
        for (QAction *a : mnuPopUpMenu->actions())
            if (a->isVisible())
                request.buttons << a->objectName();
        const QString chosen = MessageBox::askAnswerer(request).toString();
        for (QAction *a : mnuPopUpMenu->actions())
            if (a->isVisible() && a->objectName() == chosen)
                a->trigger();
        return;
    }
    // Returns when the menu is closed; the chosen entry's triggered signal has started its
    // handler.
    mnuPopUpMenu->exec(where);
}

void frmInsertPicture::cmdAddPicture_Click()
{
    ErrorTrap::call(QStringLiteral("frmInsertPicture_cmdAddPicture_Click"), [&] {
        // Opens the menu just below the button's lower left corner.
        ShowPopup(true, cmdAddPicture->mapToGlobal(QPoint(0, cmdAddPicture->height() + 1)));
    });
}

void frmInsertPicture::mnuComputer_Click()
{
    ErrorTrap::call(QStringLiteral("frmInsertPicture_mnuComputer_Click"), [&] {
        // Description and pattern of the filter are separated by a null character, which is why it
        // is inserted between two literals.
        const QString chosen = modCustomRoutines::GetOpenFileName(
            QStringLiteral("Select Picture"),
            QStringLiteral("Picture Files (*.jpg;*.jpeg;*.gif;*.bmp;*.png)") + QChar(0) + QStringLiteral("*.jpg;*.jpeg;*.gif;*.bmp;*.png"),
            QStringLiteral("Last Directory"), QString(), this);
        // The user cancelled the file dialog.
        if (chosen.isEmpty())
            return;
        const QString path = QDir::fromNativeSeparators(chosen);
        frmCrop crop;
        crop.TempName = path;
        crop.LocalFile = true; // the user's own file is never deleted
        // For "C:/Pics/cat.final.jpg" the name is cut at the first dot to "cat" before it is made
        // fit for a file name.
        crop.SuggestedName = modExtLib::MakeSafeFileName(
            modExtLib::TextBefore(modExtLib::TextAfterLast(path, QStringLiteral("/")), QStringLiteral(".")));
        crop.PublicationID = PublicationID;
        crop.showModal();
        // A cancelled crop shows in these fields, which then have no values, so the list is left
        // alone.
        if (crop.PublishName.isEmpty() || crop.PublishLocation.isEmpty())
            return;
        PublishLocation = crop.PublishLocation;
        PublishName = crop.PublishName;
        // The source is the file the user chose, not the cropped one: "C:/Pics/cat.jpg" is kept as
        // the folder "C:\Pics" and the name "cat.jpg".
        SourceLocation = QDir::toNativeSeparators(modExtLib::TextBeforeLast(path, QStringLiteral("/")));
        SourceName = modExtLib::TextAfterLast(path, QStringLiteral("/"));
        // The cropped file is what gets copied into the cache.
        InsertPicture(PublishName, PublishLocation, crop.TempName, SourceName, SourceLocation);
    });
}

void frmInsertPicture::mnuInternet_Click()
{
    ErrorTrap::call(QStringLiteral("frmInsertPicture_mnuInternet_Click"), [&] {
        frmFindInternetPicture finder;
        finder.PublicationID = PublicationID;
        finder.BackgroundPicture = BackgroundPicture;
        finder.showModal();
        // The dialog returns no result of its own, so success is read from its fields. After a
        // cancel the publish fields are empty, and after a failed fetch the file is gone although
        // TempName is still set.
        if (finder.TempName.isEmpty() || !QFileInfo(finder.TempName).isFile() || finder.PublishLocation.isEmpty() ||
            finder.PublishName.isEmpty())
            return;
        InsertPicture(finder.PublishName, finder.PublishLocation, finder.TempName, finder.SourceName, finder.SourceLocation);
    });
}

// A picture is identified by its publish name and folder. A new pair gets its own cache file and
// record; a known pair keeps its CacheID and cache file name, and only the file's content and the
// source fields are replaced.
void frmInsertPicture::InsertPicture(const QString &publishName, const QString &publishLocation, const QString &pictureFile,
                                     const QString &sourceName, const QString &sourceLocation)
{
    const Db &db = modBrevant::m_oMainDatabase;
    ErrorTrap::call(QStringLiteral("frmInsertPicture_InsertPicture"), [&] {
        const QString cacheFolder = m_sWorkingFolder + QStringLiteral("Cache");
        // Copies into the Cache folder, checked: a copy that failed records nothing.
        auto copyTo = [&](const QString &target) {
            // QFile::copy refuses to overwrite, so an existing target has to go first, and a
            // target that cannot be removed stops the whole step.
            if (QFileInfo::exists(target) && !QFile::remove(target))
                throw BvnError(75, QStringLiteral("Path/File access error: %1").arg(QDir::toNativeSeparators(target)));
            if (!QFile::copy(pictureFile, target))
                throw BvnError(75, QStringLiteral("The picture %1 could not be copied to %2.")
                                       .arg(QDir::toNativeSeparators(pictureFile), QDir::toNativeSeparators(target)));
        };
        // Letter case is ignored, so "Cat.jpg" and "cat.jpg" in the same publish folder are one
        // picture.
        const QList<QSqlRecord> found = db.rows(
            QStringLiteral("SELECT CacheID, CacheName FROM Cache WHERE CacheType = 1 AND PublishName = ? COLLATE NOCASE "
                           "AND PublishLocation = ? COLLATE NOCASE ORDER BY PublishName"),
            {publishName, publishLocation});
        qint64 id = 0;
        if (found.isEmpty()) {
            if (!QDir().mkpath(cacheFolder))
                throw BvnError(76, QStringLiteral("Path not found: %1").arg(QDir::toNativeSeparators(cacheFolder)));
            // The cache file gets a generated name, so two pictures with the same publish name in
            // different folders do not collide. An empty result means that no name could be made.
            const QString copy = modExtLib::MakeUniqueFileName(cacheFolder, QString(), QStringLiteral("jpg")).toString();
            if (copy.isEmpty())
                throw BvnError(76, QStringLiteral("Path not found: %1").arg(QDir::toNativeSeparators(cacheFolder)));
            copyTo(copy);
            // Only the bare file name is recorded; lvwImages_ItemClick puts the Cache folder in
            // front of it and refuses names with a path.
            id = db.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), QFileInfo(copy).fileName()},
                                                  {QStringLiteral("MachineName"), modExtLib::GetMachineName()},
                                                  {QStringLiteral("SourceLocation"), sourceLocation},
                                                  {QStringLiteral("SourceName"), sourceName},
                                                  {QStringLiteral("PublishLocation"), publishLocation},
                                                  {QStringLiteral("PublishName"), publishName},
                                                  {QStringLiteral("CacheType"), 1}});
            // No date is passed, so the date cell of the new row is empty for now.
            addItem(id, publishName, publishLocation, sourceName, sourceLocation, QVariant());
        } else {
            id = found.first().value(QStringLiteral("CacheID")).toLongLong();
            const QString name = text(found.first(), "CacheName");
            // The name comes from the database and becomes a target that is deleted and rewritten,
            // so it must not lead out of the Cache folder.
            if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".."))
                throw BvnError(75, QStringLiteral("Path/File access error: %1").arg(name));
            QDir().mkpath(cacheFolder);
            copyTo(cacheFolder + QLatin1Char('/') + name);
            db.update(QStringLiteral("Cache"), QStringLiteral("CacheID"), id,
                      {{QStringLiteral("SourceLocation"), sourceLocation}, {QStringLiteral("SourceName"), sourceName}});
        }
        // Selecting alone does not run the handler, and for a replaced picture the row may be
        // selected already, so the handler is called to read the new file.
        selectPicture(id);
        lvwImages_ItemClick();
    });
}

void frmInsertPicture::cmdProperties_Click()
{
    ErrorTrap::call(QStringLiteral("frmInsertPicture_cmdProperties_Click"), [&] {
        // Held in a local, so the update after the dialog goes to the same record that was shown.
        const qint64 id = m_currentId;
        std::optional<QSqlRecord> row;
        if (id != 0)
            row = modBrevant::m_oMainDatabase.find(QStringLiteral("Cache"), {QStringLiteral("CacheID")}, {id});
        // Without a record the dialog opens with empty fields and an invalid date.
        const QSqlRecord r = row.value_or(QSqlRecord());
        frmPicture dialog;
        dialog.SourceFolder = text(r, "SourceLocation");
        dialog.SourceName = text(r, "SourceName");
        dialog.PublishFolder = text(r, "PublishLocation");
        dialog.PublishName = text(r, "PublishName");
        dialog.DateEntered = storedDate(r.value(QStringLiteral("DateAdded")));
        dialog.Hyperlink = text(r, "Link");
        dialog.showModal();
        // An empty link writes nothing, and the record keeps what it had.
        if (dialog.Hyperlink.isEmpty())
            return;
        // Exactly one record must have been changed. No current picture, or a record deleted in
        // the meantime, ends in the same error; the test for 0 comes first, so no update is tried
        // without an id.
        if (id == 0 || modBrevant::m_oMainDatabase.update(QStringLiteral("Cache"), QStringLiteral("CacheID"), id,
                                                          {{QStringLiteral("Link"), dialog.Hyperlink}}) != 1)
            throw BvnError(3021, QStringLiteral("No current record."));
    });
}

void frmInsertPicture::cmdRemovePicture_Click()
{
    ErrorTrap::call(QStringLiteral("frmInsertPicture_cmdRemovePicture_Click"), [&] {
        const QModelIndexList rows = lvwImages->selectionModel()->selectedRows(0);
        if (rows.isEmpty())
            return;
        // The second button, No, is the default, so pressing Enter by habit deletes nothing.
        if (MessageBox::show(QStringLiteral("This picture may be used within some of your content. If so, deleting this "
                                            "picture may result in expected results. Are you sure that you want to continue?"),
                             MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                             QStringLiteral("Remove Picture?"), this) != MessageBox::Yes)
            return;
        // The row goes first: a failed delete leaves the picture listed, as it still is.
        const qint64 id = rows.first().data(IdRole).toLongLong();
        // Only the record is deleted; the cached file is not touched here.
        modBrevant::m_oMainDatabase.remove(QStringLiteral("Cache"), QStringLiteral("CacheID"), id);
        m_model->removeRow(rows.first().row());
        // Removing the row can move the selection and run the handler, so the id is reset after
        // that and set again by the explicit selection of the first row.
        m_currentId = 0;
        if (m_model->rowCount() > 0) {
            selectPicture(m_model->index(0, 0).data(IdRole).toLongLong());
            lvwImages_ItemClick();
        } else {
            // With the list empty no handler call would clear the preview, so it is done here.
            Image1->clear();
        }
        // Needed after the last row has gone as well, so that the Properties button is disabled.
        refreshProperties();
    });
}

void frmInsertPicture::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmInsertPicture_cmdHelp_Click"),
                    [&] { modBrevant::ShowHelp(QStringLiteral("v2/pictures.htm")); });
}

bool frmInsertPicture::eventFilter(QObject *watched, QEvent *event)
{
    // Tested before anything else and for each watched widget, so F1 works wherever the focus is.
    // Returning true keeps the event from being handled a second time.
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    // The menu key opens the removal menu at the mouse pointer, and only with a row selected;
    // Delete goes straight to cmdRemovePicture_Click, which makes its own check.
    if (watched == lvwImages && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        ErrorTrap::call(QStringLiteral("frmInsertPicture_lvwImages_KeyUp"), [&] {
            if (key == Qt::Key_Menu && selectedId() != 0)
                ShowPopup(false, QCursor::pos());
        });
        if (key == Qt::Key_Delete)
            cmdRemovePicture_Click();
    } else if (watched == lvwImages->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // A list gets its mouse events in the viewport, not in the view itself, hence the separate
        // test. The press has already moved the selection by the time the button is released, so
        // the menu acts on the row that was clicked.
        auto *mouse = static_cast<QMouseEvent *>(event);
        ErrorTrap::call(QStringLiteral("frmInsertPicture_lvwImages_MouseUp"), [&] {
            if (mouse->button() == Qt::RightButton && selectedId() != 0)
                ShowPopup(false, mouse->globalPosition().toPoint());
        });
    }
    // The keys and clicks handled above still reach the list as usual; only F1 is kept from it.
    return QDialog::eventFilter(watched, event);
}

// Both closing with a result and cancelling pass through here, so the position is saved in either
// case, and while the window is still shown.
void frmInsertPicture::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmInsertPicture_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

void frmInsertPicture::showModal()
{
    // Loading comes after the caller has set WithinContent and the working folder, and before the
    // dialog runs, so that an answerer finds a filled list too.
    Form_Load();
    MessageBox::execOrAnswer(this);
}
