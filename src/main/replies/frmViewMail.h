#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QAbstractItemView;
class QToolButton;
class DataControl;

// "View Mail": one received reply with its header lines and body as stored, shown as plain
// text. The user may put the reply into another category (written to that reply at once, found
// by its EmailID), step to the next or previous reply of the main window's New Mail view, and
// open a web address taken from the body (web addresses only).
//
// The main window's mail views that the viewer keeps in step: Next and Previous walk the New
// Mail view, a new category shows in both views at once. Without them (a viewer on its own) the
// viewer only shows and recategorises its reply.
struct MailViews
{
    DataControl *newMail = nullptr;
    DataControl *oldMail = nullptr;
    QAbstractItemView *newMailGrid = nullptr;
};

// The opener sets EmailID and shows the window: modally from the New Mail view (exec), modeless
// and owned by the main window from the Old Mail view (showModeless).
class frmViewMail : public QDialog
{
    Q_OBJECT

public:
    explicit frmViewMail(QWidget *parent = nullptr, const MailViews &views = {});
    ~frmViewMail() override;

    qint32 EmailID = 0;
    // The sender's addresses, separated by a blank, as the last display found them.
    QString Email;

    int exec() override;
    void showModeless();

    void cmdNext_Click();
    void cmdPrevious_Click();
    void cmdCopy_Click();
    void picGo_Click();
    void cmdReply_Click();
    void cboCategory_Click();

    // The background of the category list for a category: the row colours of the mail views.
    static QColor CategoryColor(int emailTypeId);

protected:
    void done(int result) override;

private:
    void Form_Load();
    void DisplayMail();

    MailViews m_views;
    QPlainTextEdit *m_txtHeaders;
    QPlainTextEdit *m_txtBody;
    QToolButton *m_cmdReply;
    QPushButton *m_cmdCopy;
    QLineEdit *m_txtWebAddress;
    QToolButton *m_picGo;
    QComboBox *m_cboCategory;
    QPushButton *m_cmdPrevious;
    QPushButton *m_cmdNext;
    QPushButton *m_cmdCancel;
    bool m_bLoading = false;
    bool m_bLoaded = false;
};
