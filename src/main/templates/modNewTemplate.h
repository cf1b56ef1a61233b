#pragma once

#include <QString>

class QComboBox;
class QToolButton;
class QWidget;

class frmNewTemplate;

// The one routine behind every New Template button: it shows the New Template wizard and,
// when the user finishes it, stores the template whole or not at all: the Template row, the
// template file (generated from the wizard's look, or the user's own HTML file where it
// lies), its cached copy in Cache with its Cache row, and its settings file t<id>.bvl. Then
// the main window lists it (tree node, template list, the issue content pane's choice). The
// button's own last step (selecting the template in its list) is the caller's, with the id
// the routine gives back.
namespace modNewTemplate {

// Who runs the routine: settles whether the main window's tree is frozen while the wizard is
// up and the procedure name errors are reported under.
enum class Member {
    MainWindow,          // frmBrevant.cmdAddTemplate: tree frozen
    IssueContent,        // ctlIssueContent.cmdHTMLNewTemplate: tree frozen
    PublicationSettings, // frmPublicationSettings.cmdNewTemplate
    NewIssue,            // frmNewIssue.cmdHTMLNewTemplate: tree covered, uncovered by the add-issue command
    CalendarSettings,    // frmCalendarSettings.cmdNewTemplate
    ArchiveSettings,     // frmArchiveSettings.cmdNewTemplate
    CardSettings,        // frmCardSettings.cmdNewTemplate
};

// "frmBrevant_cmdAddTemplate_Click" and the like.
QString ProcedureName(Member member);

// Shows a new wizard modally over `caller` and makes the template from its answers. Without a
// caller the wizard belongs to the dialog that holds the input (the one whose button was
// clicked), else to the main window. The new TemplateID, or 0 when the wizard was cancelled or
// an error was reported (nothing of the template stays).
qint32 CreateNewTemplate(Member member, QWidget *caller = nullptr);

// The storing half, from a closed wizard's result fields (an empty TemplateName makes
// nothing and gives 0). Throws BvnError: a source that cannot be read or copied, a settings
// file that cannot be written; then no row, cached copy, template file or settings file of
// it remains.
qint32 StoreTemplate(const frmNewTemplate &wizard);

// The main window's lists: tree node, template list item, the issue content pane's choice,
// the Edit and Delete buttons. Nothing without a main window.
void ShowInMainWindow(qint32 templateId);

// The New Template button ("cmdNewTemplate", "Create a New Template") of a settings dialog,
// put right beside the dialog's template list. A template it makes joins the list (in name
// order when `sorted`, else at the end) with its id as item data, and is chosen.
QToolButton *AddNewTemplateButton(QComboBox *list, Member member, bool sorted);
// The list's part of that: the entry that carries the id, chosen.
void AddToList(QComboBox *list, qint32 templateId, const QString &name, bool sorted);

// The file name a tools-made template gets from its descriptive name: no folder separators,
// "..", leading dots or control characters, not empty, at most 200 bytes.
QString CleanFileName(const QString &name);

}
