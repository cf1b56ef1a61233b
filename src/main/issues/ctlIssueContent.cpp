#include "main/issues/ctlIssueContent.h"

#include "main/templates/modNewTemplate.h"

#include "main/render/clsContent.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsContentArea.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modCustomRoutines_FileDialogs.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const QString DefaultArea = QStringLiteral("(default)");

QString text(const std::optional<QSqlRecord> &row, const char *field)
{
    return row ? modExtLib::ValueOrDefault(row->value(QLatin1String(field)), QString()).toString() : QString();
}

}

ctlIssueContent::ctlIssueContent(QWidget *parent)
    : QWidget(parent)
{
    const auto button = [this](const char *name, const QString &tip, QStyle::StandardPixmap picture) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setIcon(style()->standardIcon(picture));
        b->setAutoRaise(true);
        return b;
    };
    const auto label = [this](const QString &caption, const char *name) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto list = [this](const char *name, const QString &heading, const QString &widthText) {
        auto *l = new QTreeWidget(this);
        l->setObjectName(QLatin1String(name));
        l->setRootIsDecorated(false);
        l->setHeaderLabels({heading});
        l->setColumnWidth(0, fontMetrics().horizontalAdvance(widthText));
        return l;
    };
    const auto area = [this](const char *name) {
        auto *t = new QPlainTextEdit(this);
        t->setObjectName(QLatin1String(name));
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return t;
    };
    m_cmdAddArticle = button("cmdAddArticle", tr("Add an Article"), QStyle::SP_FileIcon);
    m_cmdEditArticle = button("cmdEditArticle", tr("Edit the selected Article"), QStyle::SP_FileDialogDetailedView);
    m_cmdRemoveArticle = button("cmdRemoveArticle", tr("Remove the selected Article"), QStyle::SP_TrashIcon);
    m_labTemplate = label(tr("&Template"), "Label5");
    m_cboTemplate = new QComboBox(this);
    m_cboTemplate->setObjectName(QStringLiteral("cboTemplate"));
    m_cmdHTMLNewTemplate = button("cmdHTMLNewTemplate", tr("Create and use a new Template"), QStyle::SP_FileDialogNewFolder);
    m_labContentAreas = label(tr("Content Areas"), "labContentAreas");
    m_labContentAreas->setVisible(false);
    m_lvwContentAreas = list("lvwContentAreas", tr("Content Areas"), QStringLiteral("  Content Areas  "));
    m_lvwContentAreas->setVisible(false);
    m_lvwArticles = list("lvwArticles", tr("Content Name"), QStringLiteral("  XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX  "));
    m_labSubjectLine = label(tr("&Subject Line"), "labSubjectLine");
    m_txtSubjectLine = new QLineEdit(this);
    m_txtSubjectLine->setObjectName(QStringLiteral("txtSubjectLine"));
    m_labSubjectLine->setBuddy(m_txtSubjectLine);
    m_labSubjectLine->setVisible(false);
    m_txtSubjectLine->setVisible(false);
    m_labAttachment = label(tr("File &Name"), "labAttachment");
    m_txtAttachment = new QLineEdit(this);
    m_txtAttachment->setObjectName(QStringLiteral("txtAttachment"));
    m_txtAttachment->installEventFilter(this);
    m_cmdAttachment = button("cmdAttachment", tr("Locate attachment file"), QStyle::SP_DirOpenIcon);
    m_labHTML = label(tr("HTM&L"), "labHTML");
    m_txtHTML = area("txtHTML");
    m_labText = label(tr("&Text"), "labText");
    m_txtText = area("txtText");
    m_labTemplate->setBuddy(m_cboTemplate);
    m_labAttachment->setBuddy(m_txtAttachment);
    m_labHTML->setBuddy(m_txtHTML);
    m_labText->setBuddy(m_txtText);
    for (QWidget *w : std::initializer_list<QWidget *>{(m_labAttachment), m_txtAttachment, m_cmdAttachment, m_labHTML, m_txtHTML,
                       m_labText, m_txtText})
        w->setVisible(false);
    setTabOrder(m_txtAttachment, m_txtSubjectLine);
    setTabOrder(m_txtSubjectLine, m_cboTemplate);
    setTabOrder(m_cboTemplate, m_cmdAttachment);

    // The panel sees the keys of its controls first (F5, Ctrl+A).
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);

    m_mnuPopupMenu = new QMenu(this);
    m_mnuPopupMenu->setObjectName(QStringLiteral("mnuPopupMenu"));
    m_mnuNewArticle = m_mnuPopupMenu->addAction(tr("&New Article"));
    m_mnuNewArticle->setObjectName(QStringLiteral("mnuNewArticle"));
    m_mnuRemoveArticle = m_mnuPopupMenu->addAction(tr("&Remove Article"));
    m_mnuRemoveArticle->setObjectName(QStringLiteral("mnuRemoveArticle"));
    connect(m_mnuNewArticle, &QAction::triggered, this, &ctlIssueContent::mnuNewArticle_Click);
    connect(m_mnuRemoveArticle, &QAction::triggered, this, &ctlIssueContent::mnuRemoveArticle_Click);
    connect(m_cmdAddArticle, &QToolButton::clicked, this, &ctlIssueContent::cmdAddArticle_Click);
    connect(m_cmdEditArticle, &QToolButton::clicked, this, &ctlIssueContent::cmdEditArticle_Click);
    connect(m_cmdRemoveArticle, &QToolButton::clicked, this, &ctlIssueContent::cmdRemoveArticle_Click);
    connect(m_lvwArticles, &QTreeWidget::itemClicked, this, &ctlIssueContent::lvwArticles_ItemClick);
    // The mouse in the two lists: double clicks, and the article list's drag and drop.
    m_lvwArticles->viewport()->installEventFilter(this);
    m_lvwContentAreas->viewport()->installEventFilter(this);

    connect(m_cboTemplate, &QComboBox::currentIndexChanged, this, [this] { cboTemplate_Click(); });
    // A new template joins the list in the main window's run of the routine; choosing it here
    // makes it the issue's template.
    connect(m_cmdHTMLNewTemplate, &QToolButton::clicked, this, [this] {
        const qint32 id = modNewTemplate::CreateNewTemplate(modNewTemplate::Member::IssueContent);
        const int at = id > 0 ? m_cboTemplate->findData(id) : -1;
        if (at >= 0)
            m_cboTemplate->setCurrentIndex(at);
    });
    connect(m_lvwContentAreas, &QTreeWidget::itemClicked, this, [this] {
        ErrorTrap::call(QStringLiteral("ctlIssueContent_lvwContentAreas_ItemClick"), [&] { LoadContent(); });
    });
    connect(m_cmdAttachment, &QToolButton::clicked, this, &ctlIssueContent::cmdAttachment_Click);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old && now && (old == this || isAncestorOf(old)) && now != this && !isAncestorOf(now))
            Q_EMIT LostFocus();
    });
    layoutControls();
}

