// The main window's greeting-card list and the card pane's commands: adding a card through its
// settings dialog, opening, hiding, showing and deleting cards, the list's keys and presses, the
// card's settings and its text.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/editor/frmNewContent.h"
#include "main/issues/frmCardSettings.h"
#include "main/ground/ImageList1.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/PaneListLoader.h"
#include "main/ground/VisibleListDelegate.h"
#include "main/ground/clsViews.h"
#include "platform/BvnError.h"
#include "platform/VBCompat.h"
#include "platform/VbInput.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace {

using PaneListLoader::Cards;

// Keeps the parts of a greeting card together: a Publication row, an Issue row pointing at it and
// a settings file named after the publication id, while the list entry and tree node go by the
// issue id. Adding a card and changing its settings write rows and file around one database
// transaction, and touch list and tree only once it is committed. The list's own commands act on
// the list selection; the card pane's two commands ask commandCard, which prefers the card
// selected in the tree. Those two note beforehand whether that card is on show and refresh the
// pane only if it is.
QString cardKey(const QVariant &issueId)
{
    return QStringLiteral("!card") + issueId.toString();
}

// Null when no entry is selected, which the callers test before using the result.
QTreeWidgetItem *selectedEntry(QTreeWidget *list)
{
    return PaneListLoader::SelectedItem(list, false);
}

// Publication 7 gives Settings/p7.bvl under the working folder. The path has to match the file
// that SavePublication writes, because a failed change is undone by deleting or restoring the file
// found here. The number is the publication id, not the issue id that the list carries.
QString cardSettingsFile(const QString &workingFolder, qint32 publicationId)
{
    return QDir(workingFolder).filePath(QStringLiteral("Settings/p%1.bvl").arg(publicationId));
}

// No value stands for a file that was not there to read, which differs from an empty file: putBack
// deletes the file in the first case and writes zero bytes in the second.
std::optional<QByteArray> fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// A settings file as it was before a change that did not reach the database.
void putBack(const QString &path, const std::optional<QByteArray> &bytes)
{
    if (!bytes) {
        QFile::remove(path);
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a write that
    // breaks off leaves the file on disk as it was.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(*bytes);
        f.commit();
    }
}

}

// Gives an issue id, or 0 when neither the tree nor the list has a card selected; both callers
// stop at 0 or less.
qint32 frmBrevant::commandCard() const
{
    // The card on show when its node is the tree's selection; else the card list's selection.
    if (QTreeWidgetItem *current = TreeView1()->currentItem()) {
        // A node keyed !card42 answers with its tag, 42. A node of another kind falls through to
        // the list's selection.
        if (NavigationTree::key(current).startsWith(QLatin1String("!card")))
            return NavigationTree::tag(current).toInt();
    }
    QTreeWidgetItem *entry = selectedEntry(m_ui->lvwGreetingCards);
    return entry ? NavigationTree::tag(entry).toInt() : 0;
}

void frmBrevant::connectCardList()
{
    // A second pass would double the connections, and one click would then run its command twice.
    if (m_bCardListConnected)
        return;
    m_bCardListConnected = true;
    Ui::frmBrevant &ui = *m_ui;
    connect(ui.cmdAddGreetingCard, &QToolButton::clicked, this, &frmBrevant::cmdAddGreetingCard_Click);
    connect(ui.cmdEditGreetingCard, &QToolButton::clicked, this, &frmBrevant::cmdEditGreetingCard_Click);
    connect(ui.cmdDeleteGreetingCard, &QToolButton::clicked, this, &frmBrevant::cmdDeleteGreetingCard_Click);
    connect(ui.cmdCardSettings, &QPushButton::clicked, this, &frmBrevant::cmdCardSettings_Click);
    connect(ui.cmdContent, &QPushButton::clicked, this, &frmBrevant::cmdContent_Click);
    // The popup menu (right button, context-menu key) watches the list by itself.
    hookPaneList(ui.lvwGreetingCards, &frmBrevant::lvwGreetingCards_MouseDown, &frmBrevant::lvwGreetingCards_DblClick,
                 &frmBrevant::lvwGreetingCards_KeyPress, &frmBrevant::lvwGreetingCards_KeyUp);
}

