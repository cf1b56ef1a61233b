#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolBar;
class RichTextControl;

// "Body Content": edits one rich-text body of a template (issue, archive, calendar or
// greeting-card body). The caller sets BodyType, MyCaption and RTF (and ArchiveOptions for the
// archive body), shows the window modally, and reads HTML once it has closed: a non-empty HTML
// means the user saved, and RTF, HTML and ArchiveOptions then hold the new body; an empty one
// means nothing changed. A body left empty opens as the section's default body. The
// "I&nsert" menu puts the template tags of the body type at the caret, the toolbar makes links
// and colours text, Ctrl with B, E, K, L, R, U or A and the key hook's Ctrl+I format the
// selection, and the archive body's "Content Options" say what the archive page lists.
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
    QMenu *mnuIssueTags = nullptr;       // holds the mnuIssueTag items
    QMenu *mnuContentAreaTags = nullptr; // holds the mnuContentArea items
    QMenu *mnuOtherTags = nullptr;       // holds the mnuMisc items
    QMenu *mnuMemberDataTags = nullptr;  // holds the mnuMerge items
    QGroupBox *fraBodyContent = nullptr; // "Content Options", shown for the archive body
    QCheckBox *chkIssueName = nullptr;
    QCheckBox *chkIssueDate = nullptr;
    QCheckBox *chkArticleList = nullptr;
    QComboBox *cboListType = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;

    // Shows the window modally (tests answer it through the message-box answerer).
    void showModal();

    // The toolbar's button of a key ("Link", "FontColor"); null for any other key.
    QAction *toolbarButton(const QString &key) const;

    // ---- Commands -------------------------------------------------------------------------
    void mnuContentArea_Click(int index);
    void mnuIssueTag_Click(int index);
    void mnuMerge_Click(int index);
    void mnuMisc_Click(int index);
    void chkArticleList_Click();
    void chkIssueName_Click();
    void chkIssueDate_Click();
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
    void cmdHelp_Click();
    void loadArchiveOptions();
    // The archive options comment of the ticked boxes; empty when neither the issue name nor
    // the issue date is ticked.
    QString archiveComment() const;
    void mnuFormatTColor_Click();
    void SelectAll();
    void addTag(QMenu *menu, const char *name, const QString &caption, const QString &tag,
                void (frmTemplateBody::*command)(int));
    void fillMergeTags();

    bool m_bLoaded = false;
    bool m_bHookOn = false;
    int m_pendingKeyUp = 0; // the Ctrl key whose press reached the control
};
