#include "main/issues/frmSelectContent.h"

#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Registry.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qint32 RegDword = 4;

std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// A remembered number: its value, or nothing when it is missing or not a whole number.
std::optional<qint32> storedNumber(const QString &name, bool missingIsZero)
{
    const QVariant v = modExtLib::ReadMachineRegValue(frmSelectContent::FilterKey(), name);
    if (!v.isValid() || v.isNull())
        return missingIsZero ? std::optional<qint32>(0) : std::nullopt;
    bool ok = false;
    const qint32 n = v.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

void store(const QString &name, qint32 value)
{
    modExtLib::WriteMachineRegValue(frmSelectContent::FilterKey(), name, value, RegDword);
}

// Each row's two date columns; a day's short date is made once.
class DateColumns
{
public:
    QStringList of(const QVariant &stored)
    {
        const QString text = stored.toString();
        auto found = m_days.constFind(text.left(10));
        QString shortDate;
        if (found != m_days.constEnd()) {
            shortDate = *found;
        } else {
            const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
            shortDate = day.isValid()
                            ? VB::FormatDate(QDateTime(day, QTime(0, 0), Qt::UTC), QStringLiteral("Short Date"))
                            : QString();
            m_days.insert(text.left(10), shortDate);
        }
        // The hidden sort column: "yyyymmddhhnn"; no date counts as day 0, 30 December 1899.
        QString order = QStringLiteral("189912300000");
        if (text.size() >= 16 && text.at(4) == QLatin1Char('-'))
            order = text.left(4) + text.mid(5, 2) + text.mid(8, 2) + text.mid(11, 2) + text.mid(14, 2);
        else if (text.size() >= 10 && text.at(4) == QLatin1Char('-'))
            order = text.left(4) + text.mid(5, 2) + text.mid(8, 2) + QStringLiteral("0000");
        return {shortDate, order};
    }

private:
    QHash<QString, QString> m_days;
};

}

frmSelectContent::frmSelectContent(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectContent"));
    setWindowTitle(QStringLiteral("Select Content"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *labSource = new QLabel(QStringLiteral("&Source"), this);
    labSource->setObjectName(QStringLiteral("Label1_0"));
    cboPublication = new QComboBox(this);
    cboPublication->setObjectName(QStringLiteral("cboPublication"));
    cboPublication->setMinimumWidth(Twips::toPixelsX(3540));
    labSource->setBuddy(cboPublication);
    labIssue = new QLabel(QStringLiteral("&Issue"), this);
    labIssue->setObjectName(QStringLiteral("Label1_8"));
    cboFilterIssue = new QComboBox(this);
    cboFilterIssue->setObjectName(QStringLiteral("cboFilterIssue"));
    cboFilterIssue->setMinimumWidth(Twips::toPixelsX(3540));
    labIssue->setBuddy(cboFilterIssue);
    labIssue->setEnabled(false);
    cboFilterIssue->setEnabled(false);

    lvwContent = new QTreeWidget(this);
    lvwContent->setObjectName(QStringLiteral("lvwContent"));
    lvwContent->setRootIsDecorated(false);
    lvwContent->setUniformRowHeights(true);
    lvwContent->setAllColumnsShowFocus(true);
    lvwContent->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwContent->setMinimumSize(Twips::toPixelsX(8640), Twips::toPixelsY(4740));
    lvwContent->header()->setSectionsClickable(true);
    lvwContent->header()->setSortIndicatorShown(false);
    lvwContent->installEventFilter(this);
    lvwContent->viewport()->installEventFilter(this);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(QStringLiteral("&Help <F1>"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    for (QPushButton *b : {cmdOK, cmdCancel, cmdHelp})
        b->setMinimumSize(Twips::toPixelsX(1290), Twips::toPixelsY(390));

    auto *top = new QHBoxLayout;
    top->addWidget(labSource);
    top->addWidget(cboPublication, 1);
    top->addSpacing(Twips::toPixelsX(135));
    top->addWidget(labIssue);
    top->addWidget(cboFilterIssue, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lvwContent, 1);
    layout->addLayout(buttons);

    connect(cboPublication, &QComboBox::currentIndexChanged, this, &frmSelectContent::cboPublication_Click);
    connect(cboFilterIssue, &QComboBox::currentIndexChanged, this, &frmSelectContent::cboFilterIssue_Click);
    connect(lvwContent->header(), &QHeaderView::sectionClicked, this,
            [this](int section) { lvwContent_ColumnClick(section + 1); });
    connect(cmdOK, &QPushButton::clicked, this, &frmSelectContent::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectContent::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmSelectContent::cmdHelp_Click);
    // The form sees F1 before its controls do.
    for (QWidget *w : findChildren<QWidget *>())
        if (w != lvwContent)
            w->installEventFilter(this);
}

frmSelectContent::~frmSelectContent() = default;

QString frmSelectContent::FilterKey()
{
    return QStringLiteral("Software\\BVN\\2.0\\Settings\\ContentFilter");
}

void frmSelectContent::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

void frmSelectContent::Form_Load()
{
    ErrorTrap trap(QStringLiteral("frmSelectContent_Form_Load"));
    m_bLoaded = false;
    trap.steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] {
            lvwContent->clear();
            lvwContent->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date Created"),
                                         QStringLiteral("Issue Name"), QStringLiteral("Publication Name"),
                                         QStringLiteral("Date Order")});
            const QFontMetrics fm = fontMetrics();
            const QString wide = QStringLiteral("  ") + QString(18, QLatin1Char('X')) + QStringLiteral("  ");
            lvwContent->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("  ") + QString(29, QLatin1Char('X'))
                                                               + QStringLiteral("  ")));
            lvwContent->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("  XXXX/XX/XX  ")));
            lvwContent->setColumnWidth(2, fm.horizontalAdvance(wide));
            lvwContent->setColumnWidth(3, fm.horizontalAdvance(wide));
            lvwContent->setColumnWidth(4, 0);
        },
        [&] {
            const QSignalBlocker quiet(cboPublication);
            cboPublication->clear();
            cboPublication->addItem(QStringLiteral("Content Bank"), -1);
            const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
                QStringLiteral("SELECT PublicationID, PublicationName FROM Publication WHERE PublicationTypeID <> 1 "
                               "ORDER BY PublicationName DESC"));
            for (const QSqlRecord &r : rows)
                cboPublication->addItem(modExtLib::ValueOrDefault(r.value(1), QString()).toString(), r.value(0).toInt());
            cboPublication->setCurrentIndex(-1);
        },
        [&] {
            const std::optional<qint32> remembered = storedNumber(QStringLiteral("PublicationID"), true);
            if (remembered && *remembered >= 0 && *remembered < cboPublication->count())
                cboPublication->setCurrentIndex(*remembered);
        },
    });
    m_bLoaded = true;
    cmdFilter_Click();
}

