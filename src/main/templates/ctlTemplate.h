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
    // The text preview of the text template in txtTextFile, with sample values in the issue view.
    void ShowTextTemplate();
    // A wizard template with the section of `view` (0 issue, 1 archive, 2 calendar, 3 card)
    // uncovered and, with `sample`, its tags filled with sample values in `fontName`; any
    // other view leaves the text as it is.
    static QString SampleHTML(const QString &templateText, int view, bool sample, const QString &fontName);
    // The text template with sample values, in the issue view with `sample` only.
    static QString SampleText(const QString &text, int view, bool sample);
    // Generates the wizard template again over its own file from the look and the section
    // bodies held in the template's settings; nothing for a custom template or an all-black look.
    void BuildTemplate();
    // Edits one section body (0 issue, 1 archive, 2 calendar, 3 card) in the body editor; a
    // saved body is stored, the settings saved, the template generated again and previewed.
    void EditBody(qint32 bodyType);
    // The colours the colour dialog offers as the template's: decimal numbers joined by TAB,
    // each once, in the order first added; kept for the life of the editor.
    void AddColor(qint32 color);
    QString ColorArray() const { return m_sColorArray; }
    // True while the template loaded is not a wizard template: the look handlers then do nothing.
    bool CustomTemplate() const { return m_bCustomTemplate; }
    // The content area dialog for one area of the template; what OK returns goes back into the
    // area, then the settings are saved, the template generated again and previewed. Cancel
    // changes nothing.
    void EditContentArea(const QString &areaName);
    // The full path of the template's own HTML file (its Cache row's source).
    QString HTMLFilePath() const;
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
    // ---- sample previews and regeneration ----
    bool m_bCustomTemplate = false;
    QString m_sColorArray;
    clsSettings &previewSettings();
    // ---- end of sample previews and regeneration ----
    QLabel *m_labName;
    QLineEdit *m_txtName;
};
