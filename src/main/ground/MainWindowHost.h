#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

// What the areas' panes and dialogs ask of the main window: the tree snapshot around their
// modal dialogs, and the tree and lists kept in step with what a dialog added. The main window
// implements it; an area reaches the window through this, never by including the window, so the
// areas stay below it.
class MainWindowHost
{
public:
    virtual ~MainWindowHost();

    // The main window that holds the widget (its top-level window), or none: a pane or dialog
    // shown on its own, as in the tests, has no host and does without.
    static MainWindowHost *of(const QWidget *widget);
    // The first top-level window that is the main window, for code that has no widget at hand.
    static MainWindowHost *find();

    // Covers the tree with a still picture of itself while a modal dialog is up.
    virtual void TakeSnapshot() = 0;
    // What every caller does once its dialog has returned: a short pause, pending events, then
    // the picture hidden.
    virtual void HideSnapshotAfterDialog() = 0;
    // Hides the picture at once (a dialog that opens another window before it returns).
    virtual void HideSnapshot() = 0;

    // Makes sure a template a dialog chose or made is in the template list and the issue
    // content pane's choice of templates.
    virtual void VerifyTemplate(qint32 templateId) = 0;
    virtual void InsertTreeNode(const QString &kind, qint32 id) = 0;
    virtual void BoldTreeItem(const QString &key) = 0;
    virtual void ConfigureColumnWidth(const QString &which) = 0;

    // The issue details pane (ctlIssue1), whose values the issue content pane reads.
    virtual QWidget *IssueDetails() const = 0;
};