ctlIssueContent::~ctlIssueContent() = default;

clsSettings &ctlIssueContent::settings()
{
    if (!m_oSettings)
        m_oSettings = std::make_unique<clsSettings>();
    return *m_oSettings;
}

void ctlIssueContent::Init()
{
    ErrorTrap::call(QStringLiteral("ctlIssueContent_Init"), [&] {
        const Db &db = modBrevant::m_oMainDatabase;
        m_oContent.open(db, QStringLiteral("Content"), QStringLiteral("ContentID"));
        m_oIssue.open(db, QStringLiteral("Issue"), QStringLiteral("IssueID"));
        m_oIssueContent.open(db, QStringLiteral("IssueContent"), QStringLiteral("IssueContentID"));
        m_oContentType.open(db, QStringLiteral("ContentType"), QStringLiteral("ContentTypeID"));
    });
}

void ctlIssueContent::setWorkingFolder(const QString &folder)
{
    ErrorTrap::call(QStringLiteral("ctlIssueContent_WorkingFolder"), [&] {
        m_sWorkingFolder = folder;
        settings().setWorkingFolder(folder);
    });
}

std::optional<QSqlRecord> ctlIssueContent::issueRow() const
{
    if (m_lIssueID == 0 || !m_oIssue.isOpen())
        return std::nullopt;
    return m_oIssue.Seek({m_lIssueID});
}