// Asking, offering the template, writing and showing are separate steps joined by &&, so the tree
// and the list get the card only after its rows are committed. issueId and name are declared
// outside the steps because the writing step sets them and the showing step reads them.
void frmBrevant::cmdAddGreetingCard_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdAddGreetingCard_Click"));
    std::unique_ptr<frmCardSettings> dialog;
    qint32 issueId = 0;
    QString name;
    askNewItem(trap, dialog) && snapshotStep(trap, [&] {
        offerTemplate(dialog->m_lDefaultTemplate);
    }) && snapshotStep(trap, [&] {
        // The card's two rows and its settings file are made together or not at all.
        const Db &db = modBrevant::m_oMainDatabase;
        name = dialog->PublicationName;
        // Declared outside the try block so that the handler can read it. It stays 0 until AddNew
        // has returned, and 0 tells the handler that no settings file can have been written yet.
        qint32 publicationId = 0;
        try {
            // The transaction lives inside the try block, so it is destroyed, and its uncommitted
            // rows are undone, before the handler below starts.
            Db::Transaction transaction(db);
            publicationId = qint32(
                m_oCards.AddNew({{QStringLiteral("PublicationName"), name}, {QStringLiteral("PublicationTypeID"), 2}}));
            // The Issue row needs the new publication id, so the Publication row comes first. The
            // one name serves as issue name and subject line, and this row's id becomes the tag of
            // the list entry.
            issueId = qint32(db.add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), publicationId},
                                                              {QStringLiteral("IssueName"), name},
                                                              {QStringLiteral("SubjectLine"), name},
                                                              {QStringLiteral("TemplateID"), dialog->m_lDefaultTemplate}}));
            clsSettings settings;
            settings.setWorkingFolder(m_sWorkingFolder);
            settings.setPublicationID(publicationId);
            settings.m_lDefaultMailingList = dialog->m_lDefaultMailingList;
            settings.m_lDefaultTemplate = dialog->m_lDefaultTemplate;
            // Saved before the commit: if saving throws, the commit is not reached and neither row
            // is kept. The other way round, a failed save would leave a card without its settings.
            settings.SavePublication();
            transaction.commit();
        } catch (...) {
            // A new card had no settings file before, so passing no bytes makes putBack delete the
            // one just written.
            if (publicationId > 0)
                putBack(cardSettingsFile(m_sWorkingFolder, publicationId), std::nullopt);
            // The Publication row was added through m_oCards, so the recordset is read again to
            // drop a row the database no longer has.
            m_oCards.requery();
            // Passed on so that the step counts as failed and the showing step does not run.
            throw;
        }
    }) && snapshotStep(trap, [&] {
        InsertTreeNode(QStringLiteral("Greeting Card"), issueId);
        // Issue 42 gives !card42. showNode looks for the node by this key, so InsertTreeNode has
        // to come first.
        const QString key = cardKey(issueId);
        QTreeWidgetItem *entry = NavigationTree::addListItem(
            ui.lvwGreetingCards, key, issueId, name.isNull() ? QStringLiteral("New Greeting Card") : name, ImageList1::Card,
            QStringLiteral("0"));
        ui.lvwGreetingCards->setCurrentItem(entry);
        showNode(key);
        enableEntryCommands(ui.lvwGreetingCards, ui.cmdEditGreetingCard, ui.cmdDeleteGreetingCard);
    });
    HideSnapshotAfterDialog();
}

// Without a selection this does nothing, where the calendar list's Edit would start a new entry.
void frmBrevant::cmdEditGreetingCard_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdEditGreetingCard_Click"), [&] {
        QTreeWidgetItem *entry = selectedEntry(m_ui->lvwGreetingCards);
        if (!entry)
            return;
        showNode(cardKey(NavigationTree::tag(entry)));
    });
}

