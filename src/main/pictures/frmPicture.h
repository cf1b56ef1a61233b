#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QToolButton;

// "Picture Properties": shows where a library picture was published and where it came from,
// and lets the user edit its hyperlink, typed or built in the hyperlink dialog. It writes
// nothing itself: after OK, Hyperlink holds the box's text; otherwise it is empty.
class frmPicture : public QDialog
{
    Q_OBJECT

public:
    explicit frmPicture(QWidget *parent = nullptr);

    QString Hyperlink;
    QString SourceName;
    QString SourceFolder;
    QString PublishName;
    QString PublishFolder;
    QDateTime DateEntered; // null: the zero date

    QLineEdit *txtPublishName = nullptr;
    QLineEdit *txtPublishedFolder = nullptr;
    QLineEdit *txtSourceName = nullptr;
    QLineEdit *txtSourceFolder = nullptr;
    QLineEdit *txtDateEntered = nullptr;
    QLineEdit *txtHyperlink = nullptr;
    QToolButton *cmdHyperlink = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // Shows the dialog modally (a test's answerer works the shown dialog, formName "frmPicture").
    void showModal();

    // The general date of the user's locale as the program shows stored dates: short date and
    // long time without a zone name, the date alone at midnight, the time alone for the zero date.
    static QString GeneralDate(const QDateTime &value);

protected:
    void done(int result) override;

private:
    void Form_Load();
    void cmdHyperlink_Click();
    void cmdOK_Click();
};
