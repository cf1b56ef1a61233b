#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Resize": a new size for a picture, as a percentage of its size at 100 percent (the base
// size the caller passes in) or as a height and width. While "Preserve Aspect Ratio" is
// ticked the percentage drives both sizes and a typed size is turned back into a percentage;
// cleared, the percentage is frozen and the sizes are typed freely. Only numbers come back:
// MyHeight, MyWidth and MyRatio stay 0 unless the dialog was closed with OK.
class frmResize : public QDialog
{
    Q_OBJECT

public:
    explicit frmResize(QWidget *parent = nullptr);

    qint32 MyOriginalHeight = 0;
    qint32 MyOriginalWidth = 0;
    qint32 MyHeight = 0;
    qint32 MyWidth = 0;
    float MyRatio = 0;

    // The controls, so that a caller can preset the percentage or clear the ratio switch
    // after Load and before showing; a preset goes through the same rules as typing.
    QComboBox *cboSize = nullptr;
    QLineEdit *txtHeight = nullptr;
    QLineEdit *txtWidth = nullptr;
    QCheckBox *chkPreserveRatio = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // Copies the base size into the size boxes; runs once, on the first call (showModal calls
    // it too). Set MyOriginalHeight and MyOriginalWidth first.
    void Load();
    // Shows the dialog modally (a test's answerer works the shown dialog, formName "frmResize").
    void showModal();

    // The dialog's readings of a text, public for the callers that check a preset.
    static bool ReadsAsNumber(const QString &text);
    static double WholeNumber(const QString &text); // half-way goes to the even neighbour
    static double LeadingNumber(const QString &text);
    static QString PercentText(double percent); // "#.##": 83.33, "50.", ".5", "."

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void cboSize_Change();
    void LeaveSizeBox(QLineEdit *box);
    void chkPreserveRatio_Click();
    void cmdOK_Click();

    QString m_sSavedSize;
    QLineEdit *m_focusedBox = nullptr; // the size box that has the focus, until its leaving rule ran
    bool m_loaded = false;
};
