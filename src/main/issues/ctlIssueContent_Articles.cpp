// ctlIssueContent_Articles.cpp: the articles of the issue content page: adding one (new content
// in the editor, or stored content picked and placed), editing and removing the selected one,
// the article list's keys, popup menu and double clicks, and reordering by drag and drop.
//
// An article is an IssueContent row (its placement: issue, content area, Order, title, display
// flags, colours) that points to a Content row (the text, kept in the content bank). The list
// shows the selected area's placements in Order; an item's text is the title, its tag the
// IssueContentID and its key "Article" and that id. Whatever renumbers several placements does
// so as one change, and a placement deleted meanwhile by another window is skipped, never
// replaced by another row.

#include "main/issues/ctlIssueContent.h"

#include "main/editor/frmNewContent.h"
#include "main/render/clsContent.h"
#include "main/issues/ctlIssue.h"
#include "main/issues/frmSelectContent.h"
#include "main/ground/MainWindowHost.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsContentArea.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const QString DefaultArea = QStringLiteral("(default)");
constexpr int TagRole = Qt::UserRole;
constexpr int KeyRole = Qt::UserRole + 1;

qint32 tagOf(const QTreeWidgetItem *item)
{
    return item->data(0, TagRole).toInt();
}

QVariant field(const std::optional<QSqlRecord> &row, const char *name, const QVariant &fallback)
{
    return modExtLib::ValueOrDefault(row->value(QLatin1String(name)), fallback);
}

qint32 number(const std::optional<QSqlRecord> &row, const char *name)
{
    return field(row, name, 0).toInt();
}

QString text(const std::optional<QSqlRecord> &row, const char *name)
{
    return field(row, name, QString()).toString();
}

Db db()
{
    return modBrevant::m_oMainDatabase;
}

// The pointer while an article is dragged: an arrow pointing left, its tip the hot spot.
QCursor dragCursor()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::black);
    const QPolygonF arrow({{1, 16}, {14, 4}, {14, 11}, {30, 11}, {30, 21}, {14, 21}, {14, 28}});
    p.drawPolygon(arrow);
    p.end();
    return QCursor(picture, 1, 16);
}

}

// ---- Neighbours ----------------------------------------------------------------------------

MainWindowHost *ctlIssueContent::host() const
{
    return MainWindowHost::of(this);
}

void ctlIssueContent::takeSnapshot()
{
    if (MainWindowHost *main = host())
        main->TakeSnapshot();
}

void ctlIssueContent::endSnapshot()
{
    if (MainWindowHost *main = host()) {
        main->HideSnapshotAfterDialog();
    } else {
        Clock::sleepMs(100);
        QCoreApplication::processEvents();
    }
}

void ctlIssueContent::hideSnapshot()
{
    if (MainWindowHost *main = host())
        main->HideSnapshot();
}