void ctlIssueContent::setIssueID(qint32 id)
{
    // Text typed for the shown issue is stored before another issue fills the fields; loading
    // the same issue again (F5) is the deliberate way to drop it.
    if (m_lIssueID != 0 && m_lIssueID != id)
        SaveSettings();
    ErrorTrap::call(QStringLiteral("ctlIssueContent_IssueID"), [&] {
        m_oArticles = modBrevant::m_oMainDatabase.rows(
            QStringLiteral("SELECT * FROM IssueContent WHERE IssueID = ? ORDER BY \"Order\""), {id});
        m_lIssueID = id;
        const std::optional<QSqlRecord> row = issueRow();
        m_txtAttachment->setText(text(row, "Attachment"));
        m_txtHTML->setPlainText(text(row, "HTML"));
        m_txtText->setPlainText(text(row, "Text"));
        m_lContentStyle = row ? modExtLib::ValueOrDefault(row->value(QStringLiteral("ContentStyle")), 0).toInt() : 0;
        if (!row)
            throw BvnError(3021, QStringLiteral("No current record."));
        // A Null template counts as none.
        const qint32 templateId = modExtLib::ValueOrDefault(row->value(QStringLiteral("TemplateID")), 0).toInt();
        settings().setPublicationID(modExtLib::ValueOrDefault(row->value(QStringLiteral("PublicationID")), 0).toInt());
        settings().setTemplateID(templateId);
        m_lTemplateID = templateId;
        m_cboTemplate->setCurrentIndex(-1);
        const int at = m_cboTemplate->findData(templateId);
        if (at >= 0)
            m_cboTemplate->setCurrentIndex(at);
        if (templateId > 0) {
            if (m_lvwContentAreas->topLevelItemCount() > 0)
                m_lvwContentAreas->setCurrentItem(m_lvwContentAreas->topLevelItem(0));
        } else if (m_lvwContentAreas->topLevelItemCount() == 0) {
            m_lvwContentAreas->setCurrentItem(new QTreeWidgetItem(m_lvwContentAreas, {DefaultArea}));
        }
        LoadContent();
        showForStyle();
    });
}

void ctlIssueContent::showForStyle()
{
    const int style = m_lContentStyle;
    for (QWidget *w : std::initializer_list<QWidget *>{(m_cmdAddArticle), m_cmdEditArticle, m_cmdRemoveArticle, m_lvwArticles,
                       m_labTemplate, m_cboTemplate, m_cmdHTMLNewTemplate})
        w->setVisible(style == 0);
    for (QWidget *w : std::initializer_list<QWidget *>{(m_labHTML), m_txtHTML})
        w->setVisible(style == 1);
    for (QWidget *w : std::initializer_list<QWidget *>{(m_labText), m_txtText})
        w->setVisible(style == 1 || style == 2);
    for (QWidget *w : std::initializer_list<QWidget *>{(m_labAttachment), m_txtAttachment, m_cmdAttachment})
        w->setVisible(style == 2);
    const bool any = m_lvwArticles->topLevelItemCount() > 0;
    m_cmdEditArticle->setEnabled(any);
    m_cmdRemoveArticle->setEnabled(any);
    layoutControls();
}

qint32 ctlIssueContent::TemplateID() const
{
    return m_oSettings ? m_oSettings->TemplateID() : 0;
}

QString ctlIssueContent::Attachment() const
{
    return m_txtAttachment->text();
}

QString ctlIssueContent::HTML() const
{
    return m_txtHTML->toPlainText();
}

QDateTime ctlIssueContent::IssueDate()
{
    QDateTime out;
    ErrorTrap::call(QStringLiteral("ctlIssueContent_IssueDate"), [&] {
        const std::optional<QSqlRecord> row = issueRow();
        if (!row)
            throw BvnError(3021, QStringLiteral("No current record."));
        const QDate today = Clock::now().date();
        if (row->value(QStringLiteral("IssueDate")).isNull()) {
            modBrevant::m_oMainDatabase.update(QStringLiteral("Issue"), QStringLiteral("IssueID"), m_lIssueID,
                                               {{QStringLiteral("IssueDate"), today}});
            out = today.startOfDay();
            return;
        }
        out = row->value(QStringLiteral("IssueDate")).toDateTime();
    });
    return out;
}

QString ctlIssueContent::SubjectLine() const
{
    return text(issueRow(), "SubjectLine");
}

void ctlIssueContent::AddTemplate(qint32 id, const QString &name)
{
    if (m_cboTemplate->findData(id) < 0) {
        const QSignalBlocker quiet(m_cboTemplate); // a first entry must not count as a choice
        const int was = m_cboTemplate->currentIndex();
        m_cboTemplate->addItem(name, id);
        m_cboTemplate->setCurrentIndex(was);
    }
}

void ctlIssueContent::EditTemplate(const QString &name, qint32 id)
{
    const int at = m_cboTemplate->findData(id);
    if (at >= 0)
        m_cboTemplate->setItemText(at, name);
}

