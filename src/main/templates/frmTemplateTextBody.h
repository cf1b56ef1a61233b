#pragma once

#include <QDialog>
#include <QString>

class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

// "Text Body Content": edits the plain text from which the text e-mail of an issue is made.
// The caller sets TextBody, shows the window modally and reads TextBody once it has closed: the
// edited text after "&Save and Close", the empty string after every other way out (so an empty
// TextBody means that nothing changed). The "I&nsert" menu puts the issue, content-area,
// subscription and member merge tags at the caret, each standing once in the text afterwards.
class frmTemplateTextBody : public QDialog
{
    Q_OBJECT

public:
    explicit frmTemplateTextBody(QWidget *parent = nullptr);
    ~frmTemplateTextBody() override;

    QString TextBody;

    // ---- Controls -------------------------------------------------------------------------
    QPlainTextEdit *TXTextControl1 = nullptr;
    QMenuBar *menuBar = nullptr;
    QMenu *mnuInsert = nullptr;
    QMenu *mnuIssueTags = nullptr;       // holds the mnuIssueTag items
    QMenu *mnuContentAreaTags = nullptr; // holds the mnuContentArea items
    QMenu *mnuOtherTags = nullptr;       // holds the mnuMisc items
    QMenu *mnuMemberDataTags = nullptr;  // holds the mnuMerge items
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;

    // The text a template without a text body starts from: its lines joined by CR LF.
    static QString DefaultTextBody();

    // Shows the window modally (tests answer it through the message-box answerer).
    void showModal();

    // ---- Commands -------------------------------------------------------------------------
    void mnuIssueTag_Click(int index);
    void mnuContentArea_Click(int index);
    void mnuMisc_Click(int index);
    void mnuMerge_Click(int index);
    void TXTextControl1_KeyUp(int keyCode, int shift);
    // Puts the tag at the caret so that it stands once in the text.
    void InsertText(const QString &tag);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdHelp_Click();
    void addItem(QMenu *menu, const char *name, const QString &caption, const QString &tag,
                 void (frmTemplateTextBody::*command)(int));

    bool m_bLoaded = false;
};