void frmSelectContent::cboPublication_Click()
{
    ErrorTrap::call(QStringLiteral("frmSelectContent_cboPublication_Click"), [&] {
        const int chosen = cboPublication->currentIndex();
        {
            const QSignalBlocker quiet(cboFilterIssue);
            cboFilterIssue->clear();
            const bool publication = chosen >= 1;
            cboFilterIssue->setEnabled(publication);
            labIssue->setEnabled(publication);
            if (publication) {
                const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
                    QStringLiteral("SELECT IssueID, IssueName FROM Issue WHERE PublicationID = ? ORDER BY IssueDate DESC"),
                    {cboPublication->currentData()});
                for (const QSqlRecord &r : rows)
                    cboFilterIssue->addItem(modExtLib::ValueOrDefault(r.value(1), QString()).toString(), r.value(0).toInt());
                cboFilterIssue->setCurrentIndex(-1);
            }
        }
        cmdFilter_Click();
    });
}

void frmSelectContent::cboFilterIssue_Click()
{
    cmdFilter_Click();
}

void frmSelectContent::cmdFilter_Click()
{
    if (!m_bLoaded)
        return;
    ErrorTrap trap(QStringLiteral("frmSelectContent_cmdFilter_Click"));
    trap.steps({
        [&] {
            QVariant publication;
            QVariant issue;
            if (cboPublication->currentIndex() >= 0 && cboPublication->currentData().toInt() > 0)
                publication = cboPublication->currentData().toInt();
            if (cboFilterIssue->currentIndex() >= 0)
                issue = cboFilterIssue->currentData().toInt();
            LoadContent(publication, issue);
        },
        [&] {
            store(QStringLiteral("PublicationID"), cboPublication->currentIndex());
            store(QStringLiteral("IssueID"), cboFilterIssue->currentIndex());
            store(QStringLiteral("Used"), 1);
        },
    });
}