QTreeWidgetItem *ctlIssueContent::selectedArticle() const
{
    const QList<QTreeWidgetItem *> selected = m_lvwArticles->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QTreeWidgetItem *ctlIssueContent::selectedArea() const
{
    const QList<QTreeWidgetItem *> selected = m_lvwContentAreas->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

std::shared_ptr<clsContentArea> ctlIssueContent::areaSettings(const QString &name)
{
    if (std::shared_ptr<clsContentArea> area = settings().ContentAreas().Item(name))
        return area;
    auto area = std::make_shared<clsContentArea>();
    area->ContentAreaName = name;
    return area;
}

// ---- The article rows ----------------------------------------------------------------------

QList<QSqlRecord> ctlIssueContent::queryArticles() const
{
    const QTreeWidgetItem *area = selectedArea();
    const QString name = area ? area->text(0) : DefaultArea;
    // The id breaks ties of Order, so that equal places list the same way each time.
    if (name == DefaultArea)
        return db().rows(QStringLiteral("SELECT * FROM IssueContent WHERE IssueID = ? AND (ContentArea IS NULL OR "
                                        "ContentArea = ?) ORDER BY \"Order\", IssueContentID"),
                         {m_lIssueID, DefaultArea});
    return db().rows(QStringLiteral("SELECT * FROM IssueContent WHERE IssueID = ? AND ContentArea = ? "
                                    "ORDER BY \"Order\", IssueContentID"),
                     {m_lIssueID, name});
}

void ctlIssueContent::clearArticles()
{
    m_oDragItem = nullptr;
    m_oDropHighlight = nullptr;
    m_lvwArticles->clear();
}

void ctlIssueContent::seekArticle(qint32 issueContentId)
{
    m_rIssueContent = m_oIssueContent.Seek({issueContentId});
    const QVariant contentId = m_rIssueContent ? m_rIssueContent->value(QStringLiteral("ContentID")) : QVariant();
    m_rContent = contentId.isNull() ? std::nullopt : m_oContent.Seek({contentId});
}

void ctlIssueContent::writeOrder(qint32 issueContentId, qint32 order)
{
    m_rIssueContent = m_oIssueContent.Seek({issueContentId});
    if (!m_rIssueContent)
        return;
    db().update(QStringLiteral("IssueContent"), QStringLiteral("IssueContentID"), issueContentId,
                {{QStringLiteral("Order"), order}});
}

// The articles listed move down one place each, to make room for a new first one.
void ctlIssueContent::renumberBelowNewTop()
{
    for (int i = 0; i < m_lvwArticles->topLevelItemCount(); ++i)
        writeOrder(tagOf(m_lvwArticles->topLevelItem(i)), i + 2);
}

QTreeWidgetItem *ctlIssueContent::listNewArticle(qint32 issueContentId, const QString &title)
{
    auto *item = new QTreeWidgetItem(QStringList{title});
    item->setData(0, TagRole, issueContentId);
    item->setData(0, KeyRole, QStringLiteral("Article%1").arg(issueContentId));
    if (settings().m_lArticleEntry == 0)
        m_lvwArticles->addTopLevelItem(item);
    else
        m_lvwArticles->insertTopLevelItem(0, item);
    m_lvwArticles->setCurrentItem(item);
    m_lvwArticles->viewport()->update();
    return item;
}

// ---- Adding an article ---------------------------------------------------------------------

void ctlIssueContent::cmdAddArticle_Click()
{
    ErrorTrap::call(QStringLiteral("ctlIssueContent_cmdAddArticle_Click"), [&] {
        behindSnapshot([&] { addArticle(); });
    });
}

void ctlIssueContent::tellIssue(frmNewContent &editor) const
{
    const MainWindowHost *main = host();
    if (const auto *details = main ? qobject_cast<const ctlIssue *>(main->IssueDetails()) : nullptr) {
        editor.IssueID = details->IssueID();
        editor.IssueName = details->IssueName();
        editor.IssueSubtitle = details->IssueSubtitle();
        editor.IssueDate = details->IssueDate();
    } else {
        editor.IssueID = m_lIssueID;
    }
}

void ctlIssueContent::behindSnapshot(const std::function<void()> &command)
{
    try {
        takeSnapshot();
        command();
        endSnapshot();
    } catch (...) {
        hideSnapshot(); // the tree is never left covered behind the error's box
        throw;
    }
}

void ctlIssueContent::addArticle()
{
    const qint32 answer = modBrevant::ShowMessage(
        QString(), QStringLiteral("Enter New\tReuse Existing\tCancel"), QStringLiteral("New or Existing Content"),
        QStringLiteral("You can enter new content, or you can search for and reuse existing content."), -1, 0, true, 0);
    if (answer == 0)
        addNewContent();
    else if (answer == 1)
        reuseContent();
}

void ctlIssueContent::addNewContent()
{
    auto editor = std::make_unique<frmNewContent>();
    editor->setWorkingFolder(modExtLib::AddBackslash(m_sWorkingFolder));
    editor->setPublicationID(settings().PublicationID());
    editor->setTemplateID(m_lTemplateID);
    if (const QTreeWidgetItem *area = selectedArea()) {
        editor->ContentArea = area->text(0);
        const std::shared_ptr<clsContentArea> settingsOfArea = areaSettings(area->text(0));
        editor->ShowTitle = settingsOfArea->ShowTitles;
        editor->BackToTop = settingsOfArea->BackToTop;
        if (const auto subtemplate = settingsOfArea->DefaultSubtemplate())
            editor->HTMLTemplate = subtemplate->FileName;
    } else {
        editor->ContentArea = DefaultArea;
    }
    editor->DisplayInHTMLContentAreaList = 1;
    editor->DisplayInTextContentAreaList = 1;
    tellIssue(*editor);
    editor->MyBackColor = -1;
    const qint32 listed = m_lvwArticles->topLevelItemCount();
    editor->ArticleEntry = settings().m_lArticleEntry == 0 ? listed + 1 : 1;
    editor->MyForeColor = -1;
    editor->MyCaption = QStringLiteral("New Article");
    editor->showModal();
    if (!editor->OK)
        return;

    if (QTreeWidgetItem *selected = selectedArticle())
        selected->setSelected(false);
    if (settings().m_lArticleEntry != 0) {
        Db::Transaction transaction(db());
        renumberBelowNewTop();
        transaction.commit();
    }
    listNewArticle(editor->IssueContentID, editor->ContentName);
    m_oArticles = queryArticles();
    m_rContent = m_oContent.Seek({editor->ContentID});
    m_cmdEditArticle->setEnabled(true);
    m_cmdRemoveArticle->setEnabled(true);
}

void ctlIssueContent::reuseContent()
{
    qint32 contentId = 0;
    {
        frmSelectContent picker(window());
        picker.showModal();
        contentId = picker.ContentID;
    }
    if (contentId <= 0)
        return;

    m_rContent = m_oContent.Seek({contentId});
    if (!m_rContent)
        throw BvnError(3021, QStringLiteral("No current record."));
    const QVariant typeId = m_rContent->value(QStringLiteral("ContentTypeID"));
    const std::optional<QSqlRecord> type = typeId.isNull() ? std::nullopt : m_oContentType.Seek({typeId});
    const QString title = text(m_rContent, "ContentName");

    clsContent placement;
    placement.IssueContent_IssueID = m_lIssueID;
    placement.setContentID(contentId);
    placement.IssueContent_Title = title;
    placement.IssueContent_DisplayInHTMLContentAreaList = true;
    placement.IssueContent_DisplayInTextContentAreaList = true;
    const QTreeWidgetItem *area = selectedArea();
    const QString areaName = area ? area->text(0) : DefaultArea;
    if (type) {
        placement.IssueContent_ContentArea = areaName;
        placement.IssueContent_HTMLSubtemplate = text(type, "HTMLSubtemplate");
        placement.IssueContent_BackToTop = true;
        placement.IssueContent_ShowTitle = true;
        placement.IssueContent_BackColor = -1;
        placement.IssueContent_TextColor = -1;
    } else if (settings().ContentAreas().Count() > 0) {
        const std::shared_ptr<clsContentArea> settingsOfArea = areaSettings(areaName);
        placement.IssueContent_ContentArea = areaName;
        const auto subtemplate = settingsOfArea->DefaultSubtemplate();
        placement.IssueContent_HTMLSubtemplate = subtemplate ? subtemplate->FileName : QString();
        placement.IssueContent_BackToTop = settingsOfArea->BackToTop == 1;
        placement.IssueContent_ShowTitle = settingsOfArea->ShowTitles == 1;
        placement.IssueContent_BackColor = settingsOfArea->BackgroundColor;
        placement.IssueContent_TextColor = settingsOfArea->TextColor;
    } else {
        placement.IssueContent_ContentArea = DefaultArea;
        placement.IssueContent_BackToTop = true;
        placement.IssueContent_ShowTitle = true;
        placement.IssueContent_BackColor = -1;
        placement.IssueContent_TextColor = -1;
    }
    const bool top = settings().m_lArticleEntry != 0;
    placement.IssueContent_Order = top ? 1 : m_lvwArticles->topLevelItemCount() + 1;

    // The new placement and the places it pushes down are written as one.
    Db::Transaction transaction(db());
    placement.Save();
    if (placement.IssueContentID <= 0)
        return; // the save reported its error and wrote nothing
    if (top)
        renumberBelowNewTop();
    transaction.commit();

    listNewArticle(placement.IssueContentID, title);
    m_oArticles = queryArticles();
    m_rContent.reset();
    for (const QSqlRecord &row : std::as_const(m_oArticles))
        if (row.value(QStringLiteral("IssueContentID")).toInt() == placement.IssueContentID)
            m_rContent = m_oContent.Seek({row.value(QStringLiteral("ContentID"))});
    m_cmdEditArticle->setEnabled(true);
    m_cmdRemoveArticle->setEnabled(true);
}

void ctlIssueContent::lvwContentAreas_DblClick()
{
    if (selectedArea())
        cmdAddArticle_Click();
}

void ctlIssueContent::mnuNewArticle_Click()
{
    cmdAddArticle_Click();
}

// ---- Editing and removing ------------------------------------------------------------------

void ctlIssueContent::cmdEditArticle_Click()
{
    ErrorTrap::call(QStringLiteral("ctlIssueContent_cmdEditArticle_Click"), [&] {
        behindSnapshot([&] { editArticle(); });
    });
}

void ctlIssueContent::editArticle()
{
    QTreeWidgetItem *item = selectedArticle();
    if (!item)
        return;
    seekArticle(tagOf(item));
    if (!m_rIssueContent || !m_rContent)
        throw BvnError(3021, QStringLiteral("No current record."));

    auto editor = std::make_unique<frmNewContent>();
    editor->setWorkingFolder(modExtLib::AddBackslash(m_sWorkingFolder));
    editor->setPublicationID(settings().PublicationID());
    editor->setTemplateID(m_lTemplateID);
    editor->ContentID = number(m_rContent, "ContentID");
    editor->IssueContentID = number(m_rIssueContent, "IssueContentID");
    const QTreeWidgetItem *area = selectedArea();
    editor->ContentArea = area ? area->text(0) : DefaultArea;
    editor->AuthorID = number(m_rContent, "AuthorID");
    editor->RTF = text(m_rContent, "RTF");
    editor->HTML = text(m_rContent, "HTML");
    editor->ContentName = text(m_rIssueContent, "Title");
    tellIssue(*editor);
    // The content's two switches go over as 1; the placement's flags as stored (-1 for on).
    editor->UseWidths = qAbs(number(m_rContent, "UseWidths"));
    editor->HTMLTemplate = text(m_rIssueContent, "HTMLSubtemplate");
    editor->DisplayInHTMLContentAreaList = number(m_rIssueContent, "DisplayInHTMLContentAreaList");
    editor->DisplayInTextContentAreaList = number(m_rIssueContent, "DisplayInTextContentAreaList");
    editor->ShowTitle = number(m_rIssueContent, "ShowTitle");
    editor->PreserveFont = qAbs(number(m_rContent, "KeepFont"));
    editor->BackToTop = number(m_rIssueContent, "BackToTop");
    editor->MyBackColor = number(m_rIssueContent, "BackColor");
    editor->MyForeColor = number(m_rIssueContent, "TextColor");
    editor->MyCaption = QStringLiteral("Edit Article");
    editor->showModal();
    if (editor->OK)
        item->setText(0, editor->ContentName);
}

void ctlIssueContent::cmdRemoveArticle_Click()
{
    ErrorTrap::call(QStringLiteral("ctlIssueContent_cmdRemoveArticle_Click"), [&] { removeArticle(); });
}

void ctlIssueContent::removeArticle()
{
    QTreeWidgetItem *item = selectedArticle();
    if (!item)
        return;
    const int answer = MessageBox::show(QStringLiteral("Are you certain that you want to remove ") + item->text(0)
                                            + QStringLiteral("?"),
                                        MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                        QStringLiteral("Remove Content?"), this);
    if (answer != MessageBox::Yes)
        return;
    const qint32 id = tagOf(item);
    m_rIssueContent = m_oIssueContent.Seek({id});
    if (!m_rIssueContent)
        return;

    // The removal and the new places of the articles left are one change, written before the
    // list shows it. The content stays in the content bank and in any other issue that uses it.
    QList<qint32> rest;
    for (int i = 0; i < m_lvwArticles->topLevelItemCount(); ++i)
        if (m_lvwArticles->topLevelItem(i) != item)
            rest << tagOf(m_lvwArticles->topLevelItem(i));
    Db::Transaction transaction(db());
    db().remove(QStringLiteral("IssueContent"), QStringLiteral("IssueContentID"), id);
    for (int i = 0; i < rest.size(); ++i)
        writeOrder(rest.at(i), i + 1);
    transaction.commit();

    if (item == m_oDragItem)
        m_oDragItem = nullptr;
    if (item == m_oDropHighlight)
        m_oDropHighlight = nullptr;
    delete item;
    const int n = m_lvwArticles->topLevelItemCount();
    if (n > 0) {
        m_lvwArticles->setCurrentItem(m_lvwArticles->topLevelItem(0));
        seekArticle(tagOf(m_lvwArticles->topLevelItem(0)));
    }
    m_cmdRemoveArticle->setEnabled(n > 0);
    m_cmdEditArticle->setEnabled(n > 0);
}

void ctlIssueContent::mnuRemoveArticle_Click()
{
    cmdRemoveArticle_Click();
}

// ---- The article list's clicks and keys ----------------------------------------------------

void ctlIssueContent::lvwArticles_ItemClick()
{
    ErrorTrap::call(QStringLiteral("ctlIssueContent_lvwArticles_ItemClick"), [&] {
        if (const QTreeWidgetItem *item = selectedArticle())
            seekArticle(tagOf(item));
    });
}

void ctlIssueContent::lvwArticles_DblClick()
{
    const QPoint at(Twips::toPixelsX(m_sngMouseX), Twips::toPixelsY(m_sngMouseY));
    if (!m_lvwArticles->itemAt(at))
        cmdAddArticle_Click(); // below the last article: a new one, whatever is selected
    else if (selectedArticle())
        cmdEditArticle_Click();
}

void ctlIssueContent::lvwArticles_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        cmdEditArticle_Click();
}

void ctlIssueContent::lvwArticles_KeyUp(int keyCode, int)
{
    if (keyCode == 46) {
        cmdRemoveArticle_Click();
    } else if (keyCode == 93) {
        ErrorTrap::call(QStringLiteral("ctlIssueContent_lvwArticles_KeyUp"), [&] {
            m_mnuRemoveArticle->setVisible(selectedArticle() != nullptr);
            m_mnuPopupMenu->popup(QCursor::pos());
        });
    }
}

// ---- Mouse and drag and drop ---------------------------------------------------------------

// The article list's mouse, seen before the list itself. A left press arms a drag, a move while
// armed begins it; while it lasts the list's own selecting by mouse is held off, the article
// under the pointer is marked as the drop target, and the release over the list drops.
bool ctlIssueContent::articleMouseEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        lvwArticles_MouseDown(mouse->button(), mouse->position().toPoint());
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        // The second press of a double click: its point counts, it arms nothing, and the list
        // does not act on it, since the command may have refilled the list under the pointer.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        m_sngMouseX = float(Twips::fromPixelsX(at.x()));
        m_sngMouseY = float(Twips::fromPixelsY(at.y()));
        lvwArticles_DblClick();
        return true;
    }
    case QEvent::MouseMove:
        if (!m_bDragging && !m_bInDrag)
            return false;
        lvwArticles_MouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        lvwArticles_MouseUp(mouse->button(), mouse->position().toPoint());
        return false;
    }
    default: return false;
    }
}