void ctlIssueContent::RemoveTemplate(const QString &templateText)
{
    bool isNumber = false;
    const qint32 id = templateText.trimmed().toInt(&isNumber);
    const int at = isNumber ? m_cboTemplate->findData(id)
                            : m_cboTemplate->findText(templateText, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0)
        return;
    const QSignalBlocker quiet(m_cboTemplate); // removing is no choice of template
    const bool wasSelected = at == m_cboTemplate->currentIndex();
    m_cboTemplate->removeItem(at);
    if (wasSelected)
        m_cboTemplate->setCurrentIndex(-1);
}

void ctlIssueContent::ClearTemplates()
{
    const QSignalBlocker quiet(m_cboTemplate);
    m_cboTemplate->clear();
}

void ctlIssueContent::cboTemplate_Click()
{
    ErrorTrap::call(QStringLiteral("ctlIssueContent_cboTemplate_Click"), [&] {
        if (m_cboTemplate->currentIndex() < 0)
            return;
        const qint32 chosen = m_cboTemplate->currentData().toInt();
        if (const std::optional<QSqlRecord> row = issueRow()) {
            // A Null template counts as none, so choosing one stores it.
            const qint32 previous = modExtLib::ValueOrDefault(row->value(QStringLiteral("TemplateID")), 0).toInt();
            if (previous != chosen) {
                modBrevant::m_oMainDatabase.update(QStringLiteral("Issue"), QStringLiteral("IssueID"), m_lIssueID,
                                                   {{QStringLiteral("TemplateID"), chosen}});
                Q_EMIT TemplateChange(chosen, previous);
            }
        }
        m_lTemplateID = chosen;
        settings().setTemplateID(chosen);
        {
            // Checks the template's cached copy (and may warn that it lacks the default area).
            clsContent check;
            check.setCacheName(settings().m_sHTMLFile);
        }
        fillContentAreas();
        LoadContent();
    });
}

void ctlIssueContent::fillContentAreas()
{
    clsContentAreas &areas = settings().ContentAreas();
    const qint32 n = areas.Count();
    m_bShowContentAreas = n > 1;
    m_lvwContentAreas->setVisible(n > 1 && m_lContentStyle == 0);
    m_lvwContentAreas->clear();
    if (n > 1) {
        for (qint32 i = 1; i <= n; ++i)
            new QTreeWidgetItem(m_lvwContentAreas, {areas.Item(i)->ContentAreaName});
    } else {
        new QTreeWidgetItem(m_lvwContentAreas, {DefaultArea});
    }
    m_lvwContentAreas->setCurrentItem(m_lvwContentAreas->topLevelItem(0));
    placeArticleList();
}

void ctlIssueContent::RefreshTemplate(qint32 id)
{
    ErrorTrap::call(QStringLiteral("ctlIssueContent_RefreshTemplate"), [&] {
        settings().setTemplateID(id);
        fillContentAreas();
        layoutControls();
    });
}

void ctlIssueContent::LoadContent()
{
    QTreeWidgetItem *selected = selectedArticle();
    const QString keptKey = selected ? selected->data(0, Qt::UserRole + 1).toString() : QString();
    clearArticles();
    QTreeWidgetItem *area = selectedArea();
    const QString areaName = area ? area->text(0) : DefaultArea;
    // Without content areas the rows read last are listed as they stand.
    if (m_lvwContentAreas->topLevelItemCount() > 0)
        m_oArticles = queryArticles();
    for (const QSqlRecord &r : std::as_const(m_oArticles)) {
        const qint32 id = r.value(QStringLiteral("IssueContentID")).toInt();
        auto *item = new QTreeWidgetItem(m_lvwArticles, {modExtLib::ValueOrDefault(r.value(QStringLiteral("Title")),
                                                                                  QStringLiteral("New Content")).toString()});
        item->setData(0, Qt::UserRole, id);                                      // the tag
        item->setData(0, Qt::UserRole + 1, QStringLiteral("Article%1").arg(id)); // the key
    }
    if (m_lvwArticles->topLevelItemCount() > 0) {
        QTreeWidgetItem *kept = nullptr;
        for (int i = 0; i < m_lvwArticles->topLevelItemCount() && !keptKey.isEmpty(); ++i)
            if (m_lvwArticles->topLevelItem(i)->data(0, Qt::UserRole + 1).toString() == keptKey)
                kept = m_lvwArticles->topLevelItem(i);
        if (kept && m_lIssueID == m_lListedIssueID && areaName == m_sListedContentArea) {
            m_lvwArticles->setCurrentItem(kept);
        } else {
            m_lvwArticles->setCurrentItem(m_lvwArticles->topLevelItem(0));
            seekArticle(m_lvwArticles->topLevelItem(0)->data(0, Qt::UserRole).toInt());
            m_cmdRemoveArticle->setEnabled(true);
            m_cmdEditArticle->setEnabled(true);
        }
    } else {
        m_cmdRemoveArticle->setEnabled(false);
        m_cmdEditArticle->setEnabled(false);
    }
    m_lListedIssueID = m_lIssueID;
    m_sListedContentArea = areaName;
}