void frmSelectContent::LoadContent(const QVariant &publicationId, const QVariant &issueId)
{
    const modExtLib::Hourglass hourglass;
    lvwContent->clear();
    const Db db = modBrevant::m_oMainDatabase;
    const bool filtered = publicationId.isValid() || issueId.isValid();
    QSqlQuery rows;
    if (!filtered) {
        rows = db.exec(QStringLiteral("SELECT ContentID, ContentName, DateCreated FROM Content ORDER BY ContentName"));
    } else {
        QStringList conditions;
        QVariantList values;
        if (publicationId.isValid()) {
            conditions << QStringLiteral("Issue.PublicationID = ?");
            values << publicationId;
        }
        if (issueId.isValid()) {
            conditions << QStringLiteral("Issue.IssueID = ?");
            values << issueId;
        }
        rows = db.exec(QStringLiteral("SELECT Content.ContentID, Content.ContentName, Content.DateCreated, "
                                      "Issue.IssueName, Publication.PublicationName "
                                      "FROM Content INNER JOIN IssueContent ON Content.ContentID = IssueContent.ContentID "
                                      "INNER JOIN Issue ON IssueContent.IssueID = Issue.IssueID "
                                      "INNER JOIN Publication ON Issue.PublicationID = Publication.PublicationID "
                                      "WHERE Publication.PublicationTypeID = 0 AND (%1) "
                                      "ORDER BY Content.DateCreated DESC")
                           .arg(conditions.join(QStringLiteral(" AND "))),
                       values);
    }
    QList<QTreeWidgetItem *> items;
    DateColumns dates;
    const QString none = QStringLiteral("n/a");
    while (rows.next()) {
        const QStringList date = dates.of(rows.value(2));
        auto *item = new QTreeWidgetItem(QStringList{rows.value(1).toString(), date.at(0),
                                                     filtered ? rows.value(3).toString() : none,
                                                     filtered ? rows.value(4).toString() : none, date.at(1)});
        item->setData(0, Qt::UserRole, rows.value(0).toInt());
        items << item;
    }
    rows.finish();
    // The remembered sort once one was stored; else newest first.
    if (storedNumber(QStringLiteral("Used"), false).value_or(0) == 1) {
        m_sortOrder = storedNumber(QStringLiteral("SortOrder"), true).value_or(0) == 1 ? 1 : 0;
        m_sortKey = qBound(0, storedNumber(QStringLiteral("SortKey"), true).value_or(0), 4);
    } else {
        m_sortKey = 4;
        m_sortOrder = 1;
    }
    sortAndList(items);
}

void frmSelectContent::applySort()
{
    sortAndList(lvwContent->invisibleRootItem()->takeChildren());
}

void frmSelectContent::sortAndList(QList<QTreeWidgetItem *> items)
{
    // The list compares the column's texts as text, letter case aside, and keeps the order of
    // equal ones. The texts are read once and the items sorted outside the view, which costs
    // far less than the view's own sort asking each item for its text at every comparison.
    QList<std::pair<QString, QTreeWidgetItem *>> keyed;
    keyed.reserve(items.size());
    for (QTreeWidgetItem *item : items)
        keyed.emplace_back(item->text(m_sortKey).toCaseFolded(), item);
    const bool descending = m_sortOrder == 1;
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto &a, const auto &b) {
        return descending ? b.first < a.first : a.first < b.first;
    });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        items[i] = keyed[i].second;
    lvwContent->addTopLevelItems(items);
}

void frmSelectContent::lvwContent_ColumnClick(int header)
{
    ErrorTrap::call(QStringLiteral("frmSelectContent_lvwContent_ColumnClick"), [&] {
        if (header == 2) {
            // "Date Created" sorts by the hidden date order, newest first on the first click.
            if (m_sortKey == 4) {
                m_sortOrder = 1 - m_sortOrder;
            } else {
                m_sortKey = 4;
                m_sortOrder = 1;
            }
        } else if (header == m_sortKey + 1) {
            m_sortOrder = 1 - m_sortOrder;
        } else {
            m_sortKey = header - 1;
            m_sortOrder = 0;
        }
        applySort();
        store(QStringLiteral("SortKey"), m_sortKey);
        store(QStringLiteral("SortOrder"), m_sortOrder);
        store(QStringLiteral("Used"), 1);
    });
}

void frmSelectContent::cmdOK_Click()
{
    ErrorTrap::call(QStringLiteral("frmSelectContent_cmdOK_Click"), [&] {
        const QList<QTreeWidgetItem *> chosen = lvwContent->selectedItems();
        if (!chosen.isEmpty())
            ContentID = chosen.first()->data(0, Qt::UserRole).toInt();
        accept();
    });
}

void frmSelectContent::cmdCancel_Click()
{
    reject();
}

void frmSelectContent::cmdHelp_Click()
{
    const QString topic = QStringLiteral("v2/select_content.htm");
    if (helpHook())
        helpHook()(topic);
    else
        modBrevant::ShowHelp(topic);
}

void frmSelectContent::done(int result)
{
    ErrorTrap::call(QStringLiteral("frmSelectContent_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

bool frmSelectContent::eventFilter(QObject *watched, QEvent *event)
{
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    if (watched == lvwContent && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOK_Click();
            return true;
        }
    }
    if (watched == lvwContent->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The press before has selected the row under the mouse, if any.
        QMetaObject::invokeMethod(this, &frmSelectContent::cmdOK_Click, Qt::QueuedConnection);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmSelectContent::showModal()
{
    ContentID = 0;
    Form_Load();
    MessageBox::execOrAnswer(this);
}
