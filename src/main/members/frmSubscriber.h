#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QLineEdit;
class QLabel;
class QPainter;

namespace Ui {
class frmSubscriber;
}

// "Member": one member of a mailing list, new or stored. The caller sets the public fields,
// shows the dialog modally and reads them back once it has closed; the dialog itself writes no
// row. FirstName, LastName, EmailAddress, Greeting and TextOnly are taken into the boxes when the
// dialog loads and emptied, and only OK writes them again, so a dialog that comes back with the
// address and both names empty was cancelled.
class frmSubscriber : public QDialog
{
    Q_OBJECT

public:
    explicit frmSubscriber(QWidget *parent = nullptr);
    ~frmSubscriber() override;

    // ---- Public fields ----------------------------------------------------------------------
    qint32 MemberID = 0;
    qint32 MailingListID = 0;
    QString FullName;
    QString FirstName;
    QString LastName;
    QString EmailAddress; // trimmed after OK
    QString Greeting;
    QString Notes;
    qint32 TextOnly = 0;
    qint32 BirthMonth = 0;
    qint32 BirthDay = 0;
    qint32 BouncebackCount = 0;
    bool Subscribed = false;
    bool ReSubscribed = false;
    qint32 Source = 0;
    QDate EntryDate;   // null: not entered yet
    QDate RemovalDate; // null: not removed
    qint32 GroupID = 0;
    QString Groups;
    QString Fields;
    QString m_sEmail;
    // After OK: the new address the user chose to carry the old address's excluded entry over
    // to; empty when nothing is to change. The caller stores it with the member.
    QString ExcludedEmail;

    // ---- Routines and handlers --------------------------------------------------------------
    bool CheckMember();
    // Whether every name fits its field; else tells the first that does not and puts the focus
    // in its box.
    bool NamesFit();
    void cmdOK_Click();
    void cmdCancel_Click();
    void tabMain_AfterTabChange(int tab);
    void picInfo_Paint(QPainter *painter);
    void cboMonth_LostFocus();
    void cboDay_LostFocus();
    void cmdAddToGroup_Click();
    void cmdRemove_Click();
    void cmdEmail_Click();
    void cmdUnsubscribe_Click();
    void cmdReSubscribe_Click();
    void cmdHelp_Click();
    void txtEmail_Change();
    void txtEmail_LostFocus();
    void txtFullName_LostFocus();
    void txtFirstName_LostFocus();
    void txtExtra_GotFocus(int row);
    void VScroll1_Change();

    // The custom-field rows, from 1.
    int extraRowCount() const { return int(m_txtExtra.size()) - 1; }
    QLineEdit *txtExtra(int row) const { return m_txtExtra.value(row); }
    QLabel *labExtra(int row) const { return m_labExtra.value(row); }
    // The texts the info panel paints, label and value per row.
    QList<std::pair<QString, QString>> infoRows();

    // Where help opens; tests record the topic instead (empty restores the help window).
    using HelpHook = std::function<void(const QString &topic)>;
    static void setHelpHook(HelpHook hook);

    static const QString HelpTopic;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    void done(int result) override;

private:
    void Form_Load();
    void Form_Unload();
    void LoadFields();
    void loadHistory();
    void loadGroups();
    void checkDay();
    void checkMonth();
    void watch(QWidget *control);
    bool isTextBox(QWidget *control) const;

    std::unique_ptr<Ui::frmSubscriber> m_ui;
    QList<QLineEdit *> m_txtExtra; // element 0 is the template
    QList<QLabel *> m_labExtra;
    QList<QString> m_extraType;
    QString m_sExclusionTarget; // the address the user agreed to carry the exclusion over to
    bool m_bLoaded = false;
    bool m_bUnloaded = false;
};