void ctlIssueContent::SaveSettings()
{
    ErrorTrap::call(QStringLiteral("ctlIssueContent_SaveSettings"), [&] {
        const std::optional<QSqlRecord> row = issueRow();
        const qint32 storedStyle = row ? modExtLib::ValueOrDefault(row->value(QStringLiteral("ContentStyle")), 0).toInt() : 0;
        if (m_txtHTML->toPlainText() == text(row, "HTML") && m_txtAttachment->text() == text(row, "Attachment")
            && m_txtText->toPlainText() == text(row, "Text") && m_lContentStyle == storedStyle)
            return;
        if (!row)
            throw BvnError(3021, QStringLiteral("No current record."));
        Db::Values values = {{QStringLiteral("Text"), m_txtText->toPlainText()},
                             {QStringLiteral("HTML"), m_txtHTML->toPlainText()},
                             {QStringLiteral("Attachment"), m_txtAttachment->text()}};
        if (m_cboTemplate->currentIndex() >= 0)
            values.append({QStringLiteral("TemplateID"), m_cboTemplate->currentData().toInt()});
        modBrevant::m_oMainDatabase.update(QStringLiteral("Issue"), QStringLiteral("IssueID"), m_lIssueID, values);
    });
}

void ctlIssueContent::ShutDown()
{
    ErrorTrap trap(QStringLiteral("ctlIssueControl_Shutdown"));
    trap.run([&] { m_oSettings.reset(); });
    for (TableRecordset *rs : {&m_oContentType, &m_oContent, &m_oIssueContent, &m_oIssue})
        if (!trap.run([&] {
                if (rs->isOpen())
                    rs->close();
            }))
            return;
    m_oArticles.clear();
    m_oDragItem = nullptr;
}

void ctlIssueContent::cmdAttachment_Click()
{
    ErrorTrap::call(QStringLiteral("ctlIssueContent_cmdAttachment_Click"), [&] {
        const QString path = modCustomRoutines::GetOpenFileName(
            QStringLiteral("Locate Attachment"), QStringLiteral("All Files (*.*)") + QChar(0) + QStringLiteral("*.*"),
            QStringLiteral("Last Directory"), QString(), window());
        if (path.isEmpty())
            return;
        if (!issueRow())
            throw BvnError(3021, QStringLiteral("No current record."));
        modBrevant::m_oMainDatabase.update(QStringLiteral("Issue"), QStringLiteral("IssueID"), m_lIssueID,
                                           {{QStringLiteral("Attachment"), path}});
        m_txtAttachment->setText(path);
    });
}