void frmBrevant::cmdDeleteGreetingCard_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdDeleteGreetingCard_Click"), [&] {
        QTreeWidgetItem *entry = selectedEntry(ui.lvwGreetingCards);
        if (!entry)
            return;
        if (!askDelete(entry, QStringLiteral("Delete Greeting Card?")))
            return;
        const qint32 issueId = NavigationTree::tag(entry).toInt();
        const Db &db = modBrevant::m_oMainDatabase;
        {
            // Both rows go together; the card's text, settings file and view flag stay.
            Db::Transaction transaction(db);
            // The publication is known only through the Issue row, so its id has to be read before
            // that row is deleted.
            const QVariant publicationId =
                db.scalar(QStringLiteral("SELECT PublicationID FROM Issue WHERE IssueID = ?"), {issueId});
            // An invalid result means the issue led to no publication; the Issue row is still
            // deleted below. The type test in the statement limits the delete to cards, which are
            // added with type 2, while calendars get type 1.
            if (publicationId.isValid())
                db.exec(QStringLiteral("DELETE FROM Publication WHERE PublicationID = ? AND PublicationTypeID = 2"),
                        {publicationId});
            db.exec(QStringLiteral("DELETE FROM Issue WHERE IssueID = ?"), {issueId});
            transaction.commit();
        }
        // Read again only after the commit, so that the recordset no longer holds the deleted
        // publication.
        if (m_oCards.isOpen())
            m_oCards.requery();
        // Column 1 is "0" for a card that is shown, as set when it is added. A hidden card has no
        // node to remove. The key comes from the entry, so the entry itself is deleted last.
        if (entry->text(1) == QLatin1String("0"))
            TreeView1()->removeNode(NavigationTree::key(entry));
        delete entry;
        enableEntryCommands(ui.lvwGreetingCards, ui.cmdEditGreetingCard, ui.cmdDeleteGreetingCard);
    });
}

// A double click on an entry ends here, and so does Enter when there is no press to go by.
void frmBrevant::openSelectedCard()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwGreetingCards_DblClick"), [&] {
        QTreeWidgetItem *entry = selectedEntry(m_ui->lvwGreetingCards);
        if (!entry)
            return;
        showEntryInTree(entry, Cards); // a hidden card opened is shown again first
        showNode(NavigationTree::key(entry), Unfold::Parent);
    });
}

void frmBrevant::lvwGreetingCards_MouseDown(int button, const QPoint &at)
{
    // The point is kept because Enter later replays it as a double click.
    Q_UNUSED(button)
    m_lastListPress = at;
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwGreetingCards_MouseDown"), [&] { toggleVisibleEntry(m_ui->lvwGreetingCards, at, Cards); });
}

void frmBrevant::lvwGreetingCards_DblClick(const QPoint &at)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_lvwGreetingCards_DblClick"), [&] {
        paneListDblClick(m_ui->lvwGreetingCards, at, &frmBrevant::cmdAddGreetingCard_Click, &frmBrevant::openSelectedCard);
    });
}

// A negative x means there is no press to go by, and Enter opens the selected card. Otherwise the
// key acts as a double click at the stored point: after a press at (40, 12) it does what a double
// click there would do.
void frmBrevant::lvwGreetingCards_KeyPress(int keyAscii)
{
    if (keyAscii != 13)
        return;
    // Enter decides by the last press in the list: on empty space it adds a card.
    if (m_lastListPress.x() < 0)
        openSelectedCard();
    else
        lvwGreetingCards_DblClick(m_lastListPress);
}

void frmBrevant::lvwGreetingCards_KeyUp(int keyCode)
{
    if (keyCode == VbInput::KeyDelete)
        cmdDeleteGreetingCard_Click();
}

