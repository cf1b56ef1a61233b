#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class frmNewIssue;
}
class clsSettings;
class QAbstractButton;

// "New Issue": the wizard that starts an issue of a newsletter, page by page: content source
// and template, issue name and subtitle, subject line, target date. It proposes the next issue
// name and subject line from the publication's earlier issues and checks the chosen template.
// The caller sets PublicationName, PublicationID and TemplateID, shows it, and after it has
// closed creates the issue from the answers when IssueName is not empty; the wizard itself
// writes no row. Finish is enabled only while the issue name holds text.
class frmNewIssue : public QDialog
{
    Q_OBJECT

public:
    // The content sources (Issue.ContentStyle).
    enum Source : qint32 { SourceTemplate = 0, SourceOwnHTML = 1, SourceAttachment = 2 };

    explicit frmNewIssue(QWidget *parent = nullptr);
    ~frmNewIssue() override;

    QString IssueName;
    QString SubjectLine;
    QString Subtitle;
    QDate TargetDate;
    qint32 TemplateID = 0;
    qint32 Style = SourceAttachment;
    qint32 PublicationID = 0;
    QString PublicationName;

    int exec() override;
    // Opening: texts, position, suggestions, templates. exec() runs it.
    void Form_Load();

    void cmdNext_Click();
    void cmdBack_Click();
    void cmdFinish_Click();
    void cmdCancel_Click();
    void optSource_Click(int index);
    void cboTemplate_Click();
    // Makes a template through the New Template wizard and chooses it.
    void cmdHTMLNewTemplate_Click();
    void cboIssueName_Change();
    void cboIssueName_Click();
    void LoadTemplates();
    void SetMyFocus();

    // The page on show: 0 welcome, 1 to 4 the task pages, 5 completed.
    int page() const;

    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void PostSuggestions();
    void showPage(int page);
    void showSubtitle();
    void help();

    std::unique_ptr<Ui::frmNewIssue> m_ui;
    std::unique_ptr<clsSettings> m_oSettings;
    bool m_bHasSubtitle = false;
    QStringList m_aSubjects; // the subject suggestions, as listed
    QList<QAbstractButton *> m_optSource;
};