void ctlIssueContent::lvwArticles_MouseDown(Qt::MouseButton button, const QPoint &at)
{
    m_sngMouseX = float(Twips::fromPixelsX(at.x()));
    m_sngMouseY = float(Twips::fromPixelsY(at.y()));
    if (button == Qt::LeftButton)
        m_bDragging = !m_bDragging;
}

void ctlIssueContent::lvwArticles_MouseMove(const QPoint &at)
{
    if (!m_bInDrag) {
        m_oDragItem = selectedArticle();
        m_bInDrag = true;
        QApplication::setOverrideCursor(dragCursor());
    }
    lvwArticles_DragOver(at);
}

void ctlIssueContent::lvwArticles_MouseUp(Qt::MouseButton button, const QPoint &at)
{
    if (m_bInDrag) {
        m_bInDrag = false;
        QApplication::restoreOverrideCursor();
        if (m_lvwArticles->viewport()->rect().contains(at))
            ErrorTrap::call(QStringLiteral("ctlIssueContent_lvwArticles_DragDrop"), [&] { lvwArticles_DragDrop(); });
        // Released outside the list (nothing moves) or a drop that failed: the drag is over
        // either way, so that no mark stays and a later move without a button begins none.
        setDropHighlight(nullptr);
        m_oDragItem = nullptr;
    }
    m_bDragging = false;
    if (button == Qt::RightButton)
        lvwArticles_KeyUp(93, 0);
}