void frmBrevant::cmdCardSettings_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdCardSettings_Click"));
    std::unique_ptr<frmCardSettings> dialog;
    const qint32 issueId = commandCard();
    if (issueId <= 0)
        return;
    const QString key = cardKey(issueId);
    // Settled before the dialog opens and used by the later steps, so the name box, m_oIssues and
    // the card's HTML are touched only when the command is for the card in the pane.
    const bool onShow = TreeView1()->currentItem() && NavigationTree::key(TreeView1()->currentItem()) == key;
    const Db &db = modBrevant::m_oMainDatabase;
    qint32 publicationId = 0;
    QString shownName;
    // The dialog pointer is empty until this first step has made it, so OKToSave may be read only
    // behind the step's &&. When OKToSave is false the chain ends there with nothing written.
    snapshotStep(trap, [&] {
        TakeSnapshot();
        const std::optional<QSqlRecord> issue = db.find(QStringLiteral("Issue"), {QStringLiteral("IssueID")}, {issueId});
        if (!issue)
            throw BvnError(3021, QStringLiteral("No current record."));
        publicationId = issue->value(QStringLiteral("PublicationID")).toInt();
        QTreeWidgetItem *entry = PaneListLoader::ListItem(ui.lvwGreetingCards, key);
        // The name is taken from the pane's text box when the card is on show, else from its list
        // entry, and from the IssueName column only if the list has no such entry. The relabelling
        // step compares against this same value.
        shownName = onShow ? ui.txtCardName->text() : (entry ? entry->text(0) : issue->value(QStringLiteral("IssueName")).toString());
        dialog = std::make_unique<frmCardSettings>(this);
        dialog->PublicationName = shownName;
        dialog->setWorkingFolder(m_sWorkingFolder);
        dialog->m_lPublicationID = publicationId;
        dialog->exec();
    }) && dialog->OKToSave && snapshotStep(trap, [&] {
        offerTemplate(dialog->m_lDefaultTemplate);
    }) && snapshotStep(trap, [&] {
        // The card's row and its settings file change together or not at all.
        Db::Transaction transaction(db);
        db.update(QStringLiteral("Issue"), QStringLiteral("IssueID"), issueId,
                  {{QStringLiteral("IssueName"), dialog->PublicationName}, {QStringLiteral("TemplateID"), dialog->m_lDefaultTemplate}});
        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
        settings.setPublicationID(publicationId);
        const QString file = cardSettingsFile(m_sWorkingFolder, publicationId);
        // Read before SavePublication overwrites the file, since this copy is what a failed commit
        // is undone with.
        const std::optional<QByteArray> before = fileBytes(file);
        settings.m_lDefaultMailingList = dialog->m_lDefaultMailingList;
        settings.m_lDefaultTemplate = dialog->m_lDefaultTemplate;
        settings.SavePublication();
        // By now the new file is on disk, and the database cannot take it back. A failed commit
        // therefore restores the old bytes, or deletes the file if there was none, before the
        // error goes on.
        try {
            transaction.commit();
        } catch (...) {
            putBack(file, before);
            throw;
        }
        // The update went through db and not through m_oIssues, so the recordset is read again and
        // then moved back to this card.
        if (onShow && m_oIssues.isOpen()) {
            m_oIssues.requery();
            m_oIssues.FindFirst(QStringLiteral("IssueID"), issueId);
        }
    }) && snapshotStep(trap, [&] {
        // The labels change only after the commit, and only if the dialog's name differs from the
        // one it was opened with.
        if (dialog->PublicationName != shownName) {
            if (QTreeWidgetItem *n = node(key))
                n->setText(0, dialog->PublicationName);
            if (QTreeWidgetItem *entry = PaneListLoader::ListItem(ui.lvwGreetingCards, key))
                entry->setText(0, dialog->PublicationName);
            if (onShow)
                ui.txtCardName->setText(dialog->PublicationName);
        }
    }) && snapshotStep(trap, [&] {
        // A card that is not in the pane has no HTML on show to renew. For the one that is, the
        // dialog may have changed the template, so the HTML is made again.
        if (!onShow)
            return;
        CreateHTML(1);
        ApplyCardSendRule();
    });
    HideSnapshotAfterDialog();
}

