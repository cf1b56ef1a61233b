#pragma once

#include "main/shell/TableRecordset.h"

#include <QDate>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class clsSettings;

// The template editor pane: one template's name, its files and its merge defaults. The main
// window gives it the data folder and the template to show, sets its name after a rename in
// the tree (TemplateName, which raises nothing), tells it whether it is the pane on view
// (Displayed: the editor switches its own tabs by keyboard only then), lets it save pending
// edits when it closes, and shuts it down.
class ctlTemplate : public QWidget
{
    Q_OBJECT

public:
    explicit ctlTemplate(QWidget *parent = nullptr);
    ~ctlTemplate() override;

    bool Displayed = false;

    // The data folder, given to the control's settings object (made on first use).
    void setWorkingFolder(const QString &folder);
    QString WorkingFolder() const { return m_sWorkingFolder; }
    // Opens the control's table recordset on MergeDefault.
    void Init();

    QString TemplateName() const { return m_sTemplateName; }
    void setTemplateName(const QString &name);
    qint32 TemplateID() const { return m_lTemplateID; }
    void setTemplateID(qint32 id);

    // Saves the template being edited when its name box is not empty and its HTML file exists;
    // returns the template's id. Errors go to the error reporter under "ctlTemplate_SaveSettings".
    qint32 SaveSettings();
    // Renders the template with sample data into Temp/~preview.htm and shows it.
    void ShowHTMLTemplate();
    // Releases the settings object and closes the recordset; errors go to the error reporter
    // under "ctlTemplate_ShutDown".
    void ShutDown();

    // How many times the preview was rendered (what F5 asks for).
    int previewCount() const { return m_previewCount; }

    // ---- Sample previews and regeneration ---------------------------------------------------
    // A sample calendar of four months from the current one (by the clock), two to a row, for
    // the calendar view of the preview; made anew each time.
    static QString CreateCalendar();
    // One month: its title linking to a fixed page, the day names and up to six weeks.
    // `firstDay` is the first day of the month.
    static QString CreateMonth(const QDate &firstDay);
    // ---- end of sample previews and regeneration -----------------------------------------

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_sWorkingFolder;
    std::unique_ptr<clsSettings> m_oSettings;
    TableRecordset m_oMergeDefault;
    QString m_sTemplateName;
    qint32 m_lTemplateID = 0;
    int m_previewCount = 0;
    QLabel *m_labName;
    QLineEdit *m_txtName;
};