void ctlIssueContent::lvwArticles_DragOver(const QPoint &at)
{
    QTreeWidgetItem *under = m_lvwArticles->viewport()->rect().contains(at) ? m_lvwArticles->itemAt(at) : nullptr;
    if (under != m_oDropHighlight)
        setDropHighlight(under);
}

void ctlIssueContent::setDropHighlight(QTreeWidgetItem *item)
{
    if (m_oDropHighlight) {
        m_oDropHighlight->setData(0, Qt::BackgroundRole, QVariant());
        m_oDropHighlight->setData(0, Qt::ForegroundRole, QVariant());
    }
    m_oDropHighlight = item;
    if (item) {
        item->setBackground(0, palette().brush(QPalette::Highlight));
        item->setForeground(0, palette().brush(QPalette::HighlightedText));
    }
}

// Two neighbouring items trade their article (title, key and tag); the selection and the drop
// mark stay where they are.
void ctlIssueContent::exchangeArticles(int first, int second)
{
    QTreeWidgetItem *a = m_lvwArticles->topLevelItem(first - 1);
    QTreeWidgetItem *b = m_lvwArticles->topLevelItem(second - 1);
    const QString text = a->text(0);
    const QVariant tag = a->data(0, TagRole);
    const QVariant key = a->data(0, KeyRole);
    a->setText(0, b->text(0));
    a->setData(0, TagRole, b->data(0, TagRole));
    a->setData(0, KeyRole, b->data(0, KeyRole));
    b->setText(0, text);
    b->setData(0, TagRole, tag);
    b->setData(0, KeyRole, key);
}