void frmBrevant::cmdContent_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdContent_Click"));
    std::unique_ptr<frmNewContent> editor;
    const qint32 issueId = commandCard();
    if (issueId <= 0)
        return;
    const bool onShow = TreeView1()->currentItem() && NavigationTree::key(TreeView1()->currentItem()) == cardKey(issueId);
    snapshotStep(trap, [&] {
        TakeSnapshot();
        const Db &db = modBrevant::m_oMainDatabase;
        // The card's text, its publication and its template are those of one card, whichever
        // list or node the command came from.
        const std::optional<QSqlRecord> issue = db.find(QStringLiteral("Issue"), {QStringLiteral("IssueID")}, {issueId});
        // The rows come sorted by IssueContentID and the first is taken: with placements 12 and 15
        // the editor opens 12. Without the sort the database could return either one first.
        const QList<QSqlRecord> placed =
            db.rows(QStringLiteral("SELECT * FROM IssueContent WHERE IssueID = ? ORDER BY IssueContentID"), {issueId});
        // Stops for a missing issue and for a card without content, before first() is called on a
        // list that must not be empty.
        if (!issue || placed.isEmpty())
            throw BvnError(3021, QStringLiteral("No current record."));
        const QSqlRecord &row = placed.first();
        const std::optional<QSqlRecord> content =
            db.find(QStringLiteral("Content"), {QStringLiteral("ContentID")}, {row.value(QStringLiteral("ContentID"))});
        if (!content)
            throw BvnError(3021, QStringLiteral("No current record."));
        // A null column becomes an empty string, so the editor's text fields can be filled without
        // a test for each.
        const auto text = [&](const char *field) {
            return modExtLib::ValueOrDefault(content->value(QLatin1String(field)), QString()).toString();
        };
        // A flag may be stored as -1 for true, as Visual Basic does. The absolute value makes that
        // 1, leaves 0 and 1 as they are, and a null counts as 0.
        const auto number = [&](const char *field) {
            return qint32(qAbs(modExtLib::ValueOrDefault(content->value(QLatin1String(field)), 0).toInt()));
        };
        editor = std::make_unique<frmNewContent>(this);
        editor->setWorkingFolder(modExtLib::AddBackslash(m_sWorkingFolder));
        editor->setPublicationID(issue->value(QStringLiteral("PublicationID")).toInt());
        editor->setTemplateID(modExtLib::ValueOrDefault(issue->value(QStringLiteral("TemplateID")), 0).toInt());
        editor->ContentType = 1;
        editor->ContentArea = QStringLiteral("(default)");
        // ContentID names the text and IssueContentID its place in this issue. Both come from the
        // rows read above, so they belong to the same card.
        editor->ContentID = content->value(QStringLiteral("ContentID")).toInt();
        editor->IssueContentID = row.value(QStringLiteral("IssueContentID")).toInt();
        editor->AuthorID = modExtLib::ValueOrDefault(content->value(QStringLiteral("AuthorID")), 0).toInt();
        editor->RTF = text("RTF");
        editor->HTML = text("HTML");
        editor->ContentName = text("ContentName");
        editor->UseWidths = number("UseWidths");
        // Set outright instead of being read from the card's rows, as are the list, title, link
        // and colour settings below.
        editor->HTMLTemplate.clear();
        editor->DisplayInHTMLContentAreaList = 0;
        editor->DisplayInTextContentAreaList = 0;
        editor->ShowTitle = 0;
        editor->PreserveFont = number("KeepFont");
        editor->BackToTop = 0;
        editor->MyBackColor = -1;
        editor->MyForeColor = -1;
        editor->MyCaption = QStringLiteral("Card Content");
        editor->ContentBank = true;
        // OK is read after this step has returned, so the editor is held by a pointer declared
        // outside it. The HTML is made again only if OK is set and the card is on show.
        editor->showModal();
    }) && editor->OK && onShow && snapshotStep(trap, [&] { CreateHTML(1); });
    Q_UNUSED(ui)
    HideSnapshotAfterDialog();
}
