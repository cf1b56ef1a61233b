#pragma once

#include <QDialog>
#include <QVariant>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Select Content": picks one stored content item for an issue to reuse, from the whole
// content bank ("Content Bank") or from the articles placed in the issues of one publication
// or in one issue. The caller creates it, shows it (showModal) without setting anything and
// reads ContentID: the chosen item's content id after OK (or Enter, or a double click) with an
// item selected, 0 after Cancel, the close box, or OK with nothing selected. It only reads
// the database. Between openings it remembers the source's place in its list and the sort
// under the local machine's key Software\BVN\2.0\Settings\ContentFilter; reading or writing
// there may fail silently, which gives the first opening's behaviour.
//
// Tests: while MessageBox::hasAnswerer(), showModal() shows the dialog without waiting and asks
// the answerer (a Custom request named "frmSelectContent", the dialog as extra); the answerer
// sets ContentID or works the lists and cmdOK.
class frmSelectContent : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelectContent(QWidget *parent = nullptr);
    ~frmSelectContent() override;

    qint32 ContentID = 0;

    QComboBox *cboPublication = nullptr;
    QComboBox *cboFilterIssue = nullptr;
    QLabel *labIssue = nullptr; // Label1(8)
    QTreeWidget *lvwContent = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;

    void showModal();
    // The opening: columns, sources, the remembered source, then the first listing.
    void Form_Load();
    void cboPublication_Click();
    void cboFilterIssue_Click();
    // Header numbered from 1.
    void lvwContent_ColumnClick(int header);
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

    // The list's sort: column 0 to 4, and 0 ascending or 1 descending.
    int SortKey() const { return m_sortKey; }
    int SortOrder() const { return m_sortOrder; }

    // The key of the remembered filter, under the local machine.
    static QString FilterKey();

    // Where help opens; tests record the topic instead (an empty function restores the help).
    static void setHelpHook(std::function<void(const QString &topic)> hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void cmdFilter_Click();
    // Lists the content: every item with no filter, else the placements in the publication's
    // (and the issue's) newsletter issues. The filter's values reach the query bound.
    void LoadContent(const QVariant &publicationId, const QVariant &issueId);
    void applySort();
    void sortAndList(QList<QTreeWidgetItem *> items);

    bool m_bLoaded = false;
    int m_sortKey = 0;
    int m_sortOrder = 0;
};
