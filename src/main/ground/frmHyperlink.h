#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// "Create a Hyperlink": the editors' link dialog. The caller makes a fresh dialog, sets
// Hyperlink (the link being edited, empty for a new one), shows it and reads Hyperlink and OK.
// An existing link is always shown as text in the standard view. OK hands back what
// AssembleLink makes of the fields and sets OK; Cancel, Esc and the close box leave Hyperlink
// as it was passed in. Go tries the assembled link in the browser or mail program and changes
// nothing.
class frmHyperlink : public QDialog
{
    Q_OBJECT

public:
    explicit frmHyperlink(QWidget *parent = nullptr);
    ~frmHyperlink() override;

    QString Hyperlink;
    bool OK = false;

    // The link field; the standard view's one text field.
    QLineEdit *txtLink = nullptr;
    QLineEdit *txtHyperlink = nullptr; // the same field, under the name the first callers used
    QLineEdit *txtAddress = nullptr;
    QLineEdit *txtCity = nullptr;
    QLineEdit *txtState = nullptr;
    QLineEdit *txtZip = nullptr;
    QRadioButton *optLink[2] = {nullptr, nullptr};
    QToolButton *picGo = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;

    // Shows the dialog modally. A test answers it instead (formName "frmHyperlink", extra
    // {Hyperlink, Dialog}): a text for OK with that text typed as the link, an invalid QVariant
    // for Cancel (or the answerer works the shown dialog through Dialog and answers nothing).
    void showModal();

    // The link the fields make, by the first rule that applies: e-mail, web, map, else "".
    // A link that would run script or carry inline data ("javascript:", "vbscript:", "data:")
    // comes back empty, whatever the field holds.
    QString AssembleLink() const;
    // The map page of the outside map service, up to its query.
    static QString MapPage();
    // Hands an http, https or mailto link to the desktop; anything else (anchors, files, other
    // schemes) opens nothing. False when nothing was opened.
    static bool OpenLink(const QString &link);

    // Where help opens; tests record the topic instead (an empty function restores the help).
    static void setHelpHook(std::function<void(const QString &topic)> hook);

    void optLink_Click(int index);
    void picGo_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void Form_Load();
    QList<QLineEdit *> textFields() const;

    QLabel *m_labWeb = nullptr;
    QLabel *m_labMapQuest[4] = {nullptr, nullptr, nullptr, nullptr};
};