bool ctlIssueContent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lvwArticles->viewport())
        return articleMouseEvent(event) || QWidget::eventFilter(watched, event);
    if (watched == m_lvwContentAreas->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            lvwContentAreas_DblClick();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_lvwArticles && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
            lvwArticles_KeyPress(13);
        else if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat()) {
            if (key->key() == Qt::Key_Delete)
                lvwArticles_KeyUp(46, 0);
            else if (key->key() == Qt::Key_Menu)
                lvwArticles_KeyUp(93, 0);
        }
    }
    if (watched == m_txtAttachment) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
                m_txtAttachment->setProperty("Tag", QStringLiteral("m"));
            modExtLib::SelectAllText(m_txtAttachment);
            break;
        case QEvent::MouseButtonPress: m_txtAttachment->setProperty("Tag", QStringLiteral("m")); break;
        case QEvent::FocusOut: m_txtAttachment->setProperty("Tag", QString()); break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter moves on as Tab does, once the key has been handled.
                QTimer::singleShot(0, this, [this] {
                    if (m_txtAttachment->hasFocus())
                        focusNextChild();
                });
                return true;
            }
            break;
        }
        default: break;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_A && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            if (auto *line = qobject_cast<QLineEdit *>(watched))
                modExtLib::SelectAllText(line, true);
            else if (auto *area = qobject_cast<QPlainTextEdit *>(watched))
                area->selectAll();
        } else if (key->key() == Qt::Key_F5 && !key->isAutoRepeat()) {
            // The one deliberate reload: what was typed since the last save is dropped.
            setIssueID(m_lIssueID);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ctlIssueContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void ctlIssueContent::placeArticleList()
{
    const int W = width();
    const int top = m_lvwArticles->y();
    const int left = m_bShowContentAreas ? m_lvwContentAreas->x() + m_lvwContentAreas->width() + Twips::toPixelsX(75) : 0;
    m_lvwArticles->setGeometry(left, top, qMax(0, W - left), qMax(0, height() - top));
}

// The figures are the design's twips; a label, box or button whose text needs more room at the
// system font gets it, and what stands below or beside it moves by as much. Sizes are clamped
// at 0 on a small panel.
void ctlIssueContent::layoutControls()
{
    const auto tx = [](double twips) { return Twips::toPixelsX(twips); };
    const auto ty = [](double twips) { return Twips::toPixelsY(twips); };
    const int W = width();
    const int H = height();
    const auto place = [](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(left, top, qMax(0, width), qMax(0, height));
    };
    const auto placeLabel = [&](QLabel *l, int left, int top) {
        place(l, left, top, l->sizeHint().width(), qMax(ty(195), l->sizeHint().height()));
    };
    const int buttonSize = qMax(tx(390), m_cmdAddArticle->sizeHint().height());
    const int boxHeight = qMax(ty(315), m_txtAttachment->sizeHint().height());

    // The row of buttons and the template choice.
    place(m_cmdAddArticle, 0, 0, buttonSize, buttonSize);
    place(m_cmdEditArticle, tx(450), 0, buttonSize, buttonSize);
    place(m_cmdRemoveArticle, tx(900), 0, buttonSize, buttonSize);
    placeLabel(m_labTemplate, tx(1500), ty(150));
    const int comboLeft = qMax(tx(2325), m_labTemplate->geometry().right() + 1 + tx(75));
    const int comboHeight = qMax(ty(315), m_cboTemplate->sizeHint().height());
    place(m_cboTemplate, comboLeft, ty(75), tx(4065), comboHeight);
    place(m_cmdHTMLNewTemplate, m_cboTemplate->geometry().right() + 1 + tx(60), 0, buttonSize, buttonSize);
    placeLabel(m_labContentAreas, 0, ty(525));
    placeLabel(m_labSubjectLine, 0, ty(150));
    place(m_txtSubjectLine, tx(1275), ty(75), tx(3915), boxHeight);

    // The two lists below the row.
    const int listTop = qMax(ty(450), qMax(buttonSize, m_cboTemplate->geometry().bottom() + 1) + ty(30));
    place(m_lvwContentAreas, 0, listTop, tx(1590), H - listTop);
    m_lvwArticles->move(m_lvwArticles->x(), listTop);
    placeArticleList();

    // The attachment row of style 2.
    placeLabel(m_labAttachment, 0, ty(150));
    const int attachmentLeft = qMax(tx(1125), m_labAttachment->geometry().right() + 1 + tx(75));
    const int attachmentButtonLeft = W - buttonSize;
    place(m_cmdAttachment, attachmentButtonLeft, ty(75), buttonSize, buttonSize);
    place(m_txtAttachment, attachmentLeft, ty(75), attachmentButtonLeft - tx(75) - attachmentLeft, boxHeight);

    // The own HTML of style 1, and the text of styles 1 and 2.
    placeLabel(m_labHTML, 0, 0);
    const double half = (Twips::fromPixelsY(H) - 600) / 2.0; // in twips; the half stays
    const int htmlTop = m_labHTML->height() + ty(30);
    place(m_txtHTML, 0, htmlTop, W, ty(half));
    if (m_lContentStyle == 1) {
        placeLabel(m_labText, 0, qMax(ty(half + 300), m_txtHTML->geometry().bottom() + 1));
        const int textTop = qMax(H - ty(half) - ty(45), m_labText->geometry().bottom() + 1 + ty(30));
        place(m_txtText, 0, textTop, W, ty(half));
    } else if (m_lContentStyle == 2) {
        placeLabel(m_labText, 0, qMax(ty(540), m_txtAttachment->geometry().bottom() + 1 + ty(150)));
        const int textTop = m_labText->geometry().bottom() + 1 + ty(30);
        place(m_txtText, 0, textTop, W, ty((Twips::fromPixelsY(H) - 900) / 2.0));
    }
}