// The dragged article takes the place of the one it was dropped on; those between move one
// place toward the place it left. Only the places that changed are written, as one change.
void ctlIssueContent::lvwArticles_DragDrop()
{
    QTreeWidgetItem *target = m_oDropHighlight;
    QTreeWidgetItem *dragged = m_oDragItem;
    if (target && dragged) {
        const int t = m_lvwArticles->indexOfTopLevelItem(target) + 1;
        const int d = m_lvwArticles->indexOfTopLevelItem(dragged) + 1;
        if (d != t) {
            // The new places are written first, as one change; the list follows once they are.
            QList<qint32> tags;
            for (int i = 0; i < m_lvwArticles->topLevelItemCount(); ++i)
                tags << tagOf(m_lvwArticles->topLevelItem(i));
            tags.move(d - 1, t - 1);
            Db::Transaction transaction(db());
            for (int i = qMax(d, t); i >= qMin(d, t); --i)
                writeOrder(tags.at(i - 1), i);
            transaction.commit();
            if (d > t) {
                for (int i = d - 1; i >= t; --i)
                    exchangeArticles(i, i + 1);
            } else {
                for (int i = d + 1; i <= t; ++i)
                    exchangeArticles(i - 1, i);
            }
        }
        dragged->setSelected(false);
        m_lvwArticles->setCurrentItem(target);
    }
    setDropHighlight(nullptr);
    m_oDragItem = nullptr;
    m_lvwArticles->viewport()->update();
    m_bDragging = false;
}
