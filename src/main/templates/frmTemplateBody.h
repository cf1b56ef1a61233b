#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QGroupBox;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolBar;
class RichTextControl;

// "Body Content": edits one rich-text body of a template (issue, archive, calendar or
// greeting-card body). The caller sets BodyType, MyCaption and RTF, shows the window modally,
// and after "&Save and Close" reads the body back from RTF and HTML. The "I&nsert" menu puts
// the template tags of the body type at the caret, the toolbar makes links and colours text,
// and Ctrl with B, E, K, L, R, U or A and the key hook's Ctrl+I format the selection.
class frmTemplateBody : public QDialog
{
    Q_OBJECT

public:
    explicit frmTemplateBody(QWidget *parent = nullptr);
    ~frmTemplateBody() override;

    // ---- Set by the caller before the window is shown; RTF and HTML read back after -------
    qint32 BodyType = 0; // 0 issue, 1 archive, 2 calendar, 3 greeting card
    QString MyCaption;
    QString RTF;
    QString HTML;
    QString ArchiveOptions;
    // The colours chosen with the text-colour button while the window is open, decimal and
    // joined by TAB; never stored.
    QString m_sColorArray;

    // ---- Controls -------------------------------------------------------------------------
    RichTextControl *TXTextControl1 = nullptr;
    QToolBar *TXButtonBar1 = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QMenuBar *menuBar = nullptr;
    QMenu *mnuInsert = nullptr;
    QMenu *mnuHeaderTags = nullptr;      // holds the mnuIssueTag items
    QMenu *mnuContentAreaTags = nullptr; // holds the mnuContentArea items
    QMenu *mnuSubscriptionTags = nullptr; // holds the mnuMisc items
    QMenu *mnuMergeTags = nullptr;       // holds the mnuMerge items
    QGroupBox *fraContentOptions = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The toolbar's button of a key ("Link", "FontColor"); null for any other key.
    QAction *toolbarButton(const QString &key) const;

    // ---- Commands -------------------------------------------------------------------------
    void mnuContentArea_Click(int index);
    void mnuIssueTag_Click(int index);
    void mnuMerge_Click(int index);
    void mnuMisc_Click(int index);
    void Toolbar1_ButtonClick(const QString &key);
    void TXTextControl1_KeyDown(int &keyCode, int shift);
    void TXTextControl1_KeyUp(int &keyCode, int shift);
    // Answers true when the key is swallowed.
    bool WinHook1_KeyDownHook(int keyCode, int shift);
    void TXTextControl1_PosChange();
    void TXTextControl1_FieldSetCursor(int fieldId, int &pointer);

    // Puts the tag at the caret so that it stands once in the body, where it went last.
    void InsertText(const QString &tag);
    // Turns the selected text into a link field, or edits the link field at the caret.
    void InsertHyperlink();
    // Gives every link field the look of a link: blue and underlined.
    void HighlightHyperlinks();
    void AddColor(qint32 color);
    void SetBold();
    void SetItalic();
    void SetUnderline();
    void SetLeftJustify();
    void SetRightJustify();
    void SetCenterJustify();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void cmdOK_Click();
    void mnuFormatTColor_Click();
    void SelectAll();
    void addTag(QMenu *menu, const char *name, const QString &caption, const QString &tag,
                void (frmTemplateBody::*command)(int));
    void fillMergeTags();

    bool m_bLoaded = false;
    bool m_bHookOn = false;
    int m_pendingKeyUp = 0; // the Ctrl key whose press reached the control
};
